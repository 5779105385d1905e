#pragma once
// Numbered schema migrations. SQLite keeps the version in user_version, PostgreSQL in the
// table SCHEMA_VERSION. Version 1 creates the whole schema and the delivered rows.

#include "db/database.h"

#include <QString>
#include <vector>

namespace lanxu::db {

struct SeedOptions {
    // Password of the built-in administrator "000" (login "sa"); stored as a hash.
    QString initialPassword = QStringLiteral("123");
};

// A print-format row delivered with a new database (table GG_DJ).
struct DeliveredPrintFormat {
    const char* code;  // DM
    const char* name;  // MC, UTF-8
    const char* file;  // DZ, UTF-8: the template under PrintFormat/
};
const std::vector<DeliveredPrintFormat>& deliveredPrintFormats();

int currentSchemaVersion(Database& db);
int latestSchemaVersion();
// Why a database written by a newer program is refused.
QString newerDatabaseText(int version);
// Brings the database to the latest version inside one transaction per step; a failed step
// leaves the database at the last complete version. A database above the latest version is
// refused with DbError(newerDatabaseText) and left as it is.
void migrate(Database& db, const SeedOptions& seed = {});

}  // namespace lanxu::db
