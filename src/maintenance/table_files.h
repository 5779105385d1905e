#pragma once
// The two kinds of table file of the import and export, and the conversion of what they hold
// into the values of a table's columns.
//
// Table file ".dat" (our portable stand-in for a persisted recordset): UTF-8 text (read as the
// shared decoder reads a saved text file: UTF-8 after a byte order mark, else UTF-8 or GBK, as a
// Windows editor saves "ANSI"), comma separated values with RFC 4180 quoting, records ending in
// "\n" (a "\r\n" is read too).
//   - The first record names the columns as "name:type": text, integer, smallint, decimal(s)
//     (s = the scale), datetime, boolean. "ZHYE:decimal(4)", "RQ:datetime", "TSJ:boolean".
//   - Each further record is a row. Text is always quoted ("" inside doubles a quote; a quoted
//     field may hold commas and line breaks); "" is the empty text. NULL is an empty field
//     without quotes. Decimals are plain digits with the column's number of decimals, no
//     exponent ("-12.5000"); integers plain digits; dates "yyyy-MM-dd", with a time of day
//     "yyyy-MM-dd HH:mm:ss" and ".zzz" when milliseconds are stored; booleans 1 and 0.
//
// Workbook ".xlsx": the sheet "Sheet1", the first row the column names, one row a table row.
// Text columns are text cells; decimals number cells, or text cells when they have more than
// the 15 significant digits a number cell keeps; integers number cells; dates date cells;
// booleans boolean cells; NULL (and the empty text, which a workbook cannot hold) no cell.

#include "db/schema.h"
#include "export/xlsx_reader.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QIODevice;

namespace lanxu::maintenance {

// One value as a file holds it, before it is converted for its column.
struct FileValue {
    enum Kind {
        Null,    // no value
        Text,    // quoted text / a text cell
        Plain,   // unquoted text of a table file (number, date or flag by the column)
        Number,  // a number cell: its stored text
        Date,    // a date cell: its stored serial day count
        Flag,    // a boolean cell: "1" or "0"
    } kind = Null;
    QString text;
};

// Receives a table file: first the names of its columns (once), then each row with its row
// number in the file (the row of the names is row 1) and one value per name.
class FileRows {
public:
    virtual ~FileRows() = default;
    virtual void names(const QStringList& names) = 0;
    virtual void row(int number, const std::vector<FileValue>& values) = 0;
};

// A row of program values, in the order of the columns (null QVariant = NULL).
using ProgramRow = QVariantList;
// Hands the rows of a table to a writer, one by one.
using RowSource = std::function<void(const std::function<void(const ProgramRow&)>& write)>;

// "name:type" of a column in a table file.
QString datColumnHeader(const db::ColumnDef& column);

// The writers make the file the owner's alone from its first byte (password hashes, members'
// phones).
// Writes a table file. Throws std::runtime_error when the file cannot be written.
void writeDatFile(const QString& path, const std::vector<const db::ColumnDef*>& columns, const RowSource& rows);
// Reads a table file, handing each record to 'rows' as it is parsed (decodeTextFileExact() decides
// the encoding). Throws std::runtime_error when it is no table file or holds a character its
// encoding cannot hold; an exception from 'rows' ends the reading.
void readDatFile(const QString& path, FileRows& rows);

// The most rows a sheet holds, the row of the names included.
inline constexpr int SheetRowLimit = xlsx::MaxRows;
// Writes a workbook with the sheet "Sheet1". Throws std::runtime_error (a table with more rows
// than a sheet holds fails).
void writeXlsxFile(const QString& path, const std::vector<const db::ColumnDef*>& columns, const RowSource& rows);
// Reads the sheet "Sheet1" (found without regard to case) row by row; a row's cells beyond the
// last name of the first row are left out. Throws std::runtime_error (xlsx::WorkbookError for
// a workbook that cannot be read); an exception from 'rows' ends the reading.
void readXlsxFile(const QString& path, FileRows& rows);

// The value for a column: text as it is, numbers exact (a number cell first to the 15 digits it
// keeps) and rounded to the column's scale, dates to the millisecond. Throws std::runtime_error
// naming the column when the value does not convert or does not fit (a text longer than the
// column holds, a text holding a NUL character).
QVariant columnValue(const db::ColumnDef& column, const FileValue& value);

}  // namespace lanxu::maintenance
