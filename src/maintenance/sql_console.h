#pragma once
// The statements of the SQL console: an expression, a query listed as text, or a command, run on
// the main connection as exactly one statement inside a transaction of its own. A command commits
// when it succeeded; an expression or a query is read in a read-only transaction and rolled back,
// so the connection is left as it was found.

#include "db/database.h"

#include <QString>
#include <QStringList>

namespace lanxu::maintenance {

enum class ConsoleKind { Expression, Query, Command };

// Classification by the upper-case copy of the input: none of SELECT, UPDATE, DELETE, INSERT,
// ALTER anywhere is an expression; none of the last four a query; else a command.
ConsoleKind classifyConsoleInput(const QString& input);

// The one statement of an input without a final ";", or an empty text when the input holds more
// than one statement or starts with a transaction word (BEGIN, COMMIT, ROLLBACK, END, SAVEPOINT,
// RELEASE). Quotes and comments are skipped when looking for ";".
QString singleStatement(const QString& input);

struct ConsoleRun {
    QStringList lines;  // lines to add to the output (without the separating empty line)
    QString message;    // "操作成功！", "无符合条件的数据！", "命令有误！" or empty
};

inline constexpr int ConsoleRowLimit = 1000;

// Runs the input; nothing (empty result) for an empty input. Errors give "命令有误！" and no lines.
ConsoleRun runConsoleInput(db::Database& db, const QString& input);

}  // namespace lanxu::maintenance
