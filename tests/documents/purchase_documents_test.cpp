// The purchase receipt and return windows through their controls.

#include "db/recordset.h"
#include "documents/purchase_documents.h"
#include "services/stock_posting.h"
#include "services/goods_chooser.h"
#include "services/goods_windows.h"
#include "services/supplier_chooser.h"
#include "base/settings.h"
#include "support/document_window_test.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;

namespace {

// Fixture for the purchase receipt (Trkd) and purchase return (Tthd) windows. SetUp adds a second
// supplier, S2, and three goods with different purchase prices and opening stocks. The tests also
// expect a default supplier S1 named 一号供货商, which SetUp does not add. When setUpShop reports
// false, SetUp returns before adding any rows.
class PurchaseWindowTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpShop("QX-12,16,", false))
            return;
        // S2 starts with zero totals and zero debt. It is the code the clerk types to replace the
        // default supplier.
        db().execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S2', '二号供货商', 0, 0)");
        // G1 has opening stock 0, so the opening-stock button adds no line for it. Only G2 (5) and
        // G3 (-2) become lines there.
        addGoods("G1", "苹果", "2.5", "0");
        addGoods("G2", "香蕉", "1.2", "5");
        // The negative opening of G3 shows that a negative opening still becomes a line with a
        // negative quantity.
        addGoods("G3", "梨", "3", "-2");
    }
    // Price and opening are decimal strings passed through dec(). Every goods gets category '01'.
    void addGoods(const char* code, const char* name, const char* price, const char* opening)
    {
        db().execute("INSERT INTO BM_SP (BM, MC, JJ, QCKC, LB) VALUES (?, ?, ?, ?, '01')",
                     {code, name, dec(price), dec(opening)});
    }
    // Returns the stock row of one goods and batch as "quantity amount", both normalized. For
    // example, after a receipt of 10 G1 at 2.5 it returns "10 25". The default batch " " (one
    // space) is the key of goods without a batch. A goods with no stock row gives "missing".
    QString stock(const char* goods, const char* batch = " ")
    {
        QSqlQuery q = db().exec("SELECT KCSL, KCJE FROM KC_KCDTB WHERE SPBM = ? AND SCPH = ?", {goods, batch});
        // No row at all is told apart from a row holding zeros, which reads "0 0".
        if (!q.next())
            return "missing";
        return Decimal::fromVariant(q.value(0), 4).normalized().toString() + " " +
               Decimal::fromVariant(q.value(1), 4).normalized().toString();
    }
    // A receipt of G1 saved ('number'), its remark then changed on another workstation to "别处":
    // the save of the remark typed here is refused.
    void saveRefusedAfterAChangeElsewhere(Trkd* w, QString& number)
    {
        click(w, "SpeedButton2");
        enter(w, "G1");
        click(w, "SpeedButton1");
        number = w->document().number();
        // connect() opens a second connection that stands for another workstation. Changing BZ
        // after this window's save is what makes the window's next save be refused.
        connect()->execute("UPDATE RKD_ZB SET BZ = '别处' WHERE ID = ?", {number});
        test::retype(w, "DBMemo1", "here");
        ui.clear();
        click(w, "SpeedButton1");
        // An ASSERT here returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(ui.texts(), QStringList{QStringLiteral("保存失败！\n") + db::ChangedElsewhereText});
    }
};

// One receipt from "新增" through approval and cancellation. The test checks what the window fills
// in, how the quantity and totals move, and which controls lock after approval.
TEST_P(PurchaseWindowTest, AClerkEntersAReceiptAndApprovesIt)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    // The number's last five digits are the counter. The first receipt of the day ends in 00001.
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100001");
    EXPECT_EQ(edit(w, "KHBM")->text(), "S1");
    EXPECT_EQ(edit(w, "KHMC")->text(), "一号供货商");
    EXPECT_EQ(edit(w, "DBEdit1")->text(), "总店");

    enter(w, "G1");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPMC"), "苹果");
    EXPECT_EQ(doc.lines().text(0, u"SCPH"), " ");
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.5"));
    // "+9" adds nine to the line's quantity of 1, giving 10. The amount due YS is then 10 × 2.5 =
    // 25.00, and WF equals it because nothing is paid.
    enter(w, "+9");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("10"));
    EXPECT_EQ(edit(w, "YS")->text(), "25.00");
    EXPECT_EQ(edit(w, "WF")->text(), "25.00");
    EXPECT_TRUE(edit(w, "TXMXZ")->text().isEmpty());

    // "G" matches three goods: the chooser offers them; cancelling adds nothing.
    matchAnswer = -1;
    enter(w, "G");
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(doc.lines().rowCount(), 1);

    ui.clear();
    // Approving posts the 10 units at 2.5 into stock. After that, approve, the entry box, the
    // supplier code, the grid and quick new goods are all locked, and only cancel stays enabled.
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock("G1"), "10 25");
    EXPECT_FALSE(w->findChild<QAbstractButton*>("BitBtn_sh")->isEnabled());
    EXPECT_TRUE(w->findChild<QAbstractButton*>("BitBtn_fsh")->isEnabled());
    EXPECT_FALSE(edit(w, "TXMXZ")->isEnabled());
    EXPECT_FALSE(edit(w, "KHBM")->isEnabled());
    EXPECT_TRUE(w->findChild<grid::DataGrid*>("DBGridEh1")->isReadOnly());
    EXPECT_FALSE(w->findChild<QAbstractButton*>("SpeedButton7")->isEnabled());

    ui.clear();
    // Cancelling takes the whole posting back out, so stock reads "0 0" rather than "missing".
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stock("G1"), "0 0");
    EXPECT_TRUE(w->close()) << "nothing unsaved after the approval";
}

