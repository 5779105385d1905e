/*
 * Drives LabelList, the editable goods list behind both the barcode list and the shelf-label list,
 * against each backend. SetUp seeds goods and stock rows, then opens and loads one list of each
 * kind under the id "001". Each test fills lines by stock, by receipt, by goods or by code
 * look-up. It then checks the copies, the columns taken from the goods, what save writes to BM_TXM
 * and what reaches the goods. Every list is loaded before it is used, and lines reach the tables
 * only through save.
 */
#include "reports/label_list.h"
#include "support/backend_fixture.h"

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// Goods A (two stock rows 2.5 + 1), B (2.5), C (0), D (-1), E (no stock); "xyz" is in the
// initials of A, B and C.
class LabelListTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend gets no rows, and the test body does not run either.
        if (IsSkipped())
            return;
        goods("A", "xyzq", "01", "690000000001");
        goods("B", "xyzr", "01", "690000000002");
        goods("C", "xyzt", "0102", "690000000003");
        goods("D", "mm", "02", "690000000004");
        goods("E", "nn", "02", "690000000005");
        stock("01", "A", "2.5");
        stock("02", "A", "1");
        stock("01", "B", "2.5");
        stock("01", "C", "0");
        stock("01", "D", "-1");
        barcodes = std::make_unique<LabelList>(db(), barcodeListKind(), QStringLiteral("001"));
        labels = std::make_unique<LabelList>(db(), shelfLabelListKind(), QStringLiteral("001"));
        barcodes->load();
        labels->load();
    }
    void goods(const char* bm, const char* jp, const char* lb, const char* txm)
    {
        // Every goods gets the same prices, LSJ 3.5 and SJ1 3.2, which the fill tests read back
        // from the lines.
        db().execute("INSERT INTO BM_SP (BM, MC, JP, LB, XH, LSJ, SJ1, TXM) VALUES (?, ?, ?, ?, 'X', ?, ?, ?)",
                     {bm, QStringLiteral("商品") + bm, jp, lb, dec("3.5"), dec("3.2"), txm});
    }
    void stock(const char* ck, const char* bm, const char* qty)
    {
        // Each call adds its own KC_KCDTB row, so a stock fill sums A's rows in warehouses 01 and
        // 02 to 3.5.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL) VALUES (?, ?, ' ', ?)", {ck, bm, dec(qty)});
    }
    QString goodsBarcode(const char* bm)
    {
        return db().scalar("SELECT TXM FROM BM_SP WHERE BM = ?", {bm}).toString();
    }
    // "SPBM:SL" of each line.
    static QStringList shown(LabelList& list)
    {
        QStringList out;
        for (int r = 0; r < list.lines().rowCount(); ++r)
            out << list.lines().text(r, u"SPBM") + ":" + list.lines().text(r, u"SL");
        return out;
    }
    QStringList saved(const char* table, const char* id)
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT XH, SPBM FROM %1 WHERE ID = ? ORDER BY XH").arg(table), {id});
        while (q.next())
            out << q.value(0).toString() + " " + q.value(1).toString();
        return out;
    }
    // Used where a code must match exactly one goods. It returns -1, the value the look-up test
    // uses to cancel.
    static LabelList::Chooser never()
    {
        return [](db::RecordSet&) {
            ADD_FAILURE() << "chooser opened";
            return -1;
        };
    }

    std::unique_ptr<LabelList> barcodes;
    std::unique_ptr<LabelList> labels;
};

