#pragma once
// Boxes that edit what is kept in a bounded place: a column of a table, or a part of a message.

#include <QString>
#include <QStringView>

class QLineEdit;

namespace lanxu {

namespace db {
struct ColumnDef;
}

// A box that takes no more than 'characters' characters: typing and pasting stop there.
void limitLength(QLineEdit* box, int characters);
// A box (or a grid cell's editor) that edits a text column takes no more characters than the
// column holds; other columns leave the box as it is.
void limitToColumn(QLineEdit* box, const db::ColumnDef* column);
void limitToColumn(QLineEdit* box, QStringView table, QStringView column);

// Why a text cannot be kept in a text column, naming the field by its caption: "“名称”最多只能
// 保存50个字符，现在有300个，请缩短后再保存。"; empty when it fits (or the column is not text).
QString tooLongForColumn(const QString& caption, const QString& text, QStringView table, QStringView column);

}  // namespace lanxu
