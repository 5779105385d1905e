/*
 * Tests the setup a main window gets after login, and the first start of the login service.
 * PostLoginSetup fills a bare QMainWindow, labels, status bar and tab widget from the database in
 * the fixture's folder. The checks then read the title, the status panels, the caption, the
 * picture, the number formats on the login state and the tab registry TabPages().
 */
#include "login_test_support.h"

#include "db/migrations.h"
#include "session/login_service.h"
#include "ui/shell/main_window_setup.h"
#include "ui/shell/child_window.h"
#include "base/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>

namespace lanxu::login::test {
namespace {

namespace st = lanxu::settings;

using MainWindowSetupTest = LoginFixture;

TEST_F(MainWindowSetupTest, CompanyPictureNameAndStatusBar)
{
    QPixmap pm(40, 30);
    pm.fill(Qt::blue);
    QDir(folder.path()).mkpath(QStringLiteral("pic"));
    ASSERT_TRUE(pm.save(folder.file(QStringLiteral("pic/bg.png"))));
    QTemporaryDir outside;
    ASSERT_TRUE(pm.save(outside.filePath(QStringLiteral("bg.png"))));
    // A path relative to the program folder that leads out of it to a copy of the same picture,
    // used by the third case.
    const QString escape = QDir(folder.path()).relativeFilePath(outside.filePath(QStringLiteral("bg.png")));

    // Each case sets the company picture path (LOG), warehouse 01's short name (DM) and the net
    // mode. It then expects whether the picture loads, the text of Label1 and the text of status
    // panel 4.
    struct Case {
        const char* what;
        QString LOG;
        QString DM;
        QString netMode;
        bool picture;
        QString label;
        QString expiry;
    };
    // In these cases the expiry panel is filled only under the TSQL net mode. DM wins over GSMC
    // for the caption. Once the picture fails, the caption falls back to the edition name even
    // when DM is set. A backslash path still loads.
    const std::vector<Case> cases = {
        {"warehouse short name wins", QStringLiteral("pic\\bg.png"), QStringLiteral("一分店"), {}, true,
         QStringLiteral("一分店"), {}},
        {"company name without a short name", QStringLiteral("pic/bg.png"), {}, QStringLiteral("TSQL"), true,
         QStringLiteral("本店"), QStringLiteral("云数据到期日期：2025-12-31")},
        {"picture outside the program folder fails the step", escape, QStringLiteral("一分店"), {}, false,
         QStringLiteral("岚序商贸通（连锁版）"), {}},
        {"missing picture fails the step", QStringLiteral("pic/none.png"), QStringLiteral("一分店"),
         QStringLiteral("TSQL"), false, QStringLiteral("岚序商贸通（连锁版）"),
         QStringLiteral("云数据到期日期：2025-12-31")},
    };
    writeIni("[DL]\nRJMC=商\n[xsd]\nTXSW=3\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every column the cases vary is overwritten each time, so no case depends on the one
        // before.
        ctx.setDb(openLocalDatabase(folder.file(QStringLiteral("data/data.db")), false));
        ctx.db().execute(QStringLiteral("UPDATE BM_GSXX SET GSMC=?, LOG=?, SQLRQ=?"),
                         {QStringLiteral("本店"), c.LOG, QStringLiteral("2025-12-31")});
        ctx.db().execute(QStringLiteral("UPDATE BM_CK SET DM=? WHERE BM='01'"), {c.DM});
        ctx.login() = LoginState();
        ctx.login().OperatorName = QStringLiteral("张三");
        ctx.login().DefaultWarehouse = QStringLiteral("01");
        ctx.login().NetMode = c.netMode;

        QMainWindow window;
        auto* Label1 = new QLabel(&window);
        auto* Image2 = new QLabel(&window);
        // With the picture label at 800 by 600, ClientAreaWidth and ClientAreaHeight are expected
        // as 794 and 570.
        Image2->resize(800, 600);
        auto* Pc = new QTabWidget(&window);
        setUpEditionTitle(Label1, ctx);
        EXPECT_EQ(QApplication::applicationName(), QStringLiteral("岚序商贸通（连锁版）"));
        PostLoginSetup setup{&window, Label1, Image2, window.statusBar(), Pc, &ctx};
        // apply still returns true when the picture fails, and no message is shown then (see the
        // empty record after the loop).
        EXPECT_TRUE(setup.apply());

        EXPECT_EQ(window.windowTitle(), QStringLiteral("岚序商贸通（连锁版）  v23.1026"));
        EXPECT_EQ(statusPanel(window.statusBar(), 2)->text(), QStringLiteral("操作员：张三"));
        EXPECT_EQ(statusPanel(window.statusBar(), 0)->width(), 350);
        EXPECT_EQ(statusPanel(window.statusBar(), 4)->text(), c.expiry);
        EXPECT_EQ(Label1->text(), c.label);
        EXPECT_EQ(Image2->pixmap().isNull(), !c.picture);
        EXPECT_EQ(ctx.login().MoneyFormat, QStringLiteral("#0.000"));
        EXPECT_EQ(ctx.login().PriceDecimals, 3);
        EXPECT_EQ(ctx.login().ClientAreaWidth, 794);
        EXPECT_EQ(ctx.login().ClientAreaHeight, 570);
        EXPECT_EQ(TabPages(), Pc);
    }
    EXPECT_TRUE(ui.shown.empty());
    // An absolute path gives an empty result.
    EXPECT_EQ(companyPicturePath(folder.file(QStringLiteral("pic/bg.png"))), QString());  // absolute
}

// When the company query fails, apply reports one error, returns false and has not yet registered
// Pc.
TEST_F(MainWindowSetupTest, FailingCompanyQueryIsReportedAndEndsTheSetUp)
{
    ctx.setDb(openLocalDatabase(folder.file(QStringLiteral("data/data.db")), false));
    ctx.db().execute(QStringLiteral("DROP TABLE BM_GSXX"));
    QMainWindow window;
    auto* Pc = new QTabWidget(&window);
    PostLoginSetup setup{&window, nullptr, nullptr, window.statusBar(), Pc, &ctx};
    EXPECT_FALSE(setup.apply());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, lanxu::test::Shown::Error);
    EXPECT_EQ(TabPages(), nullptr);
}

// TabPages() goes back to nullptr once the window and its Pc are destroyed at the end of the
// block.
TEST_F(MainWindowSetupTest, TheWindowTabsAreForgottenWithTheirPageControl)
{
    ctx.setDb(openLocalDatabase(folder.file(QStringLiteral("data/data.db")), false));
    {
        QMainWindow window;
        auto* Pc = new QTabWidget(&window);
        PostLoginSetup setup{&window, nullptr, nullptr, window.statusBar(), Pc, &ctx};
        ASSERT_TRUE(setup.apply());
        EXPECT_EQ(TabPages(), Pc);
    }
    EXPECT_EQ(TabPages(), nullptr);
}

// The second login must open the file created by the first without reseeding it. The renamed GSMC
// survives, there is still one BM_YG row, and 'sa' with '123' logs in as operator 000.
TEST(FirstStart, CreatesTheDatabaseOnceAndOpensItUnchangedAfterwards)
{
    lanxu::test::RecordingUi ui;
    lanxu::test::TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("data/data.db"));
    QFile::remove(file);
    LoginInput in;
    in.loginName = QStringLiteral("sa");
    in.password = QStringLiteral("123");
    {
        AppContext ctx;
        LoginService service(ctx);
        ASSERT_EQ(service.login(in), LoginResult::LoggedIn);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(db::currentSchemaVersion(ctx.db()), db::latestSchemaVersion());
        ctx.db().execute(QStringLiteral("UPDATE BM_GSXX SET GSMC=?"), {QStringLiteral("改过的名称")});
    }
    AppContext ctx;
    LoginService service(ctx);
    ASSERT_EQ(service.login(in), LoginResult::LoggedIn);
    EXPECT_EQ(ctx.db().scalar(QStringLiteral("SELECT GSMC FROM BM_GSXX")).toString(), QStringLiteral("改过的名称"));
    EXPECT_EQ(ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_YG")).toInt(), 1);
    EXPECT_EQ(ctx.login().OperatorCode, QStringLiteral("000"));
    EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace lanxu::login::test