// Leaving the supplier code box with Tab looks the code up. A known code fills the name and the
// header's GHSBM. An unknown code shows a message and empties both boxes.
TEST_P(PurchaseWindowTest, SupplierCodeIsLookedUpAndThePickerHandsBack)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    QLineEdit* code = edit(w, "KHBM");
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "S2");
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(edit(w, "KHMC")->text(), "二号供货商");
    EXPECT_EQ(w->document().header().text(0, u"GHSBM"), "S2");

    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "NOPE");
    ui.clear();
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"});
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHMC")->text().isEmpty());

    QString tag;
    // setSupplierChooser returns the chooser it replaces. That chooser is put back right after the
    // click so later tests see the original.
    const SupplierChooser previous = setSupplierChooser([&](const QString& t, QString& c, QString& n) {
        tag = t;
        c = "S1";
        n = "一号供货商";
        return true;
    });
    click(w, "khxz");
    setSupplierChooser(previous);
    // The receipt window calls the supplier picker with the tag "TXSD".
    EXPECT_EQ(tag, "TXSD");
    EXPECT_EQ(w->document().header().text(0, u"GHSMC"), "一号供货商");
}

// The stubbed opener calls the hand-back at once and returns no widget. The hand-back adds G2 with
// quantity 3 at its purchase price 1.2. Button1 then appends one line per goods with a non-zero
// opening stock, which gives 1 + 2 = 3 lines.
TEST_P(PurchaseWindowTest, QuickNewGoodsAndOpeningStockBecomeLines)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    const QuickGoodsOpener previous = setQuickGoodsOpener([](QWidget*, QuickGoodsHandBack handBack) -> QWidget* {
        handBack("G2", "3");
        return nullptr;
    });
    click(w, "SpeedButton7");
    setQuickGoodsOpener(previous);
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G2");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("3"));
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("1.2"));

    click(w, "Button1");
    ASSERT_EQ(doc.lines().rowCount(), 3);
    EXPECT_EQ(doc.lines().text(1, u"SPBM"), "G2");
    EXPECT_EQ(doc.lines().decimal(1, u"SL"), d("5"));
    EXPECT_EQ(doc.lines().text(2, u"SPBM"), "G3");
    EXPECT_EQ(doc.lines().decimal(2, u"SL"), d("-2"));
}

// After the first receipt is saved, Ctrl+Up steps to number 00002. Nothing is stored under that
// number, so the grid is empty. Ctrl+Down steps back and loads the saved line.
TEST_P(PurchaseWindowTest, NumberStepsAndTheCloseQuestion)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    enter(w, "G1");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});

    QLineEdit* number = edit(w, "Edit_id");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(number->text(), "2024031500100002");
    EXPECT_EQ(w->document().lines().rowCount(), 0);
    QTest::keyClick(number, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(number->text(), "2024031500100001");
    EXPECT_EQ(w->document().lines().rowCount(), 1);

    ui.clear();
    ui.answers = {Answer::No};
    // The close question is asked here. Answering No keeps the window open, and Yes lets it close.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否关闭当前窗口？"});
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(w->close());
}

