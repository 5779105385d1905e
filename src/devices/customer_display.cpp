/*
 * Builds byte frames for the two known customer display models and sends them on the display's
 * serial port. customerDisplayFrame puts the formatted amount between a fixed prefix and a
 * carriage return, then adds bytes that depend on model and kind. ShowOnCustomerDisplay reads the
 * model and port from the login state, stores the port number back there, and picks how the port
 * is used.
 */
#include "devices/customer_display.h"

#include "session/app_context.h"
#include "devices/counter_devices.h"
#include "services/number_format.h"

namespace lanxu {

namespace {

const QString DiyModel = QStringLiteral("DIY PD-LED8");
const QString LanposModel = QStringLiteral("LANPOS IC-851");
}  // namespace

QString displayAmountText(double amount)
{
    // Zero is written as "0.00" directly, and every other amount goes through FormatNumber.
    if (amount == 0)
        return QStringLiteral("0.00");
    return FormatNumber(12, 2, false, amount);
}

QByteArray customerDisplayFrame(const QString& model, int kind, double amount)
{
    QByteArray amountFrame = devices::byteString({0x1B, 0x51, 0x41});
    amountFrame += displayAmountText(amount).toLatin1();
    amountFrame += char(0x0D);
    // For DIY, kinds 2, 3 and 4 append a three-byte suffix after the amount, and any other kind
    // sends the amount frame alone.
    if (model == DiyModel) {
        switch (kind) {
        case 2: return amountFrame + devices::byteString({0x1B, 0x73, 0x32});
        case 3: return amountFrame + devices::byteString({0x1B, 0x73, 0x33});
        case 4: return amountFrame + devices::byteString({0x1B, 0x73, 0x34});
        default: return amountFrame;
        }
    }
    if (model == LanposModel) {
        // For LANPOS, kinds 2 and 4 put a control sequence before the amount, and other kinds send
        // the amount frame alone.
        switch (kind) {
        case 2:
            return devices::byteString({0x1B, 0x0C, 0x1B, 0x73, 0x02, 0x01, 0x1B, 0x0C, 0x1B, 0x73, 0x05, 0x00})
                + amountFrame;
        case 4:
            return devices::byteString({0x1B, 0x0C, 0x1B, 0x73, 0x05, 0x01, 0x1B, 0x0C, 0x1B, 0x73, 0x02, 0x00})
                + amountFrame;
        default: return amountFrame;
        }
    }
    // An unknown model gives an empty frame.
    return {};
}

void ShowOnCustomerDisplay(int kind, double amount)
{
    LoginState& login = app().login();
    if (login.DisplayModel.isEmpty() || login.DisplayPort.isEmpty())
        return;
    // Only the last character counts: "COM3" gives 3, and "COM12" gives 2.
    const QChar last = login.DisplayPort.back();
    if (last < QLatin1Char('0') || last > QLatin1Char('9'))
        return;
    login.DisplayPortNo = last.unicode() - '0';

    devices::SerialPorts& port = devices::counterDevices().displaySerial();
    // The DIY frame is sent without calling init here. The LANPOS model opens the port at 9600
    // baud before each frame and sends nothing if that fails.
    if (login.DisplayModel == DiyModel) {
        port.send(customerDisplayFrame(login.DisplayModel, kind, amount));
    } else if (login.DisplayModel == LanposModel) {
        if (port.init(login.DisplayPortNo, 9600))
            port.send(customerDisplayFrame(login.DisplayModel, kind, amount));
    }
}

}  // namespace lanxu
