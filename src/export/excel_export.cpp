/*
 * Writes the rows of an item model to an .xlsx file with libxlsxwriter. Row 1 holds the title,
 * merged across the exported columns, and row 2 holds the labels. Each record follows as one row,
 * with a bordered format per column taken from its ExportFieldType. Each value is written as a
 * date, time, number or boolean when it converts to that type, and otherwise as text. Column
 * widths come from displayWidth, which counts East Asian wide characters as 2. ExportToExcel
 * checks the export right, asks for the file name and runs TCovExcel. The record-set overload
 * derives each field's type from the column definition or, failing that, the first non-null value.
 */
#include "export/excel_export.h"

#include "base/decimal.h"
#include "base/operator_ui.h"
#include "db/database_file.h"
#include "db/recordset_model.h"
#include "export/number_cells.h"
#include "session/rights.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>
#include <xlsxwriter.h>

namespace lanxu {

namespace {

// The wait cursor for the lifetime of the object.
class WaitCursor {
public:
    // Sets the override cursor only when the application object is a QGuiApplication; shown_ makes
    // the destructor restore only what was set.
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            shown_ = true;
        }
    }
    ~WaitCursor()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_ = false;
};

// Frees a workbook that was not closed (nothing is written then).
struct WorkbookGuard {
    // If Execute fails before workbook_close, the workbook is freed unwritten. Execute clears wb
    // before closing, because the close also frees it.
    lxw_workbook* wb = nullptr;
    ~WorkbookGuard()
    {
        if (wb)
            lxw_workbook_free(wb);
    }
};

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Turns any libxlsxwriter error into an exception carrying the step's name and the library's error
// text.
void check(lxw_error err, const QString& what)
{
    if (err != LXW_NO_ERROR)
        fail(QStringLiteral("导出Excel失败：%1（%2）")
                 .arg(what, QString::fromUtf8(lxw_strerror(err))));
}

// Excel number formats per field type. Date and DateTime both show the date only. "0_ " pads
// integers with a trailing space, and "@" marks text. Other gets no number format.
const char* numberFormat(ExportFieldType type)
{
    switch (type) {
    case ExportFieldType::Date:
    case ExportFieldType::DateTime: return "yyyy.mm.dd";
    case ExportFieldType::Time: return "hh:mm:ss";
    case ExportFieldType::Float: return "0.00";
    case ExportFieldType::Integer: return "0_ ";
    case ExportFieldType::Text: return "@";
    case ExportFieldType::Other: break;
    }
    return nullptr;
}

