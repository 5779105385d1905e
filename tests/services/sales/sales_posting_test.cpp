/*
 * Tests postDocument approving and cancelling sales (XSD) and sales returns (XTD) against stock
 * rows in KC_KCDTB, member totals in BM_KH and the deposit register JCD_ZB. Each test writes an
 * unapproved document with addDocument, posts it through `post` or directly from worker threads,
 * and compares space-separated number strings from the `stock`, `member` and `deposit` helpers.
 * The Header mode picks the kind of sale: the tests use 1 for a sale, 2 for a deposit and 3 for a
 * withdrawal, which links to its deposit through the line remark. Refusals are checked both by
 * their reason text and by nothing having moved.
 */
#include "services/sales/sales_posting.h"
#include "support/backend_fixture.h"
#include "support/posting_checks.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <mutex>
#include <thread>

namespace lanxu::sales {
namespace {

using lanxu::test::BackendTest;

// A line whose quantity or cost is nullptr is inserted with NULL there. A remark, when given, is
// the deposit id a withdrawal line takes from.
struct Line {
    const char* goods;
    const char* quantity;
    const char* cost;
    const char* remark = nullptr;
};

// With the defaults, a document is a plain sale (mode 1) to M1 with every amount zero.
struct Header {
    const char* member = "M1";
    int mode = 1;
    const char* total = "0";
    const char* owed = "0";
    const char* storedValue = "0";
    const char* points = "0";
};

class SalesPosting : public BackendTest {
protected:
    // Operator '001' is the one every posting runs as. M1 starts with balance 50 and G1 with 10
    // units worth 35 at cost 3.5, which is why unchanged states read "0 0 50 0 0" and "10 35 3.5
    // 0".
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        db().execute("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '员工', 'QX-12,')");
        addMember("M1", "50");
        addStock("G1", "10", "35", "3.5");
    }

    void addMember(const char* code, const char* balance, bool autoUpgrade = false)
    {
        // All totals start at zero with debt 0, grade '普通会员' and ZK 1. TSJ takes autoUpgrade,
        // which only the level-change test sets.
        db().execute("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, TSJ, JB, ZK) "
                     "VALUES (?, ?, 0, 0, 0, 0, ?, 0, ?, '普通会员', 1)",
                     {code, QString("会员") + code, dec(balance), autoUpgrade});
    }
    void addStock(const char* goods, const char* quantity, const char* value, const char* cost)
    {
        // Stock rows use the blank batch ' ' and start with JCSL 0, nothing held.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, JCSL) VALUES ('01', ?, ' ', ?, ?, ?, 0)",
                     {goods, dec(quantity), dec(value), dec(cost)});
    }
    // Only XSD headers get the MS and SS_CZ columns, so only sales carry a mode and a stored-value
    // amount. Every header is written with SH 'F', unapproved, and a fixed date that the sale test
    // reads back from ZJRQ. Lines are numbered 1, 2, … in the given order.
    void addDocument(const char* kind, const QString& id, const Header& h, const std::vector<Line>& lines)
    {
        const bool sale = QString(kind) == "XSD";
        db().execute(QString("INSERT INTO %1_ZB (ID, RQ, KHBM, KHMC, ZJE, QK, HK, JF, SH, CKBM%2) "
                             "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 'F', '01'%3)")
                         .arg(kind, sale ? ", MS, SS_CZ" : "", sale ? ", ?, ?" : ""),
                     sale ? QVariantList{id, QDate(2024, 5, 6), h.member, "会员", dec(h.total), dec(h.owed),
                                         dec(h.points), h.mode, dec(h.storedValue)}
                          : QVariantList{id, QDate(2024, 5, 6), h.member, "会员", dec(h.total), dec(h.owed),
                                         dec(h.points)});
        int n = 0;
        for (const Line& l : lines) {
            db().execute(QString("INSERT INTO %1_MX (ID, DJXH, SPBM, SPMC, SCPH, SL, JJ, BZ) VALUES (?, ?, ?, ?, ' ', ?, ?, ?)")
                             .arg(kind),
                         {id, ++n, l.goods, QString("商品") + l.goods, l.quantity ? dec(l.quantity) : QVariant(),
                          l.cost ? dec(l.cost) : QVariant(), l.remark ? QVariant(l.remark) : QVariant()});
        }
    }
    // The kind lookup is dereferenced without a check, so `kind` must be a known posting kind.
    // forbidNegative turns on the refusal of stock going below zero.
    PostingResult post(const char* kind, const char* id, PostingOperation op, bool forbidNegative = false)
    {
        PostingSettings s;
        s.negativeStockForbidden = forbidNegative;
        s.priceDecimals = 2;
        return postDocument(db(), "001", *findPostingKind(QString(kind)), id, op, s);
    }

