// The stocktaking and transfer windows through their controls.

#include "documents/stock_document_windows.h"
#include "services/goods_chooser.h"
#include "support/document_window_test.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlQuery>
#include <QTableView>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;

namespace {

// Fixture for the Tpdd and TDBD windows, run once per database backend. Each test starts from the
// shop set up by setUpShop, plus an extra warehouse '02' and three goods G1 to G3, all in category
// '01'.
class StockWindowTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        // Returns early when setUpShop reports false, so the chooser below is only replaced once
        // the shop exists.
        if (!setUpShop("QX-12,16,", true))
            return;
        db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', '分店')");
        for (const char* goods : {"G1", "G2", "G3"})
            db().execute("INSERT INTO BM_SP (BM, MC, LB) VALUES (?, ?, '01')", {goods, QString("商品") + goods});
        // The goods chooser is swapped for a stub that records the warehouse it was asked for and
        // returns whatever the test put in picked, so an empty picked means nothing was chosen;
        // the chooser it replaces is kept for TearDown.
        previousPicker = setStockGoodsChooser([this](const QString& warehouse, QWidget*) -> std::optional<PickedRow> {
            pickerWarehouse = warehouse;
            return picked;
        });
    }
    void TearDown() override
    {
        // Puts the previous chooser back so later tests don't see this stub; skipped runs leave it
        // alone.
        if (!IsSkipped())
            setStockGoodsChooser(previousPicker);
        DocumentWindowTest::TearDown();
    }
    void addStock(const char* warehouse, const char* goods, const char* quantity, const char* value, const char* cost)
    {
        // The batch is a single space, the value this fixture's stock() treats as "no batch"; for
        // example ("01", "G1", "10", "30", "3") books 10 units worth 30 at 3 each.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES (?, ?, ' ', ?, ?, ?)",
                     {warehouse, goods, dec(quantity), dec(value), dec(cost)});
    }
    // "KCSL KCJE" of a stock row without batch, or "missing".
    QString stock(const char* warehouse, const char* goods)
    {
        // Only the no-batch row is read; batch rows of the same goods are ignored.
        QSqlQuery q = db().exec("SELECT KCSL, KCJE FROM KC_KCDTB WHERE CKBM = ? AND SPBM = ? AND SCPH = ' '",
                                {warehouse, goods});
        if (!q.next())
            return "missing";
        // Both columns are read at scale 4 and normalised, so 8.0000 and 24.0000 come out as "8
        // 24".
        return Decimal::fromVariant(q.value(0), 4).normalized().toString() + " " +
               Decimal::fromVariant(q.value(1), 4).normalized().toString();
    }
    static QComboBox* box(QWidget* w, const char* name) { return w->findChild<QComboBox*>(QLatin1String(name)); }
    static bool enabled(QWidget* w, const char* name)
    {
        // A missing control fails the expectation and counts as disabled, so a renamed widget is
        // reported instead of dereferencing null.
        auto* c = w->findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c && c->isEnabled();
    }
    // Types a text into a line's cell as a clerk does (the grid's edit).
    static void typeIntoCell(GoodsDocumentWindow* w, int row, const char* field, const char* text)
    {
        auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
        // Edits go through the grid's table model rather than the document, so the same handlers
        // run as for a clerk typing into the cell.
        QAbstractItemModel* model = grid->findChild<QTableView*>()->model();
        const int column = grid->columnOfField(QString::fromLatin1(field));
        // ASSERT_GE returns from this helper on failure, so an unknown field never writes to
        // column -1.
        ASSERT_GE(column, 0) << field;
        model->setData(model->index(row, column), QString::fromUtf8(text), Qt::EditRole);
        // Lets queued reactions to the edit run before the test checks the document.
        QCoreApplication::processEvents();
    }
    static void stepNumber(QWidget* w, Qt::Key key)
    {
        QLineEdit* number = edit(w, "Edit_id");
        // The field gets focus first because the Ctrl+arrow key is sent to that widget; the tests
        // below show Ctrl+Up stepping to the next document number.
        number->setFocus();
        QTest::keyClick(number, key, Qt::ControlModifier);
    }

    StockGoodsChooser previousPicker;
    // What the stub chooser returns; tests reset it to PickedRow() and fill it field by field
    // before each pick.
    std::optional<PickedRow> picked;
    // The warehouse the window passed to the last pick.
    QString pickerWarehouse;
};