// Batch P1 holds 10 units at cost 3 (30/10), and batch P2 holds 4 units at 2.5. G2 has a stock row
// with no quantity.
TEST_P(PurchaseWindowTest, AReturnTakesTheChosenBatchAtItsAverageCost)
{
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, YXQZ, KCSL, KCJE, CBJJ) VALUES "
                 "('01', 'G1', 'P1', ?, 10, 30, 3)",
                 {QDate(2025, 5, 1)});
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', 'P2', 4, 10, 2.5)");
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G2', ' ', 0, 0, 1.2)");
    Tthd* w = open<Tthd>();
    click(w, "SpeedButton2");
    // Only the return has the paid box named "ss". The receipt's paid box is "SF".
    EXPECT_NE(w->findChild<QLineEdit*>("ss"), nullptr);

    // Answer 0 picks the first offered row. Two rows are offered, one for each G1 batch, and the
    // first is P1.
    matchAnswer = 0;
    enter(w, "G1");
    EXPECT_EQ(offered, 2) << "one row per batch";
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SCPH"), "P1");
    EXPECT_EQ(doc.lines().value(0, u"YXQZ").toDate(), QDate(2025, 5, 1));
    // The return's price is the batch's average cost CBJJ (3), not the goods' purchase price 2.5.
    // "+3" gives a quantity of 4, so JE = 4 × 3 = 12.
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("3"));
    enter(w, "+3");
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("12"));

    // With negative stock forbidden a goods without stock is not offered.
    settings::write(settings::xsd::NOFKC, QStringLiteral("T"));
    ui.clear();
    enter(w, "G2");
    EXPECT_EQ(ui.texts(), QStringList{"该商品不存在或已销售完！"});
    settings::write(settings::xsd::NOFKC, QStringLiteral("F"));
    enter(w, "G2");
    EXPECT_EQ(doc.lines().rowCount(), 2);

    // G2's quantity is set to 0, so approval moves only the G1 line.
    doc.setLine(1, u"SL", QVariant::fromValue(d("0")));
    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    // P1 goes from 10 units and amount 30 to 6 units and 18, that is 4 units at 3 taken out. S1's
    // ZHQK moves to -12.
    EXPECT_EQ(stock("G1", "P1"), "6 18");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'"), 4), d("-12"));
}

// The stubbed picker records the warehouse it is asked for and returns the current answer. An
// empty answer means the clerk cancelled.
TEST_P(PurchaseWindowTest, TheReturnsPickerIsTheStockPickerOfTheWarehouse)
{
    Tthd* w = open<Tthd>();
    click(w, "SpeedButton2");
    QStringList asked;
    std::optional<PickedRow> answer;
    const StockGoodsChooser previous = setStockGoodsChooser([&](const QString& warehouse, QWidget*) {
        asked << warehouse;
        return answer;
    });
    PickedRow batch;
    // The row the picker hands back carries the goods' texts together with batch P2's expiry,
    // stock and average cost.
    for (const auto& [field, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"BM", "G1"}, {"MC", "苹果"}, {"TXM", "690001"}, {"XH", "大"}, {"DW", "斤"}, {"SCCJ", "红"},
             {"SCPH", "P2"}, {"YXQZ", QDate(2025, 6, 1)}, {"KCSL", QVariant::fromValue(d("4"))},
             {"CBJJ", QVariant::fromValue(d("2.5"))}})
        batch.set(QString::fromLatin1(field), value);

    // An empty entry box: a new line and the picker; cancelling leaves the line empty.
    enter(w, "");
    GoodsDocument& doc = w->document();
    EXPECT_EQ(asked, QStringList{"01"});
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_TRUE(doc.lines().text(0, u"SPBM").isEmpty());
    // An empty entry box goes to the stock picker, not to the chooser among matches. That is why
    // the match counter stays 0.
    EXPECT_EQ(offered, 0) << "not the chooser among matches";

    // The ellipsis of the code cell fills the current line from the chosen stock row.
    answer = batch;
    w->findChild<grid::DataGrid*>("DBGridEh1")->ellipsisClicked(0, "SPBM");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G1");
    EXPECT_EQ(doc.lines().text(0, u"SCCJ"), "红");
    EXPECT_EQ(doc.lines().text(0, u"SCPH"), "P2");
    EXPECT_EQ(doc.lines().value(0, u"YXQZ").toDate(), QDate(2025, 6, 1));
    // A line filled from a stock row gets quantity 1 and the row's CBJJ as its price, so JE = 1 ×
    // 2.5.
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("1"));
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("2.5"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("2.5"));

    // Without a warehouse the picker is not shown.
    doc.setHeader(u"CKBM", QVariant());
    ui.clear();
    enter(w, "");
    EXPECT_EQ(ui.texts(), QStringList{"请先选择仓库！"});
    // The picker was asked twice, by the empty entry and by the ellipsis. With no warehouse it is
    // not asked a third time.
    EXPECT_EQ(asked.size(), 2);
    setStockGoodsChooser(previous);
}

