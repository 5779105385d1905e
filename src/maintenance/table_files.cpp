/*
 * Writes and reads the per-table files in two forms. One is a comma-separated text file whose
 * first record holds "name:type" fields. The other is a one-sheet workbook, written with
 * libxlsxwriter and read with xlsx::readSheetRows. The writers pull rows from a RowSource callback
 * and take each value by its position in 'columns'. The readers call FileRows::names exactly once,
 * even for an empty file, before any row(). Each row is passed as FileValues whose kind records
 * what the file showed: quoted, unquoted, empty, a number, a date or a boolean cell. columnValue
 * then turns one FileValue into the value bound for a column, refusing wrong types, over-long
 * texts and out-of-range numbers.
 */
#include "maintenance/table_files.h"

#include "db/database_file.h"

#include "base/date_text.h"
#include "base/decimal.h"
#include "base/gbk_codec.h"
#include "export/number_cells.h"
#include "export/xlsx_reader.h"

#include <QFile>
#include <QTime>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <xlsxwriter.h>

namespace lanxu::maintenance {

namespace {

// The detail goes on a second line of the exception text; [[noreturn]] lets helpers such as
// notConverted end without a return.
[[noreturn]] void fail(const QString& text, const QString& detail = {})
{
    throw std::runtime_error((detail.isEmpty() ? text : text + QLatin1Char('\n') + detail).toStdString());
}

// Inner quotes are doubled, so a"b becomes "a""b"; parseRecords turns each doubled quote back into
// one.
QString quoted(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Midnight gives the date alone. Other times give seconds, plus milliseconds only when there are
// any: 08:30:00 is written without a fraction and 08:30:00.250 with ".250".
QString dateTimeField(const QDateTime& dt)
{
    const QTime t = dt.time();
    if (t == QTime(0, 0))
        return dateText(dt.date());
    return dt.toString(t.msec() == 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A null becomes an empty unquoted field, while a text is always quoted, so an empty text is
// written as "" and readDatFile can tell it from a null. Decimals keep the column's scale, and
// booleans are written as 1 or 0.
QString datField(const db::ColumnDef& c, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (c.type) {
    case db::ColumnType::Text:
        return quoted(v.toString());
    case db::ColumnType::Decimal:
        return v.value<Decimal>().toString(c.scale);
    case db::ColumnType::Integer:
    case db::ColumnType::SmallInt:
        return QString::number(v.toLongLong());
    case db::ColumnType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case db::ColumnType::DateTime:
        return dateTimeField(v.toDateTime());
    }
    return {};
}

// The text of a table file: UTF-8 after the byte order mark; else UTF-8 or GBK. A character of
// neither is refused.
QString datText(const QByteArray& bytes)
{
    qsizetype bad = 0;
    // 'bad' is the offset of the first byte neither encoding accepts.
    if (std::optional<QString> text = decodeTextFileExact(bytes, &bad))
        return *text;
    fail(QStringLiteral("第 %1 行有无法识别的文字：%2请用记事本打开这个文件，另存为UTF-8编码后再导入")
             .arg(QByteArrayView(bytes).first(bad).count('\n') + 1)
             .arg(startsWithUtf8Mark(bytes) ? QStringLiteral("文件以UTF-8编码的标记开头，这里却不是UTF-8编码。")
                                            : QStringLiteral("文件既不是UTF-8编码，也不是GBK编码。")),
         QStringLiteral("第 %1 个字节 0x%2").arg(bad + 1).arg(QString::fromLatin1(bytes.mid(bad, 2).toHex())));
}

// One record of a table file: each field with whether it was quoted.
using Record = std::vector<std::pair<QString, bool>>;

// Hands the records of a table file to 'take' one by one, in their order (the first is number 1).
void parseRecords(const QString& text, const std::function<void(int number, const Record&)>& take)
{
    // inQuotes is set inside a quoted field. quotedField marks a field that opened with a quote,
    // even if it ends empty. afterQuotes is set once a quoted field closes, after which only a
    // comma or a line end may follow.
    int records = 0;
    Record record;
    QString field;
    bool quotedField = false;
    bool inQuotes = false;
    bool afterQuotes = false;
    const auto endField = [&] {
        record.emplace_back(field, quotedField);
        field.clear();
        quotedField = false;
        afterQuotes = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < n && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
                afterQuotes = true;
            }
            continue;
        }
        if (c == u',') {
            endField();
        } else if (c == u'\n' || (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
            if (c == u'\r')
                ++i;
            endField();
            // Records are numbered from 1, the header included, so the first data record is number
            // 2.
            take(++records, record);
            record.clear();
        } else if (c == u'"' && field.isEmpty() && !quotedField) {
            inQuotes = true;
            quotedField = true;
        } else if (afterQuotes) {
            // For example "ab"x is refused, because x follows the closing quote.
            fail(QStringLiteral("第 %1 行：引号后有多余的字符").arg(records + 1));
        } else {
            field += c;
        }
    }
    if (inQuotes)
        fail(QStringLiteral("第 %1 行：引号没有结束").arg(records + 1));
    // A last record without a final newline is still handed over, while a file ending in a newline
    // adds no empty record. An empty line in the middle gives a record of one empty unquoted
    // field.
    if (!field.isEmpty() || quotedField || !record.empty()) {
        endField();
        take(++records, record);
    }
}

// A number as a workbook stores it ("12.5", "1.2345E-05"), exactly.
std::optional<Decimal> storedNumber(const QString& text)
{
    // The exponent marker is matched in either case. "12.5" is parsed directly, while "1.2345E-05"
    // parses 1.2345 and divides by 10 five times, giving 0.000012345. Exponents beyond ±38 are
    // refused.
    const qsizetype e = text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    std::optional<Decimal> d = Decimal::parse(e < 0 ? QStringView(text) : QStringView(text).left(e));
    if (!d || e < 0)
        return d;
    bool ok = false;
    const int exponent = text.mid(e + 1).toInt(&ok);
    if (!ok || exponent > 38 || exponent < -38)
        return std::nullopt;
    Decimal out = *d;
    for (int i = 0; i < exponent; ++i)
        out *= Decimal(10);
    for (int i = 0; i > exponent; --i)
        out = out.divided(Decimal(10), Decimal::MaxScale);
    return out;
}

// The last day a workbook holds.
const QDate LastWorkbookDay(9999, 12, 31);

// A serial day count of a workbook (days since 1899-12-30, with the workbook's 1900-02-29);
// nothing after the last day a workbook holds.
QDateTime fromSerial(const Decimal& serial)
{
    // Negative serials, and serials past the last day a workbook holds, give an invalid value,
    // which columnValue reports as not a date.
    if (serial.isNegative() || serial >= Decimal(QDate(1899, 12, 30).daysTo(LastWorkbookDay) + 1))
        return {};
    const long long days = serial.toLongLong();
    long long ms = ((serial - Decimal(days)) * Decimal(86400000)).rounded(0).toLongLong();
    // Serials below 61 count from one day later because of the workbook's 1900-02-29. Serial 1
    // gives 1900-01-01, serial 61 gives 1900-03-01, and serial 60 lands on the same day as 61.
    QDate date = days >= 61 ? QDate(1899, 12, 30).addDays(days) : QDate(1899, 12, 31).addDays(days);
    // Rounding to milliseconds can reach a whole day: a fraction of 0.9999999999 rounds to
    // 86400000 ms and becomes the next day's midnight.
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    // Only that roll-over can pass the last day after the range check above.
    if (date > LastWorkbookDay)
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString typeName(const db::ColumnDef& c)
{
    switch (c.type) {
    case db::ColumnType::Text: return QStringLiteral("文本");
    case db::ColumnType::Decimal: return QStringLiteral("数值");
    case db::ColumnType::Integer:
    case db::ColumnType::SmallInt: return QStringLiteral("整数");
    case db::ColumnType::Boolean: return QStringLiteral("逻辑值");
    case db::ColumnType::DateTime: return QStringLiteral("日期");
    }
    return {};
}

[[noreturn]] void notConverted(const db::ColumnDef& c, const FileValue& v)
{
    fail(QStringLiteral("列 %1 的值“%2”不是%3").arg(c.name, v.text, typeName(c)));
}

Decimal decimalValue(const db::ColumnDef& c, const FileValue& v)
{
    std::optional<Decimal> d;
    // Number cells are read exactly from their stored text and then passed through
    // xlsx::numberCellValue. Quoted and unquoted text is parsed as written. Date and boolean cells
    // yield no value and are refused.
    if (v.kind == FileValue::Number) {
        d = storedNumber(v.text.trimmed());
        if (d)
            d = xlsx::numberCellValue(*d);
    } else if (v.kind == FileValue::Text || v.kind == FileValue::Plain)
        d = Decimal::parse(v.text);
    if (!d)
        notConverted(c, v);
    return *d;
}

// Names of the columns of a table file header ("ZHYE:decimal(4)" gives "ZHYE").
QString headerName(const QString& field)
{
    const qsizetype colon = field.indexOf(QLatin1Char(':'));
    return (colon < 0 ? field : field.left(colon)).trimmed();
}

}  // namespace

// A decimal column NAME of scale 2 gives NAME:decimal(2); headerName drops everything after the
// colon when reading, so the type is not checked on import.
QString datColumnHeader(const db::ColumnDef& column)
{
    QString type;
    switch (column.type) {
    case db::ColumnType::Text: type = QStringLiteral("text"); break;
    case db::ColumnType::Decimal: type = QStringLiteral("decimal(%1)").arg(column.scale); break;
    case db::ColumnType::Integer: type = QStringLiteral("integer"); break;
    case db::ColumnType::SmallInt: type = QStringLiteral("smallint"); break;
    case db::ColumnType::Boolean: type = QStringLiteral("boolean"); break;
    case db::ColumnType::DateTime: type = QStringLiteral("datetime"); break;
    }
    return column.name + QLatin1Char(':') + type;
}

void writeDatFile(const QString& path, const std::vector<const db::ColumnDef*>& columns, const RowSource& rows)
{
    db::createOwnerOnlyFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString()));
    QByteArray buffer;
    // The buffer goes to disk once it reaches 64 KiB (1 << 16 bytes) after a row, and flush(true)
    // writes the rest at the end.
    const auto flush = [&](bool always) {
        if (!always && buffer.size() < (1 << 16))
            return;
        if (file.write(buffer) != buffer.size())
            fail(QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString()));
        buffer.clear();
    };
    QStringList fields;
    for (const db::ColumnDef* c : columns)
        fields << datColumnHeader(*c);
    buffer += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    // Values are taken by position, so each row must hold them in the order of 'columns'.
    rows([&](const ProgramRow& row) {
        fields.clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            fields << datField(*columns[i], row.value(qsizetype(i)));
        buffer += fields.join(QLatin1Char(',')).toUtf8() + '\n';
        flush(false);
    });
    flush(true);
    // Write errors held in QFile's own buffer show up only when it is flushed.
    if (!file.flush())
        fail(QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString()));
    file.close();
}