// ---- Tpdd

TEST_P(StockWindowTest, AClerkGeneratesCountsAndApprovesAStocktaking)
{
    // Warehouse 01 books G1 positive, G2 at zero and G3 negative; G2 also has stock in 02, which a
    // count of 01 must not take.
    addStock("01", "G1", "10", "30", "3");
    addStock("01", "G2", "0", "0", "1.2");
    addStock("01", "G3", "-2", "-6", "3");
    addStock("02", "G2", "5", "5", "1");
    Tpdd* w = open<Tpdd>();
    EXPECT_FALSE(enabled(w, "BitBtn2")) << "no document yet";
    // SpeedButton2 starts a new document, filling in the shop and the logged-in clerk.
    click(w, "SpeedButton2");
    EXPECT_EQ(edit(w, "DBEdit1")->text(), "总店");
    EXPECT_EQ(edit(w, "zdr")->text(), "张三");
    EXPECT_TRUE(enabled(w, "DBLookupComboboxEh_CK"));

    // Twice: each stock row once; a negative row without the box, the rows of 0 with it.
    click(w, "BitBtn2");
    // The second click adds nothing, so generating does not duplicate lines already present.
    click(w, "BitBtn2");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 2);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G1");
    EXPECT_EQ(doc.lines().text(1, u"SPBM"), "G3");
    // With CheckBox3 ticked the zero-quantity G2 row is taken too, appended after the existing
    // lines.
    w->findChild<QCheckBox*>("CheckBox3")->setChecked(true);
    click(w, "BitBtn2");
    ASSERT_EQ(doc.lines().rowCount(), 3);
    EXPECT_EQ(doc.lines().text(2, u"SPBM"), "G2");
    EXPECT_FALSE(enabled(w, "DBLookupComboboxEh_CK")) << "the counted warehouse stays while there are lines";
    // The document itself refuses the warehouse change, not just the disabled combo.
    EXPECT_FALSE(doc.setHeader(u"CKBM", "02"));

    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("10"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("30"));
    EXPECT_EQ(doc.lines().decimal(0, u"XJE"), d("3"));
    // Counting 8 against a book of 10 gives a gain quantity of 8 - 10 = -2 and a gain value of -2
    // x 3 = -6.
    typeIntoCell(w, 0, "XSL", "8");
    EXPECT_EQ(doc.lines().decimal(0, u"YKSL"), d("-2"));
    EXPECT_EQ(doc.lines().decimal(0, u"YKJE"), d("-6"));
    typeIntoCell(w, 0, "XSL", "abc");
    EXPECT_EQ(doc.lines().decimal(0, u"XSL"), d("8")) << "letters are no count";
    EXPECT_EQ(doc.header().decimal(0, u"ZSL"), d("-2"));
    EXPECT_EQ(doc.header().decimal(0, u"ZJE"), d("-6"));
    EXPECT_EQ(edit(w, "zje")->text(), "-6");

    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    // Approval sets the stock to the counted quantity at the unit cost, 8 x 3 = 24; G3, counted at
    // its book, keeps -2 -6.
    EXPECT_EQ(stock("01", "G1"), "8 24");
    EXPECT_EQ(stock("01", "G3"), "-2 -6");
    EXPECT_EQ(stock("02", "G2"), "5 5") << "only the counted warehouse";
    // An approved document is locked: no generating, no picking through TXMXZ, and a read-only
    // grid.
    EXPECT_FALSE(enabled(w, "BitBtn2"));
    EXPECT_FALSE(enabled(w, "TXMXZ"));
    EXPECT_TRUE(w->findChild<grid::DataGrid*>("DBGridEh1")->isReadOnly());

    ui.clear();
    // SpeedButton3 is the delete, refused for an approved document.
    click(w, "SpeedButton3");
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已“审核”不能删除！"});
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts().last(), "取消审核成功！");
    // Cancelling the approval restores G1's book of 10 30.
    EXPECT_EQ(stock("01", "G1"), "10 30");
    EXPECT_TRUE(w->close()) << "nothing unsaved after the cancel";
}

