#include "maintenance/database_care.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "session/login_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace lanxu::maintenance {

namespace {

QString programTitle()
{
    return QCoreApplication::applicationName();
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// "backup" under the program folder, made when missing (a fresh install has none); a folder
// that cannot be made is left to the copy, which then fails.
QString defaultBackupFolder()
{
    const QString folder = backupFolder();
    QDir().mkpath(folder);
    return withSlash(folder);
}

// A folder named in BM_GSXX.BF (backslashes read as separators); empty when none or missing.
QString existingFolder(const QString& bf)
{
    QString folder = bf.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return withSlash(folder);
}


// A file refused as the database: why, and what to do.
class RefusedFile : public std::runtime_error {
public:
    explicit RefusedFile(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString damagedFileText(const QString& name, const QString& detail)
{
    return QStringLiteral("文件“%1”已损坏（没有通过完整性检查），不能作为数据库使用。请选择另一个备份文件"
                          "（例如 %2 文件夹中较早的备份）。")
               .arg(name, BackupFolderName) +
           QLatin1Char('\n') + db::technicalLine(detail);
}

QString foreignFileText(const QString& name)
{
    return QStringLiteral("文件“%1”不是本程序的数据库，不能用于恢复。请选择本程序“账套备份”或退出时备份的 .bak 文件。").arg(name);
}

// A file that is to become the database: a database that passes the integrity check and holds
// this program's tables at a version this program can read, brought to the current version, its
// log folded into the file. 'shown' is the name the refusal gives it. Throws RefusedFile for a
// file that is not such a database, DbError or std::runtime_error when it cannot be read.
void checkDatabaseFile(const QString& file, const QString& shown)
{
    const QString name = QDir::toNativeSeparators(shown);
    std::unique_ptr<db::Database> db;
    QString check;
    try {
        db = db::Database::openSqlite(file);
        check = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    } catch (const db::DbError& e) {
        // The engine's own words, without the sentence that names the copy being read.
        const qsizetype newline = e.message().indexOf(QLatin1Char('\n'));
        const QString detail = newline < 0 ? e.message() : e.message().mid(newline + 1);
        const int code = e.nativeCode().toInt() & 0xFF;
        if (code == SQLITE_NOTADB)
            throw RefusedFile(foreignFileText(name));
        // A file cut short reads past its end.
        if (code == SQLITE_CORRUPT || (code == SQLITE_IOERR && !e.isDiskFull()))
            throw RefusedFile(damagedFileText(name, detail));
        throw;
    }
    if (check.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        throw RefusedFile(damagedFileText(name, check));
    const int version = db::currentSchemaVersion(*db);
    if (!db::holdsProgramTables(*db) || version < 1)
        throw RefusedFile(foreignFileText(name));
    if (version > db::latestSchemaVersion())
        throw RefusedFile(QStringLiteral("文件“%1”是新版程序的数据库（版本 %2），本程序无法使用。请先升级程序，再恢复这个备份。")
                              .arg(name)
                              .arg(version));
    if (version < db::latestSchemaVersion())
        db::migrate(*db);
    db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

QString reasonOf(const std::exception& e)
{
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e))
        return dbe->message();
    return QString::fromStdString(e.what());
}

}  // namespace

void copyDatabase(db::Database& db, const QString& target)
{
    if (db.isPostgres())
        throw std::runtime_error("network database");
    const QFileInfo info(target);
    if (!info.dir().exists())
        throw std::runtime_error(QStringLiteral("文件夹“%1”不存在").arg(info.absolutePath()).toStdString());
    // VACUUM INTO writes only into a new or empty file: an empty owner-only one, so the copy is
    // never readable by others; it replaces the target once it is complete and on the disk.
    const QString partial = target + QStringLiteral(".part");
    try {
        db::createOwnerOnlyFile(partial);
        db.exec(QStringLiteral("VACUUM INTO ?"), {partial});
        db::syncFile(partial);
        db::renameOver(partial, target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

QString datedBackupName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString weekdayBackupName(const QDate& day)
{
    static const char16_t* names[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    return QString::fromUtf16(names[day.dayOfWeek() % 7]) + QStringLiteral(".bak");
}

QString networkBackupText()
{
    return QStringLiteral("本机为网络版，无需在本机备份。请在服务器端动行自动备份工具！\n"
                          "如有特殊原因需要紧急备份，可运行“系统维护-导入导出”，此操作因数据量庞大需耐心等候！");
}

DatabaseCare::DatabaseCare(db::Database& db, const LoginState& login) : db_(db), login_(login) {}

QString DatabaseCare::companyBackupFolder()
{
    return existingFolder(db_.scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString());
}

db::Database* DatabaseCare::localDatabase()
{
    if (!db_.isPostgres())
        return &db_;
    // In network mode the copy is taken of the local file, when there is one.
    const QString file = programPath(QStringLiteral("data/data.db"));
    if (!local_ && QFileInfo::exists(file))
        local_ = db::Database::openSqlite(file);
    return local_.get();
}

bool DatabaseCare::exitQuery()
{
    const Answer a = ui().ask(QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                              QStringLiteral("提示"), MsgIcon::Information, Buttons::YesNoCancel);
    if (a == Answer::Yes) {
        if (login_.isNetMode()) {
            ui().message(networkBackupText(), programTitle());
            return true;
        }
        QString folder;
        try {
            folder = companyBackupFolder();
        } catch (const std::exception&) {
        }
        if (folder.isEmpty()) {
            ui().message(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"%1\"").arg(BackupFolderName), programTitle());
            folder = defaultBackupFolder();
        }
        try {
            copyDatabase(db_, folder + datedBackupName(ui().today()));
        } catch (const std::exception& e) {
            const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder));
            ui().message(db::failedOnFullDisk(e, folder) ? QStringLiteral("备份失败！\n磁盘空间已满，备份没有写入文件夹“%1”。请释放该文件夹所在磁盘的空间，"
                                                        "或在“公司信息”的“备份位置”中选择另一个磁盘上的文件夹。")
                                             .arg(where)
                                       : QStringLiteral("备份失败！\n无法写入备份文件夹“%1”。请在“公司信息”的“备份位置”中选择一个可以写入的文件夹。")
                                             .arg(where),
                         programTitle());
        }
    }
    weekdayBackup();
    return a != Answer::Cancel;
}

void DatabaseCare::weekdayBackup()
{
    try {
        db::Database* local = localDatabase();
        if (!local)
            return;
        QString folder;
        try {
            folder = companyBackupFolder();
        } catch (const std::exception&) {
        }
        if (folder.isEmpty())
            folder = defaultBackupFolder();
        copyDatabase(*local, folder + weekdayBackupName(ui().today()));
    } catch (const std::exception&) {
        // The rolling copy never stops the exit.
    }
}

void DatabaseCare::backupCommand()
{
    if (login_.isNetMode()) {
        ui().message(networkBackupText(), programTitle());
        return;
    }
    // The dialog opens in the backups' folder, made when missing.
    const QString name = ui().saveFileName(QStringLiteral("保存为"),
                                           defaultBackupFolder() + ui().today().toString(QStringLiteral("yyyyMMdd")),
                                           QStringLiteral("保存为 (*.bak)"));
    if (name.isEmpty())
        return;
    // The dialog's name gets ".bak" unless it was typed with it.
    const QString file = name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".bak");
    try {
        copyDatabase(db_, file);
    } catch (const std::exception& e) {
        ui().message(db::failedOnFullDisk(e, QFileInfo(file).absolutePath())
                         ? QStringLiteral("备份失败！\n") + db::fullDiskText(file)
                         : QStringLiteral("备份失败，请重试！"),
                     programTitle());
        return;
    }
    ui().message(QStringLiteral("备份成功！"), programTitle());
}


QString DatabaseCare::databaseFile()
{
    return db_.isPostgres() ? programPath(QStringLiteral("data/data.db")) : db_.filePath();
}

void DatabaseCare::restoreCommand(const std::function<bool()>& closeWindows)
{
    const QString chosen = ui().openFileName(QStringLiteral("打开"), backupFolder(),
                                             QStringLiteral("打开 (*.bak);;所有文件 (*)"));
    if (chosen.isEmpty())
        return;
    const QString target = databaseFile();
    const QString staged = db::restoredFileOf(target);
    // A refused file says why; any other failure may pass when tried again.
    const QString retry = QStringLiteral("恢复失败，请重试!");
    auto fail = [&](const QString& headline, const QString& reason) {
        QFile::remove(staged);
        ui().message(headline + QLatin1Char('\n') + reason, programTitle());
    };
    try {
        db::setAside(staged);
        if (!QFileInfo(chosen).isFile())
            throw std::runtime_error(QStringLiteral("无法打开文件“%1”：文件不存在。").arg(QDir::toNativeSeparators(chosen)).toStdString());
        db::copyOwnerOnly(chosen, staged);
        checkDatabaseFile(staged, chosen);
    } catch (const RefusedFile& e) {
        fail(QStringLiteral("恢复失败！当前的账套数据没有改动。"), QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        fail(retry, reasonOf(e));
        return;
    }
    if (!closeWindows()) {
        QFile::remove(staged);
        return;
    }
    try {
        db::replaceDatabaseFile(db_.isPostgres() ? nullptr : &db_, target, staged);
        if (db_.isPostgres())
            db_.reconnect();
    } catch (const std::exception& e) {
        fail(retry, reasonOf(e));
        return;
    }
    ui().message(QStringLiteral("成功恢复数据！"), programTitle());
}

void DatabaseCare::compactCommand(const std::function<bool()>& closeWindows)
{
    if (ui().ask(QStringLiteral("您确信要压缩、修复帐套吗？"), QStringLiteral("提示"), MsgIcon::Question, Buttons::YesNo,
                 Answer::No) != Answer::Yes)
        return;
    if (!closeWindows())
        return;
    const QString target = databaseFile();
    const QString compacted = db::compactedFileOf(target);
    bool staged = false;
    try {
        db::Database* source = localDatabase();
        if (!source)
            throw std::runtime_error(QStringLiteral("数据库文件不存在：%1").arg(target).toStdString());
        // A copy that an interrupted compaction left is kept aside, never deleted.
        db::setAside(compacted);
        staged = true;
        copyDatabase(*source, compacted);
        checkDatabaseFile(compacted, compacted);
        local_.reset();
        db::replaceDatabaseFile(db_.isPostgres() ? nullptr : &db_, target, compacted);
    } catch (const std::exception& e) {
        if (staged)
            QFile::remove(compacted);
        local_.reset();
        if (!db_.isOpen()) {
            try {
                db_.reconnect();
            } catch (const std::exception&) {
            }
        }
        ui().message(QStringLiteral("帐套压缩修复失败，原因：") + reasonOf(e), QStringLiteral("提示："), MsgIcon::Warning);
        return;
    }
    if (db_.isPostgres()) {
        try {
            db_.reconnect();
        } catch (const std::exception&) {
        }
    }
    ui().message(QStringLiteral("帐套压缩修复成功！"), QStringLiteral("提示"));
}

void DatabaseCare::reconnectCommand(const std::function<bool()>& closeWindows)
{
    if (!closeWindows())
        return;
    try {
        if (db_.isPostgres())
            db_.reconnect(login::serverParams(login::LoginService::readInitialFields().network));
        else
            db_.reconnect();
    } catch (const std::exception&) {
        if (db_.isPostgres()) {
            ui().message(QStringLiteral("无法连结远程数据库！"), QStringLiteral("注意"));
            return;
        }
        throw;
    }
}

}  // namespace lanxu::maintenance
