/*
 * Drives one code-table window's record set without widgets: it opens and rereads the list, keeps
 * the cursor row (`current_`) and the untouched appended row (`fresh_`), and turns the operator's
 * moves, inserts, deletes, pastes, filter changes and saves into record-set writes. Every write
 * goes through `write`, which catches the failure and builds the message, so callers only see true
 * or false. `leaveCurrentRow` runs before any cursor move, filter change or append: it drops an
 * untouched new row, or posts a changed row in an immediate window. The unsaved flag is set by
 * `appendRow`, `deleteCurrentRow` and `valueChanged` as `UnsavedRules` allow, and cleared by open,
 * reread, save and drop.
 */
#include "ui/code_table/code_table.h"

#include "base/operator_ui.h"
#include "services/code_check.h"
#include "services/document_state.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace lanxu::codetable {

QString saveFailureMessage(const std::exception& e, const QString& failureText)
{
    // A duplicate key comes back as the bare `DuplicateCodeText`; `write` compares the text with
    // it to add the codes found twice.
    const auto* dbError = dynamic_cast<const db::DbError*>(&e);
    if (dbError && dbError->isDuplicateKey())
        return DuplicateCodeText;
    const QString reason = writeFailureReason(e);
    // With an empty `failureText` the result is "保存失败！原因：" and the reason on one line; otherwise
    // the reason follows on a second line.
    if (failureText.isEmpty())
        return SaveFailedText + SaveFailedReasonLabel + reason;
    return failureText + QLatin1Char('\n') + SaveFailedReasonLabel + reason;
}

QString duplicateCodeMessage(const QStringList& codes)
{
    if (codes.isEmpty())
        return DuplicateCodeText;
    // For example, codes "01" and "02" give the duplicate text, then "重复的编码：01、02" on the next
    // line.
    return DuplicateCodeText + QLatin1Char('\n') + DuplicateCodesLabel + codes.join(QStringLiteral("、"));
}

QVariant StoredRowWrite::stored(QStringView column) const
{
    if (list.columnIndex(column) < 0)
        return {};
    // A delete reads the saved values by its index among the pending deletes, because it has no
    // list row; a change reads the stored value of its row.
    return deleting() ? list.deletedValue(deleted, column) : list.storedValue(row, column);
}

bool StoredRowWrite::changes(QStringView column) const
{
    if (deleting() || list.columnIndex(column) < 0 || list.state(row) != db::RowState::Changed)
        return false;
    // Only rows in the Changed state count, and a case-only change such as "a" to "A" is not a
    // change.
    return stored(column).toString().compare(list.text(row, column), Qt::CaseInsensitive) != 0;
}

CodeTableController::CodeTableController(CodeTableSpec spec, db::Database& db, QObject* parent)
    : QObject(parent), spec_(std::move(spec)), db_(db), list_(db), model_(&list_)
{
    for (const CodeColumn& c : spec_.columns) {
        db::ColumnFormat f;
        // The model gets only the lower part of a two-level title: "upper|lower" shows "lower",
        // and a title without '|' stays whole.
        f.title = c.title.section(QLatin1Char('|'), -1);
        f.checkBox = c.checkBox;
        f.readOnly = c.readOnly;
        model_.setFormat(c.field, f);
    }
    connect(&list_, &db::RecordSet::valueChanged, this, &CodeTableController::valueChanged);
    model_.setEditCheck([this](int row, int column, const QVariant& value) { return checkEdit(row, column, value); });
}

bool CodeTableController::checkEdit(int row, int column, const QVariant& value)
{
    bool ok = false;
    // `ok` becomes true only at the end of the lambda, so the early returns and any failure inside
    // it refuse the edit.
    guarded(dialogParent_, [&] {
        // The column is matched to BM by its list name, ignoring case, and only when the spec asks
        // for the typed-code check.
        if (spec_.checkTypedCode && list_.columnNames().value(column).compare(u"BM", Qt::CaseInsensitive) == 0) {
            const QString code = value.toString();
            if (code.isEmpty() || CodeAlreadyUsed(db_, dialogParent_, spec_.table, code))
                return;
        }
        ok = !acceptEdit || acceptEdit(row, column, value);
    });
    if (!ok) {
        // The count lets `CodeTableWindow::commitTyped` tell that a committed cell was refused, by
        // comparing it before and after the commit.
        ++refusedEdits_;
        model_.refuseEdit();
    }
    return ok;
}

void CodeTableController::open()
{
    open(spec_.sql, spec_.params);
}

