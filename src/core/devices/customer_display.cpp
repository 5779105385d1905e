/*
 * Formats an amount for a customer display and sends it over the display serial port.
 * displayAmountText rounds the shortest decimal text of the double to two places, half up.
 * customerDisplayFrame wraps that text in the byte sequences of one of two models, chosen by kind.
 * ShowOnCustomerDisplay reads the model and port from the login state and sends the frame.
 */
#include "core/devices/customer_display.h"

#include "core/app_context.h"
#include "core/devices/counter_devices.h"

#include <QLocale>

namespace lanxu {

namespace {

const QString DiyModel = QStringLiteral("DIY PD-LED8");
const QString LanposModel = QStringLiteral("LANPOS IC-851");

QByteArray bytesOf(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(char(b));
    return out;
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    // Carries from the right: "199" becomes "200", and all nines gain a digit, so "99" becomes
    // "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

}  // namespace

QString displayAmountText(double amount)
{
    // Zero, including -0.0, gives "0.00" with no sign.
    if (amount == 0)
        return QStringLiteral("0.00");
    // The shortest text that reads back as the same double, so 2.675 is rounded as 2.675.
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!text.front().isDigit() && text.front() != QLatin1Char('-'))
        return text;  // inf, nan
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Rounds half up on the third decimal only: 2.675 gives whole "2", fraction "675", digits
    // "267" then "268", shown as 2.68; 9.995 carries to "1000" and shows as 10.00.
    const bool roundUp = fraction.size() > 2 && fraction[2] >= QLatin1Char('5');
    fraction = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    QString digits = whole + fraction;
    if (roundUp)
        digits = incremented(digits);
    const QString result = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    const bool zero = digits.count(QLatin1Char('0')) == digits.size();
    // A negative amount that rounds to zero, such as -0.004, loses its sign and shows 0.00.
    return (negative && !zero ? QStringLiteral("-") : QString()) + result;
}

QByteArray customerDisplayFrame(const QString& model, int kind, double amount)
{
    QByteArray amountFrame = bytesOf({0x1B, 0x51, 0x41});
    amountFrame += displayAmountText(amount).toLatin1();
    amountFrame += char(0x0D);
    if (model == DiyModel) {
        // Kinds 2 to 4 append a trailer for this model; other kinds send the amount alone.
        switch (kind) {
        case 2: return amountFrame + bytesOf({0x1B, 0x73, 0x32});
        case 3: return amountFrame + bytesOf({0x1B, 0x73, 0x33});
        case 4: return amountFrame + bytesOf({0x1B, 0x73, 0x34});
        default: return amountFrame;
        }
    }
    if (model == LanposModel) {
        // For this model the extra bytes go before the amount, and only for kinds 2 and 4.
        switch (kind) {
        case 2:
            return bytesOf({0x1B, 0x0C, 0x1B, 0x73, 0x02, 0x01, 0x1B, 0x0C, 0x1B, 0x73, 0x05, 0x00})
                + amountFrame;
        case 4:
            return bytesOf({0x1B, 0x0C, 0x1B, 0x73, 0x05, 0x01, 0x1B, 0x0C, 0x1B, 0x73, 0x02, 0x00})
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
    // The port number is the last character of the port name, so "COM3" gives 3; a name ending in
    // a non-digit sends nothing.
    const QChar last = login.DisplayPort.back();
    if (last < QLatin1Char('0') || last > QLatin1Char('9'))
        return;
    login.DisplayPortNo = last.unicode() - '0';

    devices::SerialPorts& port = devices::counterDevices().displaySerial();
    // DiyModel frames go out on the port as it stands; LanposModel first opens it at 9600 baud and
    // sends only if that succeeds; any other model sends nothing.
    if (login.DisplayModel == DiyModel) {
        port.send(customerDisplayFrame(login.DisplayModel, kind, amount));
    } else if (login.DisplayModel == LanposModel) {
        if (port.init(login.DisplayPortNo, 9600))
            port.send(customerDisplayFrame(login.DisplayModel, kind, amount));
    }
}

}  // namespace lanxu
