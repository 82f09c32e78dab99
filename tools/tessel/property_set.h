#pragma once

#include "property_ids.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brindle::tessel {

// The properties of one message, recipient or attachment object as a message file
// stores them: a property stream of 16-byte entries (fixed-size values inline) and
// one "__substg1.0_<tag>" stream per text or binary value.
class PropertySet {
public:
    struct ValueStream {
        QString name;
        QByteArray data;
    };

    void setInteger(PropertyId id, quint32 value);
    void setBoolean(PropertyId id, bool value);
    void setTime(PropertyId id, const QDateTime &time); // ignored when invalid
    void setText(PropertyId id, const QString &text);
    void setBinary(PropertyId id, const QByteArray &data);

    // The entries that follow the property stream's header, in the order set.
    QByteArray entries() const;
    QList<ValueStream> valueStreams() const;

    static QString streamName(PropertyId id, PropertyType type);

private:
    struct Property {
        PropertyId id;
        PropertyType type;
        quint64 fixedValue = 0;
        QByteArray streamData;
    };

    Property &slot(PropertyId id, PropertyType type);

    QList<Property> m_properties;
};

} // namespace brindle::tessel
