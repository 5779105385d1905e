/*
 * Implements the storage steps the document controllers share: the stored approval flag, writing a
 * document or only its open columns, deleting, and the failure and close messages. writeDocument()
 * works in one transaction. It reads the approval under lock, then either writes the open columns
 * or claims a number, applies the pending rows and stores the number's sequence. On failure it
 * restores the proposed number.
 */
#include "services/document_state.h"

#include "db/schema.h"
#include "services/document_numbers.h"
#include "session/edition.h"

namespace lanxu {

namespace {

// A table is accepted only when the schema gives it an SH column, so its name can go into SQL
// text.
void requireHeader(const QString& table)
{
    if (!db::findColumn(table, u"SH"))
        throw std::invalid_argument("unknown document table " + table.toStdString());
}

}  // namespace

QString storedApproval(db::Database& db, const QString& headerTable, const QString& id, bool lock)
{
    requireHeader(headerTable);
    const QString sql = QStringLiteral("SELECT COALESCE(SH, 'F') FROM %1 WHERE ID = ?").arg(headerTable) +
                        (lock && db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    const QVariant v = db.scalar(sql, {id});
    // A missing row (null) and an empty flag both read as "F".
    return v.isNull() || v.toString().isEmpty() ? QStringLiteral("F") : v.toString();
}

bool isApprovedFlag(const QString& flag)
{
    // Case is ignored, so "f" is open too; "T" or any other flag counts as approved.
    return flag.compare(u"F", Qt::CaseInsensitive) != 0;
}

void writeOpenColumns(const QString& headerTable, db::RecordSet& header, const QStringList& columns)
{
    // Every column is checked against the schema before anything is written, so an unknown name
    // fails with nothing applied.
    for (const QString& c : columns)
        if (!db::findColumn(headerTable, c))
            throw std::invalid_argument("unknown column " + c.toStdString());
    if (header.table().compare(headerTable, Qt::CaseInsensitive) != 0)
        throw std::invalid_argument("header of another table " + header.table().toStdString());
    header.applyColumns(0, columns);
}

QString writeFailureReason(const std::exception& e)
{
    // An exception that is not a DbError has no native code and falls through to its own text.
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    if (dbError && dbError->isDuplicateKey())
        return DuplicateKeyReason;
    // Only key columns are NOT NULL; CHECK guards text lengths and number ranges.
    // SQLite: SQLITE_CONSTRAINT_NOTNULL, SQLITE_CONSTRAINT_CHECK; PostgreSQL: not_null_violation,
    // check_violation, string_data_right_truncation, numeric_value_out_of_range.
    const QString code = dbError ? dbError->nativeCode() : QString();
    if (code == u"1299" || code == u"23502")
        return EmptyKeyReason;
    if (code == u"275" || code == u"23514" || code == u"22001" || code == u"22003")
        return TooLongReason;
    return exceptionText(e);
}

namespace {

// The document's number on the header and every line.
void numberRows(db::RecordSet& header, db::RecordSet* lines, const QString& number)
{
    header.setValue(0, u"ID", number);
    if (lines)
        for (int r = 0; r < lines->rowCount(); ++r)
            lines->setValue(r, u"ID", number);
}

}  // namespace

QString failureText(const QString& failure, const std::exception& e)
{
    return failure + QLatin1Char('\n') + writeFailureReason(e);
}

void tellNumberReplaced(const QString& proposed, const QString& stored)
{
    ui().message(QStringLiteral("单号“%1”已被其他单据使用，本单已改存为“%2”！").arg(proposed, stored),
                 QStringLiteral("提示"), MsgIcon::Information);
}

DocumentWrite writeDocument(db::Database& db, const QString& headerTable, QString& number, db::RecordSet& header,
                            db::RecordSet* lines, const QStringList& openColumns, const QString& newNumberKind,
                            MsgIcon failureIcon, const std::function<void()>& afterOpenColumns,
                            const QString& failure)
{
    const QString proposed = number;
    QString claimed = number;
    DocumentWrite done = DocumentWrite::Written;
    try {
        db::Transaction tx(db);
        const bool approvable = db::findColumn(headerTable, u"SH") != nullptr;
        // A new header is never checked, since only a stored row can already be approved; the
        // stored flag is read under the row lock for this transaction.
        if (approvable && header.state(0) != db::RowState::New &&
            isApprovedFlag(storedApproval(db, headerTable, proposed, true))) {
            writeOpenColumns(headerTable, header, openColumns);
            if (afterOpenColumns)
                afterOpenColumns();
            done = DocumentWrite::OpenColumnsOnly;
        } else {
            if (!newNumberKind.isEmpty() && header.state(0) == db::RowState::New) {
                claimed = ClaimDocumentNumber(db, Numbering::current(), newNumberKind, proposed, headerTable,
                                              lines ? lines->table() : QString());
                // When another document took the number, the header and lines are relabelled
                // before they are written, so both carry the claimed one.
                if (claimed != proposed)
                    numberRows(header, lines, claimed);
            }
            header.applyUpdates();
            if (lines)
                lines->applyUpdates();
            // An existing header passes its own number here; SaveDocumentNumber only ever moves
            // the counter forward.
            if (!newNumberKind.isEmpty())
                SaveDocumentNumber(db, Numbering::current(), newNumberKind, claimed);
        }
        tx.commit();
    } catch (const std::exception& e) {
        // Rolled back: the rows keep the number they had.
        if (claimed != proposed)
            numberRows(header, lines, proposed);
        ui().message(failureText(failure, e), QStringLiteral("提示"), failureIcon);
        return DocumentWrite::Failed;
    }
    // Only after the commit does the caller's number change and the clerk hear of it.
    if (claimed != proposed) {
        number = claimed;
        tellNumberReplaced(proposed, claimed);
    }
    return done;
}

bool deleteUnlessApproved(db::Database& db, const QString& headerTable, const QString& lineTable, const QString& id,
                          const QString& refusal)
{
    requireHeader(headerTable);
    try {
        db::Transaction tx(db);
        // Only "T" refuses, compared without case; the flag is read under the row lock that the
        // delete commits with.
        if (storedApproval(db, headerTable, id, true).compare(u"T", Qt::CaseInsensitive) == 0) {
            tx.rollback();
            ui().message(refusal, login::applicationTitle());
            return false;
        }
        db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(headerTable), {id});
        // Lines are deleted only when a line table is named and the schema gives it an ID column.
        if (!lineTable.isEmpty() && db::findColumn(lineTable, u"ID"))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(lineTable), {id});
        tx.commit();
    } catch (const std::exception& e) {
        reportException(e);
        return false;
    }
    ui().message(QStringLiteral("删除成功!"), QStringLiteral("提示"));
    return true;
}

bool confirmCloseUnsaved(bool unsaved, MsgIcon icon)
{
    // A saved window closes without asking.
    return !unsaved ||
           ui().ask(QStringLiteral("当前还没有保存，是否关闭当前窗口？"), QStringLiteral("提示"), icon, Buttons::YesNo) ==
               Answer::Yes;
}

}  // namespace lanxu
