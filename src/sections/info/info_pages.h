#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include <optional>
#include <utility>

namespace brindle::info {

// The readers of the Group Info pages. Each reads only what the pages are known to
// hold (labels, headings, tables, link targets), never a class or an id, so other
// markup of the same pages reads the same. Every text is passed through cleanText.

// The home page's "Group Information" block and the description.
struct GroupAbout {
    QList<std::pair<QString, QString>> fields;  // label (without ":") and value, in page order
    QString description;                         // lines joined by "\n"
    bool found = false;                          // the page has a "Group Information" block
};
GroupAbout readAbout(const QString &html);

// A date as the service shows it ("Mar 5, 2004", "Saturday, March 5, 2005",
// "2004-03-05"); invalid when unreadable.
QDate readServiceDate(const QString &text);

struct Link {
    QString title;
    QString address;
    QString description;
    QString poster;      // from "Posted by NAME"; empty when none
    QString dateText;    // the date as shown
    QDate date;          // invalid when none or unreadable
};
// One folder page of the Links section. folder: the page's folder names below the
// section (none for the top), decoded.
struct LinksPage {
    QList<Link> links;
    QStringList folders;   // the subfolders' names, decoded
    bool notAvailable = false;
};
LinksPage readLinksPage(const QString &html, const QUrl &address, const QString &group, const QStringList &folder);

// A list page of polls, events or tables: the addresses of the items it links and
// the other list pages it links.
struct ListPage {
    QList<QUrl> items;
    QStringList names;     // each item's link text
    QList<QUrl> pages;
    bool notAvailable = false;
};
// key: the query key that names an item ("id", "event", "table"); section: the
// path's last part ("polls", "calendar", "database").
ListPage readListPage(const QString &html, const QUrl &address, const QString &group, const QString &section,
                      const QString &key);

struct PollChoice {
    QString text;
    std::optional<qint64> votes;  // none when the count shown is no number
    QString votesText;
};
struct Poll {
    QString question;
    QList<PollChoice> choices;
    QString createdBy;
    QString created;       // each date as shown, and read
    QString closes;
    QString closed;
    QDate createdDate;
    QDate closesDate;
    QDate closedDate;
};
Poll readPoll(const QString &html);

enum class Frequency { None, Daily, Weekly, Monthly, Yearly };
struct Repeat {
    Frequency frequency = Frequency::None;
    int interval = 1;      // every N days, weeks, months or years
    int monthDay = 0;      // "Monthly on day 5"; 0: the event's own day
};
struct CalendarEvent {
    QString title;
    QString dateText;
    QString timeText;
    QString repeatsText;
    QString location;
    QString notes;
    QDate date;            // invalid when unreadable
    bool allDay = false;
    QTime start;           // invalid for all-day events or when unreadable
    QTime end;             // invalid when none
    QString zone;          // an IANA zone id, "UTC", or "" when none could be read
    Repeat repeat;
    QStringList problems;  // what could not be read, for the log
};
CalendarEvent readEvent(const QString &html);

// One page of a database table or of the member list: its rows (the first row the
// column names) and the address of the next page.
struct TablePage {
    QList<QStringList> rows;
    std::optional<QUrl> next;
    bool notAvailable = false;
};
TablePage readTablePage(const QString &html, const QUrl &address);

struct Member {
    QString id;
    QString name;
    QString joined;
    QString role;
    QString email;
};
// The members of a page of the member list, columns found by their headings (ID,
// name, joined, role, e-mail), else in that order.
QList<Member> readMembers(const TablePage &page);

} // namespace brindle::info