// Postings write the receipt through their own statements; the window's next saves are the
// clerk's own and go through. A note another workstation wrote meanwhile is not overwritten.
TEST_P(PurchaseWindowTest, SavesAfterApprovalAndCancelAreTheClerksOwn)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    enter(w, "G1");
    const QString number = w->document().number();
    auto note = [w](const char* text) { test::retype(w, "DBMemo1", text); };
    auto storedNote = [&] { return db().scalar("SELECT BZ FROM RKD_ZB WHERE ID = ?", {number}).toString(); };

    ui.clear();
    note("arrived");
    click(w, "BitBtn_sh");
    note("paid");
    click(w, "SpeedButton1");
    click(w, "BitBtn_fsh");
    note("back");
    ASSERT_TRUE(w->document().setLine(0, u"SL", dec("2")));
    click(w, "SpeedButton1");
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), (QStringList{"审核通过成功！", "保存成功！", "取消审核成功！", "保存成功！", "审核通过成功！"}));
    EXPECT_EQ(storedNote(), "back");
    EXPECT_EQ(stock("G1"), "2 5");

    // A note written on the second connection after the last save makes the next save fail. The
    // stored note keeps that other text.
    connect()->execute("UPDATE RKD_ZB SET BZ = '别处' WHERE ID = ?", {number});
    ui.clear();
    note("here");
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存失败！\n") + db::ChangedElsewhereText});
    EXPECT_EQ(storedNote(), "别处");
    EXPECT_EQ(edit(w, "DBMemo1")->text(), "here") << "the refused edit stays in the window";
}

// Two workstations on one receipt: after every refusal the window shows the receipt as stored,
// and one message says what happened.
TEST_P(PurchaseWindowTest, AfterAnotherWorkstationsChangeTheWindowShowsTheStoredReceipt)
{
    // Each case has the window and another workstation both try the same posting on one receipt.
    // The window's attempt comes second.
    struct Case {
        const char* what;
        bool approvedHere;                  // the window approved the receipt first
        PostingOperation elsewhere;         // what the other workstation did then
        const char* button;                 // what the clerk clicks
        // This is the only message the window may show for the refused posting.
        QString message;
        bool approved;                      // stored, and shown, afterwards
    };
    const Case cases[] = {
        {"cancelled elsewhere, then cancelled here", true, PostingOperation::Cancel, "BitBtn_fsh",
         "取消审核失败！该单据已被其他工作站取消审核！", false},
        {"approved elsewhere, then approved here", false, PostingOperation::Approve, "BitBtn_sh",
         "审核通过失败！该单据已被其他工作站审核！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trkd* w = open<Trkd>();
        click(w, "SpeedButton2");
        enter(w, "G1");
        const QString number = w->document().number();
        // A receipt that is not approved here is only saved, so the other workstation can approve
        // it.
        click(w, c.approvedHere ? "BitBtn_sh" : "SpeedButton1");
        auto other = connect();
        // postDocument runs on the second connection with the posting kind looked up for RKD. It
        // must report posted for the case to make sense.
        ASSERT_TRUE(postDocument(*other, "001", *findPostingKind(u"RKD"), number, c.elsewhere, PostingSettings{})
                        .posted());
        ui.clear();
        click(w, c.button);
        EXPECT_EQ(ui.texts(), QStringList{c.message});
        EXPECT_EQ(db().scalar("SELECT SH FROM RKD_ZB WHERE ID = ?", {number}).toString(), c.approved ? "T" : "F");
        // "1 2.5" is one unit at 2.5, posted a single time even though both sides asked for the
        // posting.
        EXPECT_EQ(stock("G1"), c.approved ? "1 2.5" : "0 0") << "posted once";
        EXPECT_EQ(w->findChild<QAbstractButton*>("BitBtn_sh")->isEnabled(), !c.approved);
        EXPECT_EQ(w->findChild<QAbstractButton*>("BitBtn_fsh")->isEnabled(), c.approved);
        EXPECT_EQ(edit(w, "KHBM")->isEnabled(), !c.approved);
        EXPECT_EQ(w->document().isApproved(), c.approved);
        // The approved case is cancelled on this connection. This brings G1's stock back to "0 0"
        // before the window closes.
        if (c.approved) {
            ASSERT_TRUE(postDocument(db(), "001", *findPostingKind(u"RKD"), number, PostingOperation::Cancel,
                                     PostingSettings{}).posted());
        }
        w->close();
    }
}

// A cancellation waiting for another workstation that holds the receipt: it gives up within the
// bound and says the cancellation failed and why; the receipt stays approved.
TEST_P(PurchaseWindowTest, ACancellationBesideAHeldReceiptSaysItFailed)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    enter(w, "G1");
    const QString number = w->document().number();
    click(w, "BitBtn_sh");
    auto other = connect();
    // The open transaction on the second connection, with its UPDATE of the receipt, holds the
    // receipt while the window tries to cancel.
    db::Transaction held(*other);
    other->execute("UPDATE RKD_ZB SET BZ = '收银台' WHERE ID = ?", {number});
    // The busy timeout bounds how long this connection waits for the held receipt before the
    // cancellation fails.
    db().setBusyTimeout(300);
    ui.clear();
    click(w, "BitBtn_fsh");
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith("取消审核失败！")) << ui.texts()[0].toStdString();
    // The wording of the reason depends on the backend: PostgreSQL names another workstation, and
    // the other backend names another program.
    EXPECT_TRUE(ui.texts()[0].contains(GetParam() == test::Backend::PostgreSQL ? "另一个工作站占用" : "另一个程序占用"))
        << ui.texts()[0].toStdString();
    // Rolling back releases the receipt and drops the note written there. The receipt stays
    // approved with its stock, and cancel stays enabled.
    held.rollback();
    EXPECT_EQ(db().scalar("SELECT SH FROM RKD_ZB WHERE ID = ?", {number}).toString(), "T");
    EXPECT_EQ(stock("G1"), "1 2.5");
    EXPECT_TRUE(w->findChild<QAbstractButton*>("BitBtn_fsh")->isEnabled());
}