TEST_P(StockWindowTest, StocktakingGoodsSearchAndLinesWithoutGoods)
{
    addStock("01", "G1", "10", "30", "3");
    Tpdd* w = open<Tpdd>();
    click(w, "SpeedButton2");
    ui.clear();
    // Saving a document with no lines is refused with a message.
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"请先选择您要盘点的商品！"});

    // Entering a code adds a line whose count starts at the book quantity, 10 here, so an
    // untouched line shows no gain.
    enter(w, "G1");
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().decimal(0, u"XSL"), d("10"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("30"));
    ui.clear();
    // Unlike the transfer window, where "+2" steps the quantity, this input is looked up as a
    // code.
    enter(w, "+2");
    EXPECT_EQ(ui.texts(), QStringList{"该商品不存在或已销售完！"}) << "no quantity entry: a search";
    EXPECT_EQ(doc.lines().decimal(0, u"XSL"), d("10"));

    // A code typed into a line that matches nothing removes the line.
    click(w, "nbInsert");
    ASSERT_EQ(doc.lines().rowCount(), 2);
    ui.clear();
    typeIntoCell(w, 1, "SPBM", "NOPE");
    EXPECT_EQ(ui.texts(), QStringList{"该商品不存在或已销售完！"});
    EXPECT_EQ(doc.lines().rowCount(), 1);

    // A goods without a stock row in the warehouse: nothing on the book.
    typeIntoCell(w, 0, "SPBM", "G2");
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G2");
    // G2 has no stock row in 01, so its book quantity is 0.
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("0"));

    // The picker fills the current line from the chosen stock row.
    picked = PickedRow();
    for (const auto& [f, v] : std::vector<std::pair<const char*, QVariant>>{
             {"BM", "G1"}, {"MC", "商品G1"}, {"SCPH", " "}, {"KCSL", dec("10")}, {"KCJE", dec("30")}, {"CBJJ", dec("3")}})
        picked->set(f, v);
    // The stub is asked with the header's warehouse, and its row becomes a second line whose book
    // value 30 comes from KCJE.
    click(w, "BitBtn1");
    EXPECT_EQ(pickerWarehouse, "01");
    ASSERT_EQ(doc.lines().rowCount(), 2);
    EXPECT_EQ(doc.lines().text(1, u"SPBM"), "G1");
    EXPECT_EQ(doc.lines().decimal(1, u"JE"), d("30"));

    // An empty line is kept by the save and posts nothing.
    click(w, "nbInsert");
    // This leaves G1 and the empty line just inserted; G2 is gone.
    doc.deleteLine(0);
    ui.clear();
    click(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    // Both lines are stored, the empty one included.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PDD_MX WHERE ID = ?", {doc.number()}).toInt(), 2);
    click(w, "BitBtn_sh");
    // The only stock row is G1's, which was counted at its book and so stays unchanged.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_KCDTB").toInt(), 1);
    EXPECT_EQ(stock("01", "G1"), "10 30");

    // Without a default warehouse a search asks for one first.
    login().DefaultWarehouse.clear();
    click(w, "SpeedButton2");
    ui.clear();
    enter(w, "G1");
    EXPECT_EQ(ui.texts(), QStringList{"请先选择仓库！"});
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts().last(), "请先选择仓库！");
    EXPECT_EQ(w->document().header().text(0, u"SH"), "F");
}

