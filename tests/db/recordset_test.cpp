/*
 * Tests for RecordSet, an editable in-memory list of query rows, and for RecordSetModel, its item
 * model, run on SQLite and on PostgreSQL. The fixture creates BM_GHS with three rows and opens rs
 * on them in BM order, so row indexes 0, 1 and 2 hold codes 001, 002 and 003. Each test edits rows
 * and then writes them in one of three ways: applyUpdates inside a Transaction followed by
 * acceptUpdates, save(), or postRow/postDeletes. It then checks the database with its own queries.
 * Second connections from connectAgain act as other workstations, to test refused and merged
 * concurrent edits.
 */
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "db/schema.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::db;
using lanxu::test::Backend;

using lanxu::test::dec;

// Suppliers: a master table with balances that other workstations move while a list is open.
class RecordSetTest : public ::testing::TestWithParam<Backend> {
protected:
    // Runs before every test with the backend given as the parameter, so each case starts from a
    // freshly created table.
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
        // Only PostgreSQL gets the extension, and it is created before the table script runs.
        // SQLite gets no such statement.
        if (GetParam() == Backend::PostgreSQL)
            env.db->execute("CREATE EXTENSION IF NOT EXISTS citext");
        env.db->execScript(createStatements(*findTable(u"BM_GHS"), env.db->dialect()));
        // LJJE and ZHQK start at 0. Later tests rely on this when they compare totals and detect
        // stale values.
        for (auto [bm, mc] : {std::pair{"001", "甲"}, {"002", "乙"}, {"003", "丙"}})
            env.db->execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)", {bm, QString::fromUtf8(mc)});
        rs = std::make_unique<RecordSet>(*env.db);
        // The table name is given in lower case here and in upper case in other tests; both forms
        // open the same table.
        rs->open("bm_ghs", "select * from bm_ghs order by bm");
    }
    // Reads the table through the connection, not through rs, so assertions see what the database
    // holds rather than pending edits.
    QStringList codes()
    {
        QStringList out;
        auto q = env.db->exec("SELECT BM FROM BM_GHS ORDER BY BM");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    test::BackendDb env;
    std::unique_ptr<RecordSet> rs;
};

// A batch holding one change, one delete and one insert is written together. The steps run in
// order: applyUpdates, then commit, then acceptUpdates. Pending states stay until acceptUpdates
// clears them.
TEST_P(RecordSetTest, ApplyWritesNewChangedAndDeletedRows)
{
    ASSERT_EQ(rs->rowCount(), 3);
    rs->setValue(0, u"MC", QString::fromUtf8("甲商行"));
    rs->deleteRow(1);
    // appendRow returns the new row's index, 3 here, after the three rows read.
    const int r = rs->appendRow();
    rs->setValue(r, u"BM", "004");
    rs->setValue(r, u"MC", QString::fromUtf8("丁"));
    EXPECT_EQ(rs->state(0), RowState::Changed);
    EXPECT_EQ(rs->state(r), RowState::New);
    EXPECT_TRUE(rs->hasPendingChanges());

    Transaction t(*env.db);
    rs->applyUpdates();
    t.commit();
    // Only after the commit succeeds are the rows marked as written.
    rs->acceptUpdates();

    EXPECT_FALSE(rs->hasPendingChanges());
    EXPECT_EQ(codes(), (QStringList{"001", "003", "004"}));
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '001'").toString(), QString::fromUtf8("甲商行"));
}

