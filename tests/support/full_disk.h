#pragma once
// A full disk for SQLite, injected: while a FullDisk lives, the SQLite files under its folder
// cannot grow (writes fail with SQLITE_FULL, the shared-memory index of WAL cannot be extended,
// as unix VFS reports ENOSPC). Connections opened meanwhile work again once it is gone, as after
// space was freed. Works under root, where a read-only folder would not fail.

#include <QString>

namespace lanxu::test {

class FullDisk {
public:
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// A folder on a disk that is full, for the writes that SQLite does not make (files, workbooks):
// a small file system mounted on the folder and filled, so that every write of file data there
// fails with ENOSPC as on a real full disk. Mounting needs root; mounted() says whether it was.
class FullFolder {
public:
    // 'kibibytes': the size of the file system, all of it filled.
    explicit FullFolder(const QString& folder, int kibibytes = 64);
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

}  // namespace lanxu::test
