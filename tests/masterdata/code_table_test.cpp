// The code-table pattern on one immediate window (warehouses) and one batch window (income and
// expense items, suppliers), on both backends.

#include "db/migrations.h"
#include "masterdata/code_table.h"
#include "masterdata/code_table_queries.h"
#include "masterdata/code_table_specs.h"
#include "masterdata/goods_master.h"
#include "masterdata/package_contents.h"
#include "masterdata/pinyin_regeneration.h"
#include "masterdata/code_table_window.h"
#include "masterdata/progress_window.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::masterdata;
using lanxu::test::Backend;

namespace {

// Each test gets a freshly opened and migrated database on the backend the parameter names, so no
// test sees another's rows.
class CodeTableTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
        // The migrated schema already holds a warehouse "01", a supplier "001" and an
        // administrator employee "000", which several tests count on in their row counts and
        // duplicate cases.
        db::migrate(*env.db);
    }
    db::Database& db() { return *env.db; }
    // The table name is spliced into the SQL text and the code is bound as a parameter, so only
    // fixed table names from the tests are passed here.
    int count(const char* table, const QString& bm)
    {
        return db().scalar(QStringLiteral("select count(*) from %1 where bm=?").arg(QLatin1String(table)), {bm}).toInt();
    }
    // Added after the delivered "01", so a warehouse list opened afterwards reads 01, 02, 03.
    void addWarehouses()
    {
        for (const char* bm : {"02", "03"})
            db().execute("insert into bm_ck (bm, mc) values (?, ?)", {bm, QStringLiteral("仓库") + bm});
    }
    // Item 02 mixes Latin and Chinese so the filter tests can check that case is ignored; SZ is
    // true for 01 and 03, false for 02.
    void addItems()
    {
        db().execute("insert into bm_xm (bm, mc, sz) values (?, ?, ?)", {"01", QStringLiteral("房租"), true});
        db().execute("insert into bm_xm (bm, mc, sz) values (?, ?, ?)", {"02", QStringLiteral("Abc利息"), false});
        db().execute("insert into bm_xm (bm, mc, sz) values (?, ?, ?)", {"03", QStringLiteral("水电"), true});
    }
    // The list's codes in order.
    static QStringList codes(CodeTableController& t)
    {
        QStringList out;
        for (int r = 0; r < t.list().rowCount(); ++r)
            out << t.list().text(r, u"BM");
        return out;
    }
    // The codes of the rows shown (after the filter).
    static QStringList shownCodes(CodeTableController& t)
    {
        QStringList out;
        // Model rows are the filtered ones; sourceRow maps each back to its list row, which is
        // where the code is read.
        for (int r = 0; r < t.model().rowCount(); ++r)
            out << t.list().text(t.model().sourceRow(r), u"BM");
        return out;
    }

    test::BackendDb env;
    // Records every message the code under test shows and hands out the queued answers and file
    // names in order.
    test::RecordingUi ui;
};

TEST_P(CodeTableTest, AListThatCannotBeReadOpensNoEmptyWindow)
{
    // Renaming the table makes the window's select fail while the database itself stays usable.
    db().execScript({"ALTER TABLE BM_CK RENAME TO BM_CK_AWAY"});
    // Constructing the window throws rather than opening on an empty list; the opener is the one
    // that reports the error.
    EXPECT_THROW(CodeTableWindow(nullptr, warehouseTableSpec(), db()), db::DbError);
    EXPECT_TRUE(ui.shown.empty()) << "the opener shows the reason once";
}

TEST_P(CodeTableTest, ImmediateWindowAppendsAtTheEndAndWritesARowWhenTheCursorLeavesIt)
{
    addWarehouses();
    CodeTableController t(warehouseTableSpec(), db());
    t.open();
    ASSERT_EQ(codes(t), (QStringList{"01", "02", "03"}));

    // The cursor is moved off the end first, so an index of 3 shows the new row goes to the end
    // and not after the cursor.
    ASSERT_TRUE(t.setCurrentRow(1));
    const int row = t.appendRow();
    EXPECT_EQ(row, 3);
    EXPECT_EQ(t.currentRow(), 3);
    t.list().setValue(row, u"BM", "04");
    t.list().setValue(row, u"MC", QStringLiteral("新仓库"));
    // The new row has its code and name but still lives only in the list.
    EXPECT_EQ(count("bm_ck", "04"), 0) << "written before the cursor left the row";

    // Leaving row 3 writes it; the list keeps it at the end rather than reloading into another
    // order.
    ASSERT_TRUE(t.setCurrentRow(0));
    EXPECT_EQ(count("bm_ck", "04"), 1);
    EXPECT_EQ(codes(t), (QStringList{"01", "02", "03", "04"}));

    // An edit is written when the cursor leaves the row, too.
    t.list().setValue(0, u"MC", QStringLiteral("总店"));
    // Moving from row 0 to row 2 writes row 0's edited name.
    ASSERT_TRUE(t.setCurrentRow(2));
    EXPECT_EQ(db().scalar("select mc from bm_ck where bm=?", {"01"}).toString(), QStringLiteral("总店"));

    // Delete asks nothing and removes the row from the table at once.
    ASSERT_TRUE(t.deleteCurrentRow());
    EXPECT_EQ(count("bm_ck", "03"), 0);
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join('\n').toStdString();
    // An immediate window never reports unsaved changes, since each change is written as it
    // happens.
    EXPECT_FALSE(t.isUnsaved());
}

