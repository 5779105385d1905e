#pragma once
// Care of the database file: the exit question with the dated and the weekday copy, the backup,
// restore, compaction and reconnect commands. Every copy is a consistent picture of the
// database in use (SQLite's VACUUM INTO), never a plain copy of a file that other connections are
// writing; a file that replaces the database is checked first and moved into place in one step.

#include "db/database.h"
#include "session/app_context.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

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

    // The main window's close query: false keeps the program open. The exit copies replace only
    // files they wrote themselves (recorded in their folder); another file of their name is kept
    // and the copy takes the next free name, "20240315(2).bak".
    bool exitQuery();
    // The rolling copy of today's weekday; failures are silent.
    void weekdayBackup();
    // "账套备份", proposing the date with the time of day, a name no exit copy takes.
    void backupCommand();
    // "账套恢复": the chosen backup is checked (a database that passes the integrity check and holds
    // this program's tables at a version it can read, upgraded when older) before anything changes;
    // then 'closeWindows' closes the child windows (false: one stayed open, nothing changes) and the
    // file replaces the database file, the old one kept until the new one is open.
    void restoreCommand(const std::function<bool()>& closeWindows);
    // "压缩修复": a compacted, checked copy replaces the database file; the old file stays in place
    // until then and is used again after any failure. Refused at once in network mode.
    void compactCommand(const std::function<bool()>& closeWindows);
    // "断网重连": the child windows closed, the connection opened again (in network mode with the
    // server settings stored by the login).
    void reconnectCommand(const std::function<bool()>& closeWindows);

private:
    QString companyBackupFolder();
    // The SQLite file the commands work on: the connected one, in network mode data/data.db.
    QString databaseFile();
    // The SQLite database the copies are taken of (the local file in network mode), or nullptr.
    db::Database* localDatabase();

    db::Database& db_;
    const LoginState& login_;
    std::unique_ptr<db::Database> local_;
};

// The text shown instead of a backup in network mode.
QString networkBackupText();

}  // namespace lanxu::maintenance
