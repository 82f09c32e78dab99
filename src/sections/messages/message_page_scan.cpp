/*
 * Reads a fetched message page for things to collect: group names in addresses of the group mail
 * domain, whether the page is a sign-in form, and which of its links to keep. Each function works
 * on the text it is given and keeps no state between calls.
 */
#include "sections/messages/message_page_scan.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/http/transfer_rule.h"

#include <QRegularExpression>

namespace brindle {

namespace {

QString ownGroupName(QString name)
{
    static const QStringList roles = {
        QStringLiteral("-UNSUBSCRIBE"), QStringLiteral("-SUBSCRIBE"),
        QStringLiteral("-OWNER"), QStringLiteral("-MODERATOR"),
    };
    const QString upper = name.toUpper();
    for (const QString &role : roles) {
        if (upper.contains(role))
            return name.left(name.lastIndexOf(QLatin1Char('-')));
    }
    return name;
}

} // namespace

void groupNamesMentionedIn(const QString &html, QStringList &names)
{
    // The domain's dots are left as they are: they match any character.
    static const QRegularExpression address(
        QStringLiteral("[_a-zA-Z\\d\\-\\.]+@") + QLatin1String(hosts::GROUP_MAIL_DOMAIN),
        QRegularExpression::DotMatchesEverythingOption);
    if (!address.isValid()) {
        log(QStringLiteral("Exception in TYahooAttachmentDownload.GetValidYahooGroupNamesFrom"));
        return;
    }
    auto matches = address.globalMatch(trim(html));
    while (matches.hasNext()) {
        const QString found = matches.next().captured(0);
        // The local part before the last "@" is trimmed and stripped of a role suffix, and an
        // empty result is dropped.
        const QString name = ownGroupName(trim(found.left(found.lastIndexOf(QLatin1Char('@')))));
        if (!name.isEmpty())
            names.append(name);
    }
}

bool isSignInPage(const QString &html)
{
    // Delegates to holdsSignInForm, which gets the page as UTF-8 bytes.
    return holdsSignInForm(html.toUtf8());
}

QStringList grabbedUrls(const QStringList &links, const QStringList &ignoredSites)
{
    QStringList kept;
    for (const QString &link : links) {
        if (link.startsWith(QLatin1Char('/')) || link.startsWith(QStringLiteral("mailto"), Qt::CaseInsensitive))
            continue;
        const bool ignored = std::any_of(ignoredSites.begin(), ignoredSites.end(), [&](const QString &site) {
            // An empty entry is skipped, because every link contains the empty string and would
            // otherwise be ignored.
            return !site.isEmpty() && link.contains(site, Qt::CaseInsensitive);
        });
        if (!ignored)
            kept.append(link);
    }
    return kept;
}

} // namespace brindle
