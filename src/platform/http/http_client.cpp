/*
 * Runs one blocking request at a time through a new CurlTransfer, keeping the body in memory or in
 * an AtomicFile part file. Impl::run clears all results, performs the request and passes curl's
 * code to finish. finish picks one fault and error code in a fixed order: host refusal, handler
 * refusal, non-2xx status, file or memory error, partial transfer, other curl error, then
 * judgeAnswer's rule. The first body chunk, or a completion without a body, calls startAnswer,
 * which asks the header handler and opens the part file. The part file is committed only after
 * every check passes; otherwise fail drops it.
 */
#include "platform/http/http_client.h"

#include "platform/http/curl_transfer.h"
#include "common/version.h"
#include "platform/files/atomic_file.h"

#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

namespace brindle {

namespace {

bool isSuccessStatus(int status)
{
    // Only 2xx counts, so a 304 is treated as a failed status.
    return status >= 200 && status <= 299;
}

// The charset parameter of the last Content-Type header, or empty.
QByteArray charsetOf(const QByteArray &rawHeaders)
{
    QByteArray charset;
    // Headers hold only the latest answer. Trace: `Content-Type: text/html; charset="UTF-8"; x=1`
    // is lower-cased, cut after "charset=" and at ";", then unquoted to give utf-8.
    for (const QByteArray &line : rawHeaders.split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        if (!lower.startsWith("content-type:"))
            continue;
        // A later Content-Type without a charset clears one found earlier.
        charset.clear();
        const qsizetype at = lower.indexOf("charset=");
        if (at < 0)
            continue;
        charset = lower.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    return charset;
}

} // namespace

// The errno value that stands for a refusal of the transfer rule, for callers that
// keep only a number.
int errorFor(TransferFault fault)
{
    switch (fault) {
    case TransferFault::LeftService:
        return EPERM;
    case TransferFault::SignInPage:
        return EACCES;
    case TransferFault::PageForFile:
        return EPROTO;
    default:
        // Any other fault maps to ECONNRESET.
        return ECONNRESET;
    }
}

struct HttpClient::Impl {
    QString referrer;
    qint64 timeoutMs = 0;
    HeaderHandler handler;
    TransferHosts hosts;

    // The request in progress and its results.
    std::unique_ptr<CurlTransfer> transfer;
    QString targetPath; // empty: the body goes into memory
    bool headersOnly = false;
    // Open only between a 2xx final answer and commit or fail.
    std::unique_ptr<AtomicFile> part;
    QByteArray body;
    QByteArray head; // the first bytes of a file's body, for the transfer rule
    QByteArray headers;
    int status = 0;
    int error = 0;
    TransferFault fault = TransferFault::None;
    // Body bytes actually taken, whether kept in memory or written to the file.
    qint64 received = 0;
    bool answerStarted = false; // the final answer is known (its body began or it completed)
    bool declined = false;
    // An errno from the part file, or EFBIG when an in-memory body grows too large.
    int fileError = 0;

