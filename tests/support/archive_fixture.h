#pragma once

// Archives written the way brindle-cli writes them, from the simulated service's
// data, for the archive reader's tests.
#include "groupsim/group_pages.h"
#include "groupsim/sim_data.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace brindle::test {

enum class StoredAs {
    Mail,       // ".eml": the message source
    Page,       // ".html": the message page
    SourcePage, // ".html": the "?source=1" page
};

enum class Layout { Usual, Old }; // root/Messages/GROUP or root/GROUP/Messages

inline QString messagesFolder(const QString &root, const QString &group, Layout layout = Layout::Usual)
{
    return layout == Layout::Usual ? root + QStringLiteral("/Messages/") + group
                                   : root + QLatin1Char('/') + group + QStringLiteral("/Messages");
}

inline QString storedName(int number, StoredAs as, const QString &prefix = QString())
{
    return prefix + QStringLiteral("%1.%2").arg(number, 7, 10, QLatin1Char('0'))
        .arg(as == StoredAs::Mail ? QStringLiteral("eml") : QStringLiteral("html"));
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray storedText(const groupsim::SimGroup &group, const groupsim::SimMessage &message, StoredAs as)
{
    if (as == StoredAs::Mail)
        return QByteArray::fromStdString(message.raw);
    return QByteArray::fromStdString(groupsim::pages::message(group, message, as == StoredAs::SourcePage));
}

// Every message of the group, as brindle-cli stores it in that format and layout.
inline bool writeGroup(const QString &root, const groupsim::SimGroup &group, StoredAs as, Layout layout = Layout::Usual)
{
    const QString folder = messagesFolder(root, QString::fromStdString(group.name), layout);
    for (const auto &[number, message] : group.messages) {
        if (!writeBytes(folder + QLatin1Char('/') + storedName(number, as), storedText(group, message, as)))
            return false;
    }
    return true;
}

} // namespace brindle::test
