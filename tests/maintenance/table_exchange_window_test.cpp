// The import and export window through its controls.

#include "maintenance/table_exchange_window.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "ui/shell/main_window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace lanxu::test {
namespace {

using TableExchangeWindowTest = MainWindowFixture;

TEST_F(TableExchangeWindowTest, ExportsToTheTypedFolderAndKeepsItOnClose)
{
    Tform1& form = openForm(QStringLiteral("000"));
    auto* window = new maintenance::TGGDC(&form);
    form.showWindow(window);
    auto* folder = window->findChild<QLineEdit*>("LabeledEdit1");
    auto* grid = window->findChild<QTableWidget*>("DBGridEh1");
    auto* progress = window->findChild<QProgressBar*>("ProgressBar1");
    auto* start = window->findChild<QPushButton*>("SpeedButton1");
    ASSERT_TRUE(folder && grid && progress && start);
    EXPECT_EQ(folder->text(), backupFolder());  // a fresh install has no folder yet
    EXPECT_EQ(window->action(), maintenance::ExchangeAction::Export);
    EXPECT_EQ(window->kind(), maintenance::ExchangeKind::Dat);
    EXPECT_GT(grid->rowCount(), 30);
    EXPECT_EQ(grid->item(0, 0)->text(), "BM_SP");
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("商品资料"));
    // Titles a clerk reads, and no column of flags.
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("表名"), QStringLiteral("说明")}));
    EXPECT_EQ(ctx_.db().scalar("SELECT COUNT(*) FROM GG_XTB WHERE XZ <> 'F' OR XZ IS NULL").toInt(), 0);
    EXPECT_GE(form.Pc()->count(), 2);
    EXPECT_EQ(form.Pc()->tabText(form.Pc()->count() - 1), QStringLiteral("数据导入导出"));

    // The first export goes into the folder offered, made for it.
    ASSERT_FALSE(QFileInfo::exists(backupFolder()));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_TRUE(QFile::exists(backupFolder() + "/BM_YG.dat"));

    // A folder that does not exist: the failure, its reason and what to do.
    ui_.clear();
    folder->setText(folder_.file("missing"));
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(ui_.texts().size(), 1);
    EXPECT_TRUE(ui_.texts()[0].startsWith(QStringLiteral("导出失败！原因：文件夹“%1”不存在").arg(folder_.file("missing"))))
        << ui_.texts()[0].toStdString();
    EXPECT_TRUE(ui_.texts()[0].contains(QStringLiteral("选择"))) << ui_.texts()[0].toStdString();

    // The chooser fills the folder; Excel is chosen by its button.
    ASSERT_TRUE(QDir().mkpath(folder_.file("out")));
    ui_.fileNames = {folder_.file("out")};
    window->findChild<QToolButton*>("Image1")->click();
    EXPECT_EQ(folder->text(), folder_.file("out"));
    window->findChild<QRadioButton*>("RadioGroup2_0")->click();
    ui_.clear();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("导出成功！")});
    EXPECT_TRUE(QFile::exists(folder_.file("out/BM_KH.xlsx")));
    EXPECT_EQ(progress->value(), 0);

    // Import replace of that export.
    window->findChild<QRadioButton*>("RadioGroup1_1")->click();
    ui_.clear();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("导入成功！")});

    const int tabs = form.Pc()->count();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form.Pc()->count(), tabs - 1);
    EXPECT_EQ(settings::read(settings::dc::tlj, {}), folder_.file("out"));
}

// A code twice in an imported file: the reason says which row and what to do, with the
// database's own text on a second line only; nothing is stored.
TEST_F(TableExchangeWindowTest, AFailedImportSaysWhichRowAndWhatToDo)
{
    Tform1& form = openForm(QStringLiteral("000"));
    auto* window = new maintenance::TGGDC(&form);
    form.showWindow(window);
    ASSERT_TRUE(QDir().mkpath(folder_.file("in")));
    QFile file(folder_.file("in/BM_SP.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM:text,MC:text\n\"G9\",\"可乐\"\n\"G9\",\"雪碧\"\n");
    file.close();
    window->findChild<QLineEdit*>("LabeledEdit1")->setText(folder_.file("in"));
    window->findChild<QRadioButton*>("RadioGroup1_0")->click();
    ui_.clear();
    QTest::mouseClick(window->findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);

    ASSERT_EQ(ui_.texts().size(), 1);
    const QStringList lines = ui_.texts()[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << ui_.texts()[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("导入失败！原因：表 BM_SP 文件第 3 行：BM=G9 的一行已经存在（在表中，或在文件前面的行中）："
                                       "要用文件替换表中原有的数据，请选“导入替换”；否则请从文件中删去这一行后再导入"));
    EXPECT_EQ(ctx_.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SP WHERE BM = 'G9'")).toInt(), 0);
}

// A clerk's run leaves the employee table out and says why after the usual message; the
// administrator's run takes it.
TEST_F(TableExchangeWindowTest, AClerkCannotMoveTheEmployeeTable)
{
    addEmployee(QStringLiteral("001"), {}, {}, {}, {});
    ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-10,' WHERE BM = '001'"));
    Tform1& form = openForm(QStringLiteral("001"));
    auto* window = new maintenance::TGGDC(&form);
    form.showWindow(window);
    ASSERT_TRUE(QDir().mkpath(folder_.file("out")));
    window->findChild<QLineEdit*>("LabeledEdit1")->setText(folder_.file("out"));
    auto* start = window->findChild<QPushButton*>("SpeedButton1");
    auto run = [&](const char* action, const QString& operatorCode) {
        ctx_.login().OperatorCode = operatorCode;
        window->findChild<QRadioButton*>(QLatin1String(action))->click();
        ui_.clear();
        QTest::mouseClick(start, Qt::LeftButton);
        return ui_.texts();
    };
    const QString employees = folder_.file("out/BM_YG.dat");

    EXPECT_EQ(run("RadioGroup1_2", QStringLiteral("001")),
              (QStringList{QStringLiteral("导出成功！"),
                           QStringLiteral("员工资料（BM_YG）含登录密码和权限，只有管理员可以导出，本次没有导出。")}));
    EXPECT_FALSE(QFile::exists(employees));
    EXPECT_TRUE(QFile::exists(folder_.file("out/BM_SP.dat")));

    EXPECT_EQ(run("RadioGroup1_2", QStringLiteral("000")), QStringList{QStringLiteral("导出成功！")});
    ASSERT_TRUE(QFile::exists(employees));

    // The file gives the clerk one right; the table gives him all.
    const QString all = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,19,20,21,");
    ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"), {all});
    auto clerkRights = [&] { return ctx_.db().scalar(QStringLiteral("SELECT QXQT FROM BM_YG WHERE BM = '001'")).toString(); };
    EXPECT_EQ(run("RadioGroup1_1", QStringLiteral("001")),
              (QStringList{QStringLiteral("导入成功！"),
                           QStringLiteral("员工资料（BM_YG）含登录密码和权限，只有管理员可以导入，本次没有导入。")}));
    EXPECT_EQ(clerkRights(), all);
    EXPECT_EQ(run("RadioGroup1_1", QStringLiteral("000")), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(clerkRights(), QStringLiteral("QX-10,"));
}

}  // namespace
}  // namespace lanxu::test
