/*
 * Builds a flat, document-ordered tree of a page's elements and texts from HtmlPage items, and
 * answers the Group Info readers' searches on it. Each node keeps its parent and its end index, so
 * a node's subtree is the index range (index, end]. textBetween, elements and tableRows therefore
 * walk plain ranges instead of child lists. Node 0 is a made-up "#PAGE" root that spans every
 * node. cleanText and isServiceAddress work on a string or URL alone.
 */
#include "sections/info/info_document.h"

#include "common/service_hosts.h"
#include "platform/html/html_page.h"

#include <QRegularExpression>
#include <QSet>

namespace brindle::info {

namespace {

// Elements that never hold anything: the page's items give them no end tag.
bool isEmptyElement(const QString &tag)
{
    // Empty elements are never pushed onto the open stack, so a missing end tag does not make
    // later nodes their children.
    static const QSet<QString> empty{"AREA", "BASE", "BASEFONT", "BGSOUND", "BR", "COL", "EMBED", "FRAME", "HR",
                                     "IMAGE", "IMG", "INPUT", "ISINDEX", "KEYGEN", "LINK", "MENUITEM", "META",
                                     "PARAM", "SOURCE", "TRACK", "WBR"};
    return empty.contains(tag);
}

// Elements whose start and end begin a new line of text.
bool breaksLine(const QString &tag)
{
    // BR and HR are listed here as well, so each one moves the following texts to a new line.
    static const QSet<QString> blocks{"P", "DIV", "TR", "LI", "DT", "DD", "UL", "OL", "DL", "TABLE", "TBODY",
                                      "THEAD", "TFOOT", "BODY", "SECTION", "ARTICLE", "BLOCKQUOTE", "PRE",
                                      "FORM", "CENTER", "HEADER", "FOOTER", "NAV", "ASIDE", "MAIN", "ADDRESS",
                                      "FIELDSET", "CAPTION", "H1", "H2", "H3", "H4", "H5", "H6", "BR", "HR"};
    return blocks.contains(tag);
}

bool isHiddenText(const QString &tag)
{
    // Text inside these elements is left out of the tree.
    return tag == QLatin1String("SCRIPT") || tag == QLatin1String("STYLE");
}

QString withoutColon(QString text)
{
    // "Members :" becomes "Members".
    text = text.simplified();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// "Label:" alone, or "Label: value" in one text; the label at most a few words.
bool splitLabel(const QString &text, QString &label, QString &value)
{
    // The label must not start with ":" or a digit, has at most 40 characters and no ":", and any
    // value must follow a blank. So "10:30" and "Owner:Bob" are not labels, while "Owner: Bob" and
    // "Owner:" are.
    static const QRegularExpression pattern(QStringLiteral("^([^:\\d][^:]{0,39}):(?:\\s+(.*))?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(text.simplified());
    // More than four blanks means more than five words, which is too long for a label.
    if (!m.hasMatch() || m.captured(1).count(QLatin1Char(' ')) > 4)
        return false;
    label = m.captured(1).trimmed();
    value = m.captured(2).trimmed();
    return true;
}

} // namespace

bool PageNode::isHeading() const
{
    return tag.size() == 2 && tag.at(0) == QLatin1Char('H') && tag.at(1) >= QLatin1Char('1') && tag.at(1) <= QLatin1Char('6');
}

InfoDocument::InfoDocument(const QString &html, const QUrl &address)
    : m_address(address)
{
    // The root's end is set after the loop, together with the other elements still open.
    m_nodes.append(PageNode{QStringLiteral("#PAGE"), {}, {}, -1, 0, 0});
    QList<int> open{0};
    int line = 0;
    int hidden = 0;
    for (const HtmlItem &item : HtmlPage(html).items()) {
        if (item.isText()) {
            // Texts inside SCRIPT or STYLE are skipped while the hidden count is above zero.
            if (hidden == 0)
                m_nodes.append(PageNode{{}, {}, item.text, open.last(), int(m_nodes.size()), line});
            continue;
        }
        const bool closing = item.name.startsWith(QLatin1Char('/'));
        const QString tag = closing ? item.name.mid(1) : item.name;
        // The line count goes up at both the start and the end tag of a block, so texts on either
        // side of a block never share a line.
        if (breaksLine(tag))
            ++line;
        if (closing) {
            if (isHiddenText(tag))
                hidden = std::max(0, hidden - 1);
            while (open.size() > 1) {
                const int index = open.takeLast();
                // The end is the last node appended so far, so the element holds every node
                // appended since its start tag.
                m_nodes[index].end = int(m_nodes.size()) - 1;
                if (m_nodes.at(index).tag == tag)
                    break;
            }
            continue;
        }
        const int index = int(m_nodes.size());
        m_nodes.append(PageNode{tag, item.attributes, {}, open.last(), index, line});
        if (isHiddenText(tag))
            ++hidden;
        if (!isEmptyElement(tag))
            open.append(index);
    }
    // Elements still open when the page ends, the root among them, end at the page's last node.
    for (const int index : open)
        m_nodes[index].end = int(m_nodes.size()) - 1;
}

QString InfoDocument::textBetween(int from, int to, bool lines) const
{
    QString result;
    int lastLine = -1;
    // from itself is excluded, and to is clamped to the node count.
    for (int i = from + 1; i <= to && i < m_nodes.size(); ++i) {
        const PageNode &n = m_nodes.at(i);
        if (!n.isText())
            continue;
        const QString part = n.text.simplified();
        if (part.isEmpty())
            continue;
        if (!result.isEmpty())
            result += lines && n.line != lastLine ? QStringLiteral("\n") : QStringLiteral(" ");
        result += part;
        lastLine = n.line;
    }
    return result;
}

QString InfoDocument::textOf(int index, bool lines) const
{
    const PageNode &n = m_nodes.at(index);
    // A text node gives its own text; an element gives the texts of its subtree.
    return n.isText() ? n.text.simplified() : textBetween(index, n.end, lines);
}

QList<int> InfoDocument::elements(const QString &tag, int within) const
{
    QList<int> found;
    // Only the range (within, end] is scanned, so the element within itself is not included.
    for (int i = within + 1; i <= m_nodes.at(within).end; ++i)
        if (m_nodes.at(i).tag == tag)
            found.append(i);
    return found;
}

int InfoDocument::elementWithText(const QString &text) const
{
    int found = -1;
    for (int i = 1; i < m_nodes.size(); ++i) {
        // A match inside an earlier match replaces it. The scan stops at the first node that does
        // not match and lies past the latest match's end, so the deepest match of the first
        // matching chain wins.
        if (!m_nodes.at(i).isText() && withoutColon(textOf(i)).compare(text, Qt::CaseInsensitive) == 0)
            found = i; // a later match lies inside an earlier one, or after it
        else if (found >= 0 && i > m_nodes.at(found).end)
            break;
    }
    return found;
}

int InfoDocument::enclosingBlock(int index) const
{
    // The page root is the fallback when no element above holds more text than the node itself.
    const int own = int(textOf(index).size());
    for (int parent = m_nodes.at(index).parent; parent >= 0; parent = m_nodes.at(parent).parent)
        if (textOf(parent).size() > own)
            return parent;
    return 0;
}

int InfoDocument::nextHeading(int after) const
{
    for (int i = after + 1; i < m_nodes.size(); ++i)
        if (m_nodes.at(i).isHeading())
            return i;
    return -1;
}

int InfoDocument::mainHeading() const
{
    const int first = nextHeading(0);
    // A first heading other than an H1 is returned as it is.
    if (first < 0 || m_nodes.at(first).tag != QLatin1String("H1"))
        return first;
    // The search starts after the H1's end, so headings nested inside the H1 are skipped.
    const int second = nextHeading(m_nodes.at(first).end);
    return second >= 0 ? second : first;
}

QUrl InfoDocument::linkTarget(int anchor) const
{
    QString href;
    for (const HtmlAttribute &a : m_nodes.at(anchor).attributes)
        if (a.name == QLatin1String("HREF"))
            href = a.value.trimmed();
    if (href.isEmpty())
        return {};
    const QUrl target(href, QUrl::TolerantMode);
    // Without a valid page address, a relative target is returned unresolved.
    return m_address.isValid() ? m_address.resolved(target) : target;
}

QList<std::pair<QString, QString>> InfoDocument::labelledValues(int from, int to) const
{
    QList<std::pair<QString, QString>> pairs;
    int labelLine = -1;
    // valueDone starts true, so a text before the first label never counts as a value.
    bool valueDone = true;
    for (int i = from + 1; i <= to && i < m_nodes.size(); ++i) {
        const PageNode &n = m_nodes.at(i);
        if (!n.isText() || n.text.simplified().isEmpty())
            continue;
        QString label;
        QString value;
        // A label still waiting for its value takes "Word: more" as that value.
        const bool takesValue = !pairs.isEmpty() && !valueDone && !n.text.simplified().endsWith(QLatin1Char(':'));
        if (!takesValue && splitLabel(n.text, label, value)) {
            pairs.append({label, value});
            labelLine = n.line;
            // A label with an empty value waits for the next text to fill it.
            valueDone = !value.isEmpty();
            continue;
        }
        if (pairs.isEmpty())
            continue;
        QString &current = pairs.last().second;
        // Text on the label's own line is appended, and a waiting label takes the next text from
        // any line. Text on later lines after the value is done is ignored.
        if (n.line == labelLine || !valueDone) {
            current = current.isEmpty() ? n.text.simplified() : current + QLatin1Char(' ') + n.text.simplified();
            labelLine = n.line;
            valueDone = true;
        }
    }
    return pairs;
}

QList<QStringList> InfoDocument::tableRows(int table) const
{
    QList<QStringList> rows;
    for (const int row : elements(QStringLiteral("TR"), table)) {
        QStringList cells;
        for (int i = row + 1; i <= m_nodes.at(row).end; ++i) {
            const PageNode &n = m_nodes.at(i);
            if (n.tag == QLatin1String("TD") || n.tag == QLatin1String("TH")) {
                cells.append(textOf(i));
                // Jumping to the cell's end skips whatever the cell contains, so cells of a table
                // nested inside a cell are not taken as cells of this row.
                i = n.end;
            }
        }
        rows.append(cells);
    }
    return rows;
}

int InfoDocument::largestTable() const
{
    int best = -1;
    qsizetype bestRows = 0;
    for (const int table : elements(QStringLiteral("TABLE"))) {
        // Tables that contain another table are skipped. On a tie in row count, the first table
        // found is kept.
        if (!elements(QStringLiteral("TABLE"), table).isEmpty())
            continue;
        const qsizetype rows = elements(QStringLiteral("TR"), table).size();
        if (rows > bestRows) {
            best = table;
            bestRows = rows;
        }
    }
    return best;
}

bool InfoDocument::saysNotAvailable() const
{
    static const QRegularExpression words(QStringLiteral("\\b((is|are) not available|(has|have) been (disabled|switched off)|"
                                                         "(is|are) switched off)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Matches against the whole page's text, hidden script and style text excluded.
    return words.match(textOf(0)).hasMatch();
}

QString cleanText(const QString &text, int limit)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        clean += c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ? QLatin1Char(' ') : c;
    clean = clean.simplified();
    if (clean.size() > limit) {
        clean.truncate(limit);
        // Dropping a dangling high surrogate keeps the cut from splitting a character in two,
        // which can leave the text one character under the limit.
        if (clean.back().isHighSurrogate())
            clean.chop(1);
    }
    return clean;
}

bool isServiceAddress(const QUrl &address)
{
    const QString host = address.host().toLower();
    // An address without a host, such as a relative link, is never a service address.
    if (host.isEmpty())
        return false;
    for (const char *service : {"yahoo.com", hosts::FILE_STORE_HOST, hosts::IMAGE_HOST, hosts::GROUP_MAIL_DOMAIN}) {
        const QString name = QLatin1String(service);
        // Matches the host itself or any subdomain: "groups.yahoo.com" matches "yahoo.com", but
        // "notyahoo.com" does not.
        if (host == name || host.endsWith(QLatin1Char('.') + name))
            return true;
    }
    return false;
}

} // namespace brindle::info
