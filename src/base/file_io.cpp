/*
 * Temporary files are made beside a target and later cleared by name, and buffers are written to a
 * descriptor in full. createTemporaryBeside and removeTemporariesBeside share TemporaryMark: the
 * first builds "<path><mark>XXXXXX" for mkostemp, the second deletes only names of exactly that
 * shape in the same folder.
 */
#include "base/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace lanxu {

namespace {

const QLatin1StringView TemporaryMark(".lanxu-writing-");

}  // namespace

int createTemporaryBeside(const QString& path, QByteArray& name)
{
    name = QFile::encodeName(path + TemporaryMark + QStringLiteral("XXXXXX"));
    // mkostemp replaces the six X characters in place, so 'name' ends up holding the real file
    // name; O_CLOEXEC keeps the descriptor out of child processes.
    return ::mkostemp(name.data(), O_CLOEXEC);
}

void removeTemporariesBeside(const QString& path)
{
    const QFileInfo info(path);
    // mkostemp's six characters are letters and digits.
    const QRegularExpression ours(QStringLiteral("^%1%2[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(info.fileName()),
                                           QRegularExpression::escape(QString(TemporaryMark))));
    const QDir folder = info.absoluteDir();
    for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ours.match(file).hasMatch())
            QFile::remove(folder.filePath(file));
}

bool isNotWritableError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        // An interrupted write is retried, and a write of zero bytes sets errno to EIO, so a false
        // result always comes with errno set.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        next += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace lanxu
