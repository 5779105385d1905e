#include "db/database.h"

#include "base/decimal.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>

namespace lanxu::db {

namespace {

QString nextConnectionName(const char* prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text = e.driverText() + QStringLiteral(": ") + text;
    return text;
}

bool isDecimal(const QVariant& v)
{
    return v.metaType().id() == qMetaTypeId<Decimal>();
}

// A Decimal is bound as its exact text. Where no column gives the parameter its type (compared
// with a literal, an operand of arithmetic with one) SQLite would compare it as text
// ('-5' > 0 holds) and PostgreSQL would read it as an integer; each of its marks becomes
// CAST(? AS NUMERIC). Marks inside quotes are not parameters and stay as they are.
QString withNumericMarks(const QString& sql, const QVariantList& params)
{
    if (std::none_of(params.begin(), params.end(), isDecimal))
        return sql;
    QString out;
    out.reserve(sql.size() + 16 * params.size());
    QChar quote;
    qsizetype index = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            const bool numeric = index < params.size() && isDecimal(params[index]);
            ++index;
            if (numeric) {
                out += QLatin1String("CAST(? AS NUMERIC)");
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

DbError::DbError(const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), message_(message), sql_(sql), nativeCode_(nativeCode)
{
}

bool DbError::isDuplicateKey() const
{
    // PostgreSQL unique_violation; SQLite SQLITE_CONSTRAINT_PRIMARYKEY and SQLITE_CONSTRAINT_UNIQUE.
    return nativeCode_ == QLatin1String("23505") || nativeCode_ == QLatin1String("1555") ||
           nativeCode_ == QLatin1String("2067");
}

Database::Database(Dialect d, QString name, QString filePath)
    : dialect_(d), name_(std::move(name)), filePath_(std::move(filePath))
{
}

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::openSqlite(const QString& file)
{
    const QString name = nextConnectionName("sqlite");
    QFileInfo info(file);
    QDir().mkpath(info.absolutePath());
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(info.absoluteFilePath());
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!c.open()) {
            const QString err = errorText(c.lastError());
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("无法打开数据库文件 %1：%2").arg(file, err));
        }
    }
    std::unique_ptr<Database> db(new Database(Dialect::SQLite, name, info.absoluteFilePath()));
    db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // FULL: a committed sale or posting survives a power cut, not only a crash of the program.
    db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    db->exec(QStringLiteral("PRAGMA busy_timeout=10000"));
    db->exec(QStringLiteral("PRAGMA case_sensitive_like=OFF"));
    return db;
}

std::unique_ptr<Database> Database::openPostgres(const PgParams& p)
{
    const QString name = nextConnectionName("pg");
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        c.setHostName(p.host);
        c.setPort(p.port);
        c.setUserName(p.user);
        c.setPassword(p.password);
        c.setDatabaseName(p.database);
        c.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(p.connectTimeoutSeconds));
        if (!c.open()) {
            const QString err = errorText(c.lastError());
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2：%3").arg(p.host).arg(p.port).arg(err));
        }
    }
    std::unique_ptr<Database> db(new Database(Dialect::PostgreSQL, name, QString()));
    db->exec(QStringLiteral("SET client_min_messages TO warning"));
    return db;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(name_, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(name_) && handle().isOpen();
}

void Database::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase c = handle();
        if (c.isOpen()) {
            if (txDepth_ > 0)
                c.rollback();
            c.close();
        }
    }
    txDepth_ = 0;
    aborted_ = false;
    QSqlDatabase::removeDatabase(name_);
}

QVariant Database::bindValue(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return v;
    const int type = v.metaType().id();
    if (type == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    if (dialect_ == Dialect::PostgreSQL) {
        // The columns hold the clock time without a zone. The driver would send a QDateTime as a
        // UTC instant that the server turns back into a clock time in its own zone, moving the
        // time (and the day) whenever the server's zone is not this workstation's.
        if (type == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return v;
    }
    // SQLite: ISO text, a date without time of day as 'yyyy-MM-dd'; flags as 0 and 1.
    switch (type) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

void Database::checkNotAborted(const QString& sql) const
{
    // An inner guard rolled the transaction back; until the outer guard ends, a statement would
    // run outside any transaction and stay written whatever the outer guard does.
    if (aborted_)
        throw DbError(QStringLiteral("事务已回滚"), sql);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    checkNotAborted(sql);
    QSqlDatabase c = handle();
    if (!c.isOpen())
        throw DbError(QStringLiteral("数据库未连接"), sql);
    QSqlQuery q(c);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        // Without values nothing needs binding; PostgreSQL cannot prepare utility statements.
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()), sql, q.lastError().nativeErrorCode());
        return q;
    }
    if (!q.prepare(withNumericMarks(sql, params)))
        throw DbError(errorText(q.lastError()), sql);
    for (const QVariant& p : params)
        q.addBindValue(bindValue(p));
    if (!q.exec())
        throw DbError(errorText(q.lastError()), sql, q.lastError().nativeErrorCode());
    return q;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Database::execScript(const QStringList& statements)
{
    for (const QString& s : statements) {
        if (s.trimmed().isEmpty())
            continue;
        checkNotAborted(s);
        QSqlQuery q(handle());
        if (!q.exec(s))
            throw DbError(errorText(q.lastError()), s);
    }
}

void Database::begin()
{
    if (txDepth_++ > 0)
        return;
    QSqlDatabase c = handle();
    if (!c.isOpen()) {
        txDepth_ = 0;
        throw DbError(QStringLiteral("数据库未连接"));
    }
    if (dialect_ == Dialect::SQLite) {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            txDepth_ = 0;
            throw DbError(errorText(q.lastError()), QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else if (!c.transaction()) {
        txDepth_ = 0;
        throw DbError(errorText(c.lastError()), QStringLiteral("BEGIN"));
    }
    aborted_ = false;
}

void Database::commit()
{
    if (txDepth_ <= 0)
        throw DbError(QStringLiteral("没有进行中的事务"));
    if (--txDepth_ > 0)
        return;
    if (aborted_) {
        aborted_ = false;
        throw DbError(QStringLiteral("事务已回滚"));
    }
    QSqlDatabase c = handle();
    if (dialect_ == Dialect::SQLite) {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QString err = errorText(q.lastError());
            QSqlQuery(c).exec(QStringLiteral("ROLLBACK"));
            throw DbError(err, QStringLiteral("COMMIT"));
        }
    } else if (!c.commit()) {
        const QString err = errorText(c.lastError());
        c.rollback();
        throw DbError(err, QStringLiteral("COMMIT"));
    }
}

void Database::rollback()
{
    if (txDepth_ <= 0)
        return;
    const bool outermost = --txDepth_ == 0;
    if (aborted_) {
        if (outermost)
            aborted_ = false;
        return;
    }
    QSqlDatabase c = handle();
    if (c.isOpen()) {
        if (dialect_ == Dialect::SQLite)
            QSqlQuery(c).exec(QStringLiteral("ROLLBACK"));
        else
            c.rollback();
    }
    // An inner rollback ends the whole transaction; the outer guard's commit then fails.
    aborted_ = !outermost;
}

Transaction::Transaction(Database& db) : db_(db)
{
    db_.begin();
}

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    db_.commit();
}

void Transaction::rollback()
{
    if (done_)
        return;
    done_ = true;
    db_.rollback();
}

}  // namespace lanxu::db