void CodeTableController::open(const QString& sql, const QVariantList& params)
{
    list_.open(spec_.table, sql, params);
    fresh_ = -1;
    // A fresh list starts with the cursor on its first row, or -1 when the statement returned
    // nothing.
    current_ = list_.rowCount() > 0 ? 0 : -1;
    setUnsaved(false);
    // The new model rows are filtered again by the text already in the filter box.
    if (!filter_.isEmpty())
        model_.setContainsFilter(spec_.filterColumns, filter_);
    emit currentRowChanged(current_);
}

void CodeTableController::reread()
{
    const QString keyColumn = list_.keyColumns().value(0);
    const bool onRow = current_ >= 0 && current_ < list_.rowCount() && !keyColumn.isEmpty();
    // The value of the first key column is kept so that the cursor can find its row again after
    // the requery. For example, a cursor on key "03" returns to the row with "03", or to row 0
    // when that row is gone.
    const QVariant key = onRow ? list_.value(current_, keyColumn) : QVariant();
    list_.requery();
    fresh_ = -1;
    const int at = key.isNull() ? -1 : list_.locate(keyColumn, key);
    current_ = at >= 0 ? at : (list_.rowCount() > 0 ? 0 : -1);
    setUnsaved(false);
    if (!filter_.isEmpty())
        model_.setContainsFilter(spec_.filterColumns, filter_);
    emit currentRowChanged(current_);
}

void CodeTableController::close()
{
    list_.close();
    fresh_ = -1;
    current_ = -1;
    emit currentRowChanged(current_);
}

bool CodeTableController::isFreshRow(int row) const
{
    // Any change after the new-row defaults clears fresh_ (valueChanged).
    return row >= 0 && row == fresh_ && row < list_.rowCount() && list_.state(row) == db::RowState::New;
}

// Leaves the row under the cursor: an untouched new row is dropped (and 'target' adjusted),
// a changed row of an immediate window is written.
bool CodeTableController::leaveCurrentRow(int* target, QString* failure)
{
    const int row = current_;
    // With no row under the cursor there is nothing to leave, so the move goes on.
    if (row < 0 || row >= list_.rowCount())
        return true;
    if (isFreshRow(row)) {
        fresh_ = -1;
        list_.deleteRow(row);
        // The rows after the dropped one move up by one. For example, with row 3 dropped, a target
        // of 5 becomes 4.
        if (target && *target > row)
            --*target;
        return true;
    }
    // A batch window keeps its changes pending until the save, so leaving a row writes nothing.
    if (spec_.posting != Posting::Immediate || list_.state(row) == db::RowState::Unchanged)
        return true;
    // The check runs only for this row and skips the deletes, so a row post is not refused over a
    // pending delete.
    return write([&] { list_.postRow(row, [&] { checkStoredWrites(false, row); }); }, failure);
}

void CodeTableController::checkStoredWrites(bool deletes, int row)
{
    if (!refuseStoredWrite)
        return;
    if (deletes)
        for (int i = 0; i < list_.pendingDeleteCount(); ++i) {
            const QString refusal = refuseStoredWrite(StoredRowWrite{list_, -1, i});
            if (!refusal.isEmpty())
                throw WriteRefused(refusal);
        }
    // A row of 2 checks rows 2 to 2; a row of -1 checks every row of the list.
    for (int r = row >= 0 ? row : 0; r < (row >= 0 ? row + 1 : list_.rowCount()); ++r) {
        if (list_.state(r) != db::RowState::Changed)
            continue;
        const QString refusal = refuseStoredWrite(StoredRowWrite{list_, r, -1});
        if (!refusal.isEmpty())
            throw WriteRefused(refusal);
    }
}

bool CodeTableController::write(const std::function<void()>& step, QString* failure)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        const auto* refused = dynamic_cast<const WriteRefused*>(&e);
        QString text = refused ? refused->text() : saveFailureMessage(e, spec_.failureText);
        int refusedRow = -1;
        // The duplicate-code text gets the codes found twice, and the first row that holds one of
        // them.
        if (text == DuplicateCodeText)
            text = duplicateCodeMessage(duplicateCodes(&refusedRow));
        if (failure)
            *failure = text;
        else
            ui().message(text, QStringLiteral("提示"), MsgIcon::Warning, dialogParent_);
        // The signal follows the message, so the window moves the cursor after the operator has
        // read the reason.
        if (refusedRow >= 0)
            emit cellRefused(refusedRow, QStringLiteral("BM"));
        return false;
    }
}

