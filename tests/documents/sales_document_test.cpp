// The sales document window through its controls: member look-up, line entry, modes, save,
// checkout and approval.

#include "base/settings.h"
#include "documents/checkout_dialog.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "services/caller_tags.h"
#include "services/number_format.h"
#include "support/document_window_test.h"
#include "support/pseudo_terminal.h"
#include "support/recording_print_output.h"
#include "devices/customer_display.h"
#include "devices/serial_ports.h"
#include "devices/counter_devices.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;

namespace {

// The fixture sets up a shop whose default member is 0001. It has four members, three goods and
// stock rows for G1 and G2 in store 01, and it replaces the member picker with a scripted one.
class SalesWindowTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        // If setUpShop returns false, SetUp stops before the picker is replaced. TearDown
        // therefore restores the picker only for a test that was not skipped.
        if (!setUpShop("QX-10,12,14,16,17,18,", true))
            return;
        // MR_KH makes 0001 the member of each new sale. The tests then expect its code, its name,
        // its level 3 and its balance of 50.00 to appear.
        db().execute("UPDATE BM_GSXX SET MR_KH = '0001', XJF = 10");
        // The member table is emptied so that only the four members below exist. The look-up cases
        // depend on that: "13" appears in exactly two phone numbers, and "150" in one.
        db().execute("DELETE FROM BM_KH");
        //         code    name     phone          grade     discount balance
        addMember("0001", "王一", "13800000001", "售价三", "0.9", "50");
        // 0002 has the grade 原价, which puts a sale at level 0, and a discount of 0.95. 0003 has no
        // grade, so the level it finds is kept.
        addMember("0002", "李二", "13900000002", "原价", "0.95", "0");
        addMember("0003", "赵三", "15000000003", "", "1", "0");
        // A null discount is stored as SQL NULL, not as 0.
        addMember("999", "散客", "", "原价", nullptr, "0");
        //       code     name    LSJ     SJ3     JJ   TDZ    JFGZ
        addGoods("G1", "可乐", "3.33", "3.00", "2", true, "5");
        // G2 is not discountable and has no points rule, so its TJF is false.
        addGoods("G2", "大米", "100.50", "100.50", "60", false, "");
        addGoods("12345", "散称苹果", "10", "10", "6", true, "");
        // G1 starts with 10 units worth 20, at 2 each, and G2 with 5 units worth 300. The approval
        // tests compare later stock against these values.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 20, 2)");
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G2', ' ', 5, 300, 60)");
        // The picker records each call as "tag|filter text". With no pickerAnswer it acts as a
        // cancelled picker and returns false. Otherwise it hands the chosen code and its stored
        // name back to the open sales window.
        previousPicker = setPickerShow(QStringLiteral("Txzkh"), [this](const PickerCall& call) {
            pickerCalls << call.tag + "|" + call.filterText;
            if (pickerAnswer.isEmpty())
                return false;
            const QVariant name = db().scalar("SELECT MC FROM BM_KH WHERE BM = ?", {pickerAnswer});
            Txsd::existing()->memberHandedBack(pickerAnswer, name.toString());
            return true;
        });
    }
    void TearDown() override
    {
        // previousPicker was never set when SetUp stopped early, so restoring it then would
        // install an empty picker.
        if (!IsSkipped())
            setPickerShow(QStringLiteral("Txzkh"), previousPicker);
        DocumentWindowTest::TearDown();
    }
    void addMember(const char* code, const char* name, const char* phone, const char* grade, const char* discount,
                   const char* balance)
    {
        // The running balances start at 0, so a test can read LJXF, ZJF or ZHQK after an approval
        // as exactly what that approval added.
        db().execute("INSERT INTO BM_KH (BM, MC, DH, CKBM, JG, ZK, ZHYE, ZHQK, LJXF, ZJF, SYJF) "
                     "VALUES (?, ?, ?, '01', ?, ?, ?, 0, 0, 0, 0)",
                     {code, name, phone, grade, discount ? dec(discount) : QVariant(), dec(balance)});
    }
    void addGoods(const char* code, const char* name, const char* lsj, const char* sj3, const char* jj,
                  bool discountable, const char* rule)
    {
        // TJF is true exactly when the points rule is non-empty, so G1 earns points and G2 and
        // 12345 do not.
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, SJ3, JJ, TDZ, TJF, JFGZ, LB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '01')",
                     {code, name, dec(lsj), dec(sj3), dec(jj), discountable, QString(rule).size() > 0, rule});
    }
    Txsd* open() { return DocumentWindowTest::open<Txsd>(); }
    // The code is selected first so the typed text replaces it. Tab then leaves the box, and
    // leaving is what starts the look-up.
    static void leaveMemberBox(QWidget* w, const char* text)
    {
        QLineEdit* code = edit(w, "KHBM");
        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, QString::fromUtf8(text));
        QTest::keyClick(code, Qt::Key_Tab);
    }
    // Opens the checkout and confirms it after 'pay' has filled the payment boxes.
    void checkout(Txsd* w, const std::function<void(TXSDJZ*)>& pay)
    {
        // The single-shot timer fires inside the modal loop that the click opens. If no TXSDJZ is
        // the active modal widget, seen stays false and the test fails.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            pay(dialog);
            dialog->BitBtn1Click();
            // If BitBtn1Click refused the payment, the dialog is still open. Rejecting it ends the
            // modal loop so that click returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        click(w, "BitBtn2");
        EXPECT_TRUE(seen) << "the checkout dialog did not open";
        // The checkout took the activation, so the window is made active again before the next
        // keys are sent to it.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    QString stock(const char* goods)
    {
        // Returns the stored quantity, value and JCSL of the goods in store 01, normalized, as
        // "KCSL KCJE JCSL", or "missing" if there is no row.
        QSqlQuery q = db().exec("SELECT KCSL, KCJE, JCSL FROM KC_KCDTB WHERE SPBM = ? AND CKBM = '01'", {goods});
        if (!q.next())
            return "missing";
        return Decimal::fromVariant(q.value(0), 4).normalized().toString() + " " +
               Decimal::fromVariant(q.value(1), 4).normalized().toString() + " " +
               Decimal::fromVariant(q.value(2), 4).normalized().toString();
    }

    PickerShow previousPicker;
    QStringList pickerCalls;
    QString pickerAnswer;
};

