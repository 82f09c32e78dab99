// The three generations of photo pages (the first byte picks one): the albums and
// photos a page lists, and where each photo would be stored (through the
// generation's name cleaning and the path guard).
#include "fuzz/fuzz_support.h"
#include "fuzz/page_source.h"
#include "sections/photos/oldest_photo_site.h"
#include "sections/photos/photo_names.h"
#include "sections/photos/photo_page_lists.h"
#include "sections/photos/photo_site.h"

using namespace brindle;

namespace {

// Builds the stored path for one listed photo as the site's generation would. Current and Browse
// clean the listed file name and place it under the album. Browse is also given the last
// '/'-separated part of the photo's page address. Oldest takes its folder and name from the
// address alone and never uses the album argument.
SafePath storedAt(const PhotoSite &site, const SafePath &folder, const PhotoPageLists &lists, qsizetype photo,
                  const QString &album)
{
    const QString address = lists.photoPageUrls.at(photo);
    // value() rather than at(), because the file-name list may be shorter than the page list; a
    // missing entry reads as an empty string.
    const QString listed = lists.photoFileNames.value(photo);
    switch (site.kind()) {
    case PhotoSiteKind::Current:
        return currentPhotoPath(folder, album, currentPhotoFileName(address, listed));
    case PhotoSiteKind::Browse:
        return browsePhotoPath(folder, album, browsePhotoFileName(listed, address.section(QLatin1Char('/'), -1)));
    case PhotoSiteKind::Oldest: {
        // The Oldest helpers are members of OldestPhotoSite, so this cast relies on kind() being
        // Oldest only for objects of that class.
        const auto &oldest = static_cast<const OldestPhotoSite &>(site);
        return oldestPhotoPath(folder, oldest.folderPath(address), OldestPhotoSite::displayName(address));
    }
    }
    // Reached only for a kind outside the three cases, and gives a default SafePath.
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte chooses the generation, so an empty input leaves nothing to test.
    if (size == 0)
        return 0;
    const PhotoSiteKind kinds[] = {PhotoSiteKind::Current, PhotoSiteKind::Browse, PhotoSiteKind::Oldest};
    const QString html = fuzz::text(data + 1, size - 1);
    fuzz::OnePageAccess pages(html);
    // data[0] % 3 maps any byte onto the three kinds; for example 0x05 gives 2, which is Oldest.
    // The remaining bytes are the one page that every request returns.
    const auto site = PhotoSite::create(kinds[data[0] % 3], &pages, false, nullptr, {}, {}, QStringLiteral("VintageRadio"));
    const SafePath folder = SafePath::below(fuzz::scratchFolder(), {QStringLiteral("Photos")});
    PhotoPageLists lists;
    fuzz::require(site->getAlbums(lists), "a page that loads is read", html);
    site->getFileList(true, lists);
    fuzz::require(lists.albumNames.isEmpty() || lists.albumNames.size() == lists.albumUrls.size(),
                  "album names and addresses are parallel", html);
    for (qsizetype i = 0; i < lists.photoPageUrls.size(); ++i)
        fuzz::requireGuardPromise(storedAt(*site, folder, lists, i, QStringLiteral("/")), lists.photoPageUrls.at(i));
    QString referrer;
    // At most the first three albums are opened. An album whose openAlbum is not Ok is skipped,
    // and referrer carries over from one album to the next.
    for (int album = 0; album < std::min<int>(3, int(lists.albumUrls.size())); ++album) {
        const QString name = site->albumFolder(album, lists);
        if (site->openAlbum(album, referrer, lists) != DownloadStatus::Ok)
            continue;
        // Clearing first stops photos from the top-level list or an earlier album from being
        // checked again under this album's name.
        lists.clearPhotos();
        site->getFileList(false, lists);
        for (qsizetype i = 0; i < lists.photoPageUrls.size(); ++i)
            fuzz::requireGuardPromise(storedAt(*site, folder, lists, i, name), name + QLatin1Char(' ') + lists.photoPageUrls.at(i));
    }
    return 0;
}
