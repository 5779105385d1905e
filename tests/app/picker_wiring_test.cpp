// The pickers as the other features reach them: ChooseGoods, ChooseStockGoods and the
// long-lived tree picker through showPicker().

#include "app/long_lived_windows.h"
#include "app/picker_wiring.h"
#include "base/settings.h"
#include "documents/sales_return_window.h"
#include "masterdata/goods_picker_windows.h"
#include "services/caller_tags.h"
#include "services/goods_chooser.h"
#include "services/supplier_chooser.h"
#include "masterdata/party_pickers.h"
#include "support/backend_fixture.h"
#include "support/purchase_shop.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace lanxu;

namespace {

// Fixture for the picker tests: it seeds one category "01" and two goods in it, 010001 with the
// short code "mb" and 010002 with "nt", which the tests type into a picker's filter box.
class PickerWiringTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has no database to seed, so the inserts must not run.
        if (IsSkipped())
            return;
        installPickers();
        db().execute("insert into bm_splb (bm, mc) values (?, ?)", {"01", QStringLiteral("食品")});
        db().execute("insert into bm_sp (bm, mc, lb, jp) values (?, ?, ?, ?)", {"010001", QStringLiteral("面包"), "01", "mb"});
        db().execute("insert into bm_sp (bm, mc, lb, jp) values (?, ?, ?, ?)", {"010002", QStringLiteral("奶糖"), "01", "nt"});
    }
    void TearDown() override
    {
        // Clears every chooser and the TXZSP show hook, so that no test leaves a hook that a later
        // test would reach.
        setGoodsChooser({});
        setStockGoodsChooser({});
        setPickerShow("TXZSP", {});
        setSupplierChooser({});
        BackendTest::TearDown();
    }
    // Works on the modal picker once it runs.
    template <typename Picker>
    void whenShown(std::function<void(Picker&)> act)
    {
        // A zero-delay timer fires inside the modal picker's own event loop, because the call that
        // shows the picker blocks until the picker closes; 'act' therefore runs on the picker that
        // is already shown.
        QTimer::singleShot(0, [act] {
            auto* w = qobject_cast<Picker*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            act(*w);
            // If 'act' made no choice and did not close the picker, rejecting it lets the blocked
            // call return instead of hanging the test.
            if (w->isVisible())
                w->reject();
        });
    }
    // A choice as a clerk makes it: the code narrows the grid through the filter box, then Plus on
    // the grid takes the current row.
    static void choose(PickerWindow& w, const char* code)
    {
        w.filterBox()->setText(QString::fromLatin1(code));
        QTest::keyClick(w.grid()->view(), Qt::Key_Plus);
    }

    test::TempProgramFolder folder;
};

TEST_P(PickerWiringTest, ChooseGoodsChangesTheCodeOnlyOnAChoice)
{
    QString code = "999999";
    whenShown<masterdata::TFormChoiceSP>([](masterdata::TFormChoiceSP& w) {
        // Moving the current row alone is no choice: after Escape the call returns false and the
        // sentinel code "999999" stays.
        w.grid()->setCurrentRow(1);  // moved, then cancelled
        QTest::keyClick(w.grid()->view(), Qt::Key_Escape);
    });
    EXPECT_FALSE(ChooseGoods(code, "RKD"));
    EXPECT_EQ(code, "999999");

    // The filter "nt" leaves only 010002, so the code becomes 010002.
    whenShown<masterdata::TFormChoiceSP>([](masterdata::TFormChoiceSP& w) { choose(w, "nt"); });
    EXPECT_TRUE(ChooseGoods(code, "RKD"));
    EXPECT_EQ(code, "010002");
}

TEST_P(PickerWiringTest, TheDocumentsSupplierBoxGetsTheChosenSupplierOfOneShowing)
{
    QWidget main;
    createSupplierPicker(&main);
    // Both start as sentinels, so a cancel that wrote to either of them would show.
    QString code = "x", name = "y";
    whenShown<masterdata::Txzghs>([](masterdata::Txzghs& w) { QTest::keyClick(w.grid()->view(), Qt::Key_Escape); });
    EXPECT_FALSE(ChooseSupplier("TXSD", code, name));
    EXPECT_EQ(code, "x");

    whenShown<masterdata::Txzghs>([](masterdata::Txzghs& w) { choose(w, "001"); });
    EXPECT_TRUE(ChooseSupplier("TXSD", code, name));
    EXPECT_EQ(code, "001");
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(callerTags("Txzghs").has("TXSD")) << "the hand-back lives for one showing";
}