TEST_P(SalesWindowTest, AClerkSellsToTheDefaultMemberAndChecksOutInCash)
{
    Txsd* w = open();
    // SpeedButton2 starts a new sale with the next free number and the default member.
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100001");
    EXPECT_EQ(edit(w, "KHBM")->text(), "0001");
    EXPECT_EQ(edit(w, "KHMC")->text(), "王一");
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentText(), "3") << "售价三";
    EXPECT_EQ(edit(w, "E_zhye")->text(), "50.00");
    EXPECT_EQ(edit(w, "DBEdit3")->text(), "10:30");

    // A dialog that closed without giving the focus back: typing makes the entry box active again.
    QLineEdit* entry = edit(w, "TXMXZ");
    // The focus-out is sent by hand, so the box believes it lost the focus while keys still reach
    // it, as they do after a dialog closes without handing the focus back.
    entry->setFocus();
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(entry, &lost);
    QTest::keyClicks(entry, "G1");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(doc.lines().rowCount(), 1);
    // Level price SJ3 3.00 at the member discount 0.9; cost from the stock row.
    EXPECT_EQ(doc.lines().decimal(0, u"ZQDJ"), d("3"));
    // At 0001's discount, DJ = 3.00 × 0.9 = 2.70. ML = 2.70 − 2 (cost from the stock row) = 0.70,
    // and MXJF = 2.70 / 5 (rule 5) = 0.54.
    EXPECT_EQ(doc.lines().decimal(0, u"ZK"), d("0.9"));
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.7"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("2.7"));
    EXPECT_EQ(doc.lines().decimal(0, u"ML"), d("0.7"));
    EXPECT_EQ(doc.lines().decimal(0, u"MXJF"), d("0.54"));
    EXPECT_EQ(doc.lines().value(0, u"DJXH").toInt(), 1);
    // "+2" adds two to the last line, giving SL 3. YS is 3 × 2.70 = 8.10, and JF shows whole
    // points: 8.10 / 5 = 1.62 is shown as 1.
    enter(w, "+2");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("3"));
    EXPECT_EQ(edit(w, "YS")->text(), "8.10");
    EXPECT_EQ(edit(w, "JF")->text(), "1");

    ui.clear();
    // setText does not emit textEdited, so the signal is emitted by hand to update the change as
    // typing would.
    checkout(w, [](TXSDJZ* dialog) {
        dialog->RadioButton1->setChecked(true);
        dialog->Edit1->setText("10");
        dialog->Edit1->textEdited("10");
    });
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    // Three units at cost 2 leave the stock: 10 − 3 = 7 units and 20 − 6 = 14 in value.
    EXPECT_EQ(stock("G1"), "7 14 0");
    QSqlQuery h = db().exec("SELECT SS, ZL, SK, QK, MS, SH, JF FROM XSD_ZB WHERE ID = '2024031500100001'");
    ASSERT_TRUE(h.next());
    // The header holds SS, the cash 10; ZL, the change 10 − 8.10 = 1.90; SK, the amount due 8.10;
    // and QK 0. The member's LJXF grows by 8.10.
    EXPECT_EQ(Decimal::fromVariant(h.value(0), 2), d("10"));
    EXPECT_EQ(Decimal::fromVariant(h.value(1), 2), d("1.9"));
    EXPECT_EQ(Decimal::fromVariant(h.value(2), 2), d("8.1"));
    EXPECT_EQ(Decimal::fromVariant(h.value(3), 2), d("0"));
    EXPECT_EQ(h.value(4).toInt(), 1);
    EXPECT_EQ(h.value(5).toString(), "T");
    EXPECT_EQ(Decimal::fromVariant(h.value(6), 2), d("1"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LJXF FROM BM_KH WHERE BM = '0001'"), 2), d("8.1"));

    // An approved sale cannot change through any control.
    for (const char* name : {"BitBtn2", "TJEML", "RadioButton2", "TTJKH", "khxz", "BitBtn1", "Button4"})
        EXPECT_FALSE(w->findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
    // The entry box is disabled as well. Of the approval buttons only cancel-approval stays
    // usable, and the approve button is hidden.
    EXPECT_FALSE(edit(w, "TXMXZ")->isEnabled());
    EXPECT_TRUE(w->findChild<QAbstractButton*>("BitBtn_fsh")->isEnabled());
    EXPECT_FALSE(w->findChild<QAbstractButton*>("BitBtn_sh")->isVisible());

    ui.clear();
    // Cancelling the approval returns the three units to 10 20 and makes the checkout button
    // usable again.
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stock("G1"), "10 20 0");
    EXPECT_TRUE(w->findChild<QAbstractButton*>("BitBtn2")->isEnabled());
}

TEST_P(SalesWindowTest, MemberLookUpSearchesFiveColumnsAndThePickerDecidesAmongSeveral)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    // "13" is in two phone numbers: the picker opens with it, the code box emptied first.
    pickerAnswer = "0002";
    // "13" matches the phone numbers of 0001 and 0002. The picker is called with the tag TXSD and
    // the typed filter, and pickerAnswer chooses 0002.
    leaveMemberBox(w, "13");
    EXPECT_EQ(pickerCalls, QStringList{"TXSD|13"});
    EXPECT_EQ(edit(w, "KHBM")->text(), "0002");
    EXPECT_EQ(edit(w, "KHMC")->text(), "李二");
    // 0002's grade 原价 puts the sale at level 0 and its discount is 0.95.
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentText(), "0") << "原价 of the member chosen";
    EXPECT_EQ(w->memberDiscount(), d("0.95"));

    // One match is taken at once.
    pickerCalls.clear();
    // "150" appears only in 0003's phone number, so no picker is shown.
    leaveMemberBox(w, "150");
    EXPECT_TRUE(pickerCalls.isEmpty());
    EXPECT_EQ(edit(w, "KHBM")->text(), "0003");

    // No match: message, both boxes emptied.
    ui.clear();
    // No member matches, so a message is shown and both the code box and the name box are emptied.
    leaveMemberBox(w, "NOBODY");
    EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"});
    EXPECT_TRUE(edit(w, "KHBM")->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHMC")->text().isEmpty());

    // "999" is exact, unlocks the name box and prices at level 0; its points are 0.
    leaveMemberBox(w, "999");
    // For 999 the name box stays usable and editable. At level 0, G1 sells at its retail price
    // 3.33 and earns no points.
    EXPECT_EQ(edit(w, "KHMC")->text(), "散客");
    EXPECT_TRUE(edit(w, "KHMC")->isEnabled());
    EXPECT_FALSE(edit(w, "KHMC")->isReadOnly());
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentText(), "0");
    enter(w, "G1");
    EXPECT_EQ(w->document().lines().decimal(0, u"ZQDJ"), d("3.33"));
    EXPECT_EQ(edit(w, "JF")->text(), "0");
}

TEST_P(SalesWindowTest, ChangingTheMemberRepricesLinesAndKeepsALowerTypedDiscountOnlyWhenTheBoxIsLeft)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");  // discount 1, no level of its own: level 3 stays
    enter(w, "G1");
    enter(w, "G2");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 2);
    // A typed discount on the non-discountable line is refused.
    auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
    // Edits go through the grid's model, as a typed cell would. Row 1 (G2) is not discountable, so
    // setData returns false, shows a message and ZK stays 1.
    auto* model = grid->gridModel();
    const int zk = grid->columnOfField(u"ZK");
    ui.clear();
    EXPECT_FALSE(model->setData(model->index(1, zk), QStringLiteral("0.5")));
    EXPECT_EQ(ui.texts(), QStringList{"该商品不允许打折！"});
    EXPECT_EQ(doc.lines().decimal(1, u"ZK"), d("1"));
    // G1 takes the discount 0.8: DJ = 3 × 0.8 = 2.4.
    EXPECT_TRUE(model->setData(model->index(0, zk), QStringLiteral("0.8")));
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.4"));

    leaveMemberBox(w, "0002");  // 0.95, 原价
    // 0002 moves ZQDJ to the retail price 3.33. The typed 0.8 is lower than 0.95, so it stays, and
    // DJ is not recomputed from the new ZQDJ.
    EXPECT_EQ(doc.lines().decimal(0, u"ZQDJ"), d("3.33"));
    EXPECT_EQ(doc.lines().decimal(0, u"ZK"), d("0.8")) << "a lower typed discount stays";
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.4")) << "a new ZQDJ alone does not recompute";
    EXPECT_EQ(doc.lines().decimal(1, u"ZK"), d("1"));

    pickerAnswer = "0001";  // 0.9, 售价三
    // A member chosen in the picker sets that member's discount 0.9 even over the lower 0.8: DJ =
    // 3 × 0.9 = 2.7. G2 stays undiscounted at 100.5.
    click(w, "khxz");
    EXPECT_EQ(doc.lines().decimal(0, u"ZQDJ"), d("3"));
    EXPECT_EQ(doc.lines().decimal(0, u"ZK"), d("0.9")) << "the picker sets the member's discount";
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.7"));
    EXPECT_EQ(doc.lines().decimal(1, u"ZK"), d("1"));
    EXPECT_EQ(doc.lines().decimal(1, u"DJ"), d("100.5"));
}

// Leaving the member box looks the member up again, edited or not: a price level chosen by hand
// gives way to the member's own, and a sale prices the lines entered afterwards at it (a return
// prices every line at the retail price).
TEST_P(SalesWindowTest, LeavingTheMemberBoxLooksTheMemberUpAgain)
{
    struct Case {
        const char* window;
        std::function<GoodsDocumentWindow*()> open;
        const char* price;
    };
    // G1 after the look-up: the sale prices it at level 3 (3), while the return prices it at
    // retail (3.33).
    const Case cases[] = {
        {"sales", [this] { return DocumentWindowTest::open<Txsd>(); }, "3"},
        {"sales return", [this] { return DocumentWindowTest::open<Txtd>(); }, "3.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        GoodsDocumentWindow* w = c.open();
        click(w, "SpeedButton2");
        auto* level = w->findChild<QComboBox*>("ComboBox1");
        ASSERT_EQ(level->currentText(), "3") << "售价三 of the default member";
        level->setFocus();
        // End picks the last level, 5.
        QTest::keyClick(level, Qt::Key_End);
        ASSERT_EQ(level->currentText(), "5") << "chosen by hand";
        QLineEdit* code = edit(w, "KHBM");
        // Tab without typing leaves the unchanged code, which is looked up again and brings the
        // level back to 0001's 3.
        code->setFocus();
        QTest::keyClick(code, Qt::Key_Tab);
        EXPECT_EQ(level->currentText(), "3");
        enter(w, "G1");
        ASSERT_EQ(w->document().lines().rowCount(), 1);
        EXPECT_EQ(w->document().lines().decimal(0, u"ZQDJ"), d(c.price));
        // The window list is cleared so that the next case opens its own window.
        windows.clear();
    }
}

// Most shops fill only some level prices: a goods without the price of the sale's level sells at
// its retail price, whether the level comes from the member, from the clerk or re-prices the
// lines already entered.
TEST_P(SalesWindowTest, AnEmptyLevelPriceSellsAtTheRetailPrice)
{
    // GL has every level price filled: retail 10, levels 1 to 5 at 9 down to 5.
    db().execute("INSERT INTO BM_SP (BM, MC, LSJ, SJ1, SJ2, SJ3, SJ4, SJ5, JJ, TDZ, TJF, LB) "
                 "VALUES ('GL', '全价', 10, 9, 8, 7, 6, 5, 4, ?, ?, '01')",
                 {true, false});
    // GE has only its retail price 10, so every level must sell it at 10.
    db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, TDZ, TJF, LB) VALUES ('GE', '零售', 10, 4, ?, ?, '01')",
                 {true, false});
    const char* grades[] = {"原价", "售价一", "售价二", "售价三", "售价四", "售价五"};
    // Members L0 to L5 each carry one grade and discount 1, so a member's level can be chosen by
    // code.
    for (int level = 0; level < 6; ++level)
        addMember(QStringLiteral("L%1").arg(level).toLatin1().constData(), "级", "", grades[level], "1", "0");
    const char* levelPrices[] = {"10", "9", "8", "7", "6", "5"};
    // The level is chosen by hand in the combo box in one pass and through a member in the other.
    for (const bool byHand : {false, true}) {
        for (int level = 0; level < 6; ++level) {
            SCOPED_TRACE(std::string(byHand ? "chosen by hand, level " : "member's level ") + std::to_string(level));
            Txsd* w = open();
            click(w, "SpeedButton2");
            GoodsDocument& doc = w->document();
            auto* box = w->findChild<QComboBox*>("ComboBox1");
            // The first GL and GE lines are entered at level 3.
            leaveMemberBox(w, "0003");  // a member without a grade: the level stays 3
            enter(w, "GL");
            enter(w, "GE");
            if (byHand) {
                box->setFocus();
                // Home goes to level 0, then each Down adds one level.
                QTest::keyClick(box, Qt::Key_Home);
                for (int i = 0; i < level; ++i)
                    QTest::keyClick(box, Qt::Key_Down);
            } else {
                leaveMemberBox(w, QStringLiteral("L%1").arg(level).toLatin1().constData());
            }
            ASSERT_EQ(box->currentText(), QString::number(level));
            enter(w, "GL");
            enter(w, "GE");
            ASSERT_EQ(doc.lines().rowCount(), 4);
            const QString number = doc.number();
            ui.clear();
            click(w, "SpeedButton1");
            ASSERT_EQ(ui.texts(), QStringList{"保存成功！"});
            QSqlQuery q = db().exec("SELECT SPBM, ZQDJ, JE FROM XSD_MX WHERE ID = ? ORDER BY DJXH", {number});
            QStringList stored;
            while (q.next())
                stored << q.value(0).toString() + " " + Decimal::fromVariant(q.value(1), 2).normalized().toString() +
                              " " + Decimal::fromVariant(q.value(2), 2).normalized().toString();
            // The first two lines were entered at level 3; a member's level re-prices their ZQDJ.
            const QString first = byHand ? QStringLiteral("7") : QString::fromLatin1(levelPrices[level]);
            // Worked example for level 1 set by a member: "GL 9 7 | GE 10 10 | GL 9 9 | GE 10 10".
            // ZQDJ of the first GL is repriced to 9, while its JE keeps the level 3 amount of 7.
            // Set by hand, the first GL stays "GL 7 7".
            const QStringList expected{"GL " + first + " 7", "GE 10 10",
                                       QStringLiteral("GL %1 %1").arg(QString::fromLatin1(levelPrices[level])),
                                       "GE 10 10"};
            EXPECT_EQ(stored.join(" | ").toStdString(), expected.join(" | ").toStdString());
            windows.clear();
        }
    }
}

