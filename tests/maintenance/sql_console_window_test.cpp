// The SQL console and the about window through their controls.

#include "base/gbk_codec.h"
#include "support/text_file_cases.h"
#include "maintenance/about_window.h"
#include "maintenance/sql_console_window.h"
#include "services/sql_console_hook.h"
#include "session/edition.h"
#include "ui/shell/main_window_fixture.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace lanxu::test {
namespace {

// The fixture's ui_ records the messages and dialogs shown and answers file dialogs from
// fileNames; folder_ gives each test its own files.
class SqlConsoleWindowTest : public MainWindowFixture {
protected:
    void TearDown() override
    {
        // The opener is set through a free function, so it outlives the test. Clearing it keeps a
        // lambda that captures a local from being called later.
        setSqlConsoleOpener({});
        MainWindowFixture::TearDown();
    }
    static void click(QWidget* w, const char* name)
    {
        // Buttons are found by object name. An ASSERT here returns only from this helper, not from
        // the test.
        auto* b = w->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};

TEST_F(SqlConsoleWindowTest, EnterRunsAndOutputsAccumulateEscHidesAndKeepsThem)
{
    maintenance::TSQL_YJ console(nullptr);
    console.show();
    EXPECT_EQ(console.windowTitle(), QStringLiteral("数据分析工具"));
    EXPECT_TRUE(console.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* Memo1 = console.findChild<QPlainTextEdit*>("Memo1");
    auto* Memo2 = console.findChild<QPlainTextEdit*>("Memo2");
    ASSERT_TRUE(Memo1 && Memo2);

    // Typing and then Enter runs the input. The key is not inserted into Memo1, and the run's
    // lines go to Memo2.
    QTest::keyClicks(Memo1, "1+1");
    QTest::keyClick(Memo1, Qt::Key_Return);
    EXPECT_EQ(Memo1->toPlainText(), "1+1");  // Enter is swallowed
    EXPECT_EQ(Memo2->toPlainText(), "1+1\n=2");

    Memo1->setPlainText("selct 1");
    // BitBtn3 also runs the input. A failing command shows its message under the caption 提示： and
    // adds nothing to the output.
    click(&console, "BitBtn3");
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("命令有误！")});
    EXPECT_EQ(ui_.last()->caption, QStringLiteral("提示："));
    EXPECT_EQ(Memo2->toPlainText(), "1+1\n=2");

    Memo1->setPlainText("select bm from bm_ck");
    click(&console, "BitBtn3");
    // Six lines: the earlier two, a blank line that separates runs, then the title, the rule and
    // the row.
    const QStringList lines = Memo2->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(lines[3].startsWith("bm", Qt::CaseInsensitive));
    EXPECT_TRUE(lines[5].startsWith("01"));

    // Esc only hides the window; showing it again finds both memos as they were.
    QTest::keyClick(Memo2, Qt::Key_Escape);
    EXPECT_FALSE(console.isVisible());
    console.show();
    EXPECT_EQ(Memo1->toPlainText(), "select bm from bm_ck");
    EXPECT_EQ(Memo2->toPlainText().split('\n').size(), 6);

