// The points and the other income and expense items open their windows; the member window opens
// one points adjustment for the chosen member and reads its list again after a change.

#include "app/points_commands.h"
#include "cash/income_expense_window.h"
#include "cash/points_adjustment_window.h"
#include "cash/points_redemption.h"
#include "services/caller_tags.h"
#include "masterdata/members_window.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"
#include "ui/shell/commands.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lanxu;

namespace {

// Fixture with two members of warehouse "01": K1 has 500 total, 200 spent and 300 left in points,
// and K2 has 80 total and 80 left.
class PointsCommandsTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The default warehouse matches the members' CKBM.
        login().DefaultWarehouse = "01";
        db().execute("INSERT INTO BM_KH (BM, MC, CKBM, ZJF, DXJF, SYJF) VALUES ('K1', '王五', '01', 500, 200, 300)");
        db().execute("INSERT INTO BM_KH (BM, MC, CKBM, ZJF, DXJF, SYJF) VALUES ('K2', '王六', '01', 80, 0, 80)");
    }
    void TearDown() override
    {
        masterdata::TBM_KH::setPointsAdjustmentOpener({});
        // Windows that deleted themselves with deleteLater are freed here, before the backend goes
        // away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    // Only visible adjustments count, because a closed window that is not yet freed is still a
    // top-level widget.
    static QList<cash::TJFXG*> adjustments()
    {
        QList<cash::TJFXG*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<cash::TJFXG*>(w); a && a->isVisible())
                out << a;
        return out;
    }

    test::TempProgramFolder folder;
};

TEST_P(PointsCommandsTest, EachItemIsRegistered)
{
    CommandTable table;
    registerPointsWindows(table);
    for (const char* item : {"CD_JFSP", "CD_DXJF", "CD_SRD", "CD_ZCD"}) {
        const Command* c = table.find(QLatin1String(item));
        ASSERT_NE(c, nullptr) << item;
        std::unique_ptr<QWidget> w(c->factory(nullptr));
        // Each factory builds a window whose object name is the class the command names.
        EXPECT_EQ(w->objectName(), c->windowClass) << item;
    }
    // The pickers' hand-backs reach the open windows.
    std::unique_ptr<QWidget> redemption(table.find("CD_DXJF")->factory(nullptr));
    std::unique_ptr<QWidget> expense(table.find("CD_ZCD")->factory(nullptr));
    auto* r = static_cast<cash::TDXJFD*>(redemption.get());
    auto* e = static_cast<cash::TZCD*>(expense.get());
    r->openNumber("D1");
    e->openNumber("Z1");
    PickedRow member;
    member.set("BM", "K2");
    member.set("MC", "王六");
    member.set("SYJF", QVariant::fromValue(Decimal(80)));
    // The hand-back for the tag TDXD succeeds only while a window has registered that tag; the
    // member's SYJF of 80 then shows in TYE.
    EXPECT_TRUE(callerTags("Txzkh").handBack("TDXD", member));
    EXPECT_EQ(r->document().header().text(0, u"KHBM"), "K2");
    EXPECT_EQ(r->TYE->text(), "80");
    PickedRow item;
    item.set("BM", "01");
    item.set("MC", "房租");
    EXPECT_TRUE(callerTags("Txz_xm").handBack("zcd", item));
    EXPECT_EQ(e->item->text(), "房租");
}

TEST_P(PointsCommandsTest, TheMemberWindowOpensOneAdjustmentForTheChosenMember)
{
    CommandTable table;
    registerPointsWindows(table);
    test::grantOtherRights("QX-15,16,");
    auto members = std::make_unique<masterdata::TBM_KH>(nullptr);
    members->show();
    members->table().setCurrentRow(0);
    members->findChild<QPushButton*>("BitBtn_jfxg")->click();
    // A second click with row 1 chosen must not open a second adjustment or switch the open one to
    // K2.
    members->table().setCurrentRow(1);
    members->findChild<QPushButton*>("BitBtn_jfxg")->click();
    ASSERT_EQ(adjustments().size(), 1);
    cash::TJFXG* w = adjustments().front();
    // The member code fills in after the window opens, so the test waits up to 500 × 10 ms = 5 s
    // for it.
    for (int wait = 0; wait < 500 && w->KHBM->text().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(w->KHBM->text(), "K1");  // kept until it is closed

    w->X_ZJF->setText("600");
    w->X_SYJF->setText("400");
    ui.clear();
    // The save shows exactly one message, and the member window reads its list again, so K1's ZJF
    // becomes 600.
    w->BitBtn2->click();
    EXPECT_EQ(ui.texts(), QStringList{"修改成功！"});
    const int row = members->table().list().locate(u"BM", "K1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(members->table().list().decimal(row, u"ZJF"), Decimal(600));
    // After the save the adjustment closes; once deferred deletes run, none remains visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(adjustments().isEmpty());
}

LANXU_BACKENDS(PointsCommandsTest);

}  // namespace