// With the member first ("开单后刷卡选择客户"), 新增 (button or F1) puts the focus into the
// member box with the default member's code selected: a card's code typed at once replaces it.
TEST_P(SalesWindowTest, WithTheMemberFirstASwipeAfterNewReplacesTheDefaultMember)
{
    // With KH_SK set to T, the member comes first in each new sale.
    settings::write(settings::xsd::KH_SK, QStringLiteral("T"));
    for (const char* how : {"新增", "F1"}) {
        SCOPED_TRACE(how);
        Txsd* w = open();
        // On the F1 path one sale is saved first, and F1 from the focused widget opens the next
        // one.
        if (QLatin1String(how) == QLatin1String("F1")) {
            click(w, "SpeedButton2");
            enter(w, "G1");
            click(w, "SpeedButton1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        } else {
            click(w, "SpeedButton2");
        }
        ASSERT_EQ(QApplication::focusWidget(), edit(w, "KHBM"));
        ASSERT_EQ(edit(w, "KHBM")->text(), "0001");
        ui.clear();
        // The code is typed without clearing. It replaces 0001 only because 新增 left the code
        // selected.
        QTest::keyClicks(QApplication::focusWidget(), "0002");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // No message is shown: 0002 is found directly, and Return does not report it as missing.
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        enter(w, "G1");
        click(w, "SpeedButton1");
        QSqlQuery q = db().exec("SELECT KHBM, KHMC FROM XSD_ZB WHERE ID = ?", {w->document().number()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "0002");
        EXPECT_EQ(q.value(1).toString(), "李二");
        windows.clear();
    }
}

// Member first, at a fast clerk's pace: after the card's Enter the scan lands in the entry box as
// a line; for the walk-in customer Enter goes on to the name, while F3 or a click into the entry
// box (there and in the sales return) is where the scan goes, whatever the look-up of 999 would
// do with the focus. What is stored is what was typed.
TEST_P(SalesWindowTest, WithTheMemberFirstTheScanAfterTheCardIsALine)
{
    settings::write(settings::xsd::KH_SK, QStringLiteral("T"));
    // Both helpers put the window in a state before the keys arrive: a click into the entry box,
    // or the member code selected with Ctrl+A.
    auto clickEntryBox = [](QWidget* w) { QTest::mouseClick(edit(w, "TXMXZ"), Qt::LeftButton); };
    auto selectTheCode = [](QWidget* w) {
        QLineEdit* code = edit(w, "KHBM");
        QTest::mouseClick(code, Qt::LeftButton);
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    };
    struct Case {
        const char* path;
        bool sale;                 // else the sales return
        const char* defaultMember; // BM_GSXX.MR_KH
        std::function<void(QWidget*)> first;  // before the keys, if any
        std::vector<test::KeysThen> keys;
        const char* focusAfter;    // the control with the focus after the keys
        const char* stored;        // "KHBM KHMC | goods of the lines"
    };
    // Each case's keys run after F1 opened a fresh sale with the default member given by the case.
    // The focus must end in the entry box, and the save must store exactly the member and goods
    // typed.
    const Case cases[] = {
        {"card, Enter, scan, Enter", true, "0001", {},
         {{"0002", Qt::Key_Return}, {"G1", Qt::Key_Return}}, "TXMXZ", "0002 李二 | G1"},
        {"walk-in, F3, scan, Enter", true, "999", {},
         {{"", Qt::Key_F3}, {"G2", Qt::Key_Return}}, "TXMXZ", "999 散客 | G2"},
        {"walk-in, a click into the entry box, scan, Enter", true, "999", clickEntryBox,
         {{"G2", Qt::Key_Return}}, "TXMXZ", "999 散客 | G2"},
        {"walk-in, Enter, the name, F3, scan, Enter", true, "999", {},
         {{"", Qt::Key_Return}, {"Wang", Qt::Key_F3}, {"G1", Qt::Key_Return}}, "TXMXZ", "999 Wang | G1"},
        {"sales return: 999 typed, F3, scan, Enter", false, "0001", selectTheCode,
         {{"999", Qt::Key_F3}, {"G2", Qt::Key_Return}}, "TXMXZ", "999 散客 | G2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The default member is changed for each case. 999 is the walk-in customer, whose look-up
        // sends Enter on to the name box.
        db().execute("UPDATE BM_GSXX SET MR_KH = ?", {c.defaultMember});
        GoodsDocumentWindow* w = c.sale ? static_cast<GoodsDocumentWindow*>(DocumentWindowTest::open<Txsd>())
                                        : static_cast<GoodsDocumentWindow*>(DocumentWindowTest::open<Txtd>());
        click(w, "SpeedButton2");
        // One sale is saved, then F1 opens the next, because F1 is one of the ways the
        // member-first setting acts on.
        enter(w, "G1");
        click(w, "SpeedButton1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);  // the next one
        ui.clear();
        if (c.first)
            c.first(w);
        // For each KeysThen, typeAtFocus types the text and then the key into whatever widget
        // holds the focus at that moment.
        test::typeAtFocus(c.keys);
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), c.focusAfter);
        click(w, "SpeedButton1");
        const QString table = c.sale ? "XSD" : "XTD";
        // The result is "KHBM KHMC | goods of the lines" from the stored header and lines of the
        // given table.
        EXPECT_EQ(storedPartyAndGoods(table, "KHBM, KHMC", w->document().number()), QString::fromUtf8(c.stored));
        windows.clear();
    }
}

// A member code typed into the box and not left is looked up before the save, the checkout or
// the approval that follows at once: the member stored, priced and charged is the one the box
// shows, as when the clerk leaves the box first, in the sales and the sales return windows.
TEST_P(SalesWindowTest, AMemberCodeTypedAndNotLeftIsTheMemberStoredAndCharged)
{
    // The four ways of ending: save, F5 from the focused widget, the checkout button and the
    // approve button.
    enum class Then { SaveButton, F5, CheckoutButton, ApproveButton };
    struct Case {
        const char* path;
        bool sale;
        Then then;
        const char* stored;
    };
    // 0002 buys at 原价 (3.33); the line keeps 0001's lower discount 0.9 (the sale's DJ stays
    // at 2.7 until the clerk changes it; the return reprices to 3).
    const Case cases[] = {
        {"sale, 保存", true, Then::SaveButton, "0002 李二 F 2.7, 3.33, 0, 0 | box 0002"},
        {"sale, F5", true, Then::F5, "0002 李二 T 2.7, 3.33, 0, 2.7 | box 0002"},
        {"sale, 结账", true, Then::CheckoutButton, "0002 李二 T 2.7, 3.33, 0, 2.7 | box 0002"},
        {"return, 保存", false, Then::SaveButton, "0002 李二 F 3, 3.33, 0, 0 | box 0002"},
        {"return, F5", false, Then::F5, "0002 李二 T 3, 3.33, 0, -3 | box 0002"},
        {"return, 审核通过", false, Then::ApproveButton, "0002 李二 T 3, 3.33, 0, -3 | box 0002"},
    };
    // What a run stored: "KHBM KHMC SH ZJE, the line's ZQDJ, LJXF of 0001, of 0002", and the
    // box afterwards.
    auto run = [this](const Case& c, bool leaveFirst) {
        // With leaveFirst set, Tab leaves the box before the action. Without it, the action itself
        // must look up the typed code.
        GoodsDocumentWindow* w = c.sale ? static_cast<GoodsDocumentWindow*>(DocumentWindowTest::open<Txsd>())
                                        : static_cast<GoodsDocumentWindow*>(DocumentWindowTest::open<Txtd>());
        click(w, "SpeedButton2");
        enter(w, "G1");
        // Before the typing, the header still holds the default member 0001.
        EXPECT_EQ(w->document().header().text(0, u"KHBM"), "0001");
        QLineEdit* code = edit(w, "KHBM");
        // Click, focus and Ctrl+A select the code, so "0002" replaces it.
        QTest::mouseClick(code, Qt::LeftButton);
        code->setFocus();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, "0002");
        if (leaveFirst)
            QTest::keyClick(code, Qt::Key_Tab);
        // The checkout confirms the whole amount in cash.
        QTimer::singleShot(0, [] {
            // The timer is set before the action. If a checkout opens, it pays the whole amount in
            // cash. For a save or an approval no dialog opens, and the timer finds nothing to do.
            if (auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget())) {
                dialog->RadioButton1->setChecked(true);
                dialog->BitBtn1Click();
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        ui.clear();
        switch (c.then) {
        case Then::SaveButton:
            QTest::mouseClick(w->findChild<QAbstractButton*>("SpeedButton1"), Qt::LeftButton);
            break;
        case Then::F5:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            break;
        case Then::CheckoutButton:
            QTest::mouseClick(w->findChild<QAbstractButton*>("BitBtn2"), Qt::LeftButton);
            break;
        case Then::ApproveButton:
            QTest::mouseClick(w->findChild<QAbstractButton*>("BitBtn_sh"), Qt::LeftButton);
            break;
        }
        // When no modal loop ran, processEvents lets the pending timer fire before the tables are
        // read.
        QCoreApplication::processEvents();
        const QString number = w->document().number();
        QSqlQuery q = db().exec(QStringLiteral("SELECT KHBM, KHMC, SH, ZJE FROM %1 WHERE ID = ?")
                                    .arg(c.sale ? "XSD_ZB" : "XTD_ZB"),
                                {number});
        QString out = q.next() ? q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString() +
                                     " " + Decimal::fromVariant(q.value(3), 2).normalized().toString()
                               : QStringLiteral("missing");
        // finish releases the header query's result before the next statements run on the same
        // connection.
        q.finish();
        const QVariant price = db().scalar(
            QStringLiteral("SELECT ZQDJ FROM %1 WHERE ID = ?").arg(c.sale ? "XSD_MX" : "XTD_MX"), {number});
        out += ", " + Decimal::fromVariant(price, 2).normalized().toString();
        for (const char* member : {"0001", "0002"})
            out += ", " + Decimal::fromVariant(db().scalar("SELECT LJXF FROM BM_KH WHERE BM = ?", {member}), 2)
                              .normalized()
                              .toString();
        out += " | box " + code->text();
        windows.clear();
        // The running totals are reset so that the second run of the same case starts from zero,
        // like the first.
        db().execute("UPDATE BM_KH SET LJXF = 0, ZJF = 0, SYJF = 0, ZHQK = 0");
        return out.toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both runs must store the same string: leaving the box first must make no difference.
        EXPECT_EQ(run(c, true), c.stored) << "the box left first";
        EXPECT_EQ(run(c, false), c.stored) << ui.texts().join(" | ").toStdString();
    }
}

TEST_P(SalesWindowTest, RoundingOffScaleLabelsAndTheNextFreeNumber)
{
    settings::write(settings::CZ::BZ, QStringLiteral("22"));
    settings::write(settings::CZ::TM, QStringLiteral("3,5"));
    settings::write(settings::CZ::SL, QStringLiteral("8,5"));
    // A saved sale already holds the next number's lines: "新增" skips it.
    db().execute("INSERT INTO XSD_MX (ID, SPBM, DJXH) VALUES ('2024031500100001', 'G1', 1)");
    Txsd* w = open();
    click(w, "SpeedButton2");
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100002");
    leaveMemberBox(w, "0003");
    GoodsDocument& doc = w->document();

    // For 2212345002319, positions 3,5 give the goods code 12345 and positions 8,5 give 00231,
    // which is read as the quantity 0.231.
    enter(w, "2212345002319");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "12345");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("0.231"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("2.3"));

    enter(w, "G2");
    // ui.inputs queues the answer to the amount box that TJEML asks for.
    ui.inputs.push_back(QStringLiteral("0.5"));
    click(w, "TJEML");
    // 0.5 comes off the last line: G2's JE is 100.5 − 0.5 = 100, its DJ keeps 100.5, and its BZ
    // records the amount. YS is 2.30 + 100.00 = 102.30.
    EXPECT_EQ(doc.lines().decimal(1, u"JE"), d("100"));
    EXPECT_EQ(doc.lines().decimal(1, u"DJ"), d("100.5"));
    EXPECT_EQ(doc.lines().text(1, u"BZ"), "本单抹零0.5");
    EXPECT_EQ(edit(w, "YS")->text(), "102.30");

    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZJE FROM XSD_ZB WHERE ID = '2024031500100002'"), 2), d("102.3"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT HK FROM XSD_ZB WHERE ID = '2024031500100002'"), 2), d("0"));
}

