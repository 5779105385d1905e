/*
 * Exports the tables listed in GG_XTB to one .dat or .xlsx file per table in a folder, and imports
 * them back. Export checks the export right, then writes every table inside one read-only
 * transaction to a .tmp file: rows are ordered by primary key, cost columns are dropped without
 * the cost right, and the employee table is skipped for non-administrators. Only after all tables
 * are written are the files renamed into place, and any failure removes the temporaries. Import is
 * for administrators and runs in one write transaction. It finds each file by case-insensitive
 * name, checks in replace mode that every file names all columns before anything is deleted, and
 * inserts rows one by one with errors naming the row. It then rebuilds the movement ledger when a
 * document table was imported.
 */
#include "maintenance/table_exchange.h"

#include "base/file_io.h"
#include "db/movement_ledger.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "db/database_file.h"
#include "db/schema.h"
#include "maintenance/table_files.h"
#include "session/cost_figures.h"
#include "session/rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace lanxu::maintenance {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Unknown names get the position after the last table, so they sort to the end.
int schemaPosition(const QString& name)
{
    const auto& all = db::tables();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return int(all.size());
}

std::vector<ExchangeTable> readList(db::Database& db)
{
    std::vector<ExchangeTable> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT MC, SM, XZ FROM GG_XTB"));
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    // Stable sort by schema position, then by name, so runs follow the schema's table order.
    std::stable_sort(rows.begin(), rows.end(), [](const ExchangeTable& a, const ExchangeTable& b) {
        const int pa = schemaPosition(a.name), pb = schemaPosition(b.name);
        return pa != pb ? pa < pb : a.name < b.name;
    });
    return rows;
}

const QString EmployeeTable = QStringLiteral("BM_YG");

bool isEmployeeTable(const db::TableDef& table)
{
    return table.name.compare(EmployeeTable, Qt::CaseInsensitive) == 0;
}

// A table of a run, with its description.
struct RunTable {
    const db::TableDef* def;
    QString description;
};

// The tables of a run; a row that names no table of the schema fails it before anything is done.
std::vector<RunTable> runTables(db::Database& db)
{
    std::vector<RunTable> out;
    for (const ExchangeTable& row : readList(db)) {
        const db::TableDef* table = db::findTable(row.name.trimmed());
        if (!table)
            fail(QStringLiteral("表“%1”不是本系统的数据表").arg(row.name));
        out.push_back({table, row.description.trimmed()});
    }
    return out;
}

// Whether the operator's run handles the table: the employee table is the administrator's alone.
bool mayExchange(const ExchangeRights& rights, const db::TableDef& table)
{
    return !isEmployeeTable(table) || rights.administrator;
}

// The columns of a table that go into the operator's files.
std::vector<const db::ColumnDef*> exportedColumns(const ExchangeRights& rights, const db::TableDef& table)
{
    std::vector<const db::ColumnDef*> out;
    for (const db::ColumnDef& c : table.columns)
        if (rights.costRight || !isCostField(c.name))
            out.push_back(&c);
    return out;
}

