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

#include <QString>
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

// The employee table holds the rights and the password hashes: only the administrator exports
// or imports it. For any other operator a run leaves it out (no file written, no row changed)
// and returns why, for the window to say; an empty text when nothing was left out.
QString employeeTableRefusal(bool exporting);

// Throws DbError or std::runtime_error with the reason; see above for what a failure leaves.
// Each returns employeeTableRefusal() when the operator's run left the employee table out.
QString exportTables(db::Database& db, const QString& operatorCode, const QString& folder, ExchangeKind kind,
                     const ExchangeProgress& progress = {});
QString importTables(db::Database& db, const QString& operatorCode, const QString& folder, ExchangeKind kind,
                     bool replace, const ExchangeProgress& progress = {});

}  // namespace lanxu::maintenance
