#pragma once
// One connection to the shop database: SQLite (embedded) or PostgreSQL (network mode).
// Every value reaches SQL as a bound parameter; statements throw DbError on failure.

#include <QSqlDatabase>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace lanxu::db {

class SqliteStatement;

enum class Dialect { SQLite, PostgreSQL };

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sql = {}, const QString& nativeCode = {});
    QString message() const { return message_; }
    QString sql() const { return sql_; }
    // The driver's error code: the SQLSTATE in PostgreSQL, the extended result code in SQLite.
    QString nativeCode() const { return nativeCode_; }
    // The statement broke a primary key or unique index.
    bool isDuplicateKey() const;
    // The database is busy: another program holds the write lock of the SQLite file.
    bool isBusy() const;
    // A wait for another workstation's lock ran out: SQLite's busy time-out, PostgreSQL's
    // lock time-out.
    bool isLockTimeout() const;
    // PostgreSQL ended the statement to break a deadlock with another transaction.
    bool isDeadlock() const;
    // The disk (of the SQLite file, or of the server) is full.
    bool isDiskFull() const;
    // The SQLite file is damaged or no database.
    bool isDamagedFile() const;

private:
    QString message_;
    QString sql_;
    QString nativeCode_;
};

// The text the operator reads for a driver error: for the faults a shop meets (damaged file, not
// a database, locked, disk full, read-only, cannot open, disk error, connection lost) a Chinese
// sentence that names 'place' (the file, or the server) and what to do, with the driver's text
// on a second line; any other error gives the driver's text alone.
QString faultText(Dialect dialect, const QString& place, const QString& nativeCode, const QString& driverText);
// A driver's or engine's text as the one line of detail under a message: its first meaningful
// line ("…" when more followed), without the empty "()" of a missing SQLSTATE.
QString technicalLine(const QString& text);

// A file system type (statfs f_type) on which SQLite's WAL cannot work: a network share, where
// the shared-memory index is not shared between hosts.
bool isNetworkFileSystemType(unsigned long long type);