    static QString num(const QVariant& v) { return test::numberText(v); }
    std::string row(const QString& sql, const QVariantList& params) { return test::numbersOfRow(db(), sql, params); }
    // "KCSL KCJE CBJJ JCSL"
    std::string stock(const char* goods = "G1")
    {
        // Only warehouse '01' and the blank batch are read, the single row that addStock creates.
        return row("SELECT KCSL, KCJE, CBJJ, JCSL FROM KC_KCDTB WHERE CKBM = '01' AND SPBM = ? AND SCPH = ' '", {goods});
    }
    // "LJXF ZHQK ZHYE ZJF SYJF"
    std::string member(const char* code = "M1")
    {
        return row("SELECT LJXF, ZHQK, ZHYE, ZJF, SYJF FROM BM_KH WHERE BM = ?", {code});
    }
    // "JCSL TQSL SYSL"
    std::string deposit(const char* id)
    {
        // The expected "missing" in the deposit test shows the register row is gone.
        return row("SELECT JCSL, TQSL, SYSL FROM JCD_ZB WHERE ID = ?", {id});
    }
    QString approval(const char* kind, const char* id)
    {
        return db().scalar(QString("SELECT SH FROM %1_ZB WHERE ID = ?").arg(kind), {id}).toString();
    }
};

TEST_P(SalesPosting, SaleMovesStockAndMemberAndCancelRestoresBoth)
{
    Header h;
    h.total = "100";
    h.owed = "10";
    h.storedValue = "30";
    h.points = "12.7";
    // The second line has no goods, quantity or cost. The expected stock shows it posts nothing.
    addDocument("XSD", "S1", h, {{"G1", "2", "3.5"}, {"", nullptr, nullptr}});

    PostingResult r = post("XSD", "S1", PostingOperation::Approve);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    // Two units at 3.5 leave 8 units and 35 − 7 = 28. For the member, LJXF gains the total 100,
    // ZHQK the owed 10, and ZHYE drops by the stored value 30 to 20. The 12.7 points land as 12 in
    // both ZJF and SYJF.
    EXPECT_EQ(stock(), "8 28 3.5 0");
    EXPECT_EQ(member(), "100 10 20 12 12");
    EXPECT_EQ(db().scalar("SELECT ZJRQ FROM BM_KH WHERE BM = 'M1'").toDate(), QDate(2024, 5, 6));
    EXPECT_EQ(approval("XSD", "S1"), "T");

    // Cancelling reverses every movement and sets SH back to 'F'.
    r = post("XSD", "S1", PostingOperation::Cancel);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    EXPECT_EQ(stock(), "10 35 3.5 0");
    EXPECT_EQ(member(), "0 0 50 0 0");
    EXPECT_EQ(approval("XSD", "S1"), "F");
}

TEST_P(SalesPosting, NegativeStockIsRefusedOnlyWhenForbidden)
{
    addStock("G2", "2", "10", "5");
    Header h;
    h.total = "30";
    addDocument("XSD", "S1", h, {{"G2", "3", "5"}});

    // With the check on, selling 3 of G2's 2 units is refused, and neither stock, member nor
    // approval changes.
    PostingResult r = post("XSD", "S1", PostingOperation::Approve, true);
    ASSERT_FALSE(r.posted());
    EXPECT_EQ(r.failureText(), "审核通过失败！当前行数量不足，操作后库存将为负！");
    EXPECT_EQ(stock("G2"), "2 10 5 0");
    EXPECT_EQ(member(), "0 0 50 0 0");
    EXPECT_EQ(approval("XSD", "S1"), "F");

    r = post("XSD", "S1", PostingOperation::Approve, false);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    // Without the check, 2 − 3 = −1 units and 10 − 15 = −5 value, while CBJJ stays 5.
    EXPECT_EQ(stock("G2"), "-1 -5 5 0") << "the average cost keeps its value below zero";

    // The cancellation checks too: a row emptied meanwhile cannot take a sales return back.
    addDocument("XTD", "T1", Header{}, {{"G1", "11", "3.5"}});
    // Return T1 brings G1 to 21, and S2's sale of 20 leaves 1. Cancelling T1 would take 11 more,
    // to −10, so the check refuses it.
    ASSERT_TRUE(post("XTD", "T1", PostingOperation::Approve).posted());
    addDocument("XSD", "S2", Header{}, {{"G1", "20", "3.5"}});
    ASSERT_TRUE(post("XSD", "S2", PostingOperation::Approve).posted());
    r = post("XTD", "T1", PostingOperation::Cancel, true);
    EXPECT_EQ(r.failureText(), "取消审核失败！当前行数量不足，操作后库存将为负！");
}