bool isDecimal(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

// For example, mantissa 12345 at scale 2 gives 12345 / 100 = 123.45.
double decimalToDouble(const Decimal& d)
{
    // Both parts are exact doubles for the values that occur, so the quotient is the double
    // nearest to the decimal value.
    return double(d.mantissa()) / std::pow(10.0, d.scale());
}

// Builds the digits from the least significant end. Each remainder's absolute value is taken
// instead of negating the mantissa. With scale > 0 the digits are zero-padded to scale + 1 before
// the point goes in. For example, mantissa -5 at scale 2 becomes "5", then "005", then "0.05",
// then "-0.05".
QString decimalText(const Decimal& d)
{
    __int128 m = d.mantissa();
    const bool negative = m < 0;
    QString digits;
    do {
        const int r = int(m % 10);
        digits.prepend(QChar(u'0' + (r < 0 ? -r : r)));
        m /= 10;
    } while (m != 0);
    if (d.scale() > 0) {
        digits = digits.rightJustified(d.scale() + 1, QLatin1Char('0'));
        digits.insert(digits.size() - d.scale(), QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

QString valueText(const QVariant& v)
{
    if (isDecimal(v))
        return decimalText(v.value<Decimal>());
    return v.toString();
}

bool isDouble(const QVariant& v)
{
    const int type = v.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Double, float and bool convert directly. Other non-string types are tried as a Decimal. Strings,
// and anything that is not a Decimal, are parsed from trimmed text, and nullopt makes the caller
// write text.
std::optional<double> numberOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return v.toDouble();
    case QMetaType::QString:
        break;
    default:
        if (const auto d = Decimal::fromValue(v))
            return decimalToDouble(*d);
        break;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Invalid dates give nullopt. Text is tried in the three fixed formats, then as ISO with
// milliseconds.
std::optional<QDateTime> dateTimeOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional<QDateTime>(QDateTime(v.toDate(), QTime(0, 0))) : std::nullopt;
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
    const QString s = v.toString().trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                             QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime dt = QDateTime::fromString(s, f);
        if (dt.isValid())
            return dt;
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    return iso.isValid() ? std::optional<QDateTime>(iso) : std::nullopt;
}

// A date-time gives its time of day; text is tried in three formats with no ISO fallback.
std::optional<QTime> timeOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime().isValid() ? std::optional<QTime>(v.toTime()) : std::nullopt;
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional<QTime>(v.toDateTime().time()) : std::nullopt;
    const QString s = v.toString().trimmed();
    for (const QString& f : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("H:mm:ss")}) {
        const QTime t = QTime::fromString(s, f);
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

// Milliseconds go into the fractional seconds: 30 s and 500 ms becomes 30.5.
lxw_datetime toLxw(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// The text a cell shows, for the column widths.
QString shownNumber(double value, ExportFieldType type)
{
    // Mirrors the cell formats for width counting: 3.14159 in a Float column shows as "3.14".
    // Types other than Float and Integer show up to 11 significant digits.
    if (type == ExportFieldType::Float)
        return QString::number(value, 'f', 2);
    if (type == ExportFieldType::Integer)
        return QString::number(value, 'f', 0) + QLatin1Char(' ');  // "_ " keeps room for a blank
    return QString::number(value, 'g', 11);
}

// Used when the record set has no column definition; a Decimal value counts as Float.
ExportFieldType typeOfValue(const QVariant& v)
{
    if (isDecimal(v))
        return ExportFieldType::Float;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return ExportFieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return ExportFieldType::Integer;
    case QMetaType::QDate: return ExportFieldType::Date;
    case QMetaType::QDateTime: return ExportFieldType::DateTime;
    case QMetaType::QTime: return ExportFieldType::Time;
    case QMetaType::QString: return ExportFieldType::Text;
    default: return ExportFieldType::Other;
    }
}

// Boolean columns become Other, so their values reach the boolean-cell branch of Execute.
ExportFieldType typeOfColumn(const db::ColumnDef& def)
{
    switch (def.type) {
    case db::ColumnType::Text: return ExportFieldType::Text;
    case db::ColumnType::Decimal: return ExportFieldType::Float;
    case db::ColumnType::Integer:
    case db::ColumnType::SmallInt: return ExportFieldType::Integer;
    case db::ColumnType::DateTime: return ExportFieldType::DateTime;
    case db::ColumnType::Boolean: break;
    }
    return ExportFieldType::Other;
}

// A multi-line label or value is as wide as its widest line.
int widestLine(const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, displayWidth(line));
    return widest;
}

}  // namespace

// Characters in the listed wide ranges count 2 and all others count 1, so "盘点A" counts 2 + 2 + 1 =
// 5.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E)
            || (c >= 0x3040 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
            || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

void TCovExcel::Execute()
{
    // Invisible fields, and fields whose column is outside the model, are dropped. From here on c
    // is the sheet column and f.column is the model column.
    if (!DataSet)
        fail(QStringLiteral("导出Excel失败：没有数据"));
    std::vector<ExportField> fields;
    for (const ExportField& f : Fields)
        if (f.visible && f.column >= 0 && f.column < DataSet->columnCount())
            fields.push_back(f);
    const int n = int(fields.size());
    const int rows = DataSet->rowCount();

    WorkbookGuard guard;
    const QByteArray path = FileName.toUtf8();
    // The path goes to libxlsxwriter as UTF-8; nothing reaches the disk until workbook_close.
    guard.wb = workbook_new(path.constData());
    if (!guard.wb)
        fail(QStringLiteral("打开Excel失败！"));
    lxw_worksheet* ws = workbook_add_worksheet(guard.wb, nullptr);
    if (!ws)
        fail(QStringLiteral("打开Excel失败！"));

    // Row 1: the title, merged across the exported columns, centred, in the title font.
    const QByteArray fontName = TitleFontName.toUtf8();
    lxw_format* titleFormat = workbook_add_format(guard.wb);
    format_set_font_name(titleFormat, fontName.constData());
    format_set_font_size(titleFormat, TitleFontSize);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    // The title row height is 1.4 times the font size, rounded up: size 12 gives ceil(16.8) = 17.
    check(worksheet_set_row(ws, 0, std::ceil(TitleFontSize * 1.4), titleFormat), QStringLiteral("标题行"));
    const QByteArray title = Title.toUtf8();
    // The title is merged only across two or more columns; with a single column it is written into
    // one cell.
    if (n > 1)
        check(worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(n - 1), title.constData(), titleFormat),
              QStringLiteral("标题行"));
    else
        check(worksheet_write_string(ws, 0, 0, title.constData(), titleFormat), QStringLiteral("标题行"));

    // Row 2: the labels; thin borders from here to the last row.
    lxw_format* labelFormat = workbook_add_format(guard.wb);
    format_set_border(labelFormat, LXW_BORDER_THIN);
    std::vector<lxw_format*> cellFormats;
    std::vector<int> widths(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        const ExportField& f = fields[size_t(c)];
        // An empty field label falls back to the model's header text.
        const QString label = f.label.isEmpty()
            ? DataSet->headerData(f.column, Qt::Horizontal, Qt::DisplayRole).toString()
            : f.label;
        check(worksheet_write_string(ws, 1, lxw_col_t(c), label.toUtf8().constData(), labelFormat),
              QStringLiteral("第2行"));
        widths[size_t(c)] = widestLine(label);

        lxw_format* cellFormat = workbook_add_format(guard.wb);
        format_set_border(cellFormat, LXW_BORDER_THIN);
        if (const char* numFmt = numberFormat(f.type))
            format_set_num_format(cellFormat, numFmt);
        cellFormats.push_back(cellFormat);
    }

    // Rows 3 onward: one row per record.
    for (int r = 0; r < rows; ++r) {
        // Record r goes to sheet row r + 2 (0-based), which is Excel row r + 3, as used in the
        // error location text.
        const lxw_row_t row = lxw_row_t(r + 2);
        for (int c = 0; c < n; ++c) {
            const ExportField& f = fields[size_t(c)];
            const lxw_col_t col = lxw_col_t(c);
            lxw_format* fmt = cellFormats[size_t(c)];
            const QModelIndex index = DataSet->index(r, f.column);
            // EditRole gives the raw value; DisplayRole is used only when EditRole has no value.
            QVariant v = DataSet->data(index, Qt::EditRole);
            if (!v.isValid())
                v = DataSet->data(index, Qt::DisplayRole);
            const QString where = QStringLiteral("第%1行第%2列").arg(r + 3).arg(c + 1);

            // Null values and empty strings become blank cells that still carry the column's
            // border and format.
            if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())) {
                check(worksheet_write_blank(ws, row, col, fmt), where);
                continue;
            }
            QString shown;
            bool written = false;
            switch (f.type) {
            case ExportFieldType::Date:
            case ExportFieldType::DateTime:
                if (auto dt = dateTimeOf(v)) {
                    // A Date column drops the time, so the cell holds midnight of that day.
                    if (f.type == ExportFieldType::Date)
                        dt->setTime(QTime(0, 0));
                    lxw_datetime when = toLxw(*dt);
                    check(worksheet_write_datetime(ws, row, col, &when, fmt), where);
                    shown = dt->toString(QStringLiteral("yyyy.MM.dd"));
                    written = true;
                }
                break;
            case ExportFieldType::Time:
                if (auto t = timeOf(v)) {
                    // Excel stores a time as a fraction of a day: 12:00:00 is 43200000 / 86400000
                    // = 0.5.
                    check(worksheet_write_number(ws, row, col, t->msecsSinceStartOfDay() / 86400000.0, fmt), where);
                    shown = t->toString(QStringLiteral("HH:mm:ss"));
                    written = true;
                }
                break;
            case ExportFieldType::Float:
            case ExportFieldType::Integer:
                if (const auto exact = isDouble(v) ? std::nullopt : Decimal::fromValue(v);
                    exact && !xlsx::fitsNumberCell(*exact)) {
                    // A number cell would keep 15 digits of it: the exact text instead. A double
                    // has no more digits than the cell keeps.
                    shown = exact->toString();
                    check(worksheet_write_string(ws, row, col, shown.toUtf8().constData(), fmt), where);
                    written = true;
                } else if (auto d = numberOf(v); d && std::isfinite(*d)) {
                    check(worksheet_write_number(ws, row, col, *d, fmt), where);
                    shown = shownNumber(*d, f.type);
                    written = true;
                }
                break;
            case ExportFieldType::Text:
            case ExportFieldType::Other:
                // A yes/no value is a boolean cell, as the table export writes flags.
                if (v.metaType().id() == QMetaType::Bool) {
                    check(worksheet_write_boolean(ws, row, col, v.toBool() ? 1 : 0, fmt), where);
                    shown = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    written = true;
                }
                break;
            }
            // Any value that its type branch did not write, such as "n/a" in a Float column, is
            // written as text.
            if (!written) {
                shown = valueText(v);
                check(worksheet_write_string(ws, row, col, shown.toUtf8().constData(), fmt), where);
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], widestLine(shown));
        }
    }

    // Columns as wide as their widest label or value.
    for (int c = 0; c < n; ++c)
        if (widths[size_t(c)] > 0)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                                       std::min(255.0, widths[size_t(c)] + 1.0), nullptr),
                  QStringLiteral("列宽"));
    // Selects A1, so the sheet opens at the title.
    worksheet_set_selection(ws, 0, 0, 0, 0);

    // The rows are the shop's (members' phones, prices): the file is the owner's alone from its
    // first byte; the zip writer keeps the mode of the file it overwrites.
    const bool existed = QFileInfo::exists(FileName);
    try {
        // On a full disk the user gets the full-disk message; any other failure is rethrown
        // unchanged.
        db::createOwnerOnlyFile(FileName);
    } catch (const std::exception& e) {
        if (db::failedOnFullDisk(e, QFileInfo(FileName).absolutePath()))
            fail(db::fullDiskText(FileName));
        throw;
    }
    lxw_workbook* wb = guard.wb;
    guard.wb = nullptr;  // closed (and freed) below, also when saving fails
    const lxw_error err = workbook_close(wb);
    // A failed close removes the new file, then reports either the full-disk message or the
    // library error with the native path.
    if (err != LXW_NO_ERROR) {
        const std::runtime_error failure(lxw_strerror(err));
        if (!existed)
            QFile::remove(FileName);
        if (db::failedOnFullDisk(failure, QFileInfo(FileName).absolutePath()))
            fail(db::fullDiskText(FileName));
        fail(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(FileName), QString::fromUtf8(lxw_strerror(err))));
    }
}