// F10 takes an amount off the last line, which may go below zero, as long as the sale's total
// stays at or above zero; a negative or non-numeric amount, or one finer than a cent, is refused,
// a refusal says why and leaves the line as it was, and a cancelled box changes nothing and says
// nothing.
TEST_P(SalesWindowTest, RoundingOffKeepsTheSaleAtOrAboveZero)
{
    // G8 sells at 8.80, and G0 is a gift priced at 0.
    addGoods("G8", "牛奶", "8.80", "8.80", "5", true, "");
    addGoods("G0", "赠品", "0", "0", "1", true, "");
    struct Lines {
        const char* name;
        std::vector<const char*> entered;  // typed into the entry box in turn
    };
    // A single line of 8.80, so the total is 8.80.
    const Lines positive{"last line 8.80", {"G8"}};
    // The last line is the gift at 0, so an amount taken off makes that line negative while the
    // total is still 8.80.
    const Lines zero{"last line a gift at 0", {"G8", "G0"}};
    // "-2" takes G8 from quantity 1 to −1, so the last line is −8.80 and the total is 100.50 −
    // 8.80 = 91.70.
    const Lines belowZero{"last line -8.80", {"G2", "G8", "-2"}};
    struct Case {
        const Lines& lines;
        std::optional<const char*> typed;  // nothing: the input box cancelled
        const char* lastAmount;            // JE of the stored last line
        const char* remark;                // BZ of the stored last line
        const char* total;                 // ZJE of the stored header
        const char* refusal;               // the error shown, or nullptr
    };
    // For example, 0.50 off the gift line leaves it at −0.5 and the total at 8.8 − 0.5 = 8.3. On
    // the −8.80 line, 91.70 is the most that can be taken off, because it brings the total to
    // exactly 0.
    const Case cases[] = {
        {positive, "0", "8.8", "本单抹零0", "8.8", nullptr},
        {positive, "0.80", "8", "本单抹零0.80", "8", nullptr},
        {positive, "8.80", "0", "本单抹零8.80", "0", nullptr},
        {positive, std::nullopt, "8.8", "", "8.8", nullptr},
        {positive, "8.81", "8.8", "", "8.8", "抹零金额8.81超过本单应收金额8.80，不能抹零！"},
        {positive, "-1", "8.8", "", "8.8", "抹零金额不能为负数，不能抹零！"},
        {positive, "abc", "8.8", "", "8.8", "抹零金额“abc”不是有效的数字，不能抹零！"},
        {positive, "", "8.8", "", "8.8", "抹零金额“”不是有效的数字，不能抹零！"},
        // Whole cents only: a fraction of a cent would leave a total the till cannot pay out.
        {positive, "0.005", "8.8", "", "8.8", "抹零金额0.005超过两位小数，不能抹零！请输入到分为止的金额（例如 0.50）。"},
        {positive, "0.8050", "8.8", "", "8.8", "抹零金额0.8050超过两位小数，不能抹零！请输入到分为止的金额（例如 0.50）。"},
        {positive, "0.800", "8", "本单抹零0.800", "8", nullptr},
        {zero, "0.50", "-0.5", "本单抹零0.50", "8.3", nullptr},
        {zero, "8.80", "-8.8", "本单抹零8.80", "0", nullptr},
        {zero, "8.81", "0", "", "8.8", "抹零金额8.81超过本单应收金额8.80，不能抹零！"},
        {zero, std::nullopt, "0", "", "8.8", nullptr},
        {belowZero, std::nullopt, "-8.8", "", "91.7", nullptr},
        {belowZero, "0.70", "-9.5", "本单抹零0.70", "91", nullptr},
        {belowZero, "91.70", "-100.5", "本单抹零91.70", "0", nullptr},
        {belowZero, "91.71", "-8.8", "", "91.7", "抹零金额91.71超过本单应收金额91.70，不能抹零！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines.name) + ", typed " + c.typed.value_or("(cancelled)"));
        Txsd* w = open();
        click(w, "SpeedButton2");
        leaveMemberBox(w, "0003");
        for (const char* text : c.lines.entered)
            enter(w, text);
        ui.clear();
        // An empty optional makes the input box behave as cancelled.
        ui.inputs.push_back(c.typed ? std::optional<QString>(QString::fromUtf8(*c.typed)) : std::nullopt);
        // F10 in the entry box asks for the amount with "0" filled in before anything is checked.
        QTest::keyClick(edit(w, "TXMXZ"), Qt::Key_F10);
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.front().kind, test::Shown::Input);
        EXPECT_EQ(ui.shown.front().text, "请输入抹零金额");
        EXPECT_EQ(ui.shown.front().initial, "0");
        EXPECT_EQ(ui.texts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        // YS must show the expected total, formatted by AmountText as an amount.
        EXPECT_EQ(edit(w, "YS")->text(), AmountText(d(c.total)));
        const QString number = w->document().number();
        ui.clear();
        click(w, "SpeedButton1");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        // Sorted by DJXH descending, so the first row returned is the last line.
        QSqlQuery q = db().exec("SELECT JE, BZ FROM XSD_MX WHERE ID = ? ORDER BY DJXH DESC", {number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Decimal::fromVariant(q.value(0), 2), d(c.lastAmount));
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(c.remark));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZJE FROM XSD_ZB WHERE ID = ?", {number}), 2), d(c.total));
        windows.clear();
    }
}

// A withdrawal line holds the deposit's number in its remark and no amount: F10 is refused
// before it asks, and the withdrawal is then approved against its deposit.
TEST_P(SalesWindowTest, RoundingOffIsRefusedOnAWithdrawal)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");
    enter(w, "G1");
    // RadioButton2 switches to deposit mode. The checkout then approves the deposit of one G1.
    click(w, "RadioButton2");
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    const QString deposit = w->document().number();
    ASSERT_EQ(db().scalar("SELECT SH FROM XSD_ZB WHERE ID = ?", {deposit}).toString(), "T");

    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");
    // RadioButton3 switches to withdrawal, and a double click on row 0 takes the deposit as a
    // line.
    click(w, "RadioButton3");
    w->DBGridEh2DblClick(0);
    ASSERT_EQ(w->document().lines().rowCount(), 1);
    const QString number = w->document().number();
    // F10 is pressed once with "0" queued and once with a cancel queued. Both are refused before
    // the box opens, so the queued answer is never used.
    for (const std::optional<QString>& typed : {std::optional<QString>("0"), std::optional<QString>()}) {
        ui.clear();
        ui.inputs.push_back(typed);
        QTest::keyClick(w->findChild<QWidget*>("DBGridEh1"), Qt::Key_F10);
        EXPECT_EQ(ui.texts(), QStringList{"提取商品没有金额可抹零，不能抹零！"});
        EXPECT_EQ(ui.inputs.size(), 1u) << "the amount is not asked for";
        ui.inputs.clear();
        EXPECT_EQ(w->document().lines().text(0, u"BZ"), deposit);
    }
    ui.clear();
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db().scalar("SELECT BZ FROM XSD_MX WHERE ID = ?", {number}).toString(), deposit);
    EXPECT_EQ(db().scalar("SELECT SH FROM XSD_ZB WHERE ID = ?", {number}).toString(), "T");
    // The deposit's only unit has been withdrawn, so its SYSL falls to 0.
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SYSL FROM JCD_ZB WHERE ID = ?", {deposit}), 2), d("0"));
}

