#pragma once
// The list of a picker without widgets: the rows of the picker's statement, narrowed by the
// filter box, with a cursor. The choice is the row under the cursor when its code is not empty;
// a picker that hands its choice back by caller tag runs the hand-back registered for its tag
// (caller_tags.h). The window base is ui/picker_window.h.

#include "db/recordset.h"
#include "db/recordset_model.h"
#include "services/caller_tags.h"

#include <QObject>
#include <optional>

namespace lanxu {

class PickerController : public QObject {
    Q_OBJECT
public:
    // 'filterColumns': the columns the filter box searches.
    PickerController(db::Database& db, QStringList filterColumns, QObject* parent = nullptr);

    db::Database& database() const { return db_; }
    db::RecordSet& list() { return list_; }
    const db::RecordSet& list() const { return list_; }
    db::RecordSetModel& model() { return model_; }

    // Runs the statement ('table' names the table whose columns type the values); the filter
    // text stays applied and the cursor goes to the first row shown. Throws DbError.
    void open(const QString& table, const QString& sql, const QVariantList& params = {});
    void close();
    bool isOpen() const { return list_.isOpen(); }

    // The filter box: keeps the rows whose filter columns contain the text (case ignored);
    // the cursor goes to the first row shown.
    void setFilterText(const QString& text);
    QString filterText() const { return filter_; }

    // Record-set row under the cursor, -1 when none.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    // The row under the cursor, when there is one and its code (BM) is not empty.
    std::optional<PickedRow> choice() const;

    // Hands the choice back by the caller's tag. False, with nothing handed back, when there is
    // no choice or the tag has no hand-back.
    bool handBack(const CallerTagRegistry& registry, const QString& callerTag) const;

    // Writes the list's pending changes in one transaction. Throws DbError after the rollback;
    // the changes stay pending.
    void save();

signals:
    void currentRowChanged(int row);

private:
    void moveToFirstShown();

    db::Database& db_;
    QStringList filterColumns_;
    db::RecordSet list_;
    db::RecordSetModel model_;
    QString filter_;
    int current_ = -1;
};

}  // namespace lanxu
