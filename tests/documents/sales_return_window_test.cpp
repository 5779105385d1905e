// The sales return window through its controls and keys.

#include "documents/sales_return_window.h"
#include "documents/weighing_dialog.h"
#include "base/settings.h"
#include "services/caller_tags.h"
#include "support/document_window_test.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;
using lanxu::test::clickButton;
using lanxu::test::enterGoods;
using lanxu::test::lineEdit;

namespace {

class SalesReturnWindowTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        // When setUpShop returns false the test is skipped and nothing below runs, so
        // previousPicker stays unset; TearDown checks IsSkipped for this reason. The rights string
        // granted here is narrowed by the rights test to "QX-12,16,".
        if (!setUpShop("QX-10,12,14,16,", true))
            return;
        login().PriceDecimals = 2;
        login().MoneyFormat = "#0.00";
        // Makes M1 the default member, sets the store points divisor XJF to 2 and the store
        // discount TZK to 0.9. The expected values below come from these: a JE of 8.5 earns 8.5 /
        // 2 = 4.25 points.
        db().execute("UPDATE BM_GSXX SET MR_KH = 'M1', XJF = 2, TZK = 0.9");
        db().execute("INSERT INTO BM_KH (BM, MC, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK) VALUES "
                     "('M1', '会员一', '售价二', 0.85, 100, 0, 100, 500, 0, 0), "
                     "('M2', '会员二', '原价', 1, 0, 0, 0, 0, 0, 0)");
        // The walk-in row is given a price level name and a NULL discount. The tests still expect
        // level 0 and the store's 0.9 for it.
        db().execute("UPDATE BM_KH SET MC = '散客', JG = '售价三', ZK = NULL WHERE BM = '999'");
        // The four bound values fill TDZ and TJF in order. G1 may be discounted and earns points;
        // G2 does neither.
        db().execute("INSERT INTO BM_SP (BM, MC, LB, LSJ, SJ2, JJ, TDZ, TJF, JFGZ) VALUES "
                     "('G1', '苹果', '01', 10, 8, 6, ?, ?, ''), ('G2', '香蕉', '01', 5, 4, 3, ?, ?, '')",
                     {true, true, false, false});
        // Records every picker call. With no pickedCode it reports nothing picked. Otherwise it
        // hands the member to the open window the same way the real picker would.
        previousPicker = setPickerShow("Txzkh", [this](const PickerCall& call) {
            calls.push_back(call);
            if (pickedCode.isEmpty())
                return false;
            // As the picker's hand-back for "TXTD" does.
            Txtd::existing()->takeMember(pickedCode, pickedName);
            return true;
        });
    }
    void TearDown() override
    {
        if (!IsSkipped())
            setPickerShow("Txzkh", previousPicker);
        // Removes a weighing dialog left open by a test, so the next test starts without one.
        delete TXSDCZ::existing();
        DocumentWindowTest::TearDown();
    }
    static void typeMember(QWidget* w, const char* text)
    {
        QLineEdit* code = lineEdit(w, "KHBM");
        code->setFocus();
        code->selectAll();
        // Sends one key event per character, with its text, so that Chinese member names reach the
        // box as typed.
        for (const QChar c : QString::fromUtf8(text))  // not only ASCII keys
            QTest::sendKeyEvent(QTest::Click, code, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Tab leaves the code box, and leaving it is what starts the member look-up.
        QTest::keyClick(code, Qt::Key_Tab);
    }
    // Types into a line cell as the grid's editor hands the text over.
    static void typeCell(Txtd* w, int row, const char* field, const char* text)
    {
        auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
        db::RecordSetModel* model = grid->recordSetModel();
        // Writes through the grid's model rather than its editor, so the window's checks on the
        // new cell value are what the test sees.
        model->setData(model->index(row, w->document().lines().columnIndex(QString::fromLatin1(field))),
                       QString::fromLatin1(text), Qt::EditRole);
        // Lets handlers that were queued by the edit run before the test reads the line back.
        QCoreApplication::processEvents();
    }
    QString line(Txtd* w, int row)
    {
        QStringList out;
        // The fixed field order of every expected line string: list price, discount, unit price,
        // quantity, amount, purchase price, margin, points.
        for (const char* c : {"ZQDJ", "ZK", "DJ", "SL", "JE", "JJ", "ML", "MXJF"})
            out << w->document().lines().decimal(row, QString::fromLatin1(c)).normalized().toString();
        return out.join(' ');
    }

    PickerShow previousPicker;
    std::vector<PickerCall> calls;
    QString pickedCode, pickedName;
};