TEST_P(SalesPosting, DepositAndWithdrawalMoveHeldQuantityAndTheRegister)
{
    Header dep;
    dep.mode = 2;
    dep.total = "20";
    addDocument("XSD", "D1", dep, {{"G1", "2", "3.5"}});
    // A deposit keeps KCSL at 10 but takes 2 × 3.5 = 7 of value and marks 2 units as held in JCSL.
    // It also opens register row D1 for the member with JCSL 2, TQSL 0 and SYSL 2.
    ASSERT_TRUE(post("XSD", "D1", PostingOperation::Approve).posted());
    EXPECT_EQ(stock(), "10 28 3.5 2") << "a deposit takes the value and holds the quantity";
    EXPECT_EQ(deposit("D1"), "2 0 2");
    EXPECT_EQ(db().scalar("SELECT KHBM FROM JCD_ZB WHERE ID = 'D1'").toString(), "M1");

    Header wd;
    wd.mode = 3;
    // The remark "D1" ties this withdrawal line to the deposit. Taking 1 unit lowers KCSL and JCSL
    // but not the value, which already left with the deposit.
    addDocument("XSD", "W1", wd, {{"G1", "1", "3.5", "D1"}});
    ASSERT_TRUE(post("XSD", "W1", PostingOperation::Approve).posted());
    EXPECT_EQ(stock(), "9 28 3.5 1") << "the withdrawal hands over the quantity";
    EXPECT_EQ(deposit("D1"), "2 1 1");

    // The deposit cannot be cancelled while goods of it are handed over.
    PostingResult r = post("XSD", "D1", PostingOperation::Cancel);
    ASSERT_FALSE(r.posted());
    EXPECT_EQ(r.reason, "该寄存单已有提取，请先取消提取单的审核！");
    EXPECT_EQ(deposit("D1"), "2 1 1");

    // Cancelling the withdrawal first gives the unit back to D1. After that the deposit can be
    // cancelled, which removes its register row and restores the value 35.
    ASSERT_TRUE(post("XSD", "W1", PostingOperation::Cancel).posted());
    EXPECT_EQ(deposit("D1"), "2 0 2");
    ASSERT_TRUE(post("XSD", "D1", PostingOperation::Cancel).posted());
    EXPECT_EQ(deposit("D1"), "missing");
    EXPECT_EQ(stock(), "10 35 3.5 0");
}

// Deposited units left the stock value: the average cost is the value over the units that still
// carry it (KCSL - JCSL), so deposits neither lower the cost of the other sales nor raise it back.
TEST_P(SalesPosting, TheAverageCostCountsOnlyTheUnitsThatCarryValue)
{
    // G3 starts with 20 units worth 60 at cost 3. Each step's expected string follows from the
    // previous one.
    addStock("G3", "20", "60", "3");
    struct Step {
        const char* id;
        int mode;
        const char* quantity;
        const char* cost;
        const char* deposit;
        PostingOperation op;
        const char* stock;  // "KCSL KCJE CBJJ JCSL" afterwards
    };
    // For the last step, 18 − 5 = 13 units carry the 39 of value. Selling 4 at the line cost 3.25
    // removes 13, leaving 26 over 14 − 5 = 9 carrying units, that is 26 / 9 = 2.888…, which
    // priceDecimals 2 rounds to 2.89.
    const Step steps[] = {
        {"D1", 2, "5", "3", nullptr, PostingOperation::Approve, "20 45 3 5"},
        {"W1", 3, "3", "3", "D1", PostingOperation::Approve, "17 45 3 2"},
        {"S1", 1, "2", "3", nullptr, PostingOperation::Approve, "15 39 3 2"},
        // Every unit left is held for the member: no unit carries value, the cost stays.
        {"D2", 2, "13", "3", nullptr, PostingOperation::Approve, "15 0 3 15"},
        {"D2", 2, "13", "3", nullptr, PostingOperation::Cancel, "15 39 3 2"},
        {"W1", 3, "3", "3", "D1", PostingOperation::Cancel, "18 39 3 5"},
        {"S2", 1, "4", "3.25", nullptr, PostingOperation::Approve, "14 26 2.89 5"},
    };
    // A document is only written on Approve, so the Cancel steps post the document approved in an
    // earlier step.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.id) + (s.op == PostingOperation::Approve ? " approve" : " cancel"));
        if (s.op == PostingOperation::Approve) {
            Header h;
            h.mode = s.mode;
            addDocument("XSD", s.id, h, {{"G3", s.quantity, s.cost, s.deposit}});
        }
        const PostingResult r = post("XSD", s.id, s.op);
        ASSERT_TRUE(r.posted()) << r.reason.toStdString();
        EXPECT_EQ(stock("G3"), s.stock);
    }
}

