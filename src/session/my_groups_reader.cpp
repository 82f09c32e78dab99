/*
 * Collects the account's group names from the service's My Groups pages. readMyGroups fetches the
 * first page, reads its pager links to learn the last page number, then fetches page 2 up to that
 * number. It takes the group names out of each page's link targets. parseGroupLinks and pageCount
 * are static parsers over page HTML and need no retrieval. Each fetched page is dumped to a
 * numbered file when debugDownloads is set, and progress goes to the busy window when there is
 * one.
 */
#include "session/my_groups_reader.h"

#include "common/pacing.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/html/html_page.h"
#include "session/session_ports.h"
#include "settings/diagnostics/page_dump.h"
#include "settings/options/download_options.h"
#include "site/retrieval/event_wait.h"
#include "site/retrieval/page_retrieval.h"

#include <algorithm>

namespace brindle {

namespace {

const QString kGroupPath = QStringLiteral("/group/");

bool allDigits(const QString &text)
{
    // An empty string is not all digits, so a page parameter with nothing after it is ignored.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The part of text before the first occurrence of c (all of it when there is none), trimmed.
QString before(const QString &text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    // Example: "books/?x=1" with '/' gives "books"; "books?x=1" holds no '/' and is returned
    // whole.
    return trim(at < 0 ? text : text.left(at));
}

} // namespace

MyGroupsReader::MyGroupsReader(PageRetrieval &retrieval, const DownloadOptions &options, SessionWindow *window)
    : m_retrieval(retrieval)
    , m_options(options)
    , m_window(window)
{
}

QString MyGroupsReader::myGroupsAddress()
{
    return QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST) + QStringLiteral("/mygroups");
}

QString MyGroupsReader::myGroupsPageAddress(int page)
{
    return myGroupsAddress() + QStringLiteral("?sort=n&order=a&page=") + QString::number(page);
}

QStringList MyGroupsReader::readMyGroups()
{
    busyStatus(QStringLiteral("Checking Mygroups..."));
    // The pacing pause comes before the first fetch, like the pause between login steps.
    delay(currentPacing().loginPause);

    QStringList lines;
    if (!m_retrieval.openUrl(myGroupsAddress(), lines))
        return {};
    dumpLines(m_options.debugDownloads, QStringLiteral("group1.html"), lines);
    const QString first = lines.join(QLatin1Char('\n'));
    // Pager links are split on '&' first; ';' is tried only when '&' found no page number. When
    // both give -1, the loop below never runs and only the first page is read.
    int pages = pageCount(first, QLatin1Char('&'));
    if (pages == -1)
        pages = pageCount(first, QLatin1Char(';'));

    QStringList names = parseGroupLinks(first);
    for (int page = 2; page <= pages; ++page) {
        busyStatus(QStringLiteral("Getting Mygroups page %1 of %2").arg(page).arg(pages));
        // lines is reused as the buffer for each later page; openUrl refills it.
        if (!m_retrieval.openUrl(myGroupsPageAddress(page), lines))
            break;
        dumpLines(m_options.debugDownloads, QStringLiteral("group%1.html").arg(page), lines);
        // A pager that promises more pages than there are must not keep the loop going.
        const QStringList found = parseGroupLinks(lines.join(QLatin1Char('\n')));
        if (found.isEmpty())
            break;
        names += found;
    }
    return names;
}

QStringList MyGroupsReader::parseGroupLinks(const QString &html)
{
    QStringList names;
    for (const QString &link : HtmlPage(html).linkTargets()) {
        // Only links relative to the host: "/group/" must open the link.
        if (!link.startsWith(kGroupPath, Qt::CaseInsensitive) || !link.contains(QLatin1Char('?')))
            continue;
        // Example: "/group/books/?x=1" gives "books/?x=1", then "books"; "/group/books?x=1" has no
        // '/' after the prefix and stays "books?x=1" until the '?' cut below.
        const QString folder = before(link.mid(kGroupPath.size()), QLatin1Char('/'));
        if (folder.isEmpty() || folder.contains(QLatin1Char('.')))
            continue;
        const QString name = before(folder, QLatin1Char('?'));
        // Names are compared without regard to case, so the first spelling met is the one kept.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

int MyGroupsReader::pageCount(const QString &html, QChar separator)
{
    int pages = -1;
    for (const QString &link : HtmlPage(html).linkTargets()) {
        if (!containsText(link, QStringLiteral("/mygroups?")))
            continue;
        for (const QString &part : link.split(separator)) {
            if (!part.toUpper().startsWith(QLatin1String("PAGE")))
                continue;
            // mid(5) skips "PAGE" and the one character after it, the expected '='. "page=12"
            // gives "12"; "pages=3" gives "=3", which is not all digits and so is skipped.
            const QString number = part.mid(5);
            bool ok = false;
            // toInt also reports failure on a number too large for int, so such a part is ignored.
            const int page = allDigits(number) ? number.toInt(&ok) : -1;
            if (ok)
                pages = std::max(pages, page);
        }
    }
    return pages;
}

void MyGroupsReader::busyStatus(const QString &text)
{
    // A null window, as in a run without a busy window, silently drops the status.
    if (m_window)
        m_window->setBusyStatus(text);
}

} // namespace brindle
