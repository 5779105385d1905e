#pragma once
// The birthday rule of the reminder, the messaging window's birthday filter and the greetings:
// a member's birthday falls in a span of days when the month and day of `SR` (solar) or of
// `SRBAK` (lunar month and day stored as a date) is one of the month-days of those days.
//
// - A day of a leap lunar month is nobody's lunar birthday (`SRBAK` has no leap flag), so nobody
//   is greeted twice in a year.
// - 28 February of a common year also stands for 02-29, and the last day of a 29-day lunar month
//   also for day 30 of that month, so those members are greeted every year.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace lanxu::db {
class Database;
}

namespace lanxu::messaging {

struct BirthdayDays {
    QStringList solar;  // "MM-DD", each once
    QStringList lunar;
};

// The month-days of the 'days' days from 'first' (none for days < 1).
BirthdayDays birthdayDays(const QDate& first, int days);

struct Statement {
    QString sql;
    QVariantList params;
};

// The members of BM_KH whose birthday falls in the days, ordered by code; limited to the
// warehouse when one is given. The month-days are bound as a list.
Statement birthdayStatement(const db::Database& db, const BirthdayDays& days,
                            const std::optional<QString>& warehouse);

// Stores the day of the automatic greetings ([dxqf] T_SRTSRQ); a settings file that cannot be
// written is said once a run.
void rememberGreetingRun(const QDate& day);

}  // namespace lanxu::messaging
