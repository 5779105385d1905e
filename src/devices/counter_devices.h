#pragma once
// The counter devices of this workstation: one serial port for the cash drawer and one for the
// pole display (closing the drawer's port never closes the display's), the raw printer route of
// the drawer, and the status line where the drawer says why it sent nothing.

#include "devices/serial_ports.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>

namespace lanxu::devices {

// The bytes of a device command written as a list of byte values: {0x1B, 0x70, 0x07}.
QByteArray byteString(std::initializer_list<unsigned char> bytes);

class CounterDevices {
public:
    using RawPrinter = std::function<void(const QByteArray&)>;
    using StatusSink = std::function<void(const QString&)>;

    SerialPorts& drawerSerial();
    SerialPorts& displaySerial();
    // Replace a port (tests); not owned. nullptr restores the built-in port.
    void setDrawerSerial(SerialPorts* port) { drawerOverride_ = port; }
    void setDisplaySerial(SerialPorts* port) { displayOverride_ = port; }

    // Sends bytes unchanged as one raw job to the default printer. Errors are swallowed.
    void printRaw(const QByteArray& bytes);
    // Replaces the raw printer route; an empty function restores the default
    // (the bytes written to a file and handed to "lp -o raw").
    void setRawPrinter(RawPrinter printer) { rawPrinter_ = std::move(printer); }

    // Shows a text in the main window's status bar, when the main window has wired it.
    void status(const QString& text);
    void setStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }

private:
    QtSerialPorts drawer_;
    QtSerialPorts display_;
    SerialPorts* drawerOverride_ = nullptr;
    SerialPorts* displayOverride_ = nullptr;
    RawPrinter rawPrinter_;
    StatusSink statusSink_;
};

CounterDevices& counterDevices();

// The default raw printer route: the bytes go to a file of this user's runtime folder, which
// "lp -o raw" sends to the default printer. Errors are swallowed.
void printRawWithLp(const QByteArray& bytes);

}  // namespace lanxu::devices