// A line taken from a deposit lives only in a withdrawal, and a withdrawal holds only such lines:
// a switch of the mode that the lines cannot follow asks before it removes them (No keeps mode
// and lines); a sale stored otherwise (by an earlier version) is refused at the save, the
// checkout and F10, which look at the lines, and nothing leaves the stock or the deposit.
TEST_P(SalesWindowTest, AWithdrawalLineNeverLeavesTheWithdrawal)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");
    enter(w, "G1");
    click(w, "RadioButton2");
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    const QString deposit = w->document().number();
    ASSERT_EQ(db().scalar("SELECT SH FROM XSD_ZB WHERE ID = ?", {deposit}).toString(), "T");
    const QString stockAfterDeposit = stock("G1");
    // Depositing one unit keeps KCSL at 10, takes the value from 20 to 18 and puts 1 in JCSL.
    ASSERT_EQ(stockAfterDeposit, "10 18 1");
    GoodsDocument& doc = w->document();
    auto* sale = w->findChild<QRadioButton*>("RadioButton1");
    auto* withdrawal = w->findChild<QRadioButton*>("RadioButton3");
    // The exact questions for each direction of the switch. The number in each is the count of
    // lines that would be removed.
    const QString toSale = "从寄存单提取的商品只能在“提取”中，切换到“销售”将删除这1行提取的商品，是否继续？";
    const QString toWithdrawal = "“提取”只能有从寄存列表中双击取出的商品，切换到“提取”将删除已录入的1行商品，是否继续？";

    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");
    click(w, "RadioButton3");
    w->DBGridEh2DblClick(0);
    ASSERT_EQ(doc.lines().rowCount(), 1);
    ASSERT_EQ(doc.lines().text(0, u"BZ"), deposit);

    // 销售 clicked: No keeps the withdrawal and its line.
    ui.clear();
    // ui.answers queues the answer to the question that the click raises.
    ui.answers = {Answer::No};
    QTest::mouseClick(sale, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{toSale});
    EXPECT_TRUE(withdrawal->isChecked());
    EXPECT_FALSE(sale->isChecked());
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"BZ"), deposit);
    // Yes: a sale without the withdrawn line, which the clerk sells from the entry box.
    ui.clear();
    ui.answers = {Answer::Yes};
    QTest::mouseClick(sale, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{toSale});
    EXPECT_TRUE(sale->isChecked());
    EXPECT_EQ(doc.lines().rowCount(), 0);
    enter(w, "G1");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    // 提取 clicked over a sold line: No keeps the sale; the mode without question otherwise.
    ui.clear();
    ui.answers = {Answer::No};
    QTest::mouseClick(withdrawal, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{toWithdrawal});
    EXPECT_TRUE(sale->isChecked());
    ASSERT_EQ(doc.lines().rowCount(), 1);
    ui.clear();
    // A sold line fits deposit mode, so switching to deposit and back to sale asks nothing.
    click(w, "RadioButton2");
    click(w, "RadioButton1");
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    EXPECT_EQ(db().scalar("SELECT MS FROM XSD_ZB WHERE ID = ?", {doc.number()}).toInt(), 1);
    // One unit is sold: 9 units worth 16, and the deposit still holds 1 in JCSL and SYSL.
    EXPECT_EQ(stock("G1"), "9 16 1") << "one unit sold, the deposit still held";
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SYSL FROM JCD_ZB WHERE ID = ?", {deposit}), 2), d("1"));
    const QString stockBefore = stock("G1");

    // Stored by an earlier version: a sale holding the withdrawn line, and a withdrawal holding
    // a sold one.
    struct Stored {
        const char* id;
        int mode;
        const char* remark;
        const char* refusal;
    };
    // These rows are written straight into the tables, outside the window's checks. Mode 1 (sale)
    // carries the deposit's number in its line, and mode 3 (withdrawal) has a line with an empty
    // remark.
    const Stored stored[] = {
        {"2024031500100091", 1, nullptr,
         "商品“G1”是从寄存单“%1”提取的，只能在“提取”中保存和审核：请删除该行，或选回“提取”！"},
        {"2024031500100092", 3, "",
         "商品“G1”不是从寄存单提取的，“提取”只能有寄存列表中双击取出的商品：请删除该行，或选回“销售”！"},
    };
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.id);
        const QString remark = s.remark ? QString::fromLatin1(s.remark) : deposit;
        // The header is stored unapproved with a total of 0, so any later approval would show in
        // SH.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, CKBM, CKMC, ZJE, SH, MS) "
                     "VALUES (?, ?, '0003', '赵三', '01', '总店', 0, 'F', ?)",
                     {s.id, QDate(2024, 3, 15), s.mode});
        db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SPMC, SCPH, SL, ZQDJ, ZK, DJ, JE, JJ, ML, BZ) "
                     "VALUES (?, 1, 'G1', '可乐', ' ', 1, 3.33, 1, 0, 0, 2, -2, ?)",
                     {s.id, remark});
        // Typing the number into Edit_id loads that stored sale into the window, which the two
        // assertions that follow confirm.
        edit(w, "Edit_id")->setText(QString::fromLatin1(s.id));
        ASSERT_EQ(doc.number(), s.id);
        ASSERT_EQ(doc.lines().rowCount(), 1);
        // %1 is filled with the deposit's number.
        const QString refusal = QString::fromUtf8(s.refusal).arg(deposit);
        ui.clear();
        click(w, "SpeedButton1");
        EXPECT_EQ(ui.texts(), QStringList{refusal});
        ui.clear();
        QTest::keyClick(w->findChild<QWidget*>("DBGridEh1"), Qt::Key_F5);
        EXPECT_EQ(ui.texts(), QStringList{refusal}) << "the checkout does not open";
        if (s.mode == 1) {  // the line holds the deposit's number, whatever the mode says
            ui.clear();
            ui.inputs.push_back(QStringLiteral("0"));
            QTest::keyClick(w->findChild<QWidget*>("DBGridEh1"), Qt::Key_F10);
            EXPECT_EQ(ui.texts(), QStringList{"提取商品没有金额可抹零，不能抹零！"});
            EXPECT_EQ(ui.inputs.size(), 1u) << "the amount is not asked for";
            ui.inputs.clear();
            EXPECT_EQ(doc.lines().text(0, u"BZ"), remark);
        }
        // After the three refusals, the sale is still unapproved, its line is untouched, and the
        // stock and the deposit are unchanged.
        EXPECT_EQ(db().scalar("SELECT SH FROM XSD_ZB WHERE ID = ?", {s.id}).toString(), "F");
        EXPECT_EQ(db().scalar("SELECT BZ FROM XSD_MX WHERE ID = ?", {s.id}).toString(), remark);
        EXPECT_EQ(stock("G1"), stockBefore);
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SYSL FROM JCD_ZB WHERE ID = ?", {deposit}), 2), d("1"));
    }
}

