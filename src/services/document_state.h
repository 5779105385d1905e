#pragma once
// What the document controllers share about a stored document: its approval flag, the columns an
// approved document still writes, delete unless approved, and the close question.

#include "base/operator_ui.h"
#include "db/database.h"
#include "db/recordset.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lanxu {

// The stored approval flag of the header row 'id' ("F" when empty or there is no row). 'lock'
// locks the row for the caller's transaction (FOR UPDATE on PostgreSQL; SQLite holds the write
// lock from BEGIN IMMEDIATE). The table must be of the schema.
QString storedApproval(db::Database& db, const QString& headerTable, const QString& id, bool lock);
// Any flag but "F" counts as approved for editing.
bool isApprovedFlag(const QString& flag);

// An approved document writes only these header columns of 'header' (row 0), those changed
// since it was read, refused as a record-set save is when another workstation changed them.
void writeOpenColumns(const QString& headerTable, db::RecordSet& header, const QStringList& columns);

// Reasons of a failed write told in place of the driver's text.
inline const QString EmptyKeyReason = QStringLiteral("编码不能为空");
inline const QString TooLongReason = QStringLiteral("内容超出了允许的长度或范围");
inline const QString DuplicateKeyReason = QStringLiteral("编码、单号或行号重复");

// The reason of a failed write as the clerk reads it: an empty key, a value too long or out of
// range and a duplicate key in Chinese; any other cause (a row changed or deleted elsewhere, a
// lost connection) by its own text.
QString writeFailureReason(const std::exception& e);

// What writeDocument() did.
enum class DocumentWrite {
    Failed,           // rolled back; "保存失败！" was shown and the pending changes stay
    Written,          // the pending changes of header and lines
    OpenColumnsOnly,  // the stored document is approved: only the open columns were written
};

// "保存失败！" (or another failure text) and the reason of 'e' on a second line.
QString failureText(const QString& failure, const std::exception& e);

// "单号“…”已被其他单据使用，本单已改存为“…”！": a new document was stored under the next free
// number because another document took the one it had. Shown after the commit.
void tellNumberReplaced(const QString& proposed, const QString& stored);

// Writes a document in one transaction. A header table with an approval flag SH has the stored
// flag read locked first: a document approved here or on another workstation writes only
// 'openColumns' of the header. Otherwise the pending changes of the header and the lines
// ('lines' nullptr: none) are written and, for a new document ('newNumberKind' not empty), the
// sequence of its number. 'afterOpenColumns' runs in the same transaction after an approved
// document's open columns were written. A failure shows failureText("保存失败！") and the
// caller accepts or re-reads.
//
// A new header (not yet stored) claims its number first: a number that another document took
// meanwhile (ClaimDocumentNumber) is replaced on the header and the lines by the next free one,
// which 'number' then holds, and the clerk is told (tellNumberReplaced).
// 'failure' is the first line of the failure's message.
DocumentWrite writeDocument(db::Database& db, const QString& headerTable, QString& number, db::RecordSet& header,
                            db::RecordSet* lines, const QStringList& openColumns, const QString& newNumberKind,
                            MsgIcon failureIcon, const std::function<void()>& afterOpenColumns = {},
                            const QString& failure = QStringLiteral("保存失败！"));

// "删除": header and lines ('lineTable' empty: none) in one transaction, then "删除成功!"
// (caption "提示"); refused with the plain message 'refusal' while the stored flag is "T".
// Errors reach the default error box. True when deleted.
bool deleteUnlessApproved(db::Database& db, const QString& headerTable, const QString& lineTable, const QString& id,
                          const QString& refusal);

// "当前还没有保存，是否关闭当前窗口？" (Yes/No, caption "提示") while 'unsaved'; true when the
// window may close.
bool confirmCloseUnsaved(bool unsaved, MsgIcon icon);

}  // namespace lanxu
