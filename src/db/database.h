#pragma once
// One connection to the shop database: SQLite (embedded) or PostgreSQL (network mode).
// Every value reaches SQL as a bound parameter; statements throw DbError on failure.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace lanxu::db {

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

private:
    QString message_;
    QString sql_;
    QString nativeCode_;
};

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

    // Opens (and creates when missing) a SQLite file: WAL journal, busy timeout, foreign keys off.
    static std::unique_ptr<Database> openSqlite(const QString& file);
    // Connects to a PostgreSQL server. Throws DbError when the server cannot be reached.
    static std::unique_ptr<Database> openPostgres(const PgParams& params);

    Dialect dialect() const { return dialect_; }
    bool isPostgres() const { return dialect_ == Dialect::PostgreSQL; }
    QString connectionName() const { return name_; }
    QSqlDatabase handle() const;
    // The SQLite file, empty in network mode.
    QString filePath() const { return filePath_; }
    bool isOpen() const;
    void close();

    // Prepares and runs a statement with positional '?' parameters. Values are converted for the
    // dialect (dates as ISO text in SQLite, clock time in PostgreSQL; a Decimal as its exact text
    // cast to NUMERIC, so it is a number wherever it stands). Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Rows changed by the statement.
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters (DDL), one by one.
    void execScript(const QStringList& statements);

    bool inTransaction() const { return txDepth_ > 0; }

    // Converts one value for binding in this dialect.
    QVariant bindValue(const QVariant& v) const;

private:
    friend class Transaction;
    Database(Dialect d, QString name, QString filePath);
    void begin();
    void commit();
    void rollback();
    void checkNotAborted(const QString& sql) const;

    Dialect dialect_;
    QString name_;
    QString filePath_;
    int txDepth_ = 0;
    bool aborted_ = false;
};

// RAII transaction: rolls back unless committed. SQLite write transactions start with
// BEGIN IMMEDIATE so two writers queue on the busy timeout instead of failing at commit.
// Nested guards join the outer transaction; only the outermost one commits or rolls back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace lanxu::db
