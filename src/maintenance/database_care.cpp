#include "maintenance/database_care.h"

#include "base/file_io.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "session/login_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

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

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// The exit copies replace only what an exit copy wrote. Each folder they write to keeps a record
// of them, one line a copy: name, size, modification time and inode as the copy left the file.
// A file of the copy's name that is not in the record as it stands (the owner's own backup, an
// older version's copy, a copy changed since) is kept, and the copy takes the first of
// "<name>(2).bak", "<name>(3).bak", ... that is free or its own.
const QString ExitCopiesRecord = QStringLiteral(".exit-copies");

QString stampOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1\t%2\t%3")
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
        .arg(quint64(st.st_ino));
}

QMap<QString, QString> exitCopiesOf(const QString& folder)
{
    QMap<QString, QString> record;
    QFile f(folder + ExitCopiesRecord);
    if (!f.open(QIODevice::ReadOnly))
        return record;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            record.insert(line.left(tab), line.mid(tab + 1));
    }
    return record;
}

QString exitCopyTarget(const QString& folder, const QString& name)
{
    const QMap<QString, QString> record = exitCopiesOf(folder);
    const QString base = name.chopped(4);  // without ".bak"
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1(%2).bak").arg(base).arg(n);
        const QString file = folder + candidate;
        if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
            return file;
        const QString stamp = stampOf(file);
        if (!stamp.isEmpty() && record.value(candidate) == stamp)
            return file;
    }
}

// Adds the copy just written; files of the record that are gone leave it. A record that cannot
// be written leaves the copy as the owner's: the next exit copy takes another name.
void recordExitCopy(const QString& folder, const QString& name)
{
    QMap<QString, QString> record = exitCopiesOf(folder);
    record.insert(name, stampOf(folder + name));
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (QFileInfo::exists(folder + it.key()))
            text += (it.key() + QLatin1Char('\t') + it.value() + QLatin1Char('\n')).toUtf8();
    const QString file = folder + ExitCopiesRecord;
    const QString partial = file + QStringLiteral(".part");
    try {
        db::createOwnerOnlyFile(partial);
        QFile out(partial);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush())
            throw std::runtime_error("record");
        out.close();
        db::syncFile(partial);
        db::renameOver(partial, file);
    } catch (const std::exception&) {
        QFile::remove(partial);
    }
}

// An exit copy of 'db' into 'folder' under 'name', or the name that keeps the owner's file.
void exitCopy(db::Database& db, const QString& folder, const QString& name)
{
    const QString target = exitCopyTarget(folder, name);
    copyDatabase(db, target);
    recordExitCopy(folder, QFileInfo(target).fileName());
}

