// A new row given a code that is stored already: the refusal ("重复的编码：…") puts the cursor
// back in the code cell of that row with the focus in the grid, so the code typed next lands
// there, whether the refusal came from leaving the row or from the save.

#include "masterdata/code_table_windows.h"
#include "masterdata/member_levels.h"
#include "support/code_window_test.h"
#include "support/mdi_host.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Adds categories 01 and 02, so that 01 is a stored code for the TBM_SPLB case.
class RefusedCodeCursorTest : public test::CodeWindowTest {
protected:
    void SetUp() override
    {
        CodeWindowTest::SetUp();
        if (IsSkipped())
            return;
        db().execute("insert into bm_splb (bm, mc) values ('01', 'A')");
        db().execute("insert into bm_splb (bm, mc) values ('02', 'B')");
    }
};

struct Case {
    const char* window;
    const char* table;
    const char* taken;  // a stored code
    bool byLeavingTheRow;  // else by the save
    std::function<CodeTableWindow*()> make;
};

TEST_P(RefusedCodeCursorTest, TheCodeTypedAfterADuplicateLandsInTheRefusedCell)
{
    // Only TBMCK is refused by leaving the row; the other windows are refused at the save.
    const Case cases[] = {
        {"TBMCK", "bm_ck", "01", true, [] { return new TBMCK(nullptr); }},
        {"TBM_SPLB", "bm_splb", "01", false, [] { return new TBM_SPLB(nullptr); }},
        {"TBM_GHS", "bm_ghs", "001", false, [] { return new TBM_GHS(nullptr); }},
        {"TBM_KHJB", "bm_khjb", "01", false, [] { return new TBM_KHJB(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        // The count taken before lets the check at the end require exactly one new row.
        const int rowsBefore = db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
        // QPointer turns null when the window is deleted, which the end of each pass uses to check
        // the close.
        QPointer<CodeTableWindow> w = c.make();
        test::MdiHost host(w);
        ASSERT_TRUE(host.active());
        grid::DataGrid* g = w->grid();
        QTableView* view = g->view();
        auto click = [&](const char* name) {
            auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
            QTest::mouseClick(b, Qt::LeftButton);
        };

        // Insert puts the cursor on BM of a new row. The taken code goes there, N goes into the
        // next field, and Tab leaves that field.
        click("nbInsert");
        const int row = g->currentRow();
        ASSERT_EQ(g->currentField(), "BM");
        keys(QString::fromLatin1(c.taken));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        keys(QStringLiteral("N"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ui.clear();
        if (c.byLeavingTheRow) {
            // Clicking the MC cell of row 0 moves off the new row, which is what brings the
            // refusal in the TBMCK case.
            const QModelIndex first = g->gridModel()->index(0, g->columnOfField(u"MC"));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        } else {
            click("BitBtn_save");
        }
        // Lets queued events run, so the refusal and the cursor move back are done before the
        // checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{codetable::DuplicateCodeText + QStringLiteral("\n重复的编码：") +
                                          QString::fromLatin1(c.taken)});
        EXPECT_EQ(g->currentRow(), row);
        EXPECT_EQ(g->currentField(), "BM");
        EXPECT_EQ(QApplication::focusWidget(), view);

        // The code typed next replaces the refused one; the row is then written.
        keys(QStringLiteral("77"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w->table().list().text(row, u"BM"), "77");
        ui.clear();
        click("BitBtn_save");
        EXPECT_EQ(ui.texts(), QStringList{codetable::SavedText});
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where bm='77'").arg(table)).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from ") + table).toInt(), rowsBefore + 1);
        // The close must also delete the window once deferred deletes are run, leaving the
        // QPointer null.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

LANXU_BACKENDS(RefusedCodeCursorTest);

}  // namespace