struct PgParams {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString password;
    QString database;
    int connectTimeoutSeconds = 10;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (and creates when missing) a SQLite file: WAL journal (the rollback journal on a
    // network file system, where WAL's shared memory does not work), busy timeout, foreign keys
    // off. A new folder and a new file are readable by the owner only. An existing file that this
    // user cannot write is refused (DbError) before anything is made beside it; an index or log
    // beside it that an earlier start left unwritable is given the owner's mode again.
    static std::unique_ptr<Database> openSqlite(const QString& file);
    // Opens an existing SQLite file for reading only, leaving its journal mode as it is.
    static std::unique_ptr<Database> openSqliteReadOnly(const QString& file);
    // Connects to a PostgreSQL server. Throws DbError when the server cannot be reached.
    static std::unique_ptr<Database> openPostgres(const PgParams& params);

    Dialect dialect() const { return dialect_; }
    bool isPostgres() const { return dialect_ == Dialect::PostgreSQL; }
    QString connectionName() const { return name_; }
    QSqlDatabase handle() const;
    // The SQLite file, empty in network mode.
    QString filePath() const { return filePath_; }
    // What the messages name: the SQLite file, or the server as "host:port/database".
    QString place() const { return place_; }
    // The journal mode in use ("wal", "delete"); empty in network mode.
    QString journalMode() const { return journalMode_; }
    bool isOpen() const;
    void close();

    // A dropped server connection (server restarted, backend terminated, network gone) is opened
    // again with the same settings before the next statement, with a short wait and a few tries.
    // An I/O error of a SQLite file is not a lost connection: it is reported as it is. A read outside a transaction is then run again; any other
    // statement fails with a text saying the connection was restored and to try again, and a
    // transaction that broke is rolled back as a whole (its guards end without writing).
    //
    // Closes the connection and opens it again with its settings (in network mode optionally with
    // other server settings); the per-connection settings are set again. A transaction in progress
    // is lost. Throws DbError when it cannot be opened; the connection then stays closed and the
    // next statement tries again.
    void reconnect();
    void reconnect(const PgParams& server);
    // Closes the connection, keeping its settings, so that the file can be replaced; reconnect()
    // or the next statement opens it again.
    void disconnect();

    // Prepares and runs a statement with positional '?' parameters. Values are converted for the
    // dialect (dates as ISO text in SQLite, clock time in PostgreSQL; a Decimal as its exact text
    // cast to NUMERIC, so it is a number wherever it stands). Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // SQLite: runs a query as exec() does, on this connection's own handle with the C interface,
    // and hands the statement to 'read', which steps it through its rows. The same rules hold
    // (values bound as exec() binds them, the same errors, the busy wait, a lost file opened
    // again and a read outside a transaction run again: 'read' is then called once more, from
    // the first row). A row that cannot be read throws DbError, as a failed statement does.
    void readSqlite(const QString& sql, const QVariantList& params, const std::function<void(SqliteStatement&)>& read);
    // Runs, inside a transaction, a statement that waits for another program's lock (a SELECT
    // ... FOR UPDATE): the statement as a whole waits no longer than the busy time-out, or what is
    // left of a WaitBound, however many locks it waits for in turn (PostgreSQL times each of its
    // lock waits on its own, and a second waiter for a row first waits for the first). Running out
    // throws the lock time-out's DbError.
    QSqlQuery execWaiting(const QString& sql, const QVariantList& params = {});
    // Rows changed by the statement.
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (DDL), one by one.
    void execScript(const QStringList& statements);

    bool inTransaction() const { return txDepth_ > 0; }

    // Converts one value for binding in this dialect.
    QVariant bindValue(const QVariant& v) const;
    // The DbError of a failed statement: the operator's text (faultText), the statement and the
    // driver's code.
    DbError errorOf(const QSqlError& error, const QString& sql) const;

    // What a login reports before the first save fails: a damaged SQLite file (quick check, which
    // reads every page; 'readPages' false leaves it to a caller that already read them) or one
    // that cannot be written. Empty when the database is sound (and in network mode).
    QString healthProblem(bool readPages = true);

    // How long a statement waits for another program's lock before it fails with the "locked"
    // message: SQLite's write lock of the file, PostgreSQL's locks of rows and tables (its
    // lock_timeout, set on every connection). About 10 s; tests shorten it.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeoutMs_; }
    // Called with true when a statement starts waiting for another program's lock and with false
    // when the wait is over (the windows show a busy cursor meanwhile). One hook for the program.
    static void setBusyHook(std::function<void(bool waiting)> hook);

private:
    friend class Transaction;
    friend class WaitBound;
    // The wait of a statement: the busy time-out, or what is left of a WaitBound (at least 1 ms).
    int lockWaitLeft() const;
    Database(Dialect d, QString name, QString filePath, QString place);
    void installBusyHandler();
    // PostgreSQL: lock_timeout of the session from busyTimeoutMs_.
    void applyLockTimeout();
    static int onBusy(void* self, int count);
    void endBusyWait();
    // Ends the busy wait of a statement when it goes out of scope.
    struct BusyWaitEnd {
        Database* db;
        ~BusyWaitEnd() { db->endBusyWait(); }
    };
    void begin(bool readOnly);
    void commit();
    void rollback();
    void checkNotAborted(const QString& sql) const;
    // After a failed statement in a PostgreSQL transaction, which the server then refuses every
    // statement of (the release of a prepared statement too): rolls it back at once, so that the
    // statements still held are released as they go; its guards end without writing, as after an
    // inner rollback.
    void endFailedTransaction();
    // Settings of each new connection: busy handler and pragmas, or the server's session settings.
    // A statement failing here throws its error as it is, never opening the connection again.
    void setUpConnection();
    // Opens a closed connection before a statement; throws why it cannot.
    void ensureOpen(const QString& sql);
    // The driver error means the connection is gone.
    bool isLost(const QSqlError& error) const;
    // After a lost connection: opens it again (the open transaction is lost and marked rolled
    // back). Throws the fault text when it cannot be opened.
    void recover(const QSqlError& error, const QString& sql);
    // "… 已重新连接，请再试一次" with the driver's text.
    DbError restoredError(const QSqlError& error, const QString& sql) const;
    // After a failed statement: throws its DbError; after a lost connection opens it again and
    // runs a read outside a transaction again by 'runAgain' (its error, invalid on success).
    void afterFailure(const QSqlError& error, const QString& sql, const std::function<QSqlError()>& runAgain);
    bool runQuery(QSqlQuery& q, const QString& sql, const QVariantList& params);
    // BEGIN (BEGIN IMMEDIATE for SQLite writers); the driver's error, invalid on success.
    QSqlError startTransaction(bool readOnly);

    Dialect dialect_;
    QString name_;
    QString filePath_;
    QString place_;
    QString journalMode_;
    int busyTimeoutMs_ = 10000;
    bool busyWaiting_ = false;
    QElapsedTimer busySince_;
    bool bounded_ = false;
    QDeadlineTimer boundEnd_;
    int txDepth_ = 0;
    bool aborted_ = false;
    bool readOnly_ = false;
    bool settingUp_ = false;
};

// RAII transaction: rolls back unless committed. SQLite write transactions start with
// BEGIN IMMEDIATE so two writers queue on the busy timeout instead of failing at commit.
// Nested guards join the outer transaction; only the outermost one commits or rolls back.
// A read-only transaction (Transaction::ReadOnly) reads one consistent picture of the database:
// a deferred BEGIN in SQLite (no write lock), REPEATABLE READ, READ ONLY in PostgreSQL (any
// write fails). A guard nested in an open transaction joins it as it is. A statement that fails
// inside a PostgreSQL transaction ends it (the server accepts nothing more of it): the following
// statements of the transaction fail and its guards end without writing.
class Transaction {
public:
    enum Kind { Write, ReadOnly };
    explicit Transaction(Database& db, Kind kind = Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database& db_;
    bool done_ = false;
};

// One bound for a whole action that may wait for several locks in turn (a catch-up waiting for
// one document, then another): while it lives, the waits of the connection together last no
// longer than the busy time-out counted from its start. On PostgreSQL each transaction begun
// meanwhile gets what is left as its lock_timeout; SQLite's busy wait stops at the bound. A bound
// opened inside another of the same connection keeps the outer one's end.
class WaitBound {
public:
    explicit WaitBound(Database& db);
    ~WaitBound();
    WaitBound(const WaitBound&) = delete;
    WaitBound& operator=(const WaitBound&) = delete;

private:
    Database& db_;
    bool owner_ = false;
};

}  // namespace lanxu::db
