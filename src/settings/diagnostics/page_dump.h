#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// Copies of fetched pages, written to the debug folder while debugging is on, so a
// failed download can be examined afterwards. A dump holds the page's lines, each
// ended by CRLF; an existing dump is overwritten. Nothing is ever written outside
// debugFolder(): a group or file name that is not a plain, portable name (empty,
// "." or "..", or holding "/", "\", ":", "*", "?", "<", ">", "|", '"' or a control
// character) writes nothing. The folders are made 0700 and the copies 0600. A copy
// that cannot be written is noted in the log; no caller needs a result.

// Site model dump: debugFolder() + group + "/" + fileName, missing folders created.
void dumpPage(bool debugFlag, const QString &group, const QString &text, const QString &fileName);

// Main-window dumps: debugFolder() + fileName. The flag is debugDownloads of the options.
void dumpText(bool debugDownloads, const QString &fileName, const QString &text);
void dumpLines(bool debugDownloads, const QString &fileName, const QStringList &lines);

// True when name can be used as one folder or file name of the debug folder.
bool isPlainDumpName(const QString &name);

} // namespace brindle
