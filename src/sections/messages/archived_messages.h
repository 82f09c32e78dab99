#pragma once

#include "common/message_format.h"

#include <QSet>
#include <QString>

namespace brindle {

// Which of a group's messages the archive already holds in a format, for the
// "Skip previously downloaded files" option.
//
// A message file counts when its name is a message file name of the format (the
// number of at least 7 digits, with or without the date prefix in front) and it is a
// regular file that is not empty. Its content is trusted: a message file is only
// ever written whole, under the name of its number. In the ".msg" format a message
// counts when both its mail file and its message file are there.

// The message number a file name stands for in the format; -1 when it names none.
int archivedMessageNumber(const QString &fileName, MessageFormat format);

// The numbers of the group's messages that the archive below root holds in the
// format, in either layout (root/Messages/GROUP and root/GROUP/Messages).
QSet<int> archivedMessages(const QString &root, const QString &group, MessageFormat format);

} // namespace brindle
