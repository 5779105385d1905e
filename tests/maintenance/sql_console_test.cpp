// The SQL console's runs on both databases: results as text, one statement per run, and the
// connection left as it was found.

#include "maintenance/sql_console.h"
#include "base/passwords.h"
#include "support/backend_fixture.h"

namespace lanxu::test {
namespace {

using maintenance::ConsoleKind;
using maintenance::runConsoleInput;

class SqlConsoleTest : public BackendTest {
protected:
    // After a run the connection holds no transaction: another connection writes at once.
    void expectConnectionFree(const char* input)
    {
        // The UPDATE from a second connection waits or fails if the console left a transaction or
        // lock on db(). The next line puts DZ back, so every call starts alike.
        EXPECT_FALSE(db().inTransaction()) << input;
        auto other = connect();
        other->execute("UPDATE BM_CK SET DZ = ? WHERE BM = ?", {"x", "01"});
        db().execute("UPDATE BM_CK SET DZ = NULL WHERE BM = ?", {"01"});
    }
    // Warehouse 01 starts named 总仓库, and the checks below compare against that name after each
    // refused input.
    QString warehouseName() { return db().scalar("SELECT MC FROM BM_CK WHERE BM = '01'").toString(); }
};

TEST_P(SqlConsoleTest, ExpressionsQueriesAndCommandsGiveTheirText)
{
    // An expression gives the input line, then its value after '=', and no message.
    auto run = runConsoleInput(db(), "1+1");
    EXPECT_EQ(run.lines, (QStringList{"1+1", "=2"}));
    EXPECT_TRUE(run.message.isEmpty());

    // A query gives a title line, a rule of '=' exactly as wide, then one line per row: three
    // lines for the one warehouse.
    run = runConsoleInput(db(), "select bm, mc from bm_ck");
    ASSERT_EQ(run.lines.size(), 3);
    run.lines[0] = run.lines[0].toLower();  // titles as the engine names them
    EXPECT_TRUE(run.lines[0].startsWith("bm "));
    EXPECT_TRUE(run.lines[0].contains(" mc "));
    EXPECT_EQ(run.lines[1], QString(run.lines[0].size(), '='));
    EXPECT_TRUE(run.lines[2].startsWith("01 "));
    EXPECT_TRUE(run.lines[2].contains(QStringLiteral("总仓库")));
    // Padded to the declared length (50) plus one.
    EXPECT_EQ(run.lines[0].indexOf(" mc"), 50);
    // The value column lines up with its title: " mc" found at 50 puts mc at 51, where the row's
    // name also starts.
    EXPECT_EQ(run.lines[2].indexOf(QStringLiteral("总仓库")), 51);

    run = runConsoleInput(db(), "select * from bm_ck where 1=0");
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_EQ(run.message, QStringLiteral("无符合条件的数据！"));

    // A command that matched no row still reports success and lists nothing.
    run = runConsoleInput(db(), "update bm_ck set mc='X' where bm='none'");
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_EQ(run.message, QStringLiteral("操作成功！"));

    // A trailing ';' followed by a line comment still counts as one statement, and that statement
    // runs.
    run = runConsoleInput(db(), "update bm_ck set mc='X' where bm='01';  -- rename");
    EXPECT_EQ(run.message, QStringLiteral("操作成功！"));
    EXPECT_EQ(warehouseName(), "X");

    // A misspelt keyword, an unknown table and a create statement all give the same error, and
    // each must leave the connection free.
    for (const char* wrong : {"selct * from bm_ck", "select * from no_such_table", "create table t (a int)"}) {
        run = runConsoleInput(db(), wrong);
        EXPECT_TRUE(run.lines.isEmpty()) << wrong;
        EXPECT_EQ(run.message, QStringLiteral("命令有误！")) << wrong;
        expectConnectionFree(wrong);
    }
    EXPECT_TRUE(runConsoleInput(db(), "").message.isEmpty());
}

TEST_P(SqlConsoleTest, OnlyOneStatementRunsAndNothingStaysOpen)
{
    const int goods = 3;
    for (int i = 0; i < goods; ++i)
        db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {QString::number(i), "g"});
    // Each input does one of three things: hides a second statement after an unquoted ';',
    // controls a transaction, or inserts a warehouse code 01 that already exists. The ';' sits
    // past a block comment, an E'' escaped quote or a $q$ quote, which a simple splitter would
    // misread. None of these may change data.
    const char* refused[] = {
        "update bm_ck set mc='Y'; delete from bm_sp",
        "update bm_ck set mc='Y' /* ; */; delete from bm_sp",
        "update bm_ck set mc=E'\\''; delete from bm_sp; --'",
        "update bm_ck set mc=$q$;$q$; delete from bm_sp",
        "begin -- update",
        "BEGIN; update bm_ck set mc='Y'",
        "commit",
        "rollback; select 1",
        "savepoint a; update bm_ck set mc='Y'",
        "insert into bm_ck (bm, mc) values ('01', 'x')",
    };
    for (const char* input : refused) {
        const auto run = runConsoleInput(db(), input);
        EXPECT_EQ(run.message, QStringLiteral("命令有误！")) << input;
        EXPECT_EQ(warehouseName(), QStringLiteral("总仓库")) << input;
        // Three goods rows were added above; any other count means the appended delete ran.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP").toInt(), goods) << input;
        expectConnectionFree(input);
    }
    // A quoted ";" is part of the one statement.
    EXPECT_EQ(runConsoleInput(db(), "update bm_ck set mc='a;b' where bm='01'").message, QStringLiteral("操作成功！"));
    EXPECT_EQ(warehouseName(), "a;b");
    expectConnectionFree("quoted");
}

TEST_P(SqlConsoleTest, ReadsAreRolledBackAndNeverWrite)
{
    // SELECT INTO would create BM_COPY. The console refuses it, and reading BM_COPY then throws
    // because no such table was made.
    const auto run = runConsoleInput(db(), "select * into bm_copy from bm_ck");
    EXPECT_EQ(run.message, QStringLiteral("命令有误！"));
    EXPECT_THROW(db().scalar("SELECT COUNT(*) FROM BM_COPY"), db::DbError);
    expectConnectionFree("select into");
    // A query holds no write lock while it runs and leaves the connection writable afterwards.
    EXPECT_EQ(runConsoleInput(db(), "select count(*) as n from bm_ck").lines.size(), 3);
    db().execute("UPDATE BM_CK SET MC = ? WHERE BM = ?", {"after", "01"});
    EXPECT_EQ(warehouseName(), "after");
}

TEST_P(SqlConsoleTest, ListingStopsAtTheLimitAndHidesPasswords)
{
    {
        // One transaction holds the 1001 inserts. The codes are zero-padded to five digits, so
        // ordering by text runs from 00000 to 01000.
        db::Transaction tx(db());
        for (int i = 0; i < maintenance::ConsoleRowLimit + 1; ++i)
            db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {QString("%1").arg(i, 5, 10, QChar('0')), "g"});
        tx.commit();
    }
    auto run = runConsoleInput(db(), "select bm from bm_sp order by bm");
    // The title and rule, then 1000 rows ending at 00999, then the notice line; row 01000 is cut.
    ASSERT_EQ(run.lines.size(), 2 + maintenance::ConsoleRowLimit + 1);
    EXPECT_TRUE(run.lines[2 + maintenance::ConsoleRowLimit - 1].startsWith("00999"));
    EXPECT_EQ(run.lines.last(), QStringLiteral("（仅显示前1000行）"));