TEST_P(CodeTableTest, AnUntouchedNewRowIsDroppedWhenTheCursorLeavesIt)
{
    CodeTableController t(warehouseTableSpec(), db());
    t.open();
    t.appendRow();
    // Two rows: the delivered "01" and the empty new one.
    ASSERT_EQ(t.list().rowCount(), 2);
    ASSERT_TRUE(t.setCurrentRow(0));
    // Leaving the new row with nothing typed removes it from the list instead of writing a row.
    EXPECT_EQ(t.list().rowCount(), 1);
    EXPECT_FALSE(t.list().hasPendingChanges());
}

TEST_P(CodeTableTest, AFailedImmediateWriteIsShownAndKeepsTheCursorOnTheRow)
{
    // The same Chinese texts as a failed save, never the driver's English.
    const QString failed = SaveFailedText + SaveFailedReasonLabel;
    struct Case {
        QVariant code;
        QString shown;
    } cases[] = {
        {"01", DuplicateCodeText + QStringLiteral("\n重复的编码：01")},  // the code of the delivered warehouse
        {QVariant(), failed + EmptyCodeReason},
        {QString(51, QLatin1Char('7')), failed + TooLongReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ui.clear();
        CodeTableController t(warehouseTableSpec(), db());
        t.open();
        const int row = t.appendRow();
        t.list().setValue(row, u"BM", c.code);
        t.list().setValue(row, u"MC", QStringLiteral("重复"));

        // The failed write refuses the move, so the cursor stays on the new row and the row keeps
        // its New state for a retry.
        EXPECT_FALSE(t.setCurrentRow(0));
        EXPECT_EQ(t.currentRow(), row);
        EXPECT_EQ(t.list().state(row), db::RowState::New);
        EXPECT_EQ(ui.texts(), QStringList{c.shown});

        // Corrected, the row is written on the next move.
        t.list().setValue(row, u"BM", "09");
        EXPECT_TRUE(t.setCurrentRow(0));
        EXPECT_EQ(count("bm_ck", "09"), 1);
        // Removed again so the next case can write "09" without meeting a duplicate.
        db().execute("delete from bm_ck where bm=?", {"09"});
    }
}

TEST_P(CodeTableTest, BatchRowsReachTheDatabaseOnlyOnSave)
{
    addItems();
    CodeTableController t(incomeExpenseItemSpec(), db());
    t.open();
    // The cursor sits on row 1, so the next row's index shows where an append goes in a batch
    // window.
    ASSERT_TRUE(t.setCurrentRow(1));
    const int row = t.appendRow();
    EXPECT_EQ(row, 3) << "appended at the end, not at the cursor";
    // The expense flag SZ is filled in as true before anything is typed.
    EXPECT_TRUE(t.list().value(row, u"SZ").toBool()) << "a new item is an expense";
    EXPECT_TRUE(t.isUnsaved());
    t.list().setValue(row, u"BM", "04");
    t.list().setValue(row, u"MC", QStringLiteral("杂费"));
    ASSERT_TRUE(t.setCurrentRow(0));
    t.list().setValue(0, u"MC", QStringLiteral("店面租金"));
    ASSERT_TRUE(t.setCurrentRow(2));
    // Row 2 is "03"; the delete, like the insert and the edit, is only held in the list until the
    // save.
    ASSERT_TRUE(t.deleteCurrentRow());
    ASSERT_TRUE(t.setCurrentRow(1));

    // Before the save the database still has no 04, still has 03 and keeps the old name of 01.
    EXPECT_EQ(count("bm_xm", "04"), 0);
    EXPECT_EQ(count("bm_xm", "03"), 1);
    EXPECT_EQ(db().scalar("select mc from bm_xm where bm=?", {"01"}).toString(), QStringLiteral("房租"));
    EXPECT_TRUE(ui.shown.empty());

    // One save writes the insert, the edit and the delete together and shows a single success
    // message.
    ASSERT_TRUE(t.save());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(t.isUnsaved());
    EXPECT_FALSE(t.list().hasPendingChanges());
    EXPECT_EQ(count("bm_xm", "04"), 1);
    EXPECT_TRUE(db().scalar("select sz from bm_xm where bm=?", {"04"}).toBool());
    EXPECT_EQ(count("bm_xm", "03"), 0);
    EXPECT_EQ(db().scalar("select mc from bm_xm where bm=?", {"01"}).toString(), QStringLiteral("店面租金"));
}

TEST_P(CodeTableTest, AFailedSaveRollsBackKeepsTheRowsPendingAndNamesADuplicate)
{
    addItems();
    CodeTableController t(incomeExpenseItemSpec(), db());
    t.open();
    // The first new row is valid and the second reuses the existing "02", so the save fails only
    // after "05" could have been written.
    int row = t.appendRow();
    t.list().setValue(row, u"BM", "05");
    t.list().setValue(row, u"MC", QStringLiteral("先写的一行"));
    row = t.appendRow();
    t.list().setValue(row, u"BM", "02");  // exists
    t.list().setValue(row, u"MC", QStringLiteral("重复"));

    EXPECT_FALSE(t.save());
    ASSERT_EQ(ui.shown.size(), 1u);
    // The message names the code that clashed, under a caption and with a warning icon.
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("编码存在重复无法保存，请删除重复后重试\n重复的编码：02"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    // No "05" in the table shows the whole batch was rolled back, not just the failing row.
    EXPECT_EQ(count("bm_xm", "05"), 0) << "the batch was not rolled back";
    EXPECT_TRUE(t.list().hasPendingChanges());
    EXPECT_TRUE(t.isUnsaved());

    // The operator corrects the code and saves again.
    t.list().setValue(row, u"BM", "06");
    ui.clear();
    ASSERT_TRUE(t.save());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(count("bm_xm", "05"), 1);
    EXPECT_EQ(count("bm_xm", "06"), 1);
}

TEST_P(CodeTableTest, AFailedSaveForAnotherCauseShowsTheReason)
{
    addItems();
    CodeTableController t(incomeExpenseItemSpec(), db());
    t.open();
    // A second connection deletes row 2, code "03", behind the open list, so saving the edit to
    // that row fails for a reason other than a duplicate.
    auto other = env.connectAgain();
    other->execute("delete from bm_xm where bm=?", {"03"});
    t.list().setValue(2, u"MC", QStringLiteral("已被别处删除"));

    EXPECT_FALSE(t.save());
    ASSERT_EQ(ui.shown.size(), 1u);
    // The text is the save-failed prefix followed by a non-empty reason, and is not the
    // duplicate-code message.
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("保存失败！原因："))) << ui.shown[0].text.toStdString();
    EXPECT_GT(ui.shown[0].text.size(), QStringLiteral("保存失败！原因：").size());
    EXPECT_NE(ui.shown[0].text, QStringLiteral("编码存在重复无法保存，请删除重复后重试"));
    EXPECT_TRUE(t.list().hasPendingChanges());
}

