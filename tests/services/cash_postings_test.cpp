// Receipts, payments and recharges through the posting service: settled documents, party
// balances, their guards and two workstations at once.

#include "services/cash_postings.h"
#include "support/backend_fixture.h"
#include "support/posting_checks.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <mutex>
#include <thread>

namespace lanxu {
namespace {

using lanxu::test::BackendTest;

// One settlement line: the document kind text, the ID of the settled document and its BCSK amount,
// kept as text and parsed when inserted.
struct Settled {
    const char* kind;  // "销售出库单"
    const char* id;
    const char* amount;  // BCSK as stored (negative for returns)
};

// Each test posts as employee 001 and reads results back as space-separated number text, so one
// expectation compares a whole row.
class CashPosting : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // On a skipped backend no rows are inserted.
        if (IsSkipped())
            return;
        // The poster 001 holds a right list in QXQT. Members C1 and C2 start with balances 100 and
        // 0 and no debt, and supplier S1 starts with ZHQK 100.
        db().execute("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '员工', 'QX-12,')");
        addMember("C1", "100");
        addMember("C2", "0");
        db().execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', '供货商', 0, 100)");
    }

    void addMember(const char* code, const char* balance, bool autoUpgrade = false)
    {
        // A null balance stores NULL in ZHYE. autoUpgrade fills TSJ, and every member starts at
        // level 普通会员 with discount 1.
        db().execute("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, TSJ, JB, ZK) "
                     "VALUES (?, ?, 0, 0, 0, 0, ?, 0, ?, '普通会员', 1)",
                     {code, QString("会员") + code, balance ? dec(balance) : QVariant(), autoUpgrade});
    }
    // An approved goods document owing 'owed'.
    void addGoodsDocument(const char* table, const char* id, const char* partyColumn, const char* party,
                          const char* owed, const char* approved = "T")
    {
        // QK starts equal to the owed amount and HK at 0, which is the state of an approved
        // document before any settlement.
        db().execute(QString("INSERT INTO %1 (ID, RQ, %2, ZJE, QK, HK, SH, CKBM) VALUES (?, ?, ?, ?, ?, 0, ?, '01')")
                         .arg(table, partyColumn),
                     {id, QDate(2024, 5, 6), party, dec(owed), dec(owed), approved});
    }
    void addSale(const char* id, const char* owed, const char* member = "C1")
    {
        addGoodsDocument("XSD_ZB", id, "KHBM", member, owed);
    }
    void addSalesReturn(const char* id, const char* owed, const char* member = "C1")
    {
        addGoodsDocument("XTD_ZB", id, "KHBM", member, owed);
    }
    // A saved receipt (SKD) or payment (FKD): SS and CS as the save makes them.
    void addSettlement(const char* kind, const char* id, const char* party, const std::vector<Settled>& lines,
                       bool storedValue = false)
    {
        // The header amount is the sum of the lines. A receipt paid from stored value puts that
        // sum in CS and zero in SS; otherwise the sum goes in SS. A payment has only SS, and both
        // kinds start unapproved (SH 'F').
        Decimal sum;
        for (const Settled& l : lines) {
            db().execute(QString("INSERT INTO %1_MX (ID, DJLX, DJ_ID, BCSK) VALUES (?, ?, ?, ?)").arg(kind),
                         {id, QString::fromUtf8(l.kind), l.id, dec(l.amount)});
            sum += Decimal::fromString(QString::fromLatin1(l.amount));
        }
        if (QString(kind) == "SKD")
            db().execute("INSERT INTO SKD_ZB (ID, KHBM, KHMC, SS, CS, SH) VALUES (?, ?, '会员', ?, ?, 'F')",
                         {id, party, QVariant::fromValue(storedValue ? Decimal() : sum),
                          QVariant::fromValue(storedValue ? sum : Decimal())});
        else
            db().execute("INSERT INTO FKD_ZB (ID, GHSBM, GHSMC, SS, SH) VALUES (?, ?, '供货商', ?, 'F')",
                         {id, party, QVariant::fromValue(sum)});
    }
    PostingResult post(db::Database& on, const char* kind, const char* id, PostingOperation op)
    {
        // Looks the kind up by name and posts it as employee 001 with default settings.
        return postDocument(on, "001", *findPostingKind(QString(kind)), id, op, PostingSettings());
    }
    // Posts on the fixture's own connection; the race test passes separate connections to the
    // other overload.
    PostingResult post(const char* kind, const char* id, PostingOperation op) { return post(db(), kind, id, op); }