QStringList CodeTableController::duplicateCodes(int* firstRow) const
{
    QStringList codes;
    if (firstRow)
        *firstRow = -1;
    const int bm = list_.columnIndex(u"BM");
    // Codes are looked for only when BM is the single key column, because only then does a
    // duplicate key mean a duplicate code.
    if (bm < 0 || list_.keyColumns().size() != 1 || list_.keyColumns().first().compare(u"BM", Qt::CaseInsensitive) != 0)
        return codes;
    try {
        for (int r = 0; r < list_.rowCount(); ++r) {
            // A row counts as typed only when it is new or its BM changed; an unchanged stored
            // code is not reported against itself.
            const bool typed = list_.state(r) == db::RowState::New ||
                               (list_.state(r) == db::RowState::Changed && list_.isColumnChanged(r, bm));
            const QString code = list_.text(r, u"BM");
            // Each code is reported once, whatever its case.
            if (!typed || code.isEmpty() || codes.contains(code, Qt::CaseInsensitive))
                continue;
            bool twice = false;
            for (int o = 0; o < list_.rowCount() && !twice; ++o)
                twice = o != r && list_.text(o, u"BM").compare(code, Qt::CaseInsensitive) == 0;
            // The table name comes from the CodeTableSpec, never from typed text.
            if (twice || db_.scalar(QStringLiteral("select count(*) from %1 where BM=?").arg(spec_.table), {code}).toInt() > 0) {
                codes << code;
                if (firstRow && *firstRow < 0)
                    *firstRow = r;
            }
        }
    } catch (const std::exception&) {
        // The codes only add to the message; without them it still says what failed.
    }
    return codes;
}

bool CodeTableController::setCurrentRow(int row)
{
    if (row == current_)
        return true;
    if (!leaveCurrentRow(&row))
        return false;
    // The target may lie past the end after a fresh row was dropped, so it is clamped to the last
    // row, or to -1 when the list emptied.
    current_ = row < 0 ? -1 : std::min(row, list_.rowCount() - 1);
    emit currentRowChanged(current_);
    return true;
}

bool CodeTableController::postCurrentRow()
{
    const int row = current_;
    if (!leaveCurrentRow(nullptr))
        return false;
    // The cursor sat on the last row, which was the untouched new row, so it moves to the new last
    // row.
    if (row >= list_.rowCount()) {  // an untouched new row was dropped
        current_ = list_.rowCount() - 1;
        emit currentRowChanged(current_);
    }
    return true;
}

int CodeTableController::appendRow()
{
    if (!list_.isOpen())
        return -1;
    int target = list_.rowCount();
    if (!leaveCurrentRow(&target))
        return -1;
    // The code is read before the append and in the model's shown order, so it comes from the last
    // row the operator sees, not from the new row.
    previousCode_ = model_.rowCount() > 0 ? list_.text(model_.sourceRow(model_.rowCount() - 1), u"BM") : QString();
    const int row = list_.appendRow();
    current_ = row;
    // `inHook_` makes `valueChanged` ignore the default values, so they neither clear `fresh_` nor
    // set the unsaved flag.
    inHook_ = true;
    guarded(dialogParent_, [&] {
        if (spec_.newRowDefaults)
            spec_.newRowDefaults(list_, row);
        if (onRowAdded)
            onRowAdded(row);
    });
    inHook_ = false;
    // A hook may have removed the row or written it, and then there is no fresh row.
    if (row < list_.rowCount() && list_.state(row) == db::RowState::New)
        fresh_ = row;
    if (spec_.unsaved.onAdd)
        setUnsaved(true);
    emit currentRowChanged(current_);
    return row;
}

bool CodeTableController::deleteCurrentRow()
{
    const int row = current_;
    if (row < 0 || row >= list_.rowCount())
        return true;
    if (beforeDelete) {
        bool allowed = false;
        if (!guarded(dialogParent_, [&] { allowed = beforeDelete(row); }) || !allowed)
            return false;
    }
    // The fresh row keeps its index when it lies before the deleted row, and moves up by one when
    // it lies after it.
    if (fresh_ == row)
        fresh_ = -1;
    else if (fresh_ > row)
        --fresh_;
    list_.deleteRow(row);
    // The cursor stays at the same index, which now holds the next row, or goes to the new last
    // row.
    current_ = list_.rowCount() == 0 ? -1 : std::min(row, list_.rowCount() - 1);
    if (spec_.unsaved.onDelete)
        setUnsaved(true);
    emit currentRowChanged(current_);
    if (spec_.posting != Posting::Immediate)
        return true;
    // When the delete fails, it stays pending and is written again by the next save.
    return write([&] { list_.postDeletes([&] { checkStoredWrites(true, -1); }); });
}

bool CodeTableController::copyCurrentRow()
{
    if (current_ < 0 || current_ >= list_.rowCount())
        return false;
    const QString code = list_.text(current_, u"BM");
    if (code.isEmpty())
        return false;
    // Only the code is kept; the paste reads the stored row again, so edits of the copied row that
    // were not saved are not carried over.
    copied_ = code;
    return true;
}

