#pragma once

#include "platform/html/html_item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace brindle::info {

// One element or text of a page, in document order (the page's nodes are numbered
// in the order their start tags appear).
struct PageNode {
    QString tag;          // upper case ("TD"); empty for a text
    QList<HtmlAttribute> attributes;
    QString text;         // a text's characters, references resolved
    int parent = -1;
    int end = 0;          // the last node inside this one (itself when it holds none)
    int line = 0;         // a text's line: texts on one table row, list item, paragraph
                          // and between two line breaks share it

    bool isText() const { return tag.isEmpty(); }
    bool isHeading() const;
};

// A page read for the Group Info readers: the tree of its elements and texts, and
// ways to find what they look for whatever the markup around it. Built on HtmlPage.
class InfoDocument {
public:
    // address: where the page was read, for making links absolute.
    explicit InfoDocument(const QString &html, const QUrl &address = {});

    const QList<PageNode> &nodes() const { return m_nodes; }
    const PageNode &node(int index) const { return m_nodes.at(index); }
    const QUrl &address() const { return m_address; }

    // The texts inside a node, blanks collapsed; texts on different lines joined by
    // "\n" when lines is set, else by a blank.
    QString textOf(int index, bool lines = false) const;
    // The texts of the nodes (from, to], as textOf.
    QString textBetween(int from, int to, bool lines = false) const;
    // Every element with that tag (upper case) inside node `within` (0: the page).
    QList<int> elements(const QString &tag, int within = 0) const;
    // The innermost element whose whole text is `text` (without regard to case, a
    // trailing ":" ignored); -1 when none.
    int elementWithText(const QString &text) const;
    // The nearest element above index that holds more text than index itself.
    int enclosingBlock(int index) const;
    // The first heading after node `after` (H1 to H6); -1 when none.
    int nextHeading(int after) const;
    // The page's main heading: its first heading, or the second when the first is an
    // H1 (the group's banner) and another follows. -1 when it has none.
    int mainHeading() const;
    // A link's target made absolute against the page's address.
    QUrl linkTarget(int anchor) const;
    // Label and value pairs in the nodes (from, to]: a label is a text ending in ":"
    // (or "Label: value" in one text); its value is the text after it on its line, or
    // on the next line when its own line has none.
    QList<std::pair<QString, QString>> labelledValues(int from, int to) const;
    // The rows of a table element: each row's cells (TD and TH) as texts.
    QList<QStringList> tableRows(int table) const;
    // The innermost table of the page with the most rows; -1 when it has none.
    int largestTable() const;
    // True when the page says its section is switched off ("... is not available ...",
    // "... has been disabled ...").
    bool saysNotAvailable() const;

private:
    QList<PageNode> m_nodes;
    QUrl m_address;
};

// Text from a page made safe to keep: control characters become blanks, blanks are
// collapsed, and it is cut to `limit` characters.
QString cleanText(const QString &text, int limit = 2000);

// True for an address on one of the service's own hosts.
bool isServiceAddress(const QUrl &address);

} // namespace brindle::info
