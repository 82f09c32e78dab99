#pragma once

#include "sections/photos/photo_site.h"

namespace brindle {

// The current photo pages: albums on the group host under "/group/G/photos/album".
// The album list page is read twice, the second time asking for all its entries at
// once; albums are taken from it only, photos from it and from every album page.
class CurrentPhotoSite final : public PhotoSite {
public:
    using PhotoSite::PhotoSite;

    PhotoSiteKind kind() const override { return PhotoSiteKind::Current; }
    DownloadStatus initPhotos() override;
    QString albumListUrl() const override;
    bool getAlbums(PhotoPageLists &lists) override;
    void getFileList(bool firstPage, PhotoPageLists &lists) override;

    // The album list asking for as many entries as the page's paging links announce
    // (the greatest START + COUNT), or 300000 when it has none.
    QString allAlbumsUrl(const QStringList &links) const;
    // START + COUNT of a link's query (keys without regard to case, a later key over
    // an earlier one, what is no number counts 0).
    static int startPlusCount(const QString &link);
    // An album's page, asking for all its photos at once (a count of 3000 or more).
    static QString albumPageUrl(const QString &link);
    // A photo's own page, which shows the original picture.
    static QString photoPageUrl(const QString &link);

protected:
    QStringList absolutePageLinks(const QString &html) const override;
};

} // namespace brindle