void readDatFile(const QString& path, FileRows& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    QStringList names;
    bool named = false;
    std::vector<FileValue> values;
    // The whole file is read and decoded at once; the first record becomes the names and every
    // later one a row.
    parseRecords(datText(file.readAll()), [&](int number, const Record& record) {
        if (number == 1) {
            for (const auto& [field, quotedName] : record)
                names << headerName(field);
            named = true;
            rows.names(names);
            return;
        }
        // Every data record must have exactly as many fields as the header.
        if (record.size() != std::size_t(names.size()))
            fail(QStringLiteral("第 %1 行有 %2 个字段，列名行有 %3 个").arg(number).arg(record.size()).arg(names.size()));
        values.clear();
        // A quoted field is a Text value, even when empty; an empty unquoted field is Null;
        // anything else is Plain.
        for (const auto& [text, wasQuoted] : record) {
            if (wasQuoted)
                values.push_back({FileValue::Text, text});
            else if (text.isEmpty())
                values.push_back({FileValue::Null, {}});
            else
                values.push_back({FileValue::Plain, text});
        }
        // The record number passes through, so errors name the same number the workbook reader
        // would give for that row.
        rows.row(number, values);
    });
    // An empty file still gets its one call with no names.
    if (!named)
        rows.names(names);
}

