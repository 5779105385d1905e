#pragma once
// A counter scale on a serial port: 8 data bits, no parity, 1 stop bit, XON/XOFF flow control,
// DTR and RTS on. Received bytes are buffered into whole frames (ScaleFrameBuffer), which are
// handed on by a signal on the thread that owns the reader.

#include "devices/scale_frame.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace lanxu::devices {

// The serial ports of this machine by name, sorted ("ttyS0", "ttyUSB0", ...).
QStringList serialPortNames();

class ScaleReader : public QObject {
    Q_OBJECT
public:
    explicit ScaleReader(QObject* parent = nullptr);
    ~ScaleReader() override;

    // Opens a port by name: a name of serialPortNames(), a device path, or "COMn" mapped by
    // devicePath(). Any open port is closed first. False when it cannot be opened (errorString).
    bool open(const QString& portName, int baud);
    void close();
    bool isOpen() const { return port_.isOpen(); }
    QString errorString() const { return error_; }

signals:
    void frameReceived(const QByteArray& frame);

private:
    void readAvailable();

    QSerialPort port_;
    ScaleFrameBuffer buffer_;
    QString error_;
};

}  // namespace lanxu::devices
