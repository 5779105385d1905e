#include "session/login_service.h"

#include "db/database_file.h"
#include "db/migrations.h"
#include "base/passwords.h"
#include "base/secrets.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace lanxu::login {

namespace st = lanxu::settings;

namespace {

QString text(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toString();
}

UpgradeRoutine& installedUpgrade()
{
    static UpgradeRoutine routine;
    return routine;
}

void upgrade(db::Database& database)
{
    db::SeedOptions seed;
    seed.initialPassword = st::initialPassword();
    if (installedUpgrade())
        installedUpgrade()(database, seed);
    else
        db::migrate(database, seed);
}

}  // namespace

void setUpgradeRoutine(UpgradeRoutine routine)
{
    installedUpgrade() = std::move(routine);
}

QString serverFailureReason(const db::DbError& e, const db::PgParams& p)
{
    const QString code = e.nativeCode();
    const QString text = e.message();
    const auto says = [&text](const char* sign) { return text.contains(QLatin1String(sign), Qt::CaseInsensitive); };
    if (code == QLatin1String("42501") || says("permission denied to create extension"))
        return QStringLiteral("SQL用户“%1”没有在数据库“%2”中创建扩展 citext 的权限（需要该数据库的 CREATE 权限）。")
            .arg(p.user, p.database);
    if (code == QLatin1String("28P01") || code == QLatin1String("28000") || says("password authentication failed"))
        return QStringLiteral("服务器拒绝了SQL用户名或密码。");
    if (code == QLatin1String("3D000") || (says("database") && says("does not exist")))
        return QStringLiteral("服务器上没有数据库“%1”。").arg(p.database);
    if (says("could not translate host name") || says("Name or service not known"))
        return QStringLiteral("找不到服务器“%1”。").arg(p.host);
    if (says("Connection refused") || says("timeout") || says("could not connect") || says("timed out"))
        return QStringLiteral("服务器 %1:%2 没有响应（服务器未启动或网络不通）。").arg(p.host).arg(p.port);
    return text;
}

db::PgParams serverParams(const NetworkFields& fields)
{
    db::PgParams p;
    QString host = fields.serverName.trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            p.port = port;
            host = host.left(colon);
        }
    }
    p.host = host;
    p.user = fields.sqlUser;
    p.password = fields.sqlPassword;
    p.database = fields.databaseName;
    return p;
}

QString companyBackupFolder(const QString& bf)
{
    QString folder = bf.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

namespace {

// Damage anywhere in an existing file, found by reading it whole before anything writes to it:
// the opening reads only the first page and the upgrade a few tables, and both write (the log's
// mode, the upgrade). A plain connection, in the file's own journal mode: what the engine makes
// beside the file while it reads, it removes when it closes, under its own locks. A file this
// user cannot write is left to the opening, which refuses it before anything is made beside it;
// so are failures other than damage, which the opening says.
void refuseDamagedFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists() || !info.isWritable())
        return;
    const QString name = QStringLiteral("lanxu-login-check");
    QString check;
    QString code;
    QString reason;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(info.absoluteFilePath());
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        QSqlError error;
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next())
                check = q.value(0).toString();
            else
                error = q.lastError();
        } else {
            error = c.lastError();
        }
        code = error.nativeErrorCode();
        reason = error.databaseText();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    const db::DbError failed(QString(), QString(), code);
    if (!code.isEmpty() && failed.isDamagedFile())
        throw db::DbError(db::faultText(db::Dialect::SQLite, file, code, reason), QString(), code);
    if (code.isEmpty() && !check.isEmpty() && check.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        throw db::DbError(db::faultText(db::Dialect::SQLite, file, QString::number(SQLITE_CORRUPT), check), QString(),
                          QString::number(SQLITE_CORRUPT));
}

// Where the backups of a damaged file may be: the program's backup folder and the company's,
// when the file still tells it.
QStringList backupFoldersOf(const QString& file)
{
    QStringList folders{backupFolder()};
    try {
        const QString bf = companyBackupFolder(
            db::Database::openSqliteReadOnly(file)->scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString());
        if (!bf.isEmpty())
            folders << bf;
    } catch (const std::exception&) {
    }
    return folders;
}

}  // namespace