QString folderPath(const QString& folder)
{
    QString path = folder.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// Writes the columns of a table to a file; returns the number of rows written.
qint64 writeTable(db::Database& db, const db::TableDef& table, const std::vector<const db::ColumnDef*>& columns,
                  ExchangeKind kind, const QString& path)
{
    QStringList names;
    for (const db::ColumnDef* c : columns)
        names << c->name;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table.name);
    // Ordering by the primary key gives the rows a fixed order in the file; a table without a key
    // keeps the database's order.
    if (!table.primaryKey.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + table.primaryKey.join(QStringLiteral(", "));
    qint64 written = 0;
    // The query runs only when the file writer calls this source; written counts the rows handed
    // to write, and row is cleared and reused for each.
    const RowSource rows = [&](const std::function<void(const ProgramRow&)>& write) {
        QSqlQuery q = db.exec(sql);
        q.setForwardOnly(true);
        ProgramRow row;
        while (q.next()) {
            row.clear();
            for (std::size_t i = 0; i < columns.size(); ++i)
                row << db::fromDatabase(*columns[i], q.value(int(i)));
            write(row);
            ++written;
        }
    };
    if (kind == ExchangeKind::Dat)
        writeDatFile(path, columns, rows);
    else
        writeXlsxFile(path, columns, rows);
    return written;
}

// A failure of one row of a file, already named.
class RowFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends the rows of a file to a table as they are read.
class TableImport : public FileRows {
public:
    TableImport(db::Database& db, const db::TableDef& table) : db_(db), table_(table) {}

    void names(const QStringList& names) override
    {
        // File columns matched to table columns by name without case; the others are dropped.
        QStringList columns, marks;
        for (int i = 0; i < names.size(); ++i) {
            const db::ColumnDef* c = table_.column(names[i]);
            // The first file column matching a table column wins; repeats and unknown names are
            // dropped. A header "sp,SP,xx" for column SP uses index 0 only.
            if (!c || columns.contains(c->name))
                continue;
            // Keeps the file's column index, since the file's order may differ from the table's.
            used_.emplace_back(i, c);
            columns << c->name;
            marks << QStringLiteral("?");
        }
        columns_ = columns;
        sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table_.name, columns.join(QStringLiteral(", ")), marks.join(','));
    }

    void row(int number, const std::vector<FileValue>& values) override
    {
        // Checked at the first row, so a file with a header but no rows passes even without key
        // columns.
        if (!keysChecked_) {
            for (const QString& key : table_.primaryKey)
                if (!columns_.contains(key))
                    throw RowFailure(QStringLiteral("表 %1 文件中没有关键列 %2：请在文件的第一行写上这一列的列名")
                                         .arg(table_.name, key)
                                         .toStdString());
            keysChecked_ = true;
        }
        QVariantList params;
        try {
            for (const auto& [index, column] : used_) {
                const QVariant v = columnValue(*column, values[std::size_t(index)]);
                // An empty key value throws through fail, which the std::exception clause below
                // turns into a row failure.
                if (table_.primaryKey.contains(column->name) && (v.isNull() || v.toString().isEmpty()))
                    fail(QStringLiteral("关键列 %1 为空").arg(column->name));
                params << v;
            }
            db_.execute(sql_, params);
            ++rows_;
        } catch (const db::DbError& e) {
            throw RowFailure(rowText(number, e.isDuplicateKey() ? duplicateText(params, e) : insertText(e)).toStdString());
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            throw RowFailure(rowText(number, exceptionText(e)).toStdString());
        }
    }

    qint64 rows() const { return rows_; }

private:
    QString rowText(int number, const QString& reason) const
    {
        return QStringLiteral("表 %1 文件第 %2 行：%3").arg(table_.name).arg(number).arg(reason);
    }

    // The key of the row names it; the driver's text follows on a second line.
    QString duplicateText(const QVariantList& params, const db::DbError& e) const
    {
        QStringList key;
        for (const QString& name : table_.primaryKey) {
            const qsizetype i = columns_.indexOf(name);
            // For example, a key of SP and CK gives "SP=123、CK=01".
            key << QStringLiteral("%1=%2").arg(name, i < 0 ? QString() : params.value(i).toString());
        }
        return QStringLiteral("%1 的一行已经存在（在表中，或在文件前面的行中）：要用文件替换表中原有的数据，请选“导入替换”；"
                              "否则请从文件中删去这一行后再导入")
                   .arg(key.join(QStringLiteral("、"))) +
               QLatin1Char('\n') + e.message().simplified();
    }

    // The database layer puts a sentence of its own before the driver's text for the faults it
    // knows (a full disk, a lost connection); any other refusal gets one here. The driver's
    // text, which may run over several lines, becomes the one second line.
    QString insertText(const db::DbError& e) const
    {
        // Without a newline, indexOf gives -1 and driverText is the whole message. The first
        // branch needs a newline after position 0 and a driver text that faultText rewrites, which
        // marks the first line as the layer's own sentence.
        const qsizetype newline = e.message().indexOf(QLatin1Char('\n'));
        const QString driverText = e.message().mid(newline + 1);
        if (newline > 0 && db::faultText(db_.dialect(), QString(), e.nativeCode(), driverText) != driverText)
            return e.message().left(newline) + QLatin1Char('\n') + driverText.simplified();
        return QStringLiteral("数据库没有接受这一行：请检查这一行的数据后再导入") + QLatin1Char('\n') + e.message().simplified();
    }

    db::Database& db_;
    const db::TableDef& table_;
    std::vector<std::pair<int, const db::ColumnDef*>> used_;
    QStringList columns_;
    QString sql_;
    bool keysChecked_ = false;
    qint64 rows_ = 0;
};