void writeXlsxFile(const QString& path, const std::vector<const db::ColumnDef*>& columns, const RowSource& rows)
{
    db::createOwnerOnlyFile(path);
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        fail(QStringLiteral("无法建立工作簿“%1”").arg(path));
    // workbook_close releases the workbook even when it fails, so the handler frees the book only
    // if closing was never reached.
    bool closed = false;
    try {
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        lxw_format* timeFormat = workbook_add_format(book);
        format_set_num_format(timeFormat, "yyyy-mm-dd hh:mm:ss");
        const auto check = [&](lxw_error e) {
            if (e != LXW_NO_ERROR)
                fail(QStringLiteral("写入工作簿失败：%1").arg(QString::fromUtf8(lxw_strerror(e))));
        };
        // Row 0 holds the bare column names, without the types a text file carries.
        for (std::size_t c = 0; c < columns.size(); ++c)
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c]->name.toUtf8().constData(), nullptr));
        int row = 0;
        rows([&](const ProgramRow& values) {
            // 'row' is the zero-based sheet row of the current data row; reaching SheetRowLimit
            // fails the export.
            if (++row >= SheetRowLimit)
                fail(QStringLiteral("行数超过工作表的 %1 行").arg(SheetRowLimit));
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const QVariant v = values.value(qsizetype(c));
                if (!v.isValid() || v.isNull())
                    continue;
                const auto col = lxw_col_t(c);
                const db::ColumnDef& def = *columns[c];
                switch (def.type) {
                case db::ColumnType::Text: {
                    const QString text = v.toString();
                    if (!text.isEmpty())
                        check(worksheet_write_string(sheet, lxw_row_t(row), col, text.toUtf8().constData(), nullptr));
                    break;
                }
                case db::ColumnType::Decimal: {
                    const Decimal d = v.value<Decimal>();
                    // A decimal that does not fit a number cell is written as text at the column's
                    // scale; on import such a cell is a Text value that Decimal::parse reads.
                    if (!xlsx::fitsNumberCell(d))
                        check(worksheet_write_string(sheet, lxw_row_t(row), col,
                                                       d.toString(def.scale).toUtf8().constData(), nullptr));
                    else
                        check(worksheet_write_number(sheet, lxw_row_t(row), col, d.toDouble(), nullptr));
                    break;
                }
                case db::ColumnType::Integer:
                case db::ColumnType::SmallInt:
                    check(worksheet_write_number(sheet, lxw_row_t(row), col, double(v.toLongLong()), nullptr));
                    break;
                case db::ColumnType::Boolean:
                    check(worksheet_write_boolean(sheet, lxw_row_t(row), col, v.toBool() ? 1 : 0, nullptr));
                    break;
                case db::ColumnType::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    const QTime t = dt.time();
                    // Milliseconds go in as a fraction of a second, and a midnight value gets the
                    // date-only format.
                    lxw_datetime when{dt.date().year(), dt.date().month(), dt.date().day(), t.hour(), t.minute(),
                                      t.second() + t.msec() / 1000.0};
                    check(worksheet_write_datetime(sheet, lxw_row_t(row), col, &when,
                                                     t == QTime(0, 0) ? dateFormat : timeFormat));
                    break;
                }
                }
            }
        });
        closed = true;
        const lxw_error e = workbook_close(book);
        if (e != LXW_NO_ERROR)
            fail(QStringLiteral("无法保存工作簿“%1”：%2").arg(path, QString::fromUtf8(lxw_strerror(e))));
    } catch (...) {
        if (!closed)
            lxw_workbook_free(book);
        throw;
    }
}

