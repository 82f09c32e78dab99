/*
 * Builds the set of hosts a run may read and answers whether an address lies within it. forSection
 * starts from the group host with every regional prefix plus the login host, then adds the photo,
 * image and file-store hosts each section needs; ofHosts takes a given list. Hosts are stored
 * lower case in a set, so repeats collapse. allows tests the lower-cased host of a URL for exact
 * membership in that set. transferHosts splits the login host off for transfers outside the
 * browser.
 */
#include "site/model/service_scope.h"

#include "common/service_hosts.h"
#include "site/model/regional_prefixes.h"

#include <QUrl>

#include <algorithm>

namespace brindle {

ServiceScope ServiceScope::forSection(Section section)
{
    ServiceScope scope;
    scope.addWithRegionalForms(hosts::GROUP_HOST);
    scope.addHost(QLatin1String(hosts::LOGIN_HOST));
    switch (section) {
    case Section::Messages:
    case Section::Info:
        // Messages and Info need no host beyond the group and login hosts.
        break;
    case Section::Photos:
        scope.addWithRegionalForms(hosts::PHOTO_HOST);
        scope.addWithRegionalForms(hosts::PH_HOST);
        scope.addHost(QLatin1String(hosts::IMAGE_HOST));
        scope.addHost(QLatin1String(hosts::FILE_STORE_HOST));
        break;
    case Section::Attachments:
        scope.addHost(QLatin1String(hosts::IMAGE_HOST));
        break;
    case Section::Files:
        scope.addHost(QLatin1String(hosts::FILE_STORE_HOST));
        break;
    }
    return scope;
}

ServiceScope ServiceScope::ofHosts(const QStringList &hosts)
{
    ServiceScope scope;
    for (const QString &host : hosts)
        scope.addHost(host);
    return scope;
}

bool ServiceScope::allows(const QUrl &address) const
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    // Other schemes, such as file or ftp, are outside whatever their host.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Whole-host comparison: a host that merely contains or ends with a listed host is outside.
    return m_hosts.contains(address.host().toLower());
}

bool ServiceScope::allows(const QString &address) const
{
    // The browser shows its address decoded ("Old %26 Rare" for "Old%20%26%20Rare"):
    // blanks and the like in the path are no reason to doubt the host.
    return allows(QUrl(address, QUrl::TolerantMode));
}

QStringList ServiceScope::hosts() const
{
    QStringList sorted(m_hosts.begin(), m_hosts.end());
    // Sorted because the set gives no fixed order.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

TransferHosts ServiceScope::transferHosts() const
{
    const QString login = QLatin1String(hosts::LOGIN_HOST);
    QStringList allowed = hosts();
    allowed.removeAll(login);
    // The login host goes alone into the second list, apart from the allowed hosts.
    return TransferHosts(allowed, {login});
}

void ServiceScope::addHost(const QString &host)
{
    // Empty hosts are skipped, so an empty entry given to ofHosts adds nothing.
    if (!host.isEmpty())
        m_hosts.insert(host.toLower());
}

void ServiceScope::addWithRegionalForms(const char *host)
{
    const QString name = QLatin1String(host);
    addHost(name);
    const QStringList prefixes = QString::fromLatin1(kRegionalPrefixes).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Adds, for example, "uk." followed by the host; each prefix ends in its own dot, which joins
    // it to the host name.
    for (const QString &prefix : prefixes)
        addHost(prefix + name);
}

} // namespace brindle
