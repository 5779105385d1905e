#pragma once
// Menu rights (QX1..QX4) and other rights (QXQT) of one employee, as the rights window edits
// them: one tick per line of the four main menus (separators included) and the ticked codes.
// Employees are loaded and saved by code, so two employees of one name keep their own rights.

#include "db/database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace lanxu {
class CommandTable;
}

namespace lanxu::maintenance {

struct EmployeeEntry {
    QString code;  // BM
    QString name;  // MC
};

struct EmployeeRights {
    std::array<std::vector<bool>, 4> menus;  // menus 1..4 at index 0..3, one tick per line
    QSet<QString> other;                     // ticked other-right codes ("10".."21")
};

class RightsEditor {
public:
    RightsEditor(db::Database& db, const CommandTable& table);

    // The lines of main menu 1..4: every entry's caption, cut before "(&".
    const QStringList& menuLines(int menu) const { return lines_.at(menu - 1); }
    // A menu caption as a line: the text before "(&" when that starts after the second character.
    static QString lineCaption(const QString& caption);

    // Every employee in code order.
    QList<EmployeeEntry> employees() const;
    // The rights of an employee; an empty menu column ticks every line. Throws DbError, and
    // std::runtime_error when the employee no longer exists.
    EmployeeRights load(const QString& code) const;
    // Writes all five columns in one statement. Throws as load().
    void save(const QString& code, const EmployeeRights& rights) const;

    // Column texts: the tokens of the ticked lines of a menu, or "null" when none is ticked;
    // "QX-" followed by each ticked code in order and ",".
    static QString menuColumn(int menu, const std::vector<bool>& ticks);
    static QString otherRightsColumn(const QSet<QString>& codes);

private:
    db::Database& db_;
    std::array<QStringList, 4> lines_;
};

}  // namespace lanxu::maintenance