// Why a backup into 'file' failed and what to do, for the exit copy ('atExit': the folder is
// chosen in the company record) and for "账套备份". 'backupFolders' are searched for the sound
// backups a damaged database is named with.
QString backupFailureText(const std::exception& e, const QString& file, const QString& databaseFile,
                          const QStringList& backupFolders, bool atExit)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QString chooseFolder = atExit ? QStringLiteral("请在“公司信息”的“备份位置”中选择一个可以写入的文件夹")
                                        : QStringLiteral("请选择另一个文件夹");
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e); dbe && dbe->isDamagedFile())
        return QStringLiteral("备份失败！\n数据库文件“%1”已损坏，读不出完整的数据，所以没有写入备份（不是备份文件夹的问题）。")
                   .arg(native(databaseFile)) +
               db::damagedDatabaseAdvice(databaseFile, backupFolders) + QLatin1Char('\n') +
               db::technicalLine(dbe->message().section(QLatin1Char('\n'), -1));
    if (db::failedOnFullDisk(e, folder))
        return atExit ? QStringLiteral("备份失败！\n磁盘空间已满，备份没有写入文件夹“%1”。请释放该文件夹所在磁盘的空间，"
                                       "或在“公司信息”的“备份位置”中选择另一个磁盘上的文件夹。")
                            .arg(native(folder))
                      : QStringLiteral("备份失败！\n") + db::fullDiskText(file);
    const QString reason = db::technicalLine(QString::fromUtf8(e.what()).section(QLatin1Char('\n'), -1));
    if (const auto* fe = dynamic_cast<const db::FileError*>(&e)) {
        if (isNotWritableError(fe->error()))
            return QStringLiteral("备份失败！\n文件夹“%1”不允许写入（没有写入权限或只读），备份文件“%2”没有写入。%3，"
                                  "或给该文件夹写入权限后再试。\n%4")
                .arg(native(folder), QFileInfo(file).fileName(), chooseFolder, reason);
        if (fe->error() == ENOENT || fe->error() == ENOTDIR)
            return QStringLiteral("备份失败！\n文件夹“%1”不存在，备份文件“%2”没有写入。%3后再试。\n%4")
                .arg(native(folder), QFileInfo(file).fileName(), chooseFolder, reason);
    }
    return (atExit ? QStringLiteral("备份失败！") : QStringLiteral("备份失败，请重试！")) +
           QStringLiteral("\n备份文件“%1”没有写入。\n").arg(native(file)) + reason;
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
        throw db::FileError(QStringLiteral("文件夹“%1”不存在。").arg(native(info.absolutePath())), ENOENT);
    // VACUUM INTO writes only into a new or empty file: an empty owner-only one, so the copy is
    // never readable by others; it replaces the target once it is complete and on the disk.
    const QString partial = target + QStringLiteral(".part");
    // A failure removes what the copy started, the engine's journal beside it included.
    QStringList started{partial};
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (!QFileInfo::exists(partial + QLatin1String(suffix)))
            started << partial + QLatin1String(suffix);
    try {
        db::createOwnerOnlyFile(partial);
        db.exec(QStringLiteral("VACUUM INTO ?"), {partial});
        db::syncFile(partial);
        db::renameOver(partial, target);
    } catch (...) {
        for (const QString& f : started)
            QFile::remove(f);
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
    try {
        return login::companyBackupFolder(db_.scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString());
    } catch (const std::exception&) {
        return {};
    }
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
            folder = login::companyBackupFolder(db_.scalar(QStringLiteral("SELECT BF FROM BM_GSXX")).toString());
            if (folder.isEmpty()) {
                ui().message(QStringLiteral("备份路径错，自动备份到软件安装目录下面\"%1\"").arg(BackupFolderName),
                             programTitle());
                folder = defaultBackupFolder();
            }
            exitCopy(db_, folder, datedBackupName(ui().today()));
        } catch (const std::exception& e) {
            // A company record that cannot be read is the damaged database, not a wrong folder.
            if (folder.isEmpty())
                folder = defaultBackupFolder();
            ui().message(backupFailureText(e, folder + datedBackupName(ui().today()), databaseFile(),
                                           {folder, backupFolder()}, true),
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
        QString folder = companyBackupFolder();
        if (folder.isEmpty())
            folder = defaultBackupFolder();
        exitCopy(*local, folder, weekdayBackupName(ui().today()));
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
    // The dialog opens in the backups' folder, made when missing, with a name that no exit copy
    // takes: the date with the time of day.
    const QString name = ui().saveFileName(QStringLiteral("保存为"),
                                           defaultBackupFolder() + ui().now().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                           QStringLiteral("保存为 (*.bak)"));
    if (name.isEmpty())
        return;
    // The dialog's name gets ".bak" unless it was typed with it.
    const QString file = name.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".bak");
    try {
        copyDatabase(db_, file);
    } catch (const std::exception& e) {
        ui().message(backupFailureText(e, file, databaseFile(),
                                       {QFileInfo(file).absolutePath(), backupFolder(), companyBackupFolder()}, false),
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
    // The server's database is not a file of this computer: nothing to close, nothing to ask.
    if (login_.isNetMode() || db_.isPostgres()) {
        ui().message(QStringLiteral("本机为网络版，账套数据库在服务器上，由服务器端负责维护，不能在本机“压缩修复”，本机没有做任何改动。"
                                    "如需压缩、整理服务器上的数据库，请在服务器端进行。"),
                     QStringLiteral("提示"));
        return;
    }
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
