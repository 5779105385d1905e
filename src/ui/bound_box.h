#pragma once
// Boxes that edit a column of a table.

#include <QStringView>

class QLineEdit;

namespace lanxu {

namespace db {
struct ColumnDef;
}

// A box (or a grid cell's editor) that edits a text column takes no more characters than the
// column holds; other columns leave the box as it is.
void limitToColumn(QLineEdit* box, const db::ColumnDef* column);
void limitToColumn(QLineEdit* box, QStringView table, QStringView column);

}  // namespace lanxu
