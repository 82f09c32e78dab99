/*
 * Connects the cookie store's add and remove signals to CookieShare, then asks the store to load
 * the cookies it keeps, so the share follows the browser's cookies from the start.
 */
#include "platform/browser/cookie_mirror.h"

#include "platform/http/cookie_share.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace brindle {

void mirrorCookies(QWebEngineCookieStore *store)
{
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store,
                     [](const QNetworkCookie &cookie) { CookieShare::instance().setCookie(cookie); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, store,
                     [](const QNetworkCookie &cookie) { CookieShare::instance().removeCookie(cookie); });
    // This runs after both connections exist, so each kept cookie reaches CookieShare through
    // cookieAdded.
    store->loadAllCookies();
}

} // namespace brindle
