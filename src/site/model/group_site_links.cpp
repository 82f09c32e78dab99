/*
 * Reads a group's pages for links and turns them into message numbers, absolute addresses and link
 * texts. Links from HtmlPage are made absolute on siteRoot() (normalisedLink, absoluteLinks).
 * Message numbers are read by finding messageKey(), the upper-cased "<site
 * root>/group/<name>/message/", in the upper-cased http form of a link. Comparisons go through
 * asciiUpper, so positions found in upper-cased text hold in the original. The key follows
 * m_groupName, so a change to the name changes which links count as messages.
 */
#include "site/model/group_site.h"

#include "common/text_utils.h"
#include "platform/html/html_page.h"

namespace brindle {

namespace {

// True for empty text, so callers check for emptiness themselves.
bool allAsciiDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The part of an absolute address from the first "/" after the host on; empty
// for other addresses.
QString pathOf(const QString &address)
{
    if (!isAbsoluteHttp(address))
        return QString();
    const qsizetype slash = address.indexOf(QLatin1Char('/'), address.indexOf(QLatin1String("://")) + 3);
    return slash < 0 ? QString() : address.mid(slash);
}

bool sameAddress(const QString &href, const QString &address)
{
    // An empty address matches nothing, so an empty path from pathOf never matches an empty href.
    // Otherwise the texts match as they stand or after URL-decoding both.
    return !address.isEmpty() && (sameText(href, address) || sameText(urlDecode(href), urlDecode(address)));
}

} // namespace

QString GroupSite::messageKey() const
{
    // Upper-cased so that messageKeyPosition can search an upper-cased link, and built from the
    // current m_groupName, so it changes when fixGroupNameCase respells the name.
    return asciiUpper(siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/message/"));
}

// The link made absolute on the group's site; empty for a link to "/" alone, which
// every scan skips.
QString GroupSite::normalisedLink(const QString &link) const
{
    if (link == QLatin1String("/"))
        return QString();
    if (isAbsoluteHttp(link))
        return link;
    return link.startsWith(QLatin1Char('/')) ? siteRoot() + link : siteRoot() + QLatin1Char('/') + link;
}

qsizetype GroupSite::messageKeyPosition(const QString &httpLink) const
{
    // Case-insensitive search: both sides are ASCII-upper-cased, and because asciiUpper keeps
    // lengths, the result is an index into httpLink itself; -1 when the key is absent.
    return asciiUpper(httpLink).indexOf(messageKey());
}

// The number after the message key, when the text there (as long as the key at
// most) is digits alone; -1 for other links.
int GroupSite::messageNumberOf(const QString &absoluteLink) const
{
    // The link is taken in its http form before the key is looked for, so both schemes give the
    // same number.
    const QString link = httpForm(absoluteLink);
    const qsizetype at = messageKeyPosition(link);
    if (at < 0)
        return -1;
    const qsizetype keyLength = messageKey().size();
    // Takes up to keyLength characters after the key, so anything after the number within that
    // window makes the result -1: ".../message/57" gives 57, but ".../message/57/raw" gives -1.
    const QString digits = link.mid(at + keyLength, keyLength);
    if (digits.isEmpty() || !allAsciiDigits(digits))
        return -1;
    bool ok = false;
    // toInt can still fail on a run of digits too long for int, which also gives -1.
    const int number = digits.toInt(&ok);
    return ok ? number : -1;
}

QStringList GroupSite::pageLinks(const QString &html)
{
    return HtmlPage(html).linkTargets();
}

QStringList GroupSite::absoluteLinks(const QString &html, const QString &tail, const QString &baseAddress) const
{
    // With a base address, the base is its host under http plus tail; when the base address is
    // blank, it is siteRoot() plus tail.
    const QString base = trim(baseAddress).isEmpty() ? siteRoot() + tail
                                                     : QLatin1String("http://") + hostOf(baseAddress) + tail;
    QStringList links = pageLinks(html);
    for (QString &link : links) {
        // Unlike normalisedLink, which drops them, "/" and absolute links are kept as they are.
        if (link == QLatin1String("/") || isAbsoluteHttp(link))
            continue;
        link = link.startsWith(QLatin1Char('/')) ? base + link : base + QLatin1Char('/') + link;
    }
    return links;
}

QString GroupSite::getSourceUser(const QString &html)
{
    QString source;
    for (const TableCell &cell : HtmlPage(html).tableCells()) {
        const QString value = trim(cell.attribute(QStringLiteral("CLASS")));
        // The class is accepted with or without its quotes; when several cells match, the last one
        // wins.
        if (sameText(value, QStringLiteral("source user")) || sameText(value, QStringLiteral("\"source user\"")))
            source = cell.innerHtml;
    }
    return source;
}

bool GroupSite::linkTextOf(const QList<HtmlItem> &page, const QString &address, bool stripQuery, QString &text)
{
    const QString target = stripQuery ? cutQuery(address) : address;
    const QString path = pathOf(target);
    bool inLink = false;
    for (const HtmlItem &item : page) {
        if (item.isTag(QStringLiteral("A")) && item.hasAttribute(QStringLiteral("HREF"))) {
            QString href = item.attribute(QStringLiteral("HREF"));
            if (stripQuery)
                href = cutQuery(href);
            if (sameAddress(href, target) || sameAddress(href, path))
                inLink = true;
        } else if (item.isTag(QStringLiteral("/A"))) {
            // A closing tag ends the link, so text after it is never taken.
            inLink = false;
        } else if (inLink && item.isText()) {
            // The first text inside a matching link is the result; text is left untouched when
            // false is returned.
            text = item.text;
            return true;
        }
    }
    return false;
}

} // namespace brindle