TEST_P(CodeTableTest, CloseQuestionAnswers)
{
    struct Case {
        Answer answer;
        bool closes;
        int inDatabase;  // rows with the new code afterwards
        bool pending;
    } cases[] = {
        {Answer::Yes, true, 1, false},
        {Answer::No, true, 0, false},
        {Answer::Cancel, false, 0, true},
    };
    for (const Case& c : cases) {
        // The Yes case writes "009", so it is removed before every case to start each one from the
        // same table.
        db().execute("delete from bm_ghs where bm=?", {"009"});
        ui.clear();
        CodeTableController t(supplierTableSpec(), db());
        t.open();
        const int row = t.appendRow();
        t.list().setValue(row, u"BM", "009");
        t.list().setValue(row, u"MC", QStringLiteral("新供货商"));
        // One answer is queued for the one question; a Yes that saves shows no success message
        // after it.
        ui.answers = {c.answer};

        EXPECT_EQ(t.closeQuery(), c.closes) << int(c.answer);
        ASSERT_EQ(ui.shown.size(), 1u) << "a saving answer shows no success message";
        EXPECT_EQ(ui.shown[0].kind, test::Shown::Question);
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("当前还没有保存，是否现在保存？"));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(count("bm_ghs", "009"), c.inDatabase) << int(c.answer);
        EXPECT_EQ(t.list().hasPendingChanges(), c.pending) << int(c.answer);
    }
}

