/*
 * Builds the addresses of the maker's pages and the two mailboxes from the host in
 * hosts::MAKER_SITE. It also builds the mailto URLs for problem reports and suggestions, whose
 * subjects carry the program version from programVersionText().
 */
#include "ui/maker_links.h"

#include "common/service_hosts.h"
#include "settings/store/program_settings.h"


namespace brindle {

namespace {

QString makerDomain()
{
    QString domain = QLatin1String(hosts::MAKER_SITE);
    if (domain.startsWith(QLatin1String("www.")))
        domain.remove(0, 4);
    return domain;
}

QString makerPage(const QString &page)
{
    return QStringLiteral("http://") + QLatin1String(hosts::MAKER_SITE) + QLatin1Char('/') + page;
}

QUrl mail(const QString &mailbox, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mailbox);
    // Every character but the unreserved ones encoded: "&", "=", "#" and line breaks
    // of the text stay part of it.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                     + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                 QUrl::StrictMode);
    return url;
}

} // namespace

QString programPageAddress()
{
    return makerPage(QStringLiteral("brindle.html"));
}

QString productsPageAddress()
{
    return makerPage(QStringLiteral("products.html"));
}

QString problemReportMailbox()
{
    return QStringLiteral("bugs@") + makerDomain();
}

QString supportMailbox()
{
    return QStringLiteral("support@") + makerDomain();
}

QUrl problemReportMail(const QString &description)
{
    return mail(problemReportMailbox(), QStringLiteral("Brindle %1 - Problem Report").arg(programVersionText()),
                description);
}

QUrl suggestionMail(const QString &wish)
{
    return mail(supportMailbox(), QStringLiteral("Brindle %1 - Suggestion").arg(programVersionText()), wish);
}

} // namespace brindle
