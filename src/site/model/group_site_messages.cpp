/*
 * Finds the range of a group's message numbers and loads single message pages through the
 * GroupSite link helpers. initMessageRange loads the first messages page twice and the messages
 * page once, each into the shared pageLines buffer. From these pages it sets the spelling of
 * m_groupName, m_firstMessage and m_lastMessage. nextMessageNumber steps from one message to the
 * next linked one. getMessagePage loads a message page and handles the sign-in redirect through
 * resolveAuthPage. Every fetch overwrites pageLines, so its text must be taken before the next
 * fetch.
 */
#include "site/model/group_site.h"

#include "common/log.h"
#include "common/text_utils.h"

#include <algorithm>
#include <set>

namespace brindle {

namespace {

// The service needs at most this many loads of one message page: the page, and
// again after it sent the browser through its sign-in redirect.
constexpr int kMaxMessagePageFetches = 3;

} // namespace

DownloadStatus GroupSite::initMessageRange()
{
    // Regional groups are answered with a redirect to their regional host, which
    // the first request reveals.
    if (fetchPage(messagesFirstPageUrl(), pageLines) != DownloadStatus::Ok)
        return DownloadStatus::Error;
    detectPrefix();
    if (!checkAdultPage(pageLines))
        return DownloadStatus::Error;
    // The first page is fetched again after detectPrefix, so the text used below comes from a load
    // made after it.
    if (fetchPage(messagesFirstPageUrl(), pageLines) != DownloadStatus::Ok || !checkAdultPage(pageLines))
        return DownloadStatus::Error;
    const QString firstPage = pageText(pageLines);
    dumpPage(firstPage, QStringLiteral("FirstReq.html"));
    // Runs before findFirstMessage and findLastMessage, so the key they search for already uses
    // the name as the page spells it.
    fixGroupNameCase(firstPage);
    findFirstMessage(firstPage);

    if (fetchPage(messagesUrl(), pageLines) != DownloadStatus::Ok)
        return DownloadStatus::Error;
    dumpPage(pageText(pageLines), QStringLiteral("LastReq.html"));
    if (!checkAdultPage(pageLines))
        return DownloadStatus::Error;
    findLastMessage(pageText(pageLines));
    return DownloadStatus::Ok;
}

void GroupSite::findFirstMessage(const QString &html)
{
    findMessageBound(html, true);
}

void GroupSite::findLastMessage(const QString &html)
{
    findMessageBound(html, false);
}

// The smallest (first) or greatest message number linked from the page.
void GroupSite::findMessageBound(const QString &html, bool first)
{
    int &bound = first ? m_firstMessage : m_lastMessage;
    // Reset first, so a page with no message links leaves -1. For example, links to messages 12,
    // 40 and 7 give 7 as the first and 40 as the last.
    bound = -1;
    for (const QString &link : pageLinks(html)) {
        const QString absolute = normalisedLink(cutQuery(link));
        if (absolute.isEmpty())
            continue;
        const int number = messageNumberOf(absolute);
        if (number < 0)
            continue;
        if (bound < 0 || (first ? number < bound : number > bound))
            bound = number;
    }
}

void GroupSite::fixGroupNameCase(const QString &html)
{
    // Length of "<site root>/group/", the distance from the key's start to the name.
    const qsizetype nameOffset = (siteRoot() + QLatin1String("/group/")).size();
    for (const QString &link : pageLinks(html)) {
        const QString absolute = normalisedLink(link);
        if (absolute.isEmpty())
            continue;
        const QString httpLink = httpForm(absolute);
        const qsizetype at = messageKeyPosition(httpLink);
        if (at < 0)
            continue;
        // Takes as many characters as the current name; since the key matched without regard to
        // case, only their case can differ. The first link that spells the name differently wins,
        // and later links are not looked at.
        const QString spelled = httpLink.mid(at + nameOffset, m_groupName.size());
        if (spelled != m_groupName) {
            m_groupName = spelled;
            return;
        }
    }
}

int GroupSite::nextMessageNumber(bool firstPass, int number, const QString &html) const
{
    if (html.isEmpty())
        return -1;
    // The set holds the current number from the start, so the answer is never below it, and
    // duplicate links collapse.
    std::set<int> numbers{number};
    for (QString link : pageLinks(html)) {
        link = cutQuery(link);
        // A trailing backslash is dropped so that ".../message/57\" still reads as 57.
        if (link.endsWith(QLatin1Char('\\')))
            link.chop(1);
        const QString absolute = normalisedLink(link);
        if (absolute.isEmpty())
            continue;
        log(absolute);
        const int linked = messageNumberOf(absolute);
        if (linked >= 0)
            numbers.insert(linked);
    }
    // On the first pass, a page that links no message but the current one gives -1.
    if (numbers.size() == 1 && firstPass)
        return -1;
    const auto next = numbers.upper_bound(number);
    // The smallest linked number above the current one, or the current number itself when there is
    // none. For example, number 5 with links to 3, 7 and 9 gives 7; with a link to 3 only, it
    // gives 5.
    return next == numbers.end() ? number : *next;
}

bool GroupSite::linksToMessages(const QString &html) const
{
    const QStringList links = pageLinks(html);
    return std::any_of(links.begin(), links.end(), [this](const QString &link) {
        const QString absolute = normalisedLink(cutQuery(link));
        return !absolute.isEmpty() && messageNumberOf(absolute) >= 0;
    });
}

QString GroupSite::messagePageAddress(int number, bool sourceFlag) const
{
    // Built on m_host and m_groupName, always with http; the source flag adds "?source=1".
    QString address = QLatin1String("http://") + m_host + QLatin1String("/group/") + m_groupName +
                      QLatin1String("/message/") + QString::number(number);
    if (sourceFlag)
        address += QLatin1String("?source=1");
    return address;
}

bool GroupSite::getMessagePage(bool sourceFlag, int number, QString &html)
{
    const QString address = messagePageAddress(number, sourceFlag);
    bool ok = false;
    // Loads again while the page still links to its own message address, at most
    // kMaxMessagePageFetches times. html holds the text of the latest load, even when that load
    // failed.
    for (int fetches = 1; fetches <= kMaxMessagePageFetches; ++fetches) {
        const DownloadStatus fetched = fetchPage(address, pageLines);
        html = pageText(pageLines);
        if (fetched != DownloadStatus::Ok)
            return false;
        // The result is that of resolveAuthPage for the latest load.
        ok = resolveAuthPage(number);
        if (!pageLinksToMessage(number, html))
            break;
    }
    return ok;
}

bool GroupSite::resolveAuthPage(int number)
{
    // The message page is loaded again only when the browser ended on the group's "auth?" address,
    // and into a local list, so pageLines is kept. Otherwise the result is true without a load.
    if (!containsText(locationUrl(), m_groupName + QLatin1String("/auth?")))
        return true;
    QStringList lines;
    return fetchPage(messagePageAddress(number, false), lines) == DownloadStatus::Ok;
}

bool GroupSite::pageLinksToMessage(int number, const QString &html) const
{
    // Compared in ASCII upper case, against links made absolute on siteRoot().
    const QString message = asciiUpper(messageUrl(number));
    for (const QString &link : absoluteLinks(html, QString(), QString())) {
        if (asciiUpper(link) == message)
            return true;
    }
    return false;
}

} // namespace brindle