std::unique_ptr<db::Database> openLocalDatabase(const QString& file, bool createWhenMissing)
{
    QStringList said;
    // A compaction or restore cut short (power failure) may have left the shop beside its name.
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const auto quoted = [](const QStringList& files) {
        QStringList names;
        for (const QString& f : files)
            names << QStringLiteral("“%1”").arg(QFileInfo(f).fileName());
        return names.join(QStringLiteral("、"));
    };
    if (const auto putBack = db::putBackInterruptedReplacement(file)) {
        said << QStringLiteral("上次的“压缩修复”或“账套恢复”没有完成，数据库文件“%1”不在原处，已用“%2”放回。\n"
                               "如果当时是在恢复备份，请重新执行“账套恢复”。")
                    .arg(QDir::toNativeSeparators(file), QFileInfo(putBack->from).fileName());
        if (!putBack->setAside.isEmpty())
            said << QStringLiteral("原数据库留下的日志和索引文件%1与放回的数据库不配套，已改名保存在文件夹“%2”中，程序不再使用它们；"
                                   "确认数据无误后可以删除。")
                        .arg(quoted(putBack->setAside), folder);
    }
    // What else such a command left is set aside and said this once: which files are full
    // copies of the shop and which cannot serve as one.
    if (const QStringList aside = db::setAsideLeftOvers(file); !aside.isEmpty()) {
        QStringList sound, damaged;
        for (const QString& f : aside)
            (db::isSoundDatabase(f) ? sound : damaged) << f;
        QString text = QStringLiteral("上次中断的“压缩修复”或“账套恢复”留下的文件已改名保存在文件夹“%1”中，程序继续使用数据库“%2”。")
                           .arg(folder, QFileInfo(file).fileName());
        if (!sound.isEmpty())
            text += QStringLiteral("%1是完整的账套副本（只有本用户能读取），确认不再需要后可以删除。").arg(quoted(sound));
        if (!damaged.isEmpty())
            text += QStringLiteral("%1不能作为数据库打开（不完整或已损坏），不能直接用来恢复数据。").arg(quoted(damaged));
        said << text;
    }
    if (!said.isEmpty())
        ui().message(said.join(QLatin1Char('\n')), QStringLiteral("注意"), MsgIcon::Warning);
    if (!createWhenMissing && !QFileInfo::exists(file))
        throw db::DbError(QStringLiteral("数据库文件不存在：%1").arg(file));
    try {
        refuseDamagedFile(file);
        auto database = db::Database::openSqlite(file);
        upgrade(*database);
        return database;
    } catch (const db::DbError& e) {
        if (!e.isDamagedFile())
            throw;
        // A damaged file, found by the check, at opening or by the upgrade step: "账套恢复" cannot
        // be reached before the login, so the message names the sound copies beside it and the
        // sound backups, and how to put one in place by hand. The engine's words close it.
        const QString whatToDo = db::damagedDatabaseAdvice(file, backupFoldersOf(file));
        const QString detail = e.message().section(QLatin1Char('\n'), -1);
        const QString native = QDir::toNativeSeparators(file);
        const QString headline = (e.nativeCode().toInt() & 0xFF) == SQLITE_NOTADB
            ? QStringLiteral("“%1”不是数据库文件（文件已损坏或被其他文件替换），无法登录。").arg(native)
            : QStringLiteral("数据库文件“%1”已损坏，无法登录。").arg(native);
        throw db::DbError(headline + QLatin1Char('\n') + whatToDo + QLatin1Char('\n') + detail,
                          e.sql(), e.nativeCode());
    }
}

void replaceRememberedPassword(const QString& loginName, const QString& newPassword)
{
    if (loginName.isEmpty() || !st::flag(st::dl::bcmm, true))
        return;
    if (st::read(st::dl::user, QStringLiteral("sa")).compare(loginName, Qt::CaseInsensitive) != 0)
        return;
    st::writeStoredSecret(st::dl::mm, newPassword);
}

LoginService::LoginService(AppContext& context) : ctx_(context) {}

