// Postings of the stocktaking and the transfer between warehouses.

#include "services/stock_document_kinds.h"
#include "support/backend_fixture.h"
#include "support/posting_checks.h"

#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <mutex>
#include <thread>

using namespace lanxu;
using lanxu::test::Backend;
using lanxu::test::BackendTest;

namespace {

// A stocktaking line as the window leaves it: book quantity and value, counted quantity, unit cost.
struct Count {
    // Numeric texts go through dec, and a nullptr field is stored as NULL. Approval uses the gain
    // and amount as given, not counted minus book: the row's quantity grows by YKSL and its value
    // becomes JE + YKJE.
    const char* goods;
    const char* batch;
    const char* book;     // SL
    const char* counted;  // XSL
    const char* cost;     // XJE
    const char* value;    // JE
    const char* gain;     // YKSL
    const char* amount;   // YKJE
};

// A transfer line.
struct Move {
    const char* goods;
    const char* batch;
    const char* quantity;
    const char* amount;
    // The default invalid date is stored as a NULL YXQZ.
    QDate expiry = {};
};

class StockDocumentPosting : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Every post() acts as employee 001.
        db().execute("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', '员工', 'QX-12,')");
    }

    // Adds one KC_KCDTB row keyed by warehouse, goods and batch. The default batch is the single
    // space that the document lines also use.
    void addStock(const char* warehouse, const char* goods, const char* quantity, const char* value, const char* cost,
                  const char* batch = " ", const QVariant& expiry = {})
    {
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, YXQZ) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {warehouse, goods, batch, dec(quantity), dec(value), dec(cost), expiry});
    }
    void addStocktaking(const char* id, const char* warehouse, const std::vector<Count>& lines)
    {
        // The header starts with SH 'F'. Approval sets it to 'T' and cancel sets it back to 'F',
        // which is what approval() reads. DJXH numbers the lines from 1 in the order given.
        db().execute("INSERT INTO PDD_ZB (ID, RQ, SH, CKBM) VALUES (?, ?, 'F', ?)", {id, QDate(2024, 3, 15), warehouse});
        int n = 0;
        for (const Count& c : lines) {
            auto v = [](const char* t) { return t ? dec(t) : QVariant(); };
            db().execute("INSERT INTO PDD_MX (ID, DJXH, SPBM, SCPH, SL, XSL, XJE, JE, YKSL, YKJE) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {id, ++n, c.goods, c.batch, v(c.book), v(c.counted), v(c.cost), v(c.value), v(c.gain),
                          v(c.amount)});
        }
    }
    void addTransfer(const char* id, const char* from, const char* to, const std::vector<Move>& lines)
    {
        // CKBM is the source warehouse and DRCKBM the destination; an empty text leaves that side
        // unset, as the refusal test needs.
        db().execute("INSERT INTO DBD_ZB (ID, RQ, SH, CKBM, DRCKBM) VALUES (?, ?, 'F', ?, ?)",
                     {id, QDate(2024, 3, 15), from, to});
        int n = 0;
        for (const Move& m : lines)
            db().execute("INSERT INTO DBD_MX (ID, DJXH, SPBM, SCPH, SL, JE, YXQZ) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {id, ++n, m.goods, m.batch, dec(m.quantity), dec(m.amount),
                          m.expiry.isValid() ? QVariant(m.expiry) : QVariant()});
    }
    // An approved-to-be sale of the walk-in customer: 'quantity' of G1 in 01 at purchase price 'cost'.
    void addSale(db::Database& conn, const char* id, const char* quantity, const char* cost)
    {
        // The header totals are 0; only the line quantity and JJ matter to stock. The tests post
        // it as "XSD" to take stock out between other steps.
        conn.execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, QK, HK, JF, SH, CKBM, MS) "
                     "VALUES (?, ?, '999', '散客', 0, 0, 0, 0, 'F', '01', 1)",
                     {id, QDate(2024, 3, 15)});
        conn.execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SCPH, SL, JJ) VALUES (?, 1, 'G1', ' ', ?, ?)",
                     {id, dec(quantity), dec(cost)});
    }

    PostingResult post(db::Database& conn, const char* kind, const char* id, PostingOperation op,
                       const PostingSettings& s)
    {
        // The result of findPostingKind is dereferenced unchecked, so the kind code must be one it
        // knows.
        return postDocument(conn, "001", *findPostingKind(QString(kind)), id, op, s);
    }
    PostingResult post(const char* kind, const char* id, PostingOperation op, PostingSettings s = {})
    {
        return post(db(), kind, id, op, s);
    }

    static QString num(const QVariant& v) { return test::numberText(v); }
    // "KCSL KCJE CBJJ" of a stock row, or "missing".
    std::string stock(const char* warehouse, const char* goods, const char* batch = " ")
    {
        QSqlQuery q = db().exec("SELECT KCSL, KCJE, CBJJ FROM KC_KCDTB WHERE CKBM = ? AND SPBM = ? AND SCPH = ?",
                                {warehouse, goods, batch});
        if (!q.next())
            return "missing";
        return QStringList{num(q.value(0)), num(q.value(1)), num(q.value(2))}.join(' ').toStdString();
    }
    QString approval(const char* table, const char* id)
    {
        return db().scalar(QString("SELECT SH FROM %1 WHERE ID = ?").arg(table), {id}).toString();
    }
    int stockRows() { return db().scalar("SELECT COUNT(*) FROM KC_KCDTB").toInt(); }
};