// The failing write is applied inside a Transaction that is never committed. The update and the
// delete must be undone with it.
TEST_P(RecordSetTest, FailedApplyRollsBackWholeAndKeepsRowsPending)
{
    rs->setValue(0, u"MC", "changed");
    rs->deleteRow(2);
    const int r = rs->appendRow();
    rs->setValue(r, u"BM", "002");  // duplicate code: the insert fails last
    {
        Transaction t(*env.db);
        EXPECT_THROW(rs->applyUpdates(), DbError);
    }
    EXPECT_EQ(codes(), (QStringList{"001", "002", "003"}));
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '001'").toString(), QString::fromUtf8("甲"));
    // Every edit is still pending after the throw, so correcting only the new row's code is enough
    // for the retry.
    EXPECT_TRUE(rs->hasPendingChanges());

    rs->setValue(r, u"BM", "005");  // corrected, saved again
    Transaction t(*env.db);
    rs->applyUpdates();
    t.commit();
    rs->acceptUpdates();
    // 003 is gone and 005 is added. The existing 002 row remains because the duplicate was the new
    // row.
    EXPECT_EQ(codes(), (QStringList{"001", "002", "005"}));
}

// save() runs the apply, the commit and the accept itself. On failure it leaves no transaction
// open and every row stays pending.
TEST_P(RecordSetTest, SaveIsOneTransactionThatKeepsRowsPendingOnFailure)
{
    rs->setValue(0, u"MC", "saved?");
    const int r = rs->appendRow();
    rs->setValue(r, u"BM", "003");  // duplicate: the whole save is rolled back
    EXPECT_THROW(rs->save(), DbError);
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '001'").toString(), QString::fromUtf8("甲"));
    EXPECT_EQ(rs->state(0), RowState::Changed);

    rs->setValue(r, u"BM", "004");
    rs->save();
    EXPECT_FALSE(rs->hasPendingChanges());
    EXPECT_EQ(codes(), (QStringList{"001", "002", "003", "004"}));
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '001'").toString(), "saved?");
}

// The other connection raises LJJE to 150.5 and ZHQK to 20 after rs read both as 0. If rs wrote
// every column, those stale zeros would overwrite the posting.
TEST_P(RecordSetTest, UpdateWritesOnlyChangedColumns)
{
    // Another workstation posts a purchase to supplier 001 while this list is open.
    auto other = env.connectAgain();
    other->execute("UPDATE BM_GHS SET LJJE = LJJE + ?, ZHQK = ZHQK + ? WHERE BM = ?", {dec("150.5"), dec("20"), "001"});

    // Only DH is changed, so the update must name DH alone.
    rs->setValue(0, u"DH", "88886666");
    Transaction t(*env.db);
    rs->applyUpdates();
    t.commit();

    EXPECT_EQ(Decimal::fromVariant(env.db->scalar("SELECT LJJE FROM BM_GHS WHERE BM='001'"), 4), Decimal::fromString(u"150.5"));
    EXPECT_EQ(Decimal::fromVariant(env.db->scalar("SELECT ZHQK FROM BM_GHS WHERE BM='001'"), 4), Decimal(20));
}

// Changing the key column makes the update find the row by its old code, 001. The result is 009 in
// its place, not an added row.
TEST_P(RecordSetTest, ChangedKeyUpdatesTheRowFoundByItsOldKey)
{
    rs->setValue(0, u"BM", "009");
    Transaction t(*env.db);
    rs->applyUpdates();
    t.commit();
    EXPECT_EQ(codes(), (QStringList{"002", "003", "009"}));
}

