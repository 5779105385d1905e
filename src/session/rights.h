#pragma once
// The operator's rights, read from the employee row by operator code.
// Menu rights: columns QX1..QX4, tokens "<menu><position+10>," ("313,"); empty allows all,
// a column without tokens ("null") allows none; the administrator "000" is never restricted.
// Other rights: QXQT, "QX-" followed by two-digit codes each ending in ",".

#include "db/database.h"

#include <QSet>
#include <QString>
#include <vector>

namespace lanxu {

class RightsService {
public:
    // Reloads the operator's employee row. A missing row gives no rights at all.
    void reload(db::Database& db, const QString& operatorCode);
    // Sets the rights directly (tests, or a row read elsewhere).
    void setFromRow(const QString& operatorCode, bool rowExists, const QString qx[4], const QString& qxqt);

    QString operatorCode() const { return operatorCode_; }
    bool rowExists() const { return rowExists_; }
    bool isAdministrator() const { return operatorCode_ == QLatin1String("000"); }

    // Menu rights: menu 1..4, position from 0 (separators count). Menu 5 is never restricted.
    bool menuItemAllowed(int menu, int position) const;
    // "Other right" code such as "21", from the parsed QXQT tokens. The administrator needs it too.
    bool hasOtherRight(const QString& code) const;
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

}  // namespace lanxu