// A sale whose total is below zero is not approved, whether paid in cash or on credit: the stock
// and the member's debt stay as they were.
TEST_P(SalesWindowTest, ASaleBelowZeroIsNotApproved)
{
    addGoods("G8", "牛奶", "8.80", "8.80", "5", true, "");
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G8', ' ', 4, 20, 5)");
    // The member owes 30, so a credit checkout that went through would change ZHQK.
    db().execute("UPDATE BM_KH SET ZHQK = 30 WHERE BM = '0003'");
    const std::pair<const char*, std::function<void(TXSDJZ*)>> payments[] = {
        {"cash", [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); }},
        {"credit", [](TXSDJZ* dialog) { dialog->RadioButton6->setChecked(true); }},
    };
    for (const auto& [how, pay] : payments) {
        SCOPED_TRACE(how);
        Txsd* w = open();
        click(w, "SpeedButton2");
        leaveMemberBox(w, "0003");
        enter(w, "G8");
        // G8 goes from quantity 1 to −1.
        enter(w, "-2");  // one unit back: -8.80
        ASSERT_EQ(edit(w, "YS")->text(), "-8.80");
        const QString number = w->document().number();
        ui.clear();
        checkout(w, pay);
        EXPECT_EQ(ui.texts(), QStringList{"审核通过失败！本单应收金额-8.80小于0，不能审核！"});
        EXPECT_EQ(db().scalar("SELECT SH FROM XSD_ZB WHERE ID = ?", {number}).toString(), "F");
        EXPECT_EQ(stock("G8"), "4 20 0");
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZHQK FROM BM_KH WHERE BM = '0003'"), 2), d("30"));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LJXF FROM BM_KH WHERE BM = '0003'"), 2), d("0"));
        windows.clear();
    }
}

TEST_P(SalesWindowTest, ADepositHoldsOneLineAndItsWithdrawalComesFromTheDepositList)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    leaveMemberBox(w, "0003");
    enter(w, "G1");
    // In deposit mode, two goods in one document are refused at the save.
    enter(w, "G2");
    click(w, "RadioButton2");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"寄存商品时一张单据只能有一个商品！"});
    // deleteLine(1) removes G2, and "+1" takes G1 to 2 units.
    w->document().deleteLine(1);
    enter(w, "+1");  // 2 of G1
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    // Two units are held: KCSL stays at 10, the value falls to 20 − 2 × 2 = 16 and JCSL is 2.
    EXPECT_EQ(stock("G1"), "10 16 2");
    const QString deposit = w->document().number();

    click(w, "SpeedButton2");
    // A new document starts back in sale mode.
    EXPECT_TRUE(w->findChild<QRadioButton*>("RadioButton1")->isChecked());
    leaveMemberBox(w, "0003");
    click(w, "RadioButton3");
    // In withdrawal mode the entry box is hidden and the deposit list takes its place.
    EXPECT_FALSE(edit(w, "TXMXZ")->isVisible());
    auto* list = w->findChild<QTableWidget*>("DBGridEh2");
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->rowCount(), 1);
    // Column 5 of the list holds the deposit's number.
    EXPECT_EQ(list->item(0, 5)->text(), deposit);
    // The list shows only the deposits of the member in the code box.
    leaveMemberBox(w, "0002");
    EXPECT_EQ(list->rowCount(), 0) << "another member's deposits";
    leaveMemberBox(w, "0003");
    ASSERT_EQ(list->rowCount(), 1);
    w->DBGridEh2DblClick(0);
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"BZ"), deposit);
    // A withdrawn line carries no price and no amount.
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("0"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("0"));
    EXPECT_EQ(doc.lines().decimal(0, u"ML"), d("-2")) << "cost 16 / 8 after the deposit: held units carry no value";
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    // Withdrawing one of the two held units gives 9 16 1. The deposit then has one unit taken out
    // (TQSL) and one left (SYSL).
    EXPECT_EQ(stock("G1"), "9 16 1");
    QSqlQuery q = db().exec("SELECT TQSL, SYSL FROM JCD_ZB WHERE ID = ?", {deposit});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Decimal::fromVariant(q.value(0), 2), d("1"));
    EXPECT_EQ(Decimal::fromVariant(q.value(1), 2), d("1"));
}

TEST_P(SalesWindowTest, RightsAndKeys)
{
    // Employee 001 holds only QX-12, both in the stored record and in the session's login.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-12,' WHERE BM = '001'");
    login().OtherRights = "QX-12,";
    // The stored layout of the grid key "XSD": the goods name column 222 wide.
    db().execute("INSERT INTO GG_BD (BBName, XH, T_Name, T_KD, T_XS) VALUES ('XSD', 2, '商品名称', 222, 'T')");
    // The grid reads its stored layout for the key "XSD" when the sale starts.
    Txsd* w = open();
    auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
    // With these rights the cost and margin columns are hidden, printing is off and the number box
    // is read-only.
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(u"JJ")));
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(u"ML")));
    EXPECT_FALSE(w->findChild<QAbstractButton*>("SpeedButton6")->isEnabled());
    EXPECT_TRUE(edit(w, "Edit_id")->isReadOnly());
    click(w, "SpeedButton2");
    EXPECT_EQ(grid->columnWidth(grid->columnOfField(u"SPMC")), 222);
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(u"JJ"))) << "no right 10";
    leaveMemberBox(w, "0003");
    enter(w, "G1");
    auto* model = grid->gridModel();
    // Without the price right the DJ cell refuses the 1, and DJ stays at 3 (level 3, member 0003
    // at discount 1).
    EXPECT_FALSE(model->setData(model->index(0, grid->columnOfField(u"DJ")), QStringLiteral("1")));
    EXPECT_EQ(w->document().lines().decimal(0, u"DJ"), d("3"));

    ui.clear();
    // F6 is refused with an administrators-only message.
    QTest::keyClick(edit(w, "TXMXZ"), Qt::Key_F6);
    EXPECT_EQ(ui.texts(), QStringList{"本功能仅管理员可用！"});
    // Ctrl+Up steps the number even without right 18 (the typed line dropped when the clerk agrees).
    ui.clear();
    // Yes answers the question about dropping the unsaved sale, so the number moves on.
    ui.answers = {Answer::Yes};
    QTest::keyClick(edit(w, "TXMXZ"), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(), QStringList{"当前单据还没有保存，是否放弃修改并打开其它单据？"});
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100002");
}

// The checkout and the approval write the sale through their own statements; the clerk's later
// saves of the same sale are never taken for another workstation's.
TEST_P(SalesWindowTest, SavesAfterCheckoutAndCancelAreTheClerksOwn)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    enter(w, "G1");
    const QString number = w->document().number();
    // Each note retypes the memo box DBMemo1.
    auto note = [w](const char* text) { test::retype(w, "DBMemo1", text); };
    ui.clear();
    // One unit is paid with cash 10 and approved. Afterwards the note is saved, the approval
    // cancelled, SL set to 2 and saved, and the sale checked out again with cash 20.
    checkout(w, [](TXSDJZ* dialog) {
        dialog->RadioButton1->setChecked(true);
        dialog->Edit1->setText("10");
        dialog->Edit1->textEdited("10");
    });
    note("delivered");
    click(w, "SpeedButton1");
    click(w, "BitBtn_fsh");
    note("again");
    ASSERT_TRUE(w->document().setLine(0, u"SL", dec("2")));
    click(w, "SpeedButton1");
    checkout(w, [](TXSDJZ* dialog) {
        dialog->RadioButton1->setChecked(true);
        dialog->Edit1->setText("20");
        dialog->Edit1->textEdited("20");
    });
    // Each save succeeds with no conflict message, even though the checkout and the approval wrote
    // the sale in between.
    EXPECT_EQ(ui.texts(), (QStringList{"审核通过成功！", "保存成功！", "取消审核成功！", "保存成功！", "审核通过成功！"}));
    QSqlQuery h = db().exec("SELECT BZ, SS, SH FROM XSD_ZB WHERE ID = ?", {number});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), "again");
    EXPECT_EQ(Decimal::fromVariant(h.value(1), 2), d("20"));
    EXPECT_EQ(h.value(2).toString(), "T");
    // Two units out at cost 2: 10 − 2 = 8 units and 20 − 4 = 16 in value.
    EXPECT_EQ(stock("G1"), "8 16 0");
}

// The member code box is the document's: emptied by the clerk, the sale has no member and is
// not saved, checked out or printed until one is chosen.
TEST_P(SalesWindowTest, ASaleWithAnEmptiedMemberBoxIsRefused)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    enter(w, "G1");
    QLineEdit* code = edit(w, "KHBM");
    code->setFocus();
    code->selectAll();
    // Backspace over the selected code empties the box, and Tab leaves it so the document takes
    // the empty code.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Tab);
    for (const char* button : {"SpeedButton1", "BitBtn2"}) {
        SCOPED_TRACE(button);
        bool checkout = false;
        // The timer detects a checkout dialog, which must not open.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget())) {
                checkout = true;
                dialog->reject();
            }
        });
        ui.clear();
        click(w, button);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{"请输入客户编码和姓名!"});
        EXPECT_FALSE(checkout);
    }
    // Neither refused action stored a header.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_ZB").toInt(), 0);

    leaveMemberBox(w, "0003");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db().scalar("SELECT KHBM FROM XSD_ZB").toString(), "0003");
}

