/*
 * Text helpers for the service's addresses: scheme checks and conversion, host and regional-prefix
 * extraction, query cutting and path segments, and reading the album and number out of photo
 * browse addresses. Each function works on the text alone, except hostOf, which parses through
 * QUrl, and none keeps state. The photo helpers share firstQueryNumber, which reads the first
 * query value whatever its key.
 */
#include "site/model/site_addresses.h"

#include "common/text_utils.h"

#include <QRegularExpression>
#include <QUrl>

namespace brindle {

bool isGroupName(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    // Both the 200-character limit and the pattern must hold; an empty text fails the pattern.
    return text.size() <= 200 && name.match(text).hasMatch();
}

namespace {

const QString kPhotoBrowseFolder = QStringLiteral("/photos/browse/");
const QString kPhotoBrowseQuery = QStringLiteral("/photos/browse?");

// The first value of the query: the text after the first "=" up to the next "&".
int firstQueryNumber(const QString &address)
{
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    if (query < 0)
        return 0;
    const qsizetype equals = address.indexOf(QLatin1Char('='), query + 1);
    if (equals < 0)
        return 0;
    const qsizetype amp = address.indexOf(QLatin1Char('&'), equals + 1);
    // For example, "...?k=12&m=3" gives "12", and "...?k=12" runs to the end. A value that is not
    // a whole number, or a missing "?" or "=", gives 0.
    const QString value = address.mid(equals + 1, amp < 0 ? -1 : amp - equals - 1);
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

} // namespace

QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

bool isAbsoluteHttp(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString httpForm(const QString &address)
{
    if (!address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    return QLatin1String("http://") + address.mid(8);
}

QString hostOf(const QString &address)
{
    return QUrl(trim(address)).host();
}

QString prefixBeforeHost(const QString &host, const QString &serviceHost)
{
    const QString lower = trim(host).toLower();
    // serviceHost is compared with the lower-cased host, so it must be given in lower case.
    if (lower == serviceHost)
        return QString();
    const qsizetype at = lower.indexOf(serviceHost);
    // Everything in front of the first occurrence of serviceHost, such as "uk." before it; empty
    // when serviceHost does not appear.
    return at < 0 ? QString() : lower.left(at);
}

QString cutQuery(const QString &address)
{
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    return query < 0 ? address : address.left(query);
}

QString parentSegment(const QString &address)
{
    QString path = cutQuery(address);
    // One trailing "/" is dropped first, so "a/b/c/" and "a/b/c" both give "b"; an address without
    // "/" gives empty.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    if (last < 0)
        return QString();
    path.truncate(last);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString photoBrowseAlbum(const QString &address)
{
    if (!containsText(address, kPhotoBrowseFolder))
        return QString();
    const QString path = cutQuery(address);
    // The last path segment before the query; a folder address ending in "/" gives empty.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

int photoBrowseNumber(const QString &address)
{
    // Requires a non-empty album, so ".../photos/browse/?k=3" gives 0.
    if (!containsText(address, kPhotoBrowseFolder) || photoBrowseAlbum(address).isEmpty())
        return 0;
    return firstQueryNumber(address);
}

int photoBrowseQueryNumber(const QString &address)
{
    return containsText(address, kPhotoBrowseQuery) ? firstQueryNumber(address) : 0;
}

QString stripPhotoBrowseQuery(const QString &address)
{
    if (containsText(address, kPhotoBrowseQuery)) {
        // The "&" is looked for from the start of the address, and the first one found ends the
        // result.
        const qsizetype amp = address.indexOf(QLatin1Char('&'));
        return amp < 0 ? address : address.left(amp);
    }
    if (containsText(address, kPhotoBrowseFolder))
        return cutQuery(address);
    return address;
}

} // namespace brindle
