/*
 * Answers whether the operator may use a menu item or holds an "other right", from the employee
 * row in BM_YG. reload reads QX1..QX4 and QXQT and hands them to setFromRow, which caches them
 * together with the parsed codes. menuItemAllowed reads only that cache, while hasOtherRight may
 * instead parse the login state's text or query the row again. The single instance from rights()
 * is shared by the program, and mayExport reads its cached copy, so until reload or setFromRow
 * runs, the menu rights and the export right answer false.
 */
#include "session/rights.h"

#include "session/app_context.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace lanxu {

bool IsAdministrator(const QString& operatorCode)
{
    return operatorCode == AdministratorCode;
}

void RightsService::reload(db::Database& db, const QString& operatorCode)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT QX1, QX2, QX3, QX4, QXQT FROM BM_YG WHERE BM = ?"),
                          {operatorCode});
    // When no row is found the four columns stay empty, and setFromRow with rowExists false then
    // denies every menu item.
    QString qx[4];
    if (q.next()) {
        for (int i = 0; i < 4; ++i)
            qx[i] = q.value(i).toString();
        setFromRow(operatorCode, true, qx, q.value(4).toString());
    } else {
        setFromRow(operatorCode, false, qx, QString());
    }
}

void RightsService::setFromRow(const QString& operatorCode, bool rowExists, const QString qx[4],
                               const QString& qxqt)
{
    operatorCode_ = operatorCode;
    rowExists_ = rowExists;
    for (int i = 0; i < 4; ++i)
        qx_[i] = qx[i];
    qxqt_ = qxqt;
    other_ = parseOtherRights(qxqt);
}

bool RightsService::menuItemAllowed(int menu, int position) const
{
    if (isAdministrator())
        return true;
    // Menus outside 1..4, such as menu 5, have no column and are never restricted.
    if (menu < 1 || menu > 4)
        return true;
    if (!rowExists_)
        return false;
    const QString& column = qx_[menu - 1];
    if (column.isEmpty())
        return true;
    // Menu 3, position 3 gives "3" + "13" = "313". Tokens are trimmed, so "312, 313" matches,
    // while a column such as "null" holds no token and allows nothing.
    const QString token = QString::number(menu) + QString::number(position + 10);
    const QStringList tokens = column.split(QLatin1Char(','));
    for (const QString& t : tokens)
        if (t.trimmed() == token)
            return true;
    return false;
}

bool RightsService::hasOtherRight(const QString& code, RightsSource source) const
{
    switch (source) {
    case RightsSource::Login:
        // Parsed anew on each call from the login state; unlike MenuRights it needs neither reload
        // nor an existing row.
        return parseOtherRights(app().login().OtherRights).contains(code);
    case RightsSource::MenuRights:
        return rowExists_ && other_.contains(code);
    case RightsSource::EmployeeRow:
        return employeeHasRight(app().db(), app().login().OperatorCode, code);
    }
    return false;
}

bool RightsService::employeeHasRight(db::Database& db, const QString& operatorCode, const QString& code)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT QXQT FROM BM_YG WHERE BM = ?"), {operatorCode});
    return q.next() && parseOtherRights(q.value(0).toString()).contains(code);
}

QSet<QString> RightsService::parseOtherRights(const QString& text)
{
    QSet<QString> out;
    QString body = text.trimmed();
    // "QX-10,12," becomes "10,12,", and the split drops the empty tail, giving {"10","12"}; parts
    // such as "1a" or "100" fail the two-digit pattern and are dropped.
    if (body.startsWith(QLatin1String("QX-"), Qt::CaseInsensitive))
        body = body.mid(3);
    static const QRegularExpression twoDigits(QStringLiteral("^\\d{2}$"));
    for (const QString& part : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (twoDigits.match(t).hasMatch())
            out.insert(t);
    }
    return out;
}

const std::vector<OtherRight>& otherRightsTable()
{
    static const std::vector<OtherRight> table = [] {
        const char16_t* captions[] = {
            u"成本查看、管理权", u"查看库存明细中库存金额", u"单据反审核权", u"清空商品资料权",
            u"修改商品价格权", u"修改积分权", u"更换仓库权", u"销售单重复打印权",
            u"修改单号权", u"前台显示进价", u"前台查询单据权", u"导出权",
        };
        std::vector<OtherRight> out;
        // i from 0 to 11 gives the codes "10".."21" and the boxes "C5_1".."C5_12", so the captions
        // must stay in code order.
        for (int i = 0; i < 12; ++i)
            out.push_back({QString::number(10 + i), QString::fromUtf16(captions[i]),
                           QStringLiteral("C5_") + QString::number(i + 1)});
        return out;
    }();
    return table;
}

RightsService& rights()
{
    // Built on the first call and shared by every later caller.
    static RightsService instance;
    return instance;
}

bool mayExport()
{
    return rights().hasOtherRight(ExportRight, RightsSource::MenuRights);
}

}  // namespace lanxu