// The chooser among several matching goods: "选中(&O)" above its hint; "+", Enter, a double click
// and the button take the row under the cursor, Escape takes none.
TEST_P(SalesWindowTest, TheGoodsChooserTakesTheRowUnderTheCursor)
{
    // setMatchChooser returns the chooser it replaces, and an empty one installs the real dialog.
    // The scripted chooser is put back after the loop.
    const MatchChooser scripted = setMatchChooser({});  // the real dialog
    Txsd* w = open();
    click(w, "SpeedButton2");
    struct Case {
        const char* how;
        bool chooses;
    };
    const Case cases[] = {{"+", true}, {"Enter", true}, {"double click", true}, {"button", true}, {"Escape", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString how = QString::fromUtf8(c.how);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QLineEdit* box = edit(w, "TXMXZ");
        box->setFocus();
        QCoreApplication::processEvents();
        // "G" matches both G1 and G2, so Return opens the chooser instead of adding a line.
        box->setText("G");
        QString button, hints;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            // QPointer becomes null if the dialog is deleted while it closes, so the later
            // isVisible check cannot reach a deleted widget.
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            auto* table = dialog ? dialog->findChild<QTableWidget*>("DBGridEh1") : nullptr;
            if (!table)
                return;
            auto* ok = dialog->findChild<QAbstractButton*>("BitBtn1");
            button = ok ? ok->text() : QString();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                hints += label->text();
            table->setFocus();
            // Down moves from the first match to the second, G2, so each choosing way must take
            // the row under the cursor.
            QTest::keyClick(table, Qt::Key_Down);  // onto the second match
            if (how == "+")
                QTest::keyClick(table, Qt::Key_Plus);
            else if (how == "Enter")
                QTest::keyClick(table, Qt::Key_Return);
            else if (how == "double click") {
                const QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
                // A click first puts the cursor on the cell, then the double click chooses it.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
            }
            else if (how == "button" && ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            else if (how == "Escape")
                QTest::keyClick(table, Qt::Key_Escape);
            // A dialog still open after the key is rejected so that the modal loop ends. stillOpen
            // then fails the case.
            if (dialog && dialog->isVisible()) {
                stillOpen = true;
                static_cast<QDialog*>(dialog.data())->reject();
            }
        });
        const int before = w->document().lines().rowCount();
        // Return in the entry box opens the chooser, and the timer works inside its modal loop.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(button, "选中(&O)");
        EXPECT_EQ(hints, "“双击”、“回车” 或“+” 选中");
        EXPECT_FALSE(stillOpen);
        GoodsDocument& doc = w->document();
        ASSERT_EQ(doc.lines().rowCount(), before + (c.chooses ? 1 : 0));
        if (c.chooses) {
            EXPECT_EQ(doc.lines().text(before, u"SPBM"), "G2");
        }
    }
    setMatchChooser(scripted);
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    QStringList stored;
    for (QSqlQuery q = db().exec("SELECT SPBM FROM XSD_MX ORDER BY DJXH"); q.next();)
        stored << q.value(0).toString();
    // Each of the four choosing ways added one G2, and Escape added nothing.
    EXPECT_EQ(stored, QStringList({"G2", "G2", "G2", "G2"}));
}

// A package's goods become lines in the order they were entered into the package, with the
// package's quantity and price.
TEST_P(SalesWindowTest, APackagesGoodsArriveInTheOrderTheyWereEntered)
{
    // Package T1 is given three goods in the order G2, 12345, G1.
    db().execute("INSERT INTO BM_TXLB (BM, MC) VALUES ('T1', '早餐套餐')");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, DJ) VALUES ('T1', 'G2', 1, 90)");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, DJ) VALUES ('T1', '12345', 3, 8)");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, DJ) VALUES ('T1', 'G1', 2, 3)");
    // The update changes G2's quantity to 4 and must not move its row to the end.
    db().execute("UPDATE BM_TX SET SL = 4 WHERE BM = 'G2'");  // a change keeps the row's place
    Txsd* w = open();
    click(w, "SpeedButton2");
    auto* package = w->findChild<QComboBox*>("TXXZ");
    package->setFocus();
    // Down picks the package in the combo box, and picking it adds its goods as lines, which the
    // save stores.
    QTest::keyClick(package, Qt::Key_Down);
    ASSERT_EQ(package->currentText(), "早餐套餐");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    QStringList stored;
    for (QSqlQuery q = db().exec("SELECT SPBM, SL, DJ FROM XSD_MX ORDER BY DJXH"); q.next();)
        stored << q.value(0).toString() + " " + Decimal::fromVariant(q.value(1), 4).normalized().toString() + " " +
                      Decimal::fromVariant(q.value(2), 4).normalized().toString();
    // The lines follow the entry order and carry the package's quantity and price.
    EXPECT_EQ(stored, QStringList({"G2 4 90", "12345 3 8", "G1 2 3"}));
}

// The prices, the cost and the margin of the lines show in the money format; the amount as stored.
TEST_P(SalesWindowTest, LinePricesShowInTheMoneyFormat)
{
    // Two decimals for the money columns, while the data keeps full precision.
    login().MoneyFormat = QStringLiteral("#0.00");
    db().execute("UPDATE BM_KH SET ZK = 0.95 WHERE BM = '0003'");
    db().execute("UPDATE KC_KCDTB SET CBJJ = 1.5 WHERE SPBM = 'G1'");
    Txsd* w = open();
    click(w, "SpeedButton2");
    // 999 sets level 0, and 0003 has no grade, so level 0 stays and G1's ZQDJ is 3.33.
    leaveMemberBox(w, "999");
    leaveMemberBox(w, "0003");
    enter(w, "G1");
    GoodsDocument& doc = w->document();
    // 3.33 × 0.95 = 3.1635 is kept in the data but shown as 3.16. ML is 3.1635 − 1.5 = 1.6635,
    // shown as 1.66, and JJ 1.5 is shown as 1.50.
    ASSERT_EQ(doc.lines().decimal(0, u"DJ"), d("3.1635"));
    auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
    auto shown = [&](const char* field) {
        auto* model = grid->gridModel();
        return model->data(model->index(0, grid->columnOfField(QString::fromLatin1(field)))).toString();
    };
    //                 field   shown
    const std::pair<const char*, const char*> cells[] = {
        {"ZQDJ", "3.33"}, {"DJ", "3.16"}, {"JJ", "1.50"}, {"ML", "1.66"}};
    for (const auto& [field, text] : cells)
        EXPECT_EQ(shown(field), text) << field;
}

// At three price decimals the amount due is the total itself: the checkout shows it whole,
// fills it whole into the cash box, and F5 records it without change.
TEST_P(SalesWindowTest, CheckoutAtThreePriceDecimalsTakesTheTotalItself)
{
    // Three price decimals together with a three-decimal money format.
    login().PriceDecimals = 3;
    login().MoneyFormat = QStringLiteral("#0.000");
    addGoods("G5", "散装茶", "4", "3.164", "1", true, "");
    addGoods("G6", "散装酒", "12", "10.125", "1", true, "");
    for (const char* total : {"3.164", "10.125"}) {
        SCOPED_TRACE(total);
        Txsd* w = open();
        click(w, "SpeedButton2");
        leaveMemberBox(w, "0003");  // no discount, the level of the default member stays
        // At level 3, G5 sells at 3.164 and G6 at 10.125, and each line's amount is the whole
        // total.
        enter(w, QLatin1String(total) == QLatin1String("3.164") ? "G5" : "G6");
        EXPECT_EQ(edit(w, "YS")->text(), total);
        const QString number = w->document().number();
        QString due, cash;
        checkout(w, [&](TXSDJZ* dialog) {
            dialog->RadioButton1->setChecked(true);
            // The due label and the cash box are read inside the open dialog, before F5.
            due = dialog->Label6->text();
            cash = dialog->Edit1->text();
            ui.clear();
            QTest::keyClick(dialog, Qt::Key_F5);
        });
        EXPECT_EQ(due, total);
        EXPECT_EQ(cash, total);
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        QSqlQuery h = db().exec("SELECT SS, ZL, SK, QK, SH FROM XSD_ZB WHERE ID = ?", {number});
        ASSERT_TRUE(h.next());
        // SS and SK both hold the whole total with three decimals, and the change and the debt are
        // 0.
        EXPECT_EQ(Decimal::fromVariant(h.value(0), 4), d(total));
        EXPECT_EQ(Decimal::fromVariant(h.value(1), 4), d("0"));
        EXPECT_EQ(Decimal::fromVariant(h.value(2), 4), d(total));
        EXPECT_EQ(Decimal::fromVariant(h.value(3), 4), d("0"));
        EXPECT_EQ(h.value(4).toString(), "T");
        windows.clear();
    }
}

// A malformed scale-label layout concerns only codes that carry the label flag: ordinary goods
// are entered as ever, a label reports the layout.
TEST_P(SalesWindowTest, AMalformedScaleLabelLayoutStopsOnlyLabels)
{
    settings::write(settings::CZ::BZ, QStringLiteral("22"));
    settings::write(settings::CZ::TM, QStringLiteral("3,5"));
    // The comma in SL is a full-width character, so the quantity position cannot be read.
    settings::write(settings::CZ::SL, QStringLiteral("8，5"));
    Txsd* w = open();
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    ui.clear();
    enter(w, "G1");
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G1");

    // The label is refused with the quantity-position message, and no line is added for it.
    enter(w, "2212345002319");
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().first().startsWith(QStringLiteral("商品数量位"))) << ui.texts().first().toStdString();
    EXPECT_EQ(doc.lines().rowCount(), 1) << "no line from a label that cannot be read";

    click(w, "SpeedButton1");
    // The save stores only the G1 line.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_MX WHERE ID = ?", {doc.number()}).toInt(), 1);
}

