/*
 * Holds a record set, a read-only filtering model over it and a cursor kept as a record-set row
 * number. open() and setFilterText() reapply the filter, then put the cursor on the first row the
 * model shows and emit currentRowChanged. choice() reads the code BM at the cursor, and handBack()
 * passes that row to the registry.
 */
#include "services/picker.h"

namespace lanxu {

PickerController::PickerController(db::Database& db, QStringList filterColumns, QObject* parent)
    : QObject(parent), db_(db), filterColumns_(std::move(filterColumns)), list_(db), model_(&list_)
{
    model_.setReadOnly(true);
}

void PickerController::open(const QString& table, const QString& sql, const QVariantList& params)
{
    list_.open(table, sql, params);
    // open() replaces the rows, so the stored filter text is applied again.
    model_.setContainsFilter(filterColumns_, filter_);
    moveToFirstShown();
}

void PickerController::close()
{
    list_.close();
    // close() emits even when the cursor was already -1.
    current_ = -1;
    emit currentRowChanged(current_);
}

void PickerController::setFilterText(const QString& text)
{
    filter_ = text;
    model_.setContainsFilter(filterColumns_, text);
    moveToFirstShown();
}

void PickerController::moveToFirstShown()
{
    // sourceRow(0) maps the first shown row back to its record-set row; an empty filter result
    // leaves -1.
    current_ = model_.rowCount() > 0 ? model_.sourceRow(0) : -1;
    emit currentRowChanged(current_);
}

void PickerController::setCurrentRow(int row)
{
    // A row hidden by the filter (modelRow < 0) counts as no row; the signal fires only on a real
    // change.
    if (row < 0 || row >= list_.rowCount() || model_.modelRow(row) < 0)
        row = -1;
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(current_);
}

std::optional<PickedRow> PickerController::choice() const
{
    // This guards against a list that shrank under the cursor and a statement without a BM column.
    if (current_ < 0 || current_ >= list_.rowCount() || list_.columnIndex(u"BM") < 0)
        return std::nullopt;
    if (list_.text(current_, u"BM").isEmpty())
        return std::nullopt;
    return PickedRow::of(list_, current_);
}

bool PickerController::handBack(const CallerTagRegistry& registry, const QString& callerTag) const
{
    const std::optional<PickedRow> row = choice();
    return row && registry.handBack(callerTag, *row);
}

void PickerController::save()
{
    list_.save();
}

}  // namespace lanxu
