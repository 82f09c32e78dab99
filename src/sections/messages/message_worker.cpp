/*
 * Downloads the messages of each group in turn, with one MessageWalker per group standing for the
 * group's site. downloadGroup reads the range, loads what the archive and the absent-number record
 * already hold, and fetches the first message. walk then follows each page's link to the next
 * message, while nextToLoad skips numbers that are held or known to be empty. m_walker is set only
 * while downloadGroup runs, m_group holds the current group's counters, and m_failure keeps the
 * last failure reason.
 */
#include "sections/messages/message_worker.h"

#include "common/log.h"
#include "common/text_utils.h"
#include "common/message_format.h"
#include "common/service_hosts.h"
#include "sections/messages/archived_messages.h"
#include "sections/messages/message_date_prefix.h"
#include "sections/messages/message_files.h"
#include "sections/messages/message_page_scan.h"
#include "sections/messages/message_source.h"
#include "sections/messages/message_walker.h"
#include "settings/store/program_settings.h"
#include "site/model/regional_prefixes.h"
#include "site/model/site_addresses.h"

namespace brindle {

namespace {

// Rounds without progress after which a walk gives up: on the first page, and later.
constexpr int kFirstPageRounds = 20;
constexpr int kSamePageRounds = 10;

// These statuses stop the group's walk; any other status lets it go on.
bool endsGroup(DownloadStatus status)
{
    return status == DownloadStatus::Blocked || status == DownloadStatus::Error || status == DownloadStatus::NetworkError;
}

// An index beyond the list gives 0, which the walker reads as "not given" for from and to.
int entryOrZero(const QList<int> &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : 0;
}

} // namespace

MessageWorker::MessageWorker(Setup setup, Services services, QList<int> toList, QList<int> fromList,
                         HtmlToText htmlToText)
    : SectionWorker(std::move(setup), std::move(services))
    , m_toList(std::move(toList))
    , m_fromList(std::move(fromList))
    , m_htmlToText(std::move(htmlToText))
{
}

// The finished group's saved count is added to the running total before every group counter,
// recordFailed included, is cleared.
void MessageWorker::resetGroupCounters()
{
    m_messagesBeforeCurrentGroup += m_group.saved;
    m_group = GroupCounts{};
}

RowCounters MessageWorker::groupCounters() const
{
    return {
        {RowCounterKind::First, m_group.first},
        {RowCounterKind::Last, m_group.last},
        {RowCounterKind::Current, m_group.current},
        {RowCounterKind::Saved, m_group.saved},
        {RowCounterKind::AlreadyArchived, m_group.archived},
    };
}

void MessageWorker::finalTexts()
{
    itemText(QStringLiteral("Completed Downloading %1 Groups").arg(groupCount()), itemMaximum());
    groupText(QStringLiteral("Completed all Message Downloads"), groupCount());
}

// With first 1 and last 500: from 0 gives 1, and from 600 gives 600, so nothing is fetched. From
// 100 asks the list and gives, for example, 103, or 501 when no message is at or after 100.
int MessageWorker::startNumber() const
{
    const int first = m_walker->firstMessage();
    const int last = m_walker->lastMessage();
    const int from = m_walker->from();
    if (from <= first)
        return first;
    if (from > last)
        return from;
    const int found = m_walker->firstMessageFrom(from);
    return found == -1 ? last + 1 : found;
}

// A to of 0, or one beyond last, gives last: with last 500, to 200 gives 200 and to 700 gives 500.
int MessageWorker::endNumber() const
{
    const int last = m_walker->lastMessage();
    const int to = m_walker->to();
    return to > 0 && to < last ? to : last;
}

void MessageWorker::downloadGroup(int index, const QString &group)
{
    MessageWalker walker(this, entryOrZero(m_toList, index), entryOrZero(m_fromList, index), debug(),
                                    options(), password(), userName(), group);
    m_walker = &walker;
    // Runs on every return. It stores the pending last-passed number while the walker still
    // exists, then clears m_walker so it never points to the ended local walker.
    struct Release {
        MessageWorker &worker;
        ~Release()
        {
            worker.flushPassed();
            worker.m_walker = nullptr;
        }
    } release{*this};

    itemText(QStringLiteral("Getting Group Information."), 0);
    if (!passGroupHome(walker.groupHomeUrl())) {
        groupRow(index, DownloadStatus::Error);
        return;
    }
    DownloadStatus r = walker.init();
    if (r != DownloadStatus::Ok) {
        groupRow(index, r);
        return;
    }

    removeInterruptedWrites(messageFolder(options()->saveDir, walker.groupName(), isOldFormat()));
    // Must come before nextToLoad, which reads the held numbers and the record.
    loadHoldings(walker.groupName());
    m_group.first = startNumber();
    m_group.last = endNumber();
    m_group.current = m_group.first;
    itemRange(m_group.first, m_group.last);
    groupRow(index, DownloadStatus::Downloading);
    if (m_group.first > m_group.last) {
        // Nothing at or after From, or From beyond To: nothing to fetch.
        endGroup(index, group, DownloadStatus::Completed, m_group.last);
        return;
    }
    // known is true because startNumber already placed first on an existing message or on the
    // range's own first number.
    int n = nextToLoad(m_group.first, true);
    if (n > m_group.last) {
        endGroup(index, group, DownloadStatus::Completed, m_group.last);
        return;
    }
    itemTextDownloading(n);

    QString html;
    QString source;
    r = downloadMessage(n, html, source);
    // A stop is checked before the result, so a stopped fetch counts as Skipped even when it
    // failed.
    if (takeStopCurrent() || stopAllRequested()) {
        groupRow(index, DownloadStatus::Skipped);
        return;
    }
    if (endsGroup(r)) {
        playErrorSound();
        m_group.current = n;
        reportFailure();
        groupRow(index, r);
        return;
    }
    const DownloadStatus status = walk(index, n, html);
    endGroup(index, group, status, n);
}

// n and html come in as the last message fetched and its page, and n leaves as the number the walk
// ended on. repeats counts rounds that make no progress.
DownloadStatus MessageWorker::walk(int index, int &n, QString &html)
{
    const int last = m_group.last;
    bool firstPass = true;
    int repeats = 0;
    QString source;
    DownloadStatus stopped = DownloadStatus::Skipped;
    for (;;) {
        m_group.current = n;
        groupRow(index, DownloadStatus::Downloading);
        sleep(pacing().messageScanWait);

        int next = m_walker->nextMessageNumber(firstPass, n, html);
        if (next != -1)
            m_walker->dumpPage(html, QString::number(next) + QStringLiteral(".html"));

        if (firstPass && next == -1) {
            // The page links to no other message: try the following number.
            if (n + 1 > last)
                return DownloadStatus::Completed;
            itemTextDownloading(n);
            n = n + 1;
            const DownloadStatus probed = downloadMessage(n, html, source);
            if (stopRequestedInWalk(index, stopped))
                return stopped;
            if (endsGroup(probed))
                return failedMessage(probed, html);
            next = m_walker->nextMessageNumber(true, n, html);
            // The probe repeats while firstPass stays true: after 20 probed numbers without a
            // link, the walk ends as Stopped.
            if (next == -1) {
                if (++repeats >= kFirstPageRounds)
                    return DownloadStatus::Stopped;
                continue;
            }
            m_walker->dumpPage(html, QString::number(n) + QStringLiteral(".html"));
        }

        firstPass = false;
        // A page whose link names its own number makes no progress, and 10 such rounds end the
        // walk.
        if (next == n) {
            if (++repeats >= kSamePageRounds)
                return DownloadStatus::Stopped;
        } else {
            repeats = 0;
        }
        if (next == -1) {
            m_walker->dumpPage(html, QStringLiteral("ErrorWithInvalidNextPage.html"));
            return DownloadStatus::Error;
        }

        const int previous = n;
        // The page's link to the next message steps over numbers that hold none.
        noteAbsent(previous + 1, std::min(next, last + 1) - 1);
        n = nextToLoad(next, true);
        itemTextDownloading(n);
        if (stopRequestedInWalk(index, stopped))
            return stopped;
        if (n > last) {
            // The walk has passed the end of its range.
            n = std::max(previous, std::min(n, last));
            return DownloadStatus::Completed;
        }

        const DownloadStatus r = downloadMessage(n, html, source);
        sleep(pacing().messageAfterFetch);
        if (stopRequestedInWalk(index, stopped))
            return stopped;
        if (endsGroup(r))
            return failedMessage(r, html);
        // Reaching the range's last message ends the walk with that fetch's status.
        if (n == last)
            return r;
        advancedDelay(savedMessages(), options()->advancedDelayMessageCount,
                      QStringLiteral(" , (m_TotalMsgDownloadedUntilCurrent + DownloadedHtmlFileCount) = "), n);
    }
}

// Stopping the current group only returns Skipped to the caller. Stopping everything also marks
// the row at once.
bool MessageWorker::stopRequestedInWalk(int index, DownloadStatus &status)
{
    if (takeStopCurrent()) {
        status = DownloadStatus::Skipped;
        return true;
    }
    if (stopAllRequested()) {
        groupRow(index, DownloadStatus::Skipped);
        status = DownloadStatus::Skipped;
        return true;
    }
    return false;
}

// The counts are logged only when skipping, because archived messages are counted only then.
void MessageWorker::endGroup(int index, const QString &group, DownloadStatus status, int n)
{
    m_group.current = n;
    if (skipping())
        log(QStringLiteral("Messages of %1: %2 saved, %3 already archived")
                .arg(group).arg(m_group.saved).arg(m_group.archived));
    groupRow(index, status);
    groupText(QStringLiteral("Completed Group - %1 (%2 of %3)").arg(group).arg(index + 1).arg(groupCount()),
              index + 1);
    itemText(QStringLiteral("Completed Message %1  of %2").arg(m_group.first).arg(m_group.last), m_group.last);
}

void MessageWorker::itemTextDownloading(int n)
{
    itemText(QStringLiteral("Downloading Message %1  of %2").arg(n).arg(m_group.last), n);
}

DownloadStatus MessageWorker::failedMessage(DownloadStatus status, const QString &html)
{
    playErrorSound();
    if (status != DownloadStatus::Blocked)
        m_walker->dumpPage(html, QStringLiteral("UnExpectedErrorPage.html"));
    reportFailure();
    return status;
}

void MessageWorker::reportFailure()
{
    if (m_failure.isEmpty())
        return;
    log(m_failure);
    itemText(m_failure, m_group.current);
}

DownloadStatus MessageWorker::downloadMessage(int n, QString &html, QString &source)
{
    // Cleared first, so a reason left from an earlier message is never reported for this one.
    m_failure.clear();
    const DownloadOptions &opts = *options();
    const MessageFormat format = opts.messageFormat;
    const bool mail = isMailFormat(format);
    // Mail formats need the source page, because its raw text is what gets saved; the detail
    // option asks for that page too.
    const bool sourcePage = mail || opts.downloadDetailMessage;
    if (!m_walker->getMessagePage(sourcePage, n, html))
        return fetchFailed(n, m_walker->lastFetchError());
    // A page that ended on another site, or a sign-in form, fails the fetch rather than being
    // saved as a message.
    const QString location = m_walker->locationUrl();
    if (!isGroupPageAddress(location))
        return fetchFailed(n, QStringLiteral("the service answered with %1").arg(location));
    if (isSignInPage(html))
        return fetchFailed(n, QStringLiteral("the service asked for a sign-in"));

    source = sourcePage ? sourceText(html) : QString();
    collectNamesAndAddresses(html);

    // A source page holds a message when its source text is not empty; an ordinary page is judged
    // by linksToMessages.
    const bool holdsMessage = sourcePage ? !source.isEmpty() : m_walker->linksToMessages(html);
    if (!holdsMessage) {
        // A deleted message leaves a page without one; a later run could not get more.
        const QString note = QStringLiteral("Message %1 of %2: the page holds no message, nothing saved")
                                 .arg(n).arg(m_walker->groupName());
        log(note);
        itemText(note, n);
        // Recording the number as empty lets a later run that skips pass it without fetching it
        // again.
        noteAbsent(n, n);
        notePassed(n);
        return DownloadStatus::Completed;
    }
    // Mail formats save the raw source text, and the others save the page's HTML. OutlookMsg also
    // converts the saved mail file.
    const QString &content = mail ? source : html;
    if (!saveMessage(mail, n, format == MessageFormat::OutlookMsg, content))
        return DownloadStatus::Error;
    noteSaved(n);
    return DownloadStatus::Completed;
}

DownloadStatus MessageWorker::fetchFailed(int n, const QString &reason)
{
    m_failure = QStringLiteral("Message %1 could not be fetched: %2")
                    .arg(n)
                    .arg(reason.isEmpty() ? QStringLiteral("the page did not load") : reason);
    return DownloadStatus::Error;
}

// The page of a message must come from the group's own site (a regional one
// included): a sign-in page or another site in its place holds no message.
bool MessageWorker::isGroupPageAddress(const QString &address) const
{
    const QString host = hostOf(address).toLower();
    const QString groupHost = QString::fromLatin1(hosts::GROUP_HOST);
    if (host == groupHost)
        return true;
    // The host must end in "." plus the group host. What chopped leaves, dot included, must be a
    // known regional prefix: for "a.b" with b the group host, "a." is checked.
    return host.endsWith(QLatin1Char('.') + groupHost) && isRegionalPrefix(host.chopped(groupHost.size()));
}

void MessageWorker::noteSaved(int n)
{
    m_group.savedNumbers.insert(n);
    // The set keeps each number once, so a message that is saved twice counts once.
    m_group.saved = int(m_group.savedNumbers.size());
    notePassed(n);
}

// The group's record says how far a later run may skip. Every failure ends the
// group, so each message that reaches here has all the walk's earlier ones behind it.
void MessageWorker::notePassed(int n, bool later)
{
    // The stored number only rises, so numbers at or below it change nothing.
    if (n <= m_group.stored)
        return;
    m_group.stored = n;
    m_passedUnwritten = n;
    // With later set, the profile write waits for flushPassed, so nextToLoad stores a run of
    // passed numbers in one write.
    if (!later)
        flushPassed();
}

void MessageWorker::flushPassed()
{
    if (m_passedUnwritten > 0 && m_walker)
        m_walker->storeLastMessage(m_passedUnwritten);
    m_passedUnwritten = 0;
}

bool MessageWorker::skipping() const
{
    return options()->ignoreDuplicated;
}

// The record learns what every run finds, also one that fetches everything again.
void MessageWorker::loadHoldings(const QString &group)
{
    m_record = MessageRecord::forGroup(userName(), group);
    // The archive is read only when skipping, the only case in which nextToLoad looks at held.
    if (skipping())
        m_group.held = archivedMessages(options()->saveDir, group, options()->messageFormat);
}

void MessageWorker::noteAbsent(int first, int last)
{
    // An empty range or a successful write ends here. Only the group's first failed write is
    // logged.
    if (first > last || m_record.markAbsent(first, last) || m_group.recordFailed)
        return;
    m_group.recordFailed = true;
    log(QStringLiteral("The record of the messages of %1 could not be written; a later run asks for the empty "
                       "numbers again")
            .arg(m_walker->groupName()));
}

// Returns the first number at or after n that is worth fetching, or last + 1 when there is none; n
// is returned unchanged when not skipping. Example: 10 is held, 11 is recorded empty, and the list
// from 12 starts at 15. Then 12..14 are recorded empty and 15 is returned.
int MessageWorker::nextToLoad(int n, bool known)
{
    if (!skipping())
        return n;
    const int last = m_group.last;
    const int start = n;
    while (n <= last) {
        if (m_group.held.contains(n)) {
            ++m_group.archived;
        } else if (!m_record.isAbsent(n)) {
            if (known)
                break;
            // Nothing says n exists: the list of messages from n on shows the next one.
            const int found = m_walker->firstMessageFrom(n);
            if (found == n)
                break;
            const bool none = found == -1 || found > last;
            noteAbsent(n, none ? last : found - 1);
            if (none) {
                n = last + 1;
                break;
            }
            n = found;
            known = true;
            continue;
        }
        // A held or empty number counts as passed, and the number after it is not yet known to
        // exist.
        notePassed(n, true);
        ++n;
        known = false;
    }
    if (n > start) {
        const QString note = QStringLiteral("Messages %1 to %2 of %3: already archived or empty")
                                 .arg(start).arg(n - 1).arg(m_walker->groupName());
        log(note);
        itemText(note, n - 1);
    }
    flushPassed();
    return n;
}

bool MessageWorker::saveMessage(bool mail, int n, bool convert, const QString &text)
{
    const DownloadOptions &opts = *options();
    // With the date option, the file name starts with the message's date, read from the text being
    // saved.
    const QString prefix = opts.useMessageDateFormat ? messageDatePrefix(text) : QString();
    const SafePath path = messageFolder(opts.saveDir, m_walker->groupName(), isOldFormat())
                              .child(messageFileName(prefix, n, mail));
    QString error;
    if (!writeMessageFile(path, text, &error)) {
        m_failure = QStringLiteral("Message %1 could not be saved: %2").arg(n).arg(error);
        return false;
    }
    if (mail && convert) {
        // Since mail is true, the path ends in ".eml", and those four characters are replaced by
        // ".msg".
        const QString target = path.path().chopped(4) + QStringLiteral(".msg");
        // The converter is ended early when the user stops this group or all groups.
        auto stop = [this] { return stopCurrentRequested() || stopAllRequested(); };
        if (!convertMailToMessage(path.path(), target, &error, stop)) {
            m_failure = QStringLiteral("Message %1 could not be converted: %2").arg(n).arg(error);
            return false;
        }
    }
    return true;
}

QString MessageWorker::sourceText(const QString &html)
{
    const QString fragment = GroupSite::getSourceUser(html);
    // No fragment, or no converter, gives empty text, which downloadMessage takes as a page
    // holding no message.
    if (fragment.isEmpty() || !m_htmlToText)
        return {};
    const QString preformatted = preformattedSourceCell(fragment);
    QString text;
    inMainThread([&] { text = m_htmlToText(preformatted); });
    return withMailLineEnds(text);
}

void MessageWorker::collectNamesAndAddresses(const QString &html)
{
    const DownloadOptions &opts = *options();
    if (opts.grabOtherGroups) {
        QStringList names;
        groupNamesMentionedIn(html, names);
        for (const QString &name : names) {
            // Names and addresses are trimmed, and blank ones are dropped, before they are added.
            if (!trim(name).isEmpty())
                addGrabbedGroup(trim(name));
        }
    }
    if (opts.grabOtherUrls) {
        for (const QString &address : grabbedUrls(GroupSite::pageLinks(html), opts.ignoreEmbeddedSites)) {
            if (!trim(address).isEmpty())
                addGrabbedUrl(trim(address));
        }
    }
}

} // namespace brindle
