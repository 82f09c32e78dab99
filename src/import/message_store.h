#pragma once

#include "import/import_report.h"
#include "platform/files/safe_path.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

namespace brindle {

// A group's message folder as an import fills it: numbered mail files
// ("0000042.eml"), never replacing what is there. Knows the numbers the folder
// already holds, under any of the archive's message file names, and the bytes of
// every message in it, so that a message imported before is recognised.
class MessageStore {
public:
    explicit MessageStore(SafePath folder);

    // Stores the mail as message number. Unchanged when that number already holds
    // these bytes; Conflict when it holds another message (under any name).
    ImportOutcome store(int number, const QByteArray &mail, QString *problem);
    // True when some message of the folder has exactly these bytes.
    bool holds(const QByteArray &mail) const;
    // The highest message number the folder holds; 0 when none.
    int highestNumber() const;

    const SafePath &folder() const { return m_folder; }

private:
    SafePath m_folder;
    QMap<int, QString> m_names; // number -> file name
    QSet<QByteArray> m_digests;
};

} // namespace brindle
