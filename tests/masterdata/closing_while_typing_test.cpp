// Every code-table window closed while a cell is still being typed, or after the typed text was
// taken with Enter and not yet written: it counts as a change not saved, so closing (Alt+E, or
// closing the tab) asks; Yes stores it, No drops it, Cancel keeps the window.

#include "masterdata/code_table_windows.h"
#include "masterdata/goods_window.h"
#include "masterdata/member_levels.h"
#include "masterdata/members_window.h"
#include "support/code_window_test.h"
#include "ui/grid/data_grid.h"
#include "support/mdi_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Before each run, every code table is reduced to its 001 row plus one row named A, which is the
// row typed into.
class ClosingWhileTypingTest : public test::AllWarehousesCodeWindowTest {
protected:
    void SetUp() override
    {
        AllWarehousesCodeWindowTest::SetUp();
        // A skipped backend leaves no database to seed.
        if (IsSkipped())
            return;
        // Each entry is the text after "insert into"; its first word is the table name. Codes
        // referred to (ckbm 01, lb 01) are inserted by earlier entries.
        const char* rows[] = {
            "bm_ck (bm, mc) values ('01', 'A')",        "bm_yg (bm, mc) values ('002', 'A')",
            "bm_xm (bm, mc) values ('01', 'A')",        "bm_txlb (bm, mc) values ('01', 'A')",
            "bm_tx (bm, mc, lb) values ('010001', 'A', '01')", "bm_splb (bm, mc) values ('01', 'A')",
            "bm_ghs (bm, mc) values ('01', 'A')",       "bm_khjb (bm, mc) values ('01', 'A')",
            "bm_sp (bm, mc, xh, lb) values ('010001', 'A', 'A', '01')",
            "bm_kh (bm, mc, ckbm) values ('01', 'A', '01')",
        };
        for (const char* row : rows) {
            const QString r = QString::fromLatin1(row);
            // Given "bm_ck (bm, mc) values ('01', 'A')", section 0 is "bm_ck", which gives "delete
            // from bm_ck where bm<>'001'". Rows coded 001 survive, so bm_yg keeps 001 beside the
            // inserted 002.
            db().execute(QStringLiteral("delete from ") + r.section(QLatin1Char(' '), 0, 0) +
                         QStringLiteral(" where bm<>'001'"));
            db().execute(QStringLiteral("insert into ") + r);
        }
    }
};

// One window under test: field is the column typed into, code is the bm of the row, and make
// builds the window without a parent.
struct Window {
    const char* name;
    const char* table;
    const char* field;
    const char* code;  // the row typed into
    std::function<CodeTableWindow*()> make;
};