TEST_P(SalesReturnWindowTest, AClerkReturnsGoodsOfTheDefaultMemberAndApprovesWithF5)
{
    Txtd* w = test::openDocumentWindow<Txtd>(windows);
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(lineEdit(w, "Edit_id")->text(), "2024031500100001");
    EXPECT_EQ(lineEdit(w, "KHBM")->text(), "M1");
    EXPECT_EQ(lineEdit(w, "KHMC")->text(), "会员一");
    EXPECT_FALSE(lineEdit(w, "KHMC")->isEnabled());
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentText(), "2");
    EXPECT_EQ(w->MemberDiscount, d("0.85")) << "the member's discount below the store's 0.9";

    // Priced at LSJ whatever the level; the whole refund counts as paid out.
    enterGoods(w, "g1");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPMC"), "苹果");
    // The batch field of a new line holds a single space, not an empty string.
    EXPECT_EQ(doc.lines().text(0, u"SCPH"), " ");
    // 10 × 0.85 = 8.5 unit price, amount 8.5, margin 8.5 − 6 = 2.5, points 8.5 / 2 = 4.25.
    EXPECT_EQ(line(w, 0), "10 0.85 8.5 1 8.5 6 2.5 4.25");
    enterGoods(w, "+1");
    EXPECT_EQ(line(w, 0), "10 0.85 8.5 2 17 6 5 8.5");
    EXPECT_EQ(lineEdit(w, "YS")->text(), "17.00");
    EXPECT_EQ(lineEdit(w, "SS")->text(), "17.00");
    EXPECT_EQ(lineEdit(w, "WF")->text(), "0.00");
    // The points box shows 8 for the 8.5 points of the line.
    EXPECT_EQ(lineEdit(w, "JF")->text(), "8");

    // "G" matches both goods codes: the chooser; cancelling adds nothing.
    ui.clear();
    enterGoods(w, "G");
    // Counts the times the chooser was offered, once for each of the two matching goods.
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(doc.lines().rowCount(), 1);
    enterGoods(w, "NOPE");
    EXPECT_EQ(ui.texts(), QStringList{"该商品不存在或已销售完！"});

    ui.clear();
    // F5 in the goods entry box approves the document.
    QTest::keyClick(lineEdit(w, "TXMXZ"), Qt::Key_F5);
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    QSqlQuery s = db().exec("SELECT KCSL, KCJE, CBJJ FROM KC_KCDTB WHERE SPBM = 'G1'");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(Decimal::fromVariant(s.value(0), 4), d("2"));
    // Stock value goes back at cost: 2 × 6 = 12, not the 17 refunded.
    EXPECT_EQ(Decimal::fromVariant(s.value(1), 4), d("12")) << "at the purchase price";
    EXPECT_EQ(Decimal::fromVariant(s.value(2), 6), d("6"));
    // Both member totals are reduced: 500 − 17 = 483 spent, and 100 − 8 = 92 points.
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT LJXF FROM BM_KH WHERE BM = 'M1'"), 4), d("483"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZJF FROM BM_KH WHERE BM = 'M1'"), 4), d("92"));
    EXPECT_FALSE(lineEdit(w, "TXMXZ")->isEnabled());
    EXPECT_FALSE(w->findChild<QAbstractButton*>("khxz")->isEnabled());
    // Hiding and showing the window again must not reload the discount from the store settings.
    w->hide();
    w->show();
    EXPECT_EQ(w->MemberDiscount, d("0.85")) << "shown again: still the discount of the member on screen";
    EXPECT_TRUE(w->close()) << "nothing unsaved after the approval";
}