    bool run(const QString &url, const QString &target, bool onlyHeaders = false);
    bool startAnswer();
    size_t takeBody(const char *data, size_t size);
    bool finish(CURLcode code);
    TransferFault judged() const;
    bool fail(TransferFault why, int code);
};

bool HttpClient::Impl::run(const QString &url, const QString &target, bool onlyHeaders)
{
    targetPath = target;
    headersOnly = onlyHeaders;
    part.reset();
    body.clear();
    head.clear();
    headers.clear();
    status = error = fileError = 0;
    fault = TransferFault::None;
    received = 0;
    answerStarted = declined = false;

    // Each request gets a new transfer built from the current settings, so setTimeout and
    // setReferrer take effect from the next request.
    transfer = std::make_unique<CurlTransfer>(HttpClient::userAgent(), timeoutMs, referrer);
    if (!transfer->handle())
        return fail(TransferFault::Network, ENOMEM);
    transfer->setHosts(hosts);
    if (!transfer->setUrl(url)) {
        const TransferFault refused = transfer->hostFault();
        // A refusal without a host fault means the address itself could not be used.
        return refused == TransferFault::None ? fail(TransferFault::Network, EINVAL) : fail(refused, errorFor(refused));
    }
    if (headersOnly)
        curl_easy_setopt(transfer->handle(), CURLOPT_NOBODY, 1L);
    // The lambda captures this, which stays valid because the transfer is destroyed before run()
    // returns.
    transfer->setBodySink([this](const char *data, size_t size) { return takeBody(data, size); });
    const CURLcode code = curl_easy_perform(transfer->handle());
    const bool ok = finish(code);
    transfer.reset();
    return ok;
}

// The final answer's headers are in: ask the handler, and for a file open the part file.
// False stops the transfer.
bool HttpClient::Impl::startAnswer()
{
    // Set before any refusal, so finish() can tell that the final answer was reached.
    answerStarted = true;
    status = transfer->status();
    if (handler && !handler(status)) {
        declined = true;
        return false;
    }
    if (targetPath.isEmpty())
        return true;
    // A non-2xx answer stops the transfer, and finish() reports it as HttpStatus.
    if (!isSuccessStatus(status))
        return false; // nothing of an error answer goes to disk
    part = std::make_unique<AtomicFile>(targetPath);
    if (!part->open()) {
        fileError = part->error();
        part.reset();
        return false;
    }
    return true;
}

size_t HttpClient::Impl::takeBody(const char *data, size_t size)
{
    // Returning 0 makes curl end the transfer with a write error.
    if (!answerStarted && !startAnswer())
        return 0;
    if (part) {
        // Only the part of a chunk that still fits is copied, so head never grows past kHeadBytes.
        if (head.size() < kHeadBytes)
            head.append(data, std::min(qsizetype(size), kHeadBytes - head.size()));
        if (!part->write(data, size)) {
            fileError = part->error();
            return 0;
        }
    } else if (targetPath.isEmpty()) {
        // A page is not a file: an answer that would not fit in memory ends the request.
        if (body.size() + qsizetype(size) > HttpClient::kLongestBodyInMemory) {
            // finish() reports this as a Network fault, since no file was requested.
            fileError = EFBIG;
            return 0;
        }
        body.append(data, qsizetype(size));
    }
    received += qint64(size);
    return size;
}

bool HttpClient::Impl::finish(CURLcode code)
{
    // Covers HEAD and bodyless answers such as 204; for a file target this still creates an empty
    // part file to commit.
    if (code == CURLE_OK && !answerStarted)
        startAnswer(); // an answer without a body
    // Read again because startAnswer may not have run, for example when the transfer failed before
    // any body.
    status = transfer->status();
    headers = transfer->headers();
    // Checked first, because a refused redirect also shows up as a curl write error that would
    // otherwise count as Network.
    if (transfer->hostFault() != TransferFault::None)
        return fail(transfer->hostFault(), errorFor(transfer->hostFault()));
    // A handler refusal ends with fault None and code 0, so it returns true.
    if (declined)
        return fail(TransferFault::None, 0);
    if (answerStarted && !isSuccessStatus(status))
        return fail(TransferFault::HttpStatus, status);
    if (fileError)
        return fail(targetPath.isEmpty() ? TransferFault::Network : TransferFault::LocalFile, fileError);
    if (code == CURLE_PARTIAL_FILE)
        return fail(TransferFault::Incomplete, transfer->systemError(code));
    if (code != CURLE_OK)
        return fail(TransferFault::Network, transfer->systemError(code));
    // The transfer rule runs only on a complete 2xx answer.
    if (const TransferFault refused = judged(); refused != TransferFault::None)
        return fail(refused, errorFor(refused));
    if (part) {
        // The file reaches its path only here, after every check has passed.
        if (!part->commit())
            return fail(TransferFault::LocalFile, part->error());
        part.reset();
    }
    return true;
}

TransferFault HttpClient::Impl::judged() const
{
    if (headersOnly)
        return TransferFault::None; // headers alone: nothing is kept
    // For a file, the captured head is used; for a page, the first kHeadBytes of the body.
    AnswerFacts facts{status, headers, part ? head : body.left(kHeadBytes), received};
    AnswerUse use;
    use.storesFile = !targetPath.isEmpty();
    use.fileName = use.storesFile ? QFileInfo(targetPath).fileName() : QString();
    return judgeAnswer(facts, use);
}

// Ends a request with the fault and error code (None and 0 for a declined body, which
// counts as success).
bool HttpClient::Impl::fail(TransferFault why, int code)
{
    part.reset(); // removes an unfinished part file
    fault = why;
    error = code;
    // Only a zero code counts as success.
    return code == 0;
}

QByteArray HttpClient::userAgent()
{
    return QByteArrayLiteral("Brindle/") + kProgramVersion;
}

HttpClient::HttpClient()
    : m_d(std::make_unique<Impl>())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::setReferrer(const QString &referrer)
{
    m_d->referrer = referrer;
}

void HttpClient::setTimeout(qint64 milliseconds)
{
    m_d->timeoutMs = milliseconds;
}

void HttpClient::setHeaderHandler(HeaderHandler handler)
{
    m_d->handler = std::move(handler);
}

bool HttpClient::get(const QString &url)
{
    return m_d->run(url, QString());
}

bool HttpClient::head(const QString &url)
{
    return m_d->run(url, QString(), true);
}

bool HttpClient::getToFile(const QString &url, const QString &localPath)
{
    // Refused before any network work; body and headers of the previous request stay as they were.
    if (localPath.isEmpty()) {
        m_d->error = ENOENT;
        m_d->fault = TransferFault::LocalFile;
        return false;
    }
    return m_d->run(url, localPath);
}

const QByteArray &HttpClient::body() const
{
    return m_d->body;
}

QString HttpClient::bodyText() const
{
    // A declared charset comes first. An unknown name yields an invalid decoder, and the code then
    // falls back to the HTML byte-order mark or meta tag, then UTF-8.
    const QByteArray charset = charsetOf(m_d->headers);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(m_d->body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(m_d->body);
    if (decoder.isValid())
        return decoder.decode(m_d->body);
    return QString::fromUtf8(m_d->body);
}

const QByteArray &HttpClient::rawHeaders() const
{
    return m_d->headers;
}

int HttpClient::statusCode() const
{
    return m_d->status;
}

int HttpClient::errorCode() const
{
    return m_d->error;
}

TransferFault HttpClient::fault() const
{
    return m_d->fault;
}

void HttpClient::setHosts(TransferHosts hosts)
{
    m_d->hosts = std::move(hosts);
}

qint64 HttpClient::bytesReceived() const
{
    return m_d->received;
}

} // namespace brindle
