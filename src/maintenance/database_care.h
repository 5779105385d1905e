#pragma once
// Backups of the database file: the exit question with the dated and the weekday copy, and the
// backup command. Every copy is a consistent picture of the database in use (SQLite's
// VACUUM INTO), never a plain copy of a file that other connections are writing.

#include "db/database.h"
#include "session/app_context.h"

#include <QDate>
#include <QString>

namespace lanxu::maintenance {

// Writes a consistent copy of a SQLite database to 'target' (replaced when it exists; a failure
// leaves it as it was). Throws DbError or std::runtime_error.
void copyDatabase(db::Database& db, const QString& target);

// "20240315.bak" and "星期五.bak".
QString datedBackupName(const QDate& day);
QString weekdayBackupName(const QDate& day);

class DatabaseCare {
public:
    DatabaseCare(db::Database& db, const LoginState& login);

    // The main window's close query: false keeps the program open.
    bool exitQuery();
    // The rolling copy of today's weekday; failures are silent.
    void weekdayBackup();
    // "账套备份".
    void backupCommand();

private:
    QString companyBackupFolder();
    // The SQLite database the copies are taken of (the local file in network mode), or nullptr.
    db::Database* localDatabase();

    db::Database& db_;
    const LoginState& login_;
    std::unique_ptr<db::Database> local_;
};

// The text shown instead of a backup in network mode.
QString networkBackupText();

}  // namespace lanxu::maintenance
