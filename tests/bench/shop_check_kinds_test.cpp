// The consistency check over every kind of document that moves stock or a member's or
// supplier's totals, approved through the program's own postings (the points adjustment through
// its own service), some cancelled again: nothing differs, and a value planted in any of those
// totals, in the stock or in the movement ledger is reported; lanxu_check then exits with 1.
#include "shop/shop_check.h"

#include "cash/points_adjustment.h"
#include "services/stock_posting.h"
#include "support/backend_fixture.h"
#include "support/document_builder.h"

#include <QProcess>
#include <algorithm>

namespace lanxu::test {
namespace {

// The one day every document, recharge, settlement and redemption below is written on, and the day
// the points adjustment is confirmed.
const QDate Day(2024, 5, 6);

// Stock of warehouse 01 after the postings below: G1 20 - 3 (S1) - 1 (W1) + 1 (X1) - 1 (P1)
// - 4 (B1) = 12 with 1 held for M1 (D1 less W1), G2 10 - 1 (T1) + 2 (P1) - 1 (S3) = 10;
// warehouse 02: G1 4 (B1). M1 owes 20 - 15 (S1 less K1) + 10 (S3) - 0 (X1 5 less K1) = 15.
class ShopCheckKindsTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // If the base setup skipped the test, no shop rows are written.
        if (IsSkipped())
            return;
        // Reward goods JP1, which redeem() lines refer to by code and name.
        db().execute("INSERT INTO BM_JFSP (BM, MC, KCSL, JF) VALUES ('JP1', '水杯', 10, 5)");

        // C1 credits 80 plus a bonus of 20, so 100 enters M1's stored value; S1 and K1 each take
        // 10 of it, which leaves the 80 the first test expects in ZHYE.
        recharge("C1", "80", "20", "15.5");
        // Receipt of 300, owed in full to the supplier; T1 then returns 10 of it and F1 pays 100,
        // which gives the supplier's LJJE 290 and ZHQK 190 that the tests expect.
        goods({"RKD", "R1", Day, {{"G1", "20", "200"}, {"G2", "10", "100"}}}, "300", "300");
        goods({"THD", "T1", Day, {{"G2", "1", "10"}}}, "10", "10");
        // Sale to M1: 60 total, 20 owed and 10 from stored value. M1's spending LJXF then sums to
        // S1 60 + D1 40 + W1 0 - X1 20 + S3 30 = 110, the value the planted LJXF case expects.
        goods({"XSD", "S1", Day, {{"G1", "3", "60", "10"}}}, "60", "20", "10", "6.5");
        // D1 is written in mode 2 and W1 in mode 3 against D1's line; per the stock note above, D1
        // holds 2 of G1 and W1 takes 1 out of that hold, which leaves the JCSL of 1 that the first
        // test expects.
        goods({"XSD", "D1", Day, {{"G1", "2", "40", "8"}}, "01", {}, 2}, "40", "0", "0", "4");
        goods({"XSD", "W1", Day, {{"G1", "1", "0", "0", {}, "D1"}}, "01", {}, 3}, "0", "0");
        // Sales return X1: its 5 owed and K1's -5 line against it cancel out in M1's debt; nullptr
        // leaves the stored-value column as the builder wrote it.
        goods({"XTD", "X1", Day, {{"G1", "1", "20", "4"}}}, "20", "5", nullptr, "2");
        // Stocktake P1 writes G2 +2 and G1 -1; the planted ledger case later sets P1's G2 row in
        // KC_JXCMX to 3 against the expected 2.
        goods({"PDD", "P1", Day, {{"G2", "2"}, {"G1", "-1"}}});
        // Transfer B1 moves 4 of G1 from warehouse 01 to 02, giving 02/G1 its stock of 4.
        goods({"DBD", "B1", Day, {{"G1", "4", "40"}}, "01", "02"});
        // K1 settles 15 of S1 and -5 of X1, a net 10 paid from stored value with no cash.
        settle("SKD", "K1", {{"销售出库单", "S1", "15"}, {"销售退货单", "X1", "-5"}}, "0", "10");
        settle("FKD", "F1", {{"采购入库单", "R1", "100"}}, "100");
        // J1 redeems 2 of JP1 for 10 points; J2 below is cancelled, so only J1 counts.
        redeem("J1", "2", "10");

