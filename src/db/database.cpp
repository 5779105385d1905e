#include "db/database.h"

#include "base/date_text.h"
#include "base/decimal.h"
#include "db/sqlite_statement.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <algorithm>
#include <span>
#include <utility>
#include <sqlite3.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
    // The PostgreSQL driver appends the SQLSTATE in brackets, empty when the server sent none.
    static const QRegularExpression noState(QStringLiteral("\\s*\\(\\)\\s*$"));
    text.remove(noState);
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text = text.isEmpty() ? e.driverText() : e.driverText() + QStringLiteral(": ") + text;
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

std::function<void(bool)>& busyHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// The connection's sqlite3 handle, nullptr for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& c)
{
    if (!c.driver())
        return nullptr;
    const QVariant h = c.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

bool onNetworkFileSystem(const QString& folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return isNetworkFileSystemType(static_cast<unsigned long long>(fs.f_type));
}

// A folder created here is the owner's alone: it holds the shop's data and the secret key.
void makeOwnerOnlyPath(const QString& folder)
{
    QStringList created;
    for (QString f = QDir::cleanPath(folder); !f.isEmpty() && !QFileInfo::exists(f);) {
        created.prepend(f);
        const QString up = QFileInfo(f).absolutePath();
        if (up == f)
            break;
        f = up;
    }
    QDir().mkpath(folder);
    for (const QString& f : created)
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file that this user cannot write is not opened: SQLite would read it all the same and leave
// its index and log beside it with the file's mode, which then refuse every start after the file
// was made writable. An index or log left so by an earlier start is given the owner's mode again.
void requireWritable(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    if (::access(path.constData(), F_OK) != 0)
        return;
    const QString name = QDir::toNativeSeparators(file);
    if (::access(path.constData(), W_OK) != 0)
        throw DbError(QStringLiteral("数据库文件“%1”是只读的，程序无法使用它。请给该文件写入权限"
                                     "（例如由文件的所有者执行 chmod 600 “%1”），或由能写入该文件的用户启动程序。")
                          .arg(name),
                      QString(), QString::number(SQLITE_READONLY));
    for (const char* suffix : {"-shm", "-wal"}) {
        const QByteArray journal = path + suffix;
        if (::access(journal.constData(), F_OK) != 0 || ::access(journal.constData(), W_OK) == 0)
            continue;
        if (::chmod(journal.constData(), S_IRUSR | S_IWUSR) == 0 && ::access(journal.constData(), W_OK) == 0)
            continue;
        throw DbError(QStringLiteral("数据库文件“%1”旁边的文件“%2”不能写入（以前的启动留下的），程序因此无法使用数据库。"
                                     "请给该文件写入权限，或在没有程序使用数据库时删除它，然后再启动程序。")
                          .arg(name, QDir::toNativeSeparators(QFile::decodeName(journal))),
                      QString(), QString::number(SQLITE_READONLY));
    }
}

// The Qt SQL driver is a plugin of its own package: a missing one is a broken installation.
void requireDriver(const QString& driver)
{
    if (QSqlDatabase::isDriverAvailable(driver))
        return;
    const QString package = driver == QLatin1String("QPSQL") ? QStringLiteral("libqt6sql6-psql")
                                                             : QStringLiteral("libqt6sql6-sqlite");
    throw DbError(QStringLiteral("无法加载数据库驱动 %1：程序安装不完整。请重新安装程序（或安装软件包 %2）后再启动。")
                      .arg(driver, package));
}

// Opens a named SQLite connection; on failure removes it and throws the operator's DbError.
void addSqliteConnection(const QString& name, const QString& file, const QString& options)
{
    requireDriver(QStringLiteral("QSQLITE"));
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    c.setDatabaseName(file);
    c.setConnectOptions(options);
    if (c.open())
        return;
    const QSqlError e = c.lastError();
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw DbError(faultText(Dialect::SQLite, file, e.nativeErrorCode(), errorText(e)), QString(), e.nativeErrorCode());
}

void setServer(QSqlDatabase& c, const PgParams& p)
{
    c.setHostName(p.host);
    c.setPort(p.port);
    c.setUserName(p.user);
    c.setPassword(p.password);
    c.setDatabaseName(p.database);
    c.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(p.connectTimeoutSeconds));
}

bool isConnectionLoss(const QString& code, const QString& text)
{
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    if (!code.isEmpty())
        return false;
    static const char* const signs[] = {"server closed the connection", "no connection to the server",
                                        "terminating connection", "could not receive data",
                                        "could not send data", "connection to server"};
    for (const char* sign : signs)
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

bool isNetworkFileSystemType(unsigned long long type)
{
    switch (type) {
    case 0x6969:        // NFS
    case 0x517B:        // SMB
    case 0xFF534D42:    // CIFS
    case 0xFE534D42:    // SMB2
    case 0x5346414F:    // AFS
    case 0x73757245:    // Coda
    case 0x564C:        // NCP
    case 0x01021997:    // 9P
    case 0x00C36400:    // Ceph
    case 0x0BD00BD0:    // Lustre
    case 0x01161970:    // GFS2
    case 0x7461636F:    // OCFS2
        return true;
    default:
        return false;
    }
}

QString technicalLine(const QString& text)
{
    // SQLite's integrity check prefixes its list with the database's name.
    static const QRegularExpression noise(QStringLiteral("^(\\*\\*\\* in database \\w+ \\*\\*\\*|\\(\\))$"));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.simplified();
        if (!t.isEmpty() && !noise.match(t).hasMatch())
            lines << t;
    }
    if (lines.isEmpty())
        return {};
    return lines.size() == 1 ? lines.first() : lines.first() + QStringLiteral(" …");
}

namespace {

// The folder of a local file has no free space left.
bool folderIsFull(const QString& folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return fs.f_bavail == 0;
}

QString sqliteFault(const QString& file, int extended)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const QString path = QDir::toNativeSeparators(file);
    switch (extended) {
    case SQLITE_READONLY_DIRECTORY:
        return QStringLiteral("数据库文件“%1”所在的文件夹“%2”不能写入，无法使用数据库。请给该文件夹写入权限，"
                              "或把程序放到可以写入的文件夹后再启动。")
            .arg(path, folder);
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
        return QStringLiteral("无法在文件夹“%2”中建立数据库文件“%1”的索引文件（磁盘空间已满或文件夹不能写入）。"
                              "请释放磁盘空间，并给该文件夹写入权限后再试。")
            .arg(path, folder);
    default:
        break;
    }
    int code = extended & 0xFF;
    if (code == SQLITE_IOERR && folderIsFull(folder))
        code = SQLITE_FULL;
    switch (code) {
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件“%1”已损坏。请用备份恢复数据库，恢复前不要继续录入。").arg(path);
    case SQLITE_NOTADB:
        return QStringLiteral("“%1”不是数据库文件（文件已损坏或被其他文件替换）。请检查数据库路径，或用备份恢复。").arg(path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件“%1”正被另一个程序占用。请稍后再试，或关闭占用该文件的程序。").arg(path);
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满，无法写入数据库文件“%1”。请释放文件夹“%2”所在磁盘的空间后再试。").arg(path, folder);
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件“%1”是只读的，无法保存。请检查该文件及其所在文件夹“%2”的写入权限。").arg(path, folder);
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件“%1”。请检查该文件是否存在，以及文件夹“%2”能否读写"
                              "（数据库要在其中建立日志文件）。")
            .arg(path, folder);
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件“%1”时出错（磁盘或网络故障）。请检查文件夹“%2”所在的磁盘后再试。").arg(path, folder);
    default:
        return {};
    }
}

}  // namespace

