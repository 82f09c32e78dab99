/*
 * Implements ToolCommands so that each command only shows an information box over owner.
 * notAvailableText builds the sentence from the function's name, and tell shows it.
 */
#include "ui/tool_commands.h"

#include "ui/common_dialog.h"

namespace brindle {

QString UnavailableToolCommands::notAvailableText(const QString &function)
{
    // Example: "The help" gives "The help is not available yet in this version of Brindle."
    return function + QStringLiteral(" is not available yet in this version of Brindle.");
}

void UnavailableToolCommands::tell(QWidget *owner, const QString &function)
{
    showMessageBox(owner, notAvailableText(function), MessageKind::Information);
}

bool UnavailableToolCommands::showOptions(QWidget *owner, DownloadOptions &)
{
    tell(owner, QStringLiteral("The options dialog"));
    // False tells the main window that no new values were stored, so it does not read the options
    // again.
    return false;
}

void UnavailableToolCommands::showGroupNameManager(QWidget *owner)
{
    tell(owner, QStringLiteral("The group name manager"));
}

void UnavailableToolCommands::exportConfiguration(QWidget *owner, BusyIndicator &)
{
    tell(owner, QStringLiteral("Exporting the configuration"));
}

void UnavailableToolCommands::importConfiguration(QWidget *owner, BusyIndicator &)
{
    tell(owner, QStringLiteral("Importing a configuration"));
}

void UnavailableToolCommands::checkForUpdates(QWidget *owner)
{
    tell(owner, QStringLiteral("The update check"));
}

void UnavailableToolCommands::showHelp(QWidget *owner)
{
    tell(owner, QStringLiteral("The help"));
}

} // namespace brindle
