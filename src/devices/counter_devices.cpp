#include "devices/counter_devices.h"

#include "base/operator_ui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace lanxu::devices {

QByteArray byteString(std::initializer_list<unsigned char> bytes)
{
    QByteArray out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char b : bytes)
        out.append(char(b));
    return out;
}

SerialPorts& CounterDevices::drawerSerial()
{
    return drawerOverride_ ? *drawerOverride_ : drawer_;
}

SerialPorts& CounterDevices::displaySerial()
{
    return displayOverride_ ? *displayOverride_ : display_;
}

void CounterDevices::printRaw(const QByteArray& bytes)
{
    try {
        if (rawPrinter_)
            rawPrinter_(bytes);
        else
            printRawWithLp(bytes);
    } catch (...) {
        // The printer route ignores every error.
    }
}

void CounterDevices::status(const QString& text)
{
    if (statusSink_)
        statusSink_(text);
}

CounterDevices& counterDevices()
{
    static CounterDevices instance;
    return instance;
}

void printRawWithLp(const QByteArray& bytes)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // One file per user: the drawer kick is always the same five bytes, so a later job that
    // overwrites the file before lp has read it sends the same thing.
    const QString path = QDir(folder).filePath(QStringLiteral("lanxu-raw-job.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return;
    file.close();
    ui().startProgram(QStringLiteral("lp"), {QStringLiteral("-o"), QStringLiteral("raw"), path});
}

}  // namespace lanxu::devices
