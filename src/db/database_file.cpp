/*
 * Carries out the disk work on the SQLite file: owner-only creation, fsync of files and folders,
 * one-step renames, and the replacement and start-up recovery built on them. renameOver and
 * syncFile underlie every move; copyOwnerOnly and keepPrevious build on them, and
 * replaceDatabaseFile combines them with the connection's journal switch, disconnect and
 * reconnect. At start-up putBackInterruptedReplacement serves a missing database file and
 * setAsideLeftOvers one that is there; both judge candidates with isSoundDatabase, which opens
 * them read-only. Refused system calls throw FileError carrying errno, so failedOnFullDisk can
 * recognise ENOSPC.
 */
#include "db/database_file.h"

#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lanxu::db {

// The message is the operator's text, a newline, then strerror's text decoded from the locale; the
// raw errno is kept for tests such as ENOSPC.
FileError::FileError(const QString& what, int error)
    : std::runtime_error((what + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(error))).toStdString()),
      error_(error)
{
}

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What failed and what to do, with the system's reason on the second line.
[[noreturn]] void fail(const QString& what, int error)
{
    throw FileError(what, error);
}

QString folderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

// True only when both stats succeed and device and inode match, i.e. two names of one file; a
// missing name gives false.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// 'previous' becomes a second name of 'target' (a copy where the file system has no links).
void keepPrevious(const QString& target, const QString& previous)
{
    // A hard link is instant and costs no space; the folder is synced so the new name survives a
    // crash. When link() fails, a full copy is made instead.
    if (::link(encoded(target).constData(), encoded(previous).constData()) == 0) {
        syncFolder(folderOf(target));
        return;
    }
    try {
        copyOwnerOnly(target, previous);
    } catch (const std::exception& e) {
        // The copy's own reason stays on the second line, under the folder advice.
        throw std::runtime_error(QStringLiteral("无法在文件夹“%1”中保留原数据库文件的副本。请检查该文件夹的写入权限和磁盘空间。\n%2")
                                     .arg(native(folderOf(target)), QString::fromStdString(e.what()))
                                     .toStdString());
    }
}

}  // namespace

// The index and log that reading makes beside a file in WAL mode go again.
bool isSoundDatabase(const QString& file)
{
    // Records which of the log and index existed before, so that afterwards only those the read
    // itself created are removed.
    const QString wal = file + QStringLiteral("-wal");
    const QString shm = file + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    bool sound = false;
    // Any failure to open or read leaves 'sound' false.
    try {
        auto db = Database::openSqliteReadOnly(file);
        // quick_check answers "ok" for a sound file; the table test also makes a sound SQLite file
        // of another program count as unsound.
        sound = db->scalar(QStringLiteral("PRAGMA quick_check")).toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0 &&
                holdsProgramTables(*db);
    } catch (const std::exception&) {
    }
    if (!hadWal)
        QFile::remove(wal);
    if (!hadShm)
        QFile::remove(shm);
    return sound;
}

namespace {

// The copies of the database that a replacement stages or keeps beside 'file', under their own
// names and set aside ("temp.db.1"), in that order.
QStringList copiesBeside(const QString& file)
{
    QStringList copies;
    const QDir folder(folderOf(file));
    // For each base name: the file itself when it is a regular file, then its set-aside names
    // sorted by name, so "temp.db.10" comes before "temp.db.2".
    for (const QString& base : {previousFileOf(file), compactedFileOf(file), restoredFileOf(file)}) {
        const QString name = QFileInfo(base).fileName();
        // The wildcard only narrows the listing; this pattern admits just "<name>.<digits>", so
        // "temp.db.part" or "temp.db.1x" are not counted.
        const QRegularExpression setAsideName(QStringLiteral("^%1\\.[0-9]+$").arg(QRegularExpression::escape(name)));
        if (QFileInfo(base).isFile())
            copies << base;
        for (const QString& other : folder.entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::Name))
            if (setAsideName.match(other).hasMatch())
                copies << folder.filePath(other);
    }
    return copies;
}

}  // namespace

