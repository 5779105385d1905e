/*
 * Turns the drawer settings into one action: a raw print job, bytes written to a parallel port,
 * bytes sent on the drawer's serial port, or a started program. The port name chooses the route,
 * and the command entry chooses the bytes through drawerCommandBytes. Port numbers, baud rates and
 * code lists are parsed by the whole-number helpers, which throw std::invalid_argument on bad
 * text. Callers fill DrawerSettings with loadDrawerSettings and then call OpenCashDrawer.
 */
#include "devices/cash_drawer.h"

#include "devices/counter_devices.h"
#include "base/operator_ui.h"
#include "services/text_routines.h"
#include "base/settings.h"

#include <QProcess>
#include <optional>
#include <stdexcept>

namespace lanxu {

namespace {

// These are compared whole against DrawerPort, while the other routes match on a contained "LPT"
// or "COM".
const QString PrinterDriverPort = QStringLiteral("打印机驱动");
const QString ProgramPort = QStringLiteral("指令");

// A whole number as text: optional sign, then decimal digits only.
std::optional<int> wholeNumber(const QString& text)
{
    // Empty text and a lone sign are no number. Any character other than a digit after the sign
    // rejects the whole text, blanks included.
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Allowing 2147483648 lets "-2147483648" pass, while the same digits unsigned fail the
        // check after the loop. Stopping early keeps long digit strings from overflowing value.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return int(value);
}

// The digits that end a port name: "COM12" gives "12". A name without them gives its last
// character, which then fails as a number as before.
QString portNumberText(const QString& port)
{
    // Walks back over trailing digits: "COM12" stops at index 3 and gives "12". "COM" gives "M",
    // which toWholeNumber rejects.
    qsizetype start = port.size();
    while (start > 0 && port[start - 1] >= QLatin1Char('0') && port[start - 1] <= QLatin1Char('9'))
        --start;
    return start < port.size() ? port.mid(start) : port.right(1);
}

int toWholeNumber(const QString& text)
{
    const std::optional<int> n = wholeNumber(text);
    if (!n)
        throw std::invalid_argument(QStringLiteral("“%1”不是有效的整数").arg(text).toStdString());
    return *n;
}
}  // namespace

void loadDrawerSettings(DrawerSettings& s, const QString& missing, bool withMode)
{
    s.DrawerPort = settings::read(settings::xsd::tcqx1, missing);
    s.DrawerBaud = settings::read(settings::xsd::tcqx2, missing);
    s.DrawerCommand = settings::read(settings::xsd::tcqx3, missing);
    if (withMode)
        s.DrawerMode = settings::read(settings::xsd::tcqxFS, missing);
}

QByteArray drawerCommandBytes(const QString& drawerCommand)
{
    const QString choice = drawerCommand.left(2);
    // "05:..." gives 5. A first pair IsNumericText rejects gives 4, and numbers without a case of
    // their own, such as 0, 4 or 12, also take the default bytes.
    const int n = IsNumericText(choice) ? toWholeNumber(choice) : 4;
    switch (n) {
    case 1: return devices::byteString({0x1B, 0x70, 0x07});
    case 2: return devices::byteString({0x1B, 0x70, 0x00, 0x11, 0x08});
    case 3: return devices::byteString({0x1B, 0x70, 0x00, 0x05, 0xFF});
    case 5: return devices::byteString({0x1B, 0x70, 0x00, 0x3C, 0xFF});
    case 6: return devices::byteString({0x1B, 0x70, 0x00, 0x3C, 0xF0});
    case 7: return devices::byteString({0x1B, 0x70, 0x00, 0x64, 0x96});
    default: return devices::byteString({0x1B, 0x70, 0x00, 0x32, 0xC8});
    }
}

void OpenCashDrawer(const DrawerSettings& settings)
{
    const QString& port = settings.DrawerPort;
    // The printer route is taken before the command entry is parsed, so a bad DrawerCommand cannot
    // throw on this route.
    if (port == PrinterDriverPort) {
        KickDrawerByPrinter(settings);
        return;
    }
    const QByteArray bytes = drawerCommandBytes(settings.DrawerCommand);
    auto& devices = devices::counterDevices();
    // Matched by substring, with LPT tested before COM.
    if (port.contains(QLatin1String("LPT"))) {
        devices::writeParallelPort(port, bytes);
    } else if (port.contains(QLatin1String("COM"))) {
        // Both numbers are parsed before the port is touched, so a bad port name or baud rate
        // throws with nothing sent.
        const int portNo = toWholeNumber(portNumberText(port));
        const int baud = toWholeNumber(settings.DrawerBaud);
        devices::SerialPorts& serial = devices.drawerSerial();
        // Bytes go out only when init succeeds, and reset follows each send. A failed init sends
        // nothing and reports nothing.
        if (serial.init(portNo, baud)) {
            serial.send(bytes);
            serial.reset();
        }
    } else if (port == ProgramPort) {
        // A program with its arguments, never through a shell; a failed start says nothing.
        QStringList args = QProcess::splitCommand(settings.DrawerCommand);
        // An empty or all-blank command line starts nothing.
        if (args.isEmpty())
            return;
        const QString program = args.takeFirst();
        ui().startProgram(program, args);
    } else {
        devices.status(QStringLiteral("钱箱端口“%1”无效，未发送开钱箱指令").arg(port));
    }
}

void KickDrawerByPrinter(const DrawerSettings& settings)
{
    QByteArray bytes;
    // Only the exact text "1" takes the code-list path. Any exception there drops the kick without
    // printing.
    if (settings.DrawerMode == QLatin1String("1")) {
        try {
            bytes = CodesToChars(QStringLiteral("27,112,0,128,128"));
        } catch (...) {
            return;
        }
    } else {
        bytes = devices::byteString({0x1B, 0x70, 0x00, 0x80, 0x80});
    }
    devices::counterDevices().printRaw(bytes);
}

QByteArray CodesToChars(const QString& text)
{
    const QStringList items = text.split(QLatin1Char(','));
    QByteArray out;
    // The first item is parsed without skipping blanks. split always yields at least one item, so
    // empty text gives a single blank byte.
    const std::optional<int> first = wholeNumber(items.first());
    out.append(first ? char(*first & 0xFF) : ' ');
    // Indexes 1 to 7 cap the output at eight bytes. For example "27, 300,,5" gives 27, then 300 &
    // 0xFF = 44, then stops at the empty item.
    for (int i = 1; i < items.size() && i <= 7; ++i) {
        QString item = items[i];
        qsizetype blanks = 0;
        // Only leading spaces are skipped. A trailing blank leaves the item no number, and
        // toWholeNumber throws.
        while (blanks < item.size() && item[blanks] == QLatin1Char(' '))
            ++blanks;
        item.remove(0, blanks);
        if (item.isEmpty())
            break;
        out.append(char(toWholeNumber(item) & 0xFF));
    }
    return out;
}

}  // namespace lanxu
