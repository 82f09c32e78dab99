/*
 * Implements the transfer rule. judgeAnswer checks an answer in a fixed order and returns the
 * first fault found: status first, then whether an HTML body is a sign-in form or stands in for a
 * file that is not a page, then whether its length proves the body complete. TransferHosts::check
 * applies the host part of the rule to a single address. headerValue pulls values out of the raw
 * header block, and transferFaultText turns a fault and its code into the text the user sees.
 */
#include "platform/http/transfer_rule.h"

#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace brindle {

namespace {

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Empty names are dropped, so an allowed list holding only empty strings leaves the hosts
// unrestricted.
QSet<QString> lowerCaseSet(const QStringList &hosts)
{
    QSet<QString> set;
    for (const QString &host : hosts) {
        if (!host.isEmpty())
            set.insert(host.toLower());
    }
    return set;
}

// The media type of Content-Type, lower case, without its parameters.
QByteArray mediaType(const QByteArray &rawHeaders)
{
    QByteArray type = headerValue(rawHeaders, "content-type").toLower();
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed();
}

bool startsLikeHtml(const QByteArray &head)
{
    // Only the first 512 bytes are examined. A UTF-8 byte order mark and leading blanks are
    // skipped before the lower-case match.
    QByteArray start = head.left(512);
    if (start.startsWith("\xef\xbb\xbf"))
        start.remove(0, 3);
    start = start.trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

// An HTML page, as its type says, or by its first bytes when it names no type.
bool isHtml(const AnswerFacts &answer)
{
    const QByteArray type = mediaType(answer.rawHeaders);
    if (type.isEmpty())
        return startsLikeHtml(answer.head);
    return type == "text/html" || type == "application/xhtml+xml";
}

// True when the name's extension says it is a web page; a name without an extension
// says nothing either way.
bool nameAllowsHtml(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot <= 0 covers both no dot and a leading dot, so a name such as ".htaccess" counts as
    // having no extension.
    if (dot <= 0)
        return true;
    static const QStringList pages = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"),
                                      QStringLiteral("xhtml")};
    return pages.contains(fileName.mid(dot + 1), Qt::CaseInsensitive);
}

bool isChunked(const QByteArray &rawHeaders)
{
    // A substring test, so a value such as "gzip, chunked" also counts.
    return headerValue(rawHeaders, "transfer-encoding").toLower().contains("chunked");
}

TransferFault completeness(const AnswerFacts &answer, const AnswerUse &use)
{
    bool known = false;
    // A Content-Length that does not parse as a base-10 number counts as absent. A known length
    // must match exactly: 1000 announced and 998 received gives Incomplete. Without a length, a
    // chunked body or one read only into memory is accepted.
    const qint64 length = headerValue(answer.rawHeaders, "content-length").toLongLong(&known, 10);
    if (known)
        return length == answer.bodyBytes ? TransferFault::None : TransferFault::Incomplete;
    if (isChunked(answer.rawHeaders) || !use.storesFile)
        return TransferFault::None;
    return TransferFault::UnprovenEnd;
}

} // namespace

QString transferFaultText(TransferFault fault, int code)
{
    switch (fault) {
    case TransferFault::None:
        return {};
    case TransferFault::HttpStatus:
        return QStringLiteral("HTTP %1").arg(code);
    case TransferFault::LeftService:
        return QStringLiteral("left the service's hosts");
    case TransferFault::SignInPage:
        return QStringLiteral("sign-in page");
    case TransferFault::PageForFile:
        return QStringLiteral("an HTML page in place of the file");
    case TransferFault::Incomplete:
        return QStringLiteral("incomplete answer");
    case TransferFault::UnprovenEnd:
        return QStringLiteral("incomplete answer (no length and no end mark)");
    case TransferFault::Network:
    case TransferFault::LocalFile:
        break;
    }
    // Network and LocalFile carry an errno value, shown through strerror; code 0 means no answer
    // came.
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QStringLiteral("no answer");
}

TransferHosts::TransferHosts(const QStringList &allowed, const QStringList &signIn)
    : m_allowed(lowerCaseSet(allowed)), m_signIn(lowerCaseSet(signIn))
{
}

TransferFault TransferHosts::check(const QUrl &address) const
{
    const QString scheme = address.scheme().toLower();
    // Invalid addresses and any scheme other than http or https are refused before any host is
    // compared.
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return TransferFault::LeftService;
    const QString host = address.host().toLower();
    // The sign-in test comes first, so a sign-in host gives SignInPage even when it is also on the
    // allowed list.
    if (m_signIn.contains(host))
        return TransferFault::SignInPage;
    if (restricted() && !m_allowed.contains(host))
        return TransferFault::LeftService;
    return TransferFault::None;
}

TransferFault judgeAnswer(const AnswerFacts &answer, const AnswerUse &use)
{
    // Status comes first, so an HTML error page with status 404 gives HttpStatus, not SignInPage.
    if (!isSuccessStatus(answer.status))
        return TransferFault::HttpStatus;
    if (isHtml(answer)) {
        if (holdsSignInForm(answer.head))
            return TransferFault::SignInPage;
        if (use.storesFile && !nameAllowsHtml(use.fileName))
            return TransferFault::PageForFile;
    }
    return completeness(answer, use);
}

bool holdsSignInForm(const QByteArray &head)
{
    static const QRegularExpression passwordField(QStringLiteral("<input[^>]*\\btype\\s*=\\s*[\"']?password\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // The head is widened as Latin-1 so that every byte maps to a character; the pattern itself
    // needs only ASCII.
    return passwordField.match(QString::fromLatin1(head)).hasMatch();
}

QByteArray headerValue(const QByteArray &rawHeaders, const QByteArray &name)
{
    QByteArray value;
    const QByteArray prefix = name.toLower() + ':';
    // Lines are split on LF and trimmed, which also drops the CR. A later line of the same name
    // overrides an earlier one, so of two Content-Type lines the last one wins.
    for (const QByteArray &raw : rawHeaders.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.toLower().startsWith(prefix))
            value = line.mid(prefix.size()).trimmed();
    }
    return value;
}

} // namespace brindle
