/*
 * Maps print fields through ItemModelData's column list to RecordSetModel columns, and visible
 * rows to source rows. An unmapped row or column, or a model without a record set, yields an empty
 * value.
 */
#include "print/recordset_data.h"

namespace lanxu::print {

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

QString RecordSetModelData::displayText(int row, int field) const
{
    const int src = model_.sourceRow(row);
    return src >= 0 && column(field) >= 0 ? model_.displayText(src, column(field)) : QString();
}

}  // namespace lanxu::print
