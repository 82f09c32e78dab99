/*
 * Collects the typed MAPI properties of one object and serialises them. entries gives the 16-byte
 * entries of a property stream, and valueStreams gives the separate streams for string and binary
 * values. Every setter goes through slot, so each id appears once and keeps the position where it
 * was first set.
 */
#include "property_set.h"

#include <QStringEncoder>
#include <QtEndian>

namespace brindle::tessel {

namespace {

// Readable and writable, as Outlook marks what it writes itself.
constexpr quint32 propertyFlags = 0x00000002 | 0x00000004;

// Seconds from 1601-01-01 (FILETIME's epoch) to 1970-01-01.
constexpr qint64 fileTimeEpochOffset = 11644473600LL;

quint32 tagOf(PropertyId id, PropertyType type)
{
    // The id goes in the high 16 bits and the type in the low 16 bits.
    return (quint32(id) << 16) | quint32(type);
}

bool storedInStream(PropertyType type)
{
    return type == PropertyType::Unicode || type == PropertyType::Binary;
}

void appendLittleEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

QByteArray utf16LittleEndian(const QString &text)
{
    // No byte-order mark and no terminating null are produced.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace

PropertySet::Property &PropertySet::slot(PropertyId id, PropertyType type)
{
    // Setting an id again replaces its type and value in place and keeps its first position. The
    // returned reference is valid only until the next append.
    for (Property &property : m_properties) {
        if (property.id == id) {
            property = Property{id, type, 0, {}};
            return property;
        }
    }
    m_properties.append(Property{id, type, 0, {}});
    return m_properties.last();
}

void PropertySet::setInteger(PropertyId id, quint32 value)
{
    slot(id, PropertyType::Integer32).fixedValue = value;
}

void PropertySet::setBoolean(PropertyId id, bool value)
{
    slot(id, PropertyType::Boolean).fixedValue = value ? 1 : 0;
}

void PropertySet::setTime(PropertyId id, const QDateTime &time)
{
    // An invalid date or one before 1601 sets nothing and leaves any earlier value for that id
    // untouched.
    if (!time.isValid())
        return;
    const qint64 seconds = time.toSecsSinceEpoch() + fileTimeEpochOffset;
    if (seconds < 0)
        return;
    // Seconds become 100 ns ticks: 1970-01-01 is 11644473600 seconds, which gives
    // 116444736000000000 ticks.
    slot(id, PropertyType::Time).fixedValue = quint64(seconds) * 10'000'000ULL;
}

void PropertySet::setText(PropertyId id, const QString &text)
{
    slot(id, PropertyType::Unicode).streamData = utf16LittleEndian(text);
}

void PropertySet::setBinary(PropertyId id, const QByteArray &data)
{
    slot(id, PropertyType::Binary).streamData = data;
}

QByteArray PropertySet::entries() const
{
    QByteArray out;
    out.reserve(m_properties.size() * 16);
    for (const Property &property : m_properties) {
        appendLittleEndian32(out, tagOf(property.id, property.type));
        appendLittleEndian32(out, propertyFlags);
        // Stream types store the value's size and four zero bytes, while fixed types store their
        // value in 8 bytes, so each entry is 16 bytes.
        if (storedInStream(property.type)) {
            // A string's size counts the terminating null that its stream leaves out.
            const quint32 terminator = property.type == PropertyType::Unicode ? 2 : 0;
            // "Hi" is 4 bytes of UTF-16 and is recorded as 6.
            appendLittleEndian32(out, quint32(property.streamData.size()) + terminator);
            appendLittleEndian32(out, 0);
        } else {
            appendLittleEndian64(out, property.fixedValue);
        }
    }
    return out;
}

QList<PropertySet::ValueStream> PropertySet::valueStreams() const
{
    QList<ValueStream> streams;
    for (const Property &property : m_properties) {
        // Streams follow property order, one per string or binary property, even when its data is
        // empty.
        if (storedInStream(property.type))
            streams.append({streamName(property.id, property.type), property.streamData});
    }
    return streams;
}

QString PropertySet::streamName(PropertyId id, PropertyType type)
{
    // The prefix is followed by the tag as eight upper-case hex digits.
    return QStringLiteral("__substg1.0_") + QStringLiteral("%1").arg(tagOf(id, type), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace brindle::tessel