TEST_P(LabelListTest, StockFillRoundsTotalsHalfToEvenAndKeepsCategoryPrefix)
{
    // "%" lists each goods with a stock row, so E is absent. A's 3.5 rounds to 4 and B's 2.5 to 2,
    // so halves go to the even neighbour; C and D keep 0 and -1.
    barcodes->fillFromStock("%");
    EXPECT_EQ(shown(*barcodes), (QStringList{"A:4", "B:2", "C:0", "D:-1"}));
    // A second fill appends rather than replaces. Category "01" also takes C, whose category 0102
    // starts with it, and A again sums both warehouses.
    barcodes->fillFromStock("01");
    EXPECT_EQ(shown(*barcodes), (QStringList{"A:4", "B:2", "C:0", "D:-1", "A:4", "B:2", "C:0"}));
    EXPECT_EQ(barcodes->lines().text(0, u"SPMC"), "商品A");
    EXPECT_EQ(barcodes->lines().text(0, u"TXH"), "X");
    EXPECT_EQ(barcodes->lines().decimal(0, u"LSJ"), Decimal::fromString(u"3.5"));
    // A category text with a wildcard matches only itself; nothing is saved by a fill.
    barcodes->fillFromStock("0_");
    // No goods has the literal category 0_, so no line is added.
    EXPECT_EQ(barcodes->lines().rowCount(), 7);
    EXPECT_TRUE(saved("BM_TXM", "001").isEmpty());
}

TEST_P(LabelListTest, LookupCopiesFromStockInBarcodeListOneInLabelList)
{
    struct Case {
        const char* code;
        const char* barcodeCopies;
    } cases[] = {{"A", "4"}, {"B", "2"}, {"C", "1"}, {"D", "1"}, {"E", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LabelList b(db(), barcodeListKind(), "001");
        LabelList l(db(), shelfLabelListKind(), "001");
        b.load();
        l.load();
        ASSERT_TRUE(b.lookup(-1, c.code, never()));
        ASSERT_TRUE(l.lookup(-1, c.code, never()));
        EXPECT_EQ(shown(b), QStringList{QString(c.code) + ":" + c.barcodeCopies});
        EXPECT_EQ(shown(l), QStringList{QString(c.code) + ":1"});
        EXPECT_EQ(b.lines().text(0, u"TXM"), goodsBarcode(c.code));
    }
}

TEST_P(LabelListTest, LookupUnknownEmptyAndSeveralMatches)
{
    const int row = barcodes->appendLine();
    // E is set first so the test can see that a failed look-up leaves the row as it was.
    barcodes->lines().setValue(row, u"SPBM", "E");
    EXPECT_FALSE(barcodes->lookup(row, "zz", never()));
    EXPECT_EQ(ui.texts(), QStringList{"编码不存在！"});
    EXPECT_EQ(barcodes->lines().text(row, u"SPBM"), "E");
    // A blank code fails without adding a second message.
    EXPECT_FALSE(barcodes->lookup(row, "  ", never()));
    EXPECT_EQ(ui.texts().size(), 1);

    QStringList offered;
    // Records the offered codes, then cancels. "xyz" is in the initials of A, B and C, so all
    // three are offered in code order, and the row keeps E.
    auto cancel = [&](db::RecordSet& m) {
        for (int r = 0; r < m.rowCount(); ++r)
            offered << m.text(r, u"BM");
        return -1;
    };
    EXPECT_FALSE(barcodes->lookup(row, "xyz", cancel));
    EXPECT_EQ(offered, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(barcodes->lines().text(row, u"SPBM"), "E");
    // Index 1 picks B into the existing row, which gets 2.5 rounded to 2 copies; no line is added
    // and no message is shown.
    EXPECT_TRUE(barcodes->lookup(row, "xyz", [](db::RecordSet&) { return 1; }));
    EXPECT_EQ(shown(*barcodes), QStringList{"B:2"});
    EXPECT_EQ(ui.texts().size(), 1);
}

// Only the operator's own change to a non-empty barcode reaches the goods.
TEST_P(LabelListTest, BarcodeWriteBack)
{
    // R1's own barcode 111 for A lets the receipt-fill case show that a document's line barcode is
    // not written to the goods either.
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SPMC, XH, SL, TXM) VALUES ('R1', 1, 'A', 'a', 'X', ?, '111')",
                 {dec("2.5")});
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SPMC, XH, SL, TXM) VALUES ('R1', 2, 'B', 'b', 'X', ?, '')",
                 {dec("3")});
    struct Case {
        const char* name;
        std::function<void(LabelList&)> act;
        const char* expectA;
    } cases[] = {
        {"typed new barcode", [](LabelList& l) { l.lookup(-1, "A", {}); l.editBarcode(0, "6901234567892"); },
         "6901234567892"},
        {"same value", [](LabelList& l) { l.lookup(-1, "A", {}); l.editBarcode(0, "690000000001"); }, "690000000001"},
        {"empty value", [](LabelList& l) { l.lookup(-1, "A", {}); l.editBarcode(0, ""); }, "690000000001"},
        {"look-up", [](LabelList& l) { l.lookup(-1, "A", {}); }, "690000000001"},
        {"stock fill", [](LabelList& l) { l.fillFromStock("%"); }, "690000000001"},
        {"receipt fill", [](LabelList& l) { l.fillFromReceipt("R1"); }, "690000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets A's barcode, since the first case changes it.
        db().execute("UPDATE BM_SP SET TXM = '690000000001' WHERE BM = 'A'");
        LabelList l(db(), barcodeListKind(), "001");
        l.load();
        c.act(l);
        EXPECT_EQ(goodsBarcode("A"), c.expectA);
        EXPECT_EQ(goodsBarcode("B"), "690000000002");
    }
}

