#pragma once
// What still names a row of a code table: the stock rows, documents, members and employees of a
// warehouse, the documents, debt and company default of a supplier, the goods of a category, the
// members of a level, the contents of a package. Such a row is not deleted, and the value that
// others hold (its code, a level's name) is not changed. Both are judged by the row as stored,
// never by what was typed over it.

#include "db/database.h"
#include "db/recordset.h"
#include "ui/code_table/code_table.h"

#include <QString>
#include <QStringList>

namespace lanxu::masterdata {

// The value of a column as the table holds the row (what others refer to), whatever was typed
// over it since; empty for a row not yet written.
QString storedText(const db::RecordSet& list, int row, QStringView column);

// The uses of the code table's row ('table' one of BM_CK, BM_GHS, BM_SPLB, BM_KHJB, BM_TXLB;
// 'name' the row's MC, which members hold for their level), each as "销售出库单3张"; empty when
// nothing uses it or the table is another. Throws DbError.
QStringList codeUses(db::Database& db, const QString& table, const QString& code, const QString& name);
// The uses that hold the row's value of 'column' (BM, or MC of a level): what a change of that
// value would leave behind. Empty for a column that nothing refers to. Throws DbError.
QStringList columnUses(db::Database& db, const QString& table, QStringView column, const QString& value);
// "不能删除仓库“02”：它还有库存记录38条、销售出库单164张。"
QString codeInUseText(const QString& table, const QString& code, const QStringList& uses);
// "不能修改仓库“02”的编码：它还有库存记录38条。要用新编码请新增一个仓库。"
QString changeInUseText(const QString& table, QStringView column, const QString& value, const QStringList& uses);

// The window's guard: deleting a stored row that something still uses, and changing the code
// (a level's name) that something holds, are refused with the texts above (caption "提示",
// warning icon); a row not yet written and an unused one are free.
void guardCodesInUse(codetable::CodeTableController& table, QWidget* dialogParent);

}  // namespace lanxu::masterdata
