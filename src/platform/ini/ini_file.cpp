#include "platform/ini/ini_file.h"

#include "common/log.h"
#include "platform/files/atomic_file.h"

// Only the narrow-character parser is used; text is kept as UTF-8 throughout.
// The parser is instantiated here with our own name order, so its template
// bodies are compiled in this file.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QStringConverter>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

namespace {

constexpr int kMaxLength = 255;

QString folded(const char *utf8)
{
    return QString::fromUtf8(utf8).toCaseFolded();
}

// Section and key order of the parser: without regard to case, for every
// script. Plain ASCII, the usual case, never leaves the byte loop.
struct FoldedLess {
    bool operator()(const char *left, const char *right) const
    {
        for (; *left && *right; ++left, ++right) {
            const auto l = static_cast<unsigned char>(*left);
            const auto r = static_cast<unsigned char>(*right);
            if (l >= 0x80 || r >= 0x80)
                return QString::compare(folded(left), folded(right), Qt::CaseSensitive) < 0;
            const int diff = asciiLower(l) - asciiLower(r);
            if (diff != 0)
                return diff < 0;
        }
        return *right != 0;
    }

    static int asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
};

using Ini = CSimpleIniTempl<char, FoldedLess, SI_ConvertA<char>>;

std::unique_ptr<Ini> newIni()
{
    auto ini = std::make_unique<Ini>(/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ false);
    ini->SetSpaces(false);
    return ini;
}

// At most 255 characters; a character outside the basic plane is never split.
QString cutAt255(const QString &text)
{
    if (text.size() <= kMaxLength)
        return text;
    qsizetype units = 0;
    for (int characters = 0; units < text.size() && characters < kMaxLength; ++characters) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

// A line break inside a name or value would start a new line of the file, and the
// parser takes text up to a NUL only.
QString oneLineText(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString percentEscaped(QChar c)
{
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

// A section name as its line reads back: on one line, without the blanks at its ends
// (the parser drops them), and with "]", which would end the name early, escaped.
std::string sectionLine(const QString &name)
{
    return oneLineText(name).trimmed().replace(QLatin1Char(']'), percentEscaped(QLatin1Char(']'))).toStdString();
}

// A key as its line reads back: on one line, without the blanks at its ends, with "="
// (which would end the key) escaped, and a first "[", ";" or "#" (which would make the
// line a section or a comment) or byte order mark escaped.
std::string keyLine(const QString &name)
{
    QString key = oneLineText(name).trimmed().replace(QLatin1Char('='), percentEscaped(QLatin1Char('=')));
    // A byte order mark at the start of the file's first line would be dropped too.
    if (key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('#'))
        || key.startsWith(QChar(0xFEFF)))
        key.replace(0, 1, percentEscaped(key.front()));
    return key.toStdString();
}

std::optional<int> parseInteger(const QString &raw)
{
    QStringView text = QStringView(raw).trimmed();
    bool negative = false;
    QStringView digits = text;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    bool ok = false;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        const auto isHex = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        if (!std::all_of(digits.begin(), digits.end(), isHex))
            return std::nullopt;
        // Up to eight hex digits, read as a 32-bit pattern ("0xFFFFFFFF" is -1).
        const uint value = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty())
            return std::nullopt;
        return static_cast<int>(negative ? 0u - value : value);
    }
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The file's bytes as UTF-8 text for the parser. Files with a byte order mark
// may be UTF-16 or UTF-32; bytes that are no valid UTF-8 are taken as Latin-1,
// the way older files were written. Data with NUL bytes is not text.
bool decodeIniText(const QByteArray &raw, std::string &text)
{
    const auto encoding = QStringConverter::encodingForData(raw);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        const QString decoded = decoder(raw);
        if (decoder.hasError())
            return false;
        text = decoded.toStdString();
        return true;
    }
    if (raw.contains('\0'))
        return false;
    QStringDecoder utf8(QStringConverter::Utf8);
    QString decoded = utf8(raw);
    if (utf8.hasError())
        decoded = QString::fromLatin1(raw);
    text = decoded.toStdString();
    return true;
}

struct FileText {
    IniFile::LoadResult result = IniFile::LoadResult::NoFile;
    std::string text;
};

FileText readFileText(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {IniFile::LoadResult::Unreadable, {}};
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {IniFile::LoadResult::Unreadable, {}};
    FileText result{IniFile::LoadResult::Read, {}};
    if (!decodeIniText(raw, result.text))
        return {IniFile::LoadResult::NotText, {}};
    return result;
}

// A "[" line without its "]" would take in the lines up to the next "]" (and gain a
// line with every save); it names its section up to the line's end instead.
std::string withClosedSections(const std::string &text)
{
    std::string closed;
    closed.reserve(text.size());
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line(text.data() + start, end - start);
        closed.append(line);
        const std::string_view::size_type first = line.find_first_not_of(" \t\v\f");
        if (first != std::string_view::npos && line[first] == '[' && line.find(']', first) == std::string_view::npos)
            closed += ']';
        if (end == text.size())
            return closed;
        closed += text[end];
        start = end + 1;
    }
}

