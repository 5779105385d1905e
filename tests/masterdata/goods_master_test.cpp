// The goods master without its window: listing by category, new rows, the delete guard, the
// code change of used goods, clearing and zeroing, on both backends.

#include "masterdata/goods_master.h"
#include "support/backend_fixture.h"

#include <QTemporaryDir>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Exercises GoodsMaster without a window, through its CodeTableController: listing by category
// prefix, appending rows with proposed codes, the delete and code-change guards for used goods,
// barcode lookup, clearing and zeroing. SetUp seeds four categories: "011" begins with "01" to
// test prefix matching, and "0_" contains the SQL LIKE wildcard to test that it is matched
// literally. Rows are reached through the table's model, which maps between displayed model rows
// and list rows with sourceRow and modelRow. A row's edits reach the database only when the
// current row is left. Messages and yes/no answers go through the ui fixture.
class GoodsMasterTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        for (const auto& [bm, mc, rule] : {std::tuple{"01", "食品", "10"}, {"011", "饮料", "5"},
                                           {"03", "日用", "20"}, {"0_", "杂项", ""}})
            db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)",
                         {bm, QString::fromUtf8(mc), rule});
    }
    // Every goods gets opening stock 5, which the zeroing test counts.
    void addGoods(const char* bm, const QVariant& lb, const char* mc = "商品")
    {
        db().execute("insert into bm_sp (bm, mc, lb, qckc) values (?, ?, ?, ?)",
                     {bm, QString::fromUtf8(mc), lb, dec("5")});
    }
    int goodsCount(const QString& bm)
    {
        return db().scalar("select count(*) from bm_sp where bm=?", {bm}).toInt();
    }
    static QStringList shownCodes(GoodsMaster& g)
    {
        QStringList out;
        CodeTableController& t = g.table();
        // Walks the rows in displayed order and maps each to its list row to read BM.
        for (int r = 0; r < t.model().rowCount(); ++r)
            out << t.list().text(t.model().sourceRow(r), u"BM");
        return out;
    }
    // Types a code into the BM cell of a row, as the grid does.
    static bool typeCode(GoodsMaster& g, int row, const QString& code)
    {
        CodeTableController& t = g.table();
        // Goes through setData on the model rather than the list, so the model's code checks run;
        // a refused code returns false and leaves the cell unchanged.
        return t.model().setData(t.model().index(t.model().modelRow(row), t.list().columnIndex(u"BM")), code);
    }
};

TEST_P(GoodsMasterTest, ACategoryListsItsGoodsAndThoseOfLongerCodesTheRootListsEveryGoods)
{
    addGoods("010001", "01");
    addGoods("011001", "011");
    addGoods("030001", "03");
    // No "0X" category exists; this row shows "_" in "0_" is no wildcard.
    addGoods("0X0001", "0X");  // "_" in a category code is no wildcard
    addGoods("0_0001", "0_");
    addGoods("990001", QVariant());  // no category
    GoodsMaster g(db(), "#0.00");

    g.chooseCategory(AllCategories);
    // The root lists every goods, the one with a null category too.
    EXPECT_EQ(shownCodes(g), (QStringList{"010001", "011001", "030001", "0_0001", "0X0001", "990001"}));
    g.chooseCategory("01");
    // A category lists goods of categories whose code begins with its own, so "011001" appears
    // under "01".
    EXPECT_EQ(shownCodes(g), (QStringList{"010001", "011001"}));
    // pointsRule is the chosen category's jfgz.
    EXPECT_EQ(g.pointsRule(), "10");
    g.chooseCategory("0_");
    EXPECT_EQ(shownCodes(g), QStringList{"0_0001"});
    g.chooseCategory("011");
    EXPECT_EQ(g.pointsRule(), "5");
}

