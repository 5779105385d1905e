#include "base/file_io.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace lanxu {

int createTemporaryBeside(const QString& path, QByteArray& name)
{
    name = QFile::encodeName(path + QStringLiteral(".tmp-XXXXXX"));
    return ::mkostemp(name.data(), O_CLOEXEC);
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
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
