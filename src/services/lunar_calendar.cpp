#include "services/lunar_calendar.h"

#include <array>
#include <cstdint>

namespace lanxu {

namespace {

constexpr int FirstYear = 1990;

// One word per lunar year from 1990: bits 0..11 the lengths of months 1..12 (1 = 30 days,
// 0 = 29 days); bits 12..15 the leap code: 0 none, 1..12 a leap month of 29 days after that
// month, 13..15 a leap month of 30 days after month code-8, which itself is one day shorter.
constexpr std::array<std::uint16_t, 61> YearTable = {
    0x5F52, 0x0E92, 0x0D26, 0x352E, 0x0A57, 0x8AD6, 0x035A, 0x06D5, 0x5B69, 0x0749,  // 1990
    0x0693, 0x4A9B, 0x052B, 0x0A5B, 0x2AAE, 0x056A, 0x7DD5, 0x0BA4, 0x0B49, 0x5D53,  // 2000
    0x0A95, 0x052D, 0x455D, 0x0AB5, 0x9BAA, 0x05D2, 0x0DA5, 0xEEAA, 0x0D4A, 0x0C95,  // 2010
    0x4A9E, 0x0556, 0x0AD5, 0x2ADA, 0x06D2, 0x6765, 0x0725, 0x064B, 0x5657, 0x0CAB,  // 2020
    0x055A, 0x356E, 0x0B56, 0xBF52, 0x0B52, 0x0B25, 0xED2B, 0x0A4B, 0x04AB, 0x52BB,  // 2030
    0x05AD, 0x0B6A, 0x2DAA, 0x0D92, 0x7EA5, 0x0D25, 0x0A55, 0xDA5D, 0x04B6, 0x05B5,  // 2040
    0x36D6,                                                                          // 2050
};

struct YearLayout {
    int leapMonth = 0;  // 0: none
    int leapLength = 0;
    int monthLength[13] = {};  // [1..12]
};

constexpr YearLayout layout(std::uint16_t w)
{
    YearLayout y;
    const int code = w >> 12;
    if (code >= 13) {
        y.leapMonth = code & 7;
        y.leapLength = 30;
    } else if (code >= 1) {
        y.leapMonth = code;
        y.leapLength = 29;
    }
    for (int n = 1; n <= 12; ++n) {
        y.monthLength[n] = 29 + ((w >> (n - 1)) & 1);
        if (n == y.leapMonth && code >= 13)
            y.monthLength[n] -= 1;
    }
    return y;
}

constexpr int tableDays()
{
    int total = 0;
    for (std::uint16_t w : YearTable) {
        const YearLayout y = layout(w);
        for (int n = 1; n <= 12; ++n)
            total += y.monthLength[n];
        total += y.leapLength;
    }
    return total;
}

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
    qint64 c = firstDay().daysTo(date);
    if (c < 0 || c >= tableDays())
        return 0;
    int year = FirstYear;
    for (std::uint16_t w : YearTable) {
        const YearLayout y = layout(w);
        for (int n = 1; n <= 12; ++n) {
            if (c < y.monthLength[n])
                return year * 512 + n * 32 + int(c) + 1;
            c -= y.monthLength[n];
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
    const int month = (p >> 5) & 15;
    const int day = p & 31;
    return QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

}  // namespace lanxu
