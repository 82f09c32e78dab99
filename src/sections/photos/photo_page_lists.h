#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// What a group's album walk keeps between its steps; the site models fill it. The
// album lists and the photo lists are parallel lists, one entry per album or photo.
struct PhotoPageLists {
    QStringList pageLinks;      // absolute addresses of the links of the page loaded last
    QString pageText;           // that page's HTML (the oldest pages do not need it)
    QStringList albumUrls;      // album (folder) pages still to open, in the order found
    QStringList albumNames;     // their names as listed (the oldest pages name none)
    QStringList photoPageUrls;  // the photos of the page scanned last: the page of each photo
    QStringList photoFileNames; // the name each is listed under (the oldest pages list none)
    QStringList photoIds;       // the service's id of each (the current pages only)

    void clearPhotos()
    {
        photoPageUrls.clear();
        photoFileNames.clear();
        photoIds.clear();
    }
};

} // namespace brindle
