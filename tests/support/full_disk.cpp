/*
 * A SQLite VFS that wraps the default one and makes the files under one folder refuse to grow,
 * plus a tmpfs folder with no free space. Each file SQLite opens through the wrapper is a File
 * followed in memory by the real VFS's file object. Every call is forwarded to that real object,
 * except writes and shared-memory extensions on files marked as under the folder while a folder is
 * set. FullDisk sets the folder and makes the wrapper the default VFS; its destructor clears the
 * folder and makes the real VFS the default again. FullFolder instead mounts a small tmpfs on a
 * folder and fills it.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace lanxu::test {

namespace {

// The folder that is full; empty while no FullDisk lives.
std::string& fullFolder()
{
    static std::string folder;
    return folder;
}

// The default VFS as it was before the first FullDisk, kept across FullDisks. Every forwarded call
// uses it, and fullDiskVfs reads its szOsFile, so it must be set before the wrapper is first
// built.
sqlite3_vfs*& realVfs()
{
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}

// Our file object, followed in memory by the real VFS's file object.
struct File {
    // Must stay the first member, so that the sqlite3_file pointer SQLite passes can be cast to
    // File.
    sqlite3_file base;
    // Set by xOpen when the path lies under the full folder.
    bool onFullDisk;
    // The real file object starts right after File; szOsFile reserves sizeof(File) plus the real
    // VFS's size for both.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
// Needs the folder to be set as well, so files opened during a FullDisk can write again once it
// has ended.
bool full(sqlite3_file* f) { return self(f)->onFullDisk && !fullFolder().empty(); }
const sqlite3_io_methods* realMethods(sqlite3_file* f) { return self(f)->real()->pMethods; }

int xClose(sqlite3_file* f) { return realMethods(f)->xClose(self(f)->real()); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return realMethods(f)->xRead(self(f)->real(), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    // Only writes are refused; truncate, sync and reads still pass through to the real file.
    return full(f) ? SQLITE_FULL : realMethods(f)->xWrite(self(f)->real(), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return realMethods(f)->xTruncate(self(f)->real(), size); }
int xSync(sqlite3_file* f, int flags) { return realMethods(f)->xSync(self(f)->real(), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f)->xFileSize(self(f)->real(), size); }
int xLock(sqlite3_file* f, int l) { return realMethods(f)->xLock(self(f)->real(), l); }
int xUnlock(sqlite3_file* f, int l) { return realMethods(f)->xUnlock(self(f)->real(), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realMethods(f)->xCheckReservedLock(self(f)->real(), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return realMethods(f)->xFileControl(self(f)->real(), op, arg); }
int xSectorSize(sqlite3_file* f) { return realMethods(f)->xSectorSize(self(f)->real()); }
int xDeviceCharacteristics(sqlite3_file* f) { return realMethods(f)->xDeviceCharacteristics(self(f)->real()); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
{
    // Extending the index writes to its file, which a full disk refuses.
    if (extend && full(f))
        return SQLITE_IOERR_SHMSIZE;
    // Mapping without extending still passes, so an index that already exists stays readable.
    return realMethods(f)->xShmMap(self(f)->real(), page, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return realMethods(f)->xShmLock(self(f)->real(), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { realMethods(f)->xShmBarrier(self(f)->real()); }
int xShmUnmap(sqlite3_file* f, int del) { return realMethods(f)->xShmUnmap(self(f)->real(), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return realMethods(f)->xFetch(self(f)->real(), at, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return realMethods(f)->xUnfetch(self(f)->real(), at, p); }

// Version 3 includes the shared-memory and fetch entries; the functions follow the field order of
// sqlite3_io_methods.
const sqlite3_io_methods methods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                    xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = self(f);
    // A null pMethods after a failed open tells SQLite not to call xClose on this object.
    file->base.pMethods = nullptr;
    // The real file is opened into the space after File, not into File itself.
    const int rc = realVfs()->xOpen(realVfs(), name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    const std::string& folder = fullFolder();
    // A prefix test against the folder with its trailing '/': for "/tmp/x/", "/tmp/x/a.db" is
    // marked but "/tmp/xy/a.db" is not. A null name, as SQLite uses for temporary files, is never
    // marked.
    file->onFullDisk = name && !folder.empty() && std::strncmp(name, folder.c_str(), folder.size()) == 0;
    // Our methods are installed only once the real open has succeeded.
    file->base.pMethods = &methods;
    return SQLITE_OK;
}

// Every other call goes to the real VFS.
int xDelete(sqlite3_vfs*, const char* name, int sync) { return realVfs()->xDelete(realVfs(), name, sync); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs()->xAccess(realVfs(), name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return realVfs()->xFullPathname(realVfs(), name, n, out); }
void* xDlOpen(sqlite3_vfs*, const char* name) { return realVfs()->xDlOpen(realVfs(), name); }
void xDlError(sqlite3_vfs*, int n, char* out) { realVfs()->xDlError(realVfs(), n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return realVfs()->xDlSym(realVfs(), h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { realVfs()->xDlClose(realVfs(), h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return realVfs()->xRandomness(realVfs(), n, out); }
int xSleep(sqlite3_vfs*, int us) { return realVfs()->xSleep(realVfs(), us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return realVfs()->xCurrentTime(realVfs(), t); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return realVfs()->xGetLastError(realVfs(), n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return realVfs()->xCurrentTimeInt64(realVfs(), t); }

// Built once, on first use, from realVfs, so the first call must come after FullDisk's constructor
// has set it.
sqlite3_vfs& fullDiskVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 2;
        // Room for File followed by the real VFS's file object, as File::real expects.
        v.szOsFile = static_cast<int>(sizeof(File)) + realVfs()->szOsFile;
        v.mxPathname = realVfs()->mxPathname;
        v.zName = "lanxu-test-full-disk";
        v.xOpen = xOpen;
        v.xDelete = xDelete;
        v.xAccess = xAccess;
        v.xFullPathname = xFullPathname;
        v.xDlOpen = xDlOpen;
        v.xDlError = xDlError;
        v.xDlSym = xDlSym;
        v.xDlClose = xDlClose;
        v.xRandomness = xRandomness;
        v.xSleep = xSleep;
        v.xCurrentTime = xCurrentTime;
        v.xGetLastError = xGetLastError;
        v.xCurrentTimeInt64 = xCurrentTimeInt64;
        return v;
    }();
    return vfs;
}

}  // namespace

FullDisk::FullDisk(const QString& folder)
{
    // Only one folder can be full at a time, because the wrapper reads one global folder.
    if (!fullFolder().empty())
        throw std::logic_error("one full disk at a time");
    // Looked up only once, so that a later FullDisk never takes the wrapper itself for the real
    // VFS.
    if (!realVfs())
        realVfs() = sqlite3_vfs_find(nullptr);
    // The trailing '/' makes the prefix test in xOpen match whole folder names only.
    fullFolder() = QDir(folder).absolutePath().toStdString() + '/';
    // The default VFS from now on, so the connections the program opens use it.
    sqlite3_vfs_register(&fullDiskVfs(), 1);
}

FullDisk::~FullDisk()
{
    // Cleared first, so files still open through the wrapper write normally from now on.
    fullFolder().clear();
    // The real VFS becomes the default again; the wrapper stays registered, but new connections no
    // longer pick it.
    sqlite3_vfs_register(realVfs(), 1);
}

FullFolder::FullFolder(const QString& folder, int kibibytes) : folder_(QDir(folder).absolutePath())
{
    QDir().mkpath(folder_);
    const QByteArray path = QFile::encodeName(folder_);
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
    // Without root the mount fails, and the object stays with mounted_ false.
    if (::mount("lanxu-test-full", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        return;
    mounted_ = true;
    // Fill it: the folder takes new names, but no byte more.
    const int fd = ::open(QFile::encodeName(folder_ + QStringLiteral("/.filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Whole blocks first, then single bytes to use the last partial block, each loop running until
    // write returns 0 or fails with no space.
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    const QByteArray byte(1, 'x');
    while (::write(fd, byte.constData(), 1) > 0) {
    }
    ::close(fd);
}

FullFolder::~FullFolder()
{
    // A detached unmount also succeeds while files inside are still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

}  // namespace lanxu::test
