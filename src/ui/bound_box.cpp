/*
 * Sets a line edit's maximum length from a column definition found through db::findColumn, and
 * words the message shown when a text is longer than its column. Only text columns with a positive
 * length bound anything: a missing column or any other type gives 0, which leaves the box
 * unchanged and the message empty.
 */
#include "ui/bound_box.h"

#include "db/schema.h"

#include <QLineEdit>

namespace lanxu {

namespace {

// What a text column holds; 0 when it is not a bounded text column.
int textLength(const db::ColumnDef* column)
{
    return column && column->type == db::ColumnType::Text && column->length > 0 ? column->length : 0;
}

}  // namespace

void limitLength(QLineEdit* box, int characters)
{
    // A null box, or a length of 0 or less, keeps whatever limit the box already had.
    if (box && characters > 0)
        box->setMaxLength(characters);
}

void limitToColumn(QLineEdit* box, const db::ColumnDef* column)
{
    limitLength(box, textLength(column));
}

void limitToColumn(QLineEdit* box, QStringView table, QStringView column)
{
    limitToColumn(box, db::findColumn(table, column));
}

QString tooLongForColumn(const QString& caption, const QString& text, QStringView table, QStringView column)
{
    const int length = textLength(db::findColumn(table, column));
    if (length == 0 || text.size() <= length)
        return {};
    return QStringLiteral("“%1”最多只能保存%2个字符，现在有%3个，请缩短后再保存。").arg(caption).arg(length).arg(text.size());
}

}  // namespace lanxu
