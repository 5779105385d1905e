/*
 * Tests opening the cash drawer, where the port name chooses the route. "COMn" initialises a
 * serial port, sends the bytes of the chosen entry and resets it. "LPTn" writes to a device file.
 * The printer route hands fixed bytes to the raw printer or to an lp job, and the program route
 * starts a command without a shell. Any other port name only writes a status line. DrawerTest puts
 * recording fakes into the shared counterDevices object in SetUp and removes them in TearDown. The
 * remaining tests cover CodesToChars, how device paths are resolved, and the real serial layer on
 * pseudo-terminals.
 */
#include "devices/cash_drawer.h"
#include "devices/counter_devices.h"
#include "base/settings.h"
#include "fake_serial.h"
#include "support/pseudo_terminal.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace lanxu;
using lanxu::test::FakeSerial;
using lanxu::test::hex;

namespace {

// Entry 05 with its codes written out; the expected bytes depend only on the number before the
// colon, since the single digit "5" gives the same bytes.
const QString Cmd05 = QStringLiteral("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)");
// These are the same bytes that CodesToChars makes from "27,112,0,128,128".
const QString PrinterKick = QStringLiteral("1B 70 00 80 80");

// The drawer's serial port, the raw printer and the status line, all recorded.
class DrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& d = devices::counterDevices();
        d.setDrawerSerial(&serial);
        d.setDisplaySerial(&display);
        // Printed jobs are stored as hex text so they can be compared with PrinterKick.
        d.setRawPrinter([this](const QByteArray& b) { printed << hex(b); });
        d.setStatusSink([this](const QString& s) { status << s; });
    }
    void TearDown() override
    {
        // The shared object must not keep pointers to members of a fixture that has been
        // destroyed, so everything is cleared here.
        auto& d = devices::counterDevices();
        d.setDrawerSerial(nullptr);
        d.setDisplaySerial(nullptr);
        d.setRawPrinter({});
        d.setStatusSink({});
    }

    test::TempProgramFolder folder;
    test::RecordingUi ui;
    FakeSerial serial;
    FakeSerial display;
    QStringList printed;
    QStringList status;
};

// calls is the fake port's log in call order: init with the port number and baud, then send, then
// reset.
struct SerialCase {
    const char* name;
    QString port, baud, command;
    QStringList calls;
};

TEST_F(DrawerTest, SerialPortsGetTheChosenBytes)
{
    // The port number is every digit after "COM", so COM10 and COM123 work, and the baud is passed
    // on unchanged. Empty text, "F", "00" and numbers outside 1..7 all fall back to entry 04. The
    // text after the colon never changes the bytes: "02:x" sends the full bytes of entry 02.
    const SerialCase cases[] = {
        {"entry 05 on COM3", "COM3", "9600", Cmd05, {"init 3 9600", "send 1B 70 00 3C FF", "reset"}},
        {"entry 01", "COM1", "4800", "01:chr(27)+'p'+chr(7)", {"init 1 4800", "send 1B 70 07", "reset"}},
        {"entry 02", "COM2", "1800", "02:x", {"init 2 1800", "send 1B 70 00 11 08", "reset"}},
        {"entry 03", "COM6", "19200", "03:x", {"init 6 19200", "send 1B 70 00 05 FF", "reset"}},
        {"entry 06", "COM1", "9600", "06:x", {"init 1 9600", "send 1B 70 00 3C F0", "reset"}},
        {"entry 07", "COM1", "9600", "07:x", {"init 1 9600", "send 1B 70 00 64 96", "reset"}},
        {"empty command as 04", "COM1", "9600", "", {"init 1 9600", "send 1B 70 00 32 C8", "reset"}},
        {"missing key F as 04", "COM1", "9600", "F", {"init 1 9600", "send 1B 70 00 32 C8", "reset"}},
        {"number outside 1..7 as 04", "COM1", "9600", "08:x", {"init 1 9600", "send 1B 70 00 32 C8", "reset"}},
        {"00 as 04", "COM1", "9600", "00", {"init 1 9600", "send 1B 70 00 32 C8", "reset"}},
        {"one digit", "COM1", "9600", "5", {"init 1 9600", "send 1B 70 00 3C FF", "reset"}},
        {"two-digit port", "COM10", "9600", "01", {"init 10 9600", "send 1B 70 07", "reset"}},
        {"three-digit port", "COM123", "9600", "01", {"init 123 9600", "send 1B 70 07", "reset"}},
    };
    for (const auto& c : cases) {
        serial.calls.clear();
        // The fields are port, baud, command and mode.
        OpenCashDrawer({c.port, c.baud, c.command, QStringLiteral("1")});
        EXPECT_EQ(serial.calls, c.calls) << c.name;
    }
    // The serial route touches only the drawer port.
    EXPECT_TRUE(display.calls.isEmpty());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(DrawerTest, PortThatDoesNotOpenGetsNothing)
{
    serial.initResult = false;
    OpenCashDrawer({QStringLiteral("COM4"), QStringLiteral("9600"), Cmd05, {}});
    // When init fails, neither send nor reset follows.
    EXPECT_EQ(serial.calls, QStringList{QStringLiteral("init 4 9600")});
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DrawerTest, ConversionErrorsSendNothing)
{
    struct Case {
        const char* name;
        QString port, baud, command;
    };
    // A choice that is numeric but not whole throws, whereas the whole number 08 only falls back
    // to entry 04. The choice is parsed on LPT too, and a COM port needs a digit.
    const Case cases[] = {
        {"baud not a number", "COM3", "F", Cmd05},
        {"empty baud", "COM3", "", Cmd05},
        {"choice numeric but not whole", "COM3", "9600", "1.:x"},
        {"choice of two points", "COM3", "9600", ".."},
        {"choice not whole on LPT", "LPT1", "9600", "1."},
        {"port without a digit", "COMX", "9600", Cmd05},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(OpenCashDrawer({c.port, c.baud, c.command, {}}), std::invalid_argument) << c.name;
    }
    // Every conversion error is raised before the port is initialised.
    EXPECT_TRUE(serial.calls.isEmpty());
    // The error carries a Chinese text for the error box.
    try {
        OpenCashDrawer({QStringLiteral("COM3"), QStringLiteral("abc"), Cmd05, {}});
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The message quotes the value that was rejected.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("“abc”不是有效的整数"));
    }
}