    // MM holds a plain password and QX1 a hash of one. Both columns are masked, so exactly two
    // masks show, and neither value appears, nor the hash's first 20 characters.
    const QString hash = security::hashPassword("secret");
    db().execute("INSERT INTO BM_YG (BM, MC, MM, QX1) VALUES (?, ?, ?, ?)", {"001", "a", "plain", hash});
    run = runConsoleInput(db(), "select bm, mm, qx1 from bm_yg where bm='001'");
    ASSERT_EQ(run.lines.size(), 3);
    EXPECT_TRUE(run.lines[2].contains("******"));
    EXPECT_FALSE(run.lines[2].contains("plain"));
    EXPECT_FALSE(run.lines[2].contains(hash.left(20)));
    EXPECT_EQ(run.lines[2].count("******"), 2);
}

TEST(SqlConsoleClassification, KeywordsAnywhereDecideTheKind)
{
    using maintenance::classifyConsoleInput;
    EXPECT_EQ(classifyConsoleInput("1+1"), ConsoleKind::Expression);
    EXPECT_EQ(classifyConsoleInput("drop table bm_ck"), ConsoleKind::Expression);
    EXPECT_EQ(classifyConsoleInput("Select 1"), ConsoleKind::Query);
    // The text contains update inside updated, so this select counts as a Command: the kind comes
    // from keywords found anywhere, and drop, which matches none, falls back to Expression.
    EXPECT_EQ(classifyConsoleInput("select updated from t"), ConsoleKind::Command);
    EXPECT_EQ(classifyConsoleInput("delete from t"), ConsoleKind::Command);
    // singleStatement drops one trailing ';' and the spaces around it, and keeps a quoted ';' or
    // one inside a line comment. Two statements, or a leading End after a block comment, give an
    // empty result.
    EXPECT_EQ(maintenance::singleStatement("select 1; "), "select 1");
    EXPECT_EQ(maintenance::singleStatement("select ';' -- ;\n"), "select ';' -- ;\n");
    EXPECT_TRUE(maintenance::singleStatement("select 1; select 2").isEmpty());
    EXPECT_TRUE(maintenance::singleStatement("  /* x */ End").isEmpty());
    // ending contains end but is not that word, so the statement is kept.
    EXPECT_EQ(maintenance::singleStatement("select 1 as ending"), "select 1 as ending");
}

LANXU_BACKENDS(SqlConsoleTest);

}  // namespace
}  // namespace lanxu::test
