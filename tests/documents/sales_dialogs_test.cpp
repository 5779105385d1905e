// The small windows of the sales counter: scale-label settings, serial weighing, checkout.
#include "base/settings.h"
#include "devices/customer_display.h"
#include "devices/serial_ports.h"
#include "documents/checkout_dialog.h"
#include "documents/scale_label_settings_window.h"
#include "documents/weighing_dialog.h"
#include "services/sales/scale_label.h"
#include "session/app_context.h"
#include "support/pseudo_terminal.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace lanxu::documents {
namespace {

// Expected amounts are built from text, so each comparison is between exact decimals and no binary
// floating-point rounding gets in the way.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Select-all and Backspace empty the box first, so the typed text replaces what was there instead
// of joining it. Keys are sent as real key events rather than through setText, so the box emits
// textEdited and reacts as it would to a clerk's typing.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Each test installs its own AppContext as the current application and works in a temporary
// program folder. ui_ records the messages and input boxes the dialogs show, and the tests compare
// against that record.
class SalesDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setApp returns the context it replaces. It is kept so that TearDown can restore it,
        // which stops a later test from seeing this test's login.
        previous_ = setApp(&ctx_);
    }
    void TearDown() override
    {
        setApp(previous_);
        // The checkout test maps COM1 to a pseudo terminal. Unmapping it here stops a later test
        // from writing to a device that is gone once that test ends.
        devices::setDevicePath(QStringLiteral("COM1"), QString());
    }

    // Declared first, so the program folder exists before the UI recorder and the context are
    // built, and outlives them.
    test::TempProgramFolder folder_;
    test::RecordingUi ui_;
    AppContext ctx_;
    AppContext* previous_ = nullptr;
};

