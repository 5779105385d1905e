// The chooser among several matching goods over the caller's dataset.

#include "ui/matches_chooser.h"

#include "db/migrations.h"
#include "support/test_env.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lanxu;

namespace {

// Seeds goods A1, A2 and A3, named A1x, A2x and A3x, and opens them sorted by code, so row 2 is
// A3.
class MatchesChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = db::Database::openSqlite(folder_.file(QStringLiteral("data/data.db")));
        db::migrate(*db_);
        for (const char* bm : {"A1", "A2", "A3"})
            db_->execute("insert into bm_sp (bm, mc) values (?, ?)", {bm, QString::fromLatin1(bm) + "x"});
        matches_ = std::make_unique<db::RecordSet>(*db_);
        matches_->open("BM_SP", "select bm, mc from bm_sp where bm like 'A%' order by bm");
        model_ = std::make_unique<db::RecordSetModel>(matches_.get());
    }
    // Runs the chooser modally and lets 'act' work on it.
    int choose(const std::function<void(Txspx&)>& act)
    {
        // The zero-delay timer fires only once choose has entered the dialog's modal loop, so the
        // active modal widget is the chooser.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Txspx*>(QApplication::activeModalWidget());
            // A failed ASSERT returns only from this lambda, leaving the dialog to the caller's
            // event loop.
            ASSERT_NE(w, nullptr);
            act(*w);
            // Closes a dialog that act left open, so choose returns -1 instead of blocking the
            // test forever.
            if (w->isVisible())
                w->reject();
        });
        // Returns the chosen row of the matches, or -1 when nothing was chosen.
        return Txspx::choose(*model_, 0, "tTXM", nullptr);
    }

    test::TempProgramFolder folder_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::RecordSet> matches_;
    std::unique_ptr<db::RecordSetModel> model_;
};

TEST_F(MatchesChooserTest, TheRowMovedToIsChosenByEnterPlusOrDoubleClick)
{
    // Three ways of picking row 2: two Down presses followed by Return, setting the row and then
    // pressing '+' on the dialog, or double-clicking the row's second column.
    const std::function<void(Txspx&)> keys[] = {
        [](Txspx& w) {
            QTest::keyClick(w.grid()->view(), Qt::Key_Down);
            QTest::keyClick(w.grid()->view(), Qt::Key_Down);
            QTest::keyClick(w.grid()->view(), Qt::Key_Return);
        },
        [](Txspx& w) {
            w.grid()->setCurrentRow(2);
            QTest::keyClick(&w, Qt::Key_Plus);
        },
        [](Txspx& w) {
            QTableView* view = w.grid()->view();
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
        },
    };
    // Each way runs its own modal session and must yield row 2.
    for (const auto& act : keys)
        EXPECT_EQ(choose([&](Txspx& w) {
                      EXPECT_EQ(w.windowTitle(), QStringLiteral("商品选择"));
                      // The count of 2 comes from the two selected fields, bm and mc.
                      EXPECT_EQ(w.grid()->columnCount(), 2);  // the caller's columns
                      act(w);
                  }),
                  2);
}

TEST_F(MatchesChooserTest, EscapeOrExitChoosesNothing)
{
    // Escape is sent to the grid view, and the exit button is clicked directly; both must leave
    // the choice empty.
    EXPECT_EQ(choose([](Txspx& w) { QTest::keyClick(w.grid()->view(), Qt::Key_Escape); }), -1);
    EXPECT_EQ(choose([](Txspx& w) { w.findChild<QAbstractButton*>("BitBtn_exit")->click(); }), -1);
}

}  // namespace
