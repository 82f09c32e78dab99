/*
 * Finds the message numbers a group's archive already holds by listing the group's message folders
 * in both layouts and reading the numbers from the file names. numberBefore takes a 7-to-9-digit
 * number right before the extension, after an optional part ending in "_". numbersIn counts only
 * non-empty files. numbersInFolder chooses the extensions by format, and archivedMessages unites
 * the two layouts.
 */
#include "sections/messages/archived_messages.h"

#include "platform/files/folder_listing.h"
#include "sections/messages/message_files.h"

#include <QRegularExpression>

namespace brindle {

namespace {

// The date prefix always ends with "_", so the number is what follows the last one.
int numberBefore(const QString &fileName, QLatin1StringView extension)
{
    // The greedy ".*_" places the number after the last underscore. For example,
    // "2004_03_05_0001234.eml" gives 1234. A 6- or 10-digit number, or an extension of a different
    // case, gives -1.
    static const QRegularExpression pattern(QStringLiteral("^(?:.*_)?(\\d{7,9})\\.([A-Za-z]+)$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch() || match.captured(2) != extension)
        return -1;
    const int number = match.captured(1).toInt();
    // An all-zero number such as "0000000" reads as 0 and gives -1.
    return number > 0 ? number : -1;
}

QSet<int> numbersIn(const QString &folder, QLatin1StringView extension)
{
    QSet<int> numbers;
    for (const FolderEntry &entry : listFolder(folder)) {
        if (entry.kind != FolderEntry::Kind::File || entry.size <= 0)
            continue;
        const int number = numberBefore(entry.name, extension);
        if (number > 0)
            numbers.insert(number);
    }
    return numbers;
}

QSet<int> numbersInFolder(const QString &folder, MessageFormat format)
{
    if (format == MessageFormat::Html)
        return numbersIn(folder, QLatin1StringView("html"));
    QSet<int> numbers = numbersIn(folder, QLatin1StringView("eml"));
    // In the .msg format both files must be there: a number with only its .eml file is dropped by
    // the intersection.
    if (format == MessageFormat::OutlookMsg)
        numbers.intersect(numbersIn(folder, QLatin1StringView("msg")));
    return numbers;
}

} // namespace

int archivedMessageNumber(const QString &fileName, MessageFormat format)
{
    switch (format) {
    case MessageFormat::Html:
        return numberBefore(fileName, QLatin1StringView("html"));
    case MessageFormat::OutlookMsg:
        return numberBefore(fileName, QLatin1StringView("msg"));
    case MessageFormat::OutlookExpress:
    case MessageFormat::Thunderbird:
    case MessageFormat::WindowsMail:
        break;
    }
    // Outlook Express, Thunderbird and Windows Mail all store ".eml" files.
    return numberBefore(fileName, QLatin1StringView("eml"));
}

QSet<int> archivedMessages(const QString &root, const QString &group, MessageFormat format)
{
    QSet<int> numbers;
    // Both layouts are read and united, so a number found in either counts once. A folder path
    // that is not valid is skipped.
    for (const bool oldLayout : {false, true}) {
        const SafePath folder = messageFolder(root, group, oldLayout);
        if (folder.isValid())
            numbers.unite(numbersInFolder(folder.path(), format));
    }
    return numbers;
}

} // namespace brindle