    // BitBtn4 clears the output and keeps the input.
    click(&console, "BitBtn4");
    EXPECT_TRUE(Memo2->toPlainText().isEmpty());
    EXPECT_FALSE(Memo1->toPlainText().isEmpty());
}

TEST_F(SqlConsoleWindowTest, SaveAsksForANameOnceAndOpenLoadsAFile)
{
    maintenance::TSQL_YJ console(nullptr);
    auto* Memo1 = console.findChild<QPlainTextEdit*>("Memo1");
    Memo1->setPlainText("select 1");
    ui_.fileNames.push_back(folder_.file("script"));
    // The first save asks once through the 保存为 dialog and adds .txt to the chosen name.
    click(&console, "BitBtn2");
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::SaveFile);
    EXPECT_EQ(ui_.shown[0].text, QStringLiteral("保存为"));
    EXPECT_EQ(console.fileName(), folder_.file("script.txt"));
    Memo1->setPlainText("select 2");
    // The second save reuses the remembered name: no new dialog appears, and the file now holds
    // the new text.
    click(&console, "BitBtn2");
    EXPECT_EQ(ui_.shown.size(), 1u);
    QFile f(folder_.file("script.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "select 2");
    f.close();

    QFile other(folder_.file("other.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("update bm_ck set mc='x'");
    other.close();
    ui_.fileNames.push_back(folder_.file("other.txt"));
    // BitBtn1 asks through the 打开 dialog, loads the file into Memo1 and makes it the remembered
    // name.
    click(&console, "BitBtn1");
    EXPECT_EQ(ui_.shown.back().text, QStringLiteral("打开"));
    EXPECT_EQ(Memo1->toPlainText(), "update bm_ck set mc='x'");
    EXPECT_EQ(console.fileName(), folder_.file("other.txt"));
}

TEST_F(SqlConsoleWindowTest, OpenReadsAScriptSavedInUtf8OrGbk)
{
    maintenance::TSQL_YJ console(nullptr);
    auto* Memo1 = console.findChild<QPlainTextEdit*>("Memo1");
    const QString script = QStringLiteral("update bm_ck set mc='总仓库' where bm='01'");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"gbk.txt", toGbk(script)},
        {"utf8.txt", script.toUtf8()},
        {"utf8-bom.txt", "\xEF\xBB\xBF" + script.toUtf8()},
    };
    // Rewrites the same script.txt with the given bytes, queues its name for the open dialog and
    // returns what Memo1 then shows.
    const auto open = [&](const QByteArray& bytes) {
        QFile f(folder_.file(QStringLiteral("script.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ui_.fileNames.push_back(f.fileName());
        click(&console, "BitBtn1");
        return Memo1->toPlainText();
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(open(file.bytes), script);
    }
    // The shared text file cases: each file is its mark followed by its bytes, and Memo1 must show
    // the case's shown text.
    for (const TextFileCase& c : wholeTextFileCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(c.mark + c.bytes), c.shown);
    }
}

TEST_F(SqlConsoleWindowTest, OnlyTheAdministratorReachesTheConsole)
{
    int shown = 0;
    setSqlConsoleOpener([&] { ++shown; });
    // An employee holding every menu and other right.
    addEmployee("001", "", "", "", "");
    // Employee 001 holds every menu and other right, yet is refused, and the opener is never
    // called.
    ctx_.db().execute("UPDATE BM_YG SET QXQT = ? WHERE BM = ?", {"QX-10,11,12,13,14,15,16,17,18,19,20,21,", "001"});
    ctx_.login().OperatorCode = "001";
    EXPECT_FALSE(ShowSqlConsole());
    EXPECT_EQ(shown, 0);
    // Operator code 000 reaches the console and calls the opener once; with no opener set, even
    // 000 gets false.
    ctx_.login().OperatorCode = "000";
    EXPECT_TRUE(ShowSqlConsole());
    EXPECT_EQ(shown, 1);
    setSqlConsoleOpener({});
    EXPECT_FALSE(ShowSqlConsole());
}

TEST_F(SqlConsoleWindowTest, AboutWindowShowsTitleAndVersionAndOpensTheSiteThroughTheInterface)
{
    ctx_.login().EditionTitle = QStringLiteral("岚序超市管理系统");
    // The about window is registered as the CD_GY menu item, so it opens the same way the main
    // form opens it.
    table_.registerWindow("CD_GY", [](QWidget* owner) { return new maintenance::TGY(owner); });
    Tform1& form = openForm("000");
    ASSERT_TRUE(form.clickItem("CD_GY"));
    QWidget* w = form.openWindow("CD_GY");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("关于本软件"));
    // The frame, not the window itself, has the 550 by 340 geometry.
    EXPECT_EQ(frameOf(w)->geometry(), QRect(0, 0, 550, 340));
    EXPECT_EQ(w->findChild<QLabel*>("EditionTitle")->text(), QStringLiteral("岚序超市管理系统"));
    EXPECT_EQ(w->findChild<QLabel*>("Label2")->text(), "v23.1026");
    EXPECT_EQ(login::versionText(), "v23.1026");
    // Activating the link goes through the interface recorder as a Desktop request.
    emit w->findChild<QLabel*>("Label_site")->linkActivated(maintenance::MakerSite);
    ASSERT_NE(ui_.last(), nullptr);
    EXPECT_EQ(ui_.last()->kind, Shown::Desktop);

    QPointer<QWidget> about = w;
    w->findChild<QPushButton*>("BitBtn1")->click();
    // Closing defers the deletion; flushDeletes runs it, so the QPointer then reads null.
    flushDeletes();
    EXPECT_TRUE(about.isNull());
}

}  // namespace
}  // namespace lanxu::test
