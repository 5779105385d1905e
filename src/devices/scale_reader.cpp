/*
 * Lists serial ports and reads a scale on one of them: open configures port_ and, through close,
 * empties the frame buffer; Qt's readyRead then drives readAvailable, which emits frameReceived
 * for each whole frame now buffered, one at a time.
 */
#include "devices/scale_reader.h"

#include "devices/serial_ports.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace lanxu::devices {

QStringList serialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    // Sorted as text, so "ttyS10" comes before "ttyS2".
    std::sort(names.begin(), names.end());
    return names;
}

ScaleReader::ScaleReader(QObject* parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &ScaleReader::readAvailable);
}

ScaleReader::~ScaleReader() = default;

bool ScaleReader::open(const QString& portName, int baud)
{
    // Closing first also empties the frame buffer, so bytes from an earlier port never join the
    // new port's first frame.
    close();
    static const QRegularExpression com(QStringLiteral("^COM\\d+$"), QRegularExpression::CaseInsensitiveOption);
    // Only a whole "COMn" name (any case, spaces trimmed) goes through devicePath, so "COM3" may
    // become "/dev/ttyS2"; other names are used as given.
    port_.setPortName(com.match(portName.trimmed()).hasMatch() ? devicePath(portName) : portName.trimmed());
    port_.setBaudRate(baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::SoftwareControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = port_.errorString();
        return false;
    }
    // Not every device has modem lines (a pseudo-terminal has none); the reading works without.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    port_.clearError();
    error_.clear();
    return true;
}

void ScaleReader::close()
{
    if (port_.isOpen())
        port_.close();
    buffer_.clear();
}

void ScaleReader::readAvailable()
{
    auto frame = buffer_.feed(port_.readAll());
    while (frame) {
        emit frameReceived(*frame);
        if (!port_.isOpen())
            return;  // a receiver closed the port
        // Feeding no bytes takes the next frame out of a read that held several.
        frame = buffer_.feed({});
    }
}

}  // namespace lanxu::devices