QString faultText(Dialect dialect, const QString& place, const QString& nativeCode, const QString& driverText)
{
    QString first;
    if (dialect == Dialect::SQLite) {
        bool ok = false;
        const int extended = nativeCode.toInt(&ok);
        if (ok)
            first = sqliteFault(place, extended);
    } else if (isConnectionLoss(nativeCode, driverText)) {
        first = QStringLiteral("与数据库服务器“%1”的连接已中断。请检查网络和服务器后再试。").arg(place);
    } else if (nativeCode == QLatin1String("53100")) {
        first = QStringLiteral("数据库服务器“%1”的磁盘空间已满。请通知管理员释放磁盘空间后再试。").arg(place);
    } else if (nativeCode == QLatin1String("25006")) {
        first = QStringLiteral("数据库服务器“%1”只允许读取，无法保存。请通知管理员检查服务器。").arg(place);
    } else if (nativeCode == QLatin1String("55P03")) {
        first = QStringLiteral("数据库服务器“%1”上要修改的数据正被另一个工作站占用，本次操作未完成。请稍后再试。").arg(place);
    } else if (nativeCode == QLatin1String("40P01")) {
        first = QStringLiteral("与另一个工作站同时修改了数据库服务器“%1”上的相同数据，本次操作未完成。请再试一次。").arg(place);
    } else if (nativeCode.startsWith(QLatin1String("XX"))) {
        first = QStringLiteral("数据库服务器“%1”的数据已损坏。请通知管理员用备份恢复。").arg(place);
    }
    if (first.isEmpty())
        return driverText;
    const QString detail = technicalLine(driverText);
    return detail.isEmpty() ? first : first + QLatin1Char('\n') + detail;
}

