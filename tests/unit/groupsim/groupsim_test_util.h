/*
 * Helpers for group-simulation tests. One builds the SimRequest a proxy would forward for an
 * absolute address. The others pull hrefs, message numbers and the raw source-cell text out of the
 * HTML pages the simulated service returns. linksOf feeds messageLinks, and unescape feeds
 * sourceCellText. No state is kept beyond two regular expressions that are compiled once.
 */
#pragma once

#include "groupsim/sim_http.h"

#include <QRegularExpression>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace brindle::groupsim::testing {

// A request for an absolute address, as the proxy would hand it to the service.
inline SimRequest request(const std::string &url, const std::map<std::string, std::string> &cookies = {},
                          const std::string &method = "GET", const std::string &form = std::string())
{
    SimRequest r;
    r.method = method;
    std::string rest = url.substr(url.find("://") + 3);
    const std::size_t slash = rest.find('/');
    // With no slash, substr(0, npos) takes the whole rest as the host. Lowercasing makes host
    // lookups case-insensitive.
    r.host = toLower(rest.substr(0, slash));
    // An address without a path gets "/", so rawPath is never empty.
    rest = slash == std::string::npos ? std::string("/") : rest.substr(slash);
    const std::size_t question = rest.find('?');
    r.rawPath = rest.substr(0, question);
    // rawPath keeps percent escapes and path is decoded from it, so "/a%20b" gives path "/a b".
    r.path = QByteArray::fromPercentEncoding(QByteArray::fromStdString(r.rawPath)).toStdString();
    r.query = question == std::string::npos ? std::string() : rest.substr(question + 1);
    r.params = parseQuery(r.query);
    // Form fields join the params the query filled, so one lookup serves both. body still holds
    // the raw form text.
    for (auto &field : parseQuery(form))
        r.params.insert(field);
    r.cookies = cookies;
    r.body = form;
    return r;
}

// Every href of a page, entities "&amp;" decoded, in document order.
inline std::vector<std::string> linksOf(const std::string &html)
{
    // Only double-quoted href values are found; single-quoted or unquoted ones are not listed.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    std::vector<std::string> links;
    for (auto it = href.globalMatch(QString::fromStdString(html)); it.hasNext();)
        links.push_back(it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toStdString());
    return links;
}

// Message numbers of the links "/group/<group>/message/N" (query ignored), in order.
inline std::vector<int> messageLinks(const std::string &html, const std::string &group)
{
    std::vector<int> numbers;
    // The group name is escaped so its characters match literally, and case is ignored. The
    // anchors reject absolute links with a host but allow a trailing query such as "?source=1".
    const QRegularExpression pattern(QStringLiteral("^/group/%1/message/(\\d+)(\\?.*)?$")
                                         .arg(QRegularExpression::escape(QString::fromStdString(group))),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const std::string &link : linksOf(html)) {
        const auto m = pattern.match(QString::fromStdString(link));
        if (m.hasMatch())
            numbers.push_back(m.captured(1).toInt());
    }
    return numbers;
}

inline std::string unescape(std::string text)
{
    // "&amp;" comes last: decoding it first would turn "&amp;lt;" into "&lt;" and then into "<".
    const std::pair<const char *, const char *> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto &[entity, plain] : entities)
        for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::string(plain).size())
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

// The raw text a "?source=1" page holds: the "source user" cell, "<br>" as CRLF, unescaped.
inline std::string sourceCellText(const std::string &html)
{
    // The match is lazy and dot matches newlines, so the first cell ends at its first "</td>" even
    // across lines.
    static const QRegularExpression cell(QStringLiteral("<td class=\"source user\">(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = cell.match(QString::fromStdString(html));
    if (!m.hasMatch())
        return "<no source cell>";
    // "<br>" becomes CRLF before unescaping, so an escaped "&lt;br&gt;" in the message stays a
    // literal "<br>" rather than a line break.
    return unescape(m.captured(1).replace(QStringLiteral("<br>"), QStringLiteral("\r\n")).toStdString());
}

} // namespace brindle::groupsim::testing