// Reads the file of a table into 'rows'; a failure of the file names the table and the file.
void readTableFile(const db::TableDef& table, const QString& file, ExchangeKind kind, FileRows& rows)
{
    // The prefix for file-level failures names the table and the file in native separators.
    const QString inFile = QStringLiteral("表 %1 文件“%2”：").arg(table.name, QDir::toNativeSeparators(file));
    try {
        if (kind == ExchangeKind::Dat)
            readDatFile(file, rows);
        else
            readXlsxFile(file, rows);
    } catch (const RowFailure&) {
        // Row failures already carry table and row, so they skip the file prefix.
        throw;
    } catch (const std::bad_alloc&) {
        fail(inFile + QStringLiteral("内存不足，无法导入这个文件：请关闭其他程序后再试，或把文件分成几个较小的文件分别导入"));
    } catch (const std::exception& e) {
        fail(inFile + exceptionText(e));
    }
}

// Ends the reading of a file once its column names are known.
struct NamesRead {};

// Throws NamesRead as soon as the header is known, so no row is read. NamesRead does not derive
// from std::exception, so none of readTableFile's catch clauses stop it.
class FileNames : public FileRows {
public:
    void names(const QStringList& names) override
    {
        names_ = names;
        throw NamesRead{};
    }
    void row(int, const std::vector<FileValue>&) override {}
    const QStringList& read() const { return names_; }

private:
    QStringList names_;
};

// The columns of the table that its file does not name, in the table's order.
QStringList missingColumns(const db::TableDef& table, const QString& file, ExchangeKind kind)
{
    // A header name counts when table.column accepts it. Columns SP, MC, JG and a header "sp,mc"
    // give "JG".
    FileNames names;
    try {
        readTableFile(table, file, kind, names);
    } catch (const NamesRead&) {
    }
    QStringList found;
    for (const QString& name : names.read())
        if (const db::ColumnDef* c = table.column(name))
            found << c->name;
    QStringList missing;
    for (const db::ColumnDef& c : table.columns)
        if (!found.contains(c.name))
            missing << c.name.toUpper();
    return missing;
}

// Returns the number of rows added.
qint64 importTable(db::Database& db, const db::TableDef& table, const QString& file, ExchangeKind kind, bool replace)
{
    if (replace)
        db.execute(QStringLiteral("DELETE FROM ") + table.name);
    TableImport import(db, table);
    readTableFile(table, file, kind, import);
    return import.rows();
}