// Each column's type comes from its definition; without one, from the first non-null value in the
// record set; without a record set it stays Other. A column is visible unless its index is listed
// in hiddenColumns.
QList<ExportField> exportFields(const db::RecordSetModel& model, const QList<int>& hiddenColumns)
{
    QList<ExportField> fields;
    const db::RecordSet* rs = model.recordSet();
    for (int c = 0; c < model.columnCount(); ++c) {
        ExportFieldType type = ExportFieldType::Other;
        if (const db::ColumnDef* def = rs ? rs->columnDef(c) : nullptr) {
            type = typeOfColumn(*def);
        } else if (rs) {
            for (int r = 0; r < rs->rowCount(); ++r) {
                const QVariant v = rs->value(r, c);
                if (!v.isNull()) {
                    type = typeOfValue(v);
                    break;
                }
            }
        }
        fields.append(ExportField(c, type, !hiddenColumns.contains(c)));
    }
    return fields;
}

void ExportToExcel(const db::RecordSetModel& model, const QList<int>& hiddenColumns, const QString& title,
                   const QString& fontName, int fontSize, QWidget* parent)
{
    ExportToExcel(static_cast<const QAbstractItemModel&>(model), exportFields(model, hiddenColumns), title, fontName,
                  fontSize, parent);
}

void ExportToExcel(const QAbstractItemModel& model, const QList<ExportField>& fields, const QString& title,
                   const QString& fontName, int fontSize, QWidget* parent)
{
    // Without the export right the user only gets a message. A cancelled file dialog returns
    // quietly.
    if (!mayExport()) {
        ui().message(QStringLiteral("您没有导出权！"), QCoreApplication::applicationName(), MsgIcon::None, parent);
        return;
    }
    QString file = ui().saveFileName(QStringLiteral("另存为"), title + QStringLiteral(".xlsx"),
                                     QStringLiteral("Excel files (*.xlsx)"), parent);
    if (file.isEmpty())
        return;
    // The suffix is added only when none is given: "report" becomes "report.xlsx", while
    // "report.xls" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");

    // The wait cursor lasts until Execute returns or throws; its exceptions pass on to the caller.
    WaitCursor wait;
    TCovExcel exporter;
    exporter.FileName = file;
    exporter.DataSet = &model;
    exporter.Fields = fields;
    exporter.Title = title;
    exporter.TitleFontName = fontName;
    exporter.TitleFontSize = fontSize;
    exporter.Execute();
}

}  // namespace lanxu