    static QString num(const QVariant& v) { return test::numberText(v); }
    std::string row(const QString& sql, const QVariantList& params) { return test::numbersOfRow(db(), sql, params); }
    // "QK HK"
    std::string owed(const char* table, const char* id)
    {
        // For example "60 40" once 40 of 100 has been settled.
        return row(QString("SELECT QK, HK FROM %1 WHERE ID = ?").arg(table), {id});
    }
    // "ZHQK ZHYE ZJF SYJF"
    std::string member(const char* code = "C1")
    {
        return row("SELECT ZHQK, ZHYE, ZJF, SYJF FROM BM_KH WHERE BM = ?", {code});
    }
    QString approval(const char* table, const char* id)
    {
        return db().scalar(QString("SELECT SH FROM %1 WHERE ID = ?").arg(table), {id}).toString();
    }
};

TEST_P(CashPosting, ReceiptSettlesSalesAndReturnsAndCancelRestoresThem)
{
    // A sale of 100 and a return of 30 settled together net 70. The member's ZHQK goes from 0 to
    // -70, each document's debt moves wholly from QK to HK, and a cash receipt leaves ZHYE at 100.
    addSale("S1", "100");
    addSalesReturn("R1", "30");
    addSettlement("SKD", "K1", "C1", {{"销售出库单", "S1", "100"}, {"销售退货单", "R1", "-30"}});

    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Approve).posted());
    EXPECT_EQ(approval("SKD_ZB", "K1"), "T");
    EXPECT_EQ(owed("XSD_ZB", "S1"), "0 100");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "0 30");
    EXPECT_EQ(member(), "-70 100 0 0");

    // A settled sale cannot be cancelled until the receipt is.
    EXPECT_EQ(post("XSD", "S1", PostingOperation::Cancel).reason, "当前单据已结算，不能取消审核！");

    // Cancelling the receipt restores QK, HK and ZHQK, after which the sale itself can be
    // cancelled.
    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Cancel).posted());
    EXPECT_EQ(approval("SKD_ZB", "K1"), "F");
    EXPECT_EQ(owed("XSD_ZB", "S1"), "100 0");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "30 0");
    EXPECT_EQ(member(), "0 100 0 0");
    EXPECT_TRUE(post("XSD", "S1", PostingOperation::Cancel).posted());
}

TEST_P(CashPosting, StoredValuePaysOnlyWhatTheBalanceHolds)
{
    addSale("S1", "100");
    addSalesReturn("R1", "30");
    // Paid from stored value, the net 70 also comes out of ZHYE: 100 - 70 = 30.
    addSettlement("SKD", "K1", "C1", {{"销售出库单", "S1", "100"}, {"销售退货单", "R1", "-30"}}, true);
    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Approve).posted());
    EXPECT_EQ(member(), "-70 30 0 0");
    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Cancel).posted());
    EXPECT_EQ(member(), "0 100 0 0");

    // With ZHYE at 50, below the net 70, approval is refused with SettlementBalanceTooLowText and
    // every row stays as it was.
    db().execute("UPDATE BM_KH SET ZHYE = 50 WHERE BM = 'C1'");
    const PostingResult r = post("SKD", "K1", PostingOperation::Approve);
    ASSERT_FALSE(r.posted());
    EXPECT_EQ(r.reason, SettlementBalanceTooLowText);
    EXPECT_EQ(approval("SKD_ZB", "K1"), "F");
    EXPECT_EQ(owed("XSD_ZB", "S1"), "100 0");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "30 0");
    EXPECT_EQ(member(), "0 50 0 0");
}

