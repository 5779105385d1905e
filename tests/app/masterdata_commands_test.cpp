// The master-data menu items open their windows in the main window.

#include "app/masterdata_commands.h"
#include "masterdata/goods_picture_window.h"
#include "services/goods_windows.h"
#include "ui/shell/main_window_fixture.h"

#include <QMdiSubWindow>
#include <QTabWidget>

namespace lanxu::test {
namespace {

class MasterDataCommandsTest : public MainWindowFixture {};

TEST_F(MasterDataCommandsTest, EachItemOpensItsCodeTable)
{
    registerMasterDataWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    // Each entry pairs a menu item with the object name of the window it opens and the caption
    // that window must show; for example, N5 opens TBMCK.
    const struct {
        const char* item;
        const char* window;
        const char* caption;
    } items[] = {
        {"CD_YG", "TBM_YG", "员工资料"},       {"N5", "TBMCK", "仓库资料"},
        {"CD_GHS", "TBM_GHS", "供货商信息"},   {"CD_SPLB", "TBM_SPLB", "商品类别"},
        {"CD_TX", "TBM_TXLB", "套系名称"},     {"CD_TXMX", "TBM_TX", "套系明细"},
        {"CD_SZXM", "TBMXM", "收支项目资料"}, {"CD_SP", "TFormSP", "商品资料"},
    };
    for (const auto& i : items) {
        QWidget* w = openItemWindow(form, i.item, i.window);
        ASSERT_NE(w, nullptr) << i.item;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(i.caption));
        // Each window's frame must sit at the top-left corner of the picture area.
        EXPECT_EQ(frameOf(w)->pos(), QPoint(0, 0)) << i.item;
        const int tab = form.Pc()->currentIndex();
        // The highlighted tab's page is named "ts_" followed by the window name, so CD_YG must
        // leave "ts_TBM_YG" current.
        EXPECT_EQ(form.Pc()->widget(tab)->objectName(), QStringLiteral("ts_") + QLatin1String(i.window));
    }
    // The main-area windows take the picture area less 6 x 4, the small ones 540 x 345.
    const LoginState& login = app().login();
    // The frame is as wide as the login's client area and 26 taller than it; for example, a 1000 x
    // 600 client area gives a 1000 x 626 frame.
    EXPECT_EQ(frameOf(form.openWindow("CD_YG"))->size(),
              QSize(login.ClientAreaWidth, login.ClientAreaHeight + 26));
    EXPECT_EQ(frameOf(form.openWindow("N5"))->size(), QSize(540, 345));
}

TEST_F(MasterDataCommandsTest, DocumentWindowsReachTheGoodsDialogsThroughTheirSeams)
{
    // installGoodsWindows puts in the hooks that OpenQuickNewGoods and ShowGoodsPicture reach;
    // both hooks are emptied again at the end.
    installGoodsWindows();
    QWidget receipt;
    QWidget* dialog = OpenQuickNewGoods(&receipt, {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("TNEWBM_SP"));
    // The quick-entry dialog is parented to the calling window, so it goes away with the receipt
    // widget when the test ends.
    EXPECT_EQ(dialog->parent(), &receipt);

    ShowGoodsPicture(QStringLiteral("010001"));
    // existing() finds the picture window that ShowGoodsPicture opened, and the goods code passed
    // in must have reached it.
    masterdata::TBM_TP* picture = masterdata::TBM_TP::existing();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->GoodsCode, QStringLiteral("010001"));
    delete picture;
    setGoodsPictureViewer({});
    setQuickGoodsOpener({});
}

}  // namespace
}  // namespace lanxu::test