        // Approved and cancelled again; S3 approved once more after that.
        recharge("C2", "50", "0", "3");
        goods({"XSD", "S2", Day, {{"G2", "1", "30", "5"}}}, "30", "30", "0", "3");
        goods({"XSD", "S3", Day, {{"G2", "1", "30", "5"}}}, "30", "10", "0", "3.9");
        goods({"PDD", "P2", Day, {{"G2", "-3"}}});
        goods({"DBD", "B2", Day, {{"G2", "2", "20"}}, "01", "02"});
        settle("SKD", "K2", {{"销售出库单", "S1", "5"}}, "5");
        redeem("J2", "1", "5");
        // Cancels run after all approvals, one document per kind; a refused cancel is recorded as
        // a failure naming the document and the service's reason.
        for (const auto& [kind, id] : {std::pair{"CZD", "C2"}, {"XSD", "S2"}, {"XSD", "S3"}, {"PDD", "P2"},
                                       {"DBD", "B2"}, {"SKD", "K2"}, {"DJFD", "J2"}})
            post(kind, id, PostingOperation::Cancel);
        // S3 approved again after its cancel: its G2 -1, its 10 owed and its 3.9 points count
        // once, as in the stock note above.
        post("XSD", "S3");

        // The adjustment runs start, confirm and finish in that order; the confirmed 40, 12 and 28
        // are the ZJF, DXJF and SYJF the planted points cases expect.
        cash::PointsAdjustment adjustment(db(), "M1");
        ASSERT_TRUE(adjustment.start());
        ASSERT_TRUE(adjustment.confirm({"40", "12", "28"}, Day));
        adjustment.finish();
    }

    // Posts one document as operator 001 through the posting service; a refused posting fails the
    // test with the document id and the reason, returning from this helper only.
    void post(const char* kind, const QString& id, PostingOperation op = PostingOperation::Approve)
    {
        const PostingResult r = postDocument(db(), "001", *findPostingKind(QString::fromLatin1(kind)), id, op, {});
        ASSERT_TRUE(r.posted()) << id.toStdString() << ": " << r.reason.toStdString();
    }

    // A goods document with its header amounts (those of its kind), approved.
    void goods(const Doc& d, const char* total = nullptr, const char* owed = nullptr, const char* storedValue = nullptr,
               const char* points = nullptr)
    {
        // Inserts the document through the builder, then overwrites the header amounts passed;
        // e.g. S1 sets XSD_ZB's ZJE 60, QK 20, SS_CZ 10 and JF 6.5 before the approval posts them.
        insertDocument(db(), d);
        // A null argument leaves that column as the builder wrote it; the table is the kind's
        // header table, the kind followed by _ZB.
        for (const auto& [column, value] : {std::pair{"ZJE", total}, {"QK", owed}, {"SS_CZ", storedValue}, {"JF", points}})
            if (value)
                db().execute(QString("UPDATE %1_ZB SET %2 = ? WHERE ID = ?").arg(d.kind, column), {dec(value), d.id});
        post(qPrintable(d.kind), d.id);
    }

    void recharge(const char* id, const char* amount, const char* bonus, const char* points)
    {
        // The header total ZJE is amount plus bonus: C1 writes 80 + 20 = 100.
        const Decimal total = d(amount) + d(bonus);
        // Written with SH 'F', so the posting below is the approval.
        insertRow(db(), "CZD_ZB", {"ID", "RQ", "KHBM", "KH", "JE", "ZS", "ZJE", "ZSJF", "SH"},
                  {id, Day, "M1", "会员一", dec(amount), dec(bonus), total.toVariant(), dec(points), "F"});
        post("CZD", id);
    }

    // One settlement detail line: kind is the document kind's name stored in DJLX, id the settled
    // document, amount its BCSK, negative for a return such as X1's -5.
    struct Settled {
        const char* kind;
        const char* id;
        const char* amount;  // BCSK
    };
    void settle(const char* kind, const char* id, const std::vector<Settled>& lines, const char* money,
                const char* storedValue = nullptr)
    {
        // SKD is a receipt from member M1; any other kind passed here is written as a payment to
        // supplier S1.
        const bool receipt = QString(kind) == "SKD";
        QStringList columns{"ID", "RQ", receipt ? "KHBM" : "GHSBM", "SS", "SH"};
        QVariantList values{id, Day, receipt ? "M1" : "S1", dec(money), "F"};
        // CS is written only when a stored-value amount is given, as K1 does; F1 leaves it out.
        if (storedValue) {
            columns << "CS";
            values << dec(storedValue);
        }
        insertRow(db(), QString(kind) + "_ZB", columns, values);
        for (const Settled& l : lines)
            insertRow(db(), QString(kind) + "_MX", {"ID", "DJLX", "DJ_ID", "BCSK"},
                      {id, QString::fromUtf8(l.kind), l.id, dec(l.amount)});
        post(kind, id);
    }

