/*
 * Tests DataGrid over a RecordSet model: footer texts and sums, two-level titles, check-box
 * columns, Enter and Tab movement, editing and refusing numbers, text and dates, filtering, the
 * ellipsis button, frozen columns and the column lists handed to export. GridFixture supplies the
 * sales-line record set (rs), its model, the grid and helpers: addLine, openLines, cell (a model
 * index), centre (a cell's middle point), and ui (messages shown). Many checks post key or mouse
 * events and then process events, because the grid ends edits and reports refusals only after the
 * event that triggered them.
 */
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_header.h"
#include "grid_fixture.h"
#include "support/qt_message_guard.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace lanxu;
using namespace lanxu::test;
using grid::FooterKind;
using grid::GridColumn;

namespace {

// Four columns at indexes 0 to 3: SPBM with a fixed footer text, SPMC, SL summed, and JE summed
// and shown with two decimals.
std::vector<GridColumn> lineColumns()
{
    GridColumn spbm = col("SPBM", QStringLiteral("商品编码"));
    spbm.footer = FooterKind::Text;
    spbm.footerText = QStringLiteral("合 计：");
    GridColumn sl = col("SL", QStringLiteral("数量"));
    sl.footer = FooterKind::Sum;
    GridColumn je = col("JE", QStringLiteral("金额"));
    je.decimals = 2;
    je.footer = FooterKind::Sum;
    return {spbm, col("SPMC", QStringLiteral("商品名称")), sl, je};
}

}  // namespace

class DataGridTest : public GridFixture {
protected:
    // A refusal is told after the edit has ended.
    static void settle()
    {
        // Processing events twice means events posted during the first pass, such as the refusal
        // message, are handled before a test checks ui.
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(DataGridTest, FooterShowsTextsAndSumsThatFollowEditsDeletesAndTheFilter)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    addLine(2, "A02", "香蕉", "1.5", "20.25");
    addLine(3, "B01", "苹果醋", "3", "3");
    openLines(lineColumns());
    ASSERT_TRUE(grid->hasFooter());
    EXPECT_TRUE(grid->findChild<QWidget*>(QStringLiteral("footer"))->isVisible());

    // The initial sums are SL 2+1.5+3 = 6.5 and JE 10.5+20.25+3 = 33.75. SL shows no fixed
    // decimals, and JE is padded to two places.
    EXPECT_EQ(grid->footerText(QStringLiteral("SPBM")), QStringLiteral("合 计："));
    EXPECT_EQ(grid->footerText(QStringLiteral("SL")), QStringLiteral("6.5"));
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("33.75"));
    EXPECT_EQ(grid->footerText(QStringLiteral("SPMC")), QString());

    // An edit through the grid and one straight into the record set.
    ASSERT_TRUE(grid->gridModel()->setData(cell(1, 3), QStringLiteral("30")));
    // JE of row 1 is now 30, so 10.5+30+3 = 43.50.
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("43.50"));
    rs->setValue(0, QStringLiteral("SL"), dec("4"));
    // SL of row 0 is now 4, so 4+1.5+3 = 8.5. A write straight into the record set updates the
    // footer too.
    EXPECT_EQ(grid->footerText(QStringLiteral("SL")), QStringLiteral("8.5"));

    // The filter: sums over the rows shown.
    model->setContainsFilter({QStringLiteral("SPMC")}, QStringLiteral("苹果"));
    // The filter keeps rows 0 and 2 (苹果 and 苹果醋): JE 10.5+3 = 13.50 and SL 4+3 = 7.
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("13.50"));
    EXPECT_EQ(grid->footerSum(QStringLiteral("SL")), Decimal(7));
    model->setContainsFilter({QStringLiteral("SPMC")}, QString());
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("43.50"));

    rs->deleteRow(1);
    // Deleting row 1 leaves 10.5+3, and an appended empty row adds nothing to the sum.
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("13.50"));
    rs->appendRow();
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("13.50"));

    // Reopening the query recomputes.
    rs->requery();
    // Requery rereads the stored lines, dropping the unsaved edits above, so the sum returns to
    // 33.75.
    EXPECT_EQ(grid->footerText(QStringLiteral("JE")), QStringLiteral("33.75"));

    // A static text set by the window (the row count of a report).
    grid->setFooterText(QStringLiteral("SPBM"), QStringLiteral("合计:(3条)"));
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计:(3条)"));
}

