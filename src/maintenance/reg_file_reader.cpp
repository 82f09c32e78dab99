/*
 * Reads a REGEDIT4 text into the registry. The text is split into trimmed lines and must start,
 * after blank and ';' lines, with exactly "REGEDIT4". Lines ending in a backslash are joined into
 * entries. Each entry is either a [root\path] line, which sets the current key, or a "name"= or @=
 * line, which writes a value under that key. The first entry that fails ends the read with an
 * error, and values already written stay in the registry. Only keys below HKEY_CURRENT_USER are
 * opened; other roots are recognised but refused.
 */
#include "maintenance/reg_file_reader.h"

#include "platform/registry/registry.h"

#include <QList>
#include <QStringDecoder>

#include <optional>

namespace brindle {

namespace {

// Roots that make a key line well formed; every root except HKEY_CURRENT_USER then fails with
// "Unable to open registry key".
const char *const kRoots[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// Valid UTF-8 is decoded as such; anything else is taken as Latin-1, one character per byte, so no
// byte is lost.
QString textOf(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

qsizetype skipBlanks(const QByteArray &line, qsizetype at)
{
    while (at < line.size() && isBlank(line.at(at)))
        ++at;
    return at;
}

// One entry of the file: a line, joined with the lines it continues on.
struct Entry {
    QByteArray text;
    int lineNumber = 0;
};

// The text between line[start] (a double quote) and the next unescaped one, with
// the escapes undone; end receives the index after the closing quote.
std::optional<QByteArray> quoted(const QByteArray &line, qsizetype start, qsizetype &end)
{
    QByteArray text;
    for (qsizetype at = start + 1; at < line.size(); ++at) {
        const char c = line.at(at);
        if (c == '"') {
            end = at + 1;
            return text;
        }
        if (c == '\\') {
            if (++at >= line.size())
                return std::nullopt;
        }
        text += line.at(at);
    }
    return std::nullopt;
}

std::optional<RegistryValue> stringData(const QByteArray &data)
{
    qsizetype end = 0;
    const auto text = quoted(data, 0, end);
    // The whole data must be one quoted string; text after the closing quote is a syntax error.
    if (!text || end != data.size())
        return std::nullopt;
    return RegistryValue::fromString(textOf(*text));
}

std::optional<RegistryValue> dwordData(const QByteArray &data)
{
    // Starts right after "dword" and allows blanks before the colon. For example, "dword:0000002a"
    // gives 42.
    const qsizetype colon = skipBlanks(data, 5);
    if (colon >= data.size() || data.at(colon) != ':')
        return std::nullopt;
    const QByteArray digits = data.mid(colon + 1).trimmed();
    // At most eight hex digits, so the value always fits 32 bits.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    for (const char c : digits) {
        if (!isHexDigit(c))
            return std::nullopt;
    }
    return RegistryValue::fromDword(digits.toUInt(nullptr, 16));
}

// Any non-hex character separates bytes, so the commas, blanks and backslashes of joined lines are
// all skipped. For example, "0a, f" gives 0x0a 0x0f.
std::optional<QByteArray> byteList(const QByteArray &text)
{
    QByteArray bytes;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!isHexDigit(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && isHexDigit(text.at(end)))
            ++end;
        if (end - at > 2)
            return std::nullopt; // no byte has three digits
        bytes += char(text.mid(at, end - at).toUInt(nullptr, 16));
        at = end;
    }
    return bytes;
}

std::optional<RegistryValue> hexData(const QByteArray &data)
{
    RegistryType type = RegistryType::Binary;
    // Starts right after "hex". An optional "(n)" gives the type as a decimal number; "hex(7):"
    // makes type 7, and a plain "hex:" is Binary.
    qsizetype at = skipBlanks(data, 3);
    if (at < data.size() && data.at(at) == '(') {
        const qsizetype close = data.indexOf(')', at);
        bool ok = false;
        // A missing ')' leaves ok false, so the value is rejected.
        const uint number = close < 0 ? 0 : data.mid(at + 1, close - at - 1).toUInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        type = RegistryType(number);
        at = skipBlanks(data, close + 1);
    }
    if (at >= data.size() || data.at(at) != ':')
        return std::nullopt;
    const auto bytes = byteList(data.mid(at + 1));
    if (!bytes)
        return std::nullopt;
    return RegistryValue{type, *bytes};
}

std::optional<RegistryValue> valueData(const QByteArray &data)
{
    // The prefixes are matched case-insensitively, so "DWORD:" and "Hex:" are accepted; the string
    // test needs no case change.
    const QByteArray lower = data.toLower();
    if (data.startsWith('"'))
        return stringData(data);
    if (lower.startsWith("dword"))
        return dwordData(data);
    if (lower.startsWith("hex"))
        return hexData(data);
    return std::nullopt;
}

class RegFileReader {
public:
    RegFileReader(Registry &registry, QString fileName) : m_registry(registry), m_fileName(std::move(fileName)) {}