DbError::DbError(const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), message_(message), sql_(sql), nativeCode_(nativeCode)
{
}

bool DbError::isBusy() const
{
    bool ok = false;
    const int code = nativeCode_.toInt(&ok) & 0xFF;
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

bool DbError::isLockTimeout() const
{
    return isBusy() || nativeCode_ == QLatin1String("55P03");
}

bool DbError::isDeadlock() const
{
    return nativeCode_ == QLatin1String("40P01");
}

bool DbError::isDiskFull() const
{
    bool ok = false;
    const int code = nativeCode_.toInt(&ok) & 0xFF;
    return (ok && code == SQLITE_FULL) || nativeCode_ == QLatin1String("53100");
}

bool DbError::isDamagedFile() const
{
    bool ok = false;
    const int code = nativeCode_.toInt(&ok) & 0xFF;
    return ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

bool DbError::isDuplicateKey() const
{
    // PostgreSQL unique_violation; SQLite SQLITE_CONSTRAINT_PRIMARYKEY and SQLITE_CONSTRAINT_UNIQUE.
    return nativeCode_ == QLatin1String("23505") || nativeCode_ == QLatin1String("1555") ||
           nativeCode_ == QLatin1String("2067");
}

Database::Database(Dialect d, QString name, QString filePath, QString place)
    : dialect_(d), name_(std::move(name)), filePath_(std::move(filePath)), place_(std::move(place))
{
}

DbError Database::errorOf(const QSqlError& error, const QString& sql) const
{
    return DbError(faultText(dialect_, place_, error.nativeErrorCode(), errorText(error)), sql,
                   error.nativeErrorCode());
}

void Database::setBusyHook(std::function<void(bool)> hook)
{
    busyHook() = std::move(hook);
}

void Database::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = std::max(0, milliseconds);
    if (dialect_ == Dialect::PostgreSQL && isOpen())
        applyLockTimeout();
}

void Database::applyLockTimeout()
{
    // SET takes no parameters; the number is this connection's own setting.
    exec(QStringLiteral("SET lock_timeout = %1").arg(busyTimeoutMs_));
}

int Database::onBusy(void* self, int count)
{
    auto* db = static_cast<Database*>(self);
    if (count == 0 || !db->busyWaiting_) {
        db->busySince_.start();
        if (!db->busyWaiting_) {
            db->busyWaiting_ = true;
            if (busyHook())
                busyHook()(true);
        }
    }
    qint64 left = db->busyTimeoutMs_ - db->busySince_.elapsed();
    if (db->bounded_)
        left = std::min(left, db->boundEnd_.remainingTime());
    if (left <= 0)
        return 0;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    return 1;
}

void Database::installBusyHandler()
{
    if (sqlite3* h = sqliteHandle(handle()))
        sqlite3_busy_handler(h, &Database::onBusy, this);
    else
        exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs_));
}