void readXlsxFile(const QString& path, FileRows& rows)
{
    bool named = false;
    std::vector<FileValue> values;
    std::vector<std::size_t> filled;
    xlsx::readSheetRows(path, QStringLiteral("Sheet1"), [&](int row, const xlsx::RowCells& cells) {
        if (!named) {
            named = true;
            QStringList names;
            // Names come only from sheet row 1, sized by its highest column, and gaps get empty
            // names. If the first row handed over is not row 1, the names are empty and that row
            // is read as data.
            if (row == 1) {
                int last = 0;
                for (const auto& [column, cell] : cells)
                    last = std::max(last, column);
                names.resize(last);
                for (const auto& [column, cell] : cells)
                    names[column - 1] = cell.value.trimmed();
            }
            rows.names(names);
            values.assign(std::size_t(names.size()), FileValue{});
            if (row == 1)
                return;
        }
        for (const auto& [column, cell] : cells) {
            // Cells to the right of the last header column are dropped.
            if (std::size_t(column) > values.size())
                continue;
            FileValue& v = values[std::size_t(column - 1)];
            v = {};
            v.text = cell.value;
            // Shared, formula, inline, ISO date and error cells count as Text, and "b" cells as
            // Flag. A non-empty "n" cell is Date when its style is a date, else Number.
            if (cell.type == u"s" || cell.type == u"str" || cell.type == u"inlineStr" || cell.type == u"d"
                || cell.type == u"e")
                v.kind = FileValue::Text;
            else if (cell.type == u"b")
                v.kind = FileValue::Flag;
            else if (cell.type == u"n" && !cell.value.isEmpty())
                v.kind = cell.isDate() ? FileValue::Date : FileValue::Number;
            filled.push_back(std::size_t(column - 1));
        }
        rows.row(row, values);
        // Only the cells of this row are cleared: a row costs what it holds, not the sheet's width.
        for (std::size_t i : filled)
            values[i] = {};
        filled.clear();
    });
    if (!named)
        rows.names({});
}