TEST_P(CodeTableTest, ASaveFailingAtTheCloseQuestionSaysWhyAndAsksToDropTheChanges)
{
    CodeTableController t(supplierTableSpec(), db());
    t.open();
    const int row = t.appendRow();
    // "001" clashes with the delivered supplier, so answering Yes to the save question makes the
    // save fail.
    t.list().setValue(row, u"BM", "001");  // the delivered supplier's code
    // The duplicate message asks a second question, whether to drop the changes, and appends it to
    // the failure text.
    const QStringList asked{QStringLiteral("当前还没有保存，是否现在保存？"),
                            QStringLiteral("编码存在重复无法保存，请删除重复后重试\n重复的编码：001\n是否放弃未保存的修改并关闭窗口？")};

    // No: the window stays with its changes.
    ui.answers = {Answer::Yes, Answer::No};
    EXPECT_FALSE(t.closeQuery());
    EXPECT_EQ(ui.texts(), asked);
    EXPECT_TRUE(t.list().hasPendingChanges());
    EXPECT_TRUE(t.isUnsaved());

    // Yes: the changes go and the window closes.
    ui.clear();
    // Yes to saving, then Yes to dropping: the pending row is thrown away and only the delivered
    // supplier remains.
    ui.answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(t.closeQuery());
    EXPECT_EQ(ui.texts(), asked);
    EXPECT_FALSE(t.list().hasPendingChanges());
    EXPECT_FALSE(t.isUnsaved());
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 1);
}

TEST_P(CodeTableTest, WindowsWithoutTheFlagNeverAsk)
{
    // Each of these tables gets one row, so every list opened in the loop below has exactly one.
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"01", QStringLiteral("婚纱套系")});
    db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {"01", QStringLiteral("食品"), "10"});
    for (const CodeTableSpec& spec : {warehouseTableSpec(), packageTableSpec(), categoryTableSpec()}) {
        ui.clear();
        CodeTableController t(spec, db());
        t.open();
        ASSERT_EQ(t.list().rowCount(), 1) << spec.name.toStdString();
        t.list().setValue(0, u"MC", QStringLiteral("改过的名称"));
        // appendRow moves the cursor off row 0, writing its edit, and setCurrentRow(0) leaves the
        // new row, so each change is written before closeQuery runs and nothing is left to ask
        // about.
        const int row = t.appendRow();
        t.list().setValue(row, u"BM", "77");
        ASSERT_TRUE(t.setCurrentRow(0));
        t.deleteCurrentRow();
        EXPECT_FALSE(t.isUnsaved()) << spec.name.toStdString();
        EXPECT_TRUE(t.closeQuery()) << spec.name.toStdString();
        EXPECT_TRUE(ui.shown.empty()) << spec.name.toStdString() << ui.texts().join('|').toStdString();
    }
    // The package contents have no flag either.
    PackageContents tx(db());
    ASSERT_TRUE(tx.load());
    tx.choosePackage(QStringLiteral("婚纱套系"));
    // An untouched appended row of the contents also lets the close go without a question.
    tx.contents().appendRow();
    EXPECT_TRUE(tx.contents().closeQuery());
    EXPECT_TRUE(ui.shown.empty());
}

// A row changed and not yet written counts as a change not saved in every window, also in those
// without the flag: closing asks, and the answer decides what is stored.
TEST_P(CodeTableTest, AnEditNotYetWrittenIsAskedAboutOnClose)
{
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"01", QStringLiteral("婚纱套系")});
    db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {"01", QStringLiteral("食品"), "10"});
    // A goods row in category "01" gives the goods list the one row the loop edits.
    db().execute("insert into bm_sp (bm, mc, lb) values (?, ?, ?)", {"010001", "x", "01"});
    struct Case {
        Answer answer;
        bool closes;
        const char* stored;
    } cases[] = {
        {Answer::Yes, true, "新名称"},
        {Answer::No, true, "旧名称"},
        {Answer::Cancel, false, "旧名称"},
    };
    for (const CodeTableSpec& spec : {warehouseTableSpec(), packageTableSpec(), categoryTableSpec(), goodsTableSpec("#0.00")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(spec.name.toStdString() + " " + std::to_string(int(c.answer)));
            // The name is reset in every row of the table before each case, so "旧名称" is what No
            // and Cancel must leave.
            db().execute(QStringLiteral("update %1 set mc=?").arg(spec.table), {QStringLiteral("旧名称")});
            ui.clear();
            ui.answers = {c.answer};
            CodeTableController t(spec, db());
            t.open();
            // The edit stays in the list, with the cursor never moved, when closeQuery runs; Yes
            // writes it, No drops it, Cancel keeps the window.
            t.list().setValue(0, u"MC", QStringLiteral("新名称"));
            EXPECT_EQ(t.closeQuery(), c.closes);
            EXPECT_EQ(ui.texts(), QStringList{UnsavedQuestion});
            EXPECT_EQ(db().scalar(QStringLiteral("select mc from %1").arg(spec.table)).toString(),
                      QString::fromUtf8(c.stored));
        }
    }
}

