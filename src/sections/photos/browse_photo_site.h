#pragma once

#include "sections/photos/photo_site.h"

namespace brindle {

// The second photo pages, on the ph host: album browse pages "/group/G/photos/browse/ID"
// (paged by "?b=N", 16 photos a page: N = 1, 17, 33, ...), the top listing
// "/group/G/photos" and "/group/G/photos/browse?b=N", and photo view pages
// "/group/G/photos/view/ID". Albums are found on every page scanned.
class BrowsePhotoSite final : public PhotoSite {
public:
    using PhotoSite::PhotoSite;

    PhotoSiteKind kind() const override { return PhotoSiteKind::Browse; }
    DownloadStatus initPhotos() override;
    QString albumListUrl() const override;
    bool getAlbums(PhotoPageLists &lists) override;
    void getFileList(bool firstPage, PhotoPageLists &lists) override;

    // The first link to an album's browse page; empty when the page has none.
    QString browseListUrl(const QStringList &links) const;

    // Address forms of the group's pages on its ph host (without regard to case).
    bool isAlbumPage(const QString &address) const;    // ".../photos/browse/ID..."
    bool isTopListing(const QString &address) const;   // ".../photos/browse?..."
    bool isViewPage(const QString &address) const;     // ".../photos/view/..."

protected:
    QStringList absolutePageLinks(const QString &html) const override;

private:
    QString keyedStart() const;
    // Adds an album link unless the walk knows that page already.
    void addAlbum(const QString &link, const QList<HtmlItem> &items, PhotoPageLists &lists) const;
};

} // namespace brindle
