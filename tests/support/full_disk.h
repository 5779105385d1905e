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

}  // namespace lanxu::test