TEST_P(StockDocumentPosting, StocktakingSetsTheCountedValueAndItsCancelTakesOffWhatItMoved)
{
    struct Case {
        const char* name;
        const char* quantity;  // the stock row (01, G1, " ") before, at cost 3
        const char* value;
        Count line;
        const char* sale;  // quantity of G1 sold at 3 between generating and approving; nullptr: none
        int priceDecimals;
        const char* approved;
        const char* cancelled;
    };
    // From 10 / 30, a count of 8 gives 10 − 2 and 30 − 6. A typed JE of 40 gives value 40 and cost
    // 4. After a sale of 4 the row is 6 / 18, so approval gives 5 and 27, cost 27 / 5 = 5.4, and
    // cancel removes the 9 it moved: 27 − 9 = 18 over 6. 20 / 7 keeps two places (2.86) although
    // price decimals are 3. A quantity of 0 keeps cost 3.
    const Case cases[] = {
        {"count 8 of 10", "10", "30", {"G1", " ", "10", "8", "3", "30", "-2", "-6"}, nullptr, 2, "8 24 3", "10 30 3"},
        {"book value typed 40", "10", "30", {"G1", " ", "10", "10", "3", "40", "0", "0"}, nullptr, 2, "10 40 4",
         "10 30 3"},
        {"a sale meanwhile", "10", "30", {"G1", " ", "10", "9", "3", "30", "-1", "-3"}, "4", 2, "5 27 5.4", "6 18 3"},
        {"cost to 2 places whatever the price decimals", "6", "18", {"G1", " ", "6", "7", "2", "18", "1", "2"}, nullptr,
         3, "7 20 2.86", "6 18 3"},
        {"a row reaching 0 keeps its cost", "10", "30", {"G1", " ", "10", "0", "3", "30", "-10", "-30"}, nullptr, 2,
         "0 0 3", "10 30 3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one fresh stock row. Ids P1, P2 and so on differ, so earlier
        // documents stay without clashing.
        db().execute("DELETE FROM KC_KCDTB");
        addStock("01", "G1", c.quantity, c.value, "3");
        const QByteArray id = "P" + QByteArray::number(++n);
        addStocktaking(id.constData(), "01", {c.line});
        // The sale is posted after the stocktaking is written but before it is approved, so
        // approval meets a row that has changed since its book quantity was taken.
        if (c.sale) {
            const QByteArray sale = "S" + QByteArray::number(n);
            addSale(db(), sale.constData(), c.sale, "3");
            ASSERT_TRUE(post("XSD", sale.constData(), PostingOperation::Approve).posted());
        }
        PostingSettings s;
        s.priceDecimals = c.priceDecimals;
        PostingResult r = post("PDD", id.constData(), PostingOperation::Approve, s);
        ASSERT_TRUE(r.posted()) << r.reason.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty());
        EXPECT_EQ(stock("01", "G1"), c.approved);
        EXPECT_EQ(approval("PDD_ZB", id.constData()), "T");

        r = post("PDD", id.constData(), PostingOperation::Cancel, s);
        ASSERT_TRUE(r.posted()) << r.reason.toStdString();
        EXPECT_EQ(stock("01", "G1"), c.cancelled);
        EXPECT_EQ(approval("PDD_ZB", id.constData()), "F");
    }
}

