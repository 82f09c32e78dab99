/*
 * Runs one request on a libcurl easy handle. The constructor sets the shared options and registers
 * four static callbacks, each given this CurlTransfer as its user data. Header lines update
 * status, Location and the raw header block. At the blank line ending each answer's headers,
 * redirectAllowed checks the next address and can stop the transfer. Header and body bytes restart
 * an idle clock, which onProgress compares with the time-out once onConnected has marked the
 * connection as up.
 */
#include "platform/http/curl_transfer.h"

#include "platform/http/cookie_share.h"

#include <QUrl>

#include <cerrno>
#include <mutex>

namespace brindle {

void ensureCurlReady()
{
    // call_once runs curl_global_init a single time even when several threads get here together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int systemErrorFor(CURLcode code, long osErrno)
{
    const int os = int(osErrno);
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return EHOSTUNREACH;
    case CURLE_COULDNT_CONNECT:
        // Prefers the socket's own errno, such as ENETUNREACH, and uses ECONNREFUSED only when
        // curl recorded none.
        return os ? os : ECONNREFUSED;
    case CURLE_OPERATION_TIMEDOUT:
        return ETIMEDOUT;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        return os ? os : ECONNRESET;
    case CURLE_SEND_ERROR:
        return os ? os : EPIPE;
    case CURLE_TOO_MANY_REDIRECTS:
        return ELOOP;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return EINVAL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return EPROTO;
    case CURLE_OUT_OF_MEMORY:
        return ENOMEM;
    case CURLE_ABORTED_BY_CALLBACK:
        return ECANCELED;
    default:
        return EIO;
    }
}

CurlTransfer::CurlTransfer(const QByteArray &userAgent, qint64 timeoutMs, const QString &referrer)
    : m_timeoutMs(timeoutMs)
{
    ensureCurlReady();
    m_curl = curl_easy_init();
    // When the handle cannot be made, m_curl stays null; handle() shows it and setUrl() returns
    // false.
    if (!m_curl)
        return;
    CURL *h = m_curl;
    // Keeps curl from using signals for name look-up time-outs, which matters when requests run on
    // worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, MaxRedirects);
    if (!referrer.isEmpty())
        curl_easy_setopt(h, CURLOPT_REFERER, QUrl(referrer.trimmed(), QUrl::TolerantMode).toEncoded().constData());

    // The cookie engine on, over the process-wide store (no cookie file is read).
    curl_easy_setopt(h, CURLOPT_SHARE, static_cast<CURLSH *>(CookieShare::instance().nativeHandle()));
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &CurlTransfer::onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
    // With no time-out, neither the connect limit nor the idle check is installed.
    if (timeoutMs > 0) {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
        // curl calls the transfer-info callback only with progress switched on.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    }
}

CurlTransfer::~CurlTransfer()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

bool CurlTransfer::setUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // An address without a host, such as "mailto:x", is refused before any option is set.
    if (!m_curl || !parsed.isValid() || parsed.host().isEmpty())
        return false;
    // Checked only when a host list is set; the refusal is kept for hostFault().
    if (m_hosts.restricted() && (m_hostFault = m_hosts.check(parsed)) != TransferFault::None)
        return false;
    // QUrl percent-encodes what a page address may hold unencoded (blanks, non-ASCII).
    return curl_easy_setopt(m_curl, CURLOPT_URL, parsed.toEncoded().constData()) == CURLE_OK;
}

int CurlTransfer::systemError(CURLcode code) const
{
    // An idle time-out ends the transfer as aborted by callback, which systemErrorFor would map to
    // ECANCELED; the flag makes it ETIMEDOUT.
    if (m_timedOut)
        return ETIMEDOUT;
    long osErrno = 0;
    curl_easy_getinfo(m_curl, CURLINFO_OS_ERRNO, &osErrno);
    return systemErrorFor(code, osErrno);
}

void CurlTransfer::resetIdleClock()
{
    m_lastActivity = std::chrono::steady_clock::now();
}

size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    const size_t n = size * count;
    t->resetIdleClock();
    const QByteArray line(data, qsizetype(n));
    // "HTTP/1.1 302 Found" splits into three parts, giving 302; a status line without a code gives
    // 0.
    if (line.startsWith("HTTP/")) {
        // A new answer begins (after a redirect or a proxy's CONNECT reply): keep only it.
        t->m_headers.clear();
        t->m_location.clear();
        const QList<QByteArray> parts = line.simplified().split(' ');
        t->m_status = parts.size() > 1 ? parts.at(1).toInt() : 0;
    } else if (line.toLower().startsWith("location:")) {
        // The name is matched in any case, while the value keeps its own case: "Location: /next"
        // gives "/next".
        t->m_location = line.mid(9).trimmed();
    }
    t->m_headers += line;
    // A blank line ends an answer's headers. Returning a count other than n makes curl stop with a
    // write error, and hostFault() then holds the reason.
    if (line.trimmed().isEmpty() && !t->redirectAllowed())
        return 0; // curl ends the transfer before it follows
    return n;
}

bool CurlTransfer::redirectAllowed()
{
    // Only a 3xx answer with a Location is checked; a 304 without one passes.
    if (m_status < 300 || m_status > 399 || m_location.isEmpty())
        return true;
    char *current = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &current);
    const QUrl base(QString::fromUtf8(current ? current : ""));
    // A relative Location such as "../y" is resolved against the address just fetched, so the
    // check sees the full target.
    const QUrl target = base.resolved(QUrl::fromEncoded(m_location, QUrl::TolerantMode));
    m_hostFault = m_hosts.check(target);
    if (m_hostFault == TransferFault::LeftService && !m_hosts.restricted()) {
        // Without a host list only another scheme is refused, and curl refuses it too.
        m_hostFault = TransferFault::None;
    }
    return m_hostFault == TransferFault::None;
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    t->resetIdleClock();
    // Without a sink the bytes are accepted and dropped.
    return t->m_sink ? t->m_sink(data, size * count) : size * count;
}

int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<CurlTransfer *>(self);
    // Before the connection is up, curl's own connect limit bounds the wait.
    if (!t->m_connected)
        return 0; // until connected, curl's connect time-out applies
    const auto idle = std::chrono::steady_clock::now() - t->m_lastActivity;
    // With a 30000 ms time-out, more than 30 s without a header or body byte sets m_timedOut, and
    // the nonzero return makes curl abort.
    if (idle > std::chrono::milliseconds(t->m_timeoutMs)) {
        t->m_timedOut = true;
        return 1;
    }
    return 0;
}

int CurlTransfer::onConnected(void *self, char *, char *, int, int)
{
    auto *t = static_cast<CurlTransfer *>(self);
    // curl calls this once the connection is made and before the request is sent, which is where
    // the idle check starts to apply.
    t->m_connected = true;
    t->resetIdleClock();
    return CURL_PREREQFUNC_OK;
}

} // namespace brindle
