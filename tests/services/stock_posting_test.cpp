/*
 * Tests the posting service that approves and cancels receipt (RKD) and purchase-return (THD)
 * documents, once per database backend. Each test checks the stock rows in KC_KCDTB, the supplier
 * totals in BM_GHS and the SH approval flag of the header. The fixture first adds employee "001"
 * and supplier "S1". Its helpers then write header and line rows straight into the tables, post
 * them through postDocument and read the results back as space-joined number text. The cases cover
 * average-cost rounding, case-insensitive stock keys, negative stock, full rollback on failure,
 * the cancel right and concurrent postings on separate connections.
 */
#include "services/stock_posting.h"
#include "support/backend_fixture.h"
#include "support/posting_checks.h"

#include <QSqlQuery>
#include <mutex>
#include <thread>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

// One detail row of a test document; quantity and amount are decimal text that dec parses.
struct Line {
    const char* goods;
    const char* batch;     // nullptr: empty
    const char* quantity;  // nullptr: empty
    const char* amount;    // nullptr: empty
    // The default invalid date writes NULL into YXQZ.
    QDate expiry = {};
};

class StockPosting : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has no database, so no rows may be added.
        if (IsSkipped())
            return;
        // Operator 001 holds right 12, which cancelling needs. Supplier S1 starts at LJJE 100 and
        // ZHQK 40, the base every supplier expectation adds to or takes from.
        addEmployee("001", "QX-10,12,");
        addSupplier("S1", "100", "40");
    }

    void addEmployee(const char* code, const char* otherRights)
    {
        db().execute("INSERT INTO BM_YG (BM, MC, QXQT) VALUES (?, ?, ?)", {code, QString("员工") + code, otherRights});
    }
    void addSupplier(const char* code, const char* ljje, const char* zhqk)
    {
        db().execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, ?, ?)", {code, "供货商", dec(ljje), dec(zhqk)});
    }
    void addStock(const char* warehouse, const char* goods, const char* batch, const char* quantity,
                  const char* value, const char* cost)
    {
        // Null text becomes a NULL column, so a test can ask for a row with an empty value.
        auto v = [](const char* t) { return t ? dec(t) : QVariant(); };
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES (?, ?, ?, ?, ?, ?)",
                     {warehouse, goods, batch, v(quantity), v(value), v(cost)});
    }
    // A saved document of RKD or THD with its lines numbered from 1.
    void addDocument(const char* kind, const char* id, const char* supplier, const char* total, const char* owed,
                     const std::vector<Line>& lines, const char* approved = "F", const char* settled = "0")
    {
        // The kind names both tables: RKD writes RKD_ZB and RKD_MX.
        const QString zb = QString(kind) + "_ZB", mx = QString(kind) + "_MX";
        // The tests show that ZJE is added to the supplier's LJJE and QK to ZHQK. HK is the
        // settled amount, and a nonzero one blocks cancelling.
        db().execute(QString("INSERT INTO %1 (ID, RQ, GHSBM, GHSMC, ZJE, QK, HK, SH, CKBM) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(zb),
                     {id, QDate(2024, 3, 15), supplier, "供货商", dec(total), dec(owed), dec(settled), approved, "01"});
        // DJXH counts from 1 in the order of 'lines'.
        int n = 0;
        for (const Line& l : lines) {
            db().execute(QString("INSERT INTO %1 (ID, DJXH, SPBM, SCPH, SL, JE, YXQZ) VALUES (?, ?, ?, ?, ?, ?, ?)")
                             .arg(mx),
                         {id, ++n, l.goods, l.batch ? QVariant(l.batch) : QVariant(),
                          l.quantity ? dec(l.quantity) : QVariant(), l.amount ? dec(l.amount) : QVariant(),
                          l.expiry.isValid() ? QVariant(l.expiry) : QVariant()});
        }
    }

    PostingResult post(const char* kind, const char* id, PostingOperation op, PostingSettings s = {},
                       const char* operatorCode = "001")
    {
        // Goes through the same postDocument call the program makes, on the fixture's main
        // connection, with the kind looked up by name.
        return postDocument(db(), operatorCode, *findPostingKind(QString(kind)), id, op, s);
    }

    static QString num(const QVariant& v, int scale = 6) { return test::numberText(v, scale); }
    // "KCSL KCJE CBJJ" of a stock row, or "missing".
    std::string stock(const char* warehouse, const char* goods, const char* batch = " ")
    {
        QSqlQuery q = db().exec("SELECT KCSL, KCJE, CBJJ FROM KC_KCDTB WHERE CKBM = ? AND SPBM = ? AND SCPH = ?",
                                {warehouse, goods, batch});
        if (!q.next())
            return "missing";
        // Numbers print without trailing zeros, as in "10 25 2.5".
        return QStringList{num(q.value(0)), num(q.value(1)), num(q.value(2))}.join(' ').toStdString();
    }
    std::string supplier(const char* code)
    {
        QSqlQuery q = db().exec("SELECT LJJE, ZHQK FROM BM_GHS WHERE BM = ?", {code});
        if (!q.next())
            return "missing";
        return QStringList{num(q.value(0)), num(q.value(1))}.join(' ').toStdString();
    }
    QString approval(const char* kind, const char* id)
    {
        return db().scalar(QString("SELECT SH FROM %1_ZB WHERE ID = ?").arg(kind), {id}).toString();
    }
    // Counts every stock row, so a test can see that no row was added or kept.
    int stockRows() { return db().scalar("SELECT COUNT(*) FROM KC_KCDTB").toInt(); }
};

