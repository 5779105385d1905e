// The import and export window through its controls.

#include "maintenance/table_exchange_window.h"
#include "base/program_folder.h"
#include "base/settings.h"
#include "session/rights.h"
#include "support/backend_fixture.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "whole_table_file.h"
#include "ui/shell/main_window_fixture.h"

#include <QDir>
#include <QFile>
#include <memory>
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

    // Import replace of that export, once asked.
    window->findChild<QRadioButton*>("RadioGroup1_1")->click();
    ui_.clear();
    ui_.answers = {Answer::Yes};
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(ui_.texts().size(), 2);
    EXPECT_TRUE(ui_.texts()[0].startsWith(QStringLiteral("“导入替换”将清空下列各表中原有的全部数据"))) << ui_.texts()[0].toStdString();
    EXPECT_TRUE(ui_.texts()[1].startsWith(QStringLiteral("导入成功！\n已导入：BM_SP（0 行）、BM_SPLB（"))) << ui_.texts()[1].toStdString();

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

// The window on both databases, driven through its controls by the operator the rights service
// has loaded (as the main window does at its first show).
class TableExchangeWindowBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(QDir().mkpath(dir()));
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ) VALUES ('G1', 'goods', ?, ?)", {dec("8"), dec("6.5")});
        window = std::make_unique<maintenance::TGGDC>(nullptr);
        window->show();
        window->findChild<QLineEdit*>("LabeledEdit1")->setText(dir());
    }

    QString dir() const { return folder.file("exchange"); }
    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile f(QDir(dir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void logIn(const QString& code)
    {
        login().OperatorCode = code;
        rights().reload(db(), code);
    }
    // Clicks the action's and the kind's buttons, then "开始"; the messages shown.
    QStringList run(const char* action, const char* kind = "RadioGroup2_1")
    {
        window->findChild<QRadioButton*>(QLatin1String(action))->click();
        window->findChild<QRadioButton*>(QLatin1String(kind))->click();
        ui.clear();
        QTest::mouseClick(window->findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
        return ui.texts();
    }
    Decimal retailPrice() { return Decimal::fromVariant(db().scalar("SELECT LSJ FROM BM_SP WHERE BM = 'G1'")); }

    TempProgramFolder folder;
    std::unique_ptr<maintenance::TGGDC> window;
};

// The import finds the table files whatever the case of their names, and ends with one message:
// the tables imported with their rows, or that no table file is there.
TEST_P(TableExchangeWindowBackendTest, TheImportSaysWhichTablesItFound)
{
    logIn(QStringLiteral("000"));
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;
        const char* kind;
        QString message;
        int members;  // BM_KH rows with code 002 afterwards
    } cases[] = {
        {"no file", {}, "RadioGroup2_1",
         QStringLiteral("没有导入任何数据：文件夹“%1”中没有找到数据表文件（例如 BM_SP.dat）。"
                        "请选择存放导出文件的文件夹，并检查“文件类型”是否选对。")
             .arg(QDir::toNativeSeparators(dir())),
         0},
        {"extensions in upper case, as Windows tools write them",
         {{"BM_KH.DAT", "BM:text,MC:text\n\"002\",\"张三\"\n"},
          {"bm_sp.Dat", "BM:text,MC:text\n\"G2\",\"可乐\"\n\"G3\",\"雪碧\"\n"}},
         "RadioGroup2_1", QStringLiteral("导入成功！\n已导入：BM_SP（2 行）、BM_KH（1 行）。"), 1},
        {"a workbook kind with only table files of the other kind", {{"BM_KH.DAT", "BM:text,MC:text\n\"002\",\"张三\"\n"}},
         "RadioGroup2_0",
         QStringLiteral("没有导入任何数据：文件夹“%1”中没有找到数据表文件（例如 BM_SP.xlsx）。"
                        "请选择存放导出文件的文件夹，并检查“文件类型”是否选对。")
             .arg(QDir::toNativeSeparators(dir())),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        for (const auto& [name, content] : c.files)
            writeFile(name, content);
        db().execute("DELETE FROM BM_KH WHERE BM = '002'");
        EXPECT_EQ(run("RadioGroup1_0", c.kind), QStringList{c.message});
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_KH WHERE BM = '002'").toInt(), c.members);
    }
    EXPECT_EQ(db().scalar("SELECT MC FROM BM_SP WHERE BM = 'G3'").toString(), QStringLiteral("雪碧"));
}

// Who may do what in the window: the administrator alone imports (not "0001", whose code only
// begins with his); the export needs right "21" and leaves the cost columns to right "10" and the
// employee table to the administrator; each run ends with one message.
TEST_P(TableExchangeWindowBackendTest, TheOperatorsRightsDecideWhatTheWindowMoves)
{
    const QString all = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,19,20,21,");
    for (const auto& [code, qxqt] : {std::pair{"0001", all}, {"001", QStringLiteral("QX-10,21,")},
                                     {"002", QStringLiteral("QX-21,")}, {"003", QStringLiteral("QX-10,14,")}})
        db().execute("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES (?, ?, ?, ?)",
                     {QLatin1String(code), QLatin1String(code), QLatin1String(code), qxqt});
    const QString employees = QStringLiteral("员工资料（BM_YG）含登录密码和权限，只有管理员可以导出，本次没有导出。");
    const QString costs = QStringLiteral("您没有成本查看权，各表的成本价、成本金额、库存金额和毛利列（JJ、CBJJ、KCJE、ML、ZML）没有导出；"
                                         "这些文件缺少这些列，不能用来“导入替换”。");
    const QString noExport = QStringLiteral("您没有导出权！请管理员在“权限设置”中给您“导出权”后再导出。");
    const QString noImport = QStringLiteral("导入会改写任何数据（商品价格、会员储值和欠款、库存、权限等），只有管理员可以导入。"
                                            "请用管理员登录后再导入。本次没有导入任何数据。");
    const struct {
        const char* code;
        QString exportMessage;
        bool employeesFile;
        bool costColumn;
        bool imports;
    } cases[] = {
        {"000", QStringLiteral("导出成功！"), true, true, true},
        {"0001", QStringLiteral("导出成功！\n") + employees, false, true, false},
        {"001", QStringLiteral("导出成功！\n") + employees, false, true, false},
        {"002", QStringLiteral("导出成功！\n") + employees + QLatin1Char('\n') + costs, false, false, false},
        {"003", noExport, false, false, false},
    };
    const QString goodsFile = QDir(dir()).filePath("BM_SP.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        logIn(QLatin1String(c.code));
        EXPECT_EQ(run("RadioGroup1_2"), QStringList{c.exportMessage});
        EXPECT_EQ(QFile::exists(QDir(dir()).filePath("BM_YG.dat")), c.employeesFile);
        QFile goods(goodsFile);
        const QByteArray header = goods.open(QIODevice::ReadOnly) ? goods.readLine() : QByteArray();
        goods.close();
        EXPECT_EQ(header.contains(",JJ:"), c.costColumn) << header.toStdString();

        // The retail price cut from 8 to 1 by a replacing import.
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        writeFile("BM_SP.dat", wholeTableFile(u"BM_SP", {{{"BM", "\"G1\""}, {"MC", "\"goods\""}, {"LSJ", "1.000000"}, {"JJ", "6.500000"}}}));
        ui.answers = {Answer::Yes};
        const QStringList shown = run("RadioGroup1_1");
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back(), c.imports ? QStringLiteral("导入成功！\n已导入：BM_SP（1 行）。") : noImport);
        EXPECT_EQ(shown.size(), c.imports ? 2 : 1) << "asked before the import, never before a refusal";
        EXPECT_EQ(retailPrice(), Decimal::fromString(c.imports ? u"1" : u"8"));
        db().execute("UPDATE BM_SP SET LSJ = ? WHERE BM = 'G1'", {dec("8")});
    }
}

// A clerk without the cost right exports; the administrator's "导入替换" from those files is
// refused before any question, naming the tables and the columns the files lack, and changes
// nothing. From whole files it asks first, naming the tables it empties (and, in network mode,
// that what other workstations wrote since is lost); "否" changes nothing.
TEST_P(TableExchangeWindowBackendTest, ReplacingAsksFirstAndNeedsEveryColumn)
{
    db().execute("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('002', '店员', 'u2', 'QX-21,')");
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 2, ?, ?)",
                 {dec("13"), dec("6.5")});
    const auto stored = [&] {
        return db().scalar("SELECT JJ FROM BM_SP WHERE BM = 'G1'").toString() + '/' +
               db().scalar("SELECT LSJ FROM BM_SP WHERE BM = 'G1'").toString() + '/' +
               db().scalar("SELECT KCJE FROM KC_KCDTB WHERE SPBM = 'G1'").toString() + '/' +
               db().scalar("SELECT CBJJ FROM KC_KCDTB WHERE SPBM = 'G1'").toString() + '/' +
               db().scalar("SELECT COUNT(*) FROM BM_YG").toString();
    };
    logIn(QStringLiteral("002"));
    ASSERT_EQ(run("RadioGroup1_2").size(), 1);
    logIn(QStringLiteral("000"));
    db().execute("UPDATE BM_SP SET LSJ = 9 WHERE BM = 'G1'");
    const QString before = stored();
    const QStringList refused = run("RadioGroup1_1");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("导入失败！原因：“导入替换”会先清空表中原有的数据，而下列文件缺少表中的列")))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("表 BM_SP（文件“%1”）缺少：JJ\n").arg(QDir(dir()).filePath("BM_SP.dat"))))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("表 KC_KCDTB（文件“%1”）缺少：KCJE、CBJJ\n").arg(QDir(dir()).filePath("KC_KCDTB.dat"))))
        << refused[0].toStdString();
    EXPECT_EQ(stored(), before);

    // The administrator's own export, replaced after a change: asked, "否" keeps the change.
    QDir(dir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir()));
    ASSERT_EQ(run("RadioGroup1_2"), QStringList{QStringLiteral("导出成功！")});
    db().execute("UPDATE BM_SP SET LSJ = 7 WHERE BM = 'G1'");
    const QString changed = stored();
    ui.answers = {Answer::No};
    const QStringList asked = run("RadioGroup1_1");
    ASSERT_EQ(asked.size(), 1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::Question);
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNo);
    const QString network = QStringLiteral("网络版：这些文件导出之后，其他电脑录入、保存或审核的单据和资料（连同它们对库存和会员的影响）"
                                           "都将丢失，那些电脑也不会得到提示。请先让其他电脑停止录入。\n");
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("“导入替换”将清空下列各表中原有的全部数据，换成文件中的数据：\n"
                                                   "BM_SP（商品资料）、")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("、BM_YG（")) && asked[0].contains(QStringLiteral("、KC_KCDTB（")))
        << asked[0].toStdString();
    EXPECT_EQ(asked[0].contains(network), GetParam() == Backend::PostgreSQL) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("此操作不能撤销，确定要导入替换吗？"))) << asked[0].toStdString();
    EXPECT_EQ(stored(), changed);

    ui.answers = {Answer::Yes};
    const QStringList replaced = run("RadioGroup1_1");
    ASSERT_EQ(replaced.size(), 2);
    EXPECT_TRUE(replaced[1].startsWith(QStringLiteral("导入成功！"))) << replaced[1].toStdString();
    EXPECT_EQ(stored(), before);
}

