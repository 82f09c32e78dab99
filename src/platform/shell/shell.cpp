#include "platform/shell/shell.h"

#include "common/log.h"

#include <QDesktopServices>

namespace brindle {

void DesktopShell::open(const QUrl &target)
{
    if (!target.isValid()) {
        log(QStringLiteral("Not opened, not an address: ") + target.toString());
        return;
    }
    if (!QDesktopServices::openUrl(target))
        log(QStringLiteral("The desktop could not open ") + target.toDisplayString());
}

} // namespace brindle