TEST_F(DataGridTest, FooterSumsOverTextFlagsOrAnOverflowShowAnEmptyCell)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    addLine(2, "A02", "香蕉", "3", "20.25");
    auto always = [](const QVariant& v) {
        GridColumn c;
        c.title = QStringLiteral("值");
        c.footer = FooterKind::Sum;
        c.compute = [v](const db::RecordSet&, int) { return v; };
        return c;
    };
    GridColumn name = col("SPMC", QStringLiteral("商品名称"));
    name.footer = FooterKind::Sum;
    GridColumn sl = col("SL", QStringLiteral("数量"));
    sl.footer = FooterKind::Sum;
    // 2^126 fits in a signed 128-bit value, but two of them make 2^127, one past the largest.
    const Decimal huge = Decimal::fromUnits(__int128(1) << 126, 0);  // two of them overflow
    openLines({name, always(true), always(QVariant::fromValue(huge)), sl});
    // A sum over text (SPMC), over booleans, or one that overflows shows an empty cell. The
    // ordinary SL sum is 2+3 = 5.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid->footerText(c), QString()) << c;
    EXPECT_EQ(grid->footerText(3), QStringLiteral("5"));
    // Painting the footer survives them.
    auto* footer = grid->findChild<QWidget*>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    footer->repaint();
}

// Destroying a shown grid with frozen columns, two-level titles and a footer: no handler of the
// grid may run on its half-destroyed members (the sanitizer build shows it).
TEST_F(DataGridTest, AShownGridWithFrozenColumnsIsDestroyedCleanly)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    auto cols = lineColumns();
    cols[0].title = QStringLiteral("商品|编码");
    cols[1].title = QStringLiteral("商品|名称");
    openLines(cols);
    grid->setFrozenColumnCount(2);
    // The grid is narrower than its columns, so a horizontal scroll range exists and the frozen
    // part is laid out over it.
    grid->resize(200, 120);  // narrower than the columns: a scroll range
    QApplication::processEvents();
    grid->view()->setCurrentIndex(cell(0, 3));
    QTest::keyClick(grid->view(), Qt::Key_F2);  // an open editor too
    // The grid goes before the model it shows, while the F2 editor is still open.
    grid.reset();
    model.reset();
    SUCCEED();
}

// The hidden JJ is still summed: 4+5 = 9. The calculated margin is JE − JJ×SL per row, for example
// row 0 gives 10.5−4×2 = 2.50.
TEST_F(DataGridTest, FooterSumsOfHiddenAndCalculatedColumns)
{
    addLine(1, "A01", "苹果", "2", "10.5", "4");
    addLine(2, "A02", "香蕉", "3", "20.25", "5");
    auto cols = lineColumns();
    GridColumn jj = col("JJ", QStringLiteral("进价"));
    jj.visible = false;
    jj.footer = FooterKind::Sum;
    GridColumn ml;
    ml.title = QStringLiteral("毛利");
    ml.footer = FooterKind::Sum;
    ml.decimals = 2;
    ml.compute = [](const db::RecordSet& r, int row) {
        return QVariant::fromValue(r.decimal(row, u"JE") - r.decimal(row, u"JJ") * r.decimal(row, u"SL"));
    };
    cols.push_back(jj);
    cols.push_back(ml);
    openLines(cols);
    EXPECT_EQ(grid->footerSum(QStringLiteral("JJ")), Decimal(9));
    EXPECT_EQ(grid->footerText(5), QStringLiteral("7.75"));  // 10.5 - 8 + 20.25 - 15
    EXPECT_EQ(grid->gridModel()->index(0, 5).data().toString(), QStringLiteral("2.50"));
    rs->setValue(1, QStringLiteral("JJ"), dec("6"));
    // With JJ of row 1 at 6: 20.25−6×3 = 2.25, so the total is 2.50+2.25 = 4.75.
    EXPECT_EQ(grid->footerText(5), QStringLiteral("4.75"));
    EXPECT_EQ(grid->gridModel()->index(1, 5).data().toString(), QStringLiteral("2.25"));
    // A calculated column is never editable.
    EXPECT_FALSE(grid->gridModel()->flags(cell(0, 5)) & Qt::ItemIsEditable);
}