// Why a table's file could not be written, named by the table's file rather than the temporary
// one it was written under; nothing when the failure is not the file's.
std::optional<QString> writeFailureText(const std::exception& e, const QString& temporary, const QString& target)
{
    const QString file = QDir::toNativeSeparators(target);
    const QString folder = QDir::toNativeSeparators(QFileInfo(target).absolutePath());
    // Refusals of the file itself are worded from errno, with a separate text when the folder
    // cannot be written to.
    if (const auto* refused = dynamic_cast<const db::FileError*>(&e)) {
        const int error = refused->error();
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        if (isNotWritableError(error))
            return QStringLiteral("无法写入文件“%1”：文件夹“%2”不能写入（只读或没有写入权限）。"
                                  "请给这个文件夹写入权限，或选择另一个文件夹后再导出。")
                       .arg(file, folder) +
                   QLatin1Char('\n') + reason;
        return QStringLiteral("无法写入文件“%1”。请检查文件夹“%2”的写入权限和磁盘空间后再试。").arg(file, folder) +
               QLatin1Char('\n') + reason;
    }
    const QString text = exceptionText(e);
    // Other failures count as the file's only when their text names the temporary path; that path
    // is then shown as the target. Otherwise the caller rethrows the exception unchanged.
    if (!text.contains(temporary))
        return std::nullopt;
    return QString(text).replace(temporary, target);
}

QString extensionOf(ExchangeKind kind)
{
    return kind == ExchangeKind::Dat ? QStringLiteral(".dat") : QStringLiteral(".xlsx");
}

}  // namespace

QString exchangeFolder()
{
    const std::optional<QString> stored = settings::value(settings::dc::tlj);
    // An unset or empty stored value falls back to the backup folder.
    if (!stored || stored->isEmpty())
        return backupFolder();
    return *stored;
}

void saveExchangeFolder(const QString& folder)
{
    // The text is what settings::remember receives for a write that did not succeed.
    settings::remember([&] { settings::write(settings::dc::tlj, folder); },
                       QStringLiteral("导入导出的文件夹没有保存，下次打开时需要重新选择。"));
}

QString exchangeFile(const QString& folder, const QString& table, ExchangeKind kind)
{
    return QDir(folderPath(folder)).filePath(table + extensionOf(kind));
}

QString findExchangeFile(const QString& folder, const QString& table, ExchangeKind kind)
{
    const QString exact = exchangeFile(folder, table, kind);
    // The exact name is tried first; otherwise the first file in name order whose name matches
    // without case is used. The result is empty when none matches.
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folderPath(folder));
    const QString name = table + extensionOf(kind);
    for (const QString& other : dir.entryList(QDir::Files, QDir::Name))
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(other);
    return {};
}

ExchangeRights operatorExchangeRights()
{
    // The export right is read from the row of the menu rights; the cost right from the same row.
    ExchangeRights r;
    r.administrator = rights().isAdministrator();
    r.exportRight = mayExport();
    r.costRight = seesCosts(RightsSource::MenuRights);
    return r;
}

QString exchangeRefusal(const ExchangeRights& rights, bool exporting)
{
    // Exporting needs the export right, and importing needs an administrator; an empty text means
    // the run may go ahead.
    if (exporting && !rights.exportRight)
        return QStringLiteral("您没有导出权！请管理员在“权限设置”中给您“导出权”后再导出。");
    if (!exporting && !rights.administrator)
        return QStringLiteral("导入会改写任何数据（商品价格、会员储值和欠款、库存、权限等），只有管理员可以导入。"
                              "请用管理员登录后再导入。本次没有导入任何数据。");
    return {};
}

QString exchangeMessage(const ExchangeReport& report, bool exporting, const QString& folder, ExchangeKind kind)
{
    QStringList lines;
    // An import that found no file gets a hint naming the folder and the file type. Any left-out
    // notes follow in every case.
    if (!exporting && report.tables.empty()) {
        lines << QStringLiteral("没有导入任何数据：文件夹“%1”中没有找到数据表文件（例如 BM_SP%2）。"
                                "请选择存放导出文件的文件夹，并检查“文件类型”是否选对。")
                     .arg(QDir::toNativeSeparators(folderPath(folder)), extensionOf(kind));
    } else if (exporting) {
        lines << QStringLiteral("导出成功！");
    } else {
        QStringList tables;
        for (const ExchangeReport::Table& t : report.tables)
            tables << QStringLiteral("%1（%2 行）").arg(t.name).arg(t.rows);
        lines << QStringLiteral("导入成功！") << QStringLiteral("已导入：") + tables.join(QStringLiteral("、")) + QStringLiteral("。");
    }
    lines << report.leftOut;
    return lines.join(QLatin1Char('\n'));
}

