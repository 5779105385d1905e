/*
 * Checks what is sent to the customer display for each configured model. One model writes the
 * amount frame, plus a suffix that depends on the kind, without opening the port. The other model
 * first opens the port at 9600, and for totals and change it puts extra control bytes in front of
 * the frame. An unknown model sends nothing. The number parsed from DisplayPort is stored in the
 * login's DisplayPortNo, even for an unknown model. DisplayTest installs its own AppContext
 * through setApp and fake ports, and restores the previous context in TearDown.
 */
#include "session/app_context.h"
#include "devices/counter_devices.h"
#include "devices/customer_display.h"
#include "fake_serial.h"
#include "support/pseudo_terminal.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace lanxu;
using lanxu::test::FakeSerial;
using lanxu::test::hex;

namespace {

// "1B 51 41" + the amount text + "0D".
QString amountFrame(const char* amount)
{
    // The amount is hexed from its text, so the frame carries the characters exactly as
    // displayAmountText formats them.
    return QStringLiteral("1B 51 41 ") + hex(QByteArray(amount)) + QStringLiteral(" 0D");
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousApp = setApp(&context);
        devices::counterDevices().setDisplaySerial(&display);
        devices::counterDevices().setDrawerSerial(&drawer);
    }
    void TearDown() override
    {
        devices::counterDevices().setDisplaySerial(nullptr);
        devices::counterDevices().setDrawerSerial(nullptr);
        setApp(previousApp);
    }

    AppContext context;
    AppContext* previousApp = nullptr;
    FakeSerial display;
    FakeSerial drawer;
};

TEST_F(DisplayTest, FramesPerModelAndKind)
{
    struct Case {
        const char* name;
        QString model, port;
        int kind;
        double amount;
        QStringList calls;
        int portNo;
    };
    const QString lanposTotal = QStringLiteral("1B 0C 1B 73 02 01 1B 0C 1B 73 05 00 ");
    const QString lanposChange = QStringLiteral("1B 0C 1B 73 05 01 1B 0C 1B 73 02 00 ");
    // Kinds 2, 3 and 4 (total, payment and change) each get their own suffix or prefix, and any
    // other kind, such as 7, sends the bare frame.
    const Case cases[] = {
        {"DIY change", "DIY PD-LED8", "COM2", 4, 15.5, {"send " + amountFrame("15.50") + " 1B 73 34"}, 2},
        {"DIY total", "DIY PD-LED8", "COM1", 2, 128, {"send " + amountFrame("128.00") + " 1B 73 32"}, 1},
        {"DIY payment", "DIY PD-LED8", "COM1", 3, 12.5, {"send " + amountFrame("12.50") + " 1B 73 33"}, 1},
        {"DIY other kind", "DIY PD-LED8", "COM1", 7, -3.2, {"send " + amountFrame("-3.20")}, 1},
        {"DIY zero", "DIY PD-LED8", "COM1", 2, 0, {"send " + amountFrame("0.00") + " 1B 73 32"}, 1},
        {"LANPOS payment", "LANPOS IC-851", "COM2", 3, 10, {"init 2 9600", "send " + amountFrame("10.00")}, 2},
        {"LANPOS total", "LANPOS IC-851", "COM1", 2, 36.8,
         {"init 1 9600", "send " + lanposTotal + amountFrame("36.80")}, 1},
        {"LANPOS change", "LANPOS IC-851", "COM1", 4, 0.05,
         {"init 1 9600", "send " + lanposChange + amountFrame("0.05")}, 1},
        {"unknown model", "VFD-220", "COM1", 2, 5, {}, 1},
    };
    for (const auto& c : cases) {
        display.calls.clear();
        // DisplayPortNo is reset before each case, so each case shows it being set afresh.
        context.login().DisplayPortNo = 0;
        context.login().DisplayModel = c.model;
        context.login().DisplayPort = c.port;
        ShowOnCustomerDisplay(c.kind, c.amount);
        EXPECT_EQ(display.calls, c.calls) << c.name;
        EXPECT_EQ(context.login().DisplayPortNo, c.portNo) << c.name;
    }
    EXPECT_TRUE(drawer.calls.isEmpty());
}

TEST_F(DisplayTest, LanposSendsNothingWhenThePortDoesNotOpen)
{
    display.initResult = false;
    context.login().DisplayModel = QStringLiteral("LANPOS IC-851");
    context.login().DisplayPort = QStringLiteral("COM1");
    ShowOnCustomerDisplay(2, 10);
    // After a failed init, nothing is sent.
    EXPECT_EQ(display.calls, QStringList{QStringLiteral("init 1 9600")});
}

TEST_F(DisplayTest, NothingWithoutModelOrUsablePort)
{
    struct Case {
        QString model, port;
    };
    const Case cases[] = {
        {"DIY PD-LED8", "F"},     // missing key
        {"DIY PD-LED8", ""},
        {"", "COM1"},
        {"LANPOS IC-851", "COM"},
        {"LANPOS IC-851", "COM１"},  // a full-width digit is no port number
    };
    for (const auto& c : cases) {
        context.login().DisplayModel = c.model;
        context.login().DisplayPort = c.port;
        // A value that no case would parse shows that DisplayPortNo is left alone when nothing can
        // be shown.
        context.login().DisplayPortNo = 7;
        EXPECT_NO_THROW(ShowOnCustomerDisplay(2, 10));
        EXPECT_EQ(context.login().DisplayPortNo, 7) << c.port.toStdString();
    }
    EXPECT_TRUE(display.calls.isEmpty());
}

TEST(DisplayAmountText, TwoDecimalsRoundedHalfAwayFromZero)
{
    struct Case {
        double amount;
        const char* text;
    };
    // Rounding is decimal: 2.675 is stored as a double just below 2.675, yet it gives "2.68".
    // -0.004 gives "0.00" without a sign, and large amounts are written in full, without an
    // exponent.
    const Case cases[] = {
        {0, "0.00"},       {-0.0, "0.00"},    {15.5, "15.50"},   {-3.2, "-3.20"},
        {12, "12.00"},     {2.675, "2.68"},   {15.125, "15.13"}, {-15.125, "-15.13"},
        {9.995, "10.00"},  {99.999, "100.00"}, {0.004, "0.00"},  {-0.004, "0.00"},
        {1234567.891, "1234567.89"}, {123456789012.5, "123456789012.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayAmountText(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

TEST(DisplayOnPseudoTerminal, LanposFrameArrivesAt9600)
{
    test::TempProgramFolder folder;
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    devices::setDevicePath(QStringLiteral("COM2"), pty.slavePath());
    AppContext context;
    AppContext* previous = setApp(&context);
    context.login().DisplayModel = QStringLiteral("LANPOS IC-851");
    context.login().DisplayPort = QStringLiteral("COM2");

    // The first call opens COM2 at 9600 and leaves it open.
    ShowOnCustomerDisplay(3, 10);
    EXPECT_EQ(hex(pty.read(8)), amountFrame("10.00"));
    // The port stays open: a DIY frame now goes out on it without opening.
    context.login().DisplayModel = QStringLiteral("DIY PD-LED8");
    ShowOnCustomerDisplay(4, 1.5);
    EXPECT_EQ(hex(pty.read(10)), amountFrame("1.50") + QStringLiteral(" 1B 73 34"));

    // The port is closed before the override is removed so that later tests start with the display
    // closed.
    devices::counterDevices().displaySerial().reset();
    devices::setDevicePath(QStringLiteral("COM2"), {});
    setApp(previous);
}

}  // namespace