void Database::endBusyWait()
{
    if (!busyWaiting_)
        return;
    busyWaiting_ = false;
    if (busyHook())
        busyHook()(false);
}

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::openSqlite(const QString& file)
{
    const QString name = nextConnectionName("sqlite");
    QFileInfo info(file);
    makeOwnerOnlyPath(info.absolutePath());
    const bool created = !info.exists();
    requireWritable(info.absoluteFilePath());
    addSqliteConnection(name, info.absoluteFilePath(), {});
    std::unique_ptr<Database> db(new Database(Dialect::SQLite, name, info.absoluteFilePath(), info.absoluteFilePath()));
    if (created)
        QFile::setPermissions(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    db->setUpConnection();
    return db;
}

std::unique_ptr<Database> Database::openSqliteReadOnly(const QString& file)
{
    const QString name = nextConnectionName("sqlite");
    const QFileInfo info(file);
    addSqliteConnection(name, info.absoluteFilePath(), QStringLiteral("QSQLITE_OPEN_READONLY"));
    std::unique_ptr<Database> db(new Database(Dialect::SQLite, name, info.absoluteFilePath(), info.absoluteFilePath()));
    db->readOnly_ = true;
    db->setUpConnection();
    return db;
}

void Database::setUpConnection()
{
    // A statement that fails here fails the opening: it never opens the connection again.
    const QScopedValueRollback settingUp(settingUp_, true);
    if (dialect_ == Dialect::PostgreSQL) {
        exec(QStringLiteral("SET client_min_messages TO warning"));
        // The reports' statements run in milliseconds; compiling one (JIT, from version 11)
        // would take longer than running it.
        if (scalar(QStringLiteral("SHOW server_version_num")).toInt() >= 110000)
            exec(QStringLiteral("SET jit = off"));
        // A statement waits for another workstation's lock as long as SQLite waits for the file.
        applyLockTimeout();
        return;
    }
    installBusyHandler();
    if (!readOnly_) {
        // WAL keeps readers and one writer apart, but its index lives in memory shared on one
        // host: a file on a network share uses the rollback journal (several workstations share
        // data through network mode).
        const bool network = onNetworkFileSystem(QFileInfo(filePath_).absolutePath());
        journalMode_ = scalar(network ? QStringLiteral("PRAGMA journal_mode=DELETE")
                                      : QStringLiteral("PRAGMA journal_mode=WAL"))
                           .toString()
                           .toLower();
        // FULL: a committed sale or posting survives a power cut, not only a crash of the program.
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    exec(QStringLiteral("PRAGMA case_sensitive_like=OFF"));
}

QString Database::healthProblem(bool readPages)
{
    if (dialect_ != Dialect::SQLite)
        return {};
    if (readPages) {
        try {
            const QString check = scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
                return faultText(dialect_, place_, QString::number(SQLITE_CORRUPT), check);
        } catch (const DbError& e) {
            return e.message();
        }
    }
    sqlite3* h = sqliteHandle(handle());
    if (h && sqlite3_db_readonly(h, "main") == 1)
        return faultText(dialect_, place_, QString::number(SQLITE_READONLY), QStringLiteral("attempt to write a readonly database"));
    return {};
}

std::unique_ptr<Database> Database::openPostgres(const PgParams& p)
{
    const QString name = nextConnectionName("pg");
    requireDriver(QStringLiteral("QPSQL"));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        setServer(c, p);
        if (!c.open()) {
            const QSqlError e = c.lastError();
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2：%3").arg(p.host).arg(p.port).arg(errorText(e)),
                          QString(), e.nativeErrorCode());
        }
    }
    std::unique_ptr<Database> db(new Database(Dialect::PostgreSQL, name, QString(),
                                              QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(p.database)));
    db->setUpConnection();
    return db;
}

void Database::disconnect()
{
    if (!QSqlDatabase::contains(name_))
        return;
    QSqlDatabase c = handle();
    if (c.isOpen()) {
        if (txDepth_ > 0)
            c.rollback();
        c.close();
    }
    // The guards of a transaction that was open end without touching the next connection.
    aborted_ = txDepth_ > 0;
    journalMode_.clear();
}

void Database::reconnect(const PgParams& p)
{
    if (dialect_ != Dialect::PostgreSQL || !QSqlDatabase::contains(name_))
        throw DbError(QStringLiteral("数据库未连接"));
    disconnect();
    {
        QSqlDatabase c = handle();
        setServer(c, p);
    }
    place_ = QStringLiteral("%1:%2/%3").arg(p.host).arg(p.port).arg(p.database);
    reconnect();
}