TEST_P(GoodsMasterTest, NewRowsContinueFromTheLastCodeShownWithTheCategoryPrefix)
{
    GoodsMaster g(db(), "#0.00");
    CodeTableController& t = g.table();
    g.chooseCategory(AllCategories);
    // With the root chosen there is no category to file a new row under, so nothing is appended
    // and -1 is returned.
    EXPECT_EQ(g.appendRow(), -1);
    EXPECT_EQ(ui.texts(), QStringList{ChooseCategoryText});
    EXPECT_EQ(t.list().rowCount(), 0);

    // An empty category starts at its code + "0001"; the next one continues from it.
    g.chooseCategory("03");
    const int first = g.appendRow();
    ASSERT_GE(first, 0);
    // Category code "03" plus "0001".
    EXPECT_EQ(t.list().text(first, u"BM"), "030001");
    EXPECT_EQ(t.list().text(first, u"LB"), "03");
    // New rows start with TDZ and TJF set and JFGZ copied from the category, here "20".
    EXPECT_EQ(t.list().value(first, u"TDZ").toBool(), true);
    EXPECT_EQ(t.list().value(first, u"TJF").toBool(), true);
    EXPECT_EQ(t.list().text(first, u"JFGZ"), "20");
    EXPECT_TRUE(t.isUnsaved());
    // Gives the row a name before the next append moves the cursor and writes it.
    t.list().setValue(first, u"MC", QStringLiteral("毛巾"));
    const int second = g.appendRow();
    EXPECT_EQ(t.list().text(second, u"BM"), "030002");
    // Appending moved the cursor off the first row, which wrote it.
    EXPECT_EQ(goodsCount("030001"), 1);  // written when the cursor left it

    // A category whose code begins others: from the greatest code among all of them.
    addGoods("010007", "01");
    addGoods("011003", "011");
    g.chooseCategory("01");
    const int row = g.appendRow();
    // The greatest code among "01" and "011" goods is "011003", so "011004", while LB stays "01".
    EXPECT_EQ(t.list().text(row, u"BM"), "011004");
    EXPECT_EQ(t.list().text(row, u"LB"), "01");
}

TEST_P(GoodsMasterTest, GoodsStillNamedByDocumentsOrStockAreNotDeleted)
{
    struct Case {
        // Each case places goods "G" in one table; the message says which table blocks the delete.
        const char* sql;  // puts goods "G" somewhere
        QString message;  // empty: the delete goes through
    };
    const QString ends = QStringLiteral("使用过，无法删除！");
    const Case cases[] = {
        {"insert into rkd_mx (id, djxh, spbm) values ('R1', 1, 'G')", QStringLiteral("当前商品在入库单") + ends},
        {"insert into xsd_mx (id, djxh, spbm) values ('X1', 1, 'G')", QStringLiteral("当前商品在销售单") + ends},
        {"insert into pdd_mx (id, djxh, spbm) values ('P1', 1, 'G')", QStringLiteral("当前商品在盘点单") + ends},
        {"insert into thd_mx (id, djxh, spbm) values ('T1', 1, 'G')", QStringLiteral("当前商品在采购退货单") + ends},
        {"insert into xtd_mx (id, djxh, spbm) values ('S1', 1, 'G')", QStringLiteral("当前商品在销售退货单") + ends},
        {"insert into dbd_mx (id, djxh, spbm) values ('D1', 1, 'G')", QStringLiteral("当前商品在调拨单") + ends},
        {"insert into kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('01', 'G', ' ', 2, 0)",
         QStringLiteral("当前商品还有库存数量或金额，无法删除！")},
        {"insert into kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('01', 'G', ' ', 0, 3.5)",
         QStringLiteral("当前商品还有库存数量或金额，无法删除！")},
        {"insert into kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('01', 'G', ' ', 0, 0)", {}},
        {"insert into jf_xg (id) values ('J1')", {}},  // a document that names no goods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Empties every table a case touches, so each case starts from only goods "G".
        for (const char* table : {"rkd_mx", "xsd_mx", "pdd_mx", "thd_mx", "xtd_mx", "dbd_mx", "kc_kcdtb", "jf_xg", "bm_sp"})
            db().execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        addGoods("G", "01");
        db().execute(QString::fromLatin1(c.sql));
        GoodsMaster g(db(), "#0.00");
        g.chooseCategory("01");
        ui.clear();
        // deleteCurrentRow returns true exactly when no message is expected.
        EXPECT_EQ(g.table().deleteCurrentRow(), c.message.isEmpty());
        EXPECT_EQ(goodsCount("G"), c.message.isEmpty() ? 0 : 1);
        EXPECT_EQ(g.table().list().rowCount(), c.message.isEmpty() ? 0 : 1);
        EXPECT_EQ(ui.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.last()->caption, QStringLiteral("提示："));
        }
    }
}