TEST_P(SalesReturnWindowTest, EachMemberLookedUpBringsTheirOwnDiscountAndLevel)
{
    Txtd* w = test::openDocumentWindow<Txtd>(windows);
    // Clicked before any entry, in the place of the F1 used in the first test.
    clickButton(w, "SpeedButton2");
    QComboBox* level = w->findChild<QComboBox*>("ComboBox1");

    // Several members match: the picker with the typed text, the code box cleared first.
    pickedCode = "M2";
    pickedName = "会员二";
    typeMember(w, "会员");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tag, "TXTD");
    EXPECT_EQ(calls[0].filterText, "会员");
    EXPECT_EQ(lineEdit(w, "KHBM")->text(), "M2");
    EXPECT_EQ(lineEdit(w, "KHMC")->text(), "会员二");
    // M2 has ZK 1, so the store's 0.9 applies, and its price level name gives level 0.
    EXPECT_EQ(level->currentText(), "0");
    EXPECT_EQ(w->MemberDiscount, d("0.9")) << "not the 0.85 of the member before";
    enterGoods(w, "G1");
    EXPECT_EQ(w->document().lines().decimal(0, u"ZK"), d("0.9"));

    // The picker button: the document's warehouse, then an exact look-up of the code handed back.
    pickedCode = "M1";
    pickedName = "会员一";
    QTest::keyClick(lineEdit(w, "TXMXZ"), Qt::Key_F2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].warehouse, "01");
    // The member search mode is left at "F" after the exact look-up of the code the picker
    // returned.
    EXPECT_EQ(w->MemberSearchMode, "F");
    EXPECT_EQ(level->currentText(), "2");
    EXPECT_EQ(w->MemberDiscount, d("0.85"));
    EXPECT_EQ(w->document().lines().decimal(0, u"ZK"), d("0.9")) << "a return does not re-price its lines";

    ui.clear();
    typeMember(w, "NOPE");
    EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"});
    // An unknown code clears both the code box and the name box after the message.
    EXPECT_TRUE(lineEdit(w, "KHBM")->text().isEmpty());
    EXPECT_TRUE(lineEdit(w, "KHMC")->text().isEmpty());

    // The walk-in customer: exact, level 0, the name typed, no points.
    typeMember(w, "999");
    EXPECT_EQ(lineEdit(w, "KHMC")->text(), "散客");
    EXPECT_EQ(level->currentText(), "0");
    QLineEdit* name = lineEdit(w, "KHMC");
    ASSERT_TRUE(name->isEnabled());
    ASSERT_FALSE(name->isReadOnly());
    QTest::keyClicks(name, "Wang");
    // For the walk-in customer the typed name goes straight into the header's KHMC.
    EXPECT_EQ(w->document().header().text(0, u"KHMC"), "Wang");
    EXPECT_EQ(w->MemberDiscount, d("0.9"));
    EXPECT_EQ(lineEdit(w, "JF")->text(), "0");
}

TEST_P(SalesReturnWindowTest, TypedCellsGoThroughTheArithmeticAndRefusalsChangeNothing)
{
    Txtd* w = test::openDocumentWindow<Txtd>(windows);
    clickButton(w, "SpeedButton2");
    enterGoods(w, "G2");
    enterGoods(w, "G1");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 2);
    // G2 is not discountable and earns no points, so ZK stays 1 and the points are 0; margin 5 − 3
    // = 2.
    EXPECT_EQ(line(w, 0), "5 1 5 1 5 3 2 0") << "not discountable, no points";

    ui.clear();
    typeCell(w, 0, "ZK", "0.5");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "该商品不允许打折！");
    EXPECT_EQ(ui.shown[0].caption, "提示：");
    // The discount that was refused leaves the line as it was.
    EXPECT_EQ(line(w, 0), "5 1 5 1 5 3 2 0");

    ui.clear();
    typeCell(w, 1, "ZK", "0.8");
    typeCell(w, 1, "SL", "3");
    // A quantity that is not a number is dropped without any message, keeping the 3.
    typeCell(w, 1, "SL", "abc");
    EXPECT_TRUE(ui.texts().isEmpty());
    // Unit price 10 × 0.8 = 8, amount 8 × 3 = 24, margin 24 − 3 × 6 = 6, points 24 / 2 = 12. The
    // total is then 5 + 24 = 29.
    EXPECT_EQ(line(w, 1), "10 0.8 8 3 24 6 6 12");
    EXPECT_EQ(lineEdit(w, "YS")->text(), "29.00");
    EXPECT_EQ(lineEdit(w, "SS")->text(), "29.00");

    // A smaller payment leaves the rest owed; the next change of the lines pays the whole again.
    QLineEdit* paid = lineEdit(w, "SS");
    paid->setFocus();
    paid->selectAll();
    QTest::keyClicks(paid, "20");
    // Owed 29 − 20 = 9.
    EXPECT_EQ(lineEdit(w, "WF")->text(), "9.00");
    typeCell(w, 1, "JE", "23");
    // Typing the amount leaves the unit price at 8. Margin 23 − 18 = 5, points 23 / 2 = 11.5, and
    // the paid amount becomes 5 + 23 = 28.
    EXPECT_EQ(line(w, 1), "10 0.8 8 3 23 6 5 11.5");
    EXPECT_EQ(doc.header().decimal(0, u"SF"), d("28"));
    EXPECT_EQ(lineEdit(w, "WF")->text(), "0.00");
    // Emptied, left and entered again, the paid box takes the total once more.
    paid->setFocus();
    paid->selectAll();
    QTest::keyClick(paid, Qt::Key_Backspace);
    // With the paid box empty, the whole 28 shows as owed.
    EXPECT_EQ(lineEdit(w, "WF")->text(), "28.00");
    QTest::keyClick(paid, Qt::Key_Tab);
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_EQ(paid->text(), "28.00");
    EXPECT_EQ(doc.header().decimal(0, u"SF"), d("28"));
    EXPECT_EQ(lineEdit(w, "WF")->text(), "0.00");

    // A points divisor of 0 (the goods' rule "0"): the message, and the line as it was.
    doc.lines().setValue(1, u"JFGZ", "0");
    ui.clear();
    typeCell(w, 1, "SL", "4");
    // One message, and the line keeps its earlier quantity 3 and amount 23.
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(line(w, 1), "10 0.8 8 3 23 6 5 11.5");
    // Entering goods whose stored rule is "0" is refused in the same way.
    db().execute("UPDATE BM_SP SET JFGZ = '0' WHERE BM = 'G1'");
    ui.clear();
    enterGoods(w, "G1");
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(doc.lines().rowCount(), 2) << "no half-filled line";
}

