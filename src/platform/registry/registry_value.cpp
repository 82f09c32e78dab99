/*
 * Converts between typed values and the raw bytes the registry stores. The from functions build
 * the raw form of each type. The to functions read it back only when the type matches and return
 * nothing otherwise, so a value is never read as another type.
 */
#include "platform/registry/registry_value.h"

#include <QtEndian>

namespace brindle {

static QByteArray terminated(const QString &text)
{
    // For example, "ab" becomes the bytes 61 62 00, and "" becomes the single byte 00.
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    return bytes;
}

RegistryValue RegistryValue::fromString(const QString &text)
{
    return {RegistryType::String, terminated(text)};
}

RegistryValue RegistryValue::fromExpandString(const QString &text)
{
    return {RegistryType::ExpandString, terminated(text)};
}

RegistryValue RegistryValue::fromMultiString(const QStringList &texts)
{
    // Each text brings its own terminator, and one more zero byte closes the list. {"a","b"} gives
    // a\0b\0\0, and an empty list gives a single \0.
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += terminated(text);
    bytes.append('\0');
    return {RegistryType::MultiString, bytes};
}

RegistryValue RegistryValue::fromDword(std::uint32_t number)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(number, bytes.data());
    return {RegistryType::Dword, bytes};
}

RegistryValue RegistryValue::fromQword(std::uint64_t number)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(number, bytes.data());
    return {RegistryType::Qword, bytes};
}

RegistryValue RegistryValue::fromBinary(const QByteArray &bytes)
{
    return {RegistryType::Binary, bytes};
}

std::optional<QString> RegistryValue::toString() const
{
    if (!isString())
        return std::nullopt;
    const qsizetype end = data.indexOf('\0');
    // Data without any zero byte is read whole.
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

std::optional<QStringList> RegistryValue::toMultiString() const
{
    if (type != RegistryType::MultiString)
        return std::nullopt;
    QStringList texts;
    qsizetype start = 0;
    // Reading stops at the first empty text, so an empty text inside a list ends it: a\0\0b\0\0
    // reads as {"a"}. A last text without a terminator runs to the end of the data.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        if (end == start) // the closing empty text
            break;
        texts.append(QString::fromUtf8(data.mid(start, end - start)));
        start = end + 1;
    }
    return texts;
}

std::optional<std::uint32_t> RegistryValue::toDword() const
{
    // Any other length gives nothing. The bytes are least significant first, so 01 00 00 00 reads
    // as 1.
    if (type != RegistryType::Dword || data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<std::uint32_t>(data.constData());
}

std::optional<std::uint64_t> RegistryValue::toQword() const
{
    if (type != RegistryType::Qword || data.size() != 8)
        return std::nullopt;
    return qFromLittleEndian<std::uint64_t>(data.constData());
}

} // namespace brindle