void Database::reconnect()
{
    if (!QSqlDatabase::contains(name_))
        throw DbError(QStringLiteral("数据库未连接"));
    disconnect();
    // The new connection has no transaction; the guards of a lost one end without writing.
    struct Restore {
        Database* db;
        int depth;
        ~Restore()
        {
            db->txDepth_ = depth;
            db->aborted_ = depth > 0;
        }
    } restore{this, std::exchange(txDepth_, 0)};
    aborted_ = false;
    // A server that restarts needs a moment. A file that cannot be opened or set up now will not
    // be a moment later: the fault is named at once.
    static const int serverWaitsMs[] = {0, 200, 500, 1000};
    static const int fileWaitsMs[] = {0};
    const bool server = dialect_ == Dialect::PostgreSQL;
    QSqlError last;
    for (const int wait : server ? std::span<const int>(serverWaitsMs) : std::span<const int>(fileWaitsMs)) {
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        QSqlDatabase c = handle();
        if (!c.open()) {
            last = c.lastError();
            continue;
        }
        try {
            setUpConnection();
            return;
        } catch (const DbError&) {
            handle().close();
            if (!server)
                throw;
            last = handle().lastError();
        }
    }
    if (!server)
        throw errorOf(last, {});
    throw DbError(QStringLiteral("数据库未连接") + QLatin1Char('\n') + errorText(last), QString(),
                  last.nativeErrorCode());
}

bool Database::isLost(const QSqlError& error) const
{
    // An embedded file has no connection to lose: its I/O errors are faults of the disk or the
    // folder, which opening the file again would meet again.
    if (dialect_ != Dialect::PostgreSQL)
        return false;
    return isConnectionLoss(error.nativeErrorCode(), errorText(error)) || error.type() == QSqlError::ConnectionError;
}

void Database::ensureOpen(const QString& sql)
{
    if (handle().isOpen())
        return;
    if (txDepth_ > 0 || !QSqlDatabase::contains(name_))
        throw DbError(QStringLiteral("数据库未连接"), sql);
    reconnect();
}

void Database::recover(const QSqlError& error, const QString& sql)
{
    try {
        reconnect();
    } catch (const DbError&) {
        throw errorOf(error, sql);
    }
}

DbError Database::restoredError(const QSqlError& error, const QString& sql) const
{
    return DbError(QStringLiteral("与服务器的连接已中断，已重新连接，请再试一次") + QLatin1Char('\n') +
                       technicalLine(errorText(error)),
                   sql, error.nativeErrorCode());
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
        return dateText(v.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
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

bool Database::runQuery(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    q = QSqlQuery(handle());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty())
        // Without values nothing needs binding; PostgreSQL cannot prepare utility statements.
        return q.exec(sql);
    if (!q.prepare(withNumericMarks(sql, params)))
        return false;
    for (const QVariant& p : params)
        q.addBindValue(bindValue(p));
    return q.exec();
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params)
{
    checkNotAborted(sql);
    ensureOpen(sql);
    const BusyWaitEnd busyEnd{this};
    QSqlQuery q;
    if (runQuery(q, sql, params))
        return q;
    afterFailure(q.lastError(), sql, [&] { return runQuery(q, sql, params) ? QSqlError() : q.lastError(); });
    return q;
}

QSqlQuery Database::execWaiting(const QString& sql, const QVariantList& params)
{
    if (dialect_ != Dialect::PostgreSQL || busyTimeoutMs_ <= 0)
        return exec(sql, params);
    if (txDepth_ == 0)
        throw std::logic_error("execWaiting outside a transaction");
    // SET takes no parameters; the numbers are this connection's own.
    const QString before = scalar(QStringLiteral("SHOW statement_timeout")).toString();
    exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(lockWaitLeft()));
    QSqlQuery q;
    try {
        q = exec(sql, params);
    } catch (const DbError& e) {
        // query_canceled by the statement time-out: the wait ran out.
        if (e.nativeCode() != QLatin1String("57014"))
            throw;
        const QString timeOut = QStringLiteral("55P03");
        throw DbError(faultText(dialect_, place_, timeOut, e.message()), sql, timeOut);
    }
    exec(QStringLiteral("SELECT set_config('statement_timeout', ?, true)"), {before});
    return q;
}

void Database::endFailedTransaction()
{
    if (dialect_ != Dialect::PostgreSQL || txDepth_ == 0 || aborted_)
        return;
    QSqlDatabase c = handle();
    if (c.isOpen())
        c.rollback();
    aborted_ = true;
}