// A counted line whose goods is replaced, typed into its code cell or picked, counts against the
// new goods' book: the gain or loss of the goods it held goes with it.
TEST_P(StockWindowTest, ReplacingTheGoodsOfACountedLineTakesTheNewBook)
{
    addStock("01", "G1", "10", "30", "3");
    addStock("01", "G2", "8", "16", "2");
    // The same scenario runs once for each way of replacing the goods, each round in a freshly
    // opened window.
    for (const char* path : {"code cell", "picker"}) {
        SCOPED_TRACE(path);
        Tpdd* w = open<Tpdd>();
        click(w, "SpeedButton2");
        enter(w, "G1");
        GoodsDocument& doc = w->document();
        // The count of 8 against G1's book of 10 gives a gain of -2, which the replacement must
        // not carry over.
        test::keyIntoCell(w, 0, "XSL", "8");
        ASSERT_EQ(doc.lines().decimal(0, u"YKSL"), d("-2"));
        if (QLatin1String(path) == QLatin1String("code cell")) {
            typeIntoCell(w, 0, "SPBM", "G2");
        } else {
            picked = PickedRow();
            for (const auto& [f, v] : std::vector<std::pair<const char*, QVariant>>{
                     {"BM", "G2"}, {"MC", "商品G2"}, {"SCPH", " "}, {"KCSL", dec("8")}, {"KCJE", dec("16")},
                     {"CBJJ", dec("2")}})
                picked->set(f, v);
            // The code cell's ellipsis on row 0 opens the same chooser as BitBtn1.
            w->findChild<grid::DataGrid*>("DBGridEh1")->ellipsisClicked(0, "SPBM");
        }
        ASSERT_EQ(doc.lines().text(0, u"SPBM"), "G2");
        // G2's book is 8, so the line shows no gain at all.
        EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("8"));
        EXPECT_EQ(doc.lines().decimal(0, u"XSL"), d("8"));
        EXPECT_EQ(doc.lines().decimal(0, u"YKSL"), d("0"));
        EXPECT_EQ(doc.lines().decimal(0, u"YKJE"), d("0"));
        ui.clear();
        click(w, "BitBtn_sh");
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        // The stored line carries the zero gain as well, and the approval leaves the stock of both
        // goods as it was.
        QSqlQuery q = db().exec("SELECT YKSL, YKJE FROM PDD_MX WHERE ID = ?", {doc.number()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Decimal::fromVariant(q.value(0), 4), d("0"));
        EXPECT_EQ(Decimal::fromVariant(q.value(1), 4), d("0"));
        EXPECT_EQ(stock("01", "G2"), "8 16") << "counted exactly";
        EXPECT_EQ(stock("01", "G1"), "10 30");
        // Cancels the approval and drops the window, so the next round starts with the stock
        // untouched and no window left open.
        click(w, "BitBtn_fsh");
        windows.clear();
    }
}

// A batch typed into a counted line counts against that batch's stock row: its book quantity,
// unit cost and book value come from the row (none for a new batch), and the approval posts to
// that row alone.
TEST_P(StockWindowTest, ABatchTypedIntoACountedLineTakesThatBatchsBook)
{
    // One case per typed batch. B01 books 3 units at 12, worth 36; a count of 4 gains 1 x 12 = 12,
    // and the row becomes 4 at 4 x 12 = 48. B09 has nothing booked, so it gains 4 units worth 0
    // and gets a new row of 4 0.
    const struct {
        const char* typed;
        const char* batch;  // as stored
        const char* book;   // SL XJE JE
        const char* gain;   // YKSL YKJE, counted 4
        const char* after;  // KCSL KCJE of the batch's row
    } cases[] = {
        {"B01", "B01", "3 12 36", "1 12", "4 48"},
        {"b01", "B01", "3 12 36", "1 12", "4 48"},  // the stock row's batch whatever its case
        {"B09", "B09", "0 0 0", "4 0", "4 0"},      // a new batch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round starts from the same stock, because the previous round's approval changed or
        // added batch rows.
        db().execute("DELETE FROM KC_KCDTB");
        addStock("01", "G1", "10", "132.70", "13.27");
        // A second G1 row, for batch B01, next to the no-batch row: 3 units, value 36, unit cost
        // 12.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', 'B01', ?, ?, ?)",
                     {dec("3"), dec("36"), dec("12")});
        Tpdd* w = open<Tpdd>();
        click(w, "SpeedButton2");
        picked = PickedRow();
        for (const auto& [f, v] : std::vector<std::pair<const char*, QVariant>>{
                 {"BM", "G1"}, {"MC", "商品G1"}, {"SCPH", " "}, {"KCSL", dec("10")}, {"KCJE", dec("132.70")},
                 {"CBJJ", dec("13.27")}})
            picked->set(f, v);
        // The picked row is the no-batch one, so the line books 10 until a batch is typed.
        click(w, "BitBtn1");
        GoodsDocument& doc = w->document();
        ASSERT_EQ(doc.lines().rowCount(), 1);
        ASSERT_EQ(doc.lines().decimal(0, u"SL"), d("10"));

        // The batch is typed before the count, so the gain is worked out against that batch's
        // book.
        test::keyIntoCell(w, 0, "SCPH", c.typed);
        test::keyIntoCell(w, 0, "XSL", "4");
        auto line = [&](std::initializer_list<const char16_t*> columns) {
            QStringList out;
            for (const char16_t* column : columns)
                out << doc.lines().decimal(0, column).normalized().toString();
            return out.join(' ');
        };
        EXPECT_EQ(line({u"SL", u"XJE", u"JE"}), c.book);
        EXPECT_EQ(line({u"YKSL", u"YKJE"}), c.gain);

        ui.clear();
        click(w, "BitBtn_sh");
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        // All of G1's batch rows are collected and the expected one is looked for among them,
        // since B01 is present in every round.
        QSqlQuery q = db().exec("SELECT SCPH, KCSL, KCJE FROM KC_KCDTB WHERE CKBM = '01' AND SPBM = 'G1' AND SCPH <> ' '");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + " " + Decimal::fromVariant(q.value(1), 4).normalized().toString() + " " +
                        Decimal::fromVariant(q.value(2), 4).normalized().toString();
        EXPECT_TRUE(rows.contains(QString(c.batch) + " " + c.after)) << rows.join(" | ").toStdString();
        EXPECT_EQ(stock("01", "G1"), "10 132.7") << "the row without a batch is not counted";
        windows.clear();
    }
}

