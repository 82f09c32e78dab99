#pragma once

#include <QDate>

#include <optional>

namespace brindle {

// The automatic update check: once every 30 days, at start-up. The day of the last
// one is "UpdatedCheckedOn" below Software\Brindle2 (a date: 8-byte binary day count
// from 30 December 1899).
inline constexpr int kUpdateCheckIntervalDays = 30;
// The start-up timer that opens the update window once the main window is up.
inline constexpr int kAutomaticUpdateCheckDelayMs = 1000;

// True when an automatic check is due today: never checked, 30 whole days or more
// since the last one, or a last check dated after today (a clock that was wrong
// then must not put the check off for years).
bool isUpdateCheckDue(const std::optional<QDate> &lastCheck, const QDate &today);

// At start-up: reads "UpdatedCheckedOn" (a value that is no date counts as none);
// when a check is due, writes today and returns true. False, with nothing started,
// when today cannot be written.
bool takeAutomaticUpdateCheck(const QDate &today = QDate::currentDate());

} // namespace brindle
