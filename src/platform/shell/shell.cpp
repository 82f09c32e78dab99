#include "platform/shell/shell.h"

#include "common/log.h"
#include "platform/processes/processes.h"

#include <QDesktopServices>

namespace brindle {

void DesktopShell::open(const QUrl &target)
{
    if (!target.isValid()) {
        log(QStringLiteral("Not opened, not an address: ") + target.toString());
        return;
    }
    // Qt starts the desktop's opener with the descriptors this process has open.
    closeDescriptorsOnExec();
    if (!QDesktopServices::openUrl(target))
        log(QStringLiteral("The desktop could not open ") + target.toDisplayString());
}

} // namespace brindle