// A save refused because another workstation changed the receipt: typing its number again
// loads it as stored.
TEST_P(PurchaseWindowTest, AfterARefusedSaveTypingTheNumberLoadsTheStoredReceipt)
{
    Trkd* w = open<Trkd>();
    QString number;
    // The helper leaves the window holding "here" in the note, while the database holds "别处".
    ASSERT_NO_FATAL_FAILURE(saveRefusedAfterAChangeElsewhere(w, number));

    ui.clear();
    ui.answers = {Answer::Yes};
    // Retyping the number asks before dropping the typed note. Answering Yes reloads the stored
    // receipt, so the next save matches what is stored and succeeds.
    test::retype(w, "Edit_id", number.toLatin1().constData());
    EXPECT_EQ(ui.texts(), QStringList{"当前单据还没有保存，是否放弃修改并打开其它单据？"});
    EXPECT_EQ(edit(w, "Edit_id")->text(), number);
    EXPECT_EQ(edit(w, "DBMemo1")->text(), "别处");
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
}

// The ways a clerk types the number of the receipt on screen again after another workstation
// changed it: each loads the stored receipt anew (after the question over the changes typed).
TEST_P(PurchaseWindowTest, TheNumberOfTheReceiptOnScreenTypedAgainLoadsItAsStored)
{
    // Each path puts the same number back into the number box by a different key sequence.
    struct Path {
        const char* name;
        std::function<void(QLineEdit* box)> type;
    };
    const Path paths[] = {
        {"the last digit selected and typed again",
         [](QLineEdit* box) {
             box->setFocus();
             // end(false) puts the cursor at the end without selecting. Shift+Left then selects
             // only the last digit, which is typed again.
             box->end(false);
             QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClicks(box, box->text().right(1));
         }},
        {"Enter in the number box",
         [](QLineEdit* box) {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Return);
         }},
        {"the number pasted over itself",
         [](QLineEdit* box) {
             box->setFocus();
             box->selectAll();
             box->insert(box->text());
         }},
        {"Backspace answered No, then Enter",
         [this](QLineEdit* box) {
             box->setFocus();
             box->end(false);
             // This replaces the {Yes} set before the path runs. No answers the question raised by
             // Backspace and keeps the number whole, and Yes answers the one raised by Enter.
             ui.answers = {Answer::No, Answer::Yes};
             QTest::keyClick(box, Qt::Key_Backspace);
             QTest::keyClick(box, Qt::Key_Return);
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Trkd* w = open<Trkd>();
        QString number;
        ASSERT_NO_FATAL_FAILURE(saveRefusedAfterAChangeElsewhere(w, number));

        ui.clear();
        ui.answers = {Answer::Yes};
        path.type(edit(w, "Edit_id"));
        // value(0) is used because the Backspace path asks twice. Both questions have the same
        // text.
        EXPECT_EQ(ui.texts().value(0), "当前单据还没有保存，是否放弃修改并打开其它单据？");
        EXPECT_EQ(edit(w, "Edit_id")->text(), number);
        EXPECT_EQ(edit(w, "DBMemo1")->text(), "别处");
        EXPECT_EQ(w->document().header().text(0, u"BZ"), "别处");
        ui.clear();
        click(w, "SpeedButton1");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        // The save after reloading writes the stored note back unchanged.
        EXPECT_EQ(db().scalar("SELECT BZ FROM RKD_ZB WHERE ID = ?", {number}).toString(), "别处");
        w->close();
    }
}

// Entering the paid box copies the total into it while it is empty: the receipt and the return
// are then settled, and the approval moves no debt.
TEST_P(PurchaseWindowTest, EnteringThePaidBoxTakesTheTotal)
{
    // One case for the receipt and one for the return. They differ only in the paid box, the
    // header table and its paid column.
    struct Case {
        const char* window;
        const char* paidBox;
        const char* table;
        const char* paidColumn;
        const char* debt;  // supplier ZHQK after the approval
    };
    const Case cases[] = {{"Trkd", "SF", "RKD_ZB", "SF", "0"}, {"Tthd", "ss", "THD_ZB", "SS", "0"}};
    // G1's stock lets the return take it.
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 25, 2.5)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        GoodsDocumentWindow* w = QLatin1String(c.window) == QLatin1String("Trkd")
                                     ? static_cast<GoodsDocumentWindow*>(open<Trkd>())
                                     : static_cast<GoodsDocumentWindow*>(open<Tthd>());
        click(w, "SpeedButton2");
        QLineEdit* paid = edit(w, c.paidBox);
        ASSERT_NE(paid, nullptr);
        // Entered before there is a total: "0".
        QTest::mouseClick(paid, Qt::LeftButton);
        EXPECT_EQ(paid->text(), "0.00");
        const QString paidColumn = QString::fromLatin1(c.paidColumn);
        EXPECT_FALSE(w->document().header().value(0, paidColumn).isNull());
        EXPECT_EQ(w->document().header().decimal(0, paidColumn), d("0"));
        paid->selectAll();
        // Emptying the box again lets the later entry copy the total into it.
        QTest::keyClick(paid, Qt::Key_Backspace);  // the clerk empties it again
        enter(w, "G1");
        // One unit plus three gives 4 units at 2.5, so the total is 10.00.
        enter(w, "+3");
        EXPECT_EQ(edit(w, "YS")->text(), "10.00");
        EXPECT_TRUE(paid->text().isEmpty());

        QTest::mouseClick(paid, Qt::LeftButton);
        EXPECT_EQ(paid->text(), "10.00");
        QTest::keyClick(paid, Qt::Key_Tab);
        // With the full 10.00 paid, WF becomes 0.00. After approval, QK is 0 and the supplier's
        // debt is unchanged at 0.
        EXPECT_EQ(edit(w, "WF")->text(), "0.00");
        ui.clear();
        click(w, "BitBtn_sh");
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        QSqlQuery h = db().exec(QStringLiteral("SELECT %1, QK, ZJE FROM %2 WHERE ID = ?").arg(c.paidColumn, c.table),
                                {w->document().number()});
        ASSERT_TRUE(h.next());
        EXPECT_EQ(Decimal::fromVariant(h.value(0), 4), d("10"));
        EXPECT_EQ(Decimal::fromVariant(h.value(1), 4), d("0"));
        EXPECT_EQ(Decimal::fromVariant(h.value(2), 4), d("10"));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'"), 4), d(c.debt));
        windows.clear();
    }
}