bool failedOnFullDisk(const std::exception& e, const QString& folder)
{
    // Three tests in turn: the engine's disk-full code, a FileError with ENOSPC, then whether the
    // folder's disk has no blocks left for unprivileged users; an empty folder skips the last
    // test.
    if (const auto* dbe = dynamic_cast<const DbError*>(&e); dbe && dbe->isDiskFull())
        return true;
    if (const auto* file = dynamic_cast<const FileError*>(&e); file && file->error() == ENOSPC)
        return true;
    struct statvfs fs {};
    return !folder.isEmpty() && ::statvfs(encoded(folder).constData(), &fs) == 0 && fs.f_bavail == 0;
}

QString fullDiskText(const QString& file)
{
    return QStringLiteral("磁盘空间已满，文件“%1”没有写入。请释放文件夹“%2”所在磁盘的空间，或选择另一个磁盘上的文件夹后再试。")
        .arg(native(file), native(folderOf(file)));
}

QString previousFileOf(const QString& file)
{
    return file + QStringLiteral(".old");
}

QString compactedFileOf(const QString& file)
{
    // Unlike the other two names, the compacted copy is "temp.db" in the database's folder
    // whatever the file is called.
    return QDir(folderOf(file)).filePath(QStringLiteral("temp.db"));
}

QString restoredFileOf(const QString& file)
{
    return file + QStringLiteral(".restore");
}

