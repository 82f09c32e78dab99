/*
 * Runs a raw TCP responder on a loopback port that the kernel chooses, serving one connection at a
 * time on its own thread. The constructor binds, listens and starts that thread at once, so
 * answer() may be called any time after construction; m_mutex guards the map that the thread
 * reads. serve() waits in 100 ms polls, so the destructor's m_stop is noticed within about that
 * time before the join. Each accepted client is read up to the end of its headers, matched against
 * the stored keys by its request line, sent the chosen bytes and then closed.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace brindle::test {

// A server on 127.0.0.1 that answers each request with bytes given as they are, then
// closes the connection: for answers no HTTP library would send (no length, a chunked
// body without its last chunk). Used as the proxy, it answers for any host; the
// answer is the one whose key the request line holds (the longest key wins).
class RawAnswerServer {
public:
    RawAnswerServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves sin_port at 0, so bind lets the kernel pick a free port, which
        // getsockname reads back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawAnswerServer()
    {
        // serve() sees the flag at its next 100 ms poll timeout at the latest, so the join cannot
        // hang on an idle socket.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }

    void answer(const QString &key, const QByteArray &raw)
    {
        std::lock_guard lock(m_mutex);
        // A second answer for the same key replaces the first.
        m_answers[key.toUtf8()] = raw;
    }
    QString proxy() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    int port = 0;

private:
    void serve()
    {
        while (!m_stop) {
            pollfd ready{m_socket, POLLIN, 0};
            // The timeout and EINTR both return to the loop head, where m_stop is checked again.
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            reply(client);
            ::close(client);
        }
    }

    void reply(int client)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            pollfd readable{client, POLLIN, 0};
            // A client that sends no complete header within 2 s, or that closes early, gets no
            // answer at all.
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
        const QByteArray line = request.left(request.indexOf("\r\n"));
        // The answer used when no key occurs in the request line.
        QByteArray raw = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        {
            std::lock_guard lock(m_mutex);
            qsizetype longest = -1;
            for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
                // Keys match as substrings of the request line, so a key also matches longer paths
                // that contain it; the strictly greater test keeps the first of two equally long
                // keys in QMap's sorted order.
                if (line.contains(it.key()) && it.key().size() > longest) {
                    longest = it.key().size();
                    raw = it.value();
                }
            }
        }
        for (qsizetype sent = 0; sent < raw.size();) {
            // send may take only part of the buffer, so the loop goes on until every byte is out;
            // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
            const ssize_t n = ::send(client, raw.constData() + sent, size_t(raw.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
        ::shutdown(client, SHUT_WR);
    }

    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QMap<QByteArray, QByteArray> m_answers;
    std::thread m_thread;
};

} // namespace brindle::test
