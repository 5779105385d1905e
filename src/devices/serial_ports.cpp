/*
 * Maps port names to device files and writes to them: devicePath resolves a name through process
 * overrides, the environment, settings and a numbered default; QtSerialPorts opens COMn through it
 * with QSerialPort; writeParallelPort writes raw bytes to an LPT device with plain POSIX calls and
 * reports failures as std::runtime_error.
 */
#include "devices/serial_ports.h"

#include "base/settings.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lanxu::devices {

namespace {

QHash<QString, QString>& overrides()
{
    // Process-wide, filled only by setDevicePath and keyed by the trimmed, upper-case name.
    static QHash<QString, QString> map;
    return map;
}

QString defaultPath(const QString& name)
{
    // Case-sensitive, which is why devicePath upper-cases first. "COM3" gives /dev/ttyS2 and
    // "LPT1" gives /dev/lp0; "COM0" and other names give an empty path.
    static const QRegularExpression numbered(QStringLiteral("^(COM|LPT)(\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(name);
    if (!m.hasMatch())
        return {};
    const int n = m.captured(2).toInt();
    if (n < 1)
        return {};
    const QString base = m.captured(1) == QLatin1String("COM") ? QStringLiteral("/dev/ttyS")
                                                                  : QStringLiteral("/dev/lp");
    return base + QString::number(n - 1);
}

[[noreturn]] void ioError(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

}  // namespace

bool isCharacterDevice(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QString devicePath(const QString& portName)
{
    const QString name = portName.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    if (auto it = overrides().constFind(name); it != overrides().constEnd())
        return *it;
    // "com3" is looked up as LANXU_DEVICE_COM3; an empty variable counts as unset.
    const QByteArray envName = "LANXU_DEVICE_" + name.toLatin1();
    const QString env = qEnvironmentVariable(envName.constData());
    if (!env.isEmpty())
        return env;
    // A settings value of only spaces is trimmed to empty and falls through to the default.
    const QString configured = settings::file().value(u"devices", name).value_or(QString()).trimmed();
    if (!configured.isEmpty())
        return configured;
    return defaultPath(name);
}

void setDevicePath(const QString& portName, const QString& path)
{
    const QString name = portName.trimmed().toUpper();
    // The lookup then falls back to the environment, settings and default again.
    if (path.isEmpty())
        overrides().remove(name);
    else
        overrides().insert(name, path);
}

bool QtSerialPorts::init(int portNo, int baud)
{
    // A port left open by an earlier init is closed even when the new arguments are refused.
    reset();
    if (portNo < 1 || baud <= 0)
        return false;
    const QString path = devicePath(QStringLiteral("COM") + QString::number(portNo));
    if (path.isEmpty())
        return false;
    // A regular file named by mistake would be truncated by the open.
    if (!isCharacterDevice(path))
        return false;
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // The port is opened before it is configured; if the device refuses any setting the port is
    // closed again, so false leaves nothing open.
    if (!port_.setBaudRate(baud) || !port_.setDataBits(QSerialPort::Data8)
        || !port_.setParity(QSerialPort::NoParity) || !port_.setStopBits(QSerialPort::OneStop)
        || !port_.setFlowControl(QSerialPort::NoFlowControl)) {
        port_.close();
        return false;
    }
    return true;
}

void QtSerialPorts::send(const QByteArray& bytes)
{
    if (!port_.isOpen() || bytes.isEmpty())
        return;
    // A failed write sends nothing and skips the wait.
    if (port_.write(bytes) < 0)
        return;
    // The bytes must be out before a following reset() closes the port.
    while (port_.bytesToWrite() > 0)
        if (!port_.waitForBytesWritten(2000))
            break;
}

void QtSerialPorts::reset()
{
    if (port_.isOpen())
        port_.close();
}

void writeParallelPort(const QString& portName, const QByteArray& bytes)
{
    const QString path = devicePath(portName);
    if (path.isEmpty())
        ioError(QStringLiteral("I/O 错误：端口“%1”没有对应的设备文件").arg(portName));
    if (!isCharacterDevice(path))
        ioError(QStringLiteral("I/O 错误：端口“%1”对应的“%2”不是设备文件").arg(portName, path));
    // Without blocking: a printer that is off or out of paper must not freeze the window.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        ioError(QStringLiteral("I/O 错误：无法打开端口“%1”（%2）：%3")
                    .arg(portName, path, QString::fromLocal8Bit(std::strerror(errno))));
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take only part of the buffer; the loop advances past what was taken and
        // retries when interrupted by a signal.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ioError(QStringLiteral("I/O 错误：写入端口“%1”（%2）失败：%3")
                        .arg(portName, path, QString::fromLocal8Bit(std::strerror(error))));
        }
        data += n;
        left -= n;
    }
    ::close(fd);
}

}  // namespace lanxu::devices
