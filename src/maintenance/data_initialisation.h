#pragma once
// "帐套初始化": empties the business data when a shop goes live, either the documents, the stock
// and the movement ledger (members keep their codes and levels, their six totals set to 0) or everything including
// goods, categories, suppliers and members (then only the walk-in member "999" and the general
// supplier "001" remain, and the company record names them as its defaults).
//
// A run asks first (default No), then every child window closes (they may ask to save), then a
// file database is copied whole (a failed copy changes nothing), then all statements run in one
// transaction; in network mode the transaction first locks the tables it changes, so a posting of
// another workstation ends before it or waits for it. A failure rolls back everything.
// The deposit register goes with the sales and the stock that held the goods on deposit.
// Transfers, points adjustments, number counters, label lists, points goods, employees,
// warehouses, print formats and grid layouts are never touched.

#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace lanxu::maintenance {

enum class InitialisationKind {
    Documents,   // "初 始 化 业 务 单 据"
    Everything,  // "初始化所有数据（包括业务单据和基础资料）"
};

struct InitialisationStatement {
    QString sql;  // fixed text; table names from the lists below
    QVariantList params;
};

// The tables the document run empties, in order: the documents, the stock and the movement
// ledger derived from them.
const QStringList& documentTables();
// The master tables the full run empties as well.
const QStringList& masterTables();

// The statements of a run, in order (the lists of the window).
std::vector<InitialisationStatement> initialisationStatements(InitialisationKind kind);

// The question before a run: what will be emptied and, in network mode, that the server must be
// backed up first.
QString initialisationQuestion(InitialisationKind kind, bool networkMode);

// "帐套初始化前_20240315103000.bak"
QString initialisationBackupName(const QDateTime& at);

// Copies a file database into 'backupFolder' (nothing in network mode), then runs the statements
// in one transaction. Returns the copy (empty in network mode). Throws on any failure; nothing
// is changed then.
QString initialiseData(db::Database& db, InitialisationKind kind, const QString& backupFolder);

// What a maintenance command asks of the windows around it.
struct CommandHooks {
    // Closes every child window (they may ask to save); false when one stayed open.
    std::function<bool()> closeWindows;
    // Called with true before the work starts and with false when it is over (the wait cursor).
    std::function<void(bool busy)> busy;
};

// Calls hooks.busy(true) now and hooks.busy(false) when it goes away.
class BusyScope {
public:
    explicit BusyScope(const CommandHooks& hooks);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const CommandHooks& hooks_;
};

// The window's command: the question, closing the child windows (one left open: stop), the run
// with the copy in backup/ of the program folder, then "帐套初始化成功！" (documents) or
// "帐套初始化！" (everything), or "帐套初始化失败！原因：" and the reason. True when it ran
// through.
bool runInitialisationCommand(db::Database& db, InitialisationKind kind, const CommandHooks& hooks = {});

}  // namespace lanxu::maintenance
