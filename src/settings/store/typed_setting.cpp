/*
 * Converts setting values between QVariant and the registry forms the SettingType table lists:
 * DWORDs for integers and booleans, strings, and 8-byte little-endian binaries for doubles, day
 * counts and currency. Dates and times share one day count from 30 December 1899. Its whole part
 * is the date and its fraction the time of day, so one stored double can be read as either.
 */
#include "settings/store/typed_setting.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace brindle {

namespace {

constexpr double kMsPerDay = 86400000.0;

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// The double's bits are copied unchanged and written little-endian, so the stored bytes do not
// depend on the host's byte order.
RegistryValue doubleValue(double number)
{
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return RegistryValue::fromBinary(bytes);
}

// Rejects values of another type or size, and NaN or infinity, so no caller gets a non-finite
// number.
std::optional<double> doubleOf(const RegistryValue &stored)
{
    if (stored.type != RegistryType::Binary || stored.data.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(stored.data.constData());
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> dayCountOf(const QVariant &value, SettingType type)
{
    // A QDateTime is checked before the type, so it keeps both date and time whether Date or Time
    // was asked for.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.isValid() ? std::optional(dayCountFromDateTime(when)) : std::nullopt;
    }
    if (type == SettingType::Time) {
        const QTime time = value.toTime();
        // A time alone gives only the fraction: 06:00 is 21600000 / 86400000 = 0.25.
        return time.isValid() ? std::optional(time.msecsSinceStartOfDay() / kMsPerDay) : std::nullopt;
    }
    const QDate date = value.toDate();
    // 1 January 1900 gives 2, since the count starts two days earlier.
    return date.isValid() ? std::optional(double(dayZero().daysTo(date))) : std::nullopt;
}

} // namespace

double dayCountFromDateTime(const QDateTime &when)
{
    // The date and time are taken as the QDateTime holds them. 31 December 1899 12:00 gives 1 +
    // 0.5 = 1.5.
    return double(dayZero().daysTo(when.date())) + when.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDate dateFromDayCount(double days)
{
    // Non-finite counts and those beyond ten million days read as an invalid date. Truncation goes
    // toward zero, so -1.5 gives day -1, 29 December 1899.
    if (!std::isfinite(days) || std::fabs(days) > 1e7)
        return {};
    return dayZero().addDays(qint64(std::trunc(days)));
}

QTime timeFromDayCount(double days)
{
    // The fraction is taken unsigned: -1.25 gives 0.25, 06:00.
    const double fraction = std::fabs(days - std::trunc(days));
    // The clamp keeps a fraction that rounds to a full day, such as 0.9999999999, at 23:59:59.999,
    // because 86400000 ms is not a valid time of day.
    const int ms = int(std::min<long long>(std::llround(fraction * kMsPerDay), 86399999));
    return QTime::fromMSecsSinceStartOfDay(ms);
}

std::optional<RegistryValue> toStoredSetting(const QVariant &value, SettingType type)
{
    bool ok = false;
    switch (type) {
    case SettingType::Integer: {
        const int number = value.toInt(&ok);
        // The int's bits are kept: -1 is stored as 0xFFFFFFFF and reads back as -1 through the
        // qint32 cast below.
        return ok ? std::optional(RegistryValue::fromDword(quint32(number))) : std::nullopt;
    }
    case SettingType::Boolean:
        // Never fails: any variant gives a bool.
        return RegistryValue::fromDword(value.toBool() ? 1 : 0);
    case SettingType::String:
        return RegistryValue::fromString(value.toString());
    case SettingType::Date:
    case SettingType::Time: {
        const auto days = dayCountOf(value, type);
        return days ? std::optional(doubleValue(*days)) : std::nullopt;
    }
    case SettingType::Float: {
        const double number = value.toDouble(&ok);
        return ok ? std::optional(doubleValue(number)) : std::nullopt;
    }
    case SettingType::Currency: {
        const double amount = value.toDouble(&ok);
        // The bound keeps amount * 10000 below the qint64 limit of about 9.22e18. 12.345 is stored
        // as 123450.
        if (!ok || !std::isfinite(amount) || std::fabs(amount) > 9.2e14)
            return std::nullopt;
        QByteArray bytes(8, '\0');
        qToLittleEndian(qint64(std::llround(amount * 10000.0)), bytes.data());
        return RegistryValue::fromBinary(bytes);
    }
    }
    // Reached only for a number outside the enum.
    return std::nullopt;
}

QVariant fromStoredSetting(const RegistryValue &stored, SettingType type)
{
    switch (type) {
    case SettingType::Integer:
        if (const auto number = stored.toDword())
            return int(qint32(*number));
        return {};
    case SettingType::Boolean:
        if (const auto number = stored.toDword())
            return *number != 0;
        return {};
    case SettingType::String:
        if (const auto text = stored.toString())
            return *text;
        return {};
    case SettingType::Date:
        // Day counts that dateFromDayCount refuses read as nothing rather than as an invalid
        // QDate.
        if (const auto days = doubleOf(stored); days && dateFromDayCount(*days).isValid())
            return dateFromDayCount(*days);
        return {};
    case SettingType::Time:
        // Any finite double is accepted and only its fraction is used, so a value stored as a Date
        // reads as midnight.
        if (const auto days = doubleOf(stored))
            return timeFromDayCount(*days);
        return {};
    case SettingType::Float:
        if (const auto number = doubleOf(stored))
            return *number;
        return {};
    case SettingType::Currency:
        if (stored.type == RegistryType::Binary && stored.data.size() == 8)
            return double(qFromLittleEndian<qint64>(stored.data.constData())) / 10000.0;
        return {};
    }
    return {};
}

} // namespace brindle