TEST_P(CodeTableTest, FilterKeepsRowsWhoseCodeOrNameContainsTheText)
{
    addItems();
    CodeTableController t(incomeExpenseItemSpec(), db());
    t.open();
    struct Case {
        QString text;
        QStringList shown;
    } cases[] = {
        {"abc", {"02"}},              // case ignored
        {QStringLiteral("租"), {"01"}},
        {"3", {"03"}},                // the code is filtered too
        {"zz", {}},
        {"%", {}},                    // an ordinary character
        {"_", {}},
        {"", {"01", "02", "03"}},     // cleared: all rows again
    };
    for (const Case& c : cases) {
        // Each text is applied on its own; the empty text, last, shows that clearing brings back
        // every row.
        t.setFilterText(c.text);
        EXPECT_EQ(shownCodes(t), c.shown) << c.text.toStdString();
    }
}

TEST_P(CodeTableTest, FilteringMovesTheCursorToTheFirstRowShown)
{
    addItems();
    CodeTableController t(incomeExpenseItemSpec(), db());
    t.open();
    // Row 0, "01", is under the cursor before the filter hides it.
    ASSERT_TRUE(t.setCurrentRow(0));

    // The row under the cursor is filtered out: a delete must not reach it.
    t.setFilterText(QStringLiteral("水电"));
    // The cursor moves to row 2, "水电", the only row shown, so the delete below acts on that row
    // and not on the hidden row 0.
    EXPECT_EQ(t.currentRow(), 2);
    ASSERT_TRUE(t.deleteCurrentRow());
    EXPECT_EQ(t.list().state(0), db::RowState::Unchanged);
    t.setFilterText("");
    // With the filter cleared, "03" is gone and "01" is still there.
    EXPECT_EQ(codes(t), (QStringList{"01", "02"}));

    // Nothing shown: no row under the cursor, nothing to delete.
    t.setFilterText("zz");
    // With no row shown the cursor is -1 and the delete succeeds without removing anything.
    EXPECT_EQ(t.currentRow(), -1);
    ASSERT_TRUE(t.deleteCurrentRow());
    t.setFilterText("");
    EXPECT_EQ(codes(t), (QStringList{"01", "02"}));
}

// The contents list in the order they were entered, as a sale takes them.
TEST_P(CodeTableTest, PackageContentsListInTheOrderEntered)
{
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"T1", QStringLiteral("婚纱套系")});
    // Inserted out of code order, so the list must follow entry order rather than sort by code.
    for (const char* goods : {"0103", "0101", "0102"})
        db().execute("insert into bm_tx (lb, bm, sl) values (?, ?, 1)", {"T1", goods});
    PackageContents tx(db());
    ASSERT_TRUE(tx.load());
    tx.choosePackage(QStringLiteral("婚纱套系"));
    EXPECT_EQ(codes(tx.contents()), (QStringList{"0103", "0101", "0102"}));
}

