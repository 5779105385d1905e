#pragma once
// "账套升级": the one routine that brings a database to the program's version, run by the upgrade
// window and by every login. A database newer than the program is refused and left as it is.
// When versions are pending on an existing file database, a consistent copy of the file comes
// first (a failed copy stops the run); then the numbered migrations, one transaction each, so a
// failure leaves the last complete version; then, in one transaction, the repairs of databases
// written by older programs: the five print-format rows added as delivered when their code is
// missing (rows present are kept) and the three fills of empty values.

#include "db/database.h"
#include "db/migrations.h"
#include "maintenance/data_initialisation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace lanxu::maintenance {

struct UpgradeStep {
    QString text;
    bool done = false;
};

struct UpgradeRun {
    std::vector<UpgradeStep> steps;  // the steps reached, in order; a failed one is not done
    QString backupFile;              // the copy taken before the migrations, empty when none
    QString failure;                 // "<step>：<reason>"; empty when the run succeeded
    QString failureCode;             // the database's code of the failure, when it gave one
    bool ok() const { return failure.isEmpty(); }
};

// What the routine does, one line a step (the window's list).
QStringList upgradeStepDescriptions();

// Codes of the print formats that the repairs add when missing.
const QStringList& repairedPrintFormats();

// "账套升级前v2_20240315103000.bak"
QString upgradeBackupName(int fromVersion, const QDateTime& at);

// Runs the routine; the copy goes into 'backupFolder' (created when missing). A failure ends the
// run and is reported in the result, never thrown.
UpgradeRun upgradeDatabase(db::Database& db, const db::SeedOptions& seed, const QString& backupFolder);

// The login's routine: upgradeDatabase with the copy in backup/ of the program folder; a failed
// run throws DbError with its failure and the database's code of it (a damaged file is told).
void upgradeAtLogin(db::Database& db, const db::SeedOptions& seed);

// The upgrade command of the window: closes the child windows (one left open: nothing runs and
// nothing is returned), runs the routine with the copy in
// backup/ of the program folder and shows "帐套升级成功！" or "帐套升级失败！原因：" with the
// failing step.
std::optional<UpgradeRun> runUpgradeCommand(db::Database& db, const CommandHooks& hooks = {});

}  // namespace lanxu::maintenance