InitialFields LoginService::readInitialFields()
{
    const QString initial = st::initialPassword();
    InitialFields f;
    f.loginName = st::read(st::dl::user, QStringLiteral("sa"));
    f.rememberPassword = st::flag(st::dl::bcmm, true);
    bool loginUnreadable = false;
    bool serverUnreadable = false;
    if (f.rememberPassword)
        f.password = st::readStoredSecret(st::dl::mm, initial, &loginUnreadable);
    f.birthdayReminder = st::flag(st::dl::srtx, true);
    f.netMode = st::read(st::dbdz::SFDZ, QStringLiteral("A")) == QLatin1String("S");
    f.network.serverName = st::read(st::kc::fwqm, st::defaultServerHost());
    f.network.sqlUser = st::read(st::kc::SQL, QStringLiteral("sa"));
    f.network.sqlPassword = st::readStoredSecret(st::kc::mm, initial, &serverUnreadable);
    // A server password sealed on another workstation: an empty box to type it again, not the
    // initial password that would fail without a hint.
    if (serverUnreadable)
        f.network.sqlPassword.clear();
    f.storedPasswordUnreadable = loginUnreadable || serverUnreadable;
    f.network.databaseName = st::read(st::kc::db, QStringLiteral("mydb"));
    f.serverCopy = st::read(st::kc::IP, QStringLiteral("mydb"));
    return f;
}

void LoginService::writeNetModeTick(bool ticked)
{
    st::remember([ticked] { st::write(st::dbdz::SFDZ, ticked ? QStringLiteral("S") : QStringLiteral("F")); },
                 QStringLiteral("“网络版”的勾选没有保存，下次启动时需要重新勾选。"));
}

void LoginService::openBarcodeLibrary()
{
    const QString file = programPath(QStringLiteral("data/SP.db"));
    ctx_.setBarcodeDb(nullptr);
    if (!QFileInfo::exists(file))
        return;
    // Read only, journal untouched: the library is only looked up, and a read-only file (or
    // folder) must not fail every start.
    ctx_.setBarcodeDb(db::Database::openSqliteReadOnly(file));
    ctx_.login().BarcodeLibraryReady = QStringLiteral("T");
}

bool LoginService::openDatabase(const NetworkFields& network)
{
    ctx_.setDb(nullptr);
    const QString where = st::read(st::dbdz::SFDZ, QStringLiteral("F"));
    if (where == QLatin1String("S")) {
        const db::PgParams params = serverParams(network);
        std::unique_ptr<db::Database> server;
        try {
            server = db::Database::openPostgres(params);
            // A new server database gets the schema and the delivered rows; the migration locks
            // itself, so workstations starting together create them once.
            upgrade(*server);
        } catch (const db::DbError& e) {
            ui().message(QStringLiteral("无法连结远程数据库！\n") + serverFailureReason(e, params),
                         QStringLiteral("注意"));
            return false;
        }
        ctx_.setDb(std::move(server));
        return true;
    }
    if (where == QLatin1String("T"))
        ctx_.setDb(openLocalDatabase(st::read(st::dbdz::Tdbdz, QStringLiteral("T")), false));
    else
        ctx_.setDb(openLocalDatabase(programPath(QStringLiteral("data/data.db")), true));
    // A damaged or read-only file is said now, once, not by the first save that fails. The pages
    // of a file this user can write were read whole before it was opened (and damage refused), so
    // they are not read again.
    const bool pagesRead = QFileInfo(ctx_.db().filePath()).isWritable();
    if (QString problem = ctx_.db().healthProblem(!pagesRead); !problem.isEmpty()) {
        if (const QString sound = db::soundCopiesText(ctx_.db().filePath()); !sound.isEmpty())
            problem += QLatin1Char('\n') + sound;
        ui().message(problem, QStringLiteral("注意"), MsgIcon::Warning);
    }
    return true;
}

void LoginService::remember(const std::function<void()>& write)
{
    st::remember(write, QStringLiteral("登录照常进行，但这次的登录名称、密码和服务器设置没有保存，下次登录时需要重新填写。"));
}

void LoginService::writeNetworkFields(const LoginInput& input)
{
    // The server password is kept (sealed) whatever the login tick says: the reconnect command
    // connects with it. One write of the file for all the keys.
    remember([&] {
        st::write({{st::kc::fwqm, input.network.serverName},
                   {st::kc::SQL, input.network.sqlUser},
                   {st::kc::mm, st::storedSecretText(input.network.sqlPassword)},
                   {st::kc::db, input.network.databaseName},
                   {st::kc::IP, input.network.serverName}});
    });
}