// Only columns with a '|' in the title form groups. Columns 1–2 share the birthday text, 4–5 share
// 调出仓库, 6 stands alone under 调入仓库, and 7 has the birthday text again but after other columns,
// which gives four groups.
TEST_F(DataGridTest, TwoLevelTitlesSpanAdjacentColumnsWithTheSameUpperText)
{
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    openLines({col("ID", QStringLiteral("编码"), 60), col("SPBM", birthday + QStringLiteral("|公历生日"), 90),
               col("SPMC", birthday + QStringLiteral("|农历生日"), 110), col("TXM", QStringLiteral("备注")),
               col("XH", QStringLiteral("调出仓库|编码"), 70), col("DW", QStringLiteral("调出仓库|名称"), 75),
               col("SCCJ", QStringLiteral("调入仓库|编码"), 50), col("BZ", birthday + QStringLiteral("|公历生日"))});
    grid::GridHeader* h = grid->header();

    const auto groups = h->groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].text, birthday);
    EXPECT_EQ(groups[0].firstSection, 1);
    EXPECT_EQ(groups[0].lastSection, 2);
    EXPECT_EQ(groups[1].text, QStringLiteral("调出仓库"));
    EXPECT_EQ(groups[1].sectionCount, 2);
    EXPECT_EQ(groups[2].text, QStringLiteral("调入仓库"));
    EXPECT_EQ(groups[2].sectionCount, 1);
    // The same upper text after another column starts a group of its own.
    EXPECT_EQ(groups[3].firstSection, 7);

    // The upper level is drawn once across both sections, over the upper half.
    const QRect upper = h->upperRect(1);
    EXPECT_EQ(upper, h->upperRect(2));
    EXPECT_EQ(upper.left(), h->sectionViewportPosition(1));
    // The upper rectangle spans the widths of both sections, 90+110.
    EXPECT_EQ(upper.width(), 90 + 110);
    EXPECT_EQ(upper.height(), h->height() / 2);
    EXPECT_TRUE(h->upperRect(0).isEmpty());
    EXPECT_TRUE(h->upperRect(3).isEmpty());
    // The model's header data carries only the lower text.
    EXPECT_EQ(grid->gridModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("农历生日"));

    // Two text lines high, against a grid of one-level titles.
    grid::DataGrid plain;
    plain.setModel(model.get());
    plain.setColumns({col("ID", QStringLiteral("编码"))});
    EXPECT_EQ(h->sizeHint().height(), 2 * plain.header()->sizeHint().height());

    // A hidden column drops out of its group.
    grid->setColumnVisible(1, false);
    // Hiding column 1 shrinks the group to section 2, so the upper rectangle follows that
    // section's width, 110 and then 130.
    EXPECT_EQ(h->groups()[0].firstSection, 2);
    EXPECT_EQ(h->upperRect(2).width(), 110);
    grid->setColumnWidth(2, 130);
    EXPECT_EQ(h->upperRect(2).width(), 130);
}

