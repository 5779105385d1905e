#include "maintenance/table_exchange.h"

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
#include <filesystem>
#include <stdexcept>

namespace lanxu::maintenance {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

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

// The tables of a run; a row that names no table of the schema fails it before anything is done.
std::vector<const db::TableDef*> runTables(db::Database& db)
{
    std::vector<const db::TableDef*> out;
    for (const ExchangeTable& row : readList(db)) {
        const db::TableDef* table = db::findTable(row.name.trimmed());
        if (!table)
            fail(QStringLiteral("表“%1”不是本系统的数据表").arg(row.name));
        out.push_back(table);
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
    if (!table.primaryKey.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + table.primaryKey.join(QStringLiteral(", "));
    qint64 written = 0;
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
            if (!c || columns.contains(c->name))
                continue;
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

// Returns the number of rows added.
qint64 importTable(db::Database& db, const db::TableDef& table, const QString& file, ExchangeKind kind, bool replace)
{
    if (replace)
        db.execute(QStringLiteral("DELETE FROM ") + table.name);
    const QString inFile = QStringLiteral("表 %1 文件“%2”：").arg(table.name, QDir::toNativeSeparators(file));
    TableImport import(db, table);
    try {
        if (kind == ExchangeKind::Dat)
            readDatFile(file, import);
        else
            readXlsxFile(file, import);
    } catch (const RowFailure&) {
        throw;
    } catch (const std::bad_alloc&) {
        fail(inFile + QStringLiteral("内存不足，无法导入这个文件：请关闭其他程序后再试，或把文件分成几个较小的文件分别导入"));
    } catch (const std::exception& e) {
        fail(inFile + exceptionText(e));
    }
    return import.rows();
}

QString extensionOf(ExchangeKind kind)
{
    return kind == ExchangeKind::Dat ? QStringLiteral(".dat") : QStringLiteral(".xlsx");
}

}  // namespace

QString exchangeFolder()
{
    const std::optional<QString> stored = settings::value(settings::dc::tlj);
    if (!stored || stored->isEmpty())
        return backupFolder();
    return *stored;
}

void saveExchangeFolder(const QString& folder)
{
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
        db::Transaction read(db, db::Transaction::ReadOnly);
        const std::vector<const db::TableDef*> tables = runTables(db);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (progress)
                progress(int(i) + 1, tables[i]->name);
            if (!mayExchange(rights, *tables[i])) {
                report.leftOut << employeeTableRefusal();
                continue;
            }
            const std::vector<const db::ColumnDef*> columns = exportedColumns(rights, *tables[i]);
            for (const db::ColumnDef& c : tables[i]->columns)
                if (std::find(columns.begin(), columns.end(), &c) == columns.end())
                    costsLeftOut << c.name.toUpper();
            const QString target = exchangeFile(folder, tables[i]->name, kind);
            files.emplace_back(target + QStringLiteral(".tmp"), target);
            try {
                report.tables.push_back({tables[i]->name, writeTable(db, *tables[i], columns, kind, files.back().first)});
            } catch (const std::exception& e) {
                // Named by the table's file, not the temporary one it was written under.
                if (db::failedOnFullDisk(e, QFileInfo(target).absolutePath()))
                    fail(QStringLiteral("表 %1：").arg(tables[i]->name) + db::fullDiskText(target));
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
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
        if (ec) {
            for (const auto& [left, unused] : files)
                QFile::remove(left);
            fail(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message())));
        }
    }
    if (!costsLeftOut.isEmpty()) {
        QStringList named;
        for (const QString& field : costFields())
            if (costsLeftOut.contains(field, Qt::CaseInsensitive))
                named << field;
        report.leftOut << QStringLiteral("您没有成本查看权，各表的成本价、成本金额、库存金额和毛利列（%1）没有导出；"
                                         "用这些文件“导入替换”时，这些列将是空的。")
                              .arg(named.join(QStringLiteral("、")));
    }
    return report;
}

ExchangeReport importTables(db::Database& db, const ExchangeRights& rights, const QString& folder, ExchangeKind kind,
                            bool replace, const ExchangeProgress& progress)
{
    if (const QString refusal = exchangeRefusal(rights, false); !refusal.isEmpty())
        fail(refusal);
    db::Transaction tx(db);
    const std::vector<const db::TableDef*> tables = runTables(db);
    ExchangeReport report;
    bool documents = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (progress)
            progress(int(i) + 1, tables[i]->name);
        const QString file = findExchangeFile(folder, tables[i]->name, kind);
        if (file.isEmpty())
            continue;
        report.tables.push_back({tables[i]->name, importTable(db, *tables[i], file, kind, replace)});
        documents = documents || db::feedsMovementLedger(tables[i]->name);
    }
    // Imported documents are not posted: the movement ledger follows what is now approved.
    if (documents)
        db::rebuildMovementLedger(db);
    tx.commit();
    return report;
}

}  // namespace lanxu::maintenance
