/*
 * Checks the lunar conversion against known dates and against a tab-separated list of month starts
 * read from the source tree. SolarToLunar is compared with a packed integer built by packed(), and
 * LunarMonthDay with its "MM-DD" text. Dates outside the table, and a null QDate, give 0 and
 * "00-00". The table is bounded by LunarTableDays(), counted from 1990-01-27, and the list's last
 * row must be the first day past it.
 */
#include "services/lunar_calendar.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

using namespace lanxu;

namespace {

// Year, month and day in one int: 512 per year and 32 per month leave room for days up to 31 and
// months below 16. 2023 month 2 day 30 gives 2023 * 512 + 2 * 32 + 30 = 1035870. A leap month adds
// LunarLeapFlag.
int packed(int year, int month, int day, bool leap = false)
{
    return year * 512 + month * 32 + day + (leap ? LunarLeapFlag : 0);
}

TEST(LunarCalendar, TableCoversTheDocumentedRange)
{
    EXPECT_EQ(LunarTableDays(), 22295);
    // 22295 days counts both ends, so the last day is the first plus 22294.
    EXPECT_EQ(QDate(1990, 1, 27).addDays(LunarTableDays() - 1), QDate(2051, 2, 10));
}

TEST(LunarCalendar, KnownDates)
{
    // The month-day text carries no leap mark, so only the packed value tells a leap month from
    // the regular month of the same number.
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
        // The sixth month of 2022 has 30 days.
        {QDate(2022, 7, 28), packed(2022, 6, 30), "06-30"},
        {QDate(2022, 7, 29), packed(2022, 7, 1), "07-01"},
        {QDate(2022, 8, 4), packed(2022, 7, 7), "07-07"},
        // 2050: a third month of 29 days, then a leap third month of 30 days.
        {QDate(2050, 4, 20), packed(2050, 3, 29), "03-29"},
        {QDate(2050, 4, 21), packed(2050, 3, 1, true), "03-01"},
        {QDate(2050, 5, 20), packed(2050, 3, 30, true), "03-30"},
        {QDate(2050, 5, 21), packed(2050, 4, 1), "04-01"},
        {QDate(), 0, "00-00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SolarToLunar(c.date), c.lunar);
        EXPECT_EQ(LunarMonthDay(c.date), QString::fromLatin1(c.monthDay));
    }
}

// Every day of the table against the list of lunar month starts (solar date of the first day,
// lunar year, month, "L" for a leap month or "-"); its last row is the first day past the table.
TEST(LunarCalendar, EveryDayMatchesTheMonthStarts)
{
    QFile file(QStringLiteral(LANXU_SOURCE_DIR "/tests/services/data/lunar-months.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    struct MonthStart {
        QDate first;
        int year, month;
        bool leap;
    };
    std::vector<MonthStart> starts;
    while (!file.atEnd()) {
        // Rows without exactly four tab-separated fields, such as an empty line, are skipped.
        const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
        if (f.size() != 4)
            continue;
        starts.push_back({QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f[2].toInt(), f[3] == QLatin1String("L")});
    }
    // More than 700 months guards against a short or mostly skipped file.
    ASSERT_GT(starts.size(), 700u);
    ASSERT_EQ(starts.front().first, QDate(1990, 1, 27));
    ASSERT_EQ(starts.front().first.addDays(LunarTableDays()), starts.back().first);

    int wrong = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const MonthStart& m = starts[i];
        // A month's length is the gap to the next start and must be 29 or 30 days; the last row
        // only ends the month before it.
        const qint64 length = m.first.daysTo(starts[i + 1].first);
        ASSERT_TRUE(length == 29 || length == 30) << m.first.toString(Qt::ISODate).toStdString();
        for (int day = 1; day <= length; ++day) {
            const QDate date = m.first.addDays(day - 1);
            const QString monthDay =
                QStringLiteral("%1-%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
            if (SolarToLunar(date) != packed(m.year, m.month, day, m.leap) || LunarMonthDay(date) != monthDay) {
                // Every wrong day is counted, but only the first ten are reported, so a fault
                // across the whole table stays readable.
                if (++wrong <= 10)
                    ADD_FAILURE() << date.toString(Qt::ISODate).toStdString() << " gives "
                                  << LunarMonthDay(date).toStdString() << ", expected " << monthDay.toStdString()
                                  << (m.leap ? " (leap)" : "");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(SolarToLunar(starts.back().first), 0);
    EXPECT_EQ(LunarMonthDay(starts.back().first), QStringLiteral("00-00"));
}

}  // namespace
