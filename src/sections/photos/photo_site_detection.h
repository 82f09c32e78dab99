#pragma once

#include "sections/photos/photo_site_kind.h"

#include <QString>

#include <functional>

namespace brindle {

class PageAccess;

// The answer to a request made outside the browser.
struct DirectAnswer {
    bool ok = false;
    QString body;
};
// A GET of an address with a referrer, outside the browser (the HTTP client).
using DirectRequest = std::function<DirectAnswer(const QString &address, const QString &referrer)>;

// Finds which generation of photo pages serves a group from where its photo address
// leads: the browser loads the address, a direct request confirms the service answers
// it, and the browser's final address decides: an album page of the group host is the
// current site, the photo address's own host (or one of its regional forms) the
// second, any other host the oldest. The adult-content confirmation is passed on the
// way. When either request fails, the current site.
PhotoSiteKind detectPhotoSite(PageAccess &pages, const DirectRequest &direct, const QString &photoAddress,
                              const QString &groupAddress);

// The decision alone, from the browser's final address.
PhotoSiteKind photoSiteOfLocation(const QString &location, const QString &photoAddress);

} // namespace brindle
