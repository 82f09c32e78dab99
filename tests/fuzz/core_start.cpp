// The start of a fuzz target whose readers need QtCore only.
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    brindle::fuzz::prepareProcess();
    static int argc = 1;
    static char name[] = "brindle-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    return 0;
}
