/*
 * Pulls an HTTP body through libcurl's multi interface only when the caller asks, not in the
 * background. open() builds a CurlTransfer, points its body sink at Impl::takeBody and pumps until
 * body bytes arrive or the transfer ends. Each read() copies out of the pending buffer and pumps
 * again whenever the buffer is empty. Impl holds all shared state: the buffer with its read
 * position, the paused and done flags, curl's result, and the status, headers and host fault
 * copied from the transfer after every pump. close() tears the handles down, and open() calls it
 * first.
 */
#include "platform/http/http_stream.h"

#include "platform/http/curl_transfer.h"

#include <cerrno>
#include <cstring>

namespace brindle {

namespace {

// Past this much unread body the transfer is paused until the caller catches up.
constexpr qsizetype PauseAbove = 64 * 1024;
// Each curl_multi_poll waits at most this long before pump() calls curl_multi_perform again.
constexpr int PollMs = 100;

} // namespace

struct HttpStream::Impl {
    QByteArray agent;
    qint64 timeoutMs = 0;
    TransferHosts hosts;
    TransferFault hostFault = TransferFault::None;

    std::unique_ptr<CurlTransfer> transfer;
    CURLM *multi = nullptr;
    QByteArray pending; // received, not yet read; starts at readPos
    qsizetype readPos = 0;
    // Set when takeBody returned CURL_WRITEFUNC_PAUSE; pump() clears it and resumes the handle
    // before fetching more.
    bool paused = false;
    // Set once curl reports CURLMSG_DONE, or a perform call failed; result then holds curl's
    // outcome.
    bool done = false;
    CURLcode result = CURLE_OK;
    int status = 0;
    QByteArray headers;
    int error = 0;

    qsizetype available() const { return pending.size() - readPos; }
    size_t takeBody(const char *data, size_t size);
    void pump();
    void checkDone();
    void close();
};

// The pause test looks at the unread amount before appending, so pending can exceed PauseAbove by
// one curl block. For example, 60 KiB unread plus a 16 KiB block is taken (76 KiB unread), and the
// next block pauses.
size_t HttpStream::Impl::takeBody(const char *data, size_t size)
{
    if (available() > PauseAbove) {
        paused = true;
        return CURL_WRITEFUNC_PAUSE; // curl keeps these bytes and hands them over again later
    }
    // The read prefix is dropped only when new data arrives, so read() stays a plain memcpy with
    // an advancing readPos and the buffer never holds the whole body.
    if (readPos > 0) {
        pending.remove(0, readPos);
        readPos = 0;
    }
    pending.append(data, qsizetype(size));
    return size;
}

// Drives the transfer until some body is available or the transfer has ended.
void HttpStream::Impl::pump()
{
    transfer->resetIdleClock(); // only waiting for the network counts towards the time-out
    if (paused) {
        paused = false;
        curl_easy_pause(transfer->handle(), CURLPAUSE_CONT);
    }
    // Stops as soon as there is something to read, the transfer has ended, or takeBody paused it.
    // A failed perform is recorded as CURLE_FAILED_INIT, so read() and fault() treat it like any
    // failed transfer.
    while (!done && available() == 0 && !paused) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            done = true;
            result = CURLE_FAILED_INIT;
            break;
        }
        checkDone();
        // Polls only when the perform produced nothing, so data already buffered is returned
        // without waiting.
        if (!done && available() == 0)
            curl_multi_poll(multi, nullptr, 0, PollMs, nullptr);
    }
    // Refreshed after every pump, so these values are whatever the transfer reports at that point.
    status = transfer->status();
    headers = transfer->headers();
    hostFault = transfer->hostFault();
    // Only the first failure is turned into an errno value; a later pump leaves an error already
    // set.
    if (done && result != CURLE_OK && error == 0)
        error = transfer->systemError(result);
}

// Drains every queued message. With one easy handle on the multi handle, any CURLMSG_DONE belongs
// to this transfer.
void HttpStream::Impl::checkDone()
{
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
            done = true;
            result = msg->data.result;
        }
    }
}

