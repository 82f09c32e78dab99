/*
 * Archives one group's Info section at a time. downloadGroup builds a GroupSite and calls
 * archiveGroup, which fetches the home page, sets up the group's Info folder, stores the about
 * block, then runs each wanted kind in a fixed order and checks for a stop between kinds. Each
 * kind reads its list, folder or table pages through fetch, hands the page text to the info_pages
 * readers, and writes one file per kind (one per table for the database) through store or
 * storeKind. m_group and m_folder are set before any kind runs. m_counts and m_aboutFound are
 * filled by the kinds, read by groupCounters and cleared by resetGroupCounters.
 */
#include "sections/info/info_worker.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "platform/files/atomic_file.h"
#include "sections/info/info_files.h"
#include "sections/info/info_pages.h"
#include "settings/store/archive_layout.h"
#include "site/model/group_site.h"

#include <QFileInfo>

namespace brindle::info {

namespace {

// Bounds on what hostile pages can make a run read.
constexpr int kMaxListPages = 2000;
// Caps the distinct pages readTable follows for one table, as kMaxListPages caps the distinct
// pages readList visits for one list.
constexpr int kMaxTablePages = 5000;
// The deepest folder path readLinkFolder follows, counted as names.size(): a path of 32 names is
// read, while one of 33 is reported and marks the links partial.
constexpr int kMaxLinkDepth = 32;

// Rejoins the lines that fetchPage returns into one text for the readers, putting back "\n"
// between them.
QString pageOf(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Parses text that is already percent-encoded. Strict mode turns a malformed address into an
// invalid QUrl instead of repairing it.
QUrl encodedUrl(const QString &text)
{
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

} // namespace

InfoWorker::InfoWorker(Setup setup, Services services)
    : SectionWorker(std::move(setup), std::move(services))
{
}

// Zeroes every kind's found and stored counts and the about flag, so one group's numbers never
// show in the next group's row.
void InfoWorker::resetGroupCounters()
{
    for (Count &count : m_counts)
        count = {};
    m_aboutFound = false;
}

// Yields found/saved pairs for Links, Polls, Events and Tables, in that order. Members is added
// last and only when the member option is on, so the row has no member columns otherwise.
RowCounters InfoWorker::groupCounters() const
{
    RowCounters counters;
    const auto add = [&](Kind kind, RowCounterKind found, RowCounterKind saved) {
        const Count &count = m_counts[int(kind)];
        counters.append({found, count.found});
        counters.append({saved, count.stored});
    };
    add(Kind::Links, RowCounterKind::LinksFound, RowCounterKind::LinksSaved);
    add(Kind::Polls, RowCounterKind::PollsFound, RowCounterKind::PollsSaved);
    add(Kind::Events, RowCounterKind::EventsFound, RowCounterKind::EventsSaved);
    add(Kind::Tables, RowCounterKind::TablesFound, RowCounterKind::TablesSaved);
    if (options() && options()->infoMembers)
        add(Kind::Members, RowCounterKind::MembersFound, RowCounterKind::MembersSaved);
    return counters;
}

void InfoWorker::finalTexts()
{
    itemText(QStringLiteral("Finished with all Group Info"), itemMaximum());
    groupText(QStringLiteral("Finished with all groups"), groupCount());
}

// The checks run left to right and || stops at the first true one, so stopAllRequested and
// archiveUnwritable are asked only when takeStopCurrent returned false.
bool InfoWorker::stopTaken()
{
    return takeStopCurrent() || stopAllRequested() || archiveUnwritable();
}

// m_group is set before archiveGroup because every log and failure line reads it. Only an Error
// status plays the error sound.
void InfoWorker::downloadGroup(int index, const QString &group)
{
    GroupSite site(this, debug(), options(), password(), userName(), group);
    m_group = group;
    itemReset();
    itemText(QStringLiteral("Getting Information about Group - %1").arg(group), 0);
    const DownloadStatus status = archiveGroup(index, site);
    if (status == DownloadStatus::Error)
        playErrorSound();
    itemText(QStringLiteral("Finished with the Group Info of %1").arg(group), 0);
    groupRow(index, groupEnd(status));
}

DownloadStatus InfoWorker::archiveGroup(int index, GroupSite &site)
{
    // The adult-content confirmation, then the home page itself.
    passGroupHome(site.groupHomeUrl());
    QString home;
    // A home page that cannot be fetched, even one that gives a 404, ends the group as Error
    // before any folder is made.
    if (fetch(site, encodedUrl(site.groupHomeUrl()), home) != Fetched::Page) {
        reportFailure(QStringLiteral("The home page of %1 could not be read: %2").arg(m_group, site.lastFetchError()));
        return DownloadStatus::Error;
    }
    // Runs only after a successful home page fetch. sectionUrl puts site.prefix() into every later
    // address.
    site.detectPrefix();
    m_folder = archiveFolder(options()->saveDir, Section::Info, site.groupName());
    // An Info folder that cannot be made valid ends the group as Error before anything is written.
    if (!m_folder.isValid()) {
        reportFailure(QStringLiteral("The Group Info of %1 cannot be stored: %2").arg(m_group, m_folder.error()), true);
        return DownloadStatus::Error;
    }
    removeInterruptedWrites(m_folder);
    groupRow(index, DownloadStatus::Downloading);
    archiveAbout(home);

    using Step = KindEnd (InfoWorker::*)(GroupSite &);
    // The kinds run in this order, and each runs only when its option is on.
    const struct {
        bool wanted;
        Step step;
        QString name;
    } steps[] = {
        {options()->infoLinks, &InfoWorker::archiveLinks, QStringLiteral("Links")},
        {options()->infoPolls, &InfoWorker::archivePolls, QStringLiteral("Polls")},
        {options()->infoCalendar, &InfoWorker::archiveCalendar, QStringLiteral("Calendar")},
        {options()->infoDatabase, &InfoWorker::archiveDatabase, QStringLiteral("Database")},
        {options()->infoMembers, &InfoWorker::archiveMembers, QStringLiteral("Members")},
    };
    // A found about block counts as available. A group whose wanted kinds are all Not Available,
    // but which shows an about block, still ends Completed.
    bool anyAvailable = m_aboutFound;
    for (const auto &step : steps) {
        if (!step.wanted)
            continue;
        // A stop before a kind ends the group as Skipped, or as Error when the archive became
        // unwritable. The remaining kinds are not run.
        if (stopTaken())
            return archiveUnwritable() ? DownloadStatus::Error : DownloadStatus::Skipped;
        const KindEnd end = (this->*step.step)(site);
        groupRow(index, DownloadStatus::Downloading);
        if (end == KindEnd::Stopped)
            return archiveUnwritable() ? DownloadStatus::Error : DownloadStatus::Skipped;
        if (end == KindEnd::NotAvailable)
            notAvailable(step.name);
        else
            anyAvailable = true;
    }
    // NotAvailable only when no about block was found and no wanted kind returned Done. A kind
    // whose pages failed returns Done, so it counts as available here.
    return anyAvailable ? DownloadStatus::Completed : DownloadStatus::NotAvailable;
}

// The line goes both to the log and to the item text.
void InfoWorker::notAvailable(const QString &what)
{
    const QString line = QStringLiteral("%1 of %2: Not Available").arg(what, m_group);
    log(line);
    itemText(line, 0);
}

bool InfoWorker::archiveAbout(const QString &homePage)
{
    const GroupAbout about = readAbout(homePage);
    // A description alone counts as found even without the "Group Information" block. The return
    // is the store result, and true when there was nothing to store.
    m_aboutFound = about.found || !about.description.isEmpty();
    if (!m_aboutFound) {
        log(QStringLiteral("The home page of %1 shows no Group Information").arg(m_group));
        return true;
    }
    return store(m_folder.child(QStringLiteral("about.json")), aboutJson(about), QStringLiteral("about.json"));
}

InfoWorker::Fetched InfoWorker::fetch(GroupSite &site, const QUrl &address, QString &html)
{
    QStringList lines;
    // Any failed fetch falls through to the error text: only an error starting with "HTTP 404"
    // becomes NotFound. Every other failure is Failed, which callers report before going on.
    if (site.fetchPage(address.toString(QUrl::FullyEncoded), lines) == DownloadStatus::Ok) {
        html = pageOf(lines);
        return Fetched::Page;
    }
    // The page access names the status of a page the service refused ("HTTP 404 for ...").
    return site.lastFetchError().startsWith(QLatin1String("HTTP 404")) ? Fetched::NotFound : Fetched::Failed;
}

QUrl InfoWorker::sectionUrl(const GroupSite &site, const QString &tail) const
{
    return encodedUrl(QStringLiteral("http://%1%2/group/%3/%4")
                          .arg(site.prefix(), QLatin1String(hosts::GROUP_HOST), site.groupName(), tail));
}

bool InfoWorker::store(const SafePath &path, const QByteArray &bytes, const QString &what, bool privateFile)
{
    QString error;
    // Both failure paths return false, so callers leave their stored count unchanged. An invalid
    // path is reported without the extra flag, while a failed folder or write is reported with it.
    if (!path.isValid()) {
        reportFailure(QStringLiteral("%1 of %2 could not be stored: %3").arg(what, m_group, path.error()));
        return false;
    }
    if (!path.makeFolders(false, &error)
        || !AtomicFile::writeAll(path.path(), bytes, privateFile ? FileAccess::Private : FileAccess::Shared, &error)) {
        reportFailure(QStringLiteral("%1 of %2 could not be stored: %3").arg(what, m_group, error), true);
        return false;
    }
    return true;
}

bool InfoWorker::storeKind(const SafePath &path, const QByteArray &bytes, const QString &what, bool complete)
{
    // Only an existing earlier file blocks a partial write. A partial read is still written when
    // no file exists at the path yet.
    if (!complete && path.isValid() && QFileInfo::exists(path.path())) {
        log(QStringLiteral("%1 of %2 was read only in part; the earlier file stays").arg(what, m_group));
        return false;
    }
    return store(path, bytes, what);
}

// --- Links

InfoWorker::KindEnd InfoWorker::archiveLinks(GroupSite &site)
{
    QString html;
    const QUrl top = sectionUrl(site, QStringLiteral("links"));
    const Fetched fetched = fetch(site, top, html);
    // A 404 on the top page means the group has no Links section. Any other failure is reported,
    // and the kind returns Done, so the group can still end Completed.
    if (fetched == Fetched::NotFound)
        return KindEnd::NotAvailable;
    if (fetched == Fetched::Failed) {
        reportFailure(QStringLiteral("The links of %1 could not be read: %2").arg(m_group, site.lastFetchError()));
        return KindEnd::Done;
    }
    const LinksPage page = readLinksPage(html, top, site.groupName(), {});
    if (page.notAvailable)
        return KindEnd::NotAvailable;
    LinkFolder links;
    links.links = page.links;
    bool complete = true;
    for (const QString &name : page.folders) {
        LinkFolder sub{name, {}, {}};
        // complete is shared by the whole tree, so one unreadable folder at any depth keeps both
        // link files from replacing earlier ones.
        if (!readLinkFolder(site, {name}, sub, complete))
            return KindEnd::Stopped;
        links.folders.append(sub);
    }
    Count &count = m_counts[int(Kind::Links)];
    count.found = links.linkCount();
    const QString title = QStringLiteral("%1 links").arg(site.groupName());
    // stored equals found only when both files are written. Because && short-circuits, a kept
    // links.json means links.html is not tried at all.
    if (storeKind(m_folder.child(QStringLiteral("links.json")), linksJson(links), QStringLiteral("links.json"), complete)
        && storeKind(m_folder.child(QStringLiteral("links.html")), bookmarkFile(links, title), QStringLiteral("links.html"), complete))
        count.stored = count.found;
    return KindEnd::Done;
}

bool InfoWorker::readLinkFolder(GroupSite &site, const QStringList &names, LinkFolder &folder, bool &complete)
{
    // Checked on every folder. A stop deep in the tree then unwinds through each caller's false
    // return, and nothing is stored.
    if (stopTaken())
        return false;
    const QString shown = names.join(QLatin1Char('/'));
    // A folder that is too deep or unreadable returns true with complete cleared. Its siblings are
    // still read, and this folder stays empty.
    if (names.size() > kMaxLinkDepth) {
        reportFailure(QStringLiteral("The link folder %1 of %2 is nested too deep to be read").arg(shown, m_group));
        complete = false;
        return true;
    }
    QString tail = QStringLiteral("links/");
    // Each name is percent-encoded on its own and followed by "/". For example, names {"a b", "c"}
    // give "links/a%20b/c/".
    for (const QString &name : names)
        tail += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('/');
    const QUrl address = sectionUrl(site, tail);
    itemText(QStringLiteral("Reading the links in %1 - %2").arg(shown, m_group), 0);
    QString html;
    if (fetch(site, address, html) != Fetched::Page) {
        reportFailure(QStringLiteral("The link folder %1 of %2 could not be read: %3").arg(shown, m_group, site.lastFetchError()));
        complete = false;
        return true;
    }
    const LinksPage page = readLinksPage(html, address, site.groupName(), names);
    folder.links = page.links;
    for (const QString &name : page.folders) {
        LinkFolder sub{name, {}, {}};
        // The child's path is the parent's names plus its own, so the recursion depth equals
        // names.size(), which kMaxLinkDepth bounds.
        if (!readLinkFolder(site, names + QStringList{name}, sub, complete))
            return false;
        folder.folders.append(sub);
    }
    return true;
}

// --- Lists and tables

InfoWorker::KindEnd InfoWorker::readList(GroupSite &site, const QString &section, const QString &key,
                                         QList<QUrl> &items, bool &complete, QStringList *names)
{
    // Walks the list pages breadth-first from the section's top page, queueing every list page
    // each page links to.
    QList<QUrl> queue{sectionUrl(site, section)};
    QSet<QString> seen;
    // The walk also ends once kMaxListPages distinct addresses have been seen, even if the queue
    // still holds pages.
    while (!queue.isEmpty() && seen.size() < kMaxListPages) {
        const QUrl address = queue.takeFirst();
        // first is true only for the top page. Only a 404 or a notAvailable reading of that page
        // makes the kind Not Available.
        const bool first = seen.isEmpty();
        // Addresses are compared by their string form, so a page that several pages link is read
        // once.
        if (seen.contains(address.toString()))
            continue;
        seen.insert(address.toString());
        if (stopTaken())
            return KindEnd::Stopped;
        itemText(QStringLiteral("Reading the %1 list of %2").arg(section, m_group), 0);
        QString html;
        const Fetched fetched = fetch(site, address, html);
        if (first && fetched == Fetched::NotFound)
            return KindEnd::NotAvailable;
        // A later list page that fails is reported and skipped with complete cleared. Items from
        // the other pages are still kept.
        if (fetched != Fetched::Page) {
            reportFailure(QStringLiteral("A %1 list page of %2 could not be read: %3").arg(section, m_group, site.lastFetchError()));
            complete = false;
            continue;
        }
        const ListPage page = readListPage(html, address, site.groupName(), section, key);
        if (first && page.notAvailable)
            return KindEnd::NotAvailable;
        // Items are deduplicated across pages by address, keeping the first position. names stays
        // parallel to items because a name is appended only with a new item.
        for (int i = 0; i < page.items.size(); ++i) {
            if (items.contains(page.items.at(i)))
                continue;
            items.append(page.items.at(i));
            if (names)
                names->append(page.names.at(i));
        }
        queue += page.pages;
    }
    return KindEnd::Done;
}

InfoWorker::KindEnd InfoWorker::readTable(GroupSite &site, const QUrl &first, const QString &what,
                                          QList<QStringList> &rows, bool &failed)
{
    QSet<QString> seen;
    std::optional<QUrl> address = first;
    // Follows each page's next address. The loop ends at a page with no next, at a next that
    // points back to a page already read, or after kMaxTablePages pages.
    while (address && !seen.contains(address->toString()) && seen.size() < kMaxTablePages) {
        seen.insert(address->toString());
        if (stopTaken())
            return KindEnd::Stopped;
        itemText(QStringLiteral("Reading %1, page %2 - %3").arg(what).arg(seen.size()).arg(m_group), 0);
        QString html;
        const Fetched fetched = fetch(site, *address, html);
        // seen.size() == 1 marks the first page. Only its 404 or notAvailable reading makes the
        // table Not Available.
        if (seen.size() == 1 && fetched == Fetched::NotFound)
            return KindEnd::NotAvailable;
        if (fetched != Fetched::Page) {
            reportFailure(QStringLiteral("%1 of %2: page %3 could not be read: %4").arg(what, m_group).arg(seen.size()).arg(site.lastFetchError()));
            rows.clear(); // part of a table is not stored in place of an earlier whole one
            failed = true;
            // Returns Done with failed set and rows empty, so the caller stores nothing for this
            // table and goes on.
            return KindEnd::Done;
        }
        TablePage page = readTablePage(html, *address);
        if (seen.size() == 1 && page.notAvailable)
            return KindEnd::NotAvailable;
        // Every page may repeat the column names.
        if (!rows.isEmpty() && !page.rows.isEmpty() && page.rows.first() == rows.first())
            page.rows.removeFirst();
        // Only a later page's first row that equals rows.first() is dropped. For example, pages
        // [H, r1, r2] and [H, r3] give [H, r1, r2, r3].
        rows += page.rows;
        address = page.next;
    }
    return KindEnd::Done;
}

// --- Polls, Calendar, Database, Members

InfoWorker::KindEnd InfoWorker::archivePolls(GroupSite &site)
{
    QList<QUrl> items;
    bool listed = true;
    // A stop or Not Available from the list ends the kind at once, with nothing stored and the
    // counts left at zero.
    if (const KindEnd end = readList(site, QStringLiteral("polls"), QStringLiteral("id"), items, listed); end != KindEnd::Done)
        return end;
    Count &count = m_counts[int(Kind::Polls)];
    // found is the number of listed polls and stored the number of polls actually read, so a poll
    // that failed shows as found but not saved.
    count.found = int(items.size());
    QList<Poll> polls;
    for (int i = 0; i < items.size(); ++i) {
        if (stopTaken())
            return KindEnd::Stopped;
        itemText(QStringLiteral("Reading Poll %1 of %2 - %3").arg(i + 1).arg(items.size()).arg(m_group), i);
        QString html;
        if (fetch(site, items.at(i), html) == Fetched::Page)
            polls.append(readPoll(html));
        else
            reportFailure(QStringLiteral("The poll %1 of %2 could not be read: %3").arg(items.at(i).toString(), m_group, site.lastFetchError()));
    }
    // Example: 5 polls listed and 4 read give complete false, so the 4 are written only when
    // polls.json does not exist yet.
    const bool complete = listed && polls.size() == items.size();
    if (storeKind(m_folder.child(QStringLiteral("polls.json")), pollsJson(polls), QStringLiteral("polls.json"), complete))
        count.stored = int(polls.size());
    return KindEnd::Done;
}

InfoWorker::KindEnd InfoWorker::archiveCalendar(GroupSite &site)
{
    QList<QUrl> items;
    bool listed = true;
    if (const KindEnd end = readList(site, QStringLiteral("calendar"), QStringLiteral("event"), items, listed); end != KindEnd::Done)
        return end;
    Count &count = m_counts[int(Kind::Events)];
    count.found = int(items.size());
    QList<CalendarEvent> events;
    for (int i = 0; i < items.size(); ++i) {
        if (stopTaken())
            return KindEnd::Stopped;
        itemText(QStringLiteral("Reading Event %1 of %2 - %3").arg(i + 1).arg(items.size()).arg(m_group), i);
        QString html;
        if (fetch(site, items.at(i), html) != Fetched::Page) {
            reportFailure(QStringLiteral("The event %1 of %2 could not be read: %3").arg(items.at(i).toString(), m_group, site.lastFetchError()));
            continue;
        }
        const CalendarEvent event = readEvent(html);
        // An event with problems is still kept. Its problems go only to the log.
        for (const QString &problem : event.problems)
            log(QStringLiteral("The event \"%1\" of %2: %3").arg(event.title, m_group, problem));
        events.append(event);
    }
    QStringList skipped;
    const QByteArray calendar = calendarFile(events, QStringLiteral("%1@%2").arg(site.groupName(), QLatin1String(hosts::GROUP_HOST)), &skipped);
    // calendarFile leaves out events whose date it cannot read and returns their titles in
    // skipped. Each one becomes a failure line.
    for (const QString &title : skipped)
        reportFailure(QStringLiteral("The event \"%1\" of %2 could not be stored: its date cannot be read").arg(title, m_group));
    // complete compares read events with listed items, so an event skipped for its date does not
    // make the file partial; it only lowers stored. Example: 10 listed, 10 read and 2 skipped give
    // a file with stored 8.
    const bool complete = listed && events.size() == items.size();
    if (storeKind(m_folder.child(QStringLiteral("calendar.ics")), calendar, QStringLiteral("calendar.ics"), complete))
        count.stored = int(events.size() - skipped.size());
    return KindEnd::Done;
}

InfoWorker::KindEnd InfoWorker::archiveDatabase(GroupSite &site)
{
    QList<QUrl> items;
    QStringList names;
    bool listed = true; // a table missing from the list leaves its earlier file alone anyway
    if (const KindEnd end = readList(site, QStringLiteral("database"), QStringLiteral("table"), items, listed, &names); end != KindEnd::Done)
        return end;
    Count &count = m_counts[int(Kind::Tables)];
    count.found = int(items.size());
    QSet<QString> used;
    for (int i = 0; i < items.size(); ++i) {
        // A table whose link text is empty is named by its list position; for example, the third
        // becomes "Table 3".
        const QString name = names.at(i).isEmpty() ? QStringLiteral("Table %1").arg(i + 1) : names.at(i);
        QList<QStringList> rows;
        bool failed = false;
        const KindEnd end = readTable(site, items.at(i), QStringLiteral("the table \"%1\"").arg(name), rows, failed);
        if (end == KindEnd::Stopped)
            return end;
        if (end == KindEnd::NotAvailable)
            reportFailure(QStringLiteral("The table \"%1\" of %2 could not be read: it is not there").arg(name, m_group));
        // Missing or unreadable tables get no file and do not reserve a name, so the suffixes of
        // later tables with the same clean name shift.
        if (end == KindEnd::NotAvailable || failed)
            continue;
        // Two tables whose names clean alike get files of their own.
        const QString clean = cleanName(name, NameCleaning::Portable);
        QString file = clean;
        // Names are compared in lower case, so two tables that clean to "Books" and "books" get
        // "Books" and "books (2)". The counter climbs until a free name is found.
        for (int n = 2; used.contains(file.toLower()); ++n)
            file = clean + QStringLiteral(" (%1)").arg(n);
        used.insert(file.toLower());
        // Each table's CSV goes into a "database" subfolder of the group's Info folder.
        const SafePath path = m_folder.child({QStringLiteral("database"), file + QStringLiteral(".csv")});
        if (store(path, csvTable(rows), QStringLiteral("database/%1.csv").arg(file)))
            ++count.stored;
    }
    return KindEnd::Done;
}

InfoWorker::KindEnd InfoWorker::archiveMembers(GroupSite &site)
{
    QList<QStringList> rows;
    bool failed = false;
    const KindEnd end = readTable(site, sectionUrl(site, QStringLiteral("members")), QStringLiteral("the member list"), rows, failed);
    // A stop, a Not Available or a failed page returns before any counting. After a failed page,
    // end is Done, so the group still treats the members as available.
    if (end != KindEnd::Done || failed)
        return end;
    // The collected rows are wrapped as one available TablePage with no next address, the shape
    // readMembers takes.
    const QList<Member> members = readMembers(TablePage{rows, std::nullopt, false});
    Count &count = m_counts[int(Kind::Members)];
    count.found = int(members.size());
    // Other people's data: readable by the user alone.
    if (store(m_folder.child(QStringLiteral("members.csv")), membersCsv(members), QStringLiteral("members.csv"), true))
        count.stored = count.found;
    return KindEnd::Done;
}

} // namespace brindle::info
