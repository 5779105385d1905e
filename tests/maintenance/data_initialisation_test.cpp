// The initialisation of the data, on both databases: a shop with a row in every table.

#include "maintenance/data_initialisation.h"
#include "db/movement_ledger.h"
#include "db/schema.h"
#include "services/stock_posting.h"
#include "support/backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <chrono>
#include <thread>

namespace lanxu::test {
namespace {

using maintenance::InitialisationKind;

// The text shown second after a documents run succeeds; the tests compare it with
// ui.texts().value(1), the first text being the confirmation question.
const QString DocumentsDone = QStringLiteral("帐套初始化成功！");
const QString EverythingDone = QStringLiteral("帐套初始化！");

// Runs once per backend (GetParam() is Backend::SQLite or Backend::PostgreSQL), on a database that
// SetUp fills with one row per table, so a run's effect shows as which table counts changed.
class DataInitialisationTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the base fixture has skipped the test, no rows are written and 'before' stays
        // empty.
        if (IsSkipped())
            return;
        // One row in every table (the company record has its row already).
        for (const db::TableDef& table : db::tables()) {
            if (table.name == QLatin1String("BM_GSXX"))
                continue;
            // Builds one INSERT naming every column with a '?' each. For a table of a Text column
            // of length 1 and a Decimal column this gives "INSERT INTO X (A,B) VALUES (?,?)" with
            // "T" and 3.
            QStringList columns, marks;
            QVariantList values;
            for (const db::ColumnDef& c : table.columns) {
                columns << c.name;
                marks << QStringLiteral("?");
                values << sample(c);
            }
            db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.name, columns.join(','), marks.join(',')),
                         values);
        }
        // Member "1001" with a level and all six totals.
        db().execute("INSERT INTO BM_KH (BM, MC, JB, ZHYE, ZHQK, ZJF, SYJF, DXJF, LJXF, ZK) VALUES "
                     "('1001', 'm', '01', ?, ?, ?, ?, ?, ?, ?)",
                     {dec("5"), dec("6"), dec("7"), dec("8"), dec("9"), dec("10"), dec("0.9")});
        // Taken after member "1001" is added, so BM_KH counts two rows here and changed() compares
        // against the whole seeded state.
        before = counts();
    }

    // One value per column type that the column accepts. Text is "T1" cut to the column's length,
    // e.g. length 1 gives "T"; a length of 0 or less keeps both characters. That is why the
    // supplier row has code 'T1' in the tests below.
    static QVariant sample(const db::ColumnDef& c)
    {
        switch (c.type) {
        case db::ColumnType::Text:
            return QStringLiteral("T1").left(c.length > 0 ? c.length : 2);
        case db::ColumnType::Decimal:
            return dec("3");
        case db::ColumnType::Integer:
        case db::ColumnType::SmallInt:
            return 1;
        case db::ColumnType::Boolean:
            return true;
        case db::ColumnType::DateTime:
            return QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        }
        // Reached only for a type the switch does not name; the column then gets a null value.
        return {};
    }

    // One COUNT(*) per table of db::tables(), keyed by name. QMap keeps the keys sorted, so
    // changed() returns names in sorted order, which the tests match by sorting their expected
    // lists.
    QMap<QString, int> counts()
    {
        QMap<QString, int> out;
        for (const db::TableDef& t : db::tables())
            out[t.name] = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toInt();
        return out;
    }
    // The column name is pasted into the SQL and the member code is bound; a missing row gives
    // whatever Decimal::fromVariant makes of a null result.
    Decimal member(const char* code, const char* column)
    {
        return Decimal::fromVariant(
            db().scalar(QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = ?").arg(QLatin1String(column)), {code}));
    }
    QString text(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toString(); }
    // Files only, from the program folder's "backup"; the list is empty while that folder does not
    // exist.
    QStringList backups() const { return QDir(folder.file("backup")).entryList(QDir::Files); }
    // Queues a single answer for the confirmation question and returns the command's own result,
    // so Answer::No shows the question and then stops the run.
    bool run(InitialisationKind kind, Answer answer = Answer::Yes)
    {
        ui.answers = {answer};
        return maintenance::runInitialisationCommand(db(), kind);
    }
    // The tables whose count changed.
    QStringList changed()
    {
        // A table missing from 'before' reads as 0 through value(), so any such table shows as
        // changed once it has rows.
        QStringList out;
        const QMap<QString, int> now = counts();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (before.value(it.key()) != it.value())
                out << it.key();
        return out;
    }

    TempProgramFolder folder;
    QMap<QString, int> before;
};

TEST_P(DataInitialisationTest, TheDocumentRunEmptiesDocumentsAndStockAndZeroesTheMembersAndSuppliersTotals)
{
    // Non-zero supplier totals, so that their zeroing by the documents run can be seen.
    db().execute("UPDATE BM_GHS SET LJJE = ?, ZHQK = ? WHERE BM = 'T1'", {dec("464.20"), dec("164.20")});
    ASSERT_TRUE(run(InitialisationKind::Documents));
    // Two texts: the confirmation question, then the success message.
    EXPECT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts().value(1), DocumentsDone);
    EXPECT_EQ(ui.last()->caption, QStringLiteral("提示："));

    QStringList emptied = maintenance::documentTables();
    EXPECT_EQ(emptied.size(), 25);
    EXPECT_TRUE(emptied.contains("DBD_ZB"));
    EXPECT_TRUE(emptied.contains("DBD_MX"));
    EXPECT_TRUE(emptied.contains("JCD_ZB"));
    EXPECT_TRUE(emptied.contains("KC_JXCMX"));
    EXPECT_TRUE(emptied.contains("KC_JXCHZ"));
    // The queue is not one of the document tables yet loses its seeded row, so it is added before
    // comparing.
    emptied << "KC_JXCDL";  // the ledger's queue, emptied by its fill
    emptied.sort();
    // Equality with the whole sorted list also proves that no other table lost or gained rows.
    EXPECT_EQ(changed(), emptied);
    for (const QString& table : emptied)
        EXPECT_EQ(counts().value(table), 0) << table.toStdString();

    // The member's level and discount survive; only the six totals are zeroed.
    EXPECT_EQ(text("SELECT JB FROM BM_KH WHERE BM = '1001'"), "01");
    EXPECT_EQ(member("1001", "ZK"), Decimal::fromString(u"0.9"));
    for (const char* total : {"ZHYE", "ZHQK", "ZJF", "SYJF", "DXJF", "LJXF"})
        EXPECT_EQ(member("1001", total), Decimal(0)) << total;
    // The purchases and the debt to a supplier go with the purchase documents, and the question
    // says so.
    EXPECT_EQ(text("SELECT MC FROM BM_GHS WHERE BM = 'T1'"), "T1");
    for (const char* total : {"LJJE", "ZHQK"})
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("SELECT %1 FROM BM_GHS WHERE BM = 'T1'").arg(total))),
                  Decimal(0))
            << total;
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("全部供货商的累计金额和欠款"))) << ui.shown[0].text.toStdString();

    // On SQLite the run copies the database file into "backup" before deleting; the copy still
    // holds the seeded sale and the member balance of 5.
    if (GetParam() == Backend::SQLite) {
        // The copy taken first holds the documents.
        ASSERT_EQ(backups().size(), 1);
        auto copy = db::Database::openSqlite(folder.file("backup/") + backups()[0]);
        EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM XSD_ZB").toInt(), 1);
        EXPECT_EQ(copy->scalar("SELECT ZHYE FROM BM_KH WHERE BM = '1001'").toInt(), 5);
    } else {
        // On the server no file is copied, and the question says so instead.
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("服务器端备份")));
        EXPECT_TRUE(backups().isEmpty());
    }
}