TEST_P(StockPosting, ReceiptApprovalAndCancellationMoveStockAndSupplierAndRestoreThem)
{
    // A receipt of 10 for 25, with 15 owed. Stock goes from nothing to 10 at cost 25 / 10 = 2.5,
    // and the supplier goes to LJJE 100 + 25 = 125 and ZHQK 40 + 15 = 55.
    addDocument("RKD", "R1", "S1", "25", "15", {{"G1", " ", "10", "25"}});

    PostingResult r = post("RKD", "R1", PostingOperation::Approve);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(r.successText(), "审核通过成功！");
    EXPECT_EQ(stock("01", "G1"), "10 25 2.5");
    EXPECT_EQ(supplier("S1"), "125 55");
    EXPECT_EQ(approval("RKD", "R1"), "T");

    // Cancelling takes the same amounts back off.
    r = post("RKD", "R1", PostingOperation::Cancel);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    EXPECT_EQ(r.successText(), "取消审核成功！");
    EXPECT_EQ(stock("01", "G1"), "0 0 2.5") << "a row left at 0 keeps its average cost";
    EXPECT_EQ(supplier("S1"), "100 40");
    EXPECT_EQ(approval("RKD", "R1"), "F");
}

TEST_P(StockPosting, PurchaseReturnTakesStockAndSupplierAmountsOffAndCancelAddsThemBack)
{
    addStock("01", "G1", " ", "10", "30", "3");
    // A return of 4 worth 12, with 7 owed. Stock goes to 10 − 4 = 6 and 30 − 12 = 18, which keeps
    // the cost at 18 / 6 = 3. The supplier goes to 100 − 12 = 88 and 40 − 7 = 33.
    addDocument("THD", "T1", "S1", "12", "7", {{"G1", " ", "4", "12"}});

    ASSERT_TRUE(post("THD", "T1", PostingOperation::Approve).posted());
    EXPECT_EQ(stock("01", "G1"), "6 18 3");
    EXPECT_EQ(supplier("S1"), "88 33");

    ASSERT_TRUE(post("THD", "T1", PostingOperation::Cancel).posted());
    EXPECT_EQ(stock("01", "G1"), "10 30 3");
    EXPECT_EQ(supplier("S1"), "100 40");
}

