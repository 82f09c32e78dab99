/*
 * Builds the HTML strings of the simulated pages: escaping, message text and raw sources turned
 * into HTML, sign-in and error pages, and htmlPage, the frame that puts a header link to the group
 * host above a body. The text these functions place in a page goes through htmlEscape, while a
 * body handed to htmlPage is inserted as it is. loginPage, interstitialPage and errorPage each
 * build their body and pass it through htmlPage.
 */
#include "groupsim/html_page.h"

#include "common/service_hosts.h"
#include "groupsim/sim_http.h"

#include <QRegularExpression>
#include <QString>

namespace brindle::groupsim {

std::string htmlEscape(const std::string &text)
{
    std::string out;
    // An eighth of the size is reserved for the extra characters of the entities.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // The attributes written in these pages are double-quoted, which matches the characters
        // escaped here.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string sourceCellHtml(const std::string &raw)
{
    std::string out;
    out.reserve(raw.size() + raw.size() / 10);
    std::size_t start = 0;
    while (true) {
        // Only CRLF splits lines: a lone "\n" stays inside its line; "a\r\nb" gives "a<br>b", and
        // a trailing CRLF leaves the result ending in "<br>".
        const std::size_t end = raw.find("\r\n", start);
        out += htmlEscape(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        out += "<br>";
        start = end + 2;
    }
    return out;
}

static std::string linkAddresses(const std::string &escapedLine)
{
    // thread_local gives each server thread its own compiled pattern. The match runs on escaped
    // text, so it stops at spaces, '<', '>' and '"', and its last character cannot be one of . , ;
    // : ! ? ), which leaves a sentence's closing punctuation outside the link.
    thread_local const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"]+[^\\s<>\".,;:!?)]"));
    const QString line = QString::fromStdString(escapedLine);
    QString out;
    qsizetype last = 0;
    for (auto it = address.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        out += line.mid(last, m.capturedStart() - last);
        // The matched text, already escaped, fills both the href and the link text, so an "&amp;"
        // in it stays an entity.
        out += QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(m.captured());
        last = m.capturedEnd();
    }
    out += line.mid(last);
    return out.toStdString();
}

std::string textToHtml(const std::string &text)
{
    std::string out;
    std::size_t start = 0;
    // The <= test gives text ending in "\n" a final empty line; a trailing CR is dropped from each
    // line, so "a\r\nb" becomes "a<br>\nb".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out += linkAddresses(htmlEscape(line));
        if (last)
            break;
        out += "<br>\n";
        start = end + 1;
    }
    return out;
}

std::string htmlPage(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
        + "</title></head>\n<body>\n<div id=\"ygrp-hd\"><a href=\"http://" + hosts::GROUP_HOST
        + "/\">Yahoo! Groups</a></div>\n" + body + "\n</body></html>\n";
}

std::string loginFormHtml(const std::string &done, const std::string &error)
{
    std::string form;
    if (!error.empty())
        form += "<div class=\"yregertxt\">" + htmlEscape(error) + "</div>\n";
    // The form posts to the login host's /config/login, carrying done in the hidden ".done" field,
    // escaped for the attribute.
    form += "<form method=\"post\" action=\"http://" + std::string(hosts::LOGIN_HOST)
        + "/config/login\" name=\"login_form\">\n"
          "<input type=\"hidden\" name=\".tries\" value=\"1\">\n"
          "<input type=\"hidden\" name=\".src\" value=\"ygrp\">\n"
          "<input type=\"hidden\" name=\".intl\" value=\"us\">\n"
          "<input type=\"hidden\" name=\".done\" value=\"" + htmlEscape(done) + "\">\n"
          "<label>Yahoo! ID: <input type=\"text\" name=\"login\" size=\"17\" value=\"\"></label><br>\n"
          "<label>Password: <input type=\"password\" name=\"passwd\" size=\"17\" value=\"\"></label><br>\n"
          "<label><input type=\"checkbox\" name=\".persistent\" value=\"y\"> Keep me signed in</label><br>\n"
          "<input type=\"submit\" name=\".save\" value=\"Sign In\">\n"
          "</form>\n";
    return form;
}

std::string loginPage(const std::string &done, const std::string &error)
{
    return htmlPage("Sign in to Yahoo!", "<h2>Sign in to Yahoo!</h2>\n" + loginFormHtml(done, error));
}

std::string interstitialPage(const std::string &path)
{
    // The percent-encoded path is HTML-escaped as well, since it sits in a double-quoted href.
    return htmlPage("Yahoo! Groups", "<div class=\"interstitial\"><p>A word from our sponsors.</p>\n<p><a href=\""
                        + htmlEscape(urlEncode(path, "/")) + "\">Continue to the page</a></p></div>");
}

std::string errorPage(int status, const std::string &text)
{
    return htmlPage("Error " + std::to_string(status), "<h2>Error " + std::to_string(status) + "</h2>\n<p>"
                        + htmlEscape(text) + "</p>");
}

} // namespace brindle::groupsim