std::vector<ExchangeTable> openExchangeList(db::Database& db)
{
    // Every row's XZ is set to 'F' before the list is read.
    db.execute(QStringLiteral("UPDATE GG_XTB SET XZ = 'F'"));
    return readList(db);
}

QString employeeTableRefusal()
{
    return QStringLiteral("员工资料（%1）含登录密码和权限，只有管理员可以导出，本次没有导出。").arg(EmployeeTable);
}

ExchangeReport exportTables(db::Database& db, const ExchangeRights& rights, const QString& folder, ExchangeKind kind,
                            const ExchangeProgress& progress)
{
    if (const QString refusal = exchangeRefusal(rights, true); !refusal.isEmpty())
        fail(refusal);
    // The folder offered at first is made for the first export.
    if (QDir::cleanPath(folderPath(folder)) == QDir::cleanPath(backupFolder()))
        QDir().mkpath(backupFolder());
    if (!QFileInfo(folderPath(folder)).isDir())
        fail(QStringLiteral("文件夹“%1”不存在。请点击文件夹图标选择一个已有的文件夹（或先建立这个文件夹）后再导出。").arg(folder));
    ExchangeReport report;
    QStringList costsLeftOut;  // the cost columns kept out of the files
    // Written under temporary names; put in place only when every table is written.
    std::vector<std::pair<QString, QString>> files;
    try {
        // All tables are read inside this one read-only transaction.
        db::Transaction read(db, db::Transaction::ReadOnly);
        const std::vector<RunTable> tables = runTables(db);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const db::TableDef& table = *tables[i].def;
            if (progress)
                progress(int(i) + 1, table.name);
            if (!mayExchange(rights, table)) {
                report.leftOut << employeeTableRefusal();
                continue;
            }
            const std::vector<const db::ColumnDef*> columns = exportedColumns(rights, table);
            // Compared by address, which works because columns points into table.columns.
            for (const db::ColumnDef& c : table.columns)
                if (std::find(columns.begin(), columns.end(), &c) == columns.end())
                    costsLeftOut << c.name.toUpper();
            const QString target = exchangeFile(folder, table.name, kind);
            // Recorded before writing, so a failed write's partial temporary file is removed too.
            files.emplace_back(target + QStringLiteral(".tmp"), target);
            try {
                report.tables.push_back({table.name, writeTable(db, table, columns, kind, files.back().first)});
            } catch (const std::exception& e) {
                // Named by the table's file, not the temporary one it was written under.
                if (db::failedOnFullDisk(e, QFileInfo(target).absolutePath()))
                    fail(QStringLiteral("表 %1：").arg(table.name) + db::fullDiskText(target));
                if (const std::optional<QString> text = writeFailureText(e, files.back().first, target))
                    fail(QStringLiteral("表 %1：").arg(table.name) + *text);
                // Anything else goes on unchanged; the outer catch removes every temporary file.
                throw;
            }
        }
        read.commit();
    } catch (...) {
        for (const auto& [temporary, target] : files)
            QFile::remove(temporary);
        throw;
    }
    for (const auto& [temporary, target] : files) {
        std::error_code ec;
        // The files are renamed only after the transaction has committed; std::filesystem::rename
        // replaces an existing target.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
        if (ec) {
            // Targets already renamed keep their new content, and removing their temporary name
            // finds nothing.
            for (const auto& [left, unused] : files)
                QFile::remove(left);
            fail(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message())));
        }
    }
    if (!costsLeftOut.isEmpty()) {
        QStringList named;
        // The dropped columns are named in the order of costFields.
        for (const QString& field : costFields())
            if (costsLeftOut.contains(field, Qt::CaseInsensitive))
                named << field;
        report.leftOut << QStringLiteral("您没有成本查看权，各表的成本价、成本金额、库存金额和毛利列（%1）没有导出；"
                                         "这些文件缺少这些列，不能用来“导入替换”。")
                              .arg(named.join(QStringLiteral("、")));
    }
    return report;
}