TEST_P(CodeTableTest, PackageContentsBeforeAndAfterAPackageIsChosen)
{
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"T1", QStringLiteral("婚纱套系")});
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"T2", QStringLiteral("写真套系")});
    db().execute("insert into bm_sp (bm, mc, lsj) values (?, ?, ?)", {"0101", QStringLiteral("相册"), "35.5"});
    PackageContents tx(db());
    ASSERT_TRUE(tx.load());
    EXPECT_EQ(tx.packageNames(), (QStringList{QStringLiteral("婚纱套系"), QStringLiteral("写真套系")}));

    // Adding goods before a package is chosen fails with -1, shows a prompt, and leaves the
    // contents list closed, so an append cannot reach it either.
    EXPECT_EQ(tx.addGoods(0), -1);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("请先选择套系！")});
    EXPECT_FALSE(tx.contents().list().isOpen());
    EXPECT_EQ(tx.contents().appendRow(), -1) << "a row appended to the closed list";
    EXPECT_EQ(tx.contents().list().rowCount(), 0);

    tx.choosePackage(QStringLiteral("写真套系"));
    EXPECT_EQ(tx.currentPackage(), "T2");
    // The row takes the goods' code and name, its retail price LSJ as DJ, a quantity of 1 and the
    // chosen package's code in LB, and is not written until the save.
    const int row = tx.addGoods(0);
    ASSERT_EQ(row, 0);
    db::RecordSet& c = tx.contents().list();
    EXPECT_EQ(c.text(row, u"BM"), "0101");
    EXPECT_EQ(c.text(row, u"MC"), QStringLiteral("相册"));
    EXPECT_EQ(c.decimal(row, u"DJ"), Decimal::fromString(u"35.5"));
    EXPECT_EQ(c.decimal(row, u"SL"), Decimal(1));
    EXPECT_EQ(c.text(row, u"LB"), "T2");
    EXPECT_EQ(db().scalar("select count(*) from bm_tx").toInt(), 0);

    ui.clear();
    ASSERT_TRUE(tx.contents().save());
    EXPECT_EQ(db().scalar("select count(*) from bm_tx where lb=? and bm=?", {"T2", "0101"}).toInt(), 1);

    // A row added with the navigator belongs to the chosen package as well.
    const int typed = tx.contents().appendRow();
    tx.contents().list().setValue(typed, u"BM", "0199");
    tx.contents().list().setValue(typed, u"SL", 2);
    ui.clear();
    ASSERT_TRUE(tx.contents().save()) << ui.texts().join('|').toStdString();
    EXPECT_EQ(db().scalar("select count(*) from bm_tx where lb=? and bm=?", {"T2", "0199"}).toInt(), 1);

    // The same goods twice in one package is a duplicate; other failures keep the window's text.
    tx.addGoods(0);
    ui.clear();
    EXPECT_FALSE(tx.contents().save());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
    // Any other failure is shown as the window's own text followed by "\n原因：" and the error's
    // text.
    EXPECT_EQ(saveFailureMessage(db::DbError("connection lost"), QStringLiteral("提交超时，请退出重新操作")),
              QStringLiteral("提交超时，请退出重新操作\n原因：connection lost"));
}

TEST_P(CodeTableTest, CategoryPointsRulesGoToTheGoodsOfEachCategory)
{
    db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {"01", QStringLiteral("食品"), "10"});
    db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {"02", QStringLiteral("日化"), "20"});
    struct Goods {
        const char* bm;
        QVariant lb;
        const char* before;
        const char* after;
    } goods[] = {
        {"0101", "01", "1", "10"},
        {"0102", "01", "", "10"},
        {"0201", "02", "5", "20"},
        {"0301", "03", "7", "7"},           // no such category: kept
        {"9999", QVariant(), "8", "8"},     // no category: kept
        {"0111", "011", "9", "9"},          // equal codes only, no prefix match
    };
    for (const Goods& g : goods)
        db().execute("insert into bm_sp (bm, mc, lb, jfgz) values (?, ?, ?, ?)", {g.bm, "x", g.lb, g.before});

    EXPECT_EQ(applyCategoryPointsRules(db()), 3);
    for (const Goods& g : goods)
        EXPECT_EQ(db().scalar("select jfgz from bm_sp where bm=?", {g.bm}).toString(), g.after) << g.bm;
}

TEST_P(CodeTableTest, AStaleSupplierListKeepsBalancesPostedMeanwhile)
{
    CodeTableController t(supplierTableSpec(), db());
    t.open();
    ASSERT_EQ(t.list().rowCount(), 1);
    // The delivered supplier is the only one, and the list has read its balances as they were.
    EXPECT_EQ(supplierCount(db()), 1);

    // Another workstation posts a receipt for the supplier while the list is open.
    auto other = env.connectAgain();
    // A second connection adds to LJJE and ZHQK after the list was read, so the list's values are
    // stale.
    other->execute("update bm_ghs set ljje = ljje + ?, zhqk = zhqk + ? where bm=?",
                   {QVariant::fromValue(Decimal::fromString(u"120.50")),
                    QVariant::fromValue(Decimal::fromString(u"20.50")), "001"});

    t.list().setValue(0, u"DH", "13800000000");
    // Saving the phone number writes only that column: the balances posted meanwhile survive.
    ASSERT_TRUE(t.save());
    EXPECT_EQ(db().scalar("select dh from bm_ghs where bm=?", {"001"}).toString(), "13800000000");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select ljje from bm_ghs where bm=?", {"001"}), 2),
              Decimal::fromString(u"120.50"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zhqk from bm_ghs where bm=?", {"001"}), 2),
              Decimal::fromString(u"20.50"));
}

