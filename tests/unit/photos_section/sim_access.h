/*
 * Routes the worker's three network interfaces, pages, file transfers and picture streaming, to
 * one in-process simulated service. SimAccess does the shared work: each request carries the
 * cookie jar, 302 answers are followed through their Location header, and the final status, body
 * and address come back as a Reply. SimPageAccess, SimFileTransfer and SimPhotoDownload each hold
 * a reference to the same SimAccess, so they share its cookies, and each turns a Reply into its
 * own result type, with only 2xx counted as success. The SimAccess must outlive the three
 * wrappers.
 */
#pragma once

#include "platform/files/atomic_file.h"
#include "pool/file_transfer.h"
#include "sections/photos/photo_file_download.h"
#include "site/page_access.h"

#include "common/text_utils.h"
#include "groupsim/sim_service.h"
#include "unit/groupsim/groupsim_test_util.h"

#include <QStringList>

#include <map>
#include <mutex>

namespace brindle::test {

// The simulated service in-process, reached the way the browser, the HTTP client and
// the streaming client reach it: redirects followed, the service's cookies kept.
// Safe to use from every thread.
class SimAccess {
public:
    // One final answer: the status after redirects, a body only when that status is not 302, and
    // finalUrl, the address that gave it.
    struct Reply {
        int status = 0;
        QByteArray body;
        QString finalUrl;
    };

    explicit SimAccess(groupsim::SimData data) : m_service(std::move(data)) {}

    Reply get(const QString &url)
    {
        Reply reply;
        std::string address = url.toStdString();
        // Follows at most ten 302 answers through their Location header; after ten the reply still
        // holds status 302, an empty body and the last address asked.
        for (int hops = 0; hops < 10; ++hops) {
            // Each hop sends a copy of the cookies as they stand, and any Set-Cookie in its answer
            // is kept before the next hop.
            const groupsim::SimResponse r = m_service.serve(groupsim::testing::request(address, cookies())).response;
            keepCookies(r);
            reply.status = r.status;
            reply.finalUrl = QString::fromStdString(address);
            if (r.status != 302) {
                // The body is sized from the response and read from offset 0 in one call.
                reply.body.resize(qsizetype(r.bodySize()));
                r.readBody(0, reply.body.data(), std::size_t(reply.body.size()));
                return reply;
            }
            for (const auto &[name, value] : r.headers)
                if (name == "Location")
                    address = value;
        }
        return reply;
    }

    groupsim::SimService &service() { return m_service; }

private:
    // Returns a copy taken under the lock, so a request never reads the map while another thread's
    // answer is updating it.
    std::map<std::string, std::string> cookies()
    {
        std::lock_guard lock(m_mutex);
        return m_cookies;
    }
    void keepCookies(const groupsim::SimResponse &r)
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[name, value] : r.headers) {
            if (name != "Set-Cookie")
                continue;
            const std::size_t eq = value.find('=');
            // The name is the part before the first '=' and the value runs up to the first ';', so
            // "sid=abc; Path=/" stores sid=abc; a value with no ';' runs to the end. A cookie of
            // the same name replaces the old one.
            m_cookies[value.substr(0, eq)] = value.substr(eq + 1, value.find(';') - eq - 1);
        }
    }

    groupsim::SimService m_service;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_cookies;
};

inline bool isSuccess(int status)
{
    // Only 2xx counts, so 4xx and 5xx answers fail, and so does a redirect chain cut off at 302.
    return status >= 200 && status <= 299;
}

// The browser: a page counts when its final answer is 2xx.
class SimPageAccess : public PageAccess {
public:
    explicit SimPageAccess(SimAccess &sim) : m_sim(sim) {}

    QStringList requests;

    PageResult fetchPage(const QString &address) override
    {
        // Every address asked for is noted, failures included, for the tests' request counts.
        requests << address;
        const SimAccess::Reply reply = m_sim.get(address);
        // The location is updated even when the page fails, so click() works from the last page
        // shown.
        m_location = reply.finalUrl;
        if (!isSuccess(reply.status))
            return PageResult::failed(QStringLiteral("the page answered %1").arg(reply.status));
        return PageResult::loaded(splitLines(QString::fromUtf8(reply.body)));
    }

    // The adult-content confirmation's "accept": on to the page it was shown for.
    PageResult click(const QString &elementName, const QString &) override
    {
        if (elementName != QLatin1String("accept") || !m_location.contains(QLatin1String("/adultconf?dest=")))
            return PageResult::failed(QStringLiteral("nothing to click"));
        // Everything after the first "dest=" is carried over as it is, e.g. ".../adultconf?dest=X"
        // becomes ".../adultconf?accept=1&dest=X".
        const QString dest = m_location.section(QStringLiteral("dest="), 1);
        return fetchPage(m_location.section(QLatin1Char('?'), 0, 0) + QStringLiteral("?accept=1&dest=") + dest);
    }

    QString locationUrl() override { return m_location; }

private:
    SimAccess &m_sim;
    QString m_location;
};

// The HTTP client.
class SimFileTransfer : public FileTransfer {
public:
    explicit SimFileTransfer(SimAccess &sim) : m_sim(sim) {}

    Answer toFile(const Request &request, const QString &localPath) override
    {
        Answer answer = fetch(request);
        // The body is written only after a 2xx answer; a failed write turns the answer into a
        // local-file fault with EIO.
        if (answer.ok && !AtomicFile::writeAll(localPath, m_lastBody)) {
            answer.ok = false;
            answer.errorCode = EIO;
            answer.fault = TransferFault::LocalFile;
        }
        return answer;
    }
    // headers() does a full fetch too and leaves the body unused.
    Answer headers(const Request &request) override { return fetch(request); }
    Answer page(const Request &request) override
    {
        Answer answer = fetch(request);
        answer.text = QString::fromUtf8(m_lastBody);
        return answer;
    }

private:
    Answer fetch(const Request &request)
    {
        const SimAccess::Reply reply = m_sim.get(request.url);
        m_lastBody = reply.body;
        Answer answer;
        answer.statusCode = reply.status;
        answer.ok = isSuccess(reply.status);
        // On failure errorCode carries the HTTP status itself, e.g. 404.
        answer.errorCode = answer.ok ? 0 : reply.status;
        answer.fault = answer.ok ? TransferFault::None : TransferFault::HttpStatus;
        return answer;
    }

    SimAccess &m_sim;
    QByteArray m_lastBody; // one item at a time in the photo pools
};

// The streaming client of the older pools.
class SimPhotoDownload : public PhotoFileDownload {
public:
    explicit SimPhotoDownload(SimAccess &sim) : m_sim(sim) {}

    Result download(const QString &address, const QString &localPath) override
    {
        const SimAccess::Reply reply = m_sim.get(address);
        // A non-2xx answer writes no file and reports the status both as the HTTP code and in the
        // message.
        if (!isSuccess(reply.status))
            return {DownloadStatus::Error, reply.status, TransferFault::HttpStatus, 0,
                    QStringLiteral("answered %1").arg(reply.status)};
        QString error;
        // The file is written with shared access, and the writer's own message is passed on.
        if (!AtomicFile::writeAll(localPath, reply.body, FileAccess::Shared, &error))
            return {DownloadStatus::Error, reply.status, TransferFault::LocalFile, EIO, error};
        return {DownloadStatus::Ok, reply.status, TransferFault::None, 0, QString()};
    }

private:
    SimAccess &m_sim;
};

} // namespace brindle::test
