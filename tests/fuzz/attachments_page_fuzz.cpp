// An Attachments page: its folders and attachments, and where each attachment would be
// stored (through the section's name cleaning and the path guard).
#include "fuzz/fuzz_support.h"
#include "fuzz/page_source.h"
#include "sections/attachments/attachments_site.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    fuzz::OnePageAccess pages(html);
    // Every address the site asks for loads the fuzzed page through OnePageAccess, so listing
    // folders and files both read the same input.
    AttachmentsSite site(&pages, false, nullptr, {}, {}, QStringLiteral("VintageRadio"));
    site.setArchiveFolder(SafePath::below(fuzz::scratchFolder(), {QStringLiteral("Attachments")}));
    QStringList links;
    QString page;
    // Failing here stops the run, because OnePageAccess always reports the page as loaded.
    fuzz::require(site.getFolders(links, page), "a page that loads is listed", html);
    AttachmentList attachments;
    FolderList folders;
    site.getFileList(true, links, page, attachments, folders);
    fuzz::require(attachments.fileNames.size() == attachments.size() && attachments.ids.size() == attachments.size(),
                  "the attachment lists are parallel", html);
    fuzz::require(folders.names.size() == folders.urls.size(), "the folder lists are parallel", html);
    // "/" is the top folder; each attachment name is checked with it and with every folder name
    // the page gave, the places it could be stored.
    QStringList places{QStringLiteral("/")};
    places.append(folders.names);
    for (const QString &name : attachments.fileNames) {
        for (const QString &place : places)
            fuzz::requireGuardPromise(site.localPath(name, place), name + QLatin1Char(' ') + place);
    }
    QString referrer;
    // Opening folders is only run, not checked, and on at most three of them, which bounds the
    // work one input can cause.
    for (int i = 0; i < std::min<int>(3, int(folders.names.size())); ++i)
        site.openFolder(i, referrer, page, folders, links);
    return 0;
}
