/*
 * Exercises UpdateMemberTotals on the member table BM_KH and its levels in BM_KHJB. Tests write
 * members and levels directly, call the update to add or take back a posting's amounts, and read
 * the columns back as exact text. The cases cover how each argument moves its column, truncation
 * of points, empty columns and the level chosen from the new point total. They also cover the
 * caller's transaction and two connections writing one member, which must neither lose an update
 * nor read a total before the other commits.
 */
#include "services/member_totals.h"
#include "support/backend_fixture.h"

#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

class MemberTotals : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Every test starts without levels, so only the levels it adds can be chosen.
        db().execute("DELETE FROM BM_KHJB");
    }

    // A member; nullptr leaves the column empty.
    void addMember(const char* code, const char* ljxf, const char* zjf, const char* zhqk, const char* zhye,
                   const char* dxjf, const char* syjf, bool autoUpgrade, const char* level = nullptr,
                   const char* discount = nullptr)
    {
        // nullptr becomes a null QVariant, so the column is stored empty rather than zero.
        auto v = [](const char* t) { return t ? dec(t) : QVariant(); };
        db().execute("INSERT INTO BM_KH (BM, MC, LJXF, ZJF, ZHQK, ZHYE, DXJF, SYJF, TSJ, JB, ZK) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {code, "会员", v(ljxf), v(zjf), v(zhqk), v(zhye), v(dxjf), v(syjf), autoUpgrade,
                      level ? QVariant(level) : QVariant(), v(discount)});
    }
    void addLevel(const char* code, const char* name, const char* discount, const char* from, const char* to)
    {
        db().execute("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES (?, ?, ?, ?, ?)",
                     {code, name, dec(discount), dec(from), dec(to)});
    }

    // The member's columns as "LJXF ZJF ZHQK ZHYE SYJF DXJF JB ZK" with exact numbers.
    static std::string row(db::Database& db, const char* code)
    {
        // A member that is not there reads as "missing". JB (column 6) is kept as text, empty
        // columns read "null" and the rest read as normalized decimals, such as "100.5".
        QSqlQuery q = db.exec("SELECT LJXF, ZJF, ZHQK, ZHYE, SYJF, DXJF, JB, ZK FROM BM_KH WHERE BM = ?", {code});
        if (!q.next())
            return "missing";
        QStringList parts;
        for (int i = 0; i < 8; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                parts << "null";
            else if (i == 6)
                parts << v.toString();
            else
                parts << Decimal::fromVariant(v, 4).normalized().toString();
        }
        return parts.join(' ').toStdString();
    }
    std::string row(const char* code) { return row(db(), code); }
};

TEST_P(MemberTotals, AddMovesEveryTotalAndRemoveRestoresIt)
{
    addMember("M1", "100.5", "40", "20", "300", "15", "25", false, "银卡", "0.9");
    const std::string before = row("M1");

    // The arguments after the flag go to LJXF, ZHQK, ZHYE and the points: 100.5 + 88.25 = 188.75
    // and 20 + 10.1 = 30.1. The third is taken off ZHYE, 300 - 50.05 = 249.95, and the points 12.9
    // count as 12 on both ZJF and SYJF. DXJF, JB and ZK stay.
    EXPECT_TRUE(UpdateMemberTotals(app().db(), "M1", true, d("88.25"), d("10.1"), d("50.05"), d("12.9")));
    EXPECT_EQ(row("M1"), "188.75 52 30.1 249.95 37 15 银卡 0.9");

    // Taking back the same amounts restores every column exactly.
    EXPECT_TRUE(UpdateMemberTotals(app().db(), "M1", false, d("88.25"), d("10.1"), d("50.05"), d("12.9")));
    EXPECT_EQ(row("M1"), before);
}

// Checked by the database itself, not through the rounding of a read: ten postings of 0.1 sum to
// exactly 1 and their ten cancellations leave exactly 0.
TEST_P(MemberTotals, RepeatedFractionalPostingsStayExactInTheDatabase)
{
    addMember("M1", "0", "0", "0", "0", "0", "0", false);
    const auto exactly = [this](const char* column, const char* value) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE BM = 'M1' AND %1 = %2")
                               .arg(QLatin1String(column), QLatin1String(value)))
                   .toInt()
            == 1;
    };
    // The results are compared with an SQL literal inside the database, so any binary rounding in
    // storage would fail the equality.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(UpdateMemberTotals(app().db(), "M1", true, d("0.1"), d("0.1"), d("0.1"), d("0")));
    EXPECT_TRUE(exactly("ZHQK", "1"));
    EXPECT_TRUE(exactly("LJXF", "1"));
    EXPECT_TRUE(exactly("ZHYE", "-1"));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(UpdateMemberTotals(app().db(), "M1", false, d("0.1"), d("0.1"), d("0.1"), d("0")));
    EXPECT_TRUE(exactly("ZHQK", "0"));
    EXPECT_TRUE(exactly("LJXF", "0"));
    EXPECT_TRUE(exactly("ZHYE", "0"));
}

