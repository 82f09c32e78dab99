#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// Where each generation's photo page shows the picture. A page that shows no picture
// of the photo gives nothing: the photo then ends Error and nothing is saved in its
// place.

// Current pages. The photo id of a photo page address: the part after the first "pic"
// part (without regard to case); empty when there is none.
QString currentPhotoId(const QString &photoPageAddress);
// The first image on IMAGE_HOST whose address holds "/groups/" and "/" + id.
QString currentPictureAddress(const QStringList &images, const QString &photoId);

// Oldest pages. The first link that ends with "&.hires=t" (without regard to case).
QString highResolutionLink(const QStringList &links);
struct OldestPicture {
    QString address;
    QString fileName; // empty: the page shows no picture of the photo
};
// The image whose name (between its last "/" and last "?") is the photo's displayed
// name, without regard to case, or, for an image without a query, whose last part is
// that name exactly. A high-resolution picture may carry a prefix before the name.
OldestPicture oldestPicture(const QStringList &images, const QString &displayName, bool highResolution);

// Second pages. The first link to a full-size view ("m=f" and "?b=").
QString fullSizeLink(const QStringList &links);
struct BrowsePicture {
    QString address; // empty: the page shows no picture of the photo
    QString name;    // between the address's last "/" and last "?"; empty without a "?"
};
// The first image on FILE_STORE_HOST under "/groups/".
BrowsePicture browsePicture(const QStringList &images);

// The text between the last "/" and the last "?" of an address; empty without a "?".
QString pictureNameOf(const QString &address);

} // namespace brindle
