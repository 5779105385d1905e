#pragma once
// Lunar dates for the lunar years 1990 to 2050 (1990-01-27 to 2051-02-10).

#include <QDate>
#include <QString>

namespace lanxu {

// Bit of a packed lunar date that marks a day of a leap month.
inline constexpr int LunarLeapFlag = 0x200000;

// The packed lunar date of the day: year * 512 + month * 32 + day, plus LunarLeapFlag in a leap
// month (which carries the number of the month it follows); 0 outside the table.
int SolarToLunar(const QDate& date);

// The lunar month and day as "MM-DD" (leap flag not shown); "00-00" outside the table.
QString LunarMonthDay(const QDate& date);

// Number of days the table covers (from 1990-01-27).
int LunarTableDays();

}  // namespace lanxu