TEST_P(PickerWiringTest, ChooseStockGoodsGivesTheChosenStockRow)
{
    settings::write(settings::xsd::NOFKC, QStringLiteral("F"));
    db().execute("insert into kc_kcdtb (ckbm, spbm, scph, kcsl) values (?, ?, ?, ?)", {"01", "010002", "P9", dec("4")});
    // No picker is queued here, so an empty warehouse code must return at once without showing
    // one, or the test would block.
    EXPECT_FALSE(ChooseStockGoods(QString()));  // no warehouse: no picker

    whenShown<masterdata::TFormChoiceKcSP>([](masterdata::TFormChoiceKcSP& w) {
        // The warehouse passed to ChooseStockGoods reaches the picker as its CKBM.
        EXPECT_EQ(w.CKBM, "01");
        choose(w, "nt");
    });
    const std::optional<PickedRow> row = ChooseStockGoods("01");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"BM"), "010002");
    EXPECT_EQ(row->text(u"SCPH"), "P9");
    // The quantity, batch and code come from the stock row inserted above, for example KCSL 4
    // under batch P9.
    EXPECT_EQ(row->decimal(u"KCSL"), Decimal(4));

    // An empty action leaves the picker to be rejected, and a rejection yields no row.
    whenShown<masterdata::TFormChoiceKcSP>([](masterdata::TFormChoiceKcSP&) {});
    EXPECT_FALSE(ChooseStockGoods("01"));
}

TEST_P(PickerWiringTest, TheMemberChosenForTheSalesReturnGoesIntoItsMemberBoxes)
{
    test::addPurchaseShop(db(), login());
    // M8's price type differs from M7's; the test expects ComboBox1 to show "1" once M8 is chosen.
    db().execute("insert into bm_kh (bm, mc, jg) values ('M7', ?, ?), ('M8', ?, ?)",
                 {QStringLiteral("会员七"), QStringLiteral("原价"), QStringLiteral("会员八"), QStringLiteral("售价一")});
    QWidget main;
    createMemberPicker(&main);
    auto w = std::make_unique<documents::Txtd>(nullptr);
    // The unique_ptr owns the window, so closing it must not delete it as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    auto* code = w->findChild<QLineEdit*>("KHBM");

    // No default member: every member matches, the picker chooses.
    whenShown<masterdata::Txzkh>([](masterdata::Txzkh& p) {
        EXPECT_EQ(p.CallerTag, "TXTD");
        choose(p, "M7");
    });
    // The picker's CallerTag must be TXTD for the choice to reach this window.
    w->findChild<QAbstractButton*>("SpeedButton2")->click();
    EXPECT_EQ(code->text(), "M7");
    EXPECT_EQ(w->document().header().text(0, u"KHMC"), QStringLiteral("会员七"));

    whenShown<masterdata::Txzkh>([](masterdata::Txzkh& p) { choose(p, "M8"); });
    w->findChild<QAbstractButton*>("khxz")->click();
    EXPECT_EQ(code->text(), "M8");
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->currentText(), "1");
    // Clears the unsaved flag so that destroying the window does not ask whether to save.
    w->document().setUnsavedChanges(false);
}

TEST_P(PickerWiringTest, TheTreePickerIsCreatedAtStartAndShownByTag)
{
    QWidget mainWindow;
    std::vector<const char*> order;
    for (const LongLivedWindow& w : longLivedWindows())
        order.push_back(w.name);
    // The tree picker must be among the long-lived windows that are created at start.
    ASSERT_NE(std::find_if(order.begin(), order.end(), [](const char* n) { return QByteArray(n) == "TXZSP"; }),
              order.end());
    createLongLivedWindows(&mainWindow);
    auto* picker = mainWindow.findChild<masterdata::TXZSP*>();
    ASSERT_NE(picker, nullptr);

    QStringList handed;
    // The hand-back captures the local 'handed', so it is removed at the end of the test.
    callerTags("TXZSP").set("tTXMBQ", [&](const PickedRow& row) { handed << row.text(u"BM"); });
    whenShown<masterdata::TXZSP>([](masterdata::TXZSP& w) {
        EXPECT_EQ(w.CallerTag, "tTXMBQ");
        choose(w, "mb");
    });
    // Only the caller tag is given; the other parts of the request stay empty.
    EXPECT_TRUE(showPicker("TXZSP", {"tTXMBQ", {}, {}, nullptr}));
    EXPECT_EQ(handed, QStringList{"010001"});
    EXPECT_FALSE(picker->isVisible());  // hidden, not freed
    callerTags("TXZSP").set("tTXMBQ", {});
}

INSTANTIATE_TEST_SUITE_P(Backends, PickerWiringTest, ::testing::Values(test::Backend::SQLite),
                         test::backendParamName);

}  // namespace