QVariant columnValue(const db::ColumnDef& c, const FileValue& v)
{
    // A text is never a null QString, which would bind as NULL.
    const QString emptyText = QStringLiteral("");
    // An empty value in a NOT NULL text column becomes an empty text; in every other column it is
    // NULL.
    if (v.kind == FileValue::Null)
        return c.notNull && c.type == db::ColumnType::Text ? QVariant(emptyText) : QVariant();
    switch (c.type) {
    case db::ColumnType::Text: {
        // A date cell has only a serial number, which is refused as text.
        if (v.kind == FileValue::Date)
            notConverted(c, v);
        // The databases end a text at a NUL (SQLite) or refuse it (PostgreSQL).
        if (const qsizetype nul = v.text.indexOf(QChar(0)); nul >= 0)
            fail(QStringLiteral("列 %1 的文字在第 %2 个字处有空字符（0x00），数据库不能保存它：请在文件中删去这个字符后再导入")
                     .arg(c.name)
                     .arg(nul + 1));
        // The column holds 'length' characters (code points, as the database counts them).
        const qsizetype characters = v.text.size() - std::count_if(v.text.cbegin(), v.text.cend(), [](QChar ch) {
                                         return ch.isLowSurrogate();
                                     });
        // The message quotes at most the first 20 UTF-16 units, followed by an ellipsis.
        if (c.length > 0 && characters > c.length)
            fail(QStringLiteral("列 %1 的文字“%2”有 %3 个字，这一列最多 %4 个字：请缩短后再导入")
                     .arg(c.name, characters > 20 ? v.text.left(20) + QStringLiteral("…") : v.text)
                     .arg(characters)
                     .arg(c.length));
        return v.text.isNull() ? emptyText : v.text;
    }
    case db::ColumnType::Decimal: {
        // The value is rounded to the column's scale before the digit check, so extra decimals in
        // the file never fail it.
        const Decimal d = decimalValue(c, v).rounded(c.scale);
        // NUMERIC(18, scale) holds 18 - scale whole digits.
        if (xlsx::digitCount(d.mantissa()) > db::DecimalPrecision)
            fail(QStringLiteral("列 %1 的值“%2”超出范围").arg(c.name, v.text));
        return d.toVariant();
    }
    case db::ColumnType::Integer:
    case db::ColumnType::SmallInt: {
        // A boolean cell stores 1 or 0, which is taken as the number.
        if (v.kind == FileValue::Flag)
            return v.text.trimmed() == u"1" ? 1 : 0;
        const Decimal d = decimalValue(c, v);
        const long long limit = c.type == db::ColumnType::SmallInt ? 32767 : 2147483647;
        // Only whole values in -32767..32767 for SmallInt, or ±2147483647 for Integer, pass:
        // "12.0" gives 12, while "12.5" is refused.
        if (d.rounded(0) != d || d.abs() > Decimal(limit))
            notConverted(c, v);
        return int(d.toLongLong());
    }
    case db::ColumnType::Boolean: {
        const QString t = v.text.trimmed();
        if (v.kind == FileValue::Date)
            notConverted(c, v);
        // Text, number and boolean cells are all read from their text, and the words match in any
        // case.
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        notConverted(c, v);
    }
    case db::ColumnType::DateTime: {
        QDateTime dt;
        // Date and number cells are read as serial day counts; other text goes to
        // parseStoredDateTime, and a boolean cell is refused because dt stays invalid.
        if (v.kind == FileValue::Date || v.kind == FileValue::Number) {
            if (const std::optional<Decimal> serial = storedNumber(v.text.trimmed()))
                dt = fromSerial(*serial);
        } else if (v.kind != FileValue::Flag) {
            dt = parseStoredDateTime(v.text);
        }
        if (!dt.isValid())
            notConverted(c, v);
        return dt;
    }
    }
    return {};
}

}  // namespace lanxu::maintenance
