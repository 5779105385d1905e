#pragma once
// Export of a grid's rows to an Excel workbook (.xlsx): a merged title row, a row of labels,
// one row per record with a number format per field type, thin borders from the labels to the
// last row, and columns as wide as their content.

#include <QList>
#include <QString>

class QAbstractItemModel;
class QWidget;

namespace lanxu::db {
class RecordSetModel;
}

namespace lanxu {

enum class ExportFieldType {
    Date,      // "yyyy.mm.dd"
    DateTime,  // "yyyy.mm.dd" (the time of day is kept in the value)
    Time,      // "hh:mm:ss"
    Float,     // float, currency, decimal: "0.00"
    Integer,   // "0_ "
    Text,      // "@"
    Other,     // no number format; written as text
};

// One field of the exported data: a column of the model.
struct ExportField {
    ExportField() = default;
    ExportField(int column, ExportFieldType type, bool visible = true, QString label = {})
        : column(column), type(type), visible(visible), label(std::move(label))
    {
    }

    int column = 0;
    ExportFieldType type = ExportFieldType::Text;
    bool visible = true;  // hidden fields are left out; the others are numbered without gaps
    QString label;        // empty: the model's horizontal header
};

// Writes one workbook. Values are read with the edit role (the display role when the model
// gives nothing for it); lanxu::Decimal values and numeric texts of number fields become
// numbers (their exact text beyond the 15 significant digits a number cell keeps), dates and
// times become Excel dates and times, yes/no values of other fields boolean cells.
class TCovExcel {
public:
    QString FileName;
    const QAbstractItemModel* DataSet = nullptr;  // not owned
    QList<ExportField> Fields;
    QString Title;
    QString TitleFontName = QStringLiteral("宋体");
    int TitleFontSize = 12;

    // Throws std::runtime_error when the workbook cannot be built or saved.
    void Execute();
};

// The export command of the grids: needs the other right "21" (the administrator too), else
// shows "您没有导出权！"; asks for the file ("另存为"); then writes the workbook with the wait cursor
// shown. Throws when the export fails; the cursor is restored in every case.
void ExportToExcel(const QAbstractItemModel& model, const QList<ExportField>& fields, const QString& title,
                   const QString& fontName, int fontSize, QWidget* parent = nullptr);

// The fields of a record-set model: every column, typed by its table column (a computed column
// by its first non-empty value), labelled by the model's header; the columns in 'hiddenColumns'
// (hidden in the grid) are marked invisible.
QList<ExportField> exportFields(const db::RecordSetModel& model, const QList<int>& hiddenColumns = {});
// ExportToExcel of a record-set model with the fields above.
void ExportToExcel(const db::RecordSetModel& model, const QList<int>& hiddenColumns, const QString& title,
                   const QString& fontName, int fontSize, QWidget* parent = nullptr);

// The number of character widths a text takes in a cell; East Asian wide characters count two.
int displayWidth(const QString& text);

}  // namespace lanxu