// Each line is one guarded statement; any refused line rolls the whole approval back.
TEST_P(CashPosting, ASettlementBeyondTheDebtOrOfAnotherPartyIsRefused)
{
    addSale("S1", "100");
    addSale("S2", "100", "C2");
    // S3 is made unapproved for case K4. K1 first takes 40 of S1's 100, leaving 60 owed.
    addSale("S3", "50");
    db().execute("UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S3'");
    addSettlement("SKD", "K1", "C1", {{"销售出库单", "S1", "40"}});
    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Approve).posted());
    EXPECT_EQ(owed("XSD_ZB", "S1"), "60 40");

    struct Case {
        const char* id;
        std::vector<Settled> lines;
    } cases[] = {
        {"K2", {{"销售出库单", "S1", "100"}}},                              // above the remaining 60
        {"K3", {{"销售出库单", "S1", "10"}, {"销售出库单", "S2", "10"}}},     // S2 is C2's
        {"K4", {{"销售出库单", "S3", "10"}}},                               // not approved
        {"K5", {{"销售出库单", "S1", "-10"}}},                              // the wrong way
        {"K6", {{"采购入库单", "S1", "10"}}},                               // not a receipt's kind
    };
    // Each case is refused and stays unapproved. S1 still owing 60 afterwards shows that K3's
    // valid S1 line was not kept.
    for (const Case& c : cases) {
        addSettlement("SKD", c.id, "C1", c.lines);
        const PostingResult r = post("SKD", c.id, PostingOperation::Approve);
        EXPECT_FALSE(r.posted()) << c.id;
        EXPECT_EQ(approval("SKD_ZB", c.id), "F") << c.id;
    }
    EXPECT_EQ(owed("XSD_ZB", "S1"), "60 40");
    EXPECT_EQ(owed("XSD_ZB", "S2"), "100 0");
    EXPECT_EQ(member(), "-40 100 0 0");
    EXPECT_EQ(member("C2"), "0 0 0 0");

    // Header amounts that are not the lines' sum move nothing.
    addSettlement("SKD", "K7", "C1", {{"销售出库单", "S1", "10"}});
    // An SS of 99 against a line sum of 10 is refused.
    db().execute("UPDATE SKD_ZB SET SS = 99 WHERE ID = 'K7'");
    EXPECT_FALSE(post("SKD", "K7", PostingOperation::Approve).posted());
    EXPECT_EQ(owed("XSD_ZB", "S1"), "60 40");
}

TEST_P(CashPosting, ReturnsOutweighingSalesRaiseTheDebt)
{
    // Net -30: the return of 50 outweighs the sale of 20, so ZHQK rises from 0 to 30 while both
    // documents are fully settled.
    addSale("S1", "20");
    addSalesReturn("R1", "50");
    addSettlement("SKD", "K1", "C1", {{"销售出库单", "S1", "20"}, {"销售退货单", "R1", "-50"}});
    ASSERT_TRUE(post("SKD", "K1", PostingOperation::Approve).posted());
    EXPECT_EQ(member(), "30 100 0 0");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "0 50");
}

TEST_P(CashPosting, PaymentSettlesReceiptsAndReturnsOfTheSupplier)
{
    addGoodsDocument("RKD_ZB", "P1", "GHSBM", "S1", "80");
    addGoodsDocument("THD_ZB", "T1", "GHSBM", "S1", "20");
    // The net 80 - 20 = 60 lowers the supplier's ZHQK from 100 to 40. Cancelling brings it back to
    // 100 and leaves both documents unsettled again.
    addSettlement("FKD", "F1", "S1", {{"采购入库单", "P1", "80"}, {"采购退货单", "T1", "-20"}});
    ASSERT_TRUE(post("FKD", "F1", PostingOperation::Approve).posted());
    EXPECT_EQ(owed("RKD_ZB", "P1"), "0 80");
    EXPECT_EQ(owed("THD_ZB", "T1"), "0 20");
    EXPECT_EQ(row("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'", {}), "40");
    EXPECT_EQ(post("RKD", "P1", PostingOperation::Cancel).reason, "当前单据已结算，不能取消审核！");
    ASSERT_TRUE(post("FKD", "F1", PostingOperation::Cancel).posted());
    EXPECT_EQ(owed("RKD_ZB", "P1"), "80 0");
    EXPECT_EQ(owed("THD_ZB", "T1"), "20 0");
    EXPECT_EQ(row("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'", {}), "100");
}

