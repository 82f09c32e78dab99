// brindle: the desktop program.

#include "app/desktop/desktop_program.h"
#include "common/pacing.h"
#include "platform/browser/browser_environment.h"
#include "platform/shell/shell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using namespace brindle;
    prepareBrowserEnvironment();
    QApplication app(argc, argv);
    // Demonstrations against the simulated service may scale the program's fixed waits.
    bool scaled = false;
    const double pacing = qEnvironmentVariable("BRINDLE_PACING").toDouble(&scaled);
    if (scaled && pacing >= 0)
        currentPacing() = Pacing::scaled(pacing);
    DesktopShell shell;
    DesktopProgram program(shell);
    return program.run();
}
