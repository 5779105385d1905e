/*
 * Lets tests act as the user "nobody" when they run as root. ordinaryUserMissing says when that
 * account is absent, and giveToOrdinaryUser hands it a folder tree. runAsOrdinaryUser forks a
 * child that drops to that user, runs the body and sends its text back through a pipe.
 */
#include "support/ordinary_user.h"

#include "base/file_io.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <exception>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lanxu::test {

namespace {

const passwd* nobody()
{
    return ::getpwnam("nobody");
}

}  // namespace

QString ordinaryUserMissing()
{
    if (::geteuid() == 0 && !nobody())
        return QStringLiteral("running as root and there is no user \"nobody\" to give the files to");
    return {};
}

bool giveToOrdinaryUser(const QString& folder)
{
    // Not root: the files already belong to the user the child will run as.
    if (::geteuid() != 0)
        return true;
    const passwd* user = nobody();
    if (!user)
        return false;
    bool ok = ::chown(QFile::encodeName(folder).constData(), user->pw_uid, user->pw_gid) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), user->pw_uid, user->pw_gid) == 0 && ok;
    return ok;
}

std::optional<QString> runAsOrdinaryUser(const std::function<QString()>& body)
{
    // Not runInChild: the child's text is read while it runs, so that it never waits on a full pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    // Flushed before the fork, so output still buffered is not written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        // A child that hangs is ended.
        ::alarm(60);
        if (::geteuid() == 0) {
            const passwd* user = nobody();
            // Groups and group id are set before the user id, because after setuid the process may
            // no longer change them.
            if (!user || ::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0)
                ::_exit(124);
        }
        // Stays 125 when the body throws.
        int code = 125;
        try {
            const QByteArray text = body().toUtf8();
            // 123 when the text could not be fully written to the pipe.
            code = writeAll(channel[1], text.constData(), std::size_t(text.size())) ? 0 : 123;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exception in the child: %s\n", e.what());
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(channel[1]);
    QByteArray text;
    char block[4096];
    // Reads until end of file, which comes when the child exits; it could never come while the
    // parent still held its own write end, which is why that end was closed above.
    for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) != 0;) {
        if (n < 0)
            break;
        text.append(block, n);
    }
    ::close(channel[0]);
    int status = 0;
    // Fails on any exit but 0, including a signal such as the alarm after 60 s.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child as the ordinary user failed (status %d)\n", status);
        return std::nullopt;
    }
    return QString::fromUtf8(text);
}

}  // namespace lanxu::test