// Ten windows, three ways and two answers give 60 runs. TBM_TXLB skips its two Enter ways under
// both answers, which leaves 56.
TEST_P(ClosingWhileTypingTest, ACellStillBeingTypedIsAskedAboutOnClose)
{
    const Window windows[] = {
        {"TBM_YG", "bm_yg", "MC", "002", [] { return new TBM_YG(nullptr); }},
        {"TBMCK", "bm_ck", "MC", "01", [] { return new TBMCK(nullptr); }},
        {"TBMXM", "bm_xm", "MC", "01", [] { return new TBMXM(nullptr); }},
        {"TBM_TXLB", "bm_txlb", "MC", "01", [] { return new TBM_TXLB(nullptr); }},
        {"TBM_TX", "bm_tx", "MC", "010001",
         [] {
             auto* w = new TBM_TX(nullptr);
             w->packageBox()->setCurrentIndex(0);
             // The handler is called directly, since setting the index the box already holds emits
             // no change.
             w->xztxChange(w->packageBox()->currentIndex());
             return w;
         }},
        {"TBM_SPLB", "bm_splb", "MC", "01", [] { return new TBM_SPLB(nullptr); }},
        {"TBM_GHS", "bm_ghs", "MC", "01", [] { return new TBM_GHS(nullptr); }},
        {"TBM_KHJB", "bm_khjb", "MC", "01", [] { return new TBM_KHJB(nullptr); }},
        {"TFormSP", "bm_sp", "XH", "010001", [] { return new TFormSP(nullptr); }},
        {"TBM_KH", "bm_kh", "MC", "01", [] { return new TBM_KH(nullptr); }},
    };
    const struct {
        Answer answer;
        const char* stored;
    } answers[] = {{Answer::Yes, "ZZ9"}, {Answer::No, "A"}};
    enum class Way { TypingAltE, EnterAltE, EnterTabClose };
    const std::pair<Way, const char*> ways[] = {
        {Way::TypingAltE, "typing, Alt+E"}, {Way::EnterAltE, "Enter, Alt+E"}, {Way::EnterTabClose, "Enter, tab closed"}};
    for (const Window& c : windows) {
        for (const auto& [way, wayName] : ways) {
            for (const auto& a : answers) {
                SCOPED_TRACE(std::string(c.name) + ", " + wayName + (a.answer == Answer::Yes ? ", Yes" : ", No"));
                // The name is the last column of the packages: Enter there goes on to the next
                // row, which writes the row it leaves.
                if (way != Way::TypingAltE && QByteArray(c.name) == "TBM_TXLB")
                    continue;
                const QString stored = QStringLiteral("select %1 from %2 where bm=?").arg(c.field, c.table);
                // Resetting to A undoes what the previous run's Yes stored, so each run starts
                // from the same value.
                db().execute(QStringLiteral("update %1 set %2='A' where bm=?").arg(c.table, c.field), {c.code});
                // In the main window's area, as the program shows it.
                QPointer<CodeTableWindow> w = c.make();
                test::MdiHost host(w);
                ASSERT_TRUE(host.active());
                grid::DataGrid* g = w->grid();
                // The row is found by its BM in the window's own list, then mapped to the grid's
                // row and to the column of the field.
                const int row = w->table().list().locate(u"BM", QString::fromLatin1(c.code));
                ASSERT_GE(row, 0);
                const QModelIndex cell =
                    g->gridModel()->index(g->gridModel()->gridRow(row), g->columnOfField(QString::fromLatin1(c.field)));
                QTableView* view = g->view();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                keys("ZZ9");
                ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "an editor is open";
                // Enter closes the editor and takes the text into the row, but nothing reaches the
                // table until the row is left.
                if (way != Way::TypingAltE) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    ASSERT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the editor is closed";
                    EXPECT_EQ(db().scalar(stored, {c.code}).toString(), "A") << "the row is not left";
                }
                // way is copied by an init-capture because a structured binding cannot be captured
                // by a lambda in C++17.
                const auto leave = [&, way = way] {
                    if (way == Way::EnterTabClose) {
                        // The window is the first and only sub-window of the host area.
                        host.area.subWindowList().value(0)->close();
                        return;
                    }
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
                    // The hot key clicks the button as a press shown for a moment.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.shown.empty() || w.isNull() || !w->isVisible(); }));
                };

                // Asked; Cancel keeps the window with the text.
                ui.clear();
                // The first close gets Cancel, and the second close gets the answer under test.
                ui.answers = {Answer::Cancel, a.answer};
                leave();
                // A window that did close would be deleted here, so the pointer check after it is
                // meaningful.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
                EXPECT_FALSE(w.isNull()) << "closed without asking";
                // If the window closed anyway, the rest of this run has nothing to act on; the
                // only check left is that nothing was written.
                if (w.isNull()) {
                    EXPECT_EQ(db().scalar(stored, {c.code}).toString(), "A") << "written without asking";
                    continue;
                }
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(db().scalar(stored, {c.code}).toString(), "A") << "nothing written while the window stays";

                // 退出 again: the answer decides what is stored.
                w->findChild<QAbstractButton*>("BitBtn_exit")->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(w.isNull());
                // Deleting a null pointer does nothing. Otherwise this frees a window still alive,
                // so it cannot leak into the next run.
                delete w.data();
                // The value stored is ZZ9 after Yes and stays A after No.
                EXPECT_EQ(db().scalar(stored, {c.code}).toString(), a.stored);
            }
        }
    }
}

LANXU_BACKENDS(ClosingWhileTypingTest);

}  // namespace