TEST_P(CashPosting, RechargeCreditsTheStoredValueAndPointsUntilSpent)
{
    db().execute("DELETE FROM BM_KHJB");
    db().execute("INSERT INTO BM_KHJB (BM, MC, QJF, ZJF, ZK) VALUES ('1', '普通会员', 0, 10, 1), "
                 "('2', '银卡', 10, 0, 0.9)");
    // M1 has a NULL balance and TSJ set. The recharge has JE 100 plus ZS 20 (ZJE 120) and ZSJF
    // 15.5 points.
    addMember("M1", nullptr, true);
    db().execute("INSERT INTO CZD_ZB (ID, KHBM, KH, JE, ZS, ZJE, ZSJF) VALUES ('C1', 'M1', '会员', 100, 20, 120, 15.5)");

    ASSERT_TRUE(post("CZD", "C1", PostingOperation::Approve).posted());
    EXPECT_EQ(approval("CZD_ZB", "C1"), "T");
    // ZHYE goes from NULL to 120, and the 15.5 points arrive as 15 in both ZJF and SYJF. JB
    // becomes 银卡, whose QJF of 10 those points reach.
    EXPECT_EQ(member("M1"), "0 120 15 15");
    EXPECT_EQ(db().scalar("SELECT JB FROM BM_KH WHERE BM = 'M1'").toString(), "银卡");
    // A second approval of the same recharge is refused and credits nothing.
    EXPECT_FALSE(post("CZD", "C1", PostingOperation::Approve).posted());
    EXPECT_EQ(member("M1"), "0 120 15 15");

    // 100 spent: the recharge can no longer be taken back.
    db().execute("UPDATE BM_KH SET ZHYE = 20 WHERE BM = 'M1'");
    // ZHYE 20 is below the 120 credited, so the cancel is refused with RechargeSpentText and the
    // recharge stays approved.
    const PostingResult spent = post("CZD", "C1", PostingOperation::Cancel);
    ASSERT_FALSE(spent.posted());
    EXPECT_EQ(spent.reason, RechargeSpentText);
    EXPECT_EQ(member("M1"), "0 20 15 15");
    EXPECT_EQ(approval("CZD_ZB", "C1"), "T");

    // The cancel needs no right.
    db().execute("UPDATE BM_KH SET ZHYE = 120 WHERE BM = 'M1'");
    // With QXQT cleared the poster holds no rights, yet the cancel posts. It takes back the
    // balance and points and returns JB to 普通会员.
    db().execute("UPDATE BM_YG SET QXQT = NULL WHERE BM = '001'");
    ASSERT_TRUE(post("CZD", "C1", PostingOperation::Cancel).posted());
    EXPECT_EQ(member("M1"), "0 0 0 0");
    EXPECT_EQ(db().scalar("SELECT JB FROM BM_KH WHERE BM = 'M1'").toString(), "普通会员");

    // An unknown member moves nothing and keeps the flag.
    db().execute("INSERT INTO CZD_ZB (ID, KHBM, KH, JE, ZS, ZJE, ZSJF) VALUES ('C2', 'NONE', '无', 5, 0, 5, 0)");
    // No member NONE exists, so approval fails and SH is left at something other than T.
    EXPECT_FALSE(post("CZD", "C2", PostingOperation::Approve).posted());
    EXPECT_NE(approval("CZD_ZB", "C2"), "T");
}