TEST_F(SalesDialogs, ScaleLabelSettingsRefuseMalformedPositionsAndSaveForTheNextLookUp)
{
    // The window must show the stored positions when it opens, before anything is typed.
    settings::write(settings::CZ::BZ, QStringLiteral("22"));
    settings::write(settings::CZ::TM, QStringLiteral("3,5"));
    auto* w = new TBMDZC(nullptr);
    EXPECT_EQ(w->findChild<QLineEdit*>("CZ_BZ")->text(), "22");
    EXPECT_EQ(w->findChild<QLineEdit*>("CZ_TM")->text(), "3,5");

    // A quantity position given without a length is refused at the save, with one message that
    // names the quantity field.
    typeInto(w->findChild<QLineEdit*>("CZ_SL"), QStringLiteral("8"));
    QTest::mouseClick(w->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    ASSERT_EQ(ui_.texts().size(), 1);
    EXPECT_TRUE(ui_.texts().first().startsWith(QStringLiteral("商品数量位"))) << ui_.texts().first().toStdString();
    // "none" is only a fallback for a missing key. Getting it back proves the refused save wrote
    // no SL at all.
    EXPECT_EQ(settings::read(settings::CZ::SL, QStringLiteral("none")), QStringLiteral("none"));

    ui_.clear();
    typeInto(w->findChild<QLineEdit*>("CZ_SL"), QStringLiteral("8,5"));
    typeInto(w->findChild<QLineEdit*>("CZ_BZ"), QStringLiteral("23"));
    QTest::mouseClick(w->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{"保存成功！"});
    // The layout is read back from the settings, which proves the save reached them. With BZ now
    // 23, only codes starting with 23 match. In 2312345002319, positions 8 to 12 hold 00231, and
    // that comes back as the quantity 0.231.
    const sales::ScaleLabelLayout layout = sales::ScaleLabelLayout::fromSettings();
    EXPECT_TRUE(layout.matches(QStringLiteral("2312345002319")));
    EXPECT_FALSE(layout.matches(QStringLiteral("2212345002319")));
    EXPECT_EQ(*sales::readScaleLabel(QStringLiteral("2312345002319"), layout).quantity, D("0.231"));
    delete w;
}

// A document line that takes the weight.
struct Line : QWidget, WeighingTarget {
    // The goods name the weighing dialog shows. Clearing it makes openFor refuse to open the
    // dialog.
    QString name;
    std::optional<Decimal> weight;
    // An empty refusal means the line accepts a weight. Any other text is returned to the dialog
    // as the reason, and the weight is left unset.
    QString refusal;
    QString weighedGoodsName() const override { return name; }
    QString takeWeight(const QString& goods, const Decimal& w) override
    {
        // A reading meant for other goods is refused before refusal is even looked at, and weight
        // is not touched.
        if (goods != name)
            return QStringLiteral("other goods");
        if (refusal.isEmpty())
            weight = w;
        return refusal;
    }
};

TEST_F(SalesDialogs, WeighingTakesOneReadingFromTheScaleIntoTheLine)
{
    // The pseudo terminal plays the scale. The dialog opens its slave path as a serial port, and
    // bytes written to the terminal reach the dialog as the scale's output.
    test::PseudoTerminal scale;
    ASSERT_TRUE(scale.ok());
    auto line = std::make_unique<Line>();

    // With no goods name, openFor returns null and shows a message instead of a dialog.
    EXPECT_EQ(TXSDCZ::openFor(line.get(), line.get(), QStringLiteral("XSD")), nullptr);
    EXPECT_EQ(ui_.texts(), QStringList{"请先选择要称重的商品！"});

    line->name = QStringLiteral("散装大米");
    TXSDCZ* d = TXSDCZ::openFor(line.get(), line.get(), QStringLiteral("XSD"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLineEdit*>("Edit1")->text(), "散装大米");
    EXPECT_EQ(d->CallerTag, "XSD");
    // The terminal's path is added to the port list and selected, so Button2 opens that port and
    // no real device.
    d->ComboBox1->addItem(scale.slavePath());
    d->ComboBox1->setCurrentIndex(d->ComboBox1->count() - 1);

    // Button2 opens the selected port. While the port is open, btnSwitch carries the close
    // caption.
    QTest::mouseClick(d->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    ASSERT_TRUE(d->portOpen()) << ui_.texts().join('\n').toStdString();
    EXPECT_EQ(d->btnSwitch->text(), "关闭串口");
    // The reading arrives as two writes 100 ms apart. The dialog must join the parts before it
    // shows 0.1234 in Edit2.
    ASSERT_TRUE(scale.write("+01"));
    QTest::qWait(100);
    ASSERT_TRUE(scale.write("234"));
    QTRY_COMPARE(d->Edit2->text(), QStringLiteral("0.1234"));
    // One complete reading closes the port again, and the caption goes back to the open text.
    EXPECT_FALSE(d->portOpen()) << "one reading per start";
    EXPECT_EQ(d->btnSwitch->text(), "打开串口");

    // Button1 hands Edit2's value to takeWeight. The dialog hides only once the line has accepted
    // the weight.
    QTest::mouseClick(d->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    ASSERT_TRUE(line->weight.has_value());
    EXPECT_EQ(*line->weight, D("0.1234"));
    EXPECT_FALSE(d->isVisible());
    delete d;
}

TEST_F(SalesDialogs, WeighingRefusesWhatCannotBeAWeightOrHasNoLineLeft)
{
    auto line = std::make_unique<Line>();
    line->name = QStringLiteral("散装大米");
    TXSDCZ* d = TXSDCZ::openFor(line.get(), line.get(), QStringLiteral("XTD"));
    ASSERT_NE(d, nullptr);
    // A path with no device behind it, so the bad-baud case cannot open a port even if the baud
    // check let it through.
    d->ComboBox1->addItem(QStringLiteral("/dev/no-such-scale"));
    d->ComboBox1->setCurrentIndex(d->ComboBox1->count() - 1);

    // Nothing weighed.
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    // Button1 with an empty Edit2 asks the clerk to start weighing and leaves the line unweighed.
    EXPECT_EQ(ui_.texts(), QStringList{"请按开始称重进行称重！"});
    EXPECT_FALSE(line->weight);

    // A frame with the scale's own point gives no number.
    ui_.clear();
    d->show();
    // Comm1ReceiveData is called directly, so the frame is handled without any open port. Its text
    // "1.2.34" is shown as received, and only Button1 rejects it, with an error that quotes it.
    d->Comm1ReceiveData("=12.3456");
    EXPECT_EQ(d->Edit2->text(), "1.2.34");
    ui_.clear();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, test::Shown::Error);
    EXPECT_TRUE(ui_.shown[0].text.contains("1.2.34"));
    EXPECT_FALSE(line->weight);

    // A bad baud rate.
    ui_.clear();
    // "96OO" ends in two letters O, not zeros, so the baud rate is not a number and Button2
    // refuses to open the port.
    d->ComboBox2->setCurrentText(QStringLiteral("96OO"));
    QTest::mouseClick(d->Button2, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{"波特率设定有误\n 请重新输入"});
    EXPECT_FALSE(d->portOpen());

    // The document window closed while the dialog stayed open: the weight is dropped.
    d->Comm1ReceiveData("+00500");
    // The line is destroyed while the dialog still holds a reading of 0.05. Button1 must report
    // the closed document window rather than deliver the weight.
    line.reset();
    ui_.clear();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{"称重的单据窗口已关闭，重量没有写入！"});
    delete d;
}

// The sale a checkout pays.
struct Sale : CheckoutTarget {
    // balance is what memberBalance reports to the checkout. confirmed collects every
    // confirmPayments call, so a test can count confirmations and read each field paid.
    Decimal balance;
    std::vector<sales::Payments> confirmed;
    Decimal memberBalance() const override { return balance; }
    void confirmPayments(const sales::Payments& p) override { confirmed.push_back(p); }
};

TEST_F(SalesDialogs, CheckoutShowsDueCashAndChangeOnThePoleDisplay)
{
    // The terminal plays the pole display on COM1. The login names the display model and port, so
    // the checkout sends its frames there.
    test::PseudoTerminal display;
    ASSERT_TRUE(display.ok());
    devices::setDevicePath(QStringLiteral("COM1"), display.slavePath());
    ctx_.login().DisplayModel = QStringLiteral("DIY PD-LED8");
    ctx_.login().DisplayPort = QStringLiteral("COM1");

    Sale sale;
    // A checkout with 100 due: the cash box starts with the whole amount, and the change box Edit5
    // starts at 0.00.
    TXSDJZ d(nullptr, D("100"), &sale);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // QTRY_VERIFY waits, because the cash choice is checked only after the dialog has opened.
    QTRY_VERIFY(d.RadioButton1->isChecked());
    EXPECT_EQ(d.Edit1->text(), "100.00");
    EXPECT_TRUE(d.Edit1->isEnabled());
    EXPECT_FALSE(d.Edit2->isEnabled());
    EXPECT_EQ(d.Edit5->text(), "0.00");
    EXPECT_TRUE(ui_.texts().isEmpty()) << ui_.texts().join('\n').toStdString();
    QTRY_VERIFY(!d.Timer1->isActive());  // the total goes out 100 ms after opening
    // customerDisplayFrame builds the bytes expected for the given model, frame kind and amount.
    // The first frame must carry the 100 due.
    const QByteArray total = customerDisplayFrame(QStringLiteral("DIY PD-LED8"), 2, 100);
    EXPECT_EQ(display.read(total.size(), 2000).toHex(' '), total.toHex(' '));

    // Typing 150 against 100 due makes the change 50.00 at once, and the display receives a frame
    // carrying 150.
    typeInto(d.Edit1, QStringLiteral("150"));
    EXPECT_EQ(d.Edit5->text(), "50.00");
    const QByteArray paid = customerDisplayFrame(QStringLiteral("DIY PD-LED8"), 3, 150);
    // endsWith is used because each keystroke can send a frame of its own, and only the last one
    // carries the whole 150.
    EXPECT_TRUE(display.readAvailable().endsWith(paid));
    // Edit3 is disabled while paying in cash. It is enabled here only so that it can take the
    // focus away from Edit1.
    d.Edit3->setEnabled(true);
    d.Edit3->setFocus();  // leaving the cash box shows the change
    const QByteArray change = customerDisplayFrame(QStringLiteral("DIY PD-LED8"), 4, 50);
    EXPECT_EQ(display.read(change.size(), 2000).toHex(' '), change.toHex(' '));
    // Leaving the cash box formats it to two decimals.
    EXPECT_EQ(d.Edit1->text(), "150.00");

    // F5 confirms with SS set to the cash 150, ZL to the change 150 − 100 = 50, and SK to the
    // amount due, 100.
    QTest::keyClick(&d, Qt::Key_F5);
    ASSERT_EQ(sale.confirmed.size(), 1u);
    EXPECT_EQ(sale.confirmed[0].SS, D("150"));
    EXPECT_EQ(sale.confirmed[0].ZL, D("50"));
    EXPECT_EQ(sale.confirmed[0].SK, D("100"));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(SalesDialogs, CheckoutRefusesShortPaymentAndStoredValueAboveTheBalance)
{
    Sale sale;
    // Stored value of 80 against 100 due, so paying the whole amount from it must fail.
    sale.balance = D("80");
    TXSDJZ d(nullptr, D("100"), &sale);
    d.show();
    QTRY_VERIFY(d.RadioButton1->isChecked());

    // F2 moves the whole amount due into the stored-value box Edit2 and empties the cash box.
    QTest::keyClick(&d, Qt::Key_F2);
    EXPECT_EQ(d.Edit2->text(), "100.00");
    EXPECT_EQ(d.Edit1->text(), "0.00");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{"当前客户充值金额余额不足已支付！"});

    ui_.clear();
    // F1 returns to cash. 99.9 is 0.1 short of the 100 due.
    QTest::keyClick(&d, Qt::Key_F1);
    typeInto(d.Edit1, QStringLiteral("99.9"));
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{"付款金额不能小于应付金额！"});
    EXPECT_TRUE(sale.confirmed.empty());

    // Cash 0.70 and mobile 0.10 cover 0.80 exactly.
    TXSDJZ small(nullptr, D("0.80"), &sale);
    // Cash 0.70 plus mobile 0.10 makes exactly 0.80, so the change is 0.00 and F5 is allowed.
    small.show();
    QTRY_VERIFY(small.RadioButton1->isChecked());
    typeInto(small.Edit1, QStringLiteral("0.70"));
    // After F8 the cash box is disabled with its 0.70 kept. Edit3 is enabled by hand so that the
    // mobile part can be typed.
    QTest::keyClick(&small, Qt::Key_F8);
    EXPECT_FALSE(small.Edit1->isEnabled());
    small.Edit3->setEnabled(true);
    typeInto(small.Edit3, QStringLiteral("0.10"));
    EXPECT_EQ(small.Edit5->text(), "0.00");
    QTest::keyClick(&small, Qt::Key_F5);
    ASSERT_EQ(sale.confirmed.size(), 1u);
    EXPECT_EQ(sale.confirmed[0].SS, D("0.7"));
    EXPECT_EQ(sale.confirmed[0].SS_SK, D("0.1"));
    // A second F5 on the closed dialog confirms nothing more.
    QTest::keyClick(&small, Qt::Key_F5);
    // F5 has already confirmed and closed the dialog, so a second key on it must add no
    // confirmation.
    EXPECT_EQ(sale.confirmed.size(), 1u);
}

// A refused amount leaves its box ready to be typed over: what the clerk types next, with no
// pause and no click, replaces it instead of joining it.
TEST_F(SalesDialogs, CheckoutRefusalLeavesTheAmountToTypeOver)
{
    // Each case picks a payment kind with a key, types an amount that is refused, then types
    // another at once. paid names the Payments field that must end up holding the retyped amount.
    struct Case {
        const char* name;
        Qt::Key kindKey;
        const char* balance;
        const char* due;
        const char* refusedText;
        const char* refusal;
        const char* retyped;
        Decimal sales::Payments::*paid;
    };
    const Case cases[] = {
        {"cash short", Qt::Key_F1, "0", "100", "99.9", "付款金额不能小于应付金额！", "120", &sales::Payments::SS},
        {"stored value short", Qt::Key_F2, "150", "100", "50", "付款金额不能小于应付金额！", "100",
         &sales::Payments::SS_CZ},
        {"stored value above the balance", Qt::Key_F2, "80", "50", "90", "当前客户充值金额余额不足已支付！", "50",
         &sales::Payments::SS_CZ},
        {"mobile short", Qt::Key_F3, "0", "100", "10", "付款金额不能小于应付金额！", "100", &sales::Payments::SS_SK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.clear();
        Sale sale;
        sale.balance = D(c.balance);
        TXSDJZ d(nullptr, D(c.due), &sale);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTRY_VERIFY(d.RadioButton1->isChecked());
        // Keys go where the focus is, as the clerk's do.
        auto keys = [&](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
        // Every key goes to whatever widget holds the focus, so the test follows the focus the
        // dialog moves itself.
        QTest::keyClick(QApplication::focusWidget(), c.kindKey);
        keys(QString::fromUtf8(c.refusedText));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        EXPECT_EQ(ui_.texts(), QStringList{QString::fromUtf8(c.refusal)});
        ASSERT_TRUE(sale.confirmed.empty());

        // Nothing is selected or cleared here. The retyped digits replace the refused amount only
        // if the refusal left it selected, otherwise for example "99.9" and "120" would run
        // together.
        keys(QString::fromUtf8(c.retyped));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        ASSERT_EQ(sale.confirmed.size(), 1u) << ui_.texts().join('\n').toStdString();
        // Both the chosen field and the total paid() must equal the retyped amount, which shows
        // that no other payment kind took a share of it.
        EXPECT_EQ(sale.confirmed[0].*c.paid, D(c.retyped));
        EXPECT_EQ(sale.confirmed[0].paid(), D(c.retyped));
    }
}

TEST_F(SalesDialogs, CheckoutWithEverythingOwing)
{
    Sale sale;
    TXSDJZ d(nullptr, D("100"), &sale);
    d.show();
    QTRY_VERIFY(d.RadioButton1->isChecked());
    // F6 puts the whole 100 on credit in edit6. The confirmation then has QK 100 and nothing in SS
    // or SK.
    QTest::keyClick(&d, Qt::Key_F6);
    EXPECT_EQ(d.edit6->text(), "100.00");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(sale.confirmed.size(), 1u);
    EXPECT_EQ(sale.confirmed[0].QK, D("100"));
    EXPECT_EQ(sale.confirmed[0].SS, D("0"));
    EXPECT_EQ(sale.confirmed[0].SK, D("0"));
}

}  // namespace
}  // namespace lanxu::documents