// ---- TDBD

TEST_P(StockWindowTest, AClerkTransfersGoodsAndApprovesTheTransfer)
{
    addStock("01", "G1", "10", "30", "3");
    TDBD* w = open<TDBD>();
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    // The outgoing warehouse starts at 01 and the incoming one is unset.
    EXPECT_EQ(box(w, "DCCKedit")->currentData().toString(), "01");
    EXPECT_EQ(box(w, "DRCKedit")->currentIndex(), -1);

    // A new line starts at quantity 1, priced at G1's unit cost of 3.
    enter(w, "G1");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("1"));
    EXPECT_EQ(doc.lines().decimal(0, u"DJ"), d("3"));
    // In a transfer, "+n" and "-n" step the current line's quantity: 1 + 2 + 2 = 5, then 5 - 1 =
    // 4, worth 4 x 3 = 12.
    enter(w, "+2");
    enter(w, "+2");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("5"));
    enter(w, "-1");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), d("4"));
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("12"));
    EXPECT_EQ(doc.header().decimal(0, u"ZSL"), d("4"));
    EXPECT_EQ(doc.header().decimal(0, u"ZJE"), d("12"));

    ui.clear();
    // Save, SpeedButton6 and approval each stop at the missing incoming warehouse, each with its
    // own message.
    click(w, "SpeedButton1");
    click(w, "SpeedButton6");
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), (QStringList{"请选择调出调入仓库", "请选择调出调入仓库!", "请选择调出调入仓库!"}));

    box(w, "DRCKedit")->setCurrentIndex(box(w, "DRCKedit")->findData("02"));
    // Choosing 02 also shows its name in DBEdit2.
    EXPECT_EQ(edit(w, "DBEdit2")->text(), "分店");
    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    // The 4 units move at 3 each: 01 drops from 10 30 to 6 18, and 02, which had no row, gets one
    // of 4 12.
    EXPECT_EQ(stock("01", "G1"), "6 18");
    EXPECT_EQ(stock("02", "G1"), "4 12");
    // An approved transfer locks both warehouse choices.
    EXPECT_FALSE(enabled(w, "DRCKedit"));
    EXPECT_FALSE(enabled(w, "DCCKedit"));

    ui.clear();
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"取消审核成功！"});
    // Cancelling reverses both sides; 02 keeps its row at 0 0 instead of losing it.
    EXPECT_EQ(stock("01", "G1"), "10 30");
    EXPECT_EQ(stock("02", "G1"), "0 0");

    // "+2" without a goods code on the line is a search.
    click(w, "nbInsert");
    ui.clear();
    // The new line has no goods code, so "+2" is looked up as a code rather than stepping a
    // quantity.
    enter(w, "+2");
    EXPECT_EQ(ui.texts(), QStringList{"该商品不存在或已销售完！"});
}