// Transfers go with the stock they moved: no transfer is left whose cancellation would move
// stock the run removed, and the ledger and its queue stand for what is left.
TEST_P(DataInitialisationTest, TransfersGoWithTheStockTheyMoved)
{
    // Five of G5 in warehouse 01, worth 37 at 7.4 each, ready to be transferred.
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, JCSL) VALUES ('01', 'G5', ' ', ?, ?, ?, 0)",
                 {dec("5"), dec("37"), dec("7.4")});
    // Transfer B9 from warehouse 01 to 02, saved but not approved ('F'), so that approving it
    // moves the stock.
    db().execute("INSERT INTO DBD_ZB (ID, RQ, CKBM, DRCKBM, SH) VALUES ('B9', ?, '01', '02', 'F')", {QDate(2024, 3, 2)});
    db().execute("INSERT INTO DBD_MX (ID, DJXH, SPBM, SCPH, SL) VALUES ('B9', 1, 'G5', ' ', ?)", {dec("5")});
    auto post = [&](PostingOperation op) {
        return postDocument(db(), "000", *findPostingKind(u"DBD"), "B9", op, PostingSettings{});
    };
    // Approval moves all 5 into warehouse 02, which the next line checks.
    ASSERT_TRUE(post(PostingOperation::Approve).posted());
    ASSERT_EQ(text("SELECT KCSL FROM KC_KCDTB WHERE CKBM = '02' AND SPBM = 'G5'").toDouble(), 5.0);
    // A transfer written past the postings is queued for the ledger.
    db().execute("INSERT INTO DBD_ZB (ID, RQ, CKBM, DRCKBM, SH) VALUES ('B8', ?, '01', '02', 'T')", {QDate(2024, 3, 3)});
    db().execute("INSERT INTO DBD_MX (ID, DJXH, SPBM, SCPH, SL) VALUES ('B8', 1, 'G5', ' ', ?)", {dec("2")});

    // Both kinds run in turn; the second starts from tables the first has already emptied and must
    // still leave the ledger in agreement.
    for (const InitialisationKind kind : {InitialisationKind::Documents, InitialisationKind::Everything}) {
        ASSERT_TRUE(run(kind));
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("调拨单"))) << ui.shown[0].text.toStdString();
        for (const char* table : {"DBD_ZB", "DBD_MX", "KC_KCDTB", "KC_JXCMX", "KC_JXCHZ", "KC_JXCDL"})
            EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), "0") << table;
        // With B9 removed, cancelling it is refused as an unsaved document and puts no stock back.
        const PostingResult cancel = post(PostingOperation::Cancel);
        EXPECT_FALSE(cancel.posted());
        EXPECT_EQ(cancel.reason, QStringLiteral("当前单据尚未保存！"));
        EXPECT_EQ(text("SELECT COUNT(*) FROM KC_KCDTB"), "0");
        EXPECT_TRUE(db::movementLedgerDifferences(db()).empty());
    }
}