// Two workstations hold the same list; the second one to save a column the first one changed
// meanwhile is refused, whether it saves in batch or posts the row at once.
TEST_P(RecordSetTest, SameColumnChangedElsewhereIsRefusedAndStaysPending)
{
    // A separate connection with its own RecordSet saves MC of row 1 (code 002) before rs does.
    auto otherDb = env.connectAgain();
    RecordSet other(*otherDb);
    other.open("BM_GHS", "select * from bm_ghs order by bm");
    other.setValue(1, u"MC", "first");
    other.save();

    rs->setValue(0, u"DH", "123");  // written before the refused row, rolled back with it
    rs->setValue(1, u"MC", "second");
    // Only ChangedElsewhereError with its fixed message counts. Any other outcome of save() fails
    // the test.
    try {
        rs->save();
        ADD_FAILURE() << "a stale change was saved";
    } catch (const ChangedElsewhereError& e) {
        EXPECT_EQ(e.message(), ChangedElsewhereText);
    }
    // After the refusal, no transaction is left open, neither row was written, and rs still holds
    // its edit of MC.
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '002'").toString(), "first");
    EXPECT_TRUE(env.db->scalar("SELECT DH FROM BM_GHS WHERE BM = '001'").isNull());
    EXPECT_EQ(rs->state(0), RowState::Changed);
    EXPECT_EQ(rs->state(1), RowState::Changed);
    EXPECT_EQ(rs->text(1, u"MC"), "second");

    // postRow applies the same stale check to a single row and refuses in the same way.
    EXPECT_THROW(rs->postRow(1), ChangedElsewhereError);
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(rs->state(1), RowState::Changed);
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '002'").toString(), "first");

    // Opened again, the same edit is saved.
    rs->requery();
    // After requery, rs holds "first" as the value it read, so the same edit is no longer stale
    // and saves.
    rs->setValue(1, u"MC", "second");
    rs->save();
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '002'").toString(), "second");
}

// Three writers touch row 001: other saves MC, a direct update raises ZHQK by 12.5, and rs saves
// DH.
TEST_P(RecordSetTest, EditsOfDifferentColumnsMerge)
{
    auto otherDb = env.connectAgain();
    RecordSet other(*otherDb);
    other.open("BM_GHS", "select * from bm_ghs order by bm");

    other.setValue(0, u"MC", QString::fromUtf8("甲商行"));
    other.save();
    otherDb->execute("UPDATE BM_GHS SET ZHQK = ZHQK + ? WHERE BM = '001'", {dec("12.5")});  // a posting
    rs->setValue(0, u"DH", "88886666");
    rs->save();
    // This save comes after the others, but it changes only LXR. That column was not changed
    // meanwhile, so it merges instead of being refused.
    other.setValue(0, u"LXR", QString::fromUtf8("王"));  // stale since the save above, other column
    other.save();

    // All four columns must hold their writers' values. ZHQK went from 0 to 12.5.
    auto q = env.db->exec("SELECT MC, DH, LXR, ZHQK FROM BM_GHS WHERE BM = '001'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("甲商行"));
    EXPECT_EQ(q.value(1).toString(), "88886666");
    EXPECT_EQ(q.value(2).toString(), QString::fromUtf8("王"));
    EXPECT_EQ(Decimal::fromVariant(q.value(3), 2), Decimal::fromString(u"12.5"));
}

// What this list wrote itself reads back as equal, so its next change of the same column is
// never taken for someone else's: a total left empty that the table starts at 0, a number with
// more decimals than its column, an empty text, a time with milliseconds.
TEST_P(RecordSetTest, OwnSavedValuesDoNotBlockTheNextChange)
{
    // BM_YG supplies the two date and time cases.
    env.db->execScript(createStatements(*findTable(u"BM_YG"), env.db->dialect()));
    const QDateTime withMs(QDate(2026, 3, 4), QTime(10, 11, 12, 345));
    struct Case {
        const char* table;
        const char* column;
        QVariant first;  // null: left empty on insert
        QVariant second;
    } cases[] = {
        {"BM_GHS", "LJJE", QVariant(), dec("5")},
        {"BM_GHS", "ZHQK", dec("1.23456"), dec("2")},
        {"BM_GHS", "DZ", QString(""), QString("x")},
        {"BM_YG", "SR", withMs, QDateTime(QDate(2026, 3, 5), QTime(8, 0))},
        {"BM_YG", "SRBZ", QDate(2026, 3, 4), QDate(2026, 3, 6)},
    };
    // Each case gets its own code, N1 to N5, so the cases never meet in the shared tables.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const QString code = QStringLiteral("N%1").arg(++n);
        RecordSet list(*env.db);
        // The filter on the new code opens an empty list, so appendRow gives row 0.
        list.open(c.table, QStringLiteral("select * from %1 where bm = ?").arg(c.table), {code});
        const int row = list.appendRow();
        list.setValue(row, u"BM", code);
        // A null first value is never set, so the insert leaves that column to the table.
        if (!c.first.isNull())
            list.setValue(row, QString::fromLatin1(c.column), c.first);
        // The second save changes the same column again. It must not be refused, which holds only
        // if the value this list kept after the first save equals what the database stored.
        list.save();
        list.setValue(row, QString::fromLatin1(c.column), c.second);
        EXPECT_NO_THROW(list.save());
        RecordSet stored(*env.db);
        stored.open(c.table, QStringLiteral("select * from %1 where bm = ?").arg(c.table), {code});
        ASSERT_EQ(stored.rowCount(), 1);
        // A freshly opened set must show the same text as the list that wrote the value.
        EXPECT_EQ(stored.text(0, QString::fromLatin1(c.column)), list.text(row, QString::fromLatin1(c.column)));
    }
}

