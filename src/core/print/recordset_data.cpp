/*
 * Presents a record-set model to print data as fields, each mapped to one model column. The
 * constructor fixes that mapping once. The accessors turn a view row into a record-set row with
 * sourceRow and return empty values for unmapped rows or fields.
 */
#include "core/print/recordset_data.h"

#include <QHeaderView>

namespace lanxu::print {

RecordSetModelData::RecordSetModelData(const db::RecordSetModel& model, const QHeaderView* header) : model_(model)
{
    const int n = model.columnCount();
    if (header) {
        // Fields follow the header's visual order and skip hidden or out-of-range sections; with
        // three columns, column 2 dragged first and column 1 hidden, the fields are columns 2 and
        // 0.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical >= 0 && logical < n && !header->isSectionHidden(logical))
                columns_.push_back(logical);
        }
    } else {
        for (int c = 0; c < n; ++c)
            columns_.push_back(c);
    }
}

QString RecordSetModelData::fieldName(int field) const
{
    const db::RecordSet* rs = model_.recordSet();
    return rs ? rs->columnNames().value(column(field)) : QString();
}

QVariant RecordSetModelData::value(int row, int field) const
{
    const db::RecordSet* rs = model_.recordSet();
    const int src = model_.sourceRow(row);
    return rs && src >= 0 && column(field) >= 0 ? rs->value(src, column(field)) : QVariant();
}

QString RecordSetModelData::fieldCaption(int field) const
{
    return column(field) >= 0 ? model_.headerData(column(field), Qt::Horizontal, Qt::DisplayRole).toString()
                              : QString();
}

QString RecordSetModelData::displayText(int row, int field) const
{
    const int src = model_.sourceRow(row);
    return src >= 0 && column(field) >= 0 ? model_.displayText(src, column(field)) : QString();
}

}  // namespace lanxu::print
