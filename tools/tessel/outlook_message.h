#pragma once

#include "mail_content.h"
#include "property_set.h"

#include <QList>

namespace brindle::tessel {

// A mail as the objects of an Outlook message: the message's own properties, one
// property set per recipient and one per attachment (attached by value).
struct OutlookMessage {
    PropertySet message;
    QList<PropertySet> recipients;
    QList<PropertySet> attachments;

    static OutlookMessage fromMail(const MailContent &mail);
};

} // namespace brindle::tessel
