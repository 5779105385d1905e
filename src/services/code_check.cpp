/*
 * Checks whether a typed master-data code already exists and tells the operator when it does; the
 * table name is matched against a fixed list before it enters the SQL text.
 */
#include "services/code_check.h"

#include "base/operator_ui.h"

#include <array>
#include <stdexcept>

namespace lanxu {

namespace {

// Master tables whose rows are identified by the code column BM.
constexpr std::array<const char*, 10> CodedTables = {
    "BM_SP", "BM_SPLB", "BM_KH", "BM_KHJB", "BM_GHS", "BM_YG", "BM_CK", "BM_XM", "BM_TXLB", "BM_JFSP",
};

// Case is ignored: "bm_kh" yields "BM_KH", and the listed spelling, not the caller's, goes into
// the query.
QString codedTable(const QString& name)
{
    for (const char* t : CodedTables) {
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return QLatin1String(t);
    }
    throw std::invalid_argument("CodeAlreadyUsed: not a coded master table: " + name.toStdString());
}

}  // namespace

bool CodeAlreadyUsed(db::Database& db, QWidget* parent, const QString& table, const QString& code)
{
    const QString name = codedTable(table);
    QSqlQuery q = db.exec(QStringLiteral("SELECT BM, MC FROM %1 WHERE BM = ?").arg(name), {code});
    if (!q.next())
        return false;
    ui().message(QStringLiteral("您输入的编码已存在，请更改编码!"), QStringLiteral("提示："), MsgIcon::Warning, parent);
    return true;
}

}  // namespace lanxu
