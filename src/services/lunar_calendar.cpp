/*
 * Turns a Gregorian date into a packed lunar date by counting the days since the first day of
 * lunar year 1990, then walking the year table month by month and subtracting each month's length
 * until the count falls inside one. Each table word is unpacked by layout() into twelve regular
 * month lengths and an optional leap month. The leap month is walked right after the regular month
 * it follows. LunarMonthDay only unpacks the month and day fields of that result.
 */
#include "services/lunar_calendar.h"

#include <array>
#include <cstdint>

namespace lanxu {

namespace {

constexpr int FirstYear = 1990;

// One word per lunar year from 1990: bits 0..11 the lengths of the regular months 1..12
// (1 = 30 days, 0 = 29 days); bits 12..15 the month that a leap month follows (0: no leap
// month); bit 16 set when that leap month has 30 days, else 29.
constexpr std::array<std::uint32_t, 61> YearTable = {
    0x05F52, 0x00E92, 0x00D26, 0x0352E, 0x00A57, 0x08AD6, 0x0035A, 0x006D5, 0x05B69, 0x00749,  // 1990
    0x00693, 0x04A9B, 0x0052B, 0x00A5B, 0x02AAE, 0x0056A, 0x07DD5, 0x00BA4, 0x00B49, 0x05D53,  // 2000
    0x00A95, 0x0052D, 0x0455D, 0x00AB5, 0x09BAA, 0x005D2, 0x00DA5, 0x16E8A, 0x00D4A, 0x00C95,  // 2010
    0x04A9E, 0x00556, 0x00AB5, 0x02ADA, 0x006D2, 0x06765, 0x00725, 0x0064B, 0x05657, 0x00CAB,  // 2020
    0x0055A, 0x0356E, 0x00B69, 0x0BF52, 0x00B52, 0x00B25, 0x16D0B, 0x00A4B, 0x004AB, 0x052BB,  // 2030
    0x005AD, 0x00B6A, 0x02DAA, 0x00D92, 0x07EA5, 0x00D25, 0x00A55, 0x15A4D, 0x004B6, 0x005B5,  // 2040
    0x136D2,                                                                                    // 2050
};

// One table word unpacked: monthLength is indexed 1..12, so slot 0 stays unused.
struct YearLayout {
    int leapMonth = 0;  // 0: none
    int leapLength = 0;
    int monthLength[13] = {};  // [1..12]
};

// Month n takes bit n-1, giving 29 plus 0 or 1 days; leapLength stays 0 when there is no leap
// month, so adding it to a year's total is harmless.
constexpr YearLayout layout(std::uint32_t w)
{
    YearLayout y;
    y.leapMonth = int((w >> 12) & 15);
    if (y.leapMonth != 0)
        y.leapLength = (w >> 16) & 1 ? 30 : 29;
    for (int n = 1; n <= 12; ++n)
        y.monthLength[n] = 29 + int((w >> (n - 1)) & 1);
    return y;
}

constexpr int tableDays()
{
    int total = 0;
    for (std::uint32_t w : YearTable) {
        const YearLayout y = layout(w);
        for (int n = 1; n <= 12; ++n)
            total += y.monthLength[n];
        total += y.leapLength;
    }
    return total;
}

// The build fails as soon as an edited table word changes the sum of the month lengths.
static_assert(tableDays() == 22295, "the year table covers 1990-01-27 to 2051-02-10");

// 1990-01-27, the first day of lunar year 1990.
const QDate& firstDay()
{
    static const QDate d(1990, 1, 27);
    return d;
}

}  // namespace

int LunarTableDays()
{
    return tableDays();
}

int SolarToLunar(const QDate& date)
{
    if (!date.isValid())
        return 0;
    // c is a zero-based day offset; dates before the first day or past the table's end give 0.
    qint64 c = firstDay().daysTo(date);
    if (c < 0 || c >= tableDays())
        return 0;
    int year = FirstYear;
    for (std::uint32_t w : YearTable) {
        const YearLayout y = layout(w);
        for (int n = 1; n <= 12; ++n) {
            if (c < y.monthLength[n])
                return year * 512 + n * 32 + int(c) + 1;
            c -= y.monthLength[n];
            // A leap month carries the number of the month it follows and is told apart only by
            // LunarLeapFlag. That flag is bit 21, above 2050 * 512, so it never collides with the
            // year field.
            if (n == y.leapMonth) {
                if (c < y.leapLength)
                    return (year * 512 + n * 32 + int(c) + 1) | LunarLeapFlag;
                c -= y.leapLength;
            }
        }
        ++year;
    }
    return 0;
}

QString LunarMonthDay(const QDate& date)
{
    const int p = SolarToLunar(date);
    // Masking with 15 drops the year and the leap flag: 1018981 gives month 3 and day 5, "03-05",
    // and 0 gives "00-00".
    const int month = (p >> 5) & 15;
    const int day = p & 31;
    return QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

}  // namespace lanxu
