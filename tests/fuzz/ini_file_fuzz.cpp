// The INI reader and writer: any text is read; a value written under a section and a
// key (all three from outside: record keys are names from pages) adds at most that
// one section, the text written reads back with the same sections and keys (so no
// key or section appears on the way), and the value is found again under the same
// names. (keys() of a section name as the file holds it, with blanks or a "]", looks
// up the name's written form, so keys are not counted against the names before.) The input is the file's text,
// then section, key and value, separated by NUL bytes.
#include "fuzz/fuzz_support.h"
#include "platform/ini/ini_file.h"

using namespace brindle;

namespace {

struct Names {
    QStringList sections;
    QList<QStringList> keys;

    explicit Names(const IniFile &ini) : sections(ini.sections())
    {
        for (const QString &section : sections)
            keys.append(ini.keys(section));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList input = fuzz::parts(data, size, 4);
    const QString &section = input.at(1);
    const QString &key = input.at(2);
    const QString &value = input.at(3);
    IniFile ini = IniFile::fromText(input.at(0));
    const Names before(ini);

    ini.writeString(section, key, value);
    const Names written(ini);
    const QString text = ini.toText();
    const IniFile reread = IniFile::fromText(text);
    const Names read(reread);
    const QString detail = input.join(QStringLiteral(" | ")) + QStringLiteral("\n-> ") + text;
    fuzz::require(written.sections.size() <= before.sections.size() + 1, "writing a value adds at most its section", detail);
    fuzz::require(read.sections == written.sections, "the sections read back as written", detail);
    fuzz::require(read.keys == written.keys, "the keys read back as written", detail);
    fuzz::require(reread.readString(section, key, QStringLiteral("none")) == ini.readString(section, key, QStringLiteral("none")),
                  "the value is found again under its names", detail);
    return 0;
}
