// The points adjustment: its rules, its window and its writes beside other postings.

#include "cash/cash_shop_test.h"
#include "cash/points_adjustment.h"
#include "cash/points_adjustment_window.h"

#include <QPointer>
#include <QSqlQuery>
#include <atomic>
#include <thread>

using namespace lanxu;
using namespace lanxu::cash;
using lanxu::test::CashShopTest;

namespace {

TEST(PointsBoxRules, LeavingABoxKeepsRemainingEqualToTotalLessRedeemed)
{
    struct Case {
        const char* box;  // the box left
        PointsBoxes typed;
        PointsBoxes expected;
    };
    // Each leave function recomputes one box from the other two. Leaving the total gives remaining
    // = 600 − 200 = 400. Leaving the remaining gives redeemed = 500 − 350 = 150, or, with
    // remaining empty, remaining = 500 − 200 = 300. Leaving an empty redeemed box takes the old
    // value 120, so remaining = 500 − 120 = 380.
    const Case cases[] = {
        {"X_ZJF", {"600", "200", "300"}, {"600", "200", "400"}},
        {"X_SYJF", {"500", "200", "350"}, {"500", "150", "350"}},
        {"X_SYJF", {"500", "200", ""}, {"500", "200", "300"}},
        {"X_DXJF", {"500", "", "1"}, {"500", "120", "380"}},  // empty: the old redeemed points
        {"X_ZJF", {"10.5", "0.25", "0"}, {"10.5", "0.25", "10.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        PointsBoxes b = c.typed;
        const QString box = QString::fromLatin1(c.box);
        // The box name picks the function; leaveRedeemed also receives the old redeemed points,
        // 120 here.
        const auto bad = box == "X_ZJF" ? leaveTotal(b) : box == "X_DXJF" ? leaveRedeemed(b, Decimal(120)) : leaveRemaining(b);
        EXPECT_FALSE(bad.has_value());
        EXPECT_EQ(b.total, c.expected.total);
        EXPECT_EQ(b.redeemed, c.expected.redeemed);
        EXPECT_EQ(b.remaining, c.expected.remaining);
    }
    // A total that is not a number comes back as the error value and leaves remaining as it was. A
    // bad redeemed value met while leaving the remaining box is no error: it is replaced by 600 −
    // 300 = 300. An empty total also comes back as an error.
    PointsBoxes b{"6o0", "200", "300"};
    EXPECT_EQ(leaveTotal(b), std::optional<QString>("6o0"));
    EXPECT_EQ(b.remaining, "300");
    b = {"600", "x", "300"};
    EXPECT_EQ(leaveRemaining(b), std::nullopt);
    EXPECT_EQ(b.redeemed, "300");
    EXPECT_EQ(leaveTotal(b = {"", "1", "1"}), std::optional<QString>(""));
}

class PointsAdjustmentTest : public CashShopTest {
protected:
    void SetUp() override
    {
        CashShopTest::SetUp();
        if (IsSkipped())
            return;
        // K1 starts at 500/200/300 at level 银卡. The level row's 550 lies below the 600 set later,
        // and the tests still expect 银卡 to stay.
        db().execute("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, JB, ZK, TSJ) "
                     "VALUES ('K1', '王五', 500, 200, 300, '银卡', 95, ?)",
                     {true});
        db().execute("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES ('1', '金卡', 90, 550, 100000)");
    }
    // Reads each points column with four places and normalizes it, so 600.0000 reads 600; the
    // level follows the three numbers.
    std::string member(db::Database& on)
    {
        QSqlQuery q = on.exec("SELECT ZJF, DXJF, SYJF, JB FROM BM_KH WHERE BM = 'K1'");
        if (!q.next())
            return "missing";
        QStringList parts;
        for (int i = 0; i < 3; ++i)
            parts << Decimal::fromVariant(q.value(i), 4).normalized().toString();
        return (parts.join(' ') + ' ' + q.value(3).toString()).toStdString();
    }
    std::string member() { return member(db()); }
    // "ZJF DXJF SYJF -> X_ZJF X_DXJF X_SYJF" of the records, in number order.
    QStringList records()
    {
        QStringList out;
        // The ID order keeps the records in the order they were written.
        QSqlQuery q = db().exec("SELECT KHBM, ZJF, DXJF, SYJF, X_ZJF, X_DXJF, X_SYJF FROM JF_XG ORDER BY ID");
        while (q.next()) {
            QStringList v;
            for (int i = 1; i < 7; ++i)
                v << Decimal::fromVariant(q.value(i), 4).normalized().toString();
            out << q.value(0).toString() + ": " + v.mid(0, 3).join('/') + " -> " + v.mid(3).join('/');
        }
        return out;
    }
    int sequence() { return db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = '001' AND DJLX = 'JFXG'").toInt(); }
    // A sale's points: total and remaining up by ten.
    static void addSalePoints(db::Database& on)
    {
        on.execute("UPDATE BM_KH SET ZJF = ZJF + 10, SYJF = SYJF + 10 WHERE BM = 'K1'");
    }
    TJFXG* open(int* changed)
    {
        // The callback counts each call into *changed.
        auto* w = new TJFXG(nullptr, "K1", [changed] { ++*changed; });
        activate(w);
        // The number box fills in after the window is shown, so this waits up to 500 × 10 ms for
        // it.
        for (int wait = 0; wait < 500 && w->Edit_ID->text().isEmpty(); ++wait)
            QTest::qWait(10);
        EXPECT_FALSE(w->Edit_ID->text().isEmpty());
        return w;
    }
};

TEST_P(PointsAdjustmentTest, ConfirmingWritesTheRecordAndTheMemberAndKeepsTheLevel)
{
    int changed = 0;
    TJFXG* w = open(&changed);
    QPointer<QWidget> alive(w);
    EXPECT_EQ(w->Edit_ID->text(), "2024031500100001");
    EXPECT_EQ(w->KHMC->text(), "王五");
    EXPECT_EQ(w->SYJF->text(), "300");
    EXPECT_EQ(w->X_SYJF->text(), "300");
    // The cursor starts in the total with its text selected, so typing replaces it.
    EXPECT_TRUE(w->X_ZJF->hasFocus());
    EXPECT_EQ(w->X_ZJF->selectedText(), "500") << "the total is typed over";

    typeInto(w->X_ZJF, "600");
    QTest::keyClick(w->X_ZJF, Qt::Key_Return);
    // Leaving the total computes 600 − 200 = 400 and moves the cursor on to the redeemed box.
    EXPECT_EQ(w->X_SYJF->text(), "400");
    EXPECT_TRUE(w->X_DXJF->hasFocus());

    // On by keyboard: Enter through the boxes, and on "确 定" clicks it.
    QTest::keyClick(w->X_DXJF, Qt::Key_Return);
    QTest::keyClick(w->X_SYJF, Qt::Key_Return);
    ASSERT_TRUE(w->BitBtn2->hasFocus());
    ui.clear();
    QTest::keyClick(w->BitBtn2, Qt::Key_Return);
    EXPECT_EQ(ui.texts(), QStringList{"修改成功！"});
    EXPECT_EQ(member(), "600 200 400 银卡");
    EXPECT_EQ(records(), QStringList{"K1: 500/200/300 -> 600/200/400"});
    // The callback runs once on success, and the window then deletes itself.
    EXPECT_EQ(changed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(sequence(), 1);
}

TEST_P(PointsAdjustmentTest, TheRuleAndTheClearButtonDecideWhatIsWritten)
{
    int changed = 0;
    TJFXG* w = open(&changed);

    // 350 into the remaining points: the redeemed points follow.
    typeInto(w->X_SYJF, "350");
    QTest::keyClick(w->X_SYJF, Qt::Key_Tab);
    // 500 − 350 = 150.
    EXPECT_EQ(w->X_DXJF->text(), "150");

    // Confirmed without leaving the box: the rule refuses.
    typeInto(w->X_ZJF, "600");
    ui.clear();
    w->BitBtn2->click();
    EXPECT_EQ(ui.texts(), QStringList{"总积分减去兑现积分应该等于剩余积分！"});
    EXPECT_EQ(ui.last()->caption, "提示：");
    EXPECT_EQ(member(), "500 200 300 银卡");

    // Letters: the conversion's error, nothing written.
    typeInto(w->X_ZJF, "6o0");
    ui.clear();
    w->BitBtn2->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last()->kind, test::Shown::Error);
    EXPECT_TRUE(records().isEmpty());

    w->BitBtn1->click();
    // The clear button sets all three boxes to 0. Since 0 − 0 = 0 holds, the confirm writes them.
    EXPECT_EQ(w->X_ZJF->text() + w->X_DXJF->text() + w->X_SYJF->text(), "000");
    ui.clear();
    w->BitBtn2->click();
    EXPECT_EQ(ui.texts(), QStringList{"修改成功！"});
    EXPECT_EQ(member(), "0 0 0 银卡");
}

TEST_P(PointsAdjustmentTest, PointsPostedSinceOpeningRefuseTheChangeAndAnAbandonedNumberIsUsedUp)
{
    int changed = 0;
    TJFXG* w = open(&changed);
    QPointer<QWidget> alive(w);
    // The sale adds ten after the window read 500/200/300, so the stored points no longer match
    // and the confirm refuses.
    addSalePoints(db());
    typeInto(w->X_ZJF, "600");
    QTest::keyClick(w->X_ZJF, Qt::Key_Tab);
    ui.clear();
    w->BitBtn2->click();
    EXPECT_EQ(ui.texts(), QStringList{PointsChangedText});
    EXPECT_EQ(member(), "510 200 310 银卡");
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(alive.isNull());

    w->BitBtn3->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // The abandoned window still used up a number: the count is 1, and the next window gets 00002.
    EXPECT_EQ(sequence(), 1);
    int again = 0;
    TJFXG* next = open(&again);
    EXPECT_EQ(next->Edit_ID->text(), "2024031500100002");
    next->close();
}

TEST_P(PointsAdjustmentTest, AnAdjustmentAndASaleAtOnceNeverLoseTheSalesPoints)
{
    // Six rounds, each reset to 500/200/300 with no records, give the two threads several chances
    // to interleave.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        db().execute("UPDATE BM_KH SET ZJF = 500, DXJF = 200, SYJF = 300 WHERE BM = 'K1'");
        db().execute("DELETE FROM JF_XG");
        std::atomic<int> ready{0};
        std::atomic<bool> written{false};
        // Each thread uses its own connection. Both spin until ready reaches 2, so the confirm and
        // the sale's transaction start as close together as possible.
        auto adjust = [&] {
            auto conn = connect();
            PointsAdjustment a(*conn, "K1");
            a.start();
            ++ready;
            while (ready.load() < 2) {
            }
            written = a.confirm({"600", "200", "400"}, QDate(2024, 3, 15));
        };
        auto sell = [&] {
            auto conn = connect();
            ++ready;
            while (ready.load() < 2) {
            }
            db::Transaction tx(*conn);
            addSalePoints(*conn);
            tx.commit();
        };
        std::thread a(adjust), b(sell);
        a.join();
        b.join();
        const QStringList rows = records();
        // Either outcome is allowed, but no points may be lost. If written, the adjustment and the
        // sale's ten both show (610/200/410). If refused, only the sale shows (510/200/310) and no
        // record exists.
        if (written) {
            EXPECT_EQ(member(), "610 200 410 银卡");
            EXPECT_EQ(rows.size(), 1);
        } else {
            EXPECT_EQ(member(), "510 200 310 银卡");
            EXPECT_TRUE(rows.isEmpty());
        }
    }
}

LANXU_BACKENDS(PointsAdjustmentTest);

}  // namespace
