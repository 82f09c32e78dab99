// A Files folder page: its folder and file links, and where each file would be stored
// (through the section's name cleaning and the path guard).
#include "fuzz/fuzz_support.h"
#include "fuzz/page_source.h"
#include "sections/files/files_site.h"

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    fuzz::OnePageAccess pages(html);
    FilesSite site(&pages, false, nullptr, {}, {}, QStringLiteral("VintageRadio"));
    site.setArchiveFolder(SafePath::below(fuzz::scratchFolder(), {QStringLiteral("Files")}));
    QStringList folders;
    QStringList files;
    fuzz::require(site.listFolder(QStringLiteral("/"), folders, files), "a page that loads is listed", html);
    QStringList places{QStringLiteral("/")};
    for (const QString &folder : folders)
        places.append(site.relativeFolder(folder));
    for (const QString &file : files) {
        for (const QString &place : places)
            fuzz::requireGuardPromise(site.localFilePath(file, place), file + QLatin1Char(' ') + place);
    }
    return 0;
}
