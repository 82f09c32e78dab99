/*
 * Holds an in-memory FileTransfer for tests. serve() registers a File per URL, and toFile(),
 * headers() and page() look it up, log the request and build an Answer from the File's status,
 * body and flags. A URL with no File behaves as an empty 404. toFile writes the body with
 * AtomicFile, page returns it as text, and headers only builds the status line and the
 * Content-Length. One mutex guards the served files and all three logs, so the accessors return
 * consistent copies from any thread.
 */
#pragma once

#include "platform/files/atomic_file.h"
#include "pool/file_transfer.h"

#include <QMap>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <mutex>

namespace brindle::test {

// The service's files in memory, for pool items: answers file, header and page
// requests by address and records each one. Safe to use from every item thread.
class FakeFileTransfer : public FileTransfer {
public:
    struct File {
        QByteArray body;
        int status = 200;
        bool contentLength = true; // send a Content-Length header
        bool cut = false;          // the transfer breaks off in the body
        int failuresFirst = 0;     // page(): this many attempts fail before one succeeds
    };

    // This replaces any File already served at the url, including a partly used failuresFirst
    // count.
    void serve(const QString &url, File file)
    {
        std::lock_guard lock(m_mutex);
        m_files[url] = std::move(file);
    }
    // Serves the body with the File's defaults: status 200, a Content-Length header, no cut and no
    // failures.
    void serve(const QString &url, const QByteArray &body) { serve(url, File{body}); }

    // Every request in order: "GET url", "HEAD url" or "PAGE url".
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const QString &call) const { return int(calls().count(call)); }
    // The time-out of every page() request, in order.
    QList<qint64> pageTimeouts() const
    {
        std::lock_guard lock(m_mutex);
        return m_pageTimeouts;
    }
    QStringList referrers() const
    {
        std::lock_guard lock(m_mutex);
        return m_referrers;
    }
    // This clears only the logs. The served files stay in place.
    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
        m_pageTimeouts.clear();
        m_referrers.clear();
    }
    // Runs in the item thread before each file transfer (to press a stop button, say).
    std::function<void(const QString &url)> beforeFile;

    Answer toFile(const Request &request, const QString &localPath) override
    {
        // beforeFile runs before the mutex is taken and before the request is logged, so it can
        // call serve() or calls() without deadlocking, and a File it serves is the one this
        // transfer uses.
        if (beforeFile)
            beforeFile(request.url);
        const File file = take(QStringLiteral("GET "), request);
        Answer answer = headersOf(file);
        // For a non-2xx status, errorCode carries the HTTP status (404 for an unserved URL) and
        // nothing is written to localPath.
        if (answer.statusCode < 200 || answer.statusCode > 299) {
            answer.errorCode = answer.statusCode;
            answer.fault = TransferFault::HttpStatus;
            return answer;
        }
        // cut is checked only after the status, so a cut File with status 404 still reports
        // HttpStatus.
        if (file.cut) {
            answer.errorCode = ECONNRESET;
            answer.fault = TransferFault::Incomplete;
            return answer;
        }
        QString error;
        // Any local write failure becomes EIO with TransferFault::LocalFile. The error text is
        // dropped.
        if (!AtomicFile::writeAll(localPath, file.body, FileAccess::Shared, &error)) {
            answer.errorCode = EIO;
            answer.fault = TransferFault::LocalFile;
            return answer;
        }
        answer.ok = true;
        return answer;
    }

    Answer headers(const Request &request) override
    {
        // headers() is ok even for a 404 or an unserved URL, and the caller reads statusCode.
        Answer answer = headersOf(take(QStringLiteral("HEAD "), request));
        answer.ok = true;
        return answer;
    }

    Answer page(const Request &request) override
    {
        File file;
        {
            // The logging and the failuresFirst countdown share one lock, so concurrent page()
            // calls each use up exactly one failure.
            std::lock_guard lock(m_mutex);
            m_calls.append(QStringLiteral("PAGE ") + request.url);
            m_pageTimeouts.append(request.timeoutMs);
            m_referrers.append(request.referrer);
            file = m_files.value(request.url, File{{}, 404});
            // With failuresFirst 2, the first two calls return a default Answer with only
            // ETIMEDOUT and Network set, and the third returns the served body.
            if (m_files.contains(request.url) && m_files[request.url].failuresFirst > 0) {
                --m_files[request.url].failuresFirst;
                Answer failed;
                failed.errorCode = ETIMEDOUT;
                failed.fault = TransferFault::Network;
                return failed;
            }
        }
        Answer answer = headersOf(file);
        answer.ok = answer.statusCode >= 200 && answer.statusCode <= 299;
        answer.errorCode = answer.ok ? 0 : answer.statusCode;
        answer.fault = answer.ok ? TransferFault::None : TransferFault::HttpStatus;
        // The body comes back as text even for a non-2xx status.
        answer.text = QString::fromUtf8(file.body);
        return answer;
    }

private:
    // take logs the verb, URL and referrer but no time-out, so pageTimeouts holds page() requests
    // only.
    File take(const QString &verb, const Request &request)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(verb + request.url);
        m_referrers.append(request.referrer);
        return m_files.value(request.url, File{{}, 404});
    }

    static Answer headersOf(const File &file)
    {
        Answer answer;
        answer.statusCode = file.status;
        // Status 404 with body "abc" gives "HTTP/1.1 404 X\r\nContent-Length: 3\r\n\r\n". The
        // reason phrase is always X, and the blank line ends the headers.
        answer.rawHeaders = "HTTP/1.1 " + QByteArray::number(file.status) + " X\r\n";
        if (file.contentLength)
            answer.rawHeaders += "Content-Length: " + QByteArray::number(file.body.size()) + "\r\n";
        answer.rawHeaders += "\r\n";
        return answer;
    }

    // The mutex is mutable so the const accessors can lock it.
    mutable std::mutex m_mutex;
    QMap<QString, File> m_files;
    QStringList m_calls;
    QList<qint64> m_pageTimeouts;
    QStringList m_referrers;
};

} // namespace brindle::test
