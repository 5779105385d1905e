#pragma once
// The SQLite database file on the disk: written owner-only and durably, replaced in one step,
// and put back at start-up when a replacement was cut short.
//
// A replacement (compaction, restore) stages the new file beside the database, checks it, keeps
// the previous file as "<file>.old" (a second name for it, no copy), renames the new file over the
// database in one step and removes "<file>.old" once the new file opened. The database file
// exists at every moment in between. Files that a cut-short command left beside the database are
// set aside under a free name ("temp.db.1"), never deleted.

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace lanxu::db {

class Database;

// A file operation that the system refused: what failed and the system's reason, and its errno.
class FileError : public std::runtime_error {
public:
    FileError(const QString& what, int error);
    int error() const { return error_; }

private:
    int error_;
};

// A write into 'folder' that failed because its disk is full: the database engine's full disk, a
// refused file operation with ENOSPC, or any other failure while the folder's disk has no space
// left (a workbook's zip writer gives no reason of its own). One test for every write path.
bool failedOnFullDisk(const std::exception& e, const QString& folder);
// What the owner reads then: the file not written, the disk full, what to do.
QString fullDiskText(const QString& file);

// The previous file kept during a replacement.
QString previousFileOf(const QString& file);
// The files a replacement stages beside 'file': the compacted copy and the restored copy.
QString compactedFileOf(const QString& file);
QString restoredFileOf(const QString& file);

// Read and write for the owner alone (member phone numbers, password hashes).
void makeOwnerOnly(const QString& file);
// An empty new file, owner-only from its first moment; an existing one is replaced. Throws.
void createOwnerOnlyFile(const QString& file);
// Flushes a file's content, or a folder's names, to the disk. Throws with the system's reason.
void syncFile(const QString& file);
void syncFolder(const QString& folder);
// Renames over 'to' in one step and makes the rename durable. Throws with the system's reason.
void renameOver(const QString& from, const QString& to);
// The SQLite file behind 'db' holds this program's tables (the company record's among them).
bool holdsProgramTables(Database& db);
// A plain copy, owner-only from its first byte, complete on the disk before it takes the name
// 'to'. Throws with the system's reason.
void copyOwnerOnly(const QString& from, const QString& to);
// Moves an existing file out of the way under the first free name "<file>.1", "<file>.2", ...,
// owner-only; returns the new name, empty when there was no file.
QString setAside(const QString& file);

// Puts the checked file 'staged' in place of 'target' as described above. 'connection', the
// connection on 'target' or nullptr, must be the only one on it: it leaves WAL (which fails with
// the engine's reason, "database is locked", while another program holds the file), is closed
// for the rename and opened again on the new file; any failure puts the previous file back and
// opens the connection on it. Throws DbError or std::runtime_error.
void replaceDatabaseFile(Database* connection, const QString& target, const QString& staged);

// At start-up, for a database file that is there: the files that a cut-short replacement left
// beside it (the previous file, the compacted and the restored copy) are set aside (a second name
// of the database itself is removed); returns their new names, empty when there were none.
QStringList setAsideLeftOvers(const QString& file);

// For a message about a damaged database: the sentence naming the copies beside it (left or set
// aside by a replacement) that are sound databases of this program, and what to do with them;
// empty when there is none.
QString soundCopiesText(const QString& file);

// For a message about a damaged database 'file' that no command of the program can put right
// (before a login, at exit): the sound copies of it, those a cut-short replacement left beside it
// and the newest sound backups (.bak) in 'backupFolders', and how to put one in its place by hand.
QString damagedDatabaseAdvice(const QString& file, const QStringList& backupFolders);

// A file that opens as a sound database of this program; reading it leaves nothing beside it.
bool isSoundDatabase(const QString& file);

// What the start put back in place of a missing database file.
struct PutBack {
    QString from;          // the file renamed into place
    QStringList setAside;  // the log and index of the file that was gone, set aside ("data.db-wal.1")
};

// At start-up, for a database file that is missing: a file that a cut-short replacement left
// beside it (the previous file first, then the staged copies) that opens as a sound database of
// this program is renamed into place, the missing file's log and index set aside. Nothing when
// no such file is there. Throws DbError saying what to do when such files are there but none is
// sound: an empty shop is never created over them.
std::optional<PutBack> putBackInterruptedReplacement(const QString& file);

}  // namespace lanxu::db
