#pragma once
// Numbered schema migrations. SQLite keeps the version in user_version, PostgreSQL in the
// table SCHEMA_VERSION. Version 1 creates the whole schema and the delivered rows.

#include "db/database.h"

#include <QString>

namespace lanxu::db {

struct SeedOptions {
    // Password of the built-in administrator "000" (login "sa"); stored as a hash.
    QString initialPassword = QStringLiteral("123");
};

int currentSchemaVersion(Database& db);
int latestSchemaVersion();
// Brings the database to the latest version inside one transaction per step.
void migrate(Database& db, const SeedOptions& seed = {});

}  // namespace lanxu::db