    RegFileImport read(const QByteArray &text)
    {
        splitLines(text);
        if (!findHeader())
            return stop(QStringLiteral("Bad file format.  Missing REGEDIT4 in first line."));
        while (const auto entry = nextEntry()) {
            // Blank and ';' entries are skipped here, which also guarantees readEntry a non-empty
            // text.
            if (entry->text.isEmpty() || entry->text.startsWith(';'))
                continue;
            if (const QString error = readEntry(*entry); !error.isEmpty())
                return stop(error);
        }
        m_result.ok = true;
        return m_result;
    }

private:
    void splitLines(const QByteArray &text)
    {
        // trimmed() removes the CR of CR LF ends along with any surrounding blanks; because it
        // also strips a continued line's leading blanks, they are not carried into the join.
        m_lines = text.split('\n');
        for (QByteArray &line : m_lines)
            line = line.trimmed();
    }

    bool findHeader()
    {
        while (m_next < m_lines.size() && (m_lines.at(m_next).isEmpty() || m_lines.at(m_next).startsWith(';')))
            ++m_next;
        // The match is exact and case-sensitive after trimming.
        return m_next < m_lines.size() && m_lines.at(m_next++) == "REGEDIT4";
    }

    std::optional<Entry> nextEntry()
    {
        if (m_next >= m_lines.size())
            return std::nullopt;
        // lineNumber is 1-based and names the entry's first line, which syntax errors report.
        Entry entry{m_lines.at(m_next), int(m_next) + 1};
        ++m_next;
        while (entry.text.endsWith('\\')) {
            entry.text.chop(1);
            // A backslash on the last line is just dropped.
            if (m_next < m_lines.size())
                entry.text += m_lines.at(m_next++);
        }
        return entry;
    }

    QString readEntry(const Entry &entry)
    {
        const char first = entry.text.at(0);
        if (first == '[')
            return openKey(entry);
        if (first == '"' || first == '@')
            return writeValue(entry);
        return syntaxError(entry);
    }

    QString openKey(const Entry &entry)
    {
        const QByteArray &line = entry.text;
        if (!line.endsWith(']') || line.size() < 2)
            return syntaxError(entry);
        // "[HKEY_CURRENT_USER\Software\Brindle2]" gives root HKEY_CURRENT_USER and path
        // Software\Brindle2; "[HKEY_CURRENT_USER]" has an empty path and is a syntax error.
        const QByteArray inside = line.mid(1, line.size() - 2);
        const qsizetype slash = inside.indexOf('\\');
        const QByteArray root = slash < 0 ? inside : inside.left(slash);
        const QString path = slash < 0 ? QString() : textOf(inside.mid(slash + 1));
        if (path.isEmpty() || !isRoot(root))
            return syntaxError(entry);
        if (root != "HKEY_CURRENT_USER" || !m_registry.createKey(path))
            return QStringLiteral("Unable to open registry key %1").arg(textOf(inside));
        // Set only after the key exists, so later values go under a key that was created.
        m_key = path;
        return {};
    }

    QString writeValue(const Entry &entry)
    {
        const QByteArray &line = entry.text;
        QByteArray name;
        // For "@", the name stays empty (the default value) and scanning starts after the '@'.
        qsizetype at = 1;
        if (line.at(0) == '"') {
            const auto text = quoted(line, 0, at);
            if (!text)
                return syntaxError(entry);
            name = *text;
        }
        at = skipBlanks(line, at);
        if (at >= line.size() || line.at(at) != '=')
            return syntaxError(entry);
        const auto value = valueData(line.mid(skipBlanks(line, at + 1)));
        if (!value)
            return syntaxError(entry);
        const QString valueName = textOf(name);
        // A value before any key line is written with m_key empty, to the root itself.
        if (!m_registry.write(m_key, valueName, *value))
            return QStringLiteral("Unable to set registry data for %1").arg(valueName);
        ++m_result.valuesWritten;
        return {};
    }

    static bool isRoot(const QByteArray &name)
    {
        for (const char *root : kRoots) {
            if (name == root)
                return true;
        }
        return false;
    }

    QString syntaxError(const Entry &entry) const
    {
        return QStringLiteral("Syntax error in reg file %1 at line %2").arg(m_fileName).arg(entry.lineNumber);
    }

    RegFileImport stop(const QString &error)
    {
        // valuesWritten keeps its count, so a failed import still reports what it wrote before
        // stopping.
        m_result.ok = false;
        m_result.error = error;
        return m_result;
    }

    Registry &m_registry;
    QString m_fileName;
    QList<QByteArray> m_lines;
    qsizetype m_next = 0;
    QString m_key; // below HKEY_CURRENT_USER; "" is the root itself
    RegFileImport m_result;
};

} // namespace

RegFileImport importRegFile(Registry &registry, const QByteArray &text, const QString &fileName)
{
    return RegFileReader(registry, fileName).read(text);
}

} // namespace brindle