// What the clerk types into the paid box is what is saved, and the owed amount follows it: the
// total the box takes when it is entered, by a click or by Tab, is typed over as every amount the
// program puts before the clerk, and a letter is not taken.
TEST_P(PurchaseWindowTest, WhatIsTypedIntoThePaidBoxIsSaved)
{
    struct Window {
        const char* window;
        const char* paidBox;
        const char* table;
        const char* paidColumn;
    };
    // The same cases run on both windows, with the paid box, header table and paid column of each.
    const Window kinds[] = {{"Trkd", "SF", "RKD_ZB", "SF"}, {"Tthd", "ss", "THD_ZB", "SS"}};
    struct Case {
        const char* how;
        bool byClick;  // else Tab
        const char* typed;
        const char* shown;
        const char* owed;    // WF afterwards
        const char* stored;  // the paid column; QK is 10 less it
    };
    // Of "4x.5o", only the digits and the point are taken, so the box shows 4.5. WF is 10 - 4.5 =
    // 5.50, and the stored QK is 5.5.
    const Case cases[] = {
        {"letters after a click", true, "4x.5o", "4.5", "5.50", "4.5"},
        {"a click", true, "4", "4", "6.00", "4"},
        {"Tab", false, "4", "4", "6.00", "4"},
    };
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 25, 2.5)");
    for (const Window& k : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.window) + ", " + c.how);
            GoodsDocumentWindow* w = QLatin1String(k.window) == QLatin1String("Trkd")
                                         ? static_cast<GoodsDocumentWindow*>(open<Trkd>())
                                         : static_cast<GoodsDocumentWindow*>(open<Tthd>());
            click(w, "SpeedButton2");
            enter(w, "G1");
            enter(w, "+3");
            EXPECT_EQ(edit(w, "YS")->text(), "10.00");
            QLineEdit* paid = edit(w, k.paidBox);
            ASSERT_NE(paid, nullptr);
            if (c.byClick)
                QTest::mouseClick(paid, Qt::LeftButton);
            else
                paid->setFocus(Qt::TabFocusReason);
            // Entering the box copies the total 10.00 into it. Since the typed text replaces it
            // and does not append, the copy is left selected.
            ASSERT_EQ(paid->text(), "10.00");
            QTest::keyClicks(paid, QString::fromLatin1(c.typed));
            EXPECT_EQ(paid->text(), QString::fromLatin1(c.shown));
            QTest::keyClick(paid, Qt::Key_Tab);
            EXPECT_EQ(edit(w, "WF")->text(), QString::fromLatin1(c.owed));
            ui.clear();
            click(w, "SpeedButton1");
            EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
            QSqlQuery h = db().exec(QStringLiteral("SELECT %1, QK FROM %2 WHERE ID = ?").arg(k.paidColumn, k.table),
                                    {w->document().number()});
            ASSERT_TRUE(h.next());
            EXPECT_EQ(Decimal::fromVariant(h.value(0), 4), d(c.stored));
            EXPECT_EQ(Decimal::fromVariant(h.value(1), 4), d("10") - d(c.stored));
            windows.clear();
        }
    }
}