TEST_P(GoodsMasterTest, TheGuardAsksInOrderAndAlsoRefusesANewCodeForUsedGoods)
{
    addGoods("G", "01");
    addGoods("H", "01");
    db().execute("insert into xsd_mx (id, djxh, spbm) values ('X1', 1, 'G')");
    db().execute("insert into rkd_mx (id, djxh, spbm) values ('R1', 1, 'G')");
    GoodsMaster g(db(), "#0.00");
    g.chooseCategory("01");
    CodeTableController& t = g.table();
    EXPECT_FALSE(t.deleteCurrentRow());
    // G is in both a sale and a receipt; the receipt message alone shows the tables are asked in
    // order and the first hit is reported.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前商品在入库单使用过，无法删除！")});

    ui.clear();
    // The same used-goods check refuses a new code, with the code-change wording, and the cell
    // keeps "G".
    EXPECT_FALSE(typeCode(g, 0, "G2"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前商品在入库单使用过，无法修改编码！")});
    EXPECT_EQ(t.list().text(0, u"BM"), "G");

    // Unused goods take a new code; an existing code is refused by the code check.
    ui.clear();
    ASSERT_TRUE(t.setCurrentRow(1));
    // "G" already exists, so the code check refuses it before any use check.
    EXPECT_FALSE(typeCode(g, 1, "G"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("您输入的编码已存在，请更改编码!")});
    EXPECT_TRUE(typeCode(g, 1, "H2"));
    // Leaving the row writes the new code.
    ASSERT_TRUE(t.setCurrentRow(0));
    EXPECT_EQ(goodsCount("H2"), 1);
    EXPECT_EQ(goodsCount("H"), 0);
}

// A sale another workstation saves for the goods between the new code typed and the row left:
// the write judges the stored code again and is refused; nothing of the row is written.
TEST_P(GoodsMasterTest, ANewCodeIsJudgedAgainWhenTheRowIsWritten)
{
    addGoods("H", "01");
    addGoods("J", "01");
    GoodsMaster g(db(), "#0.00");
    g.chooseCategory("01");
    CodeTableController& t = g.table();
    ui.clear();
    // Accepted now, since "H" is unused when the code is typed.
    ASSERT_TRUE(typeCode(g, 0, "H2"));
    t.list().setValue(0, u"MC", QStringLiteral("改名"));
    // A second connection saves the sale, as another workstation would.
    connect()->execute("insert into xsd_mx (id, djxh, spbm) values ('X9', 1, 'H')");
    // Leaving the row triggers the write, which checks the stored code again and fails, so the
    // cursor does not move.
    EXPECT_FALSE(t.setCurrentRow(1));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前商品在销售单使用过，无法修改编码！")});
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(goodsCount("H2"), 0);
    // The name edit is not written either: the whole row is refused.
    EXPECT_EQ(db().scalar("select mc from bm_sp where bm='H'").toString(), QStringLiteral("商品"));
}

TEST_P(GoodsMasterTest, ClearingAllGoodsNeedsRight13ReadNowAndAYes)
{
    addGoods("010001", "01");
    addGoods("010002", "01");
    db().execute("insert into xsd_mx (id, djxh, spbm) values ('X1', 1, '010001')");
    // Employee "001" holds other right 10 only, not 13.
    db().execute("insert into bm_yg (bm, mc, qxqt) values (?, ?, ?)", {"001", QStringLiteral("张三"), "QX-10,"});
    GoodsMaster g(db(), "#0.00");
    g.chooseCategory("01");

    EXPECT_FALSE(g.clearAllGoods("001"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("您没有清空商品资料的权限！")});
    EXPECT_EQ(db().scalar("select count(*) from bm_sp").toInt(), 2);

    // Granted after the login: the right is read at the click.
    db().execute("update bm_yg set qxqt=? where bm=?", {"QX-10,13,", "001"});
    ui.clear();
    // The first call gets No and keeps everything; the second gets Yes.
    ui.answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(g.clearAllGoods("001"));
    EXPECT_EQ(db().scalar("select count(*) from bm_sp").toInt(), 2);
    EXPECT_TRUE(g.clearAllGoods("001"));
    // The documents naming "010001" do not stop the clear.
    EXPECT_EQ(db().scalar("select count(*) from bm_sp").toInt(), 0);  // goods used in documents too
    EXPECT_EQ(ui.texts().last(), ClearedText);
    EXPECT_EQ(g.table().list().rowCount(), 0);
}

TEST_P(GoodsMasterTest, ZeroingTheOpeningStockAsksFirstAndKeepsAnUnwrittenEdit)
{
    addGoods("010001", "01");
    addGoods("010002", "01");
    GoodsMaster g(db(), "#0.00");
    g.chooseCategory("01");
    CodeTableController& t = g.table();
    // Row 1 holds an edit not yet written when zeroing starts.
    ASSERT_TRUE(t.setCurrentRow(1));
    t.list().setValue(1, u"MC", QStringLiteral("改名"));

    ui.answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(g.zeroOpeningStock());
    EXPECT_EQ(db().scalar("select count(*) from bm_sp where qckc=5").toInt(), 2);
    EXPECT_TRUE(g.zeroOpeningStock());
    EXPECT_EQ(db().scalar("select count(*) from bm_sp where qckc<>0").toInt(), 0);
    EXPECT_EQ(ui.texts().last(), ZeroedText);
    // The pending name edit is written as well.
    EXPECT_EQ(db().scalar("select mc from bm_sp where bm=?", {"010002"}).toString(), QStringLiteral("改名"));
    // The list is reloaded, so shown opening stock is 0 too.
    EXPECT_EQ(t.list().decimal(0, u"QCKC"), Decimal(0));
    EXPECT_EQ(t.currentRow(), 1);  // the list back on the same row
}

TEST_P(GoodsMasterTest, ABarcodeFillsWhatTheRowLacksFromTheLibrary)
{
    QTemporaryDir dir;
    // A separate SQLite barcode library with its own bm_sp table, keyed by txm.
    std::unique_ptr<db::Database> library = db::Database::openSqlite(dir.filePath("SP.db"));
    library->execute("create table bm_sp (txm text, MC text, XH text, DW text, SCCJ text, LSJ real)");
    library->execute("insert into bm_sp values ('690001', '可乐', '500ml', '瓶', '碳酸', 3.5)");
    addGoods("010001", "01", "");
    GoodsMaster g(db(), "#0.00");
    g.chooseCategory("01");
    db::RecordSet& list = g.table().list();

    struct Case {
        const char* mc;
        QVariant lsj;
        const char* barcode;
        bool withLibrary;
        const char* wantMc;
        const char* wantXh;  // DW and SCCJ follow XH
        const char* wantLsj;
    };
    const Case cases[] = {
        {"", QVariant(), "690001", true, "可乐", "500ml", "3.5"},        // an empty row takes all five
        {"A", dec("2.5"), "690001", true, "A", "500ml", "2.5"},         // typed name and price stay
        {"A", dec("0"), "690001", true, "A", "500ml", "3.5"},           // a zero price is replaced
        {"", QVariant(), "690999", true, "", "", ""},                   // unknown barcode
        {"", QVariant(), "690001", false, "", "", ""},                  // no library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barcode);
        // A null library turns the lookup off.
        g.setBarcodeLibrary(c.withLibrary ? library.get() : nullptr);
        // Clears the looked-up fields so each case starts from an empty row apart from name and
        // price.
        for (const char16_t* f : {u"TXM", u"XH", u"DW", u"SCCJ"})
            list.setValue(0, f, QVariant());
        list.setValue(0, u"MC", QString::fromUtf8(c.mc));
        list.setValue(0, u"LSJ", c.lsj);
        // Setting TXM is what triggers the lookup.
        list.setValue(0, u"TXM", QString::fromLatin1(c.barcode));  // typed, scanned or pasted
        // A typed name stays; an empty one takes the library's name.
        EXPECT_EQ(list.text(0, u"MC"), QString::fromUtf8(c.mc[0] ? c.mc : c.wantMc));
        EXPECT_EQ(list.text(0, u"XH"), QString::fromUtf8(c.wantXh));
        // DW and SCCJ are filled exactly when XH is, from the same library row.
        EXPECT_EQ(list.text(0, u"DW"), QString::fromUtf8(*c.wantXh ? "瓶" : ""));
        EXPECT_EQ(list.text(0, u"SCCJ"), QString::fromUtf8(*c.wantXh ? "碳酸" : ""));
        // A null price stays null when nothing is looked up; a zero price is replaced like an
        // empty one.
        if (*c.wantLsj)
            EXPECT_EQ(list.decimal(0, u"LSJ"), Decimal::fromString(QString::fromLatin1(c.wantLsj)));
        else
            EXPECT_TRUE(list.value(0, u"LSJ").isNull());
    }
    // An unknown barcode or no library shows no message.
    EXPECT_TRUE(ui.texts().isEmpty());
}

}  // namespace

// Instantiates the parameterized tests once per backend.
LANXU_BACKENDS(GoodsMasterTest);