TEST_P(CodeTableTest, ATypedCodeIsTakenOnlyWhenNewAndNotEmpty)
{
    addWarehouses();
    CodeTableSpec spec = warehouseTableSpec();
    // With checkTypedCode set, a code typed into a cell is checked against the codes already in
    // the list.
    spec.checkTypedCode = true;
    CodeTableController t(spec, db());
    t.open();
    const int bm = t.list().columnIndex(u"BM");
    // modelRow maps list row 1, "02", to its row in the model, the index an operator's edit goes
    // through.
    const QModelIndex cell = t.model().index(t.model().modelRow(1), bm);  // "02"

    struct Case {
        const char* typed;
        bool taken;
        bool told;  // "您输入的编码已存在，请更改编码!"
    };
    const Case cases[] = {
        {"03", false, true},   // another row's code
        {"02", false, true},   // the row's own code counts as existing too
        {"", false, false},    // empty: refused without a word
        {"09", true, false},
    };
    for (const Case& c : cases) {
        ui.clear();
        // setData returns whether the typed value was taken; a refused value leaves "02" in place.
        EXPECT_EQ(t.model().setData(cell, QString::fromLatin1(c.typed)), c.taken) << c.typed;
        EXPECT_EQ(t.list().text(1, u"BM"), c.taken ? QString::fromLatin1(c.typed) : QStringLiteral("02")) << c.typed;
        EXPECT_EQ(ui.texts().contains(QStringLiteral("您输入的编码已存在，请更改编码!")), c.told) << c.typed;
    }

    // A hook of the window refuses after the check; values set by the program are not asked.
    t.acceptEdit = [](int, int, const QVariant& v) { return v.toString() != "77"; };
    EXPECT_FALSE(t.model().setData(cell, QStringLiteral("77")));
    // setValue on the list goes past both the check and the hook, so "78" is taken.
    t.list().setValue(1, bm, "78");
    EXPECT_EQ(t.list().text(1, u"BM"), "78");
}

TEST_P(CodeTableTest, AppendReadsThePreviousCodeFromTheLastRowShownAndDeleteCanBeRefused)
{
    addItems();
    CodeTableController items(incomeExpenseItemSpec(), db());
    items.open();
    // With only "02" shown, the previous code comes from the last row shown, not from the last row
    // of the list, "03".
    items.setFilterText(QStringLiteral("02"));
    const int row = items.appendRow();
    EXPECT_EQ(items.previousCode(), "02");
    items.list().setValue(row, u"BM", "05");
    items.setFilterText({});
    // After the filter is cleared, the row added before, coded "05", is the last row shown and so
    // gives the previous code.
    items.appendRow();
    EXPECT_EQ(items.previousCode(), "05");  // the row added before, now last

    addWarehouses();
    CodeTableController t(warehouseTableSpec(), db());
    t.open();
    int asked = -1;
    // The hook receives the list row under the cursor and refuses the delete of "03" by returning
    // false.
    t.beforeDelete = [&](int r) {
        asked = r;
        return t.list().text(r, u"BM") != "03";
    };
    ASSERT_TRUE(t.setCurrentRow(t.list().locate(u"BM", "03")));
    EXPECT_FALSE(t.deleteCurrentRow());
    EXPECT_EQ(asked, t.list().locate(u"BM", "03"));
    EXPECT_EQ(count("bm_ck", "03"), 1);
    ASSERT_TRUE(t.setCurrentRow(t.list().locate(u"BM", "02")));
    EXPECT_TRUE(t.deleteCurrentRow());
    EXPECT_EQ(count("bm_ck", "02"), 0);
}

TEST_P(CodeTableTest, PasteCopiesEveryStoredColumnButTheCode)
{
    db().execute("insert into bm_ck (bm, mc, dm, dz, dh) values (?, ?, ?, ?, ?)",
                 {"02", QStringLiteral("二店"), QStringLiteral("东门"), QStringLiteral("东街1号"), "555"});
    db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"03", QStringLiteral("三店")});
    CodeTableController t(warehouseTableSpec(), db());
    t.open();
    // Nothing has been copied, so paste fails.
    EXPECT_FALSE(t.pasteCopiedRow());  // nothing copied yet

    ASSERT_TRUE(t.setCurrentRow(t.list().locate(u"BM", "02")));
    ASSERT_TRUE(t.copyCurrentRow());
    EXPECT_EQ(t.copiedCode(), "02");
    ASSERT_TRUE(t.setCurrentRow(t.list().locate(u"BM", "03")));
    // Pasting over "03" keeps its code and takes every other stored column of "02".
    ASSERT_TRUE(t.pasteCopiedRow());
    const int row = t.currentRow();
    EXPECT_EQ(t.list().text(row, u"BM"), "03");
    EXPECT_EQ(t.list().text(row, u"MC"), QStringLiteral("二店"));
    EXPECT_EQ(t.list().text(row, u"DM"), QStringLiteral("东门"));
    EXPECT_EQ(t.list().text(row, u"DZ"), QStringLiteral("东街1号"));
    EXPECT_EQ(t.list().text(row, u"DH"), "555");
    // The paste is only in the list until the row is posted.
    ASSERT_TRUE(t.postCurrentRow());
    EXPECT_EQ(db().scalar("select dz from bm_ck where bm=?", {"03"}).toString(), QStringLiteral("东街1号"));

    // The copied row deleted meanwhile: nothing to paste.
    db().execute("delete from bm_ck where bm=?", {"02"});
    EXPECT_FALSE(t.pasteCopiedRow());
}

