#include "ui/bound_box.h"

#include "db/schema.h"

#include <QLineEdit>

namespace lanxu {

void limitToColumn(QLineEdit* box, const db::ColumnDef* column)
{
    if (box && column && column->type == db::ColumnType::Text && column->length > 0)
        box->setMaxLength(column->length);
}

void limitToColumn(QLineEdit* box, QStringView table, QStringView column)
{
    limitToColumn(box, db::findColumn(table, column));
}

}  // namespace lanxu