TEST_P(RecordSetTest, SettingTheSameValueBackLeavesRowUnchanged)
{
    // Changing MC and then setting it back to the value read must leave the row Unchanged.
    rs->setValue(1, u"MC", "x");
    rs->setValue(1, u"MC", QString::fromUtf8("乙"));
    EXPECT_EQ(rs->state(1), RowState::Unchanged);
    // 0.00 against the stored 0 compares by value, so the row stays Unchanged.
    rs->setValue(1, u"LJJE", dec("0.00"));
    EXPECT_EQ(rs->state(1), RowState::Unchanged);
}

TEST_P(RecordSetTest, CancelRestoresRowsAsRead)
{
    rs->setValue(0, u"MC", "x");
    rs->deleteRow(1);
    rs->appendRow();
    // Cancelling removes the appended row, restores the deleted one and reverts the change of MC.
    rs->cancelUpdates();
    EXPECT_EQ(rs->rowCount(), 3);
    EXPECT_FALSE(rs->hasPendingChanges());
    // locate returns the row index; the column name here is in lower case.
    EXPECT_EQ(rs->text(rs->locate(u"bm", "001"), u"MC"), QString::fromUtf8("甲"));
}

TEST_P(RecordSetTest, ImmediatePostingWritesOneRowAndDeletesAtOnce)
{
    rs->setValue(2, u"MC", "posted");
    // postRow writes this one row at once and returns it to Unchanged.
    rs->postRow(2);
    EXPECT_EQ(rs->state(2), RowState::Unchanged);
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '003'").toString(), "posted");
    rs->deleteRow(0);
    // postDeletes writes pending deletes without touching other pending edits.
    rs->postDeletes();
    EXPECT_EQ(codes(), (QStringList{"002", "003"}));
}

