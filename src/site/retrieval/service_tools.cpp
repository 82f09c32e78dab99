/*
 * Gives the download code small helpers that read their settings through borrowed pointers: a
 * plain HTTP GET outside the browser, the host of the browser's current page, and the debug page
 * dumps gated by the debugDownloads option.
 */
#include "site/retrieval/service_tools.h"

#include "common/text_utils.h"
#include "platform/http/http_client.h"
#include "settings/diagnostics/page_dump.h"
#include "settings/options/download_options.h"
#include "site/page_access.h"

#include <QUrl>

namespace brindle {

ServiceTools::ServiceTools(const DownloadOptions *options, PageAccess *pages)
    : m_options(options)
    , m_pages(pages)
{
}

int ServiceTools::timeoutSeconds() const
{
    // Without options, the time-out of a default-constructed DownloadOptions is used.
    return m_options ? m_options->timeOut : DownloadOptions().timeOut;
}

bool ServiceTools::debugDownloads() const
{
    return m_options && m_options->debugDownloads;
}

bool ServiceTools::httpGet(const QString &address, const QString &referrer, int &code, QString &body) const
{
    HttpClient client;
    // The seconds are widened to qint64 before the multiplication to milliseconds, so a large
    // setting cannot overflow int.
    client.setTimeout(qint64(timeoutSeconds()) * 1000);
    client.setReferrer(referrer);
    const bool ok = client.get(trim(address));
    // Body and code are handed back whether or not the GET succeeded.
    body = client.bodyText();
    code = client.errorCode();
    return ok;
}

QString ServiceTools::browserHost() const
{
    if (!m_pages)
        return {};
    return QUrl(m_pages->locationUrl()).host();
}

void ServiceTools::dumpText(const QString &fileName, const QString &text) const
{
    brindle::dumpText(debugDownloads(), fileName, text);
}

void ServiceTools::dumpLines(const QString &fileName, const QStringList &lines) const
{
    brindle::dumpLines(debugDownloads(), fileName, lines);
}

} // namespace brindle
