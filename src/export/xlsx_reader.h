#pragma once
// Reads one sheet of an .xlsx workbook: cells with their stored text and styles, merged ranges,
// column widths and row heights. Numbers stay the text the file stores (never a double).
//
// A workbook is read within the format's own limits and within a budget: each part read may
// unpack to UnpackedFloor bytes plus UnpackedRatio times its own size in the file, and the shared
// strings may be no more than the sheet can hold cells that refer to them. A cell holds at most
// MaxCellCharacters characters, and no piece of a part's XML (a text, a tag) may be longer than
// MaxXmlPieceBytes. Anything beyond (a cell or column range outside the sheet, a longer text, a
// zip bomb, padding that makes the file larger) is refused before it is allocated.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lanxu::xlsx {

inline constexpr int MaxColumns = 16384;
inline constexpr int MaxRows = 1048576;
inline constexpr long long UnpackedFloor = 1LL << 20;
inline constexpr long long UnpackedRatio = 100;
inline constexpr int MaxCellCharacters = 32767;
// Far more than the longest text of a cell written as a spreadsheet program writes it (each
// character as "_xHHHH_" or "&#65535;").
inline constexpr long long MaxXmlPieceBytes = 1LL << 20;

// A workbook that cannot be read. what() is a Chinese sentence for the operator (UTF-8) that
// says what is wrong and what to do, with the technical detail on a second line when there is one.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// "A1", "XFD1048576": the reference of a cell, row and column from 1.
QString cellName(int row, int column);

struct XlsxColumns {
    int first = 0, last = 0;  // from 1
    double width = 0;
};

struct XlsxSheet {
    QMap<QPair<int, int>, XlsxCell> cells;  // (row, column), both from 1
    QStringList merged;                     // "A1:C1"
    QList<XlsxColumns> columns;             // as the file lists them; a later range wins
    QMap<int, double> rowHeights;           // row from 1
    QMap<int, QString> rowFontNames;        // the font of a row's own style, row from 1

    const XlsxCell* cell(int row, int column) const;
    int lastRow() const;
    int lastColumn() const;
    // The width set for the column (from 1); 0 when none is set.
    double columnWidth(int column) const;
};

// The first sheet of the workbook. Throws WorkbookError.
XlsxSheet readFirstSheet(const QString& path);
// The sheet of that name, found without regard to case. Throws WorkbookError, also when the
// workbook has no such sheet.
XlsxSheet readSheet(const QString& path, const QString& name);

// The cells of one row, each with its column (from 1), in the order of the file.
using RowCells = std::vector<std::pair<int, XlsxCell>>;
// Reads the sheet of that name (without regard to case) row by row without holding it: 'row'
// gets each row that has cells, in ascending order. An exception from 'row' ends the reading.
// Throws WorkbookError.
void readSheetRows(const QString& path, const QString& name,
                   const std::function<void(int row, const RowCells& cells)>& row);

}  // namespace lanxu::xlsx
