#pragma once
// "数据导入导出": copies the tables listed in GG_XTB between the database and one file per table
// in a folder (table_files.h describes the two kinds of file).
//
// Every name in GG_XTB must be a table of the schema description; any other row fails a run
// before a file or a row is touched, and the statements name the tables only as the schema
// writes them. An export reads all tables in one read transaction (one consistent picture while
// other workstations post), writes each file under a temporary name and puts the files in place
// only once every table is written; a failure removes the temporary files and leaves the files
// of the previous export. An import is one transaction: any failure rolls back every table,
// including those that "导入替换" had emptied, and the reason names the table and the file row.

#include "db/database.h"
#include "db/schema.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lanxu::maintenance {

// The items of RadioGroup1 and RadioGroup2, in their order.
enum class ExchangeAction { ImportAdd = 0, ImportReplace = 1, Export = 2 };
enum class ExchangeKind { Excel = 0, Dat = 1 };

struct ExchangeTable {
    QString name;         // MC as the row holds it
    QString description;  // SM
    QString flag;         // XZ
};

// The folder of [dc] tlj; the backups' folder (backupFolder()) when the key is missing or empty:
// an export into it makes it when missing.
QString exchangeFolder();
void saveExchangeFolder(const QString& folder);
// The file of a table: the folder (with or without a final separator, "\" read as "/"), the
// table name and ".dat" or ".xlsx".
QString exchangeFile(const QString& folder, const QString& table, ExchangeKind kind);

// Opening the window: sets XZ of every row to "F" and returns the rows in the order of the
// schema description (names it does not know last).
std::vector<ExchangeTable> openExchangeList(db::Database& db);

// Called before each table with its position (from 1) and name; an exception from it fails the run.
using ExchangeProgress = std::function<void(int position, const QString& table)>;

// What the operator may do with the tables. The import writes whatever the SQL console can
// (prices, members' stored value and debts, stock, rights): the administrator's alone, as the
// console is. The export needs the export right "21" as every other export; without the cost
// right "10" the cost columns stay out of the files; the employee table (rights, password
// hashes) goes only with the administrator's.
struct ExchangeRights {
    bool administrator = false;
    bool exportRight = false;  // "21"
    bool costRight = false;    // "10"
};
// The logged-in operator's rights, through the rights service (the copy the export right is
// read from).
ExchangeRights operatorExchangeRights();

// The employee table holds the rights and the password hashes: an export of any other operator
// leaves it out and says so with this sentence.
QString employeeTableRefusal();

// Why the operator may not export (or import) at all; empty when he may.
QString exchangeRefusal(const ExchangeRights& rights, bool exporting);

// What a run did: each table handled, with its rows, and each table or column left out, with why.
struct ExchangeReport {
    struct Table {
        QString name;
        qint64 rows = 0;
    };
    std::vector<Table> tables;
    QStringList leftOut;  // sentences
};

// The one message that ends a run that did not fail.
QString exchangeMessage(const ExchangeReport& report, bool exporting, const QString& folder, ExchangeKind kind);

// The file of a table in the folder as it is there: its name and extension in any case
// ("BM_KH.DAT" as a Windows tool writes it), the exact name first; empty when there is none.
QString findExchangeFile(const QString& folder, const QString& table, ExchangeKind kind);

// A table an import handles: the file found for it in the folder.
struct ImportFile {
    const db::TableDef* table;
    QString description;  // SM
    QString file;
};
// The tables of an import that have a file in the folder, in the order of the run. "导入替换"
// (replace) empties each table first: a file that lacks any of its table's columns would empty
// those columns, so it is refused, with every such table and its missing columns, before anything
// is written ("导入添加" fills a missing column as a new row would). Reads the first row of each
// file only (for replace). Throws std::runtime_error with the reason.
std::vector<ImportFile> importFiles(db::Database& db, const QString& folder, ExchangeKind kind, bool replace);
// The question before "导入替换" (default No): the tables it empties and, in network mode, that
// what other workstations wrote since the files were made is lost.
QString importReplaceQuestion(const std::vector<ImportFile>& files, bool networkMode);

// Throw DbError or std::runtime_error with the reason (exchangeRefusal() when the operator may
// not run at all); see above for what a failure leaves.
ExchangeReport exportTables(db::Database& db, const ExchangeRights& rights, const QString& folder, ExchangeKind kind,
                            const ExchangeProgress& progress = {});
ExchangeReport importTables(db::Database& db, const ExchangeRights& rights, const QString& folder, ExchangeKind kind,
                            bool replace, const ExchangeProgress& progress = {});

}  // namespace lanxu::maintenance
