#pragma once
// Serial and parallel ports of the counter devices (cash drawer, pole display).
// Port names "COMn" and "LPTn" map to device files through settings, so a port can be any tty,
// a USB adapter or, in tests, a pseudo-terminal.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace lanxu::devices {

// The device file of a port name ("COM3", "LPT1"), looked up in this order:
//   a process override (setDevicePath), the environment variable LANXU_DEVICE_<NAME>,
//   key <NAME> of section [devices] in Default.ini, then the default
//   COMn -> /dev/ttyS(n-1), LPTn -> /dev/lp(n-1).
// Empty when nothing names the port and it has no default.
QString devicePath(const QString& portName);
// Overrides the device file of a port for this process; an empty path removes the override.
void setDevicePath(const QString& portName, const QString& path);

// One serial port: opened by port number and speed, written to, closed.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    // Opens COMn at the given speed (8 data bits, no parity, 1 stop bit), closing whatever this
    // object had open. False when the port cannot be opened or is not a character device;
    // nothing is sent then.
    virtual bool init(int portNo, int baud) = 0;
    // Sends exactly these bytes (zero bytes included) on the open port; nothing when closed.
    virtual void send(const QByteArray& bytes) = 0;
    // Closes the port.
    virtual void reset() = 0;
};

// SerialPorts on QSerialPort; each object owns its own port.
class QtSerialPorts final : public SerialPorts {
public:
    bool init(int portNo, int baud) override;
    void send(const QByteArray& bytes) override;
    void reset() override;
    bool isOpen() const { return port_.isOpen(); }

private:
    QSerialPort port_;
};

// True when 'path' is a character device (a tty, a printer port, a pseudo-terminal). Ports are
// opened only then: opening a regular file named by mistake would truncate it.
bool isCharacterDevice(const QString& path);

// Writes bytes to a parallel port ("LPT1"): the device file, which must be a character device,
// is opened without blocking, written and closed. Throws std::runtime_error when the port is not
// a device or cannot be opened or written (a printer that is not ready).
void writeParallelPort(const QString& portName, const QByteArray& bytes);

}  // namespace lanxu::devices
