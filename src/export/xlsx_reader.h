#pragma once
// Reads one sheet of an .xlsx workbook: cells with their stored text and styles, merged ranges,
// column widths and row heights. Numbers stay the text the file stores (never a double).

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lanxu::xlsx {

struct XlsxCell {
    QString type;     // "n" number, "s" shared string, "str", "inlineStr", "b", "" (blank)
    QString value;    // the number as written, or the string itself
    QString numFmt;   // the number format code ("General" when none)
    int numFmtId = 0;
    bool thinBorder = false;  // thin lines on all four sides
    QString fontName;
    double fontSize = 0;
    QString hAlign;   // "" (general), "center", ...
    QString vAlign;   // "" (bottom), "center", ...

    // A number shown as a date or time (its value is a serial day count).
    bool isDate() const;
};

struct XlsxSheet {
    QMap<QPair<int, int>, XlsxCell> cells;  // (row, column), both from 1
    QStringList merged;                     // "A1:C1"
    QMap<int, double> columnWidths;         // column from 1
    QMap<int, double> rowHeights;           // row from 1
    QMap<int, QString> rowFontNames;        // the font of a row's own style, row from 1

    const XlsxCell* cell(int row, int column) const;
    int lastRow() const;
    int lastColumn() const;
};

// The first sheet of the workbook. Throws std::runtime_error when the file is no readable workbook.
XlsxSheet readFirstSheet(const QString& path);
// The sheet of that name, found without regard to case. Throws std::runtime_error when the file
// is no readable workbook or has no such sheet.
XlsxSheet readSheet(const QString& path, const QString& name);

}  // namespace lanxu::xlsx
