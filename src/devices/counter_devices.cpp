#include "devices/counter_devices.h"

#include "base/operator_ui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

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
    // A new private file (mode 0600, unique name) per job: a fixed name in a shared folder
    // could be a link planted by another user. lp runs detached and reads the file after this
    // returns, so the file stays; the previous job's file is removed now, long after lp took it.
    static QString previousJob;
    if (!previousJob.isEmpty())
        QFile::remove(previousJob);
    previousJob.clear();
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("lanxu-raw-job-XXXXXX.bin")));
    file.setAutoRemove(false);
    if (!file.open())
        return;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return;
    }
    const QString path = file.fileName();
    file.close();
    previousJob = path;
    ui().startProgram(QStringLiteral("lp"), {QStringLiteral("-o"), QStringLiteral("raw"), path});
}

}  // namespace lanxu::devices
