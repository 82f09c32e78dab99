// The start of a fuzz target whose readers need a QGuiApplication (Qt's text document),
// on the offscreen platform: no display.
#include "fuzz/fuzz_support.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    brindle::fuzz::prepareProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "brindle-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
    return 0;
}