// An export into a folder the operator may not write names the table's file, not the temporary
// one it would have been written under, and says why; nothing is left in the folder.
TEST_P(TableExchangeWindowBackendTest, AnExportIntoAReadOnlyFolderNamesTheTablesFile)
{
    if (const QString missing = ordinaryUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    logIn(QStringLiteral("000"));
    if (env.dir) {
        ASSERT_TRUE(giveToOrdinaryUser(env.dir->path()));
    }
    ASSERT_TRUE(giveToOrdinaryUser(folder.path()));
    ASSERT_TRUE(QFile::setPermissions(dir(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    for (const auto& [kind, extension] : {std::pair{"RadioGroup2_1", ".dat"}, {"RadioGroup2_0", ".xlsx"}}) {
        SCOPED_TRACE(extension);
        // The child opens a connection of its own and never closes the parent's.
        std::unique_ptr<db::Database> parents = ctx->takeDb();
        const auto shown = runAsOrdinaryUser([&] {
            ctx->setDb(connect());
            const QStringList texts = run("RadioGroup1_2", kind);
            ctx->setDb(nullptr);
            return texts.join('\n');
        });
        ctx->setDb(std::move(parents));
        ASSERT_TRUE(shown.has_value());
        const QString file = QDir(dir()).filePath(QStringLiteral("BM_SP") + QLatin1String(extension));
        EXPECT_TRUE(shown->startsWith(QStringLiteral("导出失败！原因：表 BM_SP：无法写入文件“%1”：文件夹“%2”不能写入（只读或没有写入权限）。"
                                                     "请给这个文件夹写入权限，或选择另一个文件夹后再导出。\n")
                                          .arg(file, dir())))
            << shown->toStdString();
        EXPECT_FALSE(shown->contains(".tmp")) << shown->toStdString();
        EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{});
    }
}

// An export onto a full disk names the table's file (not the temporary one it is written under)
// and says the disk is full; no file is left behind.
TEST_P(TableExchangeWindowBackendTest, AnExportOntoAFullDiskSaysSo)
{
    logIn(QStringLiteral("000"));
    for (const auto& [kind, extension] : {std::pair{"RadioGroup2_1", ".dat"}, {"RadioGroup2_0", ".xlsx"}}) {
        SCOPED_TRACE(extension);
        const QString full = folder.file(QStringLiteral("full%1").arg(QLatin1String(extension)));
        FullFolder disk(full);
        if (!disk.mounted())
            GTEST_SKIP() << "no right to mount a file system";
        window->findChild<QLineEdit*>("LabeledEdit1")->setText(full);
        const QString file = QDir(full).filePath(QStringLiteral("BM_SP") + QLatin1String(extension));
        EXPECT_EQ(run("RadioGroup1_2", kind),
                  QStringList{QStringLiteral("导出失败！原因：表 BM_SP：磁盘空间已满，文件“%1”没有写入。请释放文件夹“%2”所在磁盘的空间，"
                                             "或选择另一个磁盘上的文件夹后再试。")
                                  .arg(file, full)});
        EXPECT_EQ(QDir(full).entryList(QDir::Files), QStringList{});
    }
}

LANXU_BACKENDS(TableExchangeWindowBackendTest);

}  // namespace
}  // namespace lanxu::test
