#pragma once
// A serial port that records what it was asked to do.

#include "devices/serial_ports.h"

#include <QStringList>

namespace lanxu::test {

class FakeSerial : public devices::SerialPorts {
public:
    bool initResult = true;
    QStringList calls;  // "init 3 9600", "send 1B 70 00", "reset"

    bool init(int portNo, int baud) override
    {
        calls << QStringLiteral("init %1 %2").arg(portNo).arg(baud);
        return initResult;
    }
    void send(const QByteArray& bytes) override
    {
        calls << QStringLiteral("send ") + QString::fromLatin1(bytes.toHex(' ').toUpper());
    }
    void reset() override { calls << QStringLiteral("reset"); }
};

inline QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace lanxu::test