// Goods on deposit go with the stock rows that held them: the register is emptied with the
// documents, and no withdrawal can follow a deposit the run removed.
TEST_P(DataInitialisationTest, DepositsGoWithTheStockThatHeldThem)
{
    // Deposit scenario: 5 of G5 in warehouse 01 worth 50, and sales written directly with a mode
    // stored in MS.
    const QDate day(2024, 3, 5);
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, JCSL) VALUES ('01', 'G5', ' ', ?, ?, ?, 0)",
                 {dec("5"), dec("50"), dec("10")});
    auto addSale = [&](const char* id, int mode, const char* remark) {
        db().execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, QK, HK, JF, SH, CKBM, MS, SS_CZ) "
                     "VALUES (?, ?, '1001', 'm', 0, 0, 0, 0, 'F', '01', ?, 0)",
                     {id, day, mode});
        db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SPMC, SCPH, SL, JJ, JE, BZ) VALUES (?, 1, 'G5', 'g', ' ', ?, ?, 0, ?)",
                     {id, dec("3"), dec("10"), remark});
    };
    auto approve = [&](const char* id) {
        return postDocument(db(), "T1", *findPostingKind(u"XSD"), id, PostingOperation::Approve, PostingSettings{});
    };
    // Mode 2 with stock posted by "T1"; after approval the register holds 3 remaining for D1.
    addSale("D1", 2, "");
    ASSERT_TRUE(approve("D1").posted());
    ASSERT_EQ(text("SELECT SYSL FROM JCD_ZB WHERE ID = 'D1'").toDouble(), 3.0);

    for (const InitialisationKind kind : {InitialisationKind::Documents, InitialisationKind::Everything}) {
        ASSERT_TRUE(run(kind));
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("寄存登记"))) << ui.shown[0].text.toStdString();
        EXPECT_EQ(text("SELECT COUNT(*) FROM JCD_ZB"), "0");
    }

    // The goods are in stock again and a withdrawal of the removed deposit is refused.
    db().execute("INSERT INTO BM_KH (BM, MC, ZHYE, ZHQK, ZJF, SYJF, DXJF, LJXF) VALUES ('1001', 'm', 0, 0, 0, 0, 0, 0)");
    // Member "1001" was re-inserted just above, because the full run leaves only the walk-in
    // member. Sale W1 uses mode 3 and names D1 in its remark.
    addSale("W1", 3, "D1");
    const PostingResult r = approve("W1");
    EXPECT_FALSE(r.posted());
    EXPECT_EQ(r.reason, QStringLiteral("寄存单“D1”不存在！"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM KC_KCDTB"), "0");
    // The refused withdrawal leaves no stock row, and in particular none with a negative quantity
    // or deposit count.
    EXPECT_EQ(text("SELECT COUNT(*) FROM KC_KCDTB WHERE KCSL < 0 OR JCSL < 0"), "0");
}

TEST_P(DataInitialisationTest, TheFullRunLeavesTheWalkInMemberAndTheGeneralSupplier)
{
    ASSERT_TRUE(run(InitialisationKind::Everything));
    EXPECT_EQ(ui.texts().value(1), EverythingDone);

    // '+' binds before '<<', so the ledger's queue is appended to the joined list of document and
    // master tables.
    QStringList emptied = maintenance::documentTables() + maintenance::masterTables() << "KC_JXCDL";
    emptied.sort();
    EXPECT_EQ(changed(), emptied);
    for (const char* table : {"BM_SP", "BM_SPLB"})
        EXPECT_EQ(counts().value(table), 0) << table;
    // The member and supplier tables each keep exactly one row, the defaults checked next.
    EXPECT_EQ(counts().value("BM_KH"), 1);
    EXPECT_EQ(counts().value("BM_GHS"), 1);
    EXPECT_EQ(text("SELECT MC FROM BM_KH WHERE BM = '999'"), QStringLiteral("普通客户"));
    EXPECT_EQ(text("SELECT MC FROM BM_GHS WHERE BM = '001'"), QStringLiteral("通用供货商"));
    // Complete rows: the totals are numbers a relative update can add to.
    for (const char* total : {"ZHYE", "ZHQK", "ZJF", "SYJF", "DXJF", "LJXF", "JSRJF"})
        EXPECT_EQ(member("999", total), Decimal(0)) << total;
    // The walk-in member's discount is 1 and its totals are 0 rather than null, as the comment
    // above requires.
    EXPECT_EQ(member("999", "ZK"), Decimal(1));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT ZHQK FROM BM_GHS WHERE BM = '001'")), Decimal(0));
    // '||' concatenates text on both backends, so one query checks all four default fields of the
    // company record.
    EXPECT_EQ(text("SELECT MR_KH || MR_KHMC || MR_GHS || MR_GHSMC FROM BM_GSXX"),
              QStringLiteral("999普通客户001通用供货商"));
}

TEST_P(DataInitialisationTest, NoAnswerAndAFailureChangeNothing)
{
    // No: nothing asked further, nothing copied, nothing changed.
    EXPECT_FALSE(run(InitialisationKind::Everything, Answer::No));
    // After No only the question was shown: no backup, no further message.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::Question);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("商品、商品类别、供货商和会员")));
    EXPECT_TRUE(changed().isEmpty());
    EXPECT_TRUE(backups().isEmpty());

    // A failure on DJF_ZB, one of the last tables: every table as before, no success message.
    if (GetParam() == Backend::PostgreSQL) {
        // A trigger that makes any delete from DJF_ZB fail, written in each backend's own syntax.
        db().execScript({"CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN RAISE EXCEPTION 'DJF_ZB refuses'; END $$",
                         "CREATE TRIGGER refuse_djf BEFORE DELETE ON DJF_ZB FOR EACH ROW EXECUTE FUNCTION refuse_delete()"});
    } else {
        db().execScript({"CREATE TRIGGER refuse_djf BEFORE DELETE ON DJF_ZB BEGIN SELECT RAISE(ABORT, 'DJF_ZB refuses'); END"});
    }
    // Each kind must fail at DJF_ZB and roll back everything it had deleted before that point.
    for (InitialisationKind kind : {InitialisationKind::Documents, InitialisationKind::Everything}) {
        // Cleared so that the texts counted below belong to this run alone.
        ui.clear();
        EXPECT_FALSE(run(kind));
        ASSERT_EQ(ui.texts().size(), 2);
        EXPECT_TRUE(ui.texts()[1].startsWith(QStringLiteral("帐套初始化失败！原因："))) << ui.texts()[1].toStdString();
        EXPECT_TRUE(ui.texts()[1].contains("DJF_ZB refuses"));
        EXPECT_TRUE(changed().isEmpty());
        // The member's balance is still the seeded 5, so the zeroing of totals was rolled back as
        // well.
        EXPECT_EQ(member("1001", "ZHYE"), Decimal(5));
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_P(DataInitialisationTest, AFailedCopyDeletesNothing)
{
    if (GetParam() == Backend::PostgreSQL)
        GTEST_SKIP() << "no file copy in network mode";
    // "backup" is a file: the folder cannot be made.
    QFile blocker(folder.file("backup"));
    // Creating an empty file named "backup" keeps the folder from being made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(run(InitialisationKind::Documents));
    EXPECT_TRUE(ui.texts().value(1).startsWith(QStringLiteral("帐套初始化失败！原因：")));
    // The copy fails before any delete, so no table count changes.
    EXPECT_TRUE(changed().isEmpty());
}

TEST_P(DataInitialisationTest, AChildWindowLeftOpenStopsTheRun)
{
    maintenance::CommandHooks hooks;
    std::vector<bool> busy;
    // With closeWindows refusing, the run stops before busy is ever switched on.
    hooks.closeWindows = [] { return false; };
    hooks.busy = [&busy](bool on) { busy.push_back(on); };
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(maintenance::runInitialisationCommand(db(), InitialisationKind::Documents, hooks));
    EXPECT_TRUE(changed().isEmpty());
    EXPECT_TRUE(busy.empty());

    hooks.closeWindows = [] { return true; };
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(maintenance::runInitialisationCommand(db(), InitialisationKind::Documents, hooks));
    // A run that goes ahead switches busy on once and off once, in that order.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_P(DataInitialisationTest, OnTheServerAPostingInProgressEndsBeforeTheRun)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite lets one writer in at a time by itself";
    // Another workstation is in the middle of saving a sale.
    auto posting = connect();
    // An open transaction on a second connection holds an uncommitted sale, standing for another
    // workstation.
    db::Transaction open(*posting);
    posting->execute("INSERT INTO XSD_ZB (ID, RQ) VALUES ('S9', ?)", {QDate(2024, 3, 1)});

    std::string error;
    // The run uses its own connection on a thread, so this thread can watch the lock table; any
    // exception is kept in 'error'.
    std::thread run([&] {
        try {
            auto conn = connect();
            maintenance::initialiseData(*conn, InitialisationKind::Documents, folder.file("backup"));
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // The run waits for the sale's transaction (a bounded look at the server's lock table).
    bool waiting = false;
    // Polls at most 500 times, 10 ms apart, for a lock request in this database that has not been
    // granted yet.
    for (int i = 0; i < 500 && !waiting; ++i) {
        waiting = db().scalar("SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                              "WHERE NOT l.granted AND d.datname = current_database()")
                      .toInt()
            > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting);
    // Committing releases the sale's lock; the waiting run then continues and deletes the sale it
    // could not see before.
    open.commit();
    run.join();
    EXPECT_EQ(error, "");
    // Not half an initialisation: the sale saved meanwhile went with the others.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM XSD_ZB").toInt(), 0);
}

// Instantiates every test of the fixture for each backend the parameter covers.
LANXU_BACKENDS(DataInitialisationTest);

}  // namespace
}  // namespace lanxu::test
