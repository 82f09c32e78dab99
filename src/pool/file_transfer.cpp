/*
 * Serves each transfer with a new HttpClient, set up from the request and the object's hosts,
 * makes one request, and copies the client's outcome into an Answer. No state but m_hosts is kept
 * between calls.
 */
#include "pool/file_transfer.h"

#include "platform/http/http_client.h"

namespace brindle {

namespace {

void prepare(HttpClient &client, const FileTransfer::Request &request, const TransferHosts &hosts)
{
    client.setReferrer(request.referrer);
    client.setTimeout(request.timeoutMs);
    client.setHosts(hosts);
}

// Status, error code, fault and headers are copied whether or not the request succeeded.
FileTransfer::Answer answerOf(const HttpClient &client, bool ok)
{
    FileTransfer::Answer answer;
    answer.ok = ok;
    answer.statusCode = client.statusCode();
    answer.errorCode = client.errorCode();
    answer.fault = client.fault();
    answer.rawHeaders = client.rawHeaders();
    return answer;
}

} // namespace

FileTransfer::Answer HttpFileTransfer::toFile(const Request &request, const QString &localPath)
{
    HttpClient client;
    prepare(client, request, m_hosts);
    const bool ok = client.getToFile(request.url, localPath);
    return answerOf(client, ok);
}

FileTransfer::Answer HttpFileTransfer::headers(const Request &request)
{
    HttpClient client;
    prepare(client, request, m_hosts);
    // Declining the body makes any answer a success: its headers are what is wanted.
    client.setHeaderHandler([](int) { return false; });
    const bool ok = client.head(request.url);
    return answerOf(client, ok);
}

FileTransfer::Answer HttpFileTransfer::page(const Request &request)
{
    HttpClient client;
    prepare(client, request, m_hosts);
    const bool ok = client.get(request.url);
    Answer answer = answerOf(client, ok);
    // The body is kept only on success; a failed page leaves text empty.
    if (ok)
        answer.text = client.bodyText();
    return answer;
}

} // namespace brindle
