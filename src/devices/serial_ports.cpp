#include "devices/serial_ports.h"

#include "base/settings.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <stdexcept>

namespace lanxu::devices {

namespace {

QHash<QString, QString>& overrides()
{
    static QHash<QString, QString> map;
    return map;
}

QString defaultPath(const QString& name)
{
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

}  // namespace

QString devicePath(const QString& portName)
{
    const QString name = portName.trimmed().toUpper();
    if (name.isEmpty())
        return {};
    if (auto it = overrides().constFind(name); it != overrides().constEnd())
        return *it;
    const QByteArray envName = "LANXU_DEVICE_" + name.toLatin1();
    const QString env = qEnvironmentVariable(envName.constData());
    if (!env.isEmpty())
        return env;
    const QString configured = settings::file().value(u"devices", name).value_or(QString()).trimmed();
    if (!configured.isEmpty())
        return configured;
    return defaultPath(name);
}

void setDevicePath(const QString& portName, const QString& path)
{
    const QString name = portName.trimmed().toUpper();
    if (path.isEmpty())
        overrides().remove(name);
    else
        overrides().insert(name, path);
}

bool QtSerialPorts::init(int portNo, int baud)
{
    reset();
    if (portNo < 1 || baud <= 0)
        return false;
    const QString path = devicePath(QStringLiteral("COM") + QString::number(portNo));
    if (path.isEmpty())
        return false;
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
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
        throw std::runtime_error(QStringLiteral("I/O 错误：端口“%1”没有对应的设备文件").arg(portName).toStdString());
    QFile port(path);
    if (!port.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("I/O 错误：无法打开端口“%1”（%2）：%3")
                                     .arg(portName, path, port.errorString())
                                     .toStdString());
    if (port.write(bytes) != bytes.size() || !port.flush())
        throw std::runtime_error(QStringLiteral("I/O 错误：写入端口“%1”（%2）失败：%3")
                                     .arg(portName, path, port.errorString())
                                     .toStdString());
    port.close();
}

}  // namespace lanxu::devices
