/*
 * Turns a span of days into the solar and lunar month-day strings that birthdays are compared
 * with, then builds a parameterized SELECT over BM_KH that matches SR or SRBAK against them.
 * birthdayDays feeds birthdayStatement, and the two lists keep their own placeholders and
 * parameters. rememberGreetingRun stores the day of a greeting run in the settings.
 */
#include "messaging/birthday_rule.h"

#include "base/settings.h"
#include "db/database.h"
#include "services/lunar_calendar.h"

namespace lanxu::messaging {

namespace {

void addOnce(QStringList& list, const QString& monthDay)
{
    if (!list.contains(monthDay))
        list << monthDay;
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

}  // namespace

BirthdayDays birthdayDays(const QDate& first, int days)
{
    BirthdayDays out;
    for (int i = 0; i < days; ++i) {
        const QDate d = first.addDays(i);
        addOnce(out.solar, d.toString(QStringLiteral("MM-dd")));
        // In a common year 28 February also stands for 02-29. For example, 2023-02-28 adds "02-28"
        // and "02-29"; in 2024, "02-29" comes from its own day.
        if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year()))
            addOnce(out.solar, QStringLiteral("02-29"));

        const int lunar = SolarToLunar(d);
        // A result of 0, or one carrying LunarLeapFlag, adds no lunar month-day for that day.
        if (lunar == 0 || (lunar & LunarLeapFlag) != 0)
            continue;
        // The packed lunar value holds the day in bits 0-4 and the month in bits 5-8.
        const int month = (lunar >> 5) & 15;
        const int day = lunar & 31;
        addOnce(out.lunar, LunarMonthDay(d));
        const int next = SolarToLunar(d.addDays(1));
        // A day 29 followed by a lunar day 1 ends a 29-day month. For example, the last day of
        // month 3 adds "03-29" and also "03-30".
        if (day == 29 && (next & 31) == 1)
            addOnce(out.lunar, QStringLiteral("%1-30").arg(month, 2, 10, QLatin1Char('0')));
    }
    return out;
}

Statement birthdayStatement(const db::Database& db, const BirthdayDays& days, const std::optional<QString>& warehouse)
{
    const auto monthDay = [&db](const char* column) {
        const QString c = QString::fromLatin1(column);
        // On PostgreSQL, to_char gives "MM-DD". Otherwise the text is sliced from character 6 for
        // 5 characters, so a stored "1990-03-15" yields "03-15".
        return db.isPostgres() ? QStringLiteral("to_char(%1, 'MM-DD')").arg(c) : QStringLiteral("substr(%1, 6, 5)").arg(c);
    };
    Statement s;
    QStringList matches;
    if (!days.solar.isEmpty()) {
        // All solar parameters are bound before all lunar ones, matching the placeholder order in
        // the OR'd clauses.
        matches << monthDay("SR") + QStringLiteral(" IN (") + placeholders(days.solar.size()) + QLatin1Char(')');
        for (const QString& md : days.solar)
            s.params << md;
    }
    if (!days.lunar.isEmpty()) {
        matches << monthDay("SRBAK") + QStringLiteral(" IN (") + placeholders(days.lunar.size()) + QLatin1Char(')');
        for (const QString& md : days.lunar)
            s.params << md;
    }
    // With no month-days (days < 1), the condition is kept valid and matches no row.
    if (matches.isEmpty())
        matches << QStringLiteral("1 = 0");
    s.sql = QStringLiteral("SELECT * FROM BM_KH WHERE (") + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (warehouse) {
        // COALESCE lets members whose CKBM is NULL match an empty warehouse.
        s.sql += QStringLiteral(" AND COALESCE(CKBM, '') = ?");
        // A null text would bind as NULL and match nobody.
        s.params << (warehouse->isNull() ? QStringLiteral("") : *warehouse);
    }
    s.sql += QStringLiteral(" ORDER BY BM");
    return s;
}

void rememberGreetingRun(const QDate& day)
{
    settings::remember([&] { settings::write(settings::dxqf::T_SRTSRQ, day.toString(QStringLiteral("yyyy-MM-dd"))); },
                       QStringLiteral("今天的生日短信已处理，但处理日期没有保存，下次打开时可能再次发送。"));
}

}  // namespace lanxu::messaging