// SH is a text column stored as 'T'/'F'. A mouse click in the cell, a click away from the box, and
// Space each toggle it, and the row becomes Changed.
TEST_F(DataGridTest, CheckBoxColumnsWriteTrueAndFalseTexts)
{
    db().execute(QStringLiteral("INSERT INTO XSD_ZB (ID, SH) VALUES (?, ?)"), {QStringLiteral("XSD0001"), QStringLiteral("F")});
    rs = std::make_unique<db::RecordSet>(db());
    rs->open(QStringLiteral("XSD_ZB"), QStringLiteral("SELECT * FROM XSD_ZB"));
    model = std::make_unique<db::RecordSetModel>(rs.get());
    grid = std::make_unique<grid::DataGrid>();
    grid->setModel(model.get());
    GridColumn sh = col("SH", QStringLiteral("审核"), 60);
    sh.checkBox = true;
    grid->setColumns({col("ID", QStringLiteral("单号")), sh});
    grid->resize(400, 200);
    grid->show();
    QApplication::processEvents();

    QWidget* vp = grid->view()->viewport();
    EXPECT_EQ(cell(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(0, 1));
    EXPECT_EQ(rs->text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(cell(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A click off the box, still in the cell, toggles too.
    const QRect r = grid->view()->visualRect(cell(0, 1));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
    EXPECT_EQ(rs->text(0, u"SH"), QStringLiteral("F"));
    grid->view()->setCurrentIndex(cell(0, 1));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    EXPECT_EQ(rs->text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(rs->state(0), db::RowState::Changed);

    // Read-only: nothing changes.
    grid->setColumnReadOnly(QStringLiteral("SH"), true);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(0, 1));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    EXPECT_EQ(rs->text(0, u"SH"), QStringLiteral("T"));
    grid->setColumnReadOnly(QStringLiteral("SH"), false);
    grid->setReadOnly(true);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(0, 1));
    EXPECT_EQ(rs->text(0, u"SH"), QStringLiteral("T"));
}

// TDZ is given no checkBox setting, yet shows up as a check box in visibleColumns and stores a
// real boolean.
TEST_F(DataGridTest, BooleanColumnsShowCheckBoxesThatWriteBooleans)
{
    addLine(1, "A01", "苹果", "1", "1");
    openLines({col("SPBM", QStringLiteral("商品编码")), col("TDZ", QStringLiteral("打折"))});
    EXPECT_EQ(cell(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, centre(0, 1));
    EXPECT_EQ(rs->value(0, u"TDZ"), QVariant(true));
    EXPECT_TRUE(grid->visibleColumns()[1].checkBox);
}

TEST_F(DataGridTest, EnterMovesToTheNextVisibleCellThenToTheNextRow)
{
    addLine(1, "A01", "苹果", "1", "1");
    addLine(2, "A02", "香蕉", "2", "2");
    auto cols = lineColumns();
    cols[1].visible = false;  // SPMC
    openLines(cols);
    QSignalSpy entered(grid.get(), &grid::DataGrid::enterPressed);
    QSignalSpy atEnd(grid.get(), &grid::DataGrid::enterAtLastCell);
    QSignalSpy rowChanged(grid.get(), &grid::DataGrid::currentRowChanged);
    QTableView* v = grid->view();
    v->setFocus();
    v->setCurrentIndex(cell(0, 0));

    QTest::keyClick(v, Qt::Key_Return);
    // SPMC is hidden, so Enter goes 0 → 2 → 3 and then wraps to column 0 of the next row. Keypad
    // Enter behaves like Return.
    EXPECT_EQ(v->currentIndex(), cell(0, 2));  // the hidden SPMC is skipped
    QTest::keyClick(v, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(v->currentIndex(), cell(0, 3));
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->currentIndex(), cell(1, 0));
    EXPECT_EQ(grid->currentRow(), 1);
    ASSERT_FALSE(rowChanged.isEmpty());
    EXPECT_EQ(rowChanged.last().at(0).toInt(), 1);

    // Typing into a cell and Enter: the value is written and the cursor moves on.
    v->setCurrentIndex(cell(1, 2));
    QTest::keyClick(v, Qt::Key_F2);
    auto* editor = v->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return in the editor both commits 7.5 and moves the cursor to the next cell.
    EXPECT_EQ(rs->decimal(1, u"SL"), Decimal::fromString(u"7.5"));
    EXPECT_EQ(v->currentIndex(), cell(1, 3));

    // The last cell of the last row: the window hears of it, the cursor stays.
    atEnd.clear();
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->currentIndex(), cell(1, 3));
    ASSERT_EQ(atEnd.size(), 1);
    // On the very last cell Enter does not move, and enterAtLastCell carries the row (1).
    EXPECT_EQ(atEnd.at(0).at(0).toInt(), 1);

    // A window may take Enter over.
    grid->setEnterMovesToNextCell(false);
    v->setCurrentIndex(cell(0, 0));
    entered.clear();
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->currentIndex(), cell(0, 0));
    ASSERT_EQ(entered.size(), 1);
    // With the move turned off, Enter only emits enterPressed with row and column, here (0, 0).
    EXPECT_EQ(entered.at(0).at(0).toInt(), 0);
    EXPECT_EQ(entered.at(0).at(1).toInt(), 0);
}

TEST_F(DataGridTest, TabNeverWrapsToAnotherRowNorOpensAnEditorByItself)
{
    addLine(1, "A01", "苹果", "1", "1");
    addLine(2, "A02", "香蕉", "2", "2");
    openLines(lineColumns());
    QSignalSpy atEnd(grid.get(), &grid::DataGrid::enterAtLastCell);
    QTableView* v = grid->view();
    v->setFocus();

    // Tab out of an editor on the last cell of the last row: the value is kept, the cursor stays,
    // the window hears of it, and no editor is open.
    v->setCurrentIndex(cell(1, 3));
    QTest::keyClick(v, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("8"));
    // Tab from the editor on the last cell commits the 8, stays put and emits enterAtLastCell.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(rs->decimal(1, u"JE"), Decimal::fromString(u"8"));
    EXPECT_EQ(v->currentIndex(), cell(1, 3));
    EXPECT_EQ(atEnd.size(), 1);
    // Closed editors are deleted later. Flushing the deferred deletes makes the check for an
    // editor meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v->findChild<QLineEdit*>(), nullptr);

    // Tab from the end of a row goes to the next row; Shift+Tab comes back and stops at the start.
    v->setCurrentIndex(cell(0, 3));
    // Tab at the end of row 0 goes to row 1, and Backtab returns to the end of row 0. Shift+Tab at
    // column 0 of row 0 stays where it is, and none of these opened an editor that changed SPBM.
    QTest::keyClick(v, Qt::Key_Tab);
    EXPECT_EQ(v->currentIndex(), cell(1, 0));
    QTest::keyClick(v, Qt::Key_Backtab);
    EXPECT_EQ(v->currentIndex(), cell(0, 3));
    v->setCurrentIndex(cell(0, 0));
    QTest::keyClick(v, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(v->currentIndex(), cell(0, 0));
    EXPECT_EQ(rs->value(0, u"SPBM").toString(), "A01");
}

TEST_F(DataGridTest, ARowDeletedUnderAnOpenEditorTakesTheEditorAndLeavesTheKeysToTheGrid)
{
    // The test fails if Qt warns about a stale editor while it runs.
    FailOnQtMessage staleEditors(StaleEditorWarning);
    addLine(1, "A01", "苹果", "1", "1");
    addLine(2, "A02", "香蕉", "2", "2");
    addLine(3, "A03", "梨", "3", "3");
    openLines(lineColumns());
    QTableView* v = grid->view();
    v->setFocus();
    v->setCurrentIndex(cell(1, 2));
    // Typing a digit opens the editor with that digit in it.
    QTest::keyClick(v, Qt::Key_5);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("5"));

    // Row 1 is deleted under the open editor, so commitEdit finds no row to write. The keys that
    // follow must go to the grid and to a new editor on row 0.
    rs->deleteRow(1);
    grid->commitEdit();  // nothing left to write
    v->setFocus();
    grid->setCurrentCell(0, 2);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_EQ(v->currentIndex(), cell(0, 3)) << "Enter moves on";
    QTest::keyClick(v, Qt::Key_9);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rs->decimal(0, u"JE"), Decimal(9));
    // A03 moved up to row 1 with its SL of 3 unchanged, and only row 0's JE took the typed 9.
    EXPECT_EQ(rs->decimal(1, u"SL"), Decimal(3)) << "A03 moved up, untouched";
    EXPECT_EQ(rs->rowCount(), 2);
}

TEST_F(DataGridTest, NumbersTypedIntoACellAreRefusedWhenInvalidAndKeptToTheColumnsScale)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    openLines(lineColumns());  // SL: NUMERIC(18,4)
    QTableView* v = grid->view();
    v->setFocus();
    const QString none;
    // The cases run in order on one cell. A refused case expects the value left by the case before
    // it, so reordering the table changes what each row must expect.
    struct Case {
        const char* typed;
        QVariant stored;  // null variant: the cell is emptied
        QString told;     // the message of a refused text
    } cases[] = {
        {"1.23456789", dec("1.2346"), none},  // rounded to the column's four decimals
        {"abc", dec("1.2346"), grid::NotANumberText},  // refused: the value stays
        {"1,000", dec("1.2346"), grid::NotANumberText},
        {"1e3", dec("1.2346"), grid::NotANumberText},
        {" -0.00005 ", dec("-0.0001"), none},  // half away from zero
        {"99999999999999.9999", dec("99999999999999.9999"), none},
        {"100000000000000", dec("99999999999999.9999"), grid::OutOfRangeText},  // more than NUMERIC(18,4) holds
        {"999999999999999999999999999999999999999999", dec("99999999999999.9999"), grid::OutOfRangeText},
        {"", QVariant(), none},
    };
    for (const Case& c : cases) {
        ui.clear();
        v->setCurrentIndex(cell(0, 2));
        QTest::keyClick(v, Qt::Key_F2);
        // The editor is looked up as the cell's index widget first, and failing that as the focus
        // widget.
        auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(cell(0, 2)));
        if (!editor)
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << c.typed;
        editor->selectAll();
        editor->insert(QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        const QVariant now = rs->value(0, u"SL");
        if (c.stored.isNull())
            EXPECT_TRUE(now.isNull()) << c.typed;
        else
            EXPECT_EQ(Decimal::fromVariant(now), c.stored.value<Decimal>()) << c.typed;
        EXPECT_EQ(ui.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told}) << c.typed;
    }
}