// Parses text into a fresh parser; text the parser refuses reads as empty.
std::unique_ptr<Ini> parseText(const std::string &text, bool &parsed)
{
    auto ini = newIni();
    parsed = ini->LoadData(withClosedSections(text)) >= 0;
    if (!parsed)
        ini = newIni();
    return ini;
}

struct Change {
    enum class Kind { Set, DeleteKey, EraseSection };
    Kind kind;
    std::string section;
    std::string key;
    std::string value;
};

void apply(Ini &ini, const Change &change)
{
    switch (change.kind) {
    case Change::Kind::Set:
        ini.SetValue(change.section.c_str(), change.key.c_str(), change.value.c_str());
        break;
    case Change::Kind::DeleteKey:
        ini.Delete(change.section.c_str(), change.key.c_str(), /*removeEmpty*/ false);
        break;
    case Change::Kind::EraseSection:
        ini.Delete(change.section.c_str(), nullptr);
        break;
    }
}

// Saves of all INI files of the program take turns, so the re-read, merge and
// replace of one file is never interleaved with another save of it.
std::mutex &saveMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool replaceFile(const QString &path, const std::string &text)
{
    QString error;
    if (AtomicFile::writeAll(path, QByteArray::fromStdString(text), FileAccess::Shared, &error))
        return true;
    log(error);
    return false;
}

bool isCanonicalNumber(const QString &key, int max, int &number)
{
    bool ok = false;
    number = key.toInt(&ok);
    return ok && number >= 1 && number <= max && key == QString::number(number);
}

} // namespace

struct IniFile::Impl {
    QString path;
    NameLimit limit = NameLimit::None;
    LoadResult loaded = LoadResult::NoFile;
    std::unique_ptr<Ini> data = newIni();
    std::vector<Change> pending;

    std::string section(const QString &name) const { return sectionLine(limit == NameLimit::Cut255 ? cutAt255(name) : name); }
    std::string key(const QString &name) const { return keyLine(limit == NameLimit::Cut255 ? cutAt255(name) : name); }

    void record(Change change)
    {
        apply(*data, change);
        if (!path.isEmpty())
            pending.push_back(std::move(change));
    }
};

IniFile::IniFile(const QString &path)
    : IniFile(path, NameLimit::None)
{
}

IniFile::IniFile(const QString &path, NameLimit limit)
    : m_d(std::make_unique<Impl>())
{
    m_d->limit = limit;
    m_d->path = limit == NameLimit::Cut255 ? cutAt255(path) : path;
    if (m_d->path.isEmpty())
        return;
    const FileText file = readFileText(m_d->path);
    m_d->loaded = file.result;
    if (file.result != LoadResult::Read)
        return;
    bool parsed = false;
    m_d->data = parseText(file.text, parsed);
    if (!parsed)
        m_d->loaded = LoadResult::NotText;
}

IniFile::~IniFile()
{
    if (m_d)
        save();
}

