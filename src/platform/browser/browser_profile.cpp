#include "platform/browser/browser_profile.h"

#include "common/app_folders.h"
#include "platform/browser/cookie_mirror.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace brindle {

static QString cacheFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty())
        folder = appDataFolder() + QStringLiteral("cache");
    return folder + QStringLiteral("/brindle/browser");
}

// The engine's memory cache holds this much at most.
constexpr int kMemoryCacheBytes = 2 * 1024 * 1024;

QWebEngineProfile *browserProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("brindle"), QCoreApplication::instance());
        profile->setPersistentStoragePath(appDataFolder() + QStringLiteral("brindle/browser"));
        profile->setCachePath(cacheFolder());
        // No cache on disk: nothing of one run's pages is served to the next. A small
        // one in memory: left to itself the engine lets it grow to tens of megabytes
        // over a long run, with pages that are never read again. (Every cache change
        // is made here, before the first page exists, because the engine rebuilds its
        // network context on such a change; without any cache that rebuild can leave
        // the first page loading for ever.)
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setHttpCacheMaximumSize(kMemoryCacheBytes);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        applySecurityPolicy(profile->settings());
        mirrorCookies(profile->cookieStore());
    }
    return profile;
}

void applySecurityPolicy(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
}

} // namespace brindle