TEST_P(LabelListTest, ReceiptFillTakesLineBarcodeAndRoundedQuantity)
{
    // Lines are inserted in reverse DJXH order, but the fill lists them by DJXH: A's 2.5 gives 2
    // copies and B's 3.5 gives 4.
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SPMC, XH, SL, TXM) VALUES ('R1', 2, 'B', 'b', 'M', ?, '')",
                 {dec("3.5")});
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SPMC, XH, SL, TXM) VALUES ('R1', 1, 'A', 'a', 'M', ?, '111')",
                 {dec("2.5")});
    labels->fillFromReceipt("R1");
    EXPECT_EQ(shown(*labels), (QStringList{"A:2", "B:4"}));
    // The receipt line's barcode 111 replaces the goods barcode, while SJ1 still comes from the
    // goods.
    EXPECT_EQ(labels->lines().text(0, u"TXM"), "111");
    EXPECT_EQ(labels->lines().decimal(0, u"SJ1"), Decimal::fromString(u"3.2"));
    // An id with quotes is taken as one literal id and, like "NONE", matches no receipt; neither
    // adds a line nor shows a message.
    labels->fillFromReceipt("R1' OR '1'='1");
    labels->fillFromReceipt("NONE");
    EXPECT_EQ(labels->lines().rowCount(), 2);
    EXPECT_TRUE(ui.texts().isEmpty());

    // A goods fill by category 02 appends D and E with 1 copy each, whatever their stock.
    labels->fillFromGoods("02");
    EXPECT_EQ(shown(*labels), (QStringList{"A:2", "B:4", "D:1", "E:1"}));
}

TEST_P(LabelListTest, SaveReplacesOwnListNumberedInOrder)
{
    // A list under "002" shows that saving "001" rewrites only its own rows.
    auto other = std::make_unique<LabelList>(db(), barcodeListKind(), QStringLiteral("002"));
    other->load();
    other->lookup(-1, "E", {});
    ASSERT_TRUE(other->save(false));

    for (const char* c : {"A", "B", "C"})
        barcodes->lookup(-1, c, {});
    // The true argument shows the success message; the later save(false) adds none.
    ASSERT_TRUE(barcodes->save(true));
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    barcodes->deleteLine(0);
    barcodes->lookup(-1, "D", {});
    ASSERT_TRUE(barcodes->save(false));
    // After A is deleted and D added, the rows are renumbered from 1 in list order.
    EXPECT_EQ(saved("BM_TXM", "001"), (QStringList{"1 B", "2 C", "3 D"}));
    EXPECT_EQ(saved("BM_TXM", "002"), QStringList{"1 E"});
    EXPECT_FALSE(barcodes->lines().hasPendingChanges());
    EXPECT_TRUE(saved("BM_TXMBQ", "001").isEmpty());

    // Reopened, the list is as saved; unsaved lines were not kept.
    barcodes->lookup(-1, "E", {});
    // Reloading drops the unsaved E, and copies come back as saved.
    barcodes->load();
    EXPECT_EQ(shown(*barcodes), (QStringList{"B:2", "C:1", "D:1"}));
}

