#pragma once

#include "common/section.h"
#include "platform/http/transfer_rule.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QUrl;

namespace brindle {

// The hosts whose pages a run may read: the service's hosts that its section needs.
// A page whose final address (after redirects) lies outside is not the service's
// page, whatever it shows. Only http and https count; hosts compare whole, so
// "evilgroups.yahoo.com" or "groups.yahoo.com.evil.example" are outside.
class ServiceScope {
public:
    // Every section reads the group host and its regional forms (the adult
    // confirmation lives there too) and the login host; the file sections add the
    // hosts they take their pages from.
    static ServiceScope forSection(Section section);
    // Exactly these hosts (test sites and the like).
    static ServiceScope ofHosts(const QStringList &hosts);

    bool allows(const QUrl &address) const;
    bool allows(const QString &address) const;

    // The hosts, sorted, lower case.
    QStringList hosts() const;
    // The hosts as a limit for transfers outside the browser: every host but the
    // login host, which a file or a picture never comes from (a transfer that gets
    // there was asked to sign in).
    TransferHosts transferHosts() const;

private:
    void addHost(const QString &host);
    // The host and its regional forms ("uk." + host and so on).
    void addWithRegionalForms(const char *host);

    QSet<QString> m_hosts;
};

} // namespace brindle