TEST_F(DrawerTest, PrinterRouteSendsTheSameBytesInBothModes)
{
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("F")}) {
        printed.clear();
        // The baud and command are not looked at on this route.
        OpenCashDrawer({QStringLiteral("打印机驱动"), QStringLiteral("x"), QStringLiteral("1."), mode});
        EXPECT_EQ(printed, QStringList{PrinterKick}) << mode.toStdString();
    }
    EXPECT_TRUE(serial.calls.isEmpty());

    printed.clear();
    KickDrawerByPrinter({{}, {}, {}, QStringLiteral("1")});
    EXPECT_EQ(printed, QStringList{PrinterKick});
}

TEST_F(DrawerTest, PrinterRouteIgnoresErrors)
{
    // An exception from the raw printer is swallowed, and no UI is shown.
    devices::counterDevices().setRawPrinter([](const QByteArray&) { throw std::runtime_error("no printer"); });
    EXPECT_NO_THROW(OpenCashDrawer({QStringLiteral("打印机驱动"), {}, {}, QStringLiteral("1")}));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DrawerTest, DefaultPrinterRouteHandsARawJobToLp)
{
    // With no raw printer set, the default path starts lp -o raw on a file that holds the bytes.
    devices::counterDevices().setRawPrinter({});
    KickDrawerByPrinter({{}, {}, {}, QStringLiteral("0")});
    ASSERT_EQ(ui.shown.size(), 1u);
    const auto& job = ui.shown[0];
    EXPECT_EQ(job.kind, test::Shown::Program);
    EXPECT_EQ(job.text, QStringLiteral("lp"));
    ASSERT_EQ(job.args.size(), 3);
    EXPECT_EQ(job.args[0], QStringLiteral("-o"));
    EXPECT_EQ(job.args[1], QStringLiteral("raw"));
    QFile file(job.args[2]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(hex(file.readAll()), PrinterKick);
    // The job file must give no read or write access to group or others.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

    // Each job has a file of its own; the one before is gone once the next is handed over.
    const QString first = job.args[2];
    KickDrawerByPrinter({{}, {}, {}, QStringLiteral("0")});
    ASSERT_EQ(ui.shown.size(), 2u);
    const QString second = ui.shown[1].args.value(2);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_FALSE(QFile::exists(first));
    // The last file is still there after the call, so the test removes it.
    QFile::remove(second);
}

TEST_F(DrawerTest, ParallelPortWritesTheBytesToItsDeviceFile)
{
    test::PseudoTerminal lpt;
    ASSERT_TRUE(lpt.ok());
    // An empty path given to setDevicePath later clears the override; the baud "F" does not matter
    // on LPT.
    devices::setDevicePath(QStringLiteral("LPT2"), lpt.slavePath());
    OpenCashDrawer({QStringLiteral("LPT2"), QStringLiteral("F"), QStringLiteral("03:x"), {}});
    devices::setDevicePath(QStringLiteral("LPT2"), {});
    EXPECT_EQ(hex(lpt.read(5)), QStringLiteral("1B 70 00 05 FF"));
    EXPECT_TRUE(serial.calls.isEmpty());
}

TEST_F(DrawerTest, APortNamingARegularFileIsRefusedAndTheFileKept)
{
    const QString mistake = folder.file(QStringLiteral("sales.txt"));
    {
        QFile f(mistake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    devices::setDevicePath(QStringLiteral("LPT1"), mistake);
    // A path that names a regular file is refused on LPT with an exception and on COM by init
    // returning false, and the file's contents survive both.
    EXPECT_THROW(OpenCashDrawer({QStringLiteral("LPT1"), {}, Cmd05, {}}), std::runtime_error);
    devices::setDevicePath(QStringLiteral("LPT1"), {});

    devices::setDevicePath(QStringLiteral("COM7"), mistake);
    devices::QtSerialPorts port;
    EXPECT_FALSE(port.init(7, 9600));
    devices::setDevicePath(QStringLiteral("COM7"), {});

    QFile f(mistake);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST_F(DrawerTest, ParallelPortThatCannotBeOpenedRaisesAnIoError)
{
    devices::setDevicePath(QStringLiteral("LPT1"), folder.file(QStringLiteral("missing/dir/lp0")));
    EXPECT_THROW(OpenCashDrawer({QStringLiteral("LPT1"), {}, Cmd05, {}}), std::runtime_error);
    devices::setDevicePath(QStringLiteral("LPT1"), {});
}

TEST_F(DrawerTest, ProgramPortStartsTheCommandLineWithoutAShell)
{
    OpenCashDrawer({QStringLiteral("指令"), QStringLiteral("F"),
                    QStringLiteral("/opt/kick/drawer --pulse 60 \"two words\"; rm -rf x"), {}});
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::Program);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("/opt/kick/drawer"));
    EXPECT_EQ(ui.shown[0].args, (QStringList{"--pulse", "60", "two words;", "rm", "-rf", "x"}));
    EXPECT_TRUE(serial.calls.isEmpty());
    EXPECT_TRUE(status.isEmpty());

    // A program that does not start says nothing.
    ui.clear();
    // A program that fails to start must produce neither a message nor a status line.
    ui.programStarts = false;
    EXPECT_NO_THROW(OpenCashDrawer({QStringLiteral("指令"), {}, QStringLiteral("kick"), {}}));
    EXPECT_EQ(ui.texts(), QStringList());
}

TEST_F(DrawerTest, UnknownPortSendsNothingAndSaysWhy)
{
    // An empty port and "F" (a missing key) are rejected in the same way as a name that is not
    // recognised.
    for (const QString& port : {QStringLiteral("F"), QString(), QStringLiteral("USB")}) {
        status.clear();
        OpenCashDrawer({port, QStringLiteral("9600"), QStringLiteral("/usr/bin/kick"), {}});
        ASSERT_EQ(status.size(), 1) << port.toStdString();
        EXPECT_TRUE(status[0].contains(QStringLiteral("钱箱端口“%1”无效").arg(port))) << status[0].toStdString();
    }
    EXPECT_TRUE(ui.shown.empty());  // no program started
    EXPECT_TRUE(serial.calls.isEmpty());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(DrawerTest, SettingsLoaderUsesTheCallersDefaultAndCanKeepTheMode)
{
    settings::write(settings::xsd::tcqx1, QStringLiteral("COM2"));
    settings::write(settings::xsd::tcqx3, Cmd05);
    settings::write(settings::xsd::tcqxFS, QStringLiteral("1"));

    DrawerSettings s;
    s.DrawerMode = QStringLiteral("0");
    // The baud key was never written, so the "F" the caller passes as the default comes back.
    // false leaves DrawerMode as it was.
    loadDrawerSettings(s, QStringLiteral("F"), false);
    EXPECT_EQ(s.DrawerPort, QStringLiteral("COM2"));
    EXPECT_EQ(s.DrawerBaud, QStringLiteral("F"));  // missing key
    EXPECT_EQ(s.DrawerCommand, Cmd05);
    EXPECT_EQ(s.DrawerMode, QStringLiteral("0"));   // kept

    // With true the mode is read from settings as well.
    loadDrawerSettings(s, QStringLiteral("F"), true);
    EXPECT_EQ(s.DrawerMode, QStringLiteral("1"));
}

TEST(CodesToChars, TurnsDecimalListsIntoBytes)
{
    struct Case {
        QString text;
        QString bytes;
    };
    // A first item that is not a number becomes a blank (20), and an empty string does the same.
    // Reading stops at the first empty item, and each value keeps its low eight bits: 256 gives
    // 00, and -1 and 511 give FF. At most eight bytes come out.
    const Case cases[] = {
        {"27,112,0,128,128", "1B 70 00 80 80"},
        {"27, 112,   0", "1B 70 00"},          // blanks after a comma
        {"x,112", "20 70"},                    // first value not a number: a blank
        {"", "20"},
        {"27,,112", "1B"},                     // ends at the first empty item
        {"27, ,112", "1B"},
        {"27,", "1B"},
        {"256,-1,511", "00 FF FF"},            // low eight bits
        {"1,2,3,4,5,6,7,8,9,10", "01 02 03 04 05 06 07 08"},  // at most seven after the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(CodesToChars(c.text)), c.bytes) << c.text.toStdString();

    // After the first item, text that is not a number throws, and so does a trailing blank; blanks
    // after a comma are accepted.
    EXPECT_THROW(CodesToChars(QStringLiteral("27,p")), std::invalid_argument);
    EXPECT_THROW(CodesToChars(QStringLiteral("27,112 ")), std::invalid_argument);
    // Items past the eighth are not read at all.
    EXPECT_NO_THROW(CodesToChars(QStringLiteral("1,2,3,4,5,6,7,8,x")));
}

// The real serial layer on a pseudo-terminal pair.
TEST(DrawerOnPseudoTerminal, BytesArriveOnTheConfiguredDevice)
{
    test::TempProgramFolder folder;
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    // The [devices] settings entry alone sends COM3 to the pseudo-terminal.
    settings::file().writeString(u"devices", u"COM3", pty.slavePath());

    OpenCashDrawer({QStringLiteral("COM3"), QStringLiteral("9600"), Cmd05, {}});
    EXPECT_EQ(hex(pty.read(5)), QStringLiteral("1B 70 00 3C FF"));
}

TEST(DrawerOnPseudoTerminal, ClosingTheDrawerPortLeavesTheDisplayPortOpen)
{
    test::TempProgramFolder folder;
    test::PseudoTerminal displayPty;
    test::PseudoTerminal drawerPty;
    ASSERT_TRUE(displayPty.ok() && drawerPty.ok());
    devices::setDevicePath(QStringLiteral("COM1"), displayPty.slavePath());
    devices::setDevicePath(QStringLiteral("COM2"), drawerPty.slavePath());

    auto& d = devices::counterDevices();
    // The display port stays open across the drawer kick on COM2, which shows that the two ports
    // are separate objects.
    ASSERT_TRUE(d.displaySerial().init(1, 2400));
    OpenCashDrawer({QStringLiteral("COM2"), QStringLiteral("9600"), QStringLiteral("07"), {}});
    EXPECT_EQ(hex(drawerPty.read(5)), QStringLiteral("1B 70 00 64 96"));

    d.displaySerial().send(QByteArray("\x1b\x51\x41", 3));
    EXPECT_EQ(hex(displayPty.read(3)), QStringLiteral("1B 51 41"));
    d.displaySerial().reset();
    devices::setDevicePath(QStringLiteral("COM1"), {});
    devices::setDevicePath(QStringLiteral("COM2"), {});
}

TEST(DevicePath, OverridesEnvironmentSettingsAndDefaults)
{
    test::TempProgramFolder folder;
    // The defaults map COMn to /dev/ttyS(n-1) and LPTn to /dev/lp(n-1); any other name has no
    // path.
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM6")), QStringLiteral("/dev/ttyS5"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("LPT2")), QStringLiteral("/dev/lp1"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("USB")), QString());

    settings::file().writeString(u"devices", u"COM3", QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));

    // The order of precedence is the setDevicePath override, then the LANXU_DEVICE_<port>
    // environment variable, then the settings entry, then the default.
    qputenv("LANXU_DEVICE_COM3", "/dev/pts/9");
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM3")), QStringLiteral("/dev/pts/9"));

    devices::setDevicePath(QStringLiteral("COM3"), QStringLiteral("/tmp/x"));
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM3")), QStringLiteral("/tmp/x"));
    devices::setDevicePath(QStringLiteral("COM3"), {});
    qunsetenv("LANXU_DEVICE_COM3");
    // With the override and the variable removed, the settings entry applies again.
    EXPECT_EQ(devices::devicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));
}

TEST(SerialPorts, PortThatCannotBeOpenedReportsFailure)
{
    test::TempProgramFolder folder;
    devices::setDevicePath(QStringLiteral("COM5"), folder.file(QStringLiteral("no-such-tty")));
    devices::QtSerialPorts port;
    EXPECT_FALSE(port.init(5, 9600));
    EXPECT_FALSE(port.isOpen());
    // Sending on a closed port does nothing and does not throw.
    EXPECT_NO_THROW(port.send(QByteArray("x")));  // closed: nothing happens
    // Port 0 never opens.
    EXPECT_FALSE(port.init(0, 9600));
    devices::setDevicePath(QStringLiteral("COM5"), {});
}

}  // namespace
