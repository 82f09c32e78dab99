/*
 * Switches the browser engine's sandbox off when running as root, unless
 * QTWEBENGINE_DISABLE_SANDBOX already holds a value.
 */
#include "platform/browser/browser_environment.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace brindle {

void prepareBrowserEnvironment()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
}

} // namespace brindle