TEST_P(StockPosting, AverageCostFollowsTheRowAfterEachLineRoundedAddHalfThenCut)
{
    struct Case {
        const char* quantity;
        const char* value;
        const char* cost;
        std::vector<Line> lines;
        int priceDecimals;
        const char* after;
    };
    // In the first three cases, −2 / −6 plus 10 / 25 gives 8 / 19, and 19 / 8 = 2.375. At 2
    // decimals this becomes 2.38 (2.375 + 0.005, then cut), at 3 it stays 2.375, and at 0 it
    // becomes 2 (2.375 + 0.5 = 2.875, then cut). The fourth case has cost 10 / 4 = 2.5 after its
    // first line; the last gets 0 / 7 = 0.
    const Case cases[] = {
        {"-2", "-6", "3", {{"G1", " ", "10", "25"}}, 2, "8 19 2.38"},
        {"-2", "-6", "3", {{"G1", " ", "10", "25"}}, 3, "8 19 2.375"},
        {"-2", "-6", "3", {{"G1", " ", "10", "25"}}, 0, "8 19 2"},
        // The second line lands the row on 0: the cost of the first line stays.
        {"0", "0", "1", {{"G1", " ", "4", "10"}, {"G1", " ", "-4", "-9"}}, 2, "0 1 2.5"},
        // Empty quantity and amount count as 0, never empty a value.
        {"5", nullptr, "3", {{"G1", " ", "2", nullptr}}, 2, "7 0 0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case starts from one stock row. Documents of earlier cases stay in the tables but
        // have other ids.
        db().execute("DELETE FROM KC_KCDTB");
        addStock("01", "G1", " ", c.quantity, c.value, c.cost);
        const QByteArray id = "R" + QByteArray::number(++n);
        addDocument("RKD", id.constData(), "S1", "0", "0", c.lines);
        PostingSettings s;
        s.priceDecimals = c.priceDecimals;
        // priceDecimals sets how many decimals the average cost is rounded to.
        ASSERT_TRUE(post("RKD", id.constData(), PostingOperation::Approve, s).posted());
        EXPECT_EQ(stock("01", "G1"), c.after);
    }
}

TEST_P(StockPosting, StockKeyIgnoresCaseAndOnlyABatchCarriesTheExpiry)
{
    addStock("01", "A1", " ", "1", "2", "2");
    // "a1" lands on the existing "A1" row, while the batch P1 of the second line makes a new row.
    addDocument("RKD", "R1", "S1", "0", "0",
                {{"a1", " ", "1", "2", QDate(2025, 1, 31)}, {"a1", "P1", "3", "9", QDate(2025, 6, 30)}});

    ASSERT_TRUE(post("RKD", "R1", PostingOperation::Approve).posted());
    // Two rows, not three. The A1 row goes to 1 + 1 = 2 and 2 + 2 = 4 at cost 2, and the new P1
    // row holds 3 / 9 at cost 3.
    EXPECT_EQ(stockRows(), 2);
    EXPECT_EQ(stock("01", "A1"), "2 4 2");
    EXPECT_EQ(stock("01", "A1", "P1"), "3 9 3");
    // The expiry of the batchless line is dropped; the batch line's expiry is kept.
    EXPECT_TRUE(db().scalar("SELECT YXQZ FROM KC_KCDTB WHERE SCPH = ' '").isNull());
    EXPECT_EQ(db().scalar("SELECT YXQZ FROM KC_KCDTB WHERE SCPH = 'P1'").toDate(), QDate(2025, 6, 30));
}

TEST_P(StockPosting, NegativeStockOnlyWarnsAfterTheCommitInThePurchaseKinds)
{
    // Both settings give the same stock and flag; only the warning differs.
    for (bool forbidden : {true, false}) {
        SCOPED_TRACE(forbidden);
        db().execute("DELETE FROM KC_KCDTB");
        db().execute("DELETE FROM RKD_ZB");
        db().execute("DELETE FROM RKD_MX");
        addStock("01", "G1", " ", "9", "22.5", "2.5");  // one sold since the receipt was approved
        // An approved ("T") receipt of 10 for 25 whose goods are partly gone.
        addDocument("RKD", "R1", "S1", "25", "25", {{"G1", " ", "10", "25"}}, "T");
        PostingSettings s;
        s.negativeStockForbidden = forbidden;

        const PostingResult r = post("RKD", "R1", PostingOperation::Cancel, s);
        ASSERT_TRUE(r.posted()) << r.reason.toStdString();
        EXPECT_EQ(r.warnings, forbidden ? QStringList{"当前行数量不足，销售库存为负！"} : QStringList{});
        // 9 − 10 = −1 and 22.5 − 25 = −2.5, and the cost stays 2.5.
        EXPECT_EQ(stock("01", "G1"), "-1 -2.5 2.5");
        EXPECT_EQ(approval("RKD", "R1"), "F");
    }
}

TEST_P(StockPosting, ARefusedLineRollsBackEveryLineTheFlagAndTheParty)
{
    // A kind that refuses negative stock, as the sales kinds do.
    PostingKind refusing = *findPostingKind(u"THD");
    // Replaces the line moves of THD with ones that take the quantity and value off and refuse a
    // result below zero when the setting forbids it.
    refusing.lineMoves = [](Posting& p, int line) {
        StockMove m;
        m.warehouse = p.headerText(u"CKBM");
        m.goods = p.lineText(line, u"SPBM");
        m.batch = p.lineText(line, u"SCPH");
        m.quantity = -p.lineDecimal(line, u"SL");
        m.value = -p.lineDecimal(line, u"JE");
        m.negative = NegativeStock::Refuse;
        m.negativeText = RefusedNegativeStockText;
        p.moveStock(m);
    };
    addStock("01", "G1", " ", "10", "30", "3");
    addStock("01", "G2", " ", "2", "6", "3");
    // G1 can give 4 of its 10, but G2 has only 2 of the 3 asked, so the second line fails after
    // the first has moved.
    addDocument("THD", "T1", "S1", "18", "18", {{"G1", " ", "4", "12"}, {"G2", " ", "3", "6"}});
    PostingSettings s;
    s.negativeStockForbidden = true;

    const PostingResult r = postDocument(db(), "001", refusing, "T1", PostingOperation::Approve, s);
    EXPECT_EQ(r.status, PostingResult::Status::Failed);
    EXPECT_EQ(r.failureText(), "审核通过失败！当前行数量不足，操作后库存将为负！");
    // The first line's move, the supplier totals and the flag are all rolled back.
    EXPECT_EQ(stock("01", "G1"), "10 30 3");
    EXPECT_EQ(stock("01", "G2"), "2 6 3");
    EXPECT_EQ(supplier("S1"), "100 40");
    EXPECT_EQ(approval("THD", "T1"), "F");

    // Allowed negative stock goes through and keeps the cost of the row.
    s.negativeStockForbidden = false;
    ASSERT_TRUE(postDocument(db(), "001", refusing, "T1", PostingOperation::Approve, s).posted());
    // 2 − 3 = −1 and 6 − 6 = 0, and the cost of 3 is kept.
    EXPECT_EQ(stock("01", "G2"), "-1 0 3");
}

TEST_P(StockPosting, FailuresLeaveEverythingAsItWas)
{
    struct Case {
        const char* name;
        const char* supplier;
        const char* approved;
        const char* settled;
        PostingOperation op;
        const char* failure;
    };
    // Approving a document that is already approved, or cancelling one that is not, counts as done
    // by another workstation. A nonzero settled amount blocks cancelling.
    const Case cases[] = {
        {"unknown supplier", "NOPE", "F", "0", PostingOperation::Approve, "审核通过失败！往来单位“NOPE”不存在！"},
        {"approved elsewhere", "S1", "T", "0", PostingOperation::Approve, "审核通过失败！该单据已被其他工作站审核！"},
        {"cancelled elsewhere", "S1", "F", "0", PostingOperation::Cancel,
         "取消审核失败！该单据已被其他工作站取消审核！"},
        {"settled", "S1", "T", "5", PostingOperation::Cancel, "取消审核失败！当前单据已结算，不能取消审核！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM RKD_ZB");
        db().execute("DELETE FROM RKD_MX");
        addDocument("RKD", "R1", c.supplier, "25", "25", {{"G1", " ", "10", "25"}}, c.approved, c.settled);
        const PostingResult r = post("RKD", "R1", c.op);
        EXPECT_EQ(r.status, PostingResult::Status::Failed);
        EXPECT_EQ(r.failureText(), c.failure);
        EXPECT_EQ(stockRows(), 0) << "not even the new stock row stays";
        EXPECT_EQ(supplier("S1"), "100 40");
        EXPECT_EQ(approval("RKD", "R1"), c.approved);
    }
    // A document without a header row fails as not saved.
    EXPECT_EQ(post("RKD", "NONE", PostingOperation::Approve).failureText(), "审核通过失败！当前单据尚未保存！");
}

TEST_P(StockPosting, CancellingNeedsRight12ByOperatorCodeEvenForTheAdministrator)
{
    // Employee 002 has rights 10, 11 and 13 but not 12.
    addEmployee("002", "QX-10,11,13,");
    // "QX-" leaves operator 000 with no other rights.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-' WHERE BM = '000'");
    addDocument("RKD", "R1", "S1", "25", "25", {{"G1", " ", "10", "25"}});
    ASSERT_TRUE(post("RKD", "R1", PostingOperation::Approve, {}, "002").posted()) << "approval needs no right";

    // None of 002, 000 or 999 (which has no employee row) may cancel, so the document and the
    // stock stay approved.
    for (const char* op : {"002", "000", "999"}) {
        SCOPED_TRACE(op);
        const PostingResult r = post("RKD", "R1", PostingOperation::Cancel, {}, op);
        EXPECT_EQ(r.status, PostingResult::Status::NoCancelRight);
        EXPECT_EQ(r.reason, "您没有权限取消审核，请联系管理员！");
        EXPECT_EQ(approval("RKD", "R1"), "T");
        EXPECT_EQ(stock("01", "G1"), "10 25 2.5");
    }
    // Operator 001 holds right 12 from SetUp.
    EXPECT_TRUE(post("RKD", "R1", PostingOperation::Cancel, {}, "001").posted());
}

TEST_P(StockPosting, TwoConnectionsApprovingOneDocumentPostItOnce)
{
    addDocument("RKD", "R1", "S1", "25", "25", {{"G1", " ", "10", "25"}, {"G2", " ", "1", "1"}});
    // Each side runs this on its own connection. raceTwoPostings counts how many posted and how
    // many were refused, and any other outcome must stay empty.
    const test::PostingRace race = test::raceTwoPostings([&] {
        auto conn = connect();
        return postDocument(*conn, "001", *findPostingKind(u"RKD"), "R1", PostingOperation::Approve, {});
    });
    ASSERT_TRUE(race.other.isEmpty()) << race.other.join('\n').toStdString();
    EXPECT_EQ(race.posted, 1);
    EXPECT_EQ(race.refused, 1);
    EXPECT_EQ(stock("01", "G1"), "10 25 2.5");
    // The supplier changed once: 100 + 25 = 125 and 40 + 25 = 65.
    EXPECT_EQ(supplier("S1"), "125 65");
}

TEST_P(StockPosting, ConnectionsApprovingDocumentsOfTheSameGoodsEndExact)
{
    // Lines in opposite orders on the two connections: rows are locked in key order, so neither
    // waits for the other in a circle. Each document has its own price of G1, so the average cost
    // is right only when every posting saw the row as the one before left it.
    constexpr int PerThread = 8;
    for (int i = 0; i < PerThread; ++i) {
        // Document Ai prices G1 at i + 1 and Bi at 2(i + 1). Each also has 2 of G2 for 1.5, a
        // total of 3 and 1 owed.
        const QByteArray a = QByteArray::number(i + 1), b = QByteArray::number(2 * (i + 1));
        addDocument("RKD", QByteArray("A" + QByteArray::number(i)).constData(), "S1", "3", "1",
                    {{"G1", " ", "1", a.constData()}, {"G2", " ", "2", "1.5"}});
        addDocument("RKD", QByteArray("B" + QByteArray::number(i)).constData(), "S1", "3", "1",
                    {{"G2", " ", "2", "1.5"}, {"G1", " ", "1", b.constData()}});
    }
    std::mutex m;
    QStringList failures;
    // Each worker posts its own eight documents in order on its own connection and collects
    // failures under the mutex.
    auto worker = [&](char prefix) {
        auto conn = connect();
        for (int i = 0; i < PerThread; ++i) {
            const QString id = QChar(prefix) + QString::number(i);
            const PostingResult r =
                postDocument(*conn, "001", *findPostingKind(u"RKD"), id, PostingOperation::Approve, {});
            if (!r.posted()) {
                std::lock_guard lock(m);
                failures << id + ": " + r.reason;
            }
        }
    };
    std::thread a(worker, 'A'), b(worker, 'B');
    a.join();
    b.join();
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    // G1 ends at 16 units worth 36 + 72 = 108, so its cost is 108 / 16 = 6.75. G2 ends at 32 units
    // worth 16 × 1.5 = 24, a cost of 0.75. The supplier ends at 100 + 16 × 3 = 148 and 40 + 16 =
    // 56.
    EXPECT_EQ(stock("01", "G1"), "16 108 6.75");
    EXPECT_EQ(stock("01", "G2"), "32 24 0.75");
    EXPECT_EQ(supplier("S1"), "148 56");
}

// Runs each test once on SQLite and once on PostgreSQL.
LANXU_BACKENDS(StockPosting);

}  // namespace