TEST_P(SalesReturnWindowTest, RightsKeysDrawerAndWeighing)
{
    login().OtherRights = "QX-12,16,";
    Txtd* w = test::openDocumentWindow<Txtd>(windows);
    auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
    // Without the rights QX-10 and QX-14, the cost and margin columns are hidden and the price
    // columns are read-only. Only the quantity stays editable.
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(u"JJ")));
    EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(u"ML")));
    for (const char* field : {"ZQDJ", "ZK", "DJ", "JE"})
        EXPECT_TRUE(grid->column(grid->columnOfField(QString::fromLatin1(field))).readOnly) << field;
    EXPECT_FALSE(grid->column(grid->columnOfField(u"SL")).readOnly);

    clickButton(w, "SpeedButton2");
    ui.clear();
    QTest::keyClick(lineEdit(w, "TXMXZ"), Qt::Key_F6);
    EXPECT_EQ(ui.texts(), QStringList{"本功能仅管理员可用！"});

    // End moves focus into the line grid, and F3 there returns it to the goods entry box.
    QTest::keyClick(lineEdit(w, "TXMXZ"), Qt::Key_End);
    EXPECT_TRUE(grid->view()->hasFocus());
    QTest::keyClick(grid->view(), Qt::Key_F3);
    EXPECT_TRUE(lineEdit(w, "TXMXZ")->hasFocus());

    // Weighing needs goods on the current line, then writes the weight into its quantity.
    ui.clear();
    clickButton(w, "Button4");
    // The scale needs a current line with goods.
    EXPECT_EQ(ui.texts(), QStringList{"请先选择要称重的商品！"});
    enterGoods(w, "G1");
    clickButton(w, "Button4");
    TXSDCZ* scale = TXSDCZ::existing();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->CallerTag, "XTD");
    EXPECT_EQ(scale->Edit1->text(), "苹果");
    EXPECT_TRUE(w->takeWeight("苹果", d("1.25")).isEmpty());
    // 1.25 × 8.5 = 10.625, kept at the two price decimals as 10.63.
    EXPECT_EQ(w->document().lines().decimal(0, u"JE"), d("10.63"));
    // A weight for goods with a different name is refused, and the quantity stays 1.25.
    EXPECT_FALSE(w->takeWeight("香蕉", d("2")).isEmpty());
    EXPECT_EQ(w->document().lines().decimal(0, u"SL"), d("1.25"));

    // The line grid's Delete removes the current line.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    EXPECT_EQ(w->document().lines().rowCount(), 0);
}

// With the cost right the purchase price of a returned line is the clerk's to correct: the
// margin follows it and the approval puts the goods back at that price.
TEST_P(SalesReturnWindowTest, TheCostOfAReturnedLineIsEditableWithTheCostRight)
{
    Txtd* w = test::openDocumentWindow<Txtd>(windows);
    clickButton(w, "SpeedButton2");
    enterGoods(w, "G1");
    enterGoods(w, "+1");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(line(w, 0), "10 0.85 8.5 2 17 6 5 8.5");
    // Keys into the cell through the grid's editor, unlike typeCell.
    test::keyIntoCell(w, 0, "JJ", "5");
    // Margin 17 − 2 × 5 = 7, and the header's total margin follows it.
    EXPECT_EQ(line(w, 0), "10 0.85 8.5 2 17 5 7 8.5");
    EXPECT_EQ(doc.header().decimal(0, u"ZML"), d("7"));
    ui.clear();
    clickButton(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    QSqlQuery q = db().exec("SELECT JJ, ML FROM XTD_MX WHERE ID = ?", {doc.number()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Decimal::fromVariant(q.value(0), 6), d("5"));
    EXPECT_EQ(Decimal::fromVariant(q.value(1), 4), d("7"));
    // The stock value now uses the corrected cost: 2 × 5 = 10.
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT KCJE FROM KC_KCDTB WHERE SPBM = 'G1'"), 4), d("10"));
}

// Instantiates the parameterised suite. Without it, none of the TEST_P cases in this file run.
LANXU_BACKENDS(SalesReturnWindowTest);

}  // namespace
