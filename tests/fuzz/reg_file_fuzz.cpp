// The REGEDIT4 reader, into a fresh settings store each time: any file is read up to
// its first error, which it names; what it wrote before stays.
#include "fuzz/fuzz_support.h"
#include "maintenance/reg_file_reader.h"
#include "platform/registry/registry.h"

#include <QFile>

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::scratchFolder() + QStringLiteral("/registry.sqlite3");
    {
        Registry registry(file);
        const RegFileImport imported = importRegFile(registry, fuzz::bytes(data, size), QStringLiteral("settings.reg"));
        fuzz::require(imported.ok == imported.error.isEmpty(), "an import succeeds, or says why it stopped", imported.error);
        fuzz::require(imported.valuesWritten >= 0, "a count of values", imported.error);
    }
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    return 0;
}