// A line whose goods is replaced, by the code cell or by the picker, is filled as a new line:
// the purchase price rounded to the price decimals.
TEST_P(PurchaseWindowTest, ReplacingTheGoodsOfALineRoundsItsPriceAsANewLine)
{
    // G4's purchase price 3.455 has three decimals. A new line rounds it to 3.46.
    addGoods("G4", "散装糖", "3.455", "0");
    for (const char* path : {"code cell", "picker"}) {
        SCOPED_TRACE(path);
        Trkd* w = open<Trkd>();
        click(w, "SpeedButton2");
        enter(w, "G1");
        GoodsDocument& doc = w->document();
        ASSERT_EQ(doc.lines().rowCount(), 1);
        if (QLatin1String(path) == QLatin1String("code cell")) {
            // Typing G4 into the code cell replaces G1 in the same line.
            test::keyIntoCell(w, 0, "SPBM", "G4");
        } else {
            // The stubbed goods chooser answers G4 at once. The previous chooser is restored right
            // after the ellipsis click.
            const GoodsChooser previous = setGoodsChooser([](QString& code, const QString&) {
                code = "G4";
                return true;
            });
            w->findChild<grid::DataGrid*>("DBGridEh1")->ellipsisClicked(0, "SPBM");
            setGoodsChooser(previous);
        }
        // Events posted by the edit or the picker run here before the line is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(doc.lines().text(0, u"SPBM"), "G4");
        EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("3.46"));
        test::keyIntoCell(w, 0, "SL", "10");
        EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("10"));
        click(w, "SpeedButton1");
        QSqlQuery q = db().exec("SELECT DJ, JE FROM RKD_MX WHERE ID = ?", {doc.number()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Decimal::fromVariant(q.value(0), 6), d("3.46"));
        // The stored amount is 10 × 3.46 = 34.6, so the stored price is the rounded one.
        EXPECT_EQ(Decimal::fromVariant(q.value(1), 4), d("34.6"));
        // Both receipt tables are emptied so each path starts from empty receipt tables.
        db().execute("DELETE FROM RKD_MX");
        db().execute("DELETE FROM RKD_ZB");
        windows.clear();
    }
}

