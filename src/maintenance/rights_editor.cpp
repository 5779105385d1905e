/*
 * Reads and writes an employee's rights columns in BM_YG. The menu lines come from the command
 * table's entries for menus 1 to 4, one caption per entry, and each menu column holds a
 * comma-separated token for every ticked line, where a token is the menu number followed by the
 * line position plus 10. Loading turns tokens back into one tick per line and saving turns the
 * ticks into tokens, so both depend on the line order fixed when the editor is built.
 */
#include "maintenance/rights_editor.h"

#include "session/rights.h"
#include "ui/shell/commands.h"

#include <QObject>
#include <QSqlQuery>
#include <stdexcept>

namespace lanxu::maintenance {

namespace {

QString menuToken(int menu, int position)
{
    // Menu 2, position 0 gives "2" + "10" = "210"; menu 1, position 3 gives "113".
    return QString::number(menu) + QString::number(position + 10);
}

std::runtime_error missingEmployee(const QString& code)
{
    return std::runtime_error(QStringLiteral("员工“%1”已不存在").arg(code).toStdString());
}

}  // namespace

RightsEditor::RightsEditor(db::Database& db, const CommandTable& table) : db_(db)
{
    // Every entry counts as a line, separators too, so positions stay aligned with the menus.
    for (int menu = 1; menu <= 4; ++menu)
        for (const Command* c : table.menuEntries(menu))
            lines_[menu - 1] << lineCaption(c->caption);
}

QString RightsEditor::lineCaption(const QString& caption)
{
    const int cut = caption.indexOf(QLatin1String("(&"));
    // "保存(&S)" has "(&" at index 2 and becomes "保存"; a caption with "(&" at index 0 or 1, or none
    // at all, is kept whole.
    return cut >= 2 ? caption.left(cut) : caption;
}

QList<EmployeeEntry> RightsEditor::employees() const
{
    QList<EmployeeEntry> out;
    QSqlQuery q = db_.exec(QStringLiteral("SELECT BM, MC FROM BM_YG ORDER BY BM"));
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

EmployeeRights RightsEditor::load(const QString& code) const
{
    QSqlQuery q = db_.exec(QStringLiteral("SELECT QX1, QX2, QX3, QX4, QXQT FROM BM_YG WHERE BM = ?"), {code});
    // No row for the code is reported as a missing employee.
    if (!q.next())
        throw missingEmployee(code);
    EmployeeRights r;
    for (int menu = 1; menu <= 4; ++menu) {
        const QString column = q.value(menu - 1).toString().trimmed();
        QSet<QString> tokens;
        // Empty pieces are skipped and each token is trimmed, so "210, 211,," yields "210" and
        // "211".
        for (const QString& t : column.split(QLatin1Char(','), Qt::SkipEmptyParts))
            tokens.insert(t.trimmed());
        // The tick count follows the current menu lines, not the stored tokens; tokens for
        // positions past the last line are ignored.
        const int count = int(lines_[menu - 1].size());
        for (int p = 0; p < count; ++p)
            r.menus[menu - 1].push_back(column.isEmpty() || tokens.contains(menuToken(menu, p)));
    }
    r.other = RightsService::parseOtherRights(q.value(4).toString());
    return r;
}

void RightsEditor::save(const QString& code, const EmployeeRights& rights) const
{
    QVariantList values;
    for (int menu = 1; menu <= 4; ++menu)
        values << menuColumn(menu, rights.menus[menu - 1]);
    // The values follow the placeholders: four menu columns, the other rights, then the code in
    // the WHERE clause.
    values << otherRightsColumn(rights.other) << code;
    const int changed = db_.execute(
        QStringLiteral("UPDATE BM_YG SET QX1 = ?, QX2 = ?, QX3 = ?, QX4 = ?, QXQT = ? WHERE BM = ?"), values);
    // An update that touched no row is reported as a missing employee, as load() does.
    if (changed == 0)
        throw missingEmployee(code);
}

QString RightsEditor::menuColumn(int menu, const std::vector<bool>& ticks)
{
    QString out;
    for (int p = 0; p < int(ticks.size()); ++p)
        if (ticks[p])
            out += menuToken(menu, p) + QLatin1Char(',');
    // "null" stands for no ticks because an empty column would read back as every line ticked.
    return out.isEmpty() ? QStringLiteral("null") : out;
}

QString RightsEditor::otherRightsColumn(const QSet<QString>& codes)
{
    // Codes follow the table's order, not the set's; codes {"12", "10"} give "QX-10,12," when the
    // table lists 10 before 12. Codes not in the table are dropped.
    QString out = QStringLiteral("QX-");
    for (const OtherRight& r : otherRightsTable())
        if (codes.contains(r.code))
            out += r.code + QLatin1Char(',');
    return out;
}

}  // namespace lanxu::maintenance