// Removes the easy handle before cleaning up the multi handle, and only then destroys the
// transfer. Status, headers and error survive close() and stay readable until the next open()
// resets them.
void HttpStream::Impl::close()
{
    if (multi) {
        if (transfer)
            curl_multi_remove_handle(multi, transfer->handle());
        curl_multi_cleanup(multi);
        multi = nullptr;
    }
    transfer.reset();
    pending.clear();
    readPos = 0;
    paused = done = false;
}

HttpStream::HttpStream(const QString &agent, qint64 timeoutMs)
    : m_d(std::make_unique<Impl>())
{
    m_d->agent = agent.toUtf8();
    m_d->timeoutMs = timeoutMs;
}

HttpStream::~HttpStream()
{
    close();
}

bool HttpStream::open(const QString &url)
{
    close();
    m_d->status = m_d->error = 0;
    m_d->hostFault = TransferFault::None;
    m_d->headers.clear();
    m_d->result = CURLE_OK;
    m_d->transfer = std::make_unique<CurlTransfer>(m_d->agent, m_d->timeoutMs, QString());
    m_d->multi = curl_multi_init();
    // ENOMEM is reported when either the easy or the multi handle could not be created.
    if (!m_d->transfer->handle() || !m_d->multi) {
        m_d->error = ENOMEM;
        close();
        return false;
    }
    m_d->transfer->setHosts(m_d->hosts);
    // A refused address gives EPERM together with its host fault; an unusable one gives EINVAL.
    if (!m_d->transfer->setUrl(url)) {
        m_d->hostFault = m_d->transfer->hostFault();
        m_d->error = m_d->hostFault == TransferFault::None ? EINVAL : EPERM;
        close();
        return false;
    }
    // The sink captures the Impl pointer; the transfer it is set on is owned by that Impl and
    // destroyed in close().
    m_d->transfer->setBodySink([impl = m_d.get()](const char *data, size_t size) { return impl->takeBody(data, size); });
    curl_multi_add_handle(m_d->multi, m_d->transfer->handle());
    m_d->pump();
    // An answer came when its body began or the transfer ended well.
    return m_d->available() > 0 || m_d->paused || (m_d->done && m_d->result == CURLE_OK);
}

// Copies from pending until maxSize bytes are out or the transfer has ended, pumping whenever the
// buffer is empty. A read therefore blocks until it is full or the body ends. A failure after some
// bytes still returns those bytes; the next call gets -1.
qint64 HttpStream::read(char *data, qint64 maxSize)
{
    // With no transfer (before open() or after close()) this returns -1 if the last request
    // failed, else 0.
    if (!m_d->transfer || maxSize <= 0)
        return m_d->error ? -1 : 0;
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_d->available() == 0) {
            if (m_d->done)
                break;
            m_d->pump();
            continue;
        }
        const qint64 n = std::min<qint64>(maxSize - copied, m_d->available());
        std::memcpy(data + copied, m_d->pending.constData() + m_d->readPos, size_t(n));
        m_d->readPos += qsizetype(n);
        copied += n;
    }
    if (copied == 0 && m_d->done && m_d->result != CURLE_OK)
        return -1;
    return copied;
}

void HttpStream::close()
{
    m_d->close();
}

int HttpStream::statusCode() const
{
    return m_d->status;
}

const QByteArray &HttpStream::rawHeaders() const
{
    return m_d->headers;
}

int HttpStream::errorCode() const
{
    return m_d->error;
}

void HttpStream::setHosts(TransferHosts hosts)
{
    m_d->hosts = std::move(hosts);
}

// Order of precedence: a refused host first, then a body cut short (CURLE_PARTIAL_FILE), then any
// errno value as Network.
TransferFault HttpStream::fault() const
{
    if (m_d->hostFault != TransferFault::None)
        return m_d->hostFault;
    if (m_d->result == CURLE_PARTIAL_FILE)
        return TransferFault::Incomplete;
    return m_d->error ? TransferFault::Network : TransferFault::None;
}

} // namespace brindle