    void redeem(const char* id, const char* quantity, const char* points)
    {
        insertRow(db(), "DJF_ZB", {"ID", "RQ", "KHBM", "SH"}, {id, Day, "M1", "F"});
        insertRow(db(), "DJF_MX", {"ID", "DJXH", "SPBM", "SPMC", "SL", "JF"},
                  {id, 1, "JP1", "水杯", dec(quantity), dec(points)});
        post("DJFD", id);
    }

    // Reads one value with scale 4 and drops trailing zeros, so a stored 12.0000 compares equal to
    // "12".
    QString stored(const char* sql) { return Decimal::fromVariant(db().scalar(sql), 4).normalized().toString(); }

    // Runs lanxu_check on this test's database; its exit code, with its output in 'out'.
    int runCheckCommand(QString& out)
    {
        QProcess p;
        QStringList args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PostgreSQL: the connection reaches the command through LANXU_BENCH_PG together with
        // --pg; SQLite: the command is given the database file path.
        if (GetParam() == Backend::PostgreSQL) {
            const db::PgParams s = this->env.pg->params();
            env.insert("LANXU_BENCH_PG", QString("host=%1;port=%2;user=%3;password=%4;database=%5")
                                             .arg(s.host)
                                             .arg(s.port)
                                             .arg(s.user, s.password, s.database));
            args << "--pg";
        } else {
            args << "--sqlite" << db().filePath();
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LANXU_CHECK_COMMAND), args);
        // A run that does not end within 60 seconds counts as -1.
        if (!p.waitForFinished(60000))
            return -1;
        // Standard output and error are joined, so assertions and failure messages see both.
        out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // A crash also gives -1, so it cannot pass as an exit code.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TempProgramFolder folder;
};

TEST_P(ShopCheckKindsTest, EveryKindApprovedAndSomeCancelledLeavesNothingToReport)
{
    // The postings did move what the check counts.
    EXPECT_EQ(stored("SELECT KCSL FROM KC_KCDTB WHERE CKBM = '01' AND SPBM = 'G1'"), "12");
    // JCSL: D1's 2 held less W1's 1.
    EXPECT_EQ(stored("SELECT JCSL FROM KC_KCDTB WHERE CKBM = '01' AND SPBM = 'G1'"), "1");
    // Moved here by B1.
    EXPECT_EQ(stored("SELECT KCSL FROM KC_KCDTB WHERE CKBM = '02' AND SPBM = 'G1'"), "4");
    EXPECT_EQ(stored("SELECT KCSL FROM KC_KCDTB WHERE CKBM = '01' AND SPBM = 'G2'"), "10");
    // 100 recharged, 10 paid from it, 10 settled from it.
    EXPECT_EQ(stored("SELECT ZHYE FROM BM_KH WHERE BM = 'M1'"), "80");
    EXPECT_EQ(stored("SELECT ZHQK FROM BM_KH WHERE BM = 'M1'"), "15");
    // Owed 300 for R1, less T1's 10 and F1's 100.
    EXPECT_EQ(stored("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'"), "190");

    // Any difference the in-process check reports fails the test with its text; the command run
    // below must then agree.
    for (const shop::Difference& d : shop::checkShop(db()))
        ADD_FAILURE() << shop::differenceText(d).toStdString();
    QString out;
    EXPECT_EQ(runCheckCommand(out), 0) << out.toStdString();
    // The command's summary counts the values that differ.
    EXPECT_TRUE(out.contains("0 values differ")) << out.toStdString();
}

// Another workstation still writing a queued sale: the command waits no longer than the lock
// time-out, says what is being written and exits with 2; once the writer commits it finds the
// shop consistent.
TEST_P(ShopCheckKindsTest, AWriterHoldingAQueuedSaleEndsTheCommandWithTwo)
{
    // Committed change to S1's lines before the writer locks them; after the writer commits they
    // carry JE raised by 2, and the last run still expects exit code 0.
    db().execute("UPDATE XSD_MX SET JE = JE + 1 WHERE ID = 'S1'");
    auto writer = connect();
    // The open transaction on the second connection keeps its update to S1's lines uncommitted and
    // locked while the command runs.
    db::Transaction tx(*writer);
    writer->execute("UPDATE XSD_MX SET JE = JE + 1 WHERE ID = 'S1'");
    QString out;
    // Exit code 2 for a held lock, apart from 1 for differences found.
    EXPECT_EQ(runCheckCommand(out), 2) << out.toStdString();
    // The message text differs by backend.
    EXPECT_TRUE(out.contains(GetParam() == Backend::PostgreSQL ? QStringLiteral("另一个工作站正在修改销售出库单")
                                                               : QStringLiteral("正被另一个程序占用")))
        << out.toStdString();
    // Committing releases the lock, so the next run finishes normally.
    tx.commit();
    EXPECT_EQ(runCheckCommand(out), 0) << out.toStdString();
}