void Database::afterFailure(const QSqlError& error, const QString& sql, const std::function<QSqlError()>& runAgain)
{
    if (settingUp_ || !isLost(error)) {
        const DbError failure = errorOf(error, sql);
        endFailedTransaction();
        throw failure;
    }
    // A read outside a transaction is run again on the new connection; anything else may have
    // been cut half way and is left to the operator.
    const bool again = txDepth_ == 0 && sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    recover(error, sql);
    if (!again)
        throw restoredError(error, sql);
    const QSqlError second = runAgain();
    if (second.isValid())
        throw errorOf(second, sql);
}

void Database::readSqlite(const QString& sql, const QVariantList& params,
                          const std::function<void(SqliteStatement&)>& read)
{
    if (dialect_ != Dialect::SQLite)
        throw std::logic_error("readSqlite on a server connection");
    checkNotAborted(sql);
    ensureOpen(sql);
    const BusyWaitEnd busyEnd{this};
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant& p : params)
        values << bindValue(p);
    const QString statement = withNumericMarks(sql, params);
    const auto run = [&]() -> QSqlError {
        SqliteStatement st(sqliteHandle(handle()), statement, values);
        if (!st.error().isValid())
            read(st);
        return st.error();
    };
    const QSqlError error = run();
    if (error.isValid())
        afterFailure(error, sql, run);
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
        const bool ok = q.exec(s);
        endBusyWait();
        if (!ok) {
            const DbError failure = errorOf(q.lastError(), s);
            endFailedTransaction();
            throw failure;
        }
    }
}

void Database::begin(bool readOnly)
{
    if (txDepth_ > 0) {
        ++txDepth_;
        return;
    }
    const QString sql = dialect_ == Dialect::SQLite && !readOnly ? QStringLiteral("BEGIN IMMEDIATE")
                                                                 : QStringLiteral("BEGIN");
    ensureOpen(sql);
    aborted_ = false;
    QSqlError error = startTransaction(readOnly);
    if (error.isValid() && isLost(error)) {
        // Nothing ran yet: the transaction starts again on the new connection.
        recover(error, sql);
        error = startTransaction(readOnly);
    }
    if (error.isValid())
        throw errorOf(error, sql);
    txDepth_ = 1;
    aborted_ = false;
}

QSqlError Database::startTransaction(bool readOnly)
{
    QSqlDatabase c = handle();
    if (dialect_ == Dialect::SQLite) {
        QSqlQuery q(c);
        const bool ok = q.exec(readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        endBusyWait();
        return ok ? QSqlError() : q.lastError();
    }
    if (!c.transaction())
        return c.lastError();
    if (bounded_) {
        // SET takes no parameters; the number is this connection's own.
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(lockWaitLeft()))) {
            const QSqlError error = q.lastError();
            c.rollback();
            return error;
        }
    }
    if (readOnly) {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"))) {
            const QSqlError error = q.lastError();
            c.rollback();
            return error;
        }
    }
    return {};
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
        const bool ok = q.exec(QStringLiteral("COMMIT"));
        endBusyWait();
        if (!ok) {
            const DbError error = errorOf(q.lastError(), QStringLiteral("COMMIT"));
            QSqlQuery(c).exec(QStringLiteral("ROLLBACK"));
            throw error;
        }
    } else if (!c.commit()) {
        const DbError error = errorOf(c.lastError(), QStringLiteral("COMMIT"));
        c.rollback();
        throw error;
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

int Database::lockWaitLeft() const
{
    if (!bounded_)
        return busyTimeoutMs_;
    // lock_timeout 0 would wait for ever: a bound that is over waits a millisecond.
    return int(std::clamp<qint64>(boundEnd_.remainingTime(), 1, busyTimeoutMs_));
}

WaitBound::WaitBound(Database& db) : db_(db)
{
    if (db_.bounded_ || db_.busyTimeoutMs_ <= 0)
        return;
    owner_ = true;
    db_.bounded_ = true;
    db_.boundEnd_ = QDeadlineTimer(db_.busyTimeoutMs_);
}

WaitBound::~WaitBound()
{
    if (owner_)
        db_.bounded_ = false;
}

Transaction::Transaction(Database& db, Kind kind) : db_(db)
{
    db_.begin(kind == ReadOnly);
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
