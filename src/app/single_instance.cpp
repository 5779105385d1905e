#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace lanxu {

SingleInstanceLock::SingleInstanceLock(const QString& name, const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    fileName_ = QDir(dir).filePath(name + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(fileName_);
    // The lock stays valid as long as its owner runs, however long that is; a lock left by a
    // program that ended without removing it is taken over.
    lock_->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::acquire()
{
    return lock_->isLocked() || lock_->tryLock(0);
}

}  // namespace lanxu