// A quantity handed back by the quick new-goods dialog while the receipt took no lines is not
// kept for the next receipt.
TEST_P(PurchaseWindowTest, AQuickNewGoodsQuantityEndsWithItsHandBack)
{
    Trkd* w = open<Trkd>();
    click(w, "SpeedButton2");
    enter(w, "G1");
    // The hand-back is kept so it can be called later, as if the dialog were answered after the
    // approval.
    QuickGoodsHandBack handBack;
    const QuickGoodsOpener previous = setQuickGoodsOpener([&](QWidget*, QuickGoodsHandBack h) -> QWidget* {
        handBack = std::move(h);
        return nullptr;
    });
    click(w, "SpeedButton7");
    setQuickGoodsOpener(previous);
    click(w, "BitBtn_sh");  // approved while the dialog is still open
    ASSERT_TRUE(handBack);
    // Handing back G2 with 3 after the approval adds no line to the approved receipt.
    handBack("G2", "3");
    EXPECT_EQ(w->document().lines().rowCount(), 1) << "an approved receipt takes no line";

    click(w, "SpeedButton2");
    enter(w, "G2");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    // A later receipt entering G2 gets the default quantity 1, not the 3 handed back earlier.
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("1"));
    click(w, "SpeedButton1");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SL FROM RKD_MX WHERE ID = ?", {doc.number()}), 4), d("1"));
}

// At a fast clerk's pace: Enter after the supplier's code goes past "..." to the goods entry box,
// so the code scanned next becomes a line; a code of no supplier keeps the focus in the code box.
TEST_P(PurchaseWindowTest, EnterAfterTheSupplierGoesToTheGoodsEntryBox)
{
    // G1's stock lets the purchase return take the scanned G1.
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 25, 2.5)");
    int pickerShown = 0;
    // The stub counts how often the supplier picker is shown and cancels it. Every case expects a
    // count of zero, because Enter must skip "...".
    const SupplierChooser previous = setSupplierChooser([&](const QString&, QString&, QString&) {
        ++pickerShown;
        return false;
    });
    struct Case {
        const char* path;
        bool receipt;  // else the purchase return
        std::vector<test::KeysThen> keys;
        QStringList messages;
        const char* stored;  // "GHSBM GHSMC | goods of the lines"
    };
    // Each KeysThen types its text at the focused widget, then presses its key. An empty text
    // keeps the default supplier S1. After an unknown code, the focus stays in the code box, so S2
    // is typed there next.
    const Case cases[] = {
        {"receipt: code, Enter, scan, Enter", true,
         {{"S2", Qt::Key_Return}, {"G1", Qt::Key_Return}}, {}, "S2 二号供货商 | G1"},
        {"return: code, Enter, scan, Enter", false,
         {{"S2", Qt::Key_Return}, {"G1", Qt::Key_Return}}, {}, "S2 二号供货商 | G1"},
        {"receipt: the default supplier kept, Enter, scan, Enter", true,
         {{"", Qt::Key_Return}, {"G2", Qt::Key_Return}}, {}, "S1 一号供货商 | G2"},
        {"receipt: no such supplier, Enter, the code again, Enter, scan, Enter", true,
         {{"NOPE", Qt::Key_Return}, {"S2", Qt::Key_Return}, {"G1", Qt::Key_Return}},
         {"您所输入的编码不存在！"}, "S2 二号供货商 | G1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PurchaseDocumentWindow* w = c.receipt ? static_cast<PurchaseDocumentWindow*>(open<Trkd>())
                                              : static_cast<PurchaseDocumentWindow*>(open<Tthd>());
        click(w, "SpeedButton2");
        QLineEdit* code = edit(w, "KHBM");
        code->setFocus();
        code->selectAll();
        ui.clear();
        test::typeAtFocus(c.keys);
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(pickerShown, 0);
        QWidget* focus = QApplication::focusWidget();
        // In every case the focus ends in the goods entry box TXMXZ, which is why the scanned code
        // becomes a line.
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), "TXMXZ");
        click(w, "SpeedButton1");
        const QString table = c.receipt ? "RKD" : "THD";
        // The stored text reads "GHSBM GHSMC | goods of the lines" from the header and line tables
        // with the given prefix.
        EXPECT_EQ(storedPartyAndGoods(table, "GHSBM, GHSMC", w->document().number()).toStdString(), c.stored);
        windows.clear();
    }
    setSupplierChooser(previous);
}

// The fixture's tests take a test::Backend parameter, which the held-receipt test compares against
// PostgreSQL. This registers them for the backends.
LANXU_BACKENDS(PurchaseWindowTest);

}  // namespace
