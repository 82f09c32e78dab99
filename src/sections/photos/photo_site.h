#pragma once

#include "sections/photos/photo_page_lists.h"
#include "sections/photos/photo_site_kind.h"
#include "site/model/group_site.h"

#include <memory>

namespace brindle {

// A group's photo pages in one of their three generations. The photo run calls the
// same steps on each: start the section, read the album list, scan each page for
// albums and photos, open the albums one after the other. One instance per group,
// used by the run's worker thread only; page failures are values, never exceptions.
class PhotoSite : public GroupSite {
public:
    using GroupSite::GroupSite;

    virtual PhotoSiteKind kind() const = 0;

    // The message range, then the first photo page: on a regional site its regional
    // address, else the main site's, after which the prefix is read from the photo
    // host the browser landed on. DownloadStatus::Ok, Error, or the range's failure.
    virtual DownloadStatus initPhotos() = 0;
    // The first album list page; also the referrer of the photos listed on it.
    virtual QString albumListUrl() const = 0;
    // Loads the album list: lists.pageLinks (and pageText) then hold the page to scan
    // first. False when it cannot be loaded.
    virtual bool getAlbums(PhotoPageLists &lists) = 0;
    // Appends the albums and photos of the page in lists.pageLinks / pageText.
    // firstPage: the album list page itself (the current pages take albums from it only).
    virtual void getFileList(bool firstPage, PhotoPageLists &lists) = 0;
    // The name the walk shows an album under and keeps its photos under.
    virtual QString albumFolder(int index, const PhotoPageLists &lists) const;

    // Loads album `index` into lists.pageLinks and pageText, its address into referrer:
    // DownloadStatus::Ok; Completed when there is no such album; Error when its page
    // does not load, and the lists then hold no page, so the album adds nothing.
    DownloadStatus openAlbum(int index, QString &referrer, PhotoPageLists &lists);

    // The model of a kind for a group (see GroupSite's constructor).
    static std::unique_ptr<PhotoSite> create(PhotoSiteKind kind, PageAccess *worker, bool debug,
                                             const DownloadOptions *options, const QString &password,
                                             const QString &userName, const QString &groupName);

protected:
    // The section start of the photo pages: regionalAddress on a regional site (after
    // the message range has set the prefix), else normalAddress and then the prefix
    // from the browser's address by prefixHosts (the first that gives one).
    DownloadStatus startPhotos(const QString &regionalAddress, const QString &normalAddress,
                               const QStringList &prefixHosts, bool namePrefixLine);
    // The prefix in front of the first of hosts that the address's host holds; "" when
    // none. With it, the log line ("PREFIX : " when namePrefixLine) + prefix + " - " + group.
    void setPrefixFromLocation(const QString &address, const QStringList &hosts, bool namePrefixLine);
    // The links of a page made absolute as this generation needs them.
    virtual QStringList absolutePageLinks(const QString &html) const = 0;
    // The page as the HTML tokenizer reads it, "<wbr>" taken out first.
    static QList<HtmlItem> pageItems(const QString &html);
    // The first album list page into the main debug folder, whether it loaded or not.
    void dumpFirstPage() const;
};

} // namespace brindle