// A refused cell keeps the cursor, whatever key ended the edit: the number typed again, with no
// pause, goes into that cell and not into the next one.
TEST_F(DataGridTest, ARefusedNumberKeepsTheCursorInItsCellForTheNextTyping)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    openLines(lineColumns());  // SL: NUMERIC(18,4)
    QTableView* v = grid->view();
    struct Case {
        const char* typed;
        Qt::Key end;
        QString told;
    } cases[] = {
        {"1a2", Qt::Key_Tab, grid::NotANumberText},
        {"1a2", Qt::Key_Return, grid::NotANumberText},
        {"1a2", Qt::Key_Backtab, grid::NotANumberText},
        {"100000000000000", Qt::Key_Tab, grid::OutOfRangeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rs->setValue(0, u"SL", QVariant::fromValue(Decimal(2)));
        rs->setValue(0, u"JE", QVariant::fromValue(Decimal::fromString(QStringLiteral("10.5"))));
        ui.clear();
        v->setFocus();
        v->setCurrentIndex(cell(0, 2));
        // Each key to where the focus is: the first one opens the cell's editor.
        auto type = [](const QString& text) {
            // Each character goes to whatever has focus, so the first one lands on the view and
            // opens the editor, as real typing would.
            for (const QChar ch : text)
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        };
        type(QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), c.end);
        settle();
        EXPECT_EQ(ui.texts(), QStringList{c.told});
        EXPECT_EQ(v->currentIndex(), cell(0, 2));
        EXPECT_EQ(rs->decimal(0, u"SL"), Decimal(2));

        // Typing 12 straight away must land in SL. JE still holding 10.5 shows that the cursor did
        // not move on after the refusal.
        type(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(rs->decimal(0, u"SL"), Decimal(12));
        EXPECT_EQ(rs->decimal(0, u"JE"), Decimal::fromString(QStringLiteral("10.5"))) << "the next cell untouched";
    }
}

