// The points goods list TJFSP and the points goods picker TXZJFSP of the redemption.

#include "cash/cash_shop_test.h"
#include "cash/points_goods.h"
#include "cash/points_redemption.h"
#include "support/mdi_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>

using namespace lanxu;
using namespace lanxu::cash;
using lanxu::test::CashShopTest;

namespace {

class PointsGoodsTest : public CashShopTest {
protected:
    void SetUp() override
    {
        CashShopTest::SetUp();
        if (IsSkipped())
            return;
        db().execute("INSERT INTO BM_JFSP (BM, MC, JF, KCSL) VALUES ('G2', '雨伞', 30, 10)");
        db().execute("INSERT INTO BM_JFSP (BM, MC, JF, KCSL) VALUES ('G1', '保温杯', 50, 5)");
    }
    int count(const char* code) { return db().scalar("SELECT COUNT(*) FROM BM_JFSP WHERE BM = ?", {code}).toInt(); }
};

TEST_P(PointsGoodsTest, TheListAppendsWritesEachRowAtOnceAndAsksBeforeClosingUnsaved)
{
    auto* w = new TJFSP(nullptr);
    QPointer<QWidget> alive(w);
    w->show();
    EXPECT_EQ(w->windowTitle(), "积分兑换商品");
    grid::DataGrid* g = w->grid();
    ASSERT_EQ(g->gridModel()->rowCount(), 2);
    EXPECT_EQ(w->table().list().text(0, u"BM"), "G1");
    EXPECT_EQ(g->column(g->columnOfField(u"JF")).title, "所需积分");

    g->setCurrentRow(0);
    click(w, "nbInsert");
    EXPECT_EQ(g->currentRow(), 2);
    typeCell(g, 2, "BM", "G3");
    typeCell(g, 2, "MC", "台灯");
    typeCell(g, 2, "JF", "80");
    g->setCurrentRow(0);
    EXPECT_EQ(count("G3"), 1);

    // A duplicate code stays on its row with the list's message.
    click(w, "nbInsert");
    typeCell(g, 3, "BM", "g1");
    ui.clear();
    g->setCurrentRow(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{"编码存在重复无法保存，请删除重复后重试\n重复的编码：g1"});
    EXPECT_EQ(g->currentRow(), 3);
    click(w, "nbDelete");

    // Closing with the unsaved mark asks; Cancel keeps the window, No closes it.
    ui.clear();
    ui.answers = {Answer::Cancel, Answer::No};
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否现在保存？"});
    EXPECT_EQ(ui.last()->buttons, Buttons::YesNoCancel);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(count("G3"), 1);
}

// A cell still being typed when Alt+E closes the list is asked about like any change: Yes
// stores it, No drops it.
TEST_P(PointsGoodsTest, ACellStillBeingTypedIsAskedAboutOnClose)
{
    for (const auto& [answer, stored] : {std::pair{Answer::Yes, "雨伞ZZ9"}, std::pair{Answer::No, "雨伞"}}) {
        db().execute("UPDATE BM_JFSP SET MC = '雨伞' WHERE BM = 'G2'");
        // In the main window's area, as the program shows it.
        QPointer<TJFSP> w = new TJFSP(nullptr);
        test::MdiHost host(w);
        ASSERT_TRUE(host.active());
        grid::DataGrid* g = w->grid();
        g->setCurrentCell(w->table().list().locate(u"BM", "G2"), g->columnOfField(u"MC"));
        g->view()->setFocus();
        QTest::keyClick(g->view(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "ZZ9");
        ui.clear();
        ui.answers = {answer};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        // The hot key clicks the button as a press shown for a moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否现在保存？"});
        EXPECT_TRUE(w.isNull());
        delete w.data();
        EXPECT_EQ(db().scalar("SELECT MC FROM BM_JFSP WHERE BM = 'G2'").toString(), QString(stored));
    }
}

TEST_P(PointsGoodsTest, ThePickerHandsTheChosenCodeToTheCurrentLineWithoutBlocking)
{
    auto w = std::make_unique<TDXJFD>(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    click(w.get(), "SpeedButton2");
    // The ellipsis of a grid without lines.
    emit gridOf(w.get())->ellipsisClicked(-1, "SPBM");
    TXZJFSP* picker = w->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal());
    EXPECT_TRUE(picker->grid()->isReadOnly());
    ASSERT_EQ(picker->grid()->gridModel()->rowCount(), 2);

    picker->grid()->setCurrentRow(1);
    EXPECT_TRUE(picker->chooseCurrent());
    EXPECT_FALSE(picker->isVisible());
    GoodsDocument& doc = w->document();
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G2");
    EXPECT_EQ(doc.lines().decimal(0, u"JF"), Decimal(30));
    w.reset();
}

LANXU_BACKENDS(PointsGoodsTest);

}  // namespace
