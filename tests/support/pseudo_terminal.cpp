#include "support/pseudo_terminal.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace lanxu::test {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // Raw mode on the slave: every byte passes unchanged (0x0D is not turned into 0x0A).
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    slavePath_ = QString::fromLocal8Bit(name);
    // The slave end stays open here so that the master does not see a hang-up while the
    // program closes and reopens the port.
}

PseudoTerminal::~PseudoTerminal()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PseudoTerminal::read(int count, int ms)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < count) {
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0)
            break;
        if (!(p.revents & POLLIN))
            break;
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

bool PseudoTerminal::write(const QByteArray& bytes)
{
    return ::write(master_, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

}  // namespace lanxu::test