TEST_P(CodeTableTest, RegeneratingPinyinInitialsWritesEachRowOfAnImmediateList)
{
    db().execute("insert into bm_sp (bm, mc, jp) values (?, ?, ?)", {"01", QStringLiteral("可口可乐"), "old"});
    db().execute("insert into bm_sp (bm, mc, jp) values (?, ?, ?)", {"02", QStringLiteral("百事 cola"), "old"});
    db().execute("insert into bm_sp (bm, mc, jp) values (?, ?, ?)", {"03", QStringLiteral("芬达"), "old"});
    // A spec built by hand: goods listed by code, written at once, filtered on code and name.
    CodeTableSpec spec;
    spec.name = "goods";
    spec.table = "BM_SP";
    spec.sql = "select * from bm_sp order by bm";
    spec.posting = Posting::Immediate;
    spec.filterColumns = {"BM", "MC"};
    CodeTableController t(spec, db());
    t.open();

    // No: nothing changes.
    ui.answers = {Answer::No};
    // Answering No leaves every row as it was.
    EXPECT_FALSE(RegeneratePinyinInitials(t, nullptr));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("您确定要重新生成简拼吗？"));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(t.list().hasPendingChanges());

    // Only the rows shown are regenerated; each is written as the cursor moves on.
    ui.clear();
    ui.answers = {Answer::Yes};
    // The filter ignores case, so "C" matches only "百事 cola".
    t.setFilterText("C");  // 百事 cola only
    ASSERT_EQ(t.model().rowCount(), 1);
    EXPECT_TRUE(RegeneratePinyinInitials(t, nullptr));
    // The initials of the Chinese characters are taken, while the Latin word is kept as typed; row
    // 01, hidden by the filter, keeps "old".
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"02"}).toString(), "BS cola");
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"01"}).toString(), "old");

    ui.answers = {Answer::Yes};
    t.setFilterText("");
    EXPECT_TRUE(RegeneratePinyinInitials(t, nullptr));
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"01"}).toString(), "KKKL");
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"03"}).toString(), "FD");
    EXPECT_FALSE(t.list().hasPendingChanges());
    // After the rows are written the cursor is back on the first row.
    EXPECT_EQ(t.currentRow(), 0);

    // An empty list: no question.
    ui.clear();
    t.setFilterText("nothing like this");
    // With no row shown there is nothing to regenerate, so no question is asked and the call
    // returns false.
    EXPECT_FALSE(RegeneratePinyinInitials(t, nullptr));
    EXPECT_TRUE(ui.shown.empty());
}

// Each instantiated test is named after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, CodeTableTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

TEST(PinyinRegeneration, TheProgressWindowFollowsTheRowsAndGoesWithTheLast)
{
    test::RecordingUi ui;
    auto env = test::openBackend(Backend::SQLite);
    db::migrate(*env.db);
    for (const char* bm : {"01", "02", "03"})
        env.db->execute("insert into bm_sp (bm, mc) values (?, ?)", {bm, QStringLiteral("可乐")});
    db::RecordSet list(*env.db);
    list.open("BM_SP", "select * from bm_sp order by bm");
    // The regeneration is run on a bare model over the list, with a callback after each row in
    // which the progress window is looked up among the top-level widgets.
    db::RecordSetModel shown(&list);

    std::vector<std::pair<int, bool>> seen;  // progress position and visibility after each row
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(RegeneratePinyinInitials(shown, nullptr, [&](int) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<Tformspzx*>(w))
                seen.emplace_back(p->progressBar()->value(), p->isVisible());
        return true;
    }));
    // Positions 1 and 2 keep the window shown; reaching 3, the maximum, hides it.
    const std::vector<std::pair<int, bool>> expected{{1, true}, {2, true}, {3, false}};
    EXPECT_EQ(seen, expected);
    // The busy cursor is restored once the last row is done.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(list.text(2, u"JP"), "KL");
}

TEST(ProgressWindow, ClosesItselfAtTheMaximum)
{
    Tformspzx w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("工作进度"));
    // A range of 1 to 3, with the window shown before it moves.
    w.setMinimum(1);
    w.setMaximum(3);
    w.show();
    w.setPosition(2);
    EXPECT_TRUE(w.isVisible());
    // Reaching the maximum hides the window without a call to close it.
    w.setPosition(3);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
