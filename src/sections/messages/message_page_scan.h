#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// Group names mentioned in a page as mail addresses of the group mail domain
// ("name@" + GROUP_MAIL_DOMAIN); "-owner", "-moderator", "-subscribe" and
// "-unsubscribe" addresses give the group's own name. Duplicates are kept.
void groupNamesMentionedIn(const QString &html, QStringList &names);

// Whether the page asks for a sign-in (it holds a password field): the service
// shows its sign-in form in place of a page when the session has ended.
bool isSignInPage(const QString &html);

// The web addresses among a page's links worth keeping: every link except those
// starting with "/" or "mailto" and those containing an entry of ignoredSites
// (both without regard to case).
QStringList grabbedUrls(const QStringList &links, const QStringList &ignoredSites);

} // namespace brindle
