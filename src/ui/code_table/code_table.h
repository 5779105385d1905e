#pragma once
// The code-table windows: one table edited in a grid with a navigator, save and exit buttons,
// optionally a filter box and an export button. CodeTableSpec describes one window;
// CodeTableController holds its list and its rules (posting, saving, the unsaved flag and the
// close question, the filter) without widgets, so the windows stay thin.

#include "db/database.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "services/document_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <vector>


namespace lanxu::codetable {

// Immediate: a changed row is written when the cursor leaves it. Batch: changed, added and
// deleted rows stay pending until the save.
enum class Posting { Immediate, Batch };

// The navigator's buttons: insert and delete only, or first, prior, next, last, insert, delete.
enum class NavigatorButtons { InsertDelete, Full };

struct CodeColumn {
    QString field;
    QString title;  // "upper|lower" for a two-level title
    int width = 90;
    bool visible = true;
    bool checkBox = false;
    bool readOnly = false;
    int decimals = -1;  // decimals shown for numbers; -1: as stored
    QStringList pickList = {};  // not empty: the values the cell is chosen from
    bool percent = false;       // a fraction shown and typed in per cent (grid::GridColumn::percent)
};

// Which operator actions set the unsaved flag. None set: the window never asks on close.
struct UnsavedRules {
    bool onAdd = false;
    bool onEdit = false;    // an edit of a row that was read from the table
    bool onDelete = false;
    bool any() const { return onAdd || onEdit || onDelete; }
};

// Where a window sits: at (0, 0) of the main window's picture area, sized to that area less
// a margin, or with a fixed size.
struct Placement {
    enum Kind { PictureAreaLess, Fixed } kind = PictureAreaLess;
    int width = 6;   // PictureAreaLess: pixels less than the area; Fixed: the size
    int height = 4;