TEST_P(LabelListTest, FailedSaveKeepsLinesAndSaysSo)
{
    // A row already saved shows that a failed save leaves the earlier rows in place.
    db().execute("INSERT INTO BM_TXM (ID, XH, SPBM) VALUES ('001', 1, 'OLD')");
    barcodes->lookup(-1, "A", {});
    // The insert fails: a name longer than the column on PostgreSQL, a refusing trigger on SQLite.
    if (db().isPostgres())
        barcodes->lines().setValue(0, u"SPMC", QString(60, u'x'));
    else
        db().execute("CREATE TRIGGER fail_txm BEFORE INSERT ON BM_TXM BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Afterwards the old row is still there, the line is kept and one warning is shown.
    EXPECT_FALSE(barcodes->save(false));
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith("保存失败！"));
    EXPECT_EQ(ui.last()->icon, MsgIcon::Warning);
    EXPECT_EQ(saved("BM_TXM", "001"), QStringList{"1 OLD"});
    EXPECT_EQ(barcodes->lines().rowCount(), 1);
}

TEST_P(LabelListTest, DeleteAllAsksFirst)
{
    barcodes->lookup(-1, "A", {});
    barcodes->lookup(-1, "B", {});
    ASSERT_TRUE(barcodes->save(false));
    // With No, nothing is deleted, from the table or from the list.
    ui.answers = {Answer::No};
    barcodes->deleteAll();
    EXPECT_EQ(saved("BM_TXM", "001").size(), 2);
    EXPECT_EQ(barcodes->lines().rowCount(), 2);
    ui.answers = {Answer::Yes};
    barcodes->deleteAll();
    EXPECT_TRUE(saved("BM_TXM", "001").isEmpty());
    EXPECT_EQ(barcodes->lines().rowCount(), 0);
    // The question is asked on both calls, and the success message follows only the Yes.
    EXPECT_EQ(ui.texts(), (QStringList{"您确信要删除全部商品吗?", "您确信要删除全部商品吗?", "删除成功！"}));
}

TEST_P(LabelListTest, PrintSetExpandsCopiesInListOrder)
{
    barcodes->lookup(-1, "A", {});
    barcodes->lookup(-1, "B", {});
    barcodes->lookup(-1, "C", {});
    barcodes->lookup(-1, "D", {});
    // Each line is repeated SL times, so copies 0 and -2 give no rows: three A, then two B.
    barcodes->lines().setValue(0, u"SL", 3);
    barcodes->lines().setValue(1, u"SL", 2);
    barcodes->lines().setValue(2, u"SL", 0);
    barcodes->lines().setValue(3, u"SL", -2);
    const print::TableData set = barcodes->printSet();
    const int code = set.fieldIndex(u"SPBM");
    QStringList codes;
    for (int r = 0; r < set.rowCount(); ++r)
        codes << set.value(r, code).toString();
    EXPECT_EQ(codes, (QStringList{"A", "A", "A", "B", "B"}));
    // Row 4 is the second B and carries B's barcode.
    EXPECT_EQ(set.value(4, set.fieldIndex(u"TXM")).toString(), "690000000002");
}

LANXU_BACKENDS(LabelListTest);

}  // namespace