TEST_P(StockDocumentPosting, StocktakingRefusalsPostNothing)
{
    addStock("01", "G1", "5", "15", "3");
    addStock("01", "G2", "4", "8", "2");
    PostingSettings forbidden;
    forbidden.negativeStockForbidden = true;

    // Counted 2 of 5, then 4 sold: the row would end at -2.
    addStocktaking("P1", "01", {{"G2", " ", "4", "5", "2", "8", "1", "2"}, {"G1", " ", "5", "2", "3", "15", "-3", "-9"}});
    // The sale leaves G1 at 1 / 3 / 3, and a refused approval must leave it exactly there.
    addSale(db(), "S1", "4", "3");
    ASSERT_TRUE(post("XSD", "S1", PostingOperation::Approve, forbidden).posted());
    PostingResult r = post("PDD", "P1", PostingOperation::Approve, forbidden);
    EXPECT_EQ(r.failureText(), "审核通过失败！当前行数量不足，销售库存为负！");
    EXPECT_EQ(stock("01", "G1"), "1 3 3");
    EXPECT_EQ(stock("01", "G2"), "4 8 2") << "the line before is rolled back too";
    EXPECT_EQ(approval("PDD_ZB", "P1"), "F");

    // One stock row named twice (the batch compared as the database does).
    addStocktaking("P2", "01", {{"G2", " ", "4", "5", "2", "8", "1", "2"}, {"g2", nullptr, "4", "5", "2", "8", "1", "2"}});
    // Posted with default settings, so the failure comes from the repeated row; the reason names
    // the second spelling.
    r = post("PDD", "P2", PostingOperation::Approve);
    EXPECT_EQ(r.status, PostingResult::Status::Failed);
    EXPECT_TRUE(r.reason.contains("g2")) << r.reason.toStdString();
    EXPECT_EQ(stock("01", "G2"), "4 8 2");
    EXPECT_EQ(approval("PDD_ZB", "P2"), "F");

    // No warehouse, with or without goods lines.
    addStocktaking("P3", "", {{"G2", " ", "4", "5", "2", "8", "1", "2"}});
    addStocktaking("P4", "", {});
    for (const char* id : {"P3", "P4"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(post("PDD", id, PostingOperation::Approve).failureText(), "审核通过失败！请先选择仓库！");
        EXPECT_EQ(approval("PDD_ZB", id), "F");
    }
    // Neither refused document created a stock row; only the two rows from the start remain.
    EXPECT_EQ(stockRows(), 2);
}

TEST_P(StockDocumentPosting, StocktakingLinesWithoutGoodsPostNothingAndOldApprovalsCancelByTheGain)
{
    addStock("01", "G1", "10", "30", "3");
    // The first line has an empty goods code and NULL in every other column, and approval skips
    // it. The G1 line gets TZJE, the value that approval moved.
    addStocktaking("P1", "01", {{"", " ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                {"G1", " ", "10", "8", "3", "30", "-2", "-6"}});
    ASSERT_TRUE(post("PDD", "P1", PostingOperation::Approve).posted());
    EXPECT_EQ(stockRows(), 1) << "no stock row with an empty goods code";
    EXPECT_EQ(num(db().scalar("SELECT TZJE FROM PDD_MX WHERE ID = 'P1' AND SPBM = 'G1'")), "-6");

    // Approved before the moved value was kept: the cancel takes YKJE off.
    db().execute("UPDATE PDD_MX SET TZJE = NULL");
    // With KCJE forced to 20, the cancel adds back the YKJE of −6: quantity 8 + 2 = 10, value 26,
    // cost 2.6.
    db().execute("UPDATE KC_KCDTB SET KCJE = 20");
    ASSERT_TRUE(post("PDD", "P1", PostingOperation::Cancel).posted());
    EXPECT_EQ(stock("01", "G1"), "10 26 2.6");
}

TEST_P(StockDocumentPosting, TransferMovesQuantityAndValueBetweenTheStoredWarehouses)
{
    // The unbatched line moves 5 / 15 out of 10 / 30, leaving cost 3 on both sides. The B1 line of
    // 2 / 4 creates a destination row carrying the batch's expiry, while the unbatched line's own
    // expiry is not stored.
    addStock("01", "G1", "10", "30", "3");
    addStock("01", "G1", "6", "12", "2", "B1", QDate(2025, 6, 30));
    addTransfer("D1", "01", "02", {{"G1", " ", "5", "15", QDate(2025, 1, 1)}, {"G1", "B1", "2", "4", QDate(2025, 6, 30)}});

    PostingResult r = post("DBD", "D1", PostingOperation::Approve);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(stock("01", "G1"), "5 15 3");
    EXPECT_EQ(stock("02", "G1"), "5 15 3") << "appended in the destination";
    EXPECT_EQ(stock("02", "G1", "B1"), "2 4 2");
    EXPECT_EQ(db().scalar("SELECT YXQZ FROM KC_KCDTB WHERE CKBM = '02' AND SCPH = 'B1'").toDate(), QDate(2025, 6, 30));
    EXPECT_TRUE(db().scalar("SELECT YXQZ FROM KC_KCDTB WHERE CKBM = '02' AND SCPH = ' '").isNull())
        << "no batch, no expiry";
    EXPECT_EQ(approval("DBD_ZB", "D1"), "T");

    // The cancel moves both lines back. The destination rows stay with quantity 0, and the source
    // B1 row returns to 6 / 12.
    r = post("DBD", "D1", PostingOperation::Cancel);
    ASSERT_TRUE(r.posted()) << r.reason.toStdString();
    EXPECT_EQ(stock("01", "G1"), "10 30 3");
    EXPECT_EQ(stock("02", "G1"), "0 0 3") << "an emptied row keeps its cost";
    EXPECT_EQ(stock("01", "G1", "B1"), "6 12 2");
    EXPECT_EQ(approval("DBD_ZB", "D1"), "F");
}

TEST_P(StockDocumentPosting, TransferLinesByDirectionAndNegativeSource)
{
    struct Case {
        const char* name;
        const char* to;
        Move line;
        bool forbidden;
        const char* source;
        const char* destination;
        QStringList warnings;
    };
    // Each case starts from 3 / 9 at cost 3. Moving 5 / 15 leaves −2 / −6 with cost 3 kept, and
    // forbidding negative stock only adds a warning while the posting still goes through. A line
    // of −1.5 / −3.5 adds to the source (4.5 / 12.5, cost 12.5 / 4.5 = 2.78) and creates a
    // destination row of −1.5 / −3.5 with NULL cost and no warning. From 01 to 01 the out and in
    // cancel, and both stock() reads see the same row.
    const Case cases[] = {
        {"negative source only warns", "02", {"G1", " ", "5", "15"}, true, "-2 -6 3", "5 15 3",
         {"当前行数量不足，销售库存为负！"}},
        {"allowed negative says nothing", "02", {"G1", " ", "5", "15"}, false, "-2 -6 3", "5 15 3", {}},
        {"a negative line moves back", "02", {"G1", " ", "-1.5", "-3.5"}, true, "4.5 12.5 2.78", "-1.5 -3.5 null", {}},
        {"one warehouse both ways", "01", {"G1", " ", "2", "7"}, false, "3 9 3", "3 9 3", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM KC_KCDTB");
        addStock("01", "G1", "3", "9", "3");
        const QByteArray id = "D" + QByteArray::number(++n);
        addTransfer(id.constData(), "01", c.to, {c.line});
        PostingSettings s;
        s.negativeStockForbidden = c.forbidden;
        const PostingResult r = post("DBD", id.constData(), PostingOperation::Approve, s);
        ASSERT_TRUE(r.posted()) << r.reason.toStdString();
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(stock("01", "G1"), c.source);
        EXPECT_EQ(stock(c.to, "G1"), c.destination);
        EXPECT_EQ(approval("DBD_ZB", id.constData()), "T");
    }
}

TEST_P(StockDocumentPosting, TransferWithoutBothWarehousesIsRefused)
{
    addStock("01", "G1", "10", "30", "3");
    // D1 has no destination; D2 has no source and no lines. Both get the same refusal, and no
    // stock changes.
    addTransfer("D1", "01", "", {{"G1", " ", "5", "15"}});
    addTransfer("D2", "", "02", {});
    for (const char* id : {"D1", "D2"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(post("DBD", id, PostingOperation::Approve).failureText(), "审核通过失败！请选择调出调入仓库!");
        EXPECT_EQ(approval("DBD_ZB", id), "F");
    }
    EXPECT_EQ(stock("01", "G1"), "10 30 3");
    EXPECT_EQ(stockRows(), 1);
}

// Two connections approving the same document at once: one posts, the other is refused.
TEST_P(StockDocumentPosting, TwoConnectionsApprovingOneStockDocumentPostItOnce)
{
    addStock("01", "G1", "10", "30", "3");
    addStocktaking("P1", "01", {{"G1", " ", "10", "8", "3", "30", "-2", "-6"}});
    addTransfer("D1", "01", "02", {{"G1", " ", "5", "15"}});
    for (const char* kind : {"PDD", "DBD"}) {
        SCOPED_TRACE(kind);
        const char* id = QString(kind) == "PDD" ? "P1" : "D1";
        // Each run of the lambda opens its own connection. The checks need exactly one result
        // counted as posted, one as refused, and nothing in other.
        const test::PostingRace race = test::raceTwoPostings([&] {
            auto conn = connect();
            return post(*conn, kind, id, PostingOperation::Approve, {});
        });
        ASSERT_TRUE(race.other.isEmpty()) << race.other.join('\n').toStdString();
        EXPECT_EQ(race.posted, 1);
        EXPECT_EQ(race.refused, 1);
    }
    EXPECT_EQ(stock("01", "G1"), "3 9 3") << "8 / 24 counted, then 5 / 15 moved out";
    EXPECT_EQ(stock("02", "G1"), "5 15 3");
}

// PostgreSQL: a third connection holds the stock row while two postings queue behind it in a
// chosen order; releasing it lets them run one after the other in that order.
class QueuedPostings : public StockDocumentPosting {
protected:
    // Counts sessions of the current database that are waiting on a lock, as reported by
    // pg_stat_activity.
    int lockWaiters()
    {
        return db().scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                           "AND datname = current_database()")
            .toInt();
    }
    // Runs 'first' and then 'second' (each on its own connection) queued behind a lock on the
    // stock rows of G1; returns the reasons of failed postings.
    QStringList runQueued(const std::vector<std::function<PostingResult(db::Database&)>>& postings)
    {
        // The holder's transaction locks every G1 stock row, in CKBM order, until it rolls back;
        // postings that touch those rows wait behind it.
        auto holder = connect();
        db::Transaction hold(*holder);
        holder->exec("SELECT KCSL FROM KC_KCDTB WHERE SPBM = 'G1' ORDER BY CKBM FOR UPDATE");
        std::mutex m;
        QStringList failures;
        // The threads share failures, so each append holds m.
        std::vector<std::thread> threads;
        // For each posting a thread starts, then the loop polls every 5 ms, up to 2000 times,
        // until i + 1 sessions are waiting; after that it continues anyway.
        for (std::size_t i = 0; i < postings.size(); ++i) {
            // postings and failures are captured by reference; the threads are joined before
            // return, so both outlive them.
            threads.emplace_back([&, i] {
                auto conn = connect();
                const PostingResult r = postings[i](*conn);
                if (!r.posted()) {
                    std::lock_guard lock(m);
                    failures << r.reason;
                }
            });
            // The next posting queues only once this one waits for the row.
            for (int tries = 0; lockWaiters() < int(i) + 1 && tries < 2000; ++tries)
                QThread::msleep(5);
        }
        // Rolling back frees the rows, and the postings then run in the order they began waiting.
        hold.rollback();
        for (std::thread& t : threads)
            t.join();
        return failures;
    }
};

TEST_P(QueuedPostings, StocktakingAndSaleAtOnceKeepTheSaleInEitherOrder)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "row locks are queued only on PostgreSQL";
    for (const bool saleFirst : {false, true}) {
        SCOPED_TRACE(saleFirst ? "sale first" : "stocktaking first");
        // All five tables are emptied so that P1 and S1 can be written again for the second order.
        db().execute("DELETE FROM KC_KCDTB");
        db().execute("DELETE FROM PDD_ZB");
        db().execute("DELETE FROM PDD_MX");
        db().execute("DELETE FROM XSD_ZB");
        db().execute("DELETE FROM XSD_MX");
        addStock("01", "G1", "10", "30", "3");
        addStocktaking("P1", "01", {{"G1", " ", "10", "8", "3", "30", "-2", "-6"}});
        addSale(db(), "S1", "4", "3");
        // From 10 / 30, stocktaking first gives 8 / 24, and the sale of 4 at 3 then leaves 4 / 12.
        // Sale first gives 6 / 18, and approval then sets 6 − 2 = 4 and JE + YKJE = 24, cost 6.
        // Either way the sale's 4 stays out.
        auto count = [this](db::Database& c) { return post(c, "PDD", "P1", PostingOperation::Approve, {}); };
        auto sale = [this](db::Database& c) { return post(c, "XSD", "S1", PostingOperation::Approve, {}); };
        const QStringList failures = saleFirst ? runQueued({sale, count}) : runQueued({count, sale});
        ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        EXPECT_EQ(stock("01", "G1"), saleFirst ? "4 24 6" : "4 12 3");

        // The cancel undoes only what the stocktaking moved: quantity 4 + 2, and value less the −6
        // or +6 it moved, so both orders end at 6 / 18.
        ASSERT_TRUE(post("PDD", "P1", PostingOperation::Cancel).posted());
        EXPECT_EQ(stock("01", "G1"), "6 18 3");
    }
}

TEST_P(QueuedPostings, OppositeTransfersAtOnceNeitherDeadlockNorLoseAMove)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "row locks are queued only on PostgreSQL";
    // D1 then D2: 01 goes 5 / 15 + 5 / 20 = 10 / 35, and 02 goes 15 / 55 − 5 / 20 = 10 / 35, cost
    // 3.5 on both.
    addStock("01", "G1", "10", "30", "3");
    addStock("02", "G1", "10", "40", "4");
    addTransfer("D1", "01", "02", {{"G1", " ", "5", "15"}});
    addTransfer("D2", "02", "01", {{"G1", " ", "5", "20"}});
    auto there = [this](db::Database& c) { return post(c, "DBD", "D1", PostingOperation::Approve, {}); };
    auto back = [this](db::Database& c) { return post(c, "DBD", "D2", PostingOperation::Approve, {}); };
    const QStringList failures = runQueued({there, back});
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_EQ(stock("01", "G1"), "10 35 3.5");
    EXPECT_EQ(stock("02", "G1"), "10 35 3.5");

    // And freely at once, cancelling both.
    std::thread a([&] {
        auto c = connect();
        EXPECT_TRUE(post(*c, "DBD", "D1", PostingOperation::Cancel, {}).posted());
    });
    std::thread b([&] {
        auto c = connect();
        EXPECT_TRUE(post(*c, "DBD", "D2", PostingOperation::Cancel, {}).posted());
    });
    a.join();
    b.join();
    EXPECT_EQ(stock("01", "G1"), "10 30 3");
    EXPECT_EQ(stock("02", "G1"), "10 40 4");
}

// Both fixtures are registered for every backend; the queued tests skip themselves when the
// backend is not PostgreSQL.
LANXU_BACKENDS(StockDocumentPosting);
LANXU_BACKENDS(QueuedPostings);

}  // namespace