bool CodeTableController::pasteCopiedRow()
{
    const int row = current_;
    if (copied_.isEmpty() || row < 0 || row >= list_.rowCount())
        return false;
    // The table name comes from the CodeTableSpec, never from typed text.
    QSqlQuery q = db_.exec(QStringLiteral("select * from %1 where BM=?").arg(spec_.table), {copied_});
    if (!q.next())
        return false;
    const QSqlRecord stored = q.record();
    for (int c = 0; c < stored.count(); ++c) {
        const QString name = stored.fieldName(c);
        // BM is skipped so that the row under the cursor keeps its own code.
        if (name.compare(u"BM", Qt::CaseInsensitive) == 0)
            continue;
        const int column = list_.columnIndex(name);
        // Each value goes through `setValue`, so `valueChanged` clears `fresh_` and may set the
        // unsaved flag.
        if (column >= 0)
            list_.setValue(row, column, q.value(c));
    }
    return true;
}

bool CodeTableController::writePending(bool announce, QString* failure)
{
    // An untouched new row is dropped before the save, so it is never written as an empty row.
    if (isFreshRow(current_))
        postCurrentRow();
    if (!write([&] { list_.save([&] { checkStoredWrites(true, -1); }); }, failure))
        return false;
    // The save wrote only what was typed here: the rows as stored show what other workstations
    // wrote meanwhile into the other columns.
    reread();
    if (announce)
        ui().message(SavedText, QStringLiteral("提示"), MsgIcon::Information, dialogParent_);
    setUnsaved(false);
    if (afterSave)
        guarded(dialogParent_, afterSave);
    emit saved();
    return true;
}

bool CodeTableController::save()
{
    return writePending(true);
}

bool CodeTableController::hasUnsavedChanges() const
{
    if (unsaved_ || list_.hasPendingDeletes())
        return true;
    for (int r = 0; r < list_.rowCount(); ++r)
        if (list_.state(r) != db::RowState::Unchanged && !isFreshRow(r))
            return true;
    return false;
}

bool CodeTableController::closeQuery()
{
    QString failure;
    if (!hasUnsavedChanges()) {
        // With nothing to ask about, a batch window closes at once, and an immediate window first
        // leaves the row under the cursor.
        if (spec_.posting != Posting::Immediate || leaveCurrentRow(nullptr, &failure))
            return true;
    } else {
        switch (ui().ask(UnsavedQuestion, QStringLiteral("提示"), MsgIcon::Information, Buttons::YesNoCancel,
                         Answer::Yes, dialogParent_)) {
        case Answer::Yes:
            if (writePending(false, &failure))
                return true;
            break;
        case Answer::No:
            dropChanges();
            return true;
        // Cancel, and any other answer, keeps the window open.
        default:
            return false;
        }
    }
    // The changes cannot be written (another workstation changed the same field, a duplicate
    // code ...): the window never holds the clerk, dropping them is the way out.
    if (ui().ask(failure + QLatin1Char('\n') + DropChangesQuestion, QStringLiteral("提示"), MsgIcon::Warning,
                 Buttons::YesNo, Answer::No, dialogParent_) != Answer::Yes)
        return false;
    dropChanges();
    return true;
}

void CodeTableController::dropChanges()
{
    list_.cancelUpdates();
    // After the rollback to the values as read, no row may still be taken for an untouched append.
    fresh_ = -1;
    setUnsaved(false);
}

bool CodeTableController::setFilterText(const QString& text)
{
    // As a filtered dataset does: the row under the cursor is left first (a failed write keeps
    // the old filter), then the cursor goes to the first row shown, so no action can reach a
    // row that the filter hides.
    if (!leaveCurrentRow(nullptr))
        return false;
    filter_ = text;
    model_.setContainsFilter(spec_.filterColumns, text);
    // The model row is mapped back to its record-set row, because `current_` always holds a list
    // row.
    current_ = model_.rowCount() > 0 ? model_.sourceRow(0) : -1;
    emit currentRowChanged(current_);
    return true;
}

void CodeTableController::setUnsaved(bool on)
{
    // The signal fires only when the flag really changes.
    if (unsaved_ == on)
        return;
    unsaved_ = on;
    emit unsavedChanged(on);
}

void CodeTableController::valueChanged(int row, int /*column*/)
{
    if (inHook_)
        return;
    // Any edit of the appended row makes it a row the operator typed into, so leaving it keeps it.
    if (row == fresh_)
        fresh_ = -1;
    // Edits of a new row do not set the flag; only edits of rows read from the table do.
    if (spec_.unsaved.onEdit && list_.state(row) != db::RowState::New)
        setUnsaved(true);
}

}  // namespace lanxu::codetable
