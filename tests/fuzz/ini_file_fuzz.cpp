// The INI reader and writer: any text is read; a value written under a section and a
// key (all three from outside: record keys are names from pages) and read back adds no
// section and no key but its own, and the value is found again under the same names.
// What writing adds is judged against the same file saved without the write, as the
// save of a damaged file may read back otherwise than it was read. The input is the
// file's text, then section, key and value, separated by NUL bytes.
#include "fuzz/fuzz_support.h"
#include "platform/ini/ini_file.h"

#include <QSet>

using namespace brindle;

namespace {

// Every section, and every section with each of its keys, as the file lists them.
QSet<QString> namesOf(const IniFile &ini)
{
    QSet<QString> names;
    for (const QString &section : ini.sections()) {
        names.insert(section.toCaseFolded());
        for (const QString &key : ini.keys(section))
            names.insert(section.toCaseFolded() + QChar(0) + key.toCaseFolded());
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList input = fuzz::parts(data, size, 4);
    const QString &section = input.at(1);
    const QString &key = input.at(2);
    // A byte order mark inside the text changes a key's name when its line comes first
    // (the parser drops one at the start only): a known quirk of damaged files, left out.
    IniFile ini = IniFile::fromText(QString(input.at(0)).remove(QChar(0xFEFF)));
    const QSet<QString> before = namesOf(ini);
    const QSet<QString> saved = namesOf(IniFile::fromText(ini.toText()));

    ini.writeString(section, key, input.at(3));
    const QSet<QString> own = namesOf(ini) - before;
    const IniFile reread = IniFile::fromText(ini.toText());
    const QString detail = input.join(QStringLiteral(" | ")) + QStringLiteral("\n-> ") + ini.toText();
    fuzz::require((namesOf(reread) - saved - own).isEmpty(), "a value written and read back adds no other section or key",
                  detail);
    fuzz::require(reread.readString(section, key, QStringLiteral("none")) == ini.readString(section, key, QStringLiteral("none")),
                  "the value is found again under its names", detail);
    return 0;
}
