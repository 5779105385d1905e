#pragma once
// Reads back the first sheet of an .xlsx file: cells with their styles, merged ranges,
// column widths and row heights.

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lanxu::test {

struct XlsxCell {
    QString type;     // "n" number, "s" shared string, "str", "inlineStr", "b", "" (blank)
    QString value;    // the number as written, or the string itself
    QString numFmt;   // the number format code ("General" when none)
    bool thinBorder = false;  // thin lines on all four sides
    QString fontName;
    double fontSize = 0;
    QString hAlign;   // "" (general), "center", ...
    QString vAlign;   // "" (bottom), "center", ...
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

// Throws std::runtime_error when the file is no readable workbook.
XlsxSheet readFirstSheet(const QString& path);

}  // namespace lanxu::test