// Two workstations at once: each pair runs on two connections of its own.
TEST_P(CashPosting, TwoWorkstationsAtOnce)
{
    // Runs a and b at once on two threads, each on a fresh connection from connect(). The mutex
    // guards the shared list, and sorting makes the result independent of which thread finishes
    // first.
    auto race = [&](std::function<PostingResult(db::Database&)> a, std::function<PostingResult(db::Database&)> b) {
        std::mutex m;
        QStringList outcome;
        auto run = [&](const std::function<PostingResult(db::Database&)>& f) {
            auto conn = connect();
            const PostingResult r = f(*conn);
            std::lock_guard lock(m);
            outcome << (r.posted() ? QStringLiteral("posted") : QStringLiteral("failed"));
        };
        std::thread ta(run, a), tb(run, b);
        ta.join();
        tb.join();
        outcome.sort();
        return outcome;
    };
    // Exactly one of the two calls posts.
    const QStringList onePosted{"failed", "posted"};

    // Two receipts of 100 on one sale: it is settled once.
    addSale("S1", "100");
    addSettlement("SKD", "K1", "C1", {{"销售出库单", "S1", "100"}});
    addSettlement("SKD", "K2", "C1", {{"销售出库单", "S1", "100"}});
    // Both receipts want all 100 of S1. Once one settles it, the other finds no debt left and
    // fails, so ZHQK falls by 100 only once.
    EXPECT_EQ(race([&](db::Database& c) { return post(c, "SKD", "K1", PostingOperation::Approve); },
                   [&](db::Database& c) { return post(c, "SKD", "K2", PostingOperation::Approve); }),
              onePosted);
    EXPECT_EQ(owed("XSD_ZB", "S1"), "0 100");
    EXPECT_EQ(member(), "-100 100 0 0");

    // A receipt and the cancel of the sale it settles.
    addSale("S2", "40");
    addSettlement("SKD", "K3", "C1", {{"销售出库单", "S2", "40"}});
    EXPECT_EQ(race([&](db::Database& c) { return post(c, "SKD", "K3", PostingOperation::Approve); },
                   [&](db::Database& c) { return post(c, "XSD", "S2", PostingOperation::Cancel); }),
              onePosted);
    // Either order is valid. If the receipt won, S2 is settled and still approved; if the cancel
    // won, S2 is unapproved and owes 40 again.
    const bool settled = approval("SKD_ZB", "K3") == "T";
    EXPECT_EQ(owed("XSD_ZB", "S2"), settled ? "0 40" : "40 0");
    EXPECT_EQ(approval("XSD_ZB", "S2"), settled ? "T" : "F");

    // Two receipts taking 70 each from a balance of 100.
    db().execute("UPDATE BM_KH SET ZHYE = 100 WHERE BM = 'C2'");
    addSale("S3", "70", "C2");
    addSale("S4", "70", "C2");
    addSettlement("SKD", "K4", "C2", {{"销售出库单", "S3", "70"}}, true);
    addSettlement("SKD", "K5", "C2", {{"销售出库单", "S4", "70"}}, true);
    EXPECT_EQ(race([&](db::Database& c) { return post(c, "SKD", "K4", PostingOperation::Approve); },
                   [&](db::Database& c) { return post(c, "SKD", "K5", PostingOperation::Approve); }),
              onePosted);
    EXPECT_EQ(member("C2"), "-70 30 0 0");

    // One recharge approved from two workstations is credited once.
    db().execute("INSERT INTO CZD_ZB (ID, KHBM, KH, JE, ZS, ZJE, ZSJF) VALUES ('Z1', 'C2', '会员', 120, 0, 120, 0)");
    // Approved twice at once, Z1 credits its 120 only once: 30 + 120 = 150.
    EXPECT_EQ(race([&](db::Database& c) { return post(c, "CZD", "Z1", PostingOperation::Approve); },
                   [&](db::Database& c) { return post(c, "CZD", "Z1", PostingOperation::Approve); }),
              onePosted);
    EXPECT_EQ(member("C2"), "-70 150 0 0");

    // A recharge and a sale paying from the balance at once: both land.
    db().execute("INSERT INTO CZD_ZB (ID, KHBM, KH, JE, ZS, ZJE, ZSJF) VALUES ('Z2', 'C2', '会员', 120, 0, 120, 0)");
    // S5 pays 30 from the balance (SS_CZ) and owes nothing. Both posts land without overwriting
    // each other: 150 + 120 - 30 = 240, with ZHQK unchanged at -70.
    db().execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, QK, HK, JF, SH, CKBM, MS, SS_CZ) "
                 "VALUES ('S5', ?, 'C2', '会员', 30, 0, 0, 0, 'F', '01', 1, 30)",
                 {QDate(2024, 5, 6)});
    EXPECT_EQ(race([&](db::Database& c) { return post(c, "CZD", "Z2", PostingOperation::Approve); },
                   [&](db::Database& c) { return post(c, "XSD", "S5", PostingOperation::Approve); }),
              (QStringList{"posted", "posted"}));
    EXPECT_EQ(member("C2"), "-70 240 0 0");
}

LANXU_BACKENDS(CashPosting);

}  // namespace
}  // namespace lanxu