// D1 holds 2 units of G1 for M1. G2 exists so that one withdrawal can name goods the deposit never
// held.
TEST_P(SalesPosting, AWithdrawalMustMatchItsDeposit)
{
    addMember("M2", "0");
    Header dep;
    dep.mode = 2;
    addDocument("XSD", "D1", dep, {{"G1", "2", "3.5"}});
    ASSERT_TRUE(post("XSD", "D1", PostingOperation::Approve).posted());
    addStock("G2", "5", "5", "1");

    const struct {
        const char* id;
        const char* member;
        Line line;
        const char* reason;
    } cases[] = {
        {"W1", "M1", {"G1", "3", "3.5", "D1"}, "提取数量超过寄存单“D1”的剩余数量！"},
        {"W2", "M2", {"G1", "1", "3.5", "D1"}, "寄存单“D1”不是本客户寄存的该商品！"},
        {"W3", "M1", {"G2", "1", "1", "D1"}, "寄存单“D1”不是本客户寄存的该商品！"},
        {"W4", "M1", {"G1", "1", "3.5", "D9"}, "寄存单“D9”不存在！"},
    };
    // Every mismatch must be refused before anything moves, as the register and stock checks after
    // the loop confirm.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Header wd;
        wd.mode = 3;
        wd.member = c.member;
        addDocument("XSD", c.id, wd, {c.line});
        const PostingResult r = post("XSD", c.id, PostingOperation::Approve);
        ASSERT_FALSE(r.posted());
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(approval("XSD", c.id), "F");
    }
    EXPECT_EQ(deposit("D1"), "2 0 2");
    // After all four refusals, D1 still has its 2 units and G1 still shows 2 held.
    EXPECT_EQ(stock(), "10 28 3.5 2");
}

