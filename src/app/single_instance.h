#pragma once
// Keeps a second copy of the program from running for the same user: a lock file named after
// the application in the runtime folder (the temporary folder when there is none).

#include <QLockFile>
#include <QString>
#include <memory>

namespace lanxu {

class SingleInstanceLock {
public:
    // 'folder' empty: the runtime folder of the user.
    explicit SingleInstanceLock(const QString& name, const QString& folder = {});
    ~SingleInstanceLock();

    // True when this process now holds the lock; false when another copy holds it.
    bool acquire();
    QString fileName() const { return fileName_; }

private:
    QString fileName_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace lanxu
