#pragma once
// What still names a row of a code table: the stock rows and documents of a warehouse, the
// documents and debt of a supplier, the goods of a category, the members of a level, the
// contents of a package. Such a row is not deleted.

#include "db/database.h"
#include "ui/code_table/code_table.h"

#include <QString>
#include <QStringList>

namespace lanxu::masterdata {

// The uses of the code table's row ('table' one of BM_CK, BM_GHS, BM_SPLB, BM_KHJB, BM_TXLB;
// 'name' the row's MC, which members hold for their level), each as "销售出库单3张"; empty when
// nothing uses it or the table is another. Throws DbError.
QStringList codeUses(db::Database& db, const QString& table, const QString& code, const QString& name);
// "不能删除仓库“02”：它还有库存记录38条、销售出库单164张。"
QString codeInUseText(const QString& table, const QString& code, const QStringList& uses);

// The window's delete guard: a stored row that something still uses is refused with
// codeInUseText (caption "提示", warning icon); an unused row goes as before.
void refuseDeletingCodesInUse(codetable::CodeTableController& table, QWidget* dialogParent);

}  // namespace lanxu::masterdata
