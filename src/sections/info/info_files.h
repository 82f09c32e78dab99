#pragma once

#include "sections/info/info_pages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle::info {

// The Group Info files of a group, each in a format other programs read. Every
// function returns the file's bytes; writing them is the caller's (AtomicFile).

// A folder of links as the Links section holds them; the top folder has no name.
struct LinkFolder {
    QString name;
    QList<Link> links;
    QList<LinkFolder> folders;

    int linkCount() const;
};

// about.json: {"fields": [{"label", "value"}], "description"}.
QByteArray aboutJson(const GroupAbout &about);

// links.json: {"links": [{"title", "address", "description", "poster", "date", "dateShown"}],
// "folders": [{"name", "links", "folders"}]}; date is "YYYY-MM-DD" or null.
QByteArray linksJson(const LinkFolder &top);

// links.html: the Netscape bookmark file (folders as <H3> with their own <DL>), which
// browsers import. title: the top folder's name as the file shows it.
QByteArray bookmarkFile(const LinkFolder &top, const QString &title);

// polls.json: a list of {"question", "choices": [{"text", "votes", "votesShown"}],
// "createdBy", "created", "closes", "closed"}; votes is null when the page showed no
// number, each date "YYYY-MM-DD" or the text as shown when unreadable.
QByteArray pollsJson(const QList<Poll> &polls);

// calendar.ics: one VEVENT per event with a readable date, written by libical: times
// in their zone (with its VTIMEZONE) or UTC, all-day events as dates, RRULE for the
// repeats, LOCATION and DESCRIPTION (the notes). uidBase makes each UID ("N.uidBase").
// skipped receives the titles of events without a readable date, or with one outside
// the years 1 to 2999, which libical cannot write. stamp: the DTSTAMP of every event
// (seconds since 1970); none: now.
QByteArray calendarFile(const QList<CalendarEvent> &events, const QString &uidBase, QStringList *skipped = nullptr,
                        std::optional<qint64> stamp = std::nullopt);

// A table as RFC 4180 CSV in UTF-8: CRLF line ends, fields quoted when they hold a comma,
// a quote or a line break; every row as wide as the widest.
QByteArray csvTable(const QList<QStringList> &rows);

// members.csv: the header ID, Name, Joined, Role, E-mail, then a row per member.
QByteArray membersCsv(const QList<Member> &members);

} // namespace brindle::info