std::vector<ImportFile> importFiles(db::Database& db, const QString& folder, ExchangeKind kind, bool replace)
{
    std::vector<ImportFile> files;
    QStringList lacking;
    // Tables with no file in the folder are skipped.
    for (const RunTable& table : runTables(db)) {
        const QString file = findExchangeFile(folder, table.def->name, kind);
        if (file.isEmpty())
            continue;
        files.push_back({table.def, table.description, file});
        if (!replace)
            continue;
        // In replace mode every file's header is checked before anything is deleted, and all
        // shortfalls are reported together.
        if (const QStringList missing = missingColumns(*table.def, file, kind); !missing.isEmpty())
            lacking << QStringLiteral("表 %1（文件“%2”）缺少：%3")
                           .arg(table.def->name, QDir::toNativeSeparators(file), missing.join(QStringLiteral("、")));
    }
    if (!lacking.isEmpty())
        fail(QStringLiteral("“导入替换”会先清空表中原有的数据，而下列文件缺少表中的列，这些列的数据将全部丢失，"
                            "所以没有导入任何数据：\n") +
             lacking.join(QLatin1Char('\n')) +
             QStringLiteral("\n请用含有这些列的文件（例如由管理员导出的文件）“导入替换”，或改选“导入添加”"
                            "（只添加文件中的行，缺少的列按新增的行填写）。"));
    return files;
}

QString importReplaceQuestion(const std::vector<ImportFile>& files, bool networkMode)
{
    QStringList tables;
    for (const ImportFile& f : files)
        tables << (f.description.isEmpty() ? f.table->name : QStringLiteral("%1（%2）").arg(f.table->name, f.description));
    QString text = QStringLiteral("“导入替换”将清空下列各表中原有的全部数据，换成文件中的数据：\n%1。\n")
                       .arg(tables.join(QStringLiteral("、")));
    if (networkMode)
        text += QStringLiteral("网络版：这些文件导出之后，其他电脑录入、保存或审核的单据和资料（连同它们对库存和会员的影响）"
                               "都将丢失，那些电脑也不会得到提示。请先让其他电脑停止录入。\n");
    return text + QStringLiteral("此操作不能撤销，确定要导入替换吗？");
}

ExchangeReport importTables(db::Database& db, const ExchangeRights& rights, const QString& folder, ExchangeKind kind,
                            bool replace, const ExchangeProgress& progress)
{
    if (const QString refusal = exchangeRefusal(rights, false); !refusal.isEmpty())
        fail(refusal);
    // One write transaction covers the deletes, all rows and the ledger rebuild; commit is reached
    // only when every step succeeded.
    db::Transaction tx(db);
    const std::vector<ImportFile> files = importFiles(db, folder, kind, replace);
    const std::vector<RunTable> tables = runTables(db);
    ExchangeReport report;
    bool documents = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const db::TableDef& table = *tables[i].def;
        if (progress)
            progress(int(i) + 1, table.name);
        // Files are matched to tables by TableDef address, which both lists take from the schema.
        const auto file = std::find_if(files.begin(), files.end(), [&](const ImportFile& f) { return f.table == &table; });
        if (file == files.end())
            continue;
        report.tables.push_back({table.name, importTable(db, table, file->file, kind, replace)});
        // Any table that feeds the movement ledger triggers one rebuild after all tables are in.
        documents = documents || db::feedsMovementLedger(table.name);
    }
    // Imported documents are not posted: the movement ledger follows what is now approved.
    if (documents)
        db::rebuildMovementLedger(db);
    tx.commit();
    return report;
}

}  // namespace lanxu::maintenance
