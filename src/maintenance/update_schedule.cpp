/*
 * Decides whether the automatic update check runs at start-up from the date stored under
 * UpdatedCheckedOn, and records today when it does.
 */
#include "maintenance/update_schedule.h"

#include "common/log.h"
#include "settings/store/settings_store.h"

namespace brindle {

namespace {

const QString kLastCheck = QStringLiteral("UpdatedCheckedOn");

} // namespace

bool isUpdateCheckDue(const std::optional<QDate> &lastCheck, const QDate &today)
{
    if (!lastCheck || !lastCheck->isValid())
        return true;
    // Example: a last check on 1 March and today 31 March give 30 days, so a check is due; 30
    // March gives 29, not due.
    const qint64 days = lastCheck->daysTo(today);
    return days < 0 || days >= kUpdateCheckIntervalDays;
}

bool takeAutomaticUpdateCheck(const QDate &today)
{
    const QVariant stored = readTypedSetting(kLastCheck, SettingType::Date);
    const std::optional<QDate> lastCheck = stored.isValid() ? std::optional(stored.toDate()) : std::nullopt;
    if (!isUpdateCheckDue(lastCheck, today))
        return false;
    // Without a stored date every start-up would find a check due, so a failed write stops the
    // check instead.
    if (!writeTypedSetting(kLastCheck, today, SettingType::Date)) {
        log(QStringLiteral("Update check: cannot record today as the day of the last check; no automatic check"));
        return false;
    }
    return true;
}

} // namespace brindle
