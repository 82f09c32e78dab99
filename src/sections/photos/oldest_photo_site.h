#pragma once

#include "sections/photos/photo_site.h"

namespace brindle {

// The oldest photo pages: folder listings and photo view pages on the photo host,
// "/group/G/lst?.dir=/..." and "/group/G/vwp?.dir=/...&.dnm=NAME&...". A photo's folder
// and name are read from its view address; folders are found on every page scanned.
class OldestPhotoSite final : public PhotoSite {
public:
    using PhotoSite::PhotoSite;

    PhotoSiteKind kind() const override { return PhotoSiteKind::Oldest; }
    DownloadStatus initPhotos() override;
    QString albumListUrl() const override;
    bool getAlbums(PhotoPageLists &lists) override;
    void getFileList(bool firstPage, PhotoPageLists &lists) override;
    // The folder of a listing address as the walk shows it ("\Trips\2005\", "\" for
    // the top); "/" for any other address.
    QString albumFolder(int index, const PhotoPageLists &lists) const override;
    QString albumDirOfUrl(const QString &address) const;

    // The thumbnail view of the first page, when the page is in list view (more
    // "view=l" than "view=t" links of the group); empty otherwise.
    QString thumbnailListUrl(const QStringList &links) const;

    // Address forms of the group's pages on its photo host (without regard to case).
    bool isListing(const QString &address) const;
    bool isViewPage(const QString &address) const;
    // The folder path of a listing or view address as it stands in it ("Trips/2005";
    // empty for the top folder and for listings that name their folder after "&").
    QString folderPath(const QString &address) const;
    // The photo's name in a view address: the ".dnm=" value as it stands; empty when
    // no "&" follows it.
    static QString displayName(const QString &address);
    // The record section of a view address: its "dir=/" value as it stands, trimmed;
    // "\" for the top folder.
    static QString recordSection(const QString &address);

protected:
    QStringList absolutePageLinks(const QString &html) const override;

private:
    // "HTTP://" + the group's photo host key; the address forms start with it.
    QString keyedStart() const;
};

} // namespace brindle
