/*
 * Checks that parseStoredDateTime reads stored date texts exactly as a plain Qt ISO reading does,
 * including validity and time spec, and that a second call returns the same value. Checks that
 * dateText and dateTimeText write dates that parse back to the same value.
 */
#include "base/date_text.h"

#include <gtest/gtest.h>

namespace lanxu {
namespace {

// The reading that stored dates always had: Qt's ISO parse, a blank allowed before the time.
QDateTime qtReading(const QString& text)
{
    // Surrounding blanks are trimmed first. Blank or empty text gives an invalid QDateTime.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // A text of exactly 10 characters is read as a date alone, at midnight. An impossible date
    // such as 2023-02-29 is invalid.
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString iso = s;
    // Qt's ISO reading wants a 'T' between date and time, so a blank at index 10 is replaced. For
    // example, "2024-03-05 10:30" becomes "2024-03-05T10:30".
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

TEST(StoredDateTime, ReadsExactlyAsQtsIsoReadingDid)
{
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: refused
    } cases[] = {
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"  2024-03-05 ", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-03-05 10:30:15", QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))},
        {"2024-03-05T10:30:15", QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))},
        {"2024-03-05 10:30:15.250", QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 250))},
        {"2024-03-05 10:30:15.5", QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 500))},
        {"2024-03-05 10:30", QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2024-03-05 24:00:00", QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
        {"", QDateTime()},
        {"   ", QDateTime()},
        {"2023-02-29", QDateTime()},
        {"2024-13-01", QDateTime()},
        {"2024-3-5", QDateTime()},
        {"2024/03/05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},  // Qt takes any separator
        {"2024-03-05 25:00:00", QDateTime()},
        {"2024-03-05 10:60:00", QDateTime()},
        {"2024-03-05 10:30:60", QDateTime()},
        {"2024-03-05x10:30:00", QDateTime()},
        {"2024-03-05 10:30:15.2x0", QDateTime()},
        {"abcdefghij", QDateTime()},
    };
    // Each case is checked against the reference reading, including time spec (a local and a UTC
    // time with the same clock value differ), then against the listed value, then against a
    // repeated call.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QDateTime got = parseStoredDateTime(text);
        const QDateTime before = qtReading(text);
        EXPECT_EQ(got.isValid(), before.isValid()) << c.text;
        EXPECT_EQ(got, before) << c.text;
        EXPECT_EQ(got.timeSpec(), before.timeSpec()) << c.text;
        EXPECT_EQ(got, c.expected) << c.text;
        // A second reading (from the cache) is the same.
        EXPECT_EQ(parseStoredDateTime(text), got) << c.text;
    }
    // Texts with a zone go to Qt as before.
    EXPECT_EQ(parseStoredDateTime(u"2024-03-05T10:30:00Z"), qtReading(QStringLiteral("2024-03-05T10:30:00Z")));
}

TEST(StoredDateTime, DatesAsTextFollowOneRule)
{
    EXPECT_EQ(dateText(QDate(2024, 3, 5)), "2024-03-05");
    // A time of midnight is written as the date alone and any other time with seconds. The last
    // check shows the written text parses back unchanged.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024-03-05");
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), "2024-03-05 09:05:07");
    EXPECT_EQ(parseStoredDateTime(dateTimeText(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)))),
              QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)));
}

}  // namespace
}  // namespace lanxu