TEST_P(RecordSetTest, ImmediateDeletesAreAllOrNone)
{
    // The second delete fails on the server side; the first must not stay deleted.
    if (GetParam() == Backend::PostgreSQL) {
        // On PostgreSQL the trigger needs a plpgsql function that raises for code 003.
        env.db->execScript({"CREATE FUNCTION keep_003() RETURNS trigger AS $$ BEGIN "
                            "IF OLD.BM = '003' THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$ "
                            "LANGUAGE plpgsql",
                            "CREATE TRIGGER keep_003 BEFORE DELETE ON BM_GHS FOR EACH ROW EXECUTE FUNCTION keep_003()"});
    } else {
        // SQLite's trigger aborts through its WHEN clause.
        env.db->execScript({"CREATE TRIGGER keep_003 BEFORE DELETE ON BM_GHS WHEN OLD.BM = '003' "
                            "BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    }
    rs->deleteRow(0);
    // After row 0 is deleted, the rows after it move up, so index 1 now holds 003.
    rs->deleteRow(1);  // 003
    // The failure on 003 must also undo the delete of 001, and no transaction stays open.
    EXPECT_THROW(rs->postDeletes(), DbError);
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(codes(), (QStringList{"001", "002", "003"}));
    EXPECT_TRUE(rs->hasPendingChanges());

    // PostgreSQL's DROP TRIGGER needs the table named; SQLite's does not.
    env.db->execScript({"DROP TRIGGER keep_003" + QString(GetParam() == Backend::PostgreSQL ? " ON BM_GHS" : "")});
    rs->postDeletes();
    // With the trigger gone, both pending deletes are written: 001 and 003.
    EXPECT_EQ(codes(), (QStringList{"002"}));
    EXPECT_FALSE(rs->hasPendingChanges());
}

TEST_P(RecordSetTest, ChangedColumnIsAskedOfAColumnThatExists)
{
    rs->setValue(0, u"MC", "x");
    EXPECT_TRUE(rs->isColumnChanged(0, rs->columnIndex(u"MC")));
    EXPECT_FALSE(rs->isColumnChanged(0, rs->columnIndex(u"BM")));
    // Both ends of the range are checked. Index columnCount and index -1 each throw
    // std::out_of_range.
    EXPECT_THROW(rs->isColumnChanged(0, rs->columnCount()), std::out_of_range);
    EXPECT_THROW(rs->isColumnChanged(0, -1), std::out_of_range);
}

TEST_P(RecordSetTest, LocateIgnoresCaseAndSumsAreExact)
{
    rs->setValue(0, u"LJJE", dec("0.1"));
    rs->setValue(1, u"LJJE", dec("0.2"));
    // The sum is exact decimal arithmetic, 0.1 + 0.2 + 0 = 0.3, and the column name is matched in
    // lower case.
    EXPECT_EQ(rs->sum(u"ljje"), Decimal::fromString(u"0.3"));
    // The code is changed outside rs, and requery picks it up. "ab1" orders after 001 and 002, at
    // index 2.
    env.db->execute("UPDATE BM_GHS SET BM = 'ab1' WHERE BM = '003'");
    rs->requery();
    EXPECT_EQ(rs->locate(u"bm", "AB1"), 2);
    // A code that is not found gives -1.
    EXPECT_EQ(rs->locate(u"bm", "zz"), -1);
}

// Texts sort as QString compares them without case (ASCII or not, mixed), nulls first, equal
// values in the order held, both ways; numbers by value.
TEST_P(RecordSetTest, SortedRowsFollowTheComparisonWithoutCaseAndKeepTiesInPlace)
{
    // Removes the fixture rows, so only the 24 rows below are sorted.
    env.db->execute("DELETE FROM BM_GHS");
    // The rows mix nulls, an empty text, case variants, non-ASCII letters and repeated values, so
    // stability shows in the result.
    const std::vector<std::pair<QString, QVariant>> rows = {
        {"01", "b"},   {"02", "ABC"}, {"03", QVariant()}, {"04", "abc"},  {"05", "Ä"},  {"06", "甲"},
        {"07", "a"},   {"08", "ä"},   {"09", "Z9"},       {"10", "z10"},  {"11", ""},   {"12", "ab"},
        {"13", "乙b"}, {"14", "乙B"}, {"15", QVariant()}, {"16", "b"},  {"17", "B"},  {"18", "abc"},
        {"19", "Ab"},  {"20", "甲"},  {"21", "a"},        {"22", "ä"},    {"23", "AB"}, {"24", "b"}};
    // LJJE is the code read as a number, 01 to 24. The last sort therefore puts 24 first and 01
    // last.
    for (const auto& [bm, mc] : rows)
        env.db->execute("INSERT INTO BM_GHS (BM, MC, LJJE) VALUES (?, ?, ?)", {bm, mc, dec(bm.toLatin1().constData())});
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(int(order));
        // Reopening in BM order before each pass makes ties start from that order in both
        // directions.
        rs->open("bm_ghs", "select * from bm_ghs order by bm");
        rs->sortRows(u"MC", order);
        // The expected order: the same comparison, stable, on the values as read.
        std::vector<std::pair<QString, QVariant>> expected = rows;
        // A null sorts before everything, the empty text included. Two nulls count as equal.
        auto less = [](const QVariant& x, const QVariant& y) {
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            // Descending swaps the arguments instead of reversing the result, so equal values keep
            // their read order either way.
            return order == Qt::AscendingOrder ? less(a.second, b.second) : less(b.second, a.second);
        });
        QStringList got, want;
        for (int r = 0; r < rs->rowCount(); ++r)
            got << rs->text(r, u"BM");
        for (const auto& e : expected)
            want << e.first;
        EXPECT_EQ(got, want);
    }
    rs->sortRows(u"LJJE", Qt::DescendingOrder);
    EXPECT_EQ(rs->text(0, u"BM"), "24");
    EXPECT_EQ(rs->text(23, u"BM"), "01");
}

TEST_P(RecordSetTest, ComputedNumbersShowWithTheColumnsDecimals)
{
    // A sum is outside the schema: a double in SQLite (0.1 + 0.2 = 0.30000000000000004), exact
    // text in PostgreSQL.
    env.db->execute("UPDATE BM_GHS SET LJJE = ? WHERE BM = '001'", {dec("0.1")});
    env.db->execute("UPDATE BM_GHS SET LJJE = ? WHERE BM = '002'", {dec("0.2")});
    // TOTAL and N are computed, so the schema gives them no type or scale.
    rs->open("BM_GHS", "SELECT SUM(LJJE) AS TOTAL, COUNT(*) AS N FROM BM_GHS");
    RecordSetModel m(rs.get());
    ColumnFormat f;
    f.decimals = 2;
    // With two decimals set, TOTAL shows as 0.30 even where SQLite returns the double
    // 0.30000000000000004.
    m.setFormat(u"TOTAL", f);
    const QModelIndex total = m.index(0, rs->columnIndex(u"TOTAL"));
    EXPECT_EQ(m.data(total).toString(), "0.30");
    // Numbers are aligned right and centred vertically.
    EXPECT_EQ(m.data(total, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    // A column with no format set shows the count as plain 3.
    EXPECT_EQ(m.data(m.index(0, rs->columnIndex(u"N"))).toString(), "3");
    // columnSum is rounded to two places before the comparison.
    EXPECT_EQ(m.columnSum(rs->columnIndex(u"TOTAL")).rounded(2), Decimal::fromString(u"0.3"));
}

TEST_P(RecordSetTest, ColumnsOfAJoinedTableAreTypedAndNeverWritten)
{
    env.db->execScript(createStatements(*findTable(u"BM_KH"), env.db->dialect()));
    env.db->execute("INSERT INTO BM_KH (BM, MC, ZHYE) VALUES ('001', 'k', ?)", {dec("0.1")});
    // Naming BM_KH lets columns of the joined table take their types from that table's definition.
    rs->setExtraTables({"BM_KH"});
    rs->open("BM_GHS", "SELECT G.BM, G.MC, K.ZHYE, K.ZHYE + K.ZHYE AS TWICE FROM BM_GHS G "
                       "JOIN BM_KH K ON K.BM = G.BM");
    ASSERT_EQ(rs->rowCount(), 1);
    // Read as an exact decimal of the member table's scale, not as SQLite's double.
    EXPECT_EQ(rs->value(0, u"ZHYE").metaType().id(), qMetaTypeId<Decimal>());
    EXPECT_EQ(rs->decimal(0, u"ZHYE"), Decimal::fromString(u"0.1"));
    ASSERT_NE(rs->columnDef(rs->columnIndex(u"ZHYE")), nullptr);
    // TWICE is an expression, so it has no column definition.
    EXPECT_EQ(rs->columnDef(rs->columnIndex(u"TWICE")), nullptr);

    rs->setValue(0, u"MC", "new");
    rs->setValue(0, u"ZHYE", dec("5"));
    rs->save();  // BM_GHS has no ZHYE: a write of it would fail
    EXPECT_EQ(env.db->scalar("SELECT MC FROM BM_GHS WHERE BM = '001'").toString(), "new");
    // ZHYE in BM_KH keeps 0.1. The save writes only BM_GHS columns, even though ZHYE was edited in
    // the list.
    EXPECT_EQ(Decimal::fromVariant(env.db->scalar("SELECT ZHYE FROM BM_KH WHERE BM = '001'"), 2),
              Decimal::fromString(u"0.1"));
}

// Each test above runs once per backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, RecordSetTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

// The filter searches BM and MC, ignores case, filters in memory, and takes % and _ literally.
TEST(RecordSetModelTest, ContainsFilterIsInMemoryAndLiteral)
{
    auto env = test::openBackend(Backend::SQLite);
    env.db->execScript(createStatements(*findTable(u"BM_GHS"), env.db->dialect()));
    env.db->execute("INSERT INTO BM_GHS (BM, MC, LJJE) VALUES ('A01', 'Apple', 1), ('B02', '50%off', 2), ('C03', 'x_y', 4)");
    RecordSet rs(*env.db);
    rs.open("BM_GHS", "SELECT * FROM BM_GHS ORDER BY BM");
    RecordSetModel m(&rs);

    struct Case {
        const char* text;
        int rows;
        const char* sum;
    } cases[] = {{"", 3, "7"}, {"a", 1, "1"}, {"0", 3, "7"}, {"OFF", 1, "2"}, {"%", 1, "2"}, {"_", 1, "4"}, {"zzz", 0, "0"}};
    const int ljje = rs.columnIndex(u"LJJE");
    for (const Case& c : cases) {
        m.setContainsFilter({"BM", "MC"}, QString::fromLatin1(c.text));
        EXPECT_EQ(m.rowCount(), c.rows) << c.text;
        EXPECT_EQ(m.columnSum(ljje), Decimal::fromString(QString::fromLatin1(c.sum))) << c.text;
    }
    m.setContainsFilter({"BM", "MC"}, "b0");
    ASSERT_EQ(m.rowCount(), 1);
    // The single filtered row maps back to row 1 of the record set.
    EXPECT_EQ(m.sourceRow(0), 1);
    // Editing through the filtered model writes to the record set's row 1.
    EXPECT_TRUE(m.setData(m.index(0, rs.columnIndex(u"MC")), "edited"));
    EXPECT_EQ(rs.text(1, u"MC"), "edited");
}

TEST(RecordSetModelTest, AFailedOpenKeepsTheRowsAndTheModelBalanced)
{
    auto env = test::openBackend(Backend::SQLite);
    env.db->execScript(createStatements(*findTable(u"BM_GHS"), env.db->dialect()));
    env.db->execute("INSERT INTO BM_GHS (BM, MC, LJJE) VALUES ('A01', 'Apple', 1), ('B02', 'Pear', 2)");
    RecordSet rs(*env.db);
    rs.open("BM_GHS", "SELECT * FROM BM_GHS ORDER BY BM");
    RecordSetModel m(&rs);
    int resetsBegun = 0;
    int resetsEnded = 0;
    QObject::connect(&m, &QAbstractItemModel::modelAboutToBeReset, [&] { ++resetsBegun; });
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resetsEnded; });

    // SQLite keeps text that is not a number as it is, even in a NUMERIC column.
    env.db->execute("INSERT INTO BM_GHS (BM, MC, LJJE) VALUES ('A00', 'Plum', '12元')");
    // '12元' cannot be read as a number, so requery throws.
    EXPECT_ANY_THROW(rs.requery());
    // Even though requery failed, every model reset that began also ended.
    EXPECT_EQ(resetsBegun, resetsEnded);
    // The record set keeps the two rows and the sum it had before the failed requery.
    EXPECT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(rs.text(1, u"MC"), "Pear");
    EXPECT_EQ(rs.sum(u"LJJE"), Decimal(3));

    // Once the value is a number, requery succeeds and the model shows three rows.
    env.db->execute("UPDATE BM_GHS SET LJJE = 4 WHERE BM = 'A00'");
    rs.requery();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(resetsBegun, resetsEnded);
}

TEST(RecordSetModelTest, NullFlagsShowUntickedAndTickToBooleans)
{
    auto env = test::openBackend(Backend::SQLite);
    env.db->execScript(createStatements(*findTable(u"BM_SP"), env.db->dialect()));
    env.db->execute("INSERT INTO BM_SP (BM, MC) VALUES ('001', 'Apple')");
    RecordSet rs(*env.db);
    RecordSetModel m(&rs);
    ColumnFormat f;
    f.title = "名称";
    // A format set by name before open is kept, and format() finds it in lower case.
    m.setFormat(u"MC", f);  // before the record set is open
    EXPECT_EQ(m.format(u"mc").title, "名称");
    rs.open("BM_SP", "SELECT * FROM BM_SP");
    const QModelIndex tdz = m.index(0, rs.columnIndex(u"TDZ"));
    EXPECT_TRUE(rs.value(0, u"TDZ").isNull());
    // A null TDZ shows as unchecked, and the cell can be ticked.
    EXPECT_EQ(m.data(tdz, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(m.flags(tdz) & Qt::ItemIsUserCheckable);
    // Ticking the cell stores the boolean true in the record set.
    EXPECT_TRUE(m.setData(tdz, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(rs.value(0, u"TDZ"), QVariant(true));
    EXPECT_EQ(m.data(tdz, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The header shows the title from the format.
    EXPECT_EQ(m.headerData(rs.columnIndex(u"MC"), Qt::Horizontal).toString(), "名称");
}

// The server connection drops in the middle of a save (the backend ends itself on the second
// row, once): nothing is written, every row stays pending, and the same save then succeeds.
TEST(RecordSetConnection, ASaveCutHalfWayKeepsItsRowsForTheNextPress)
{
    // Runs only when a PostgreSQL server is available.
    LANXU_REQUIRE_SERVER();
    test::BackendDb env = test::openBackend(Backend::PostgreSQL);
    env.db->execute("CREATE EXTENSION IF NOT EXISTS citext");
    env.db->execScript(createStatements(*findTable(u"BM_GHS"), env.db->dialect()));
    // The sequence ensures the trigger ends the session only on the first insert of 002. The retry
    // then passes through.
    env.db->execScript({"CREATE SEQUENCE cuts",
                        "CREATE FUNCTION cut_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.BM = '002' AND nextval('cuts') = 1 THEN "
                        "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$",
                        "CREATE TRIGGER cut BEFORE INSERT ON BM_GHS FOR EACH ROW EXECUTE FUNCTION cut_once()"});
    RecordSet rs(*env.db);
    rs.open("BM_GHS", "SELECT * FROM BM_GHS ORDER BY BM");
    for (const char* bm : {"001", "002"}) {
        const int r = rs.appendRow();
        rs.setValue(r, u"BM", bm);
        rs.setValue(r, u"MC", QStringLiteral("商行") + bm);
    }
    EXPECT_THROW(rs.save(), DbError);
    // The count is checked through a new connection.
    auto other = env.connectAgain();
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM BM_GHS").toInt(), 0);
    EXPECT_TRUE(rs.hasPendingChanges());

    // The same pending rows are saved again through the same RecordSet and connection.
    rs.save();
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM BM_GHS").toInt(), 2);
}
