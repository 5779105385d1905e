#pragma once
// The operator's rights, read from the employee row by operator code.
// Menu rights: columns QX1..QX4, tokens "<menu><position+10>," ("313,"); empty allows all,
// a column without tokens ("null") allows none; the administrator "000" is never restricted.
// Other rights: QXQT, "QX-" followed by two-digit codes each ending in ",". They bind the
// administrator too. A window reads them from one of three copies (RightsSource).

#include "db/database.h"

#include <QSet>
#include <QString>
#include <vector>

namespace lanxu {

// The built-in administrator: never restricted by the menu rights, never listed among the
// employees, and the only operator who may reach what writes rights and passwords (the SQL
// console, the employee table's files) or opens the cash drawer by hand.
inline const QString AdministratorCode = QStringLiteral("000");
bool IsAdministrator(const QString& operatorCode);

// Where an other right is read from.
enum class RightsSource {
    // The login state's OtherRights, fixed at login: what most windows test.
    Login,
    // The row last loaded by reload() with the menu rights (at the main window's first show and
    // when the rights window closes): the export right "21" and the line queries' "10".
    MenuRights,
    // The operator's employee row, read at the moment of the test: the cancel right "12", the
    // points right "15", clearing the goods "13" and the stock detail's "10" and "11".
    EmployeeRow,
};

class RightsService {
public:
    // Reloads the operator's employee row. A missing row gives no rights at all.
    void reload(db::Database& db, const QString& operatorCode);
    // Sets the rights directly (tests, or a row read elsewhere).
    void setFromRow(const QString& operatorCode, bool rowExists, const QString qx[4], const QString& qxqt);

    QString operatorCode() const { return operatorCode_; }
    bool rowExists() const { return rowExists_; }
    bool isAdministrator() const { return IsAdministrator(operatorCode_); }

    // Menu rights: menu 1..4, position from 0 (separators count). Menu 5 is never restricted.
    bool menuItemAllowed(int menu, int position) const;
    // The other right 'code' ("21") of the login state's operator, read from 'source'
    // (EmployeeRow: on the main connection). Throws DbError when the row cannot be read.
    bool hasOtherRight(const QString& code, RightsSource source) const;
    // The other right as the operator's employee row holds it now; a missing row holds none.
    // Throws DbError.
    static bool employeeHasRight(db::Database& db, const QString& operatorCode, const QString& code);
    QString otherRightsText() const { return qxqt_; }

    // Parses "QX-10,12," (also tolerating blanks and a missing "QX-") into its two-digit codes.
    static QSet<QString> parseOtherRights(const QString& text);

private:
    QString operatorCode_;
    bool rowExists_ = false;
    QString qx_[4];
    QString qxqt_;
    QSet<QString> other_;
};

// One "other right": its code in QXQT, its caption and the box of the rights window that ticks it.
struct OtherRight {
    QString code;     // "10"
    QString caption;  // "成本查看、管理权"
    QString box;      // "C5_1"
};
// The twelve other rights in code order, "10" to "21".
const std::vector<OtherRight>& otherRightsTable();

// The program's rights service.
RightsService& rights();

// The export right "21", read with the menu rights: every export of the shop's data (the grids'
// workbooks, the table files) asks here.
inline const QString ExportRight = QStringLiteral("21");
bool mayExport();

}  // namespace lanxu