    static Placement pictureAreaLess(int w, int h) { return {PictureAreaLess, w, h}; }
    static Placement fixed(int w, int h) { return {Fixed, w, h}; }
};

struct CodeTableSpec {
    QString name;     // window class and objectName ("TBM_YG")
    QString caption;  // window caption, tab caption, export title
    QString table;
    QString sql;      // the statement that fills the list
    QVariantList params;
    Posting posting = Posting::Immediate;
    std::vector<CodeColumn> columns;
    NavigatorButtons navigator = NavigatorButtons::InsertDelete;
    bool exportButton = false;
    QStringList filterColumns;  // empty: no filter box
    UnsavedRules unsaved;
    Placement placement;
    // Shown with the database's reason when a save fails for another cause than a duplicate key;
    // empty: SaveFailedText.
    QString failureText;
    // Values of a row the moment it is added (not counted as the operator's edit).
    std::function<void(db::RecordSet& list, int row)> newRowDefaults;
    // A code typed into BM is taken only when it is not empty and CodeAlreadyUsed finds no row
    // with it in 'table'; otherwise the cell keeps its value.
    bool checkTypedCode = false;
};

// Texts of the save.
inline const QString SavedText = QStringLiteral("保存成功！");
inline const QString DuplicateCodeText = QStringLiteral("编码存在重复无法保存，请删除重复后重试");
// Before the codes that a refused save found twice.
inline const QString DuplicateCodesLabel = QStringLiteral("重复的编码：");
inline const QString SaveFailedText = QStringLiteral("保存失败！");
inline const QString SaveFailedReasonLabel = QStringLiteral("原因：");
inline const QString UnsavedQuestion = QStringLiteral("当前还没有保存，是否现在保存？");
// Asked under the reason when a window's changes cannot be written as it closes.
inline const QString DropChangesQuestion = QStringLiteral("是否放弃未保存的修改并关闭窗口？");
// Reasons told in place of the driver's text.
inline const QString& EmptyCodeReason = EmptyKeyReason;
using lanxu::TooLongReason;

// The message for a failed save or row write: the duplicate-code text when the cause is a
// duplicate key, else "保存失败！原因：" and the reason (writeFailureReason), or 'failureText'
// with the reason on a second line.
QString saveFailureMessage(const std::exception& e, const QString& failureText = {});

// DuplicateCodeText, with the codes found twice on a second line when there are any.
QString duplicateCodeMessage(const QStringList& codes);

// A stored row that a write is about to delete or change, as the table holds it.
struct StoredRowWrite {
    const db::RecordSet& list;
    int row = -1;      // the list's row of a change; -1 for a delete
    int deleted = -1;  // the index among the pending deletes; -1 for a change
    bool deleting() const { return deleted >= 0; }
    // The column as the table holds the row (empty for a column the list lacks).
    QVariant stored(QStringView column) const;
    // A change that gives the column another value than the stored one (case ignored).
    bool changes(QStringView column) const;
};

// A write refused by CodeTableController::refuseStoredWrite; its text is told as it stands.
class WriteRefused : public std::runtime_error {
public:
    explicit WriteRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class CodeTableController : public QObject {
    Q_OBJECT
public:
    // 'dialogParent' owns the message boxes (may be null).
    CodeTableController(CodeTableSpec spec, db::Database& db, QObject* parent = nullptr);

    const CodeTableSpec& spec() const { return spec_; }
    db::Database& database() const { return db_; }
    db::RecordSet& list() { return list_; }
    db::RecordSetModel& model() { return model_; }
    void setDialogParent(QWidget* w) { dialogParent_ = w; }

    // Runs the window's statement (or the given one) and clears the unsaved flag. Throws DbError.
    void open();
    void open(const QString& sql, const QVariantList& params);
    // Reads the list again by its last statement, as stored (after a save that kept what other
    // workstations wrote into columns not typed here), the cursor on the row of the same key.
    void reread();
    void close();

    // The record-set row under the cursor, -1 when none.
    int currentRow() const { return current_; }
    // Moves the cursor. Leaving a row that was added and not touched since drops it; leaving a
    // changed row in an immediate window writes it. When that write fails the error is shown,
    // the cursor stays on the row with its changes, and false is returned.
    bool setCurrentRow(int row);
    // Writes the row under the cursor in an immediate window, as leaving it would.
    bool postCurrentRow();

    // Navigator insert: appends a row at the end (never at the cursor) and moves there.
    // -1 when the list is not open or the row under the cursor could not be written first.
    int appendRow();
    // The code BM of the last row shown, read just before the last append (empty when none was
    // shown): what the next-code rule continues from.
    QString previousCode() const { return previousCode_; }
    // Navigator delete, without a question: an immediate window deletes the row from the table
    // at once. False when that failed (shown; the delete stays pending for the next save), or
    // when beforeDelete refused it.
    bool deleteCurrentRow();

    // "整行复制": remembers the code of the row under the cursor. False when it has none.
    bool copyCurrentRow();
    QString copiedCode() const { return copied_; }
    // "整行粘贴": every column but BM of the stored row with the remembered code goes into the
    // same-named column of the row under the cursor; columns the list lacks are skipped.
    // False when nothing was copied, no row is under the cursor or the stored row is gone.
    // Throws DbError.
    bool pasteCopiedRow();

    // "保存[&S]": writes every pending change in one transaction, reads the list again as stored
    // (reread) and shows "保存成功！".
    // On failure everything is rolled back, the message is shown and the rows stay pending.
    bool save();
    // Closing: asks when the unsaved flag is set. Yes saves (no success message), No drops the
    // pending changes, Cancel keeps the window. A window that does not ask writes the row under
    // the cursor when it posts immediately. When that write or the save fails, the reason is
    // shown with DropChangesQuestion: Yes drops the changes and closes, No keeps the window.
    // True when the window may close.
    bool closeQuery();

    // The filter box: keeps the rows whose filter columns contain the text (case ignored);
    // an empty text shows all rows. The cursor moves to the first row shown (-1 when none).
    // False when the row under the cursor could not be written; the filter is then unchanged.
    bool setFilterText(const QString& text);
    QString filterText() const { return filter_; }

    // Whether closing asks: the unsaved flag is set, or the list holds a change not yet written
    // (a row typed into and not left, a delete or a row of a batch window), an untouched new
    // row aside.
    bool hasUnsavedChanges() const;
    // How many edits typed into a cell were refused (the typed-code check, acceptEdit) so far.
    int refusedEdits() const { return refusedEdits_; }

    // The unsaved flag (UnsavedChanges): 0 or 1.
    int UnsavedChanges() const { return unsaved_ ? 1 : 0; }
    bool isUnsaved() const { return unsaved_; }
    void setUnsaved(bool on);

    // Called right after a row was appended (defaults of a new row); changes made here do not
    // count as the operator's edit.
    std::function<void(int row)> onRowAdded;
    // Called after each successful save (including the close question's).
    std::function<void()> afterSave;
    // Asked before the row under the cursor is deleted; false keeps the row (the hook tells why).
    std::function<bool(int row)> beforeDelete;
    // Asked before an edit typed into a cell is stored, after the typed-code check; false
    // refuses it (the hook tells why) and the cell keeps its value.
    std::function<bool(int row, int column, const QVariant& value)> acceptEdit;
    // Asked inside the transaction of every write (a row left, a delete, a save), before anything
    // is written, for each stored row it deletes or changes: a text refuses the whole write (told,
    // nothing written, the changes stay pending), empty lets it go. What was checked when the
    // value was typed is judged again as committed at the write.
    std::function<QString(const StoredRowWrite& row)> refuseStoredWrite;

signals:
    void currentRowChanged(int row);
    // A write was refused for the value of this cell (a code found twice); told already.
    void cellRefused(int row, const QString& field);
    void unsavedChanged(bool unsaved);
    void saved();

private:
    // Writes every pending change; a failure is shown, or handed to 'failure' when given.
    bool writePending(bool announce, QString* failure = nullptr);
    // Runs a database write; a failure is shown as a failed save is, or its text handed to
    // 'failure' when given. False on failure.
    bool write(const std::function<void()>& step, QString* failure = nullptr);
    bool leaveCurrentRow(int* target, QString* failure = nullptr);
    // refuseStoredWrite over the pending deletes and the changed rows (only 'row' when >= 0);
    // throws WriteRefused with the first refusal.
    void checkStoredWrites(bool deletes, int row);
    // The codes typed or added since the last write that another row of the list or a stored
    // row of the table holds (tables keyed by BM alone), and in 'firstRow' the first row typed
    // with one of them; empty when they cannot be read.
    QStringList duplicateCodes(int* firstRow = nullptr) const;
    // Every pending change dropped, the values as read.
    void dropChanges();
    bool isFreshRow(int row) const;
    void valueChanged(int row, int column);
    bool checkEdit(int row, int column, const QVariant& value);

    CodeTableSpec spec_;
    db::Database& db_;
    db::RecordSet list_;
    db::RecordSetModel model_;
    QPointer<QWidget> dialogParent_;
    int current_ = -1;
    int fresh_ = -1;  // a row just appended and not touched since
    bool inHook_ = false;
    bool unsaved_ = false;
    int refusedEdits_ = 0;
    QString filter_;
    QString previousCode_;
    QString copied_;
};

}  // namespace lanxu::codetable