IniFile::IniFile(IniFile &&other) noexcept = default;

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini{QString()};
    bool parsed = false;
    ini.m_d->data = parseText(text.toStdString(), parsed);
    return ini;
}

const QString &IniFile::path() const
{
    return m_d->path;
}

IniFile::LoadResult IniFile::loaded() const
{
    return m_d->loaded;
}

bool IniFile::sectionExists(const QString &section) const
{
    return m_d->data->GetSection(m_d->section(section).c_str()) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return m_d->data->GetValue(m_d->section(section).c_str(), m_d->key(key).c_str(), nullptr) != nullptr;
}

QStringList IniFile::sections() const
{
    Ini::TNamesDepend names;
    m_d->data->GetAllSections(names);
    names.sort(Ini::Entry::LoadOrder());
    QStringList result;
    for (const auto &entry : names) {
        if (*entry.pItem)
            result.append(QString::fromUtf8(entry.pItem));
    }
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    Ini::TNamesDepend names;
    m_d->data->GetAllKeys(m_d->section(section).c_str(), names);
    names.sort(Ini::Entry::LoadOrder());
    QStringList result;
    for (const auto &entry : names)
        result.append(QString::fromUtf8(entry.pItem));
    return result;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const char *value = m_d->data->GetValue(m_d->section(section).c_str(), m_d->key(key).c_str(), nullptr);
    return value ? QString::fromUtf8(value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    return parseInteger(text).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::readStringList(const QString &section) const
{
    const int count = readInteger(section, QStringLiteral("Count"), 0);
    // Walk the keys that exist rather than 1..Count, so a damaged Count costs nothing.
    std::map<int, QString> entries;
    for (const QString &key : keys(section)) {
        int number = 0;
        if (isCanonicalNumber(key, count, number))
            entries.emplace(number, readString(section, key, QString()));
    }
    QStringList result;
    for (const auto &[number, entry] : entries)
        result.append(entry);
    return result;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    std::string name = m_d->key(key);
    if (name.empty())
        return; // a line "=value" reads back as no key at all
    // The parser drops the blanks at a value's ends, so they are not written either.
    m_d->record({Change::Kind::Set, m_d->section(section), std::move(name), oneLineText(cutAt255(value)).trimmed().toStdString()});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeStringList(const QString &section, const QStringList &entries)
{
    const int oldCount = readInteger(section, QStringLiteral("Count"), 0);
    for (const QString &key : keys(section)) {
        int number = 0;
        if (isCanonicalNumber(key, oldCount, number))
            deleteKey(section, key);
    }
    writeInteger(section, QStringLiteral("Count"), static_cast<int>(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        writeString(section, QString::number(i + 1), entries.at(i));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    m_d->record({Change::Kind::DeleteKey, m_d->section(section), m_d->key(key), {}});
}

void IniFile::eraseSection(const QString &section)
{
    m_d->record({Change::Kind::EraseSection, m_d->section(section), {}, {}});
}

QString IniFile::toText() const
{
    std::string text;
    m_d->data->Save(text);
    return QString::fromStdString(text);
}

bool IniFile::save()
{
    if (m_d->path.isEmpty())
        return false;
    if (m_d->pending.empty())
        return true;
    if (m_d->loaded == LoadResult::Unreadable)
        return false;

    std::lock_guard lock(saveMutex());
    const FileText current = readFileText(m_d->path);
    if (current.result == LoadResult::Unreadable)
        return false;
    bool parsed = false;
    auto merged = parseText(current.result == LoadResult::Read ? current.text : std::string(), parsed);
    for (const Change &change : m_d->pending)
        apply(*merged, change);

    std::string text;
    if (merged->Save(text) < 0 || !replaceFile(m_d->path, text))
        return false;
    m_d->data = std::move(merged);
    m_d->pending.clear();
    m_d->loaded = LoadResult::Read;
    return true;
}

RecordIniFile::RecordIniFile(const QString &path)
    : IniFile(path, NameLimit::Cut255)
{
}

} // namespace brindle