TEST_P(MemberTotals, PointsAreTruncatedTowardZero)
{
    addMember("M1", "0", "100", "0", "0", "0", "100", false);
    const struct {
        bool add;
        const char* points;
        const char* zjf;
    } cases[] = {
        {true, "12.9", "112"}, {true, "0.99", "112"}, {false, "12.9", "100"},
        {true, "-3.7", "97"},  {false, "-3.7", "100"},
    };
    // The cases run in sequence on one member: 100 + 12 = 112, then 0.99 adds 0, and taking back
    // 12.9 removes 12. Then -3.7 adds -3 to give 97, and taking it back returns 100. SYJF moves
    // with ZJF.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        UpdateMemberTotals(app().db(), "M1", c.add, 0, 0, 0, d(c.points));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZJF FROM BM_KH WHERE BM = 'M1'"), 4), d(c.zjf));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SYJF FROM BM_KH WHERE BM = 'M1'"), 4), d(c.zjf));
    }
}

TEST_P(MemberTotals, EmptyColumnsCountAsZero)
{
    addMember("M1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    // Empty LJXF, ZJF, ZHQK, ZHYE and SYJF start from zero, so the add gives 10, 7, 2.5, -4 and 7.
    // DXJF, JB and ZK stay empty, even after the take-back returns the rest to 0.
    UpdateMemberTotals(app().db(), "M1", true, d("10"), d("2.5"), d("4"), d("7.2"));
    EXPECT_EQ(row("M1"), "10 7 2.5 -4 7 null null null");
    UpdateMemberTotals(app().db(), "M1", false, d("10"), d("2.5"), d("4"), d("7.2"));
    EXPECT_EQ(row("M1"), "0 0 0 0 0 null null null");
}

TEST_P(MemberTotals, AutomaticUpgradeTakesTheLevelOfTheNewTotal)
{
    // QJF inclusive, ZJF exclusive, ZJF 0 open-ended; listed out of order on purpose.
    addLevel("03", "金卡", "0.8", "500", "0");
    addLevel("01", "普通", "1", "0", "100");
    addLevel("02", "银卡", "0.9", "100", "500");
    const struct {
        const char* start;
        const char* points;
        const char* level;
        const char* discount;
    } cases[] = {
        {"0", "0", "普通", "1"},       {"0", "99.9", "普通", "1"},   {"0.5", "99", "普通", "1"},
        {"99.5", "0", "普通", "1"},    {"0", "100", "银卡", "0.9"},  {"50", "50", "银卡", "0.9"},
        {"0", "499", "银卡", "0.9"},   {"499.5", "0", "银卡", "0.9"}, {"0", "500", "金卡", "0.8"},
        {"0", "100000", "金卡", "0.8"},
    };
    // The new total is the start plus the truncated points, with the start itself untruncated. So
    // 0.5 + 99 = 99.5 and 99.5 + 0 stay 普通, 50 + 50 = 100 reaches 银卡 since QJF is inclusive, and 0
    // + 99.9 counts as 99. The member is written anew with another level and discount, so each
    // case shows the level chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.points);
        db().execute("DELETE FROM BM_KH WHERE BM = 'M1'");
        addMember("M1", "0", c.start, "0", "0", "0", c.start, true, "旧级别", "0.5");
        UpdateMemberTotals(app().db(), "M1", true, 0, 0, 0, d(c.points));
        QSqlQuery q = db().exec("SELECT JB, ZK FROM BM_KH WHERE BM = 'M1'");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.level);
        EXPECT_EQ(Decimal::fromVariant(q.value(1), 4), d(c.discount));
    }
}

TEST_P(MemberTotals, CancellationMovesTheLevelDown)
{
    addLevel("01", "普通", "1", "0", "100");
    addLevel("02", "银卡", "0.9", "100", "0");
    addMember("M1", "0", "90", "0", "0", "0", "90", true, "普通", "1");
    // 90 + 20 = 110 passes 银卡's lower bound; taking the posting back gives 90 and 普通 again, with
    // LJXF back to 0.
    UpdateMemberTotals(app().db(), "M1", true, d("200"), 0, 0, d("20"));
    EXPECT_EQ(row("M1"), "200 110 0 0 110 0 银卡 0.9");
    UpdateMemberTotals(app().db(), "M1", false, d("200"), 0, 0, d("20"));
    EXPECT_EQ(row("M1"), "0 90 0 0 90 0 普通 1");
}

