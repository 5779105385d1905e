#include "services/lunar_calendar.h"

#include <gtest/gtest.h>

using namespace lanxu;

namespace {

int packed(int year, int month, int day, bool leap = false)
{
    return year * 512 + month * 32 + day + (leap ? LunarLeapFlag : 0);
}

TEST(LunarCalendar, TableCoversTheDocumentedRange)
{
    EXPECT_EQ(LunarTableDays(), 22295);
    EXPECT_EQ(QDate(1990, 1, 27).addDays(LunarTableDays() - 1), QDate(2051, 2, 10));
}

TEST(LunarCalendar, KnownDates)
{
    const struct {
        QDate date;
        int lunar;
        const char* monthDay;
    } cases[] = {
        {QDate(1990, 1, 27), packed(1990, 1, 1), "01-01"},
        {QDate(1990, 1, 26), 0, "00-00"},
        {QDate(2023, 3, 21), packed(2023, 2, 30), "02-30"},
        {QDate(2023, 3, 22), packed(2023, 2, 1, true), "02-01"},
        {QDate(2023, 4, 19), packed(2023, 2, 29, true), "02-29"},
        {QDate(2023, 4, 20), packed(2023, 3, 1), "03-01"},
        {QDate(2023, 9, 29), packed(2023, 8, 15), "08-15"},
        {QDate(2024, 2, 9), packed(2023, 12, 30), "12-30"},
        {QDate(2024, 2, 10), packed(2024, 1, 1), "01-01"},
        {QDate(2051, 2, 10), packed(2050, 12, 29), "12-29"},
        {QDate(2051, 2, 11), 0, "00-00"},
        // 2017: regular sixth month of 29 days, then a leap sixth month of 30 days.
        {QDate(2017, 6, 24), packed(2017, 6, 1), "06-01"},
        {QDate(2017, 7, 22), packed(2017, 6, 29), "06-29"},
        {QDate(2017, 7, 23), packed(2017, 6, 1, true), "06-01"},
        {QDate(2017, 8, 21), packed(2017, 6, 30, true), "06-30"},
        {QDate(2017, 8, 22), packed(2017, 7, 1), "07-01"},
        // New Year's days across the table.
        {QDate(2000, 2, 5), packed(2000, 1, 1), "01-01"},
        {QDate(2010, 2, 14), packed(2010, 1, 1), "01-01"},
        {QDate(2020, 1, 25), packed(2020, 1, 1), "01-01"},
        {QDate(2030, 2, 3), packed(2030, 1, 1), "01-01"},
        {QDate(2040, 2, 12), packed(2040, 1, 1), "01-01"},
        {QDate(2050, 1, 23), packed(2050, 1, 1), "01-01"},
        {QDate(), 0, "00-00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SolarToLunar(c.date), c.lunar);
        EXPECT_EQ(LunarMonthDay(c.date), QString::fromLatin1(c.monthDay));
    }
}

}  // namespace
