// The path guard with every section's name cleaning in front of it: whatever names a
// page, the service or the user gives, a path the guard accepts stays below its root
// and holds only real names (see requireGuardPromise). The input is three names
// separated by NUL bytes.
#include "fuzz/fuzz_support.h"
#include "platform/files/safe_path.h"
#include "sections/attachments/attachment_names.h"
#include "sections/files/file_names.h"
#include "sections/messages/message_files.h"
#include "sections/photos/photo_names.h"
#include "settings/store/archive_layout.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList names = fuzz::parts(data, size, 3);
    const QString &name = names.at(0);
    const QString &folder = names.at(1);
    const QString &other = names.at(2);
    const QString root = fuzz::scratchFolder();
    const QString source = names.join(QStringLiteral(" | "));
    const auto check = [&](const SafePath &path) { fuzz::requireGuardPromise(path, source); };

    check(SafePath::below(root, names));
    check(SafePath::below(root, names, NameCleaning::Portable));
    check(SafePath::belowRelative(root, name));
    check(SafePath::belowRelative(root, name, NameCleaning::Portable));
    const SafePath base = SafePath::below(root, {QStringLiteral("Group")});
    check(base.child(name));
    check(base.child(names, NameCleaning::Portable));
    fuzz::require(nameProblem(cleanName(name, NameCleaning::Portable)).isEmpty()
                      || !SafePath::below(root, {name}, NameCleaning::Portable).isValid(),
                  "a name with a problem is refused", source);

    // Files
    check(base.child({properFolderName(fixFolderName(folder)), properFileName(fixFileName(name))}));
    // Attachments
    QStringList attachment = attachFolderNames(folder);
    attachment.append(properAttachName(fixAttachName(name)));
    check(base.child(attachment));
    check(base.child(properAttachFolderName(fixAttachName(other))));
    // Photos, each generation
    check(currentPhotoPath(base, folder, currentPhotoFileName(other, fixCurrentPhotoName(name))));
    check(oldestPhotoPath(base, folder, fixOldestPhotoName(name)));
    check(browsePhotoPath(base, folder, browsePhotoFileName(fixBrowsePhotoName(name), other)));
    // The group's own folders
    check(messageFolder(root, name, false));
    check(messageFolder(root, name, true));
    for (Section section : {Section::Messages, Section::Files, Section::Attachments, Section::Photos, Section::Info})
        check(archiveFolder(root, section, name));
    return 0;
}