bool LoginService::checkPassword(const QString& code, const QString& stored, const QString& typed)
{
    switch (security::verifyPassword(stored, typed)) {
    case security::Verify::Wrong:
        return false;
    case security::Verify::OkNeedsUpgrade:
        ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET MM=? WHERE BM=?"),
                          {security::hashPassword(typed), code});
        return true;
    case security::Verify::Ok:
        return true;
    }
    return false;
}

void LoginService::setLoginState(const QSqlRecord& employee, bool netMode)
{
    LoginState& s = ctx_.login();
    s.OperatorCode = text(employee, "BM");
    s.OperatorName = text(employee, "MC");
    s.CostMethod = st::read(st::xsd::HSFS);
    s.DefaultWarehouse = text(employee, "MRCK");
    s.OtherRights = text(employee, "QXQT");
    s.DisplayModel = st::read(st::xsd::GXXH, QStringLiteral("F"));
    s.DisplayPort = st::read(st::xsd::GXDK, QStringLiteral("F"));
    s.MembersByWarehouse = st::read(st::xsd::CKKH);
    s.ShortDocNo = st::read(st::xsd::DDH);
    if (s.DisplayPort == QLatin1String("COM1") || s.DisplayPort == QLatin1String("COM2"))
        s.DisplayPortNo = s.DisplayPort.right(1).toInt();
    if (netMode)
        s.NetMode = QStringLiteral("TSQL");
}

QStringList employeesWithLoginName(db::Database& db, const QString& name)
{
    QStringList codes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BM FROM BM_YG WHERE DLMC=? ORDER BY BM"), {name});
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QString loginNameTakenText(const QString& name)
{
    return QStringLiteral("登录名称“%1”已被其他员工使用，请换一个！").arg(name);
}

QString loginNameSharedText(const QString& name)
{
    return QStringLiteral("登录名称“%1”被多个员工使用，无法登录！请在“员工资料”中为他们设置不同的登录名称。").arg(name);
}

LoginResult LoginService::login(const LoginInput& input)
{
    const bool connected = openDatabase(input.network);
    writeNetworkFields(input);
    if (!connected)
        return LoginResult::NoConnection;

    if (input.loginName.isEmpty()) {
        ui().message(QStringLiteral("请先填写“登录名称”!"), QStringLiteral("提示"));
        return LoginResult::EmptyName;
    }

    QSqlQuery q = ctx_.db().exec(QStringLiteral("SELECT * FROM BM_YG WHERE DLMC=? ORDER BY BM"),
                                 {input.loginName});
    if (!q.next()) {
        ui().message(QStringLiteral("\"登录名称\"不存在,请重新填写!"), QStringLiteral("提示"));
        return LoginResult::UnknownName;
    }
    const QSqlRecord employee = q.record();
    const bool shared = q.next();
    q.finish();
    // A second employee with the same login name must not answer for the first one.
    if (shared) {
        ui().message(loginNameSharedText(input.loginName), QStringLiteral("提示"));
        return LoginResult::SharedName;
    }

    if (!checkPassword(text(employee, "BM"), text(employee, "MM"), input.password)) {
        ++failures_;
        if (failures_ >= MaxFailures) {
            ui().message(QStringLiteral("错误次数过多，系统将自动退出！"), QCoreApplication::applicationName());
            return LoginResult::TooManyFailures;
        }
        ui().message(QStringLiteral("“登录密码”有误,请重新填写!"), QStringLiteral("提示"));
        return LoginResult::WrongPassword;
    }

    setLoginState(employee, input.netMode);
    remember([&] {
        st::write({{st::dl::user, input.loginName},
                   {st::dl::mm, st::storedSecretText(input.rememberPassword ? input.password : QString())},
                   {st::dl::bcmm, st::flagText(input.rememberPassword)},
                   {st::dl::cs, QString::number(st::readInt(st::dl::cs, 0) + 1)},
                   {st::dl::srtx, st::flagText(input.birthdayReminder)}});
    });
    if (onLoggedIn)
        onLoggedIn();
    return LoginResult::LoggedIn;
}

}  // namespace lanxu::login