void makeOwnerOnly(const QString& file)
{
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void createOwnerOnlyFile(const QString& file)
{
    // O_CREAT with 0600 makes a new file owner-only at creation; O_TRUNC empties an existing one.
    const int fd = ::open(encoded(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("无法建立文件“%1”。请检查文件夹“%2”的写入权限和磁盘空间。").arg(native(file), native(folderOf(file))),
             errno);
    // An existing file keeps its mode through open().
    const int chmodError = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    ::close(fd);
    if (chmodError)
        fail(QStringLiteral("无法设置文件“%1”的访问权限。").arg(native(file)), chmodError);
}

void syncFile(const QString& file)
{
    const int fd = ::open(encoded(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("无法打开文件“%1”。").arg(native(file)), errno);
    // errno is captured before close() so close cannot replace the reason.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error)
        fail(QStringLiteral("无法把文件“%1”写入磁盘。请检查磁盘后再试。").arg(native(file)), error);
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped: folder syncing is best effort here.
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
    ::fsync(fd);
    ::close(fd);
}

void renameOver(const QString& from, const QString& to)
{
    // rename() replaces 'to' in one step; the folder is then synced so the new name is durable.
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        fail(QStringLiteral("无法把“%1”改名为“%2”。请检查文件夹“%3”的写入权限。")
                 .arg(native(from), QFileInfo(to).fileName(), native(folderOf(to))),
             errno);
    syncFolder(folderOf(to));
}

bool holdsProgramTables(Database& db)
{
    // Matches the table name in any letter case; a valid QVariant means a row came back. A failing
    // query throws from scalar.
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'bm_gsxx'"))
        .isValid();
}

void copyOwnerOnly(const QString& from, const QString& to)
{
    // Data goes to "<to>.part" and takes the name 'to' only after flush and fsync, so 'to' is
    // never a partial copy; any failure removes the part file and rethrows.
    const QString partial = to + QStringLiteral(".part");
    try {
        createOwnerOnlyFile(partial);
        QFile in(from);
        QFile out(partial);
        // The system's reason (ENOSPC for a full disk) goes with the error.
        const auto failed = [](const QFile& f) {
            const int error = errno;
            // errno was reset to 0 before the opens; when nothing set it, EIO is reported so the
            // error always has a reason.
            throw FileError(QStringLiteral("无法复制到文件“%1”。").arg(native(f.fileName())), error ? error : EIO);
        };
        errno = 0;
        if (!in.open(QIODevice::ReadOnly))
            failed(in);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            failed(out);
        QByteArray block;
        // Reads 1 MiB blocks; an empty read ends the loop both at the end and on a read error,
        // hence the error check after it.
        while (!(block = in.read(1 << 20)).isEmpty())
            if (out.write(block) != block.size())
                failed(out);
        if (in.error() != QFileDevice::NoError)
            failed(in);
        if (!out.flush())
            failed(out);
        out.close();
        syncFile(partial);
        renameOver(partial, to);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

QString setAside(const QString& file)
{
    // exists() follows links, so a dangling symlink is caught by isSymLink and still moved.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return {};
    // Tries ".1", ".2", … skipping names held by files or links; with "data.db.old.1" present,
    // "data.db.old" becomes "data.db.old.2".
    for (int n = 1;; ++n) {
        const QString name = file + QLatin1Char('.') + QString::number(n);
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        renameOver(file, name);
        makeOwnerOnly(name);
        return name;
    }
}

void replaceDatabaseFile(Database* connection, const QString& target, const QString& staged)
{
    if (connection) {
        const int wait = connection->busyTimeout();
        // The journal switch waits at most 1 s for the file; the caller's time-out is restored on
        // both the failing and the succeeding path.
        connection->setBusyTimeout(1000);
        QString mode;
        try {
            mode = connection->scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
        } catch (...) {
            connection->setBusyTimeout(wait);
            throw;
        }
        connection->setBusyTimeout(wait);
        // Still in WAL: another connection holds the file.
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(faultText(Dialect::SQLite, target, QString::number(SQLITE_BUSY), QStringLiteral("database is locked")),
                          QString(), QString::number(SQLITE_BUSY));
        connection->disconnect();
    }
    // The staged file is owner-only and on the disk before it takes the database's name.
    makeOwnerOnly(staged);
    syncFile(staged);
    const QString previous = previousFileOf(target);
    // A previous file left by a cut-short replacement: a second name of the database goes, any
    // other file is kept aside.
    if (QFileInfo::exists(previous)) {
        // A leftover that is another name of the database is only a name and can go; a different
        // file may hold the only copy of other data, so it is kept aside.
        if (sameFile(previous, target))
            QFile::remove(previous);
        else
            setAside(previous);
    }
    // With no database file there is nothing to keep, and no undo is possible.
    const bool hadTarget = QFileInfo::exists(target);
    try {
        if (hadTarget)
            keepPrevious(target, previous);
        renameOver(staged, target);
        if (connection) {
            connection->reconnect();
            // A first read on the new file shows it opens as a database; a failure reaches the
            // undo below.
            connection->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        }
    } catch (...) {
        // The undo renames the previous file back over the target; the connection is closed first
        // so it is not left on the new file. An undo failure is swallowed so the first error
        // propagates.
        if (hadTarget && QFileInfo::exists(previous)) {
            if (connection)
                connection->disconnect();
            try {
                renameOver(previous, target);
            } catch (...) {
            }
        }
        // The connection is reopened on whatever file is now in place; if that fails, the next
        // statement tries again.
        if (connection && !connection->isOpen()) {
            try {
                connection->reconnect();
            } catch (...) {
            }
        }
        throw;
    }
    if (hadTarget) {
        // On success ".old" goes; when it was a link, that drops only a name.
        QFile::remove(previous);
        syncFolder(folderOf(target));
    }
}

QStringList setAsideLeftOvers(const QString& file)
{
    QStringList moved;
    // A missing database file is left to putBackInterruptedReplacement.
    if (!QFileInfo::exists(file))
        return moved;
    const QString previous = previousFileOf(file);
    // A link name of the database is removed first, so it is not set aside as though it were a
    // copy.
    if (QFileInfo::exists(previous) && sameFile(previous, file)) {
        QFile::remove(previous);
        syncFolder(folderOf(file));
    }
    for (const QString& left : {previous, compactedFileOf(file), restoredFileOf(file)})
        if (QFileInfo(left).isFile())
            moved << setAside(left);
    return moved;
}

QString soundCopiesText(const QString& file)
{
    QStringList sound;
    // Each copy is opened and quick-checked in turn, reading every page.
    for (const QString& copy : copiesBeside(file))
        if (isSoundDatabase(copy))
            sound << QStringLiteral("“%1”").arg(QFileInfo(copy).fileName());
    if (sound.isEmpty())
        return {};
    // The sound names are joined with "、", and the first one is proposed as the file to copy.
    return QStringLiteral("文件夹“%1”中的%2是完好的数据库副本（上次“压缩修复”或“账套恢复”中断时留下的），"
                          "可能比备份文件更新：可以退出程序，把损坏的“%3”移到别处，再把%4复制为“%3”后启动程序。")
        .arg(native(folderOf(file)), sound.join(QStringLiteral("、")), QFileInfo(file).fileName(), sound.first());
}

namespace {

// The backups (.bak) in 'folders' that open as sound databases of this program, newest first;
// a few are enough to name, and each is read whole to know.
QStringList soundBackups(const QStringList& folders)
{
    // How many sound backups are named; candidates are checked until that many are found.
    constexpr int Named = 3;
    QFileInfoList files;
    QStringList seen;
    for (const QString& folder : folders) {
        // Folders are compared by cleaned absolute path, so "backup" and "./backup/" are listed
        // once; empty entries are skipped.
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (folder.isEmpty() || seen.contains(clean))
            continue;
        seen << clean;
        files += QDir(clean).entryInfoList({QStringLiteral("*.bak")}, QDir::Files);
    }
    // Newest modification time first; the stable sort keeps listing order for equal times.
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList sound;
    for (const QFileInfo& f : files) {
        if (sound.size() == Named)
            break;
        // An unsound backup does not count, so more than three files may be opened before three
        // sound ones are found.
        if (isSoundDatabase(f.absoluteFilePath()))
            sound << f.absoluteFilePath();
    }
    return sound;
}

}  // namespace

QString damagedDatabaseAdvice(const QString& file, const QStringList& backupFolders)
{
    const QString name = QFileInfo(file).fileName();
    const QString folder = native(folderOf(file));
    const QStringList backups = soundBackups(backupFolders);
    QStringList quoted;
    for (const QString& b : backups)
        quoted << QStringLiteral("“%1”").arg(native(b));
    const QString beside = soundCopiesText(file);
    // Copies beside the file come first, followed by any sound backups; without copies, the advice
    // names the backups found or, when none, the backup folder in general.
    if (!beside.isEmpty())
        return backups.isEmpty() ? beside
                                 : beside + QStringLiteral("完好的备份文件还有%1。").arg(quoted.join(QStringLiteral("、")));
    if (backups.isEmpty())
        return QStringLiteral("请退出程序，把损坏的“%1”移到别处，再把最近的备份文件（例如 %2 文件夹中的 .bak 文件）"
                              "复制到文件夹“%3”中并改名为“%1”，然后启动程序。")
            .arg(name, QLatin1String("backup"), folder);
    return QStringLiteral("完好的备份文件有%1。请退出程序，把损坏的“%2”移到别处，再把其中最新的%3复制到文件夹“%4”中并改名为“%2”，"
                          "然后启动程序。")
        .arg(quoted.join(QStringLiteral("、")), name, quoted.first(), folder);
}

std::optional<PutBack> putBackInterruptedReplacement(const QString& file)
{
    // Runs only when the database file is missing.
    if (QFileInfo::exists(file))
        return std::nullopt;
    QStringList left;
    // Candidates in order ".old", "temp.db", ".restore"; the first sound one wins, so the previous
    // file is preferred over staged copies.
    for (const QString& candidate : {previousFileOf(file), compactedFileOf(file), restoredFileOf(file)})
        if (QFileInfo(candidate).isFile())
            left << candidate;
    if (left.isEmpty())
        return std::nullopt;
    for (const QString& candidate : left) {
        if (!isSoundDatabase(candidate))
            continue;
        // The log and index of a database file that is gone must not be read into this one.
        PutBack done{candidate, {}};
        for (const QString& stale : {file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            if (const QString aside = setAside(stale); !aside.isEmpty())
                done.setAside << aside;
        // The candidate's content is flushed before it takes the database's name.
        syncFile(candidate);
        renameOver(candidate, file);
        // They hold the shop's data as well (written readable by all by older versions).
        for (const QString& other : left)
            makeOwnerOnly(other);
        makeOwnerOnly(file);
        return done;
    }
    QStringList names;
    for (const QString& f : left)
        names << QStringLiteral("“%1”").arg(QFileInfo(f).fileName());
    // Reached only when every leftover failed the check; throwing stops the caller from creating
    // an empty shop over them.
    throw DbError(QStringLiteral("数据库文件“%1”不在原处，文件夹“%2”中只有上次“压缩修复”或“账套恢复”中断时留下的文件%3，"
                                 "它们都不能作为数据库打开。为免用空账套代替原有数据，程序没有新建数据库。"
                                 "请把最近的备份文件（.bak，例如 backup 文件夹中的备份）复制为“%1”，再启动程序。")
                      .arg(native(file), native(folderOf(file)), names.join(QStringLiteral("、"))));
}

}  // namespace lanxu::db