TEST_P(MemberTotals, WithoutAutomaticUpgradeOrACoveringLevelTheLevelStays)
{
    addLevel("02", "银卡", "0.9", "100", "500");
    addMember("M1", "0", "0", "0", "0", "0", "0", false, "旧级别", "0.5");
    addMember("M2", "0", "0", "0", "0", "0", "0", true, "旧级别", "0.5");
    // M1 has automatic upgrade off, so 200 points leave its level. M2 at 50 is below the only
    // level's 100, and at 500 reaches its exclusive upper bound, so neither total is covered and
    // 旧级别 with 0.5 stays.
    UpdateMemberTotals(app().db(), "M1", true, 0, 0, 0, d("200"));
    EXPECT_EQ(row("M1"), "0 200 0 0 200 0 旧级别 0.5") << "no automatic upgrade";
    UpdateMemberTotals(app().db(), "M2", true, 0, 0, 0, d("50"));
    EXPECT_EQ(row("M2"), "0 50 0 0 50 0 旧级别 0.5") << "below every level";
    UpdateMemberTotals(app().db(), "M2", true, 0, 0, 0, d("450"));
    EXPECT_EQ(row("M2"), "0 500 0 0 500 0 旧级别 0.5") << "above the last bounded level";
}

TEST_P(MemberTotals, RunsInsideTheCallersTransaction)
{
    addMember("M1", "0", "0", "0", "0", "0", "0", false);
    {
        db::Transaction t(db());
        UpdateMemberTotals(app().db(), "M1", true, d("5"), 0, 0, d("5"));
        // NOPE is not a member: the call returns false and inserts no row.
        EXPECT_FALSE(UpdateMemberTotals(app().db(), "NOPE", true, d("5"), 0, 0, d("5")));
        // An unknown member leaves the caller's transaction usable.
        UpdateMemberTotals(app().db(), "M1", true, d("1"), 0, 0, d("1"));
        // The rollback undoes both updates of M1 as well, which shows they ran inside the caller's
        // transaction.
        t.rollback();
    }
    EXPECT_EQ(row("M1"), "0 0 0 0 0 0 null null");
    {
        db::Transaction t(db());
        UpdateMemberTotals(app().db(), "M1", true, d("5"), 0, 0, d("5"));
        EXPECT_FALSE(UpdateMemberTotals(app().db(), "NOPE", true, d("5"), 0, 0, d("5")));
        t.commit();
    }
    EXPECT_EQ(row("M1"), "5 5 0 0 5 0 null null");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_KH WHERE BM = 'NOPE'").toInt(), 0);
}

TEST_P(MemberTotals, TwoConnectionsUpdatingOneMemberLoseNothing)
{
    addLevel("01", "普通", "1", "0", "30");
    addLevel("02", "银卡", "0.9", "30", "0");
    addMember("M1", "0", "0", "0", "0", "0", "0", true, "普通", "1");

    constexpr int PerThread = 20;
    std::atomic<int> failures{0};
    std::string firstError;
    std::mutex errorMutex;
    // Each thread opens its own connection and commits twenty separate transactions.
    auto worker = [&] {
        try {
            auto conn = connect();
            for (int i = 0; i < PerThread; ++i) {
                db::Transaction t(*conn);
                UpdateMemberTotals(*conn, "M1", true, d("1.5"), d("1"), d("0.5"), d("1.9"));
                t.commit();
            }
        } catch (const std::exception& e) {
            ++failures;
            std::lock_guard lock(errorMutex);
            firstError = e.what();
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    ASSERT_EQ(failures.load(), 0) << firstError;
    // Forty postings in all: LJXF is 40 * 1.5 = 60, ZHQK 40 and ZHYE -40 * 0.5 = -20. The points
    // 1.9 count 1 each, so ZJF and SYJF are 40, past 银卡's 30.
    EXPECT_EQ(row("M1"), "60 40 40 -20 40 0 银卡 0.9");
}

TEST_P(MemberTotals, ASecondWriterWaitsForTheFirstTransaction)
{
    addLevel("01", "普通", "1", "0", "10");
    addLevel("02", "银卡", "0.9", "10", "0");
    addMember("M1", "0", "5", "0", "0", "0", "5", true, "普通", "1");

    std::atomic<bool> secondDone{false};
    std::string error;
    {
        db::Transaction first(db());
        UpdateMemberTotals(app().db(), "M1", true, 0, 0, 0, d("3"));  // 8: still 普通 inside this transaction
        std::thread t([&] {
            try {
                auto conn = connect();
                db::Transaction tx(*conn);
                UpdateMemberTotals(*conn, "M1", true, 0, 0, 0, d("4"));  // must see 8, giving 12
                tx.commit();
            } catch (const std::exception& e) {
                error = e.what();
            }
            secondDone = true;
        });
        // The main thread still holds its uncommitted transaction, so after 300 ms the second
        // writer must be blocked, not finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(secondDone.load()) << "the second writer did not wait";
        first.commit();
        t.join();
    }
    ASSERT_TRUE(error.empty()) << error;
    // 5 + 3 + 4 = 12, at or above 银卡's 10; had the second writer read 5 before the commit, the
    // total would be 9.
    EXPECT_EQ(row("M1"), "0 12 0 0 12 0 银卡 0.9");
}

LANXU_BACKENDS(MemberTotals);

}  // namespace
