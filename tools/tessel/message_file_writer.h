#pragma once

#include "outlook_message.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle::tessel {

// Lays an OutlookMessage out as an Outlook message file: a compound file (written
// with libgsf) whose root holds the message's property stream and value streams,
// one "__recip_version1.0_#N" storage per recipient, one "__attach_version1.0_#N"
// storage per attachment and the named-property storage "__nameid_version1.0".
class MessageFileWriter {
public:
    // The file's bytes, built in memory; nullopt with the reason in *error when the
    // compound file library fails.
    static std::optional<QByteArray> write(const OutlookMessage &message, QString *error);
};

} // namespace brindle::tessel
