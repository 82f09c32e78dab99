/*
 * Confines the archive window's web content to the archive folder. One function tests whether a
 * file address lies below the root, and a request interceptor blocks every other request. A page
 * class refuses other navigations, hands web and mail link clicks to the Shell and opens no new
 * windows.
 */
#include "ui/archive_page.h"

#include "common/log.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>

namespace brindle {

bool isArchiveAddress(const QUrl &address, const QString &root)
{
    if (!address.isLocalFile())
        return false;
    // Both sides are canonical paths, so symbolic links and ".." parts are resolved; a root that
    // does not exist gives an empty base, and then every address is refused.
    const QString base = QFileInfo(root).canonicalFilePath();
    QFileInfo target(address.toLocalFile());
    // A file that does not exist (yet) is judged by its folder.
    const QString path = target.exists() ? target.canonicalFilePath()
                                         : QFileInfo(target.absolutePath()).canonicalFilePath();
    // The slash keeps sibling folders out: with root /a/arch, /a/arch/x.html passes but
    // /a/archive/x.html does not.
    return !base.isEmpty() && !path.isEmpty() && (path == base || path.startsWith(base + QLatin1Char('/')));
}

ArchiveRequestFilter::ArchiveRequestFilter(QString root, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_root(std::move(root))
{
}

void ArchiveRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    if (url.scheme() == QLatin1String("data") || isArchiveAddress(url, m_root))
        return;
    // A click on a web link is a navigation: the page hands it on; nothing else leaves.
    if (info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeLink)
        log(QStringLiteral("Archive window: blocked ") + url.toDisplayString());
    // Every request reaching this line is blocked, link navigations included; they are only spared
    // the log line.
    info.block(true);
}

ArchivePage::ArchivePage(QWebEngineProfile *profile, QString root, Shell &shell, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_root(std::move(root))
    , m_shell(shell)
{
}

bool ArchivePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isArchiveAddress(url, m_root) || url.scheme() == QLatin1String("data"))
        return true;
    const QString scheme = url.scheme();
    // Only a link click in the main frame to http, https or mailto is handed on; the page itself
    // stays where it is in every case.
    if (type == NavigationTypeLinkClicked && isMainFrame
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")))
        m_shell.open(url);
    return false;
}

QWebEnginePage *ArchivePage::createWindow(WebWindowType)
{
    return nullptr;
}

} // namespace brindle