// A line taken from a deposit (its remark names the deposit) posts only in a withdrawal, and a
// withdrawal only such lines, whatever wrote the sale: a sale or deposit carrying one would hand
// the goods over again while the deposit keeps them.
TEST_P(SalesPosting, ALineTakenFromADepositPostsOnlyAsAWithdrawal)
{
    Header dep;
    dep.mode = 2;
    addDocument("XSD", "D1", dep, {{"G1", "2", "3.5"}});
    ASSERT_TRUE(post("XSD", "D1", PostingOperation::Approve).posted());
    addStock("G2", "5", "5", "1");
    const std::string stockBefore = stock();

    // S2 shows that one deposit-linked line among ordinary lines refuses the whole document. S3
    // shows that a deposit (mode 2) cannot carry one either.
    const struct {
        const char* id;
        int mode;
        std::vector<Line> lines;
        const char* reason;
    } cases[] = {
        {"S1", 1, {{"G1", "1", "3.5", "D1"}},
         "商品“G1”是从寄存单“D1”提取的，只能在“提取”中保存和审核：请删除该行，或选回“提取”！"},
        {"S2", 1, {{"G2", "1", "1"}, {"G1", "1", "3.5", "D1"}},
         "商品“G1”是从寄存单“D1”提取的，只能在“提取”中保存和审核：请删除该行，或选回“提取”！"},
        {"S3", 2, {{"G1", "1", "3.5", "D1"}},
         "商品“G1”是从寄存单“D1”提取的，只能在“提取”中保存和审核：请删除该行，或选回“提取”！"},
        {"W1", 3, {{"G2", "1", "1"}},
         "商品“G2”不是从寄存单提取的，“提取”只能有寄存列表中双击取出的商品：请删除该行，或选回“销售”！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Header h;
        h.mode = c.mode;
        addDocument("XSD", c.id, h, c.lines);
        const PostingResult r = post("XSD", c.id, PostingOperation::Approve);
        ASSERT_FALSE(r.posted());
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(approval("XSD", c.id), "F");
        EXPECT_EQ(deposit("D1"), "2 0 2");
        EXPECT_EQ(stock(), stockBefore);
        EXPECT_EQ(stock("G2"), "5 5 1 0");
        // No case may open a second register row. Only D1 exists.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM JCD_ZB").toInt(), 1);
    }
    // A remark that names no deposit is an ordinary remark in a sale.
    Header sale;
    // D9 names no existing deposit, so the sale posts and takes one unit of G2: 5 5 1 becomes 4 4
    // 1.
    addDocument("XSD", "S9", sale, {{"G2", "1", "1", "D9"}});
    ASSERT_TRUE(post("XSD", "S9", PostingOperation::Approve).posted());
    EXPECT_EQ(stock("G2"), "4 4 1 0");
}

TEST_P(SalesPosting, DepositsAndWithdrawalsHoldOneGoodsLine)
{
    Header dep;
    dep.mode = 2;
    // Both documents have two lines of the same goods and are refused by their line count alone,
    // so stock stays untouched.
    addDocument("XSD", "D1", dep, {{"G1", "1", "3.5"}, {"G1", "1", "3.5"}});
    PostingResult r = post("XSD", "D1", PostingOperation::Approve);
    EXPECT_EQ(r.reason, "寄存商品时一张单据只能有一个商品！");
    Header wd;
    wd.mode = 3;
    addDocument("XSD", "W1", wd, {{"G1", "1", "3.5", "D1"}, {"G1", "1", "3.5", "D1"}});
    r = post("XSD", "W1", PostingOperation::Approve);
    EXPECT_EQ(r.reason, "提取商品时一张单据只能有一个商品！");
    EXPECT_EQ(stock(), "10 35 3.5 0");
}

TEST_P(SalesPosting, StoredValueAboveTheBalanceIsRefused)
{
    Header h;
    h.total = "60";
    // Paying 60 of stored value against a balance of 50 is refused before any stock or member
    // change.
    h.storedValue = "60";
    addDocument("XSD", "S1", h, {{"G1", "1", "3.5"}});
    const PostingResult r = post("XSD", "S1", PostingOperation::Approve);
    ASSERT_FALSE(r.posted());
    EXPECT_EQ(r.reason, "当前客户充值金额余额不足已支付！");
    EXPECT_EQ(member(), "0 0 50 0 0");
    EXPECT_EQ(stock(), "10 35 3.5 0");
}

// Whatever wrote the sale, its approval takes no money out of the till and no debt off the
// member: a total or a debt below zero is refused, and nothing moves.
TEST_P(SalesPosting, ASaleBelowZeroOrLoweringTheDebtIsRefused)
{
    // M1 starts with debt 30, so a negative owed amount would lower it. The expected refusal texts
    // show amounts formatted with two decimals, for example −91.2 as −91.20.
    db().execute("UPDATE BM_KH SET ZHQK = 30 WHERE BM = 'M1'");
    struct Case {
        const char* total;
        const char* owed;
        const char* refusal;  // nullptr: approved
        const char* member;   // "LJXF ZHQK ZHYE ZJF SYJF" afterwards
    };
    const Case cases[] = {
        {"-91.2", "0", "本单应收金额-91.20小于0，不能审核！", "0 30 50 0 0"},
        {"-11.64", "-11.64", "本单应收金额-11.64小于0，不能审核！", "0 30 50 0 0"},
        {"8.36", "-11.64", "本单欠款金额-11.64小于0，不能审核！", "0 30 50 0 0"},
        {"-0.01", "0", "本单应收金额-0.01小于0，不能审核！", "0 30 50 0 0"},
        {"8.36", "-0.01", "本单欠款金额-0.01小于0，不能审核！", "0 30 50 0 0"},
        {"0", "0", nullptr, "0 30 50 0 0"},
        {"8.36", "8.36", nullptr, "8.36 38.36 50 0 0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " owed " + c.owed);
        const QString id = QStringLiteral("S%1").arg(++n);
        Header h;
        h.total = c.total;
        h.owed = c.owed;
        addDocument("XSD", id, h, {{"G1", "1", "3.5"}});
        const PostingResult r = post("XSD", id.toLatin1().constData(), PostingOperation::Approve);
        EXPECT_EQ(r.posted(), c.refusal == nullptr);
        EXPECT_EQ(r.reason, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        EXPECT_EQ(member(), c.member);
        // Approved cases take one unit at 3.5, so 10 35 becomes 9 31.5.
        EXPECT_EQ(stock(), c.refusal ? "10 35 3.5 0" : "9 31.5 3.5 0");
        EXPECT_EQ(approval("XSD", id.toLatin1().constData()), c.refusal ? "F" : "T");
        if (!c.refusal) {
            ASSERT_TRUE(post("XSD", id.toLatin1().constData(), PostingOperation::Cancel).posted());
        }
        // Each case resets the debt and LJXF, so the next case starts from the same member row.
        db().execute("UPDATE BM_KH SET ZHQK = 30, LJXF = 0 WHERE BM = 'M1'");
    }
}

// Both sales spend 30 of stored value from the balance of 50. Posted on separate connections at
// the same time, exactly one may succeed, leaving 50 − 30 = 20 and one sale of 30 in LJXF.
TEST_P(SalesPosting, TwoWorkstationsCannotSpendOneBalanceTwice)
{
    for (const char* id : {"S1", "S2"}) {
        Header h;
        h.total = "30";
        h.storedValue = "30";
        addDocument("XSD", id, h, {{"G1", "1", "3.5"}});
    }
    std::mutex m;
    QStringList reasons;
    auto worker = [&](const char* id) {
        // Each thread opens its own connection, so the two postings run as separate database
        // sessions.
        auto conn = connect();
        PostingSettings s;
        const PostingResult r = postDocument(*conn, "001", *findPostingKind(u"XSD"), id, PostingOperation::Approve, s);
        std::lock_guard lock(m);
        reasons << (r.posted() ? QStringLiteral("posted") : r.reason);
    };
    std::thread a(worker, "S1"), b(worker, "S2");
    a.join();
    b.join();
    // Sorting removes the dependence on which thread finished first.
    reasons.sort();
    EXPECT_EQ(reasons, (QStringList{"posted", "当前客户充值金额余额不足已支付！"}));
    EXPECT_EQ(member(), "30 0 20 0 0");
    EXPECT_EQ(stock(), "9 31.5 3.5 0");
}

TEST_P(SalesPosting, WalkInDebtAndLevelChangeAtTheBoundary)
{
    Header walkIn;
    walkIn.member = "999";
    walkIn.total = "10";
    walkIn.owed = "10";
    addDocument("XSD", "S1", walkIn, {{"G1", "1", "3.5"}});
    // Sale S1 goes to the walk-in code 999 with 10 owed, and the expected row records 10 in both
    // LJXF and ZHQK.
    ASSERT_TRUE(post("XSD", "S1", PostingOperation::Approve).posted());
    EXPECT_EQ(member("999"), "10 10 0 0 0");

    // Level '02' gets QJF 100, level '01' gets ZJF 100, and M3 has TSJ set. A sale of exactly 100
    // points moves M3's JB to '银卡', and cancelling the sale moves it back.
    db().execute("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES ('02', '银卡', 0.95, 100, 0)");
    db().execute("UPDATE BM_KHJB SET ZJF = 100 WHERE BM = '01'");
    addMember("M3", "0", true);
    Header h;
    h.member = "M3";
    h.total = "100";
    h.points = "100";
    addDocument("XSD", "S2", h, {{"G1", "1", "3.5"}});
    ASSERT_TRUE(post("XSD", "S2", PostingOperation::Approve).posted());
    EXPECT_EQ(db().scalar("SELECT JB FROM BM_KH WHERE BM = 'M3'").toString(), "银卡");
    ASSERT_TRUE(post("XSD", "S2", PostingOperation::Cancel).posted());
    EXPECT_EQ(db().scalar("SELECT JB FROM BM_KH WHERE BM = 'M3'").toString(), "普通会员");
}

TEST_P(SalesPosting, SalesReturnPutsCostBackAndTakesTheMemberTotalsOff)
{
    db().execute("UPDATE KC_KCDTB SET KCSL = 8, KCJE = 40, CBJJ = 5 WHERE SPBM = 'G1'");
    db().execute("UPDATE BM_KH SET LJXF = 100, ZHQK = 20, ZJF = 30, SYJF = 30 WHERE BM = 'M1'");
    Header h;
    h.total = "24";
    h.owed = "4";
    h.points = "2.9";
    addDocument("XTD", "T1", h, {{"G1", "2", "6"}});
    ASSERT_TRUE(post("XTD", "T1", PostingOperation::Approve).posted());
    // Returning 2 units at 6 gives 8 + 2 = 10 units worth 40 + 12 = 52, so CBJJ becomes 52 / 10 =
    // 5.2.
    EXPECT_EQ(stock(), "10 52 5.2 0");
    // The return subtracts from the member: LJXF 100 − 24 = 76, ZHQK 20 − 4 = 16, and ZJF and SYJF
    // 30 − 2 = 28 (the 2.9 points count as 2). ZHYE stays 50.
    EXPECT_EQ(member(), "76 16 50 28 28");

    // With 1 unit left, the cancellation would take the row below zero.
    db().execute("UPDATE KC_KCDTB SET KCSL = 1, KCJE = 5 WHERE SPBM = 'G1'");
    // With 1 unit left, cancelling the return would remove 2, so the check refuses it and the
    // approval stays 'T'.
    PostingResult r = post("XTD", "T1", PostingOperation::Cancel, true);
    ASSERT_FALSE(r.posted());
    EXPECT_EQ(r.failureText(), "取消审核失败！当前行数量不足，操作后库存将为负！");
    EXPECT_EQ(member(), "76 16 50 28 28");
    EXPECT_EQ(approval("XTD", "T1"), "T");
}

TEST_P(SalesPosting, WorkstationsSellingTheSameGoodsToTheSameMemberEndExact)
{
    constexpr int Connections = 8;
    // PostgreSQL runs 50 documents per connection and other backends 10. The expected totals use
    // n, so they follow either count.
    const int perConnection = GetParam() == test::Backend::PostgreSQL ? 50 : 10;
    // The stock and balance are raised so that no posting can fail for lack of units or stored
    // value, which lets any failure point to lost updates.
    db().execute("UPDATE KC_KCDTB SET KCSL = 1000, KCJE = 3500 WHERE SPBM = 'G1'");
    db().execute("UPDATE BM_KH SET ZHYE = 10000 WHERE BM = 'M1'");
    for (int c = 0; c < Connections; ++c) {
        for (int i = 0; i < perConnection; ++i) {
            Header h;
            h.total = "7.35";
            h.owed = "0.1";
            h.storedValue = "1.05";
            h.points = "1.9";
            addDocument("XSD", QString("S%1-%2").arg(c).arg(i), h, {{"G1", "2", "3.5"}});
        }
    }
    std::mutex m;
    QStringList failures;
    auto worker = [&](int c) {
        auto conn = connect();
        for (int i = 0; i < perConnection; ++i) {
            PostingSettings s;
            s.priceDecimals = 2;
            const PostingResult r = postDocument(*conn, "001", *findPostingKind(u"XSD"),
                                                 QString("S%1-%2").arg(c).arg(i), PostingOperation::Approve, s);
            if (!r.posted()) {
                std::lock_guard lock(m);
                failures << r.reason;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int c = 0; c < Connections; ++c)
        threads.emplace_back(worker, c);
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    const int n = Connections * perConnection;
    // Expected member amounts are computed in Decimal and normalized, so they match the stored
    // text without floating-point drift.
    const auto times = [](const char* unit, int count) {
        return (Decimal::fromString(QString::fromLatin1(unit)) * count).normalized().toString().toStdString();
    };
    // Each sale takes 2 units and 7 of value. LJXF grows by 7.35 and ZHQK by 0.1 per sale, ZHYE
    // falls by 1.05, and the 1.9 points count as 1 each, giving n in both point columns.
    EXPECT_EQ(stock(), std::to_string(1000 - 2 * n) + " " + std::to_string(3500 - 7 * n) + " 3.5 0");
    EXPECT_EQ(member(), times("7.35", n) + " " + times("0.1", n) + " " +
                            (Decimal(10000) - Decimal::fromString(u"1.05") * n).normalized().toString().toStdString() +
                            " " + std::to_string(n) + " " + std::to_string(n));
}

LANXU_BACKENDS(SalesPosting);

}  // namespace
}  // namespace lanxu::sales