// "双倍积分" holds until the lines change: any change of a line, however made, takes the points
// from the lines again, and the sale stores and posts those.
TEST_P(SalesWindowTest, DoublePointsEndWithTheNextChangeOfALine)
{
    struct Case {
        const char* change;
        std::function<void(Txsd*)> make;
        const char* points;  // JF from the lines after the change
    };
    // +1 gives 11 × 2.70 = 29.70 and 29.70 / 5 = 5.94, shown as 5. Typing 11 into SL gives the
    // same. G2 has no points rule, so adding it leaves 5.
    const Case cases[] = {
        {"+1 in the entry box", [](Txsd* w) { enter(w, "+1"); }, "5"},
        {"quantity typed into the line", [](Txsd* w) { test::keyIntoCell(w, 0, "SL", "11"); }, "5"},
        {"another goods", [](Txsd* w) { enter(w, "G2"); }, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Txsd* w = open();
        click(w, "SpeedButton2");
        enter(w, "G1");
        // 10 × 2.70 = 27 at 5 a point is 5.4, shown as 5.
        enter(w, "+9");  // 10 x 2.70 at 5 a point: 5.4
        ASSERT_EQ(edit(w, "JF")->text(), "5");
        // Button1 doubles the points to 10 until the next change of a line.
        click(w, "Button1");
        ASSERT_EQ(edit(w, "JF")->text(), "10");
        c.make(w);
        EXPECT_EQ(edit(w, "JF")->text(), c.points);
        const QString number = w->document().number();
        checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
        // The sale's JF and the member's ZJF both get the points after the change. The member's
        // totals are reset for the next case.
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT JF FROM XSD_ZB WHERE ID = ?", {number}), 4), d(c.points));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZJF FROM BM_KH WHERE BM = '0001'"), 4), d(c.points));
        db().execute("UPDATE BM_KH SET ZJF = 0, SYJF = 0, LJXF = 0 WHERE BM = '0001'");
        windows.clear();
    }
}

// TEST_P tests run only once the suite is instantiated, and this macro does that.
LANXU_BACKENDS(SalesWindowTest);

}  // namespace

namespace {

// The same fixture under a second suite name, instantiated by its own LANXU_BACKENDS below.
class SalesWindowAfterPosting : public SalesWindowTest {};

TEST_P(SalesWindowAfterPosting, ApprovalPrintsWithoutThePrintRightAndStartsTheNextSale)
{
    // Rights QX-12,14 in both the stored record and the login. With them, the print button is
    // still disabled.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-12,14,' WHERE BM = '001'");
    login().OtherRights = QStringLiteral("QX-12,14,");
    settings::write(settings::xsd::skdy, QStringLiteral("T"));
    settings::write(settings::xsd::zdkd, QStringLiteral("T"));
    settings::write(settings::xsd::yl, QStringLiteral("T"));
    // RecordingPrintOutput records print jobs, so the approval's print can be counted without a
    // printer.
    test::RecordingPrintOutput printed;
    Txsd* w = open();
    EXPECT_FALSE(w->findChild<QAbstractButton*>("SpeedButton6")->isEnabled());
    click(w, "SpeedButton2");
    enter(w, "G1");
    ui.clear();
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    EXPECT_EQ(ui.texts(), (QStringList{"审核通过成功！", "打印成功"}));
    ASSERT_EQ(printed.jobs.size(), 1u);
    EXPECT_EQ(printed.jobs[0].kind, test::PrintedJob::Print);
    // After the approval and the print, the next number is open with no lines.
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100002") << "the next sale is ready";
    EXPECT_EQ(w->document().lines().rowCount(), 0);
}

TEST_P(SalesWindowAfterPosting, AnUnapprovedSaleIsRefusedOrPrintedAsATicketOnTheReceiptPrinter)
{
    test::PseudoTerminal printer;
    ASSERT_TRUE(printer.ok());
    // The receipt printer on LPT1 is a pseudo terminal whose bytes the test reads.
    devices::setDevicePath(QStringLiteral("LPT1"), printer.slavePath());
    QDir().mkpath(folder.path() + "/PrintFormat");
    QFile ticket(folder.path() + "/PrintFormat/xpjlt.piv");
    ASSERT_TRUE(ticket.open(QIODevice::WriteOnly));
    // A ticket layout with one title field and one data line, written where the print looks for
    // it.
    ticket.write("[Title]\r\nCount=1\r\nT0=[id,16]\r\n[Data]\r\nCount=1\r\nD0=[spmc,6][sl,4]\r\n");
    ticket.close();
    Txsd* w = open();
    click(w, "SpeedButton2");
    enter(w, "G1");

    settings::write(settings::xsd::dyqx, QStringLiteral("T"));
    ui.clear();
    // With dyqx set to T, printing an unapproved sale is refused before anything is saved.
    click(w, "SpeedButton6");
    EXPECT_EQ(ui.texts(), QStringList{"本单据未审核，不能打印！"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_ZB").toInt(), 0) << "refused before the save";

    settings::write(settings::xsd::dyqx, QStringLiteral("F"));
    // With dyqx set to F and gdxp set to T, the sale is saved and then printed as a ticket on
    // LPT1.
    settings::write(settings::xsd::gdxp, QStringLiteral("T"));
    ui.clear();
    click(w, "SpeedButton6");
    // LPT1 is unmapped at once, so no later print reaches this terminal.
    devices::setDevicePath(QStringLiteral("LPT1"), QString());
    EXPECT_EQ(ui.texts(), QStringList{"打印成功"});
    // Up to 40 bytes are read. The checks cover the first and last two bytes, the sale number and
    // the padded goods name with its quantity.
    const QByteArray bytes = printer.read(40);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1c\x26", 2))) << bytes.toHex().toStdString();
    EXPECT_TRUE(bytes.contains("2024031500100001"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xbf\xc9\xc0\xd6", 4) + "     1")) << "可乐 in GBK, padded";
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1c\x2e", 2))) << bytes.toHex().toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_ZB").toInt(), 1) << "saved before printing";
}

TEST_P(SalesWindowAfterPosting, LinesChangedElsewhereStopTheFirstCheckoutAndTheWeightGoesOnlyToItsLine)
{
    Txsd* w = open();
    click(w, "SpeedButton2");
    enter(w, "G1");
    enter(w, "G2");
    click(w, "SpeedButton1");
    // Another workstation changes a stored line: the stored total no longer adds up.
    auto other = connect();
    // A second connection changes G2's stored amount to 50, so the stored lines no longer add up
    // to the stored total.
    other->execute("UPDATE XSD_MX SET JE = 50 WHERE SPBM = 'G2'");
    ui.clear();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    click(w, "BitBtn2");
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.texts(), QStringList{"本单总价出错，请重开此单！"});
    // The refusal reloads the lines, so YS shows 2.70 + 50.00 = 52.70, and the next checkout is
    // paid with that.
    EXPECT_EQ(edit(w, "YS")->text(), "52.70");
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SS FROM XSD_ZB"), 2), d("52.7"));

    // Weighing writes into the current line only while it shows the goods weighed.
    click(w, "SpeedButton2");
    enter(w, "G1");
    // The weighed goods name is the name of the current line.
    EXPECT_EQ(w->weighedGoodsName(), "可乐");
    // An empty return means accepted: SL becomes 1.5 and JE 1.5 × 2.70 = 4.05.
    EXPECT_TRUE(w->takeWeight("可乐", d("1.5")).isEmpty());
    EXPECT_EQ(w->document().lines().decimal(0, u"SL"), d("1.5"));
    EXPECT_EQ(w->document().lines().decimal(0, u"JE"), d("4.05"));
    // A weight for other goods is refused and leaves SL unchanged.
    EXPECT_FALSE(w->takeWeight("大米", d("2")).isEmpty());
    EXPECT_EQ(w->document().lines().decimal(0, u"SL"), d("1.5"));
    checkout(w, [](TXSDJZ* dialog) { dialog->RadioButton1->setChecked(true); });
    // After the approval, even the matching goods is refused.
    EXPECT_FALSE(w->takeWeight("可乐", d("3")).isEmpty()) << "approved";
}

TEST_P(SalesWindowAfterPosting, WithThePriceRightThePoleDisplayShowsTheTotalAfterEachLine)
{
    test::PseudoTerminal display;
    ASSERT_TRUE(display.ok());
    devices::setDevicePath(QStringLiteral("COM2"), display.slavePath());
    login().DisplayModel = QStringLiteral("DIY PD-LED8");
    login().DisplayPort = QStringLiteral("COM2");
    // The display is on COM2, port number 2, and the terminal plays it.
    login().DisplayPortNo = 2;
    Txsd* w = open();
    click(w, "SpeedButton2");
    // Frames sent while the new sale opened are drained, so the reads that follow see only those
    // sent after each line.
    display.readAvailable();
    enter(w, "G1");
    // After G1 the frame carries 2.7. After +1 it carries 2 × 2.70 = 5.4.
    const QByteArray first = customerDisplayFrame(QStringLiteral("DIY PD-LED8"), 2, 2.7);
    EXPECT_TRUE(display.read(1 << 16, 300).contains(first));
    enter(w, "+1");
    const QByteArray second = customerDisplayFrame(QStringLiteral("DIY PD-LED8"), 2, 5.4);
    EXPECT_TRUE(display.read(1 << 16, 300).contains(second));
    windows.clear();
    // The display serial is reset and COM2 unmapped, so a later test does not reach this test's
    // terminal.
    devices::counterDevices().displaySerial().reset();
    devices::setDevicePath(QStringLiteral("COM2"), QString());
}

LANXU_BACKENDS(SalesWindowAfterPosting);

}  // namespace