TEST_P(StockWindowTest, TransferLineAmountsRoundHalfAwayFromZero)
{
    TDBD* w = open<TDBD>();
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    // A single line, given a new price and quantity in each round; as the only line, its amount is
    // also the header total.
    const int row = doc.appendLine();
    struct Case {
        const char* quantity;
        const char* price;
        const char* amount;
    };
    // Amounts round to two places, half away from zero: 1.5 x 2.33 = 3.495 gives 3.50, 0.5 x 0.05
    // = 0.025 gives 0.03, the negative cases mirror them as -3.50 and -0.03, and 2 x 1.11 = 2.22
    // needs no rounding.
    for (const Case& c : {Case{"1.5", "2.33", "3.50"}, Case{"-1.5", "2.33", "-3.50"}, Case{"0.5", "0.05", "0.03"},
                          Case{"-0.5", "0.05", "-0.03"}, Case{"2", "1.11", "2.22"}}) {
        SCOPED_TRACE(c.quantity);
        doc.setLine(row, u"DJ", QVariant::fromValue(d(c.price)));
        // The quantity is set last, after the new price, and the checks that follow read the
        // amount this produces.
        doc.setLine(row, u"SL", QVariant::fromValue(d(c.quantity)));
        EXPECT_EQ(doc.lines().decimal(row, u"JE"), d(c.amount));
        EXPECT_EQ(doc.header().decimal(0, u"ZJE"), d(c.amount));
    }
}

TEST_P(StockWindowTest, TransferPickerBatchNumberStepsAndLostLines)
{
    TDBD* w = open<TDBD>();
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    picked = PickedRow();
    // A pick with batch B1, an expiry date and a unit cost of 2.5; this row carries no stock
    // quantity.
    for (const auto& [f, v] : std::vector<std::pair<const char*, QVariant>>{
             {"BM", "G1"}, {"MC", "商品G1"}, {"SCPH", "B1"}, {"YXQZ", QDate(2025, 6, 30)}, {"CBJJ", dec("2.5")}})
        picked->set(f, v);
    click(w, "BitBtn1");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SCPH"), "B1");
    EXPECT_EQ(doc.lines().value(0, u"YXQZ").toDate(), QDate(2025, 6, 30));
    // The amount is 2.5, one unit at the picked cost.
    EXPECT_EQ(doc.lines().decimal(0, u"JE"), d("2.5"));
    // The same pick again with the no-batch value adds a second line.
    picked->set("SCPH", " ");
    click(w, "BitBtn1");
    EXPECT_TRUE(doc.lines().value(1, u"YXQZ").isNull()) << "no batch, no expiry";

    // Lines that all lack a goods code: approved without posting, then the warning.
    ui.answers = {Answer::Yes};  // the picked lines, not saved, dropped
    // Opening another number while picked lines are unsaved asks first, and the queued Yes lets
    // the window drop them.
    w->openNumber("2024031500100009");
    box(w, "DRCKedit")->setCurrentIndex(box(w, "DRCKedit")->findData("02"));
    // The outgoing warehouse is set through the document and the incoming one through its combo.
    doc.setHeader(u"CKBM", "01");
    // The document's only line has no goods code.
    click(w, "nbInsert");
    ui.clear();
    click(w, "BitBtn_sh");
    // Approval still succeeds and marks the document approved, but nothing reaches stock, and a
    // warning about lost detail lines follows.
    EXPECT_EQ(ui.texts(), (QStringList{"审核通过成功！", "当前单据存在丢失明细风险！"}));
    EXPECT_EQ(db().scalar("SELECT SH FROM DBD_ZB WHERE ID = '2024031500100009'").toString(), "T");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_KCDTB").toInt(), 0);

    stepNumber(w, Qt::Key_Up);
    // Ctrl+Up opened the next number, one more in its trailing digits.
    EXPECT_EQ(edit(w, "Edit_id")->text(), "2024031500100010");
    w->openNumber("X00000");
    // With trailing digits of 00000, Ctrl+Down does not step, and the open document keeps its
    // number.
    stepNumber(w, Qt::Key_Down);
    EXPECT_EQ(edit(w, "Edit_id")->text(), "X00000") << "no step below 00000";
    EXPECT_EQ(doc.number(), "X00000");
}

// Instantiates every test above for the backends given by LANXU_BACKENDS.
LANXU_BACKENDS(StockWindowTest);

}  // namespace