TEST_P(ShopCheckKindsTest, APlantedValueIsReportedAndTheCommandExitsWithOne)
{
    struct Case {
        const char* fault;
        const char* table;
        const char* key;
        const char* column;
        const char* stored;
        const char* expected;
    };
    // Expected values follow the stock and totals notes above; e.g. supplier LJJE 290 is R1's 300
    // less T1's 10, and member ZHYE 80 is the 100 recharged less 10 paid and 10 settled from it.
    const Case cases[] = {
        {"UPDATE KC_KCDTB SET KCSL = 12 WHERE CKBM = '01' AND SPBM = 'G2'", "KC_KCDTB", "01/G2/ ", "KCSL", "12", "10"},
        {"UPDATE KC_KCDTB SET KCSL = 0 WHERE CKBM = '02' AND SPBM = 'G1'", "KC_KCDTB", "02/G1/ ", "KCSL", "0", "4"},
        {"UPDATE KC_KCDTB SET JCSL = 2 WHERE CKBM = '01' AND SPBM = 'G1'", "KC_KCDTB", "01/G1/ ", "JCSL", "2", "1"},
        {"UPDATE BM_KH SET LJXF = 0 WHERE BM = 'M1'", "BM_KH", "M1", "LJXF", "0", "110"},
        {"UPDATE BM_KH SET ZHQK = 0 WHERE BM = 'M1'", "BM_KH", "M1", "ZHQK", "0", "15"},
        {"UPDATE BM_KH SET ZHYE = 90 WHERE BM = 'M1'", "BM_KH", "M1", "ZHYE", "90", "80"},
        {"UPDATE BM_KH SET ZJF = 39 WHERE BM = 'M1'", "BM_KH", "M1", "ZJF", "39", "40"},
        {"UPDATE BM_KH SET DXJF = 10 WHERE BM = 'M1'", "BM_KH", "M1", "DXJF", "10", "12"},
        {"UPDATE BM_KH SET SYJF = 30 WHERE BM = 'M1'", "BM_KH", "M1", "SYJF", "30", "28"},
        {"UPDATE BM_GHS SET LJJE = 300 WHERE BM = 'S1'", "BM_GHS", "S1", "LJJE", "300", "290"},
        {"UPDATE BM_GHS SET ZHQK = 290 WHERE BM = 'S1'", "BM_GHS", "S1", "ZHQK", "290", "190"},
        {"UPDATE KC_JXCMX SET KCSL = 3 WHERE ID = 'P1' AND SPBM = 'G2'", "KC_JXCMX", "PDD/P1/01/G2/", "KCSL", "3",
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each fault is planted inside a transaction and rolled back after the check, so every
        // case starts from the same shop.
        db::Transaction tx(db());
        db().execute(QString::fromLatin1(c.fault));
        const auto differences = shop::checkShop(db());
        tx.rollback();
        // A planted ledger row leaves its totals behind as well.
        auto own = std::find_if(differences.begin(), differences.end(),
                                [&](const shop::Difference& d) { return d.table == QLatin1String(c.table); });
        // own is the first difference from the case's table, not necessarily the first overall.
        ASSERT_NE(own, differences.end());
        // Apart from rows of the totals table KC_JXCHZ, the planted value is the only difference.
        EXPECT_EQ(std::count_if(differences.begin(), differences.end(),
                                [&](const shop::Difference& d) { return d.table != "KC_JXCHZ"; }),
                  1);
        // Keys are compared by prefix; stock keys read warehouse/goods/batch, with a space for no
        // batch.
        EXPECT_TRUE(own->key.startsWith(QString::fromLatin1(c.key))) << own->key.toStdString();
        EXPECT_EQ(own->column, QString::fromLatin1(c.column));
        ASSERT_TRUE(own->stored.has_value());
        EXPECT_EQ(*own->stored, d(c.stored));
        EXPECT_EQ(own->expected, d(c.expected));
    }

    // Planted outside any transaction, so the separate command process sees it.
    db().execute("UPDATE BM_KH SET ZHYE = 90 WHERE BM = 'M1'");
    QString out;
    EXPECT_EQ(runCheckCommand(out), 1) << out.toStdString();
    // Text format: table, key, column and stored value, then the value the documents give.
    EXPECT_TRUE(out.contains("BM_KH M1 ZHYE 90 (documents: 80)")) << out.toStdString();
}

LANXU_BACKENDS(ShopCheckKindsTest);

}  // namespace
}  // namespace lanxu::test