TEST_F(DataGridTest, TextEditorsTakeNoMoreThanTheColumnHoldsAndDatesRefuseLetters)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    openLines({col("SPBM", QStringLiteral("商品编码")), col("YXQZ", QStringLiteral("有效期至"))});
    QTableView* v = grid->view();
    v->setFocus();
    auto typeInto = [&](int column, const QString& typed) {
        v->setCurrentIndex(cell(0, column));
        QTest::keyClick(v, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    };
    // Sixty nines are typed but only 50 are kept, SPBM's length.
    typeInto(0, QString(60, QLatin1Char('9')));
    EXPECT_EQ(rs->value(0, u"SPBM").toString(), QString(50, QLatin1Char('9'))) << "SPBM holds 50 characters";
    typeInto(1, QStringLiteral("2024-3-5"));
    // "abc" is refused with NotADateText, and the date stored by the previous line stays.
    typeInto(1, QStringLiteral("abc"));
    EXPECT_EQ(rs->value(0, u"YXQZ").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ui.texts(), QStringList{grid::NotADateText});
}

// setData is called without an editor. As in the number cases, a refused text keeps the value left
// by the case before it, so "abc" and 2024-02-30 expect march5.
TEST_F(DataGridTest, DatesTypedIntoAnEmptyCellAreReadInTheUsualFormsOrRefused)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    openLines({col("SPBM", QStringLiteral("商品编码")), col("YXQZ", QStringLiteral("有效期至"))});
    const QDateTime march5(QDate(2024, 3, 5), QTime(0, 0));
    struct Case {
        const char* typed;
        QVariant stored;  // null variant: the cell is emptied
    } cases[] = {
        {"2024-3-5", march5},
        {"abc", march5},                 // refused: the value stays
        {"2024-02-30", march5},
        {"2024/03/05", march5},
        {"2024.3.6", QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
        {"2024-03-07 08:30:15", QDateTime(QDate(2024, 3, 7), QTime(8, 30, 15))},
        {"20240308", QDateTime(QDate(2024, 3, 8), QTime(0, 0))},
        {" ", QVariant()},
    };
    for (const Case& c : cases) {
        grid->gridModel()->setData(cell(0, 1), QString::fromLatin1(c.typed));
        EXPECT_EQ(rs->value(0, u"YXQZ"), c.stored) << c.typed;
    }
}

TEST_F(DataGridTest, DateCellsAreEditedAsTextThatCanBeCleared)
{
    addLine(1, "A01", "苹果", "2", "10.5");
    addLine(2, "A02", "香蕉", "1", "3");
    openLines({col("SPBM", QStringLiteral("商品编码")), col("YXQZ", QStringLiteral("有效期至"), 100)});
    const QDateTime withTime(QDate(2024, 3, 7), QTime(8, 30, 15));
    rs->setValue(0, QStringLiteral("YXQZ"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    rs->setValue(1, QStringLiteral("YXQZ"), withTime);
    QTableView* v = grid->view();
    v->setFocus();
    // Opens the cell's editor, checks the text it starts with, types and presses Enter.
    auto edit = [&](int row, const QString& shown, const QString& typed) {
        v->setCurrentIndex(cell(row, 1));
        QTest::keyClick(v, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no text editor for row " << row;
        EXPECT_EQ(editor->text(), shown);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // A date with a time of day is shown with the time and keeps it through an edit. A midnight
    // date shows the date alone.
    edit(1, QStringLiteral("2024-03-07 08:30:15"), QStringLiteral("2024-03-07 08:30:15"));
    EXPECT_EQ(rs->value(1, u"YXQZ").toDateTime(), withTime) << "the time of day survives an edit";
    edit(0, QStringLiteral("2024-03-05"), QStringLiteral("2024-3-9"));
    EXPECT_EQ(rs->value(0, u"YXQZ").toDateTime(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    edit(0, QStringLiteral("2024-03-09"), QString());
    EXPECT_TRUE(rs->value(0, u"YXQZ").isNull()) << "a cleared cell empties the date";
}

TEST_F(DataGridTest, CurrentRowIsTheRecordSetRowAlsoWhenFiltered)
{
    addLine(1, "A01", "苹果", "1", "1");
    addLine(2, "A02", "香蕉", "2", "2");
    addLine(3, "B01", "苹果醋", "3", "3");
    openLines(lineColumns());
    // The filter shows record-set rows 0 and 2, so record-set row 2 is view row 1. currentRow
    // reports record-set rows.
    model->setContainsFilter({QStringLiteral("SPMC")}, QStringLiteral("苹果"));
    grid->setCurrentRow(2);
    EXPECT_EQ(grid->view()->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentRow(), 2);
    grid->focusColumn(QStringLiteral("JE"));
    EXPECT_EQ(grid->currentField(), QStringLiteral("JE"));
    EXPECT_EQ(grid->currentRow(), 2);
    // Record-set row 1 is filtered out, so asking for it leaves the current row at 2.
    grid->setCurrentRow(1);  // filtered out: nothing moves
    EXPECT_EQ(grid->currentRow(), 2);

    QSignalSpy clicked(grid.get(), &grid::DataGrid::rowDoubleClicked);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, centre(0, 0));
    ASSERT_FALSE(clicked.isEmpty());
    // Double-clicking view row 0 reports its record-set row, which is also 0 here.
    EXPECT_EQ(clicked.first().at(0).toInt(), 0);
}

TEST_F(DataGridTest, EllipsisButtonReportsTheRowAndField)
{
    addLine(1, "A01", "苹果", "1", "1");
    addLine(2, "A02", "香蕉", "2", "2");
    auto cols = lineColumns();
    cols[0].ellipsis = true;
    openLines(cols);
    QSignalSpy spy(grid.get(), &grid::DataGrid::ellipsisClicked);
    const QRect r = grid->view()->visualRect(cell(1, 0));
    // A click in the cell but away from the button emits nothing. Only a click inside ellipsisRect
    // reports row 1 and field SPBM.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, r.topLeft() + QPoint(5, 5));
    EXPECT_TRUE(spy.isEmpty());
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid::GridDelegate::ellipsisRect(r).center());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("SPBM"));

    // While editing, the editor carries the button; the typed text is dropped.
    QTableView* v = grid->view();
    v->setCurrentIndex(cell(0, 0));
    QTest::keyClick(v, Qt::Key_F2);
    auto* editor = v->viewport()->findChild<grid::EllipsisEditor*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("XYZ"));
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
    // The editor's own button emits the signal with the editing row (0). The XYZ typed before it
    // is not written.
    EXPECT_EQ(rs->text(0, u"SPBM"), QStringLiteral("A01"));
}

TEST_F(DataGridTest, FrozenColumnsStayWhileTheOthersScroll)
{
    for (int i = 0; i < 30; ++i)
        addLine(i + 1, QStringLiteral("A%1").arg(i), QStringLiteral("货%1").arg(i), "1", "1");
    std::vector<GridColumn> cols{col("SPBM", QStringLiteral("商品编码"), 90), col("SPMC", QStringLiteral("商品名称"), 100)};
    for (const char* f : {"TXM", "XH", "DW", "SCCJ", "SCPH", "SL", "DJ", "JE", "BZ"})
        cols.push_back(col(f, QString::fromLatin1(f), 120));
    openLines(cols);
    grid->setFrozenColumnCount(2);
    QApplication::processEvents();

    auto* frozen = grid->view()->findChild<QTableView*>(QStringLiteral("frozen"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    // The frozen part is as wide as its two columns, 90+100 = 190, and hides every column from
    // index 2 on.
    EXPECT_EQ(frozen->width(), 190);
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));

    // Going to the last column scrolls the others; the frozen part stays at the left.
    QTableView* v = grid->view();
    v->setCurrentIndex(cell(0, 10));
    QApplication::processEvents();
    EXPECT_GT(v->horizontalScrollBar()->value(), 0);
    // Scrolling to column 10 moves only the main view. The frozen part stays at the viewport's
    // left edge, unscrolled.
    EXPECT_EQ(frozen->x(), v->viewport()->x());
    EXPECT_EQ(frozen->horizontalScrollBar()->value(), 0);
    // Back to a scrolled-off column: it is brought out from under the frozen part.
    v->setCurrentIndex(cell(0, 3));
    QApplication::processEvents();
    // Column 3 is brought back to the right of the 190-pixel frozen part rather than under it.
    EXPECT_GE(v->visualRect(cell(0, 3)).left(), 190);
    // Rows scroll together.
    v->setCurrentIndex(cell(29, 4));
    QApplication::processEvents();
    EXPECT_GT(v->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), v->verticalScrollBar()->value());

    // A frozen cell is edited in the frozen part, where the editor can be seen.
    v->setFocus();
    v->setCurrentIndex(cell(29, 1));
    QTest::keyClick(v, Qt::Key_F2);
    // A frozen column's editor lives in the frozen view, and none is opened in the main view.
    auto* editor = frozen->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(v->viewport()->findChild<QLineEdit*>(), nullptr);
    editor->setText(QStringLiteral("改名"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rs->text(29, u"SPMC"), QStringLiteral("改名"));
    EXPECT_EQ(v->currentIndex(), cell(29, 2));  // Enter moved on

    // Width changes and hiding follow.
    grid->setColumnWidth(0, 60);
    // Widths follow: 60+100 = 160. Hiding column 1 leaves only the 60 of column 0.
    EXPECT_EQ(frozen->width(), 160);
    grid->setColumnVisible(1, false);
    EXPECT_EQ(frozen->width(), 60);
    EXPECT_TRUE(frozen->isColumnHidden(1));
}

TEST_F(DataGridTest, VisibleColumnsGiveExportTheShownColumnsWithTitlesAndTypes)
{
    addLine(1, "A01", "苹果", "1", "1");
    auto cols = lineColumns();
    cols[1].visible = false;
    cols.push_back(col("YXQZ", QStringLiteral("日期|有效期至")));
    cols.push_back(col("DJXH", QStringLiteral("行号")));
    openLines(cols);
    const auto shown = grid->visibleColumns();
    // SPMC is hidden, so five of six columns are shown. Each keeps its model column index, for
    // example SL is 2. A two-level title is split into title and upperTitle.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].field, QStringLiteral("SPBM"));
    EXPECT_EQ(shown[1].column, 2);
    EXPECT_EQ(shown[1].type, db::ColumnType::Decimal);
    EXPECT_EQ(shown[2].decimals, 2);
    EXPECT_EQ(shown[3].title, QStringLiteral("有效期至"));
    EXPECT_EQ(shown[3].upperTitle, QStringLiteral("日期"));
    EXPECT_EQ(shown[3].type, db::ColumnType::DateTime);

    const auto fields = grid->exportFields();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].type, ExportFieldType::Text);
    EXPECT_EQ(fields[1].column, 2);
    EXPECT_EQ(fields[1].type, ExportFieldType::Float);
    EXPECT_EQ(fields[3].type, ExportFieldType::Date);
    // Types map across: SPBM is Text, SL Float, YXQZ Date and DJXH Integer.
    EXPECT_EQ(fields[4].type, ExportFieldType::Integer);
    EXPECT_EQ(fields[2].label, QStringLiteral("金额"));
    // The grid model shows the formatted value at that column.
    EXPECT_EQ(grid->gridModel()->index(0, fields[2].column).data().toString(), QStringLiteral("1.00"));
}

// Counts the characters after the point. A format without a point gives −1, and one ending in a
// point gives 0.
TEST(DecimalsOfFormat, ReadsThePlacesAfterThePoint)
{
    EXPECT_EQ(grid::decimalsOfFormat(u"#0.00"), 2);
    EXPECT_EQ(grid::decimalsOfFormat(u"#0.000"), 3);
    EXPECT_EQ(grid::decimalsOfFormat(u"#,##0.0"), 1);
    EXPECT_EQ(grid::decimalsOfFormat(u"#0"), -1);
    EXPECT_EQ(grid::decimalsOfFormat(u"0."), 0);
}
