// The Qt operator interface: its messages, questions and dialogs come above the program's
// stay-on-top windows (the table import and export, the SQL console), never under them.

#include "base/operator_ui.h"
#include "db/database.h"
#include "db/migrations.h"
#include "print/print_output.h"
#include "print/report_engine.h"
#include "support/test_env.h"
#include "ui/print/print_format_window.h"
#include "ui/qt_operator_ui.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace lanxu;

namespace {

TEST(QtOperatorUi, EveryDialogComesAboveAShownStayOnTopWindow)
{
    test::TempProgramFolder folder;
    struct Case {
        const char* what;
        std::function<void(QWidget* parent)> show;
    };
    const Case cases[] = {
        {"message", [&](QWidget* p) { ui().message("当前还没有保存", "提示", MsgIcon::Information, p); }},
        {"question",
         [&](QWidget* p) {
             ui().ask("当前还没有保存，是否关闭当前窗口？", "提示", MsgIcon::Question, Buttons::YesNoCancel,
                      Answer::Yes, p);
         }},
        {"error", [&](QWidget* p) { ui().showError("错误", p); }},
        {"open file", [&](QWidget* p) { ui().openFileName("打开", folder.path(), "*.xlsx", p); }},
        {"save file", [&](QWidget* p) { ui().saveFileName("保存", folder.file("a.xlsx"), "*.xlsx", p); }},
        {"folder", [&](QWidget* p) { ui().existingDirectory("目录", folder.path(), p); }},
        {"input", [&](QWidget* p) { ui().inputText("输入窗口", "请输入旧密码：", true, p, {}); }},
    };
    QWidget mainWindow;
    auto* sales = new QWidget(&mainWindow);  // a child window of the main window
    mainWindow.show();
    for (const bool exchangeOpen : {true, false}) {
        // The table import and export: a tool window of the main window that stays on top.
        std::unique_ptr<QWidget> exchange;
        if (exchangeOpen) {
            exchange = std::make_unique<QWidget>(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint |
                                                                   Qt::WindowCloseButtonHint);
            exchange->show();
        }
        EXPECT_EQ(stayOnTopWindowShown(), exchangeOpen);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (exchangeOpen ? " over the exchange window" : " alone"));
            bool seen = false;
            bool onTop = false;
            QTimer::singleShot(0, [&] {
                QPointer<QWidget> dialog = QApplication::activeModalWidget();
                if (!dialog)
                    return;
                seen = true;
                onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                if (auto* d = qobject_cast<QDialog*>(dialog.data()))
                    d->reject();
            });
            c.show(sales);
            EXPECT_TRUE(seen) << "no dialog was shown";
            // Above the stay-on-top window while it is shown; an ordinary window otherwise.
            EXPECT_EQ(onTop, exchangeOpen);
        }
    }
}

// Every modal window the program opens, not only the operator interface's own (the print preview,
// 打印格式设置, a dialog of a window), comes above a stay-on-top window while one is shown, and is
// an ordinary window again when none is, the same window reused.
TEST(QtOperatorUi, EveryModalWindowComesAboveAShownStayOnTopWindow)
{
    test::TempProgramFolder folder;
    auto database = db::Database::openSqlite(folder.file(QStringLiteral("data/data.db")));
    db::migrate(*database);
    print::TableData lines({"MC"});
    lines.addRow({QStringLiteral("饮料")});
    print::ReportData data;
    data.addDataSet(QStringLiteral("DATA"), lines);
    const print::RenderedReport report = print::renderReport(
        print::ReportTemplate::parse(QStringLiteral("[page]\npaper=A4\n[data height=6 dataset=DATA]\n"
                                                    "text x=0 y=0 w=100 h=6 text=\"[DATA.MC]\"\n")),
        data);
    QWidget mainWindow;
    mainWindow.show();
    QDialog reused(&mainWindow);  // a dialog a window keeps and opens again
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"print preview", [&] { print::printOutput().preview(report, QStringLiteral("销售单"), &mainWindow); }},
        {"print formats",
         [&] {
             print::TGG_DJ formats(*database, &mainWindow);
             formats.setCode(QStringLiteral("XSD"));
             formats.exec();
         }},
        {"a window's dialog", [&] { reused.exec(); }},
    };
    for (const bool reminderOpen : {true, false}) {
        // 生日提醒: a tool window of the main window that stays on top.
        std::unique_ptr<QWidget> reminder;
        if (reminderOpen) {
            reminder = std::make_unique<QWidget>(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint);
            reminder->show();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reminderOpen ? " over the reminder" : " alone"));
            bool seen = false;
            bool onTop = false;
            QTimer::singleShot(0, [&] {
                QPointer<QWidget> dialog = QApplication::activeModalWidget();
                if (!dialog || !dialog->windowHandle())
                    return;
                seen = true;
                onTop = dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
                if (auto* d = qobject_cast<QDialog*>(dialog.data()))
                    d->reject();
            });
            c.open();
            EXPECT_TRUE(seen) << "no window was shown";
            EXPECT_EQ(onTop, reminderOpen);
        }
    }
}

// After a message raised by a tool window that stays on top (生日提醒's warning about its days
// box), that window has the keys again, not the main window.
TEST(QtOperatorUi, TheWindowThatRaisedAMessageHasTheKeysAgain)
{
    test::TempProgramFolder folder;
    QWidget mainWindow;
    auto* mainBox = new QLineEdit(&mainWindow);
    mainWindow.show();
    QWidget reminder(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* days = new QLineEdit(&reminder);
    reminder.show();
    mainWindow.activateWindow();
    mainBox->setFocus();
    reminder.activateWindow();
    days->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reminder));
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "message");
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        if (question)
            ui().ask(QStringLiteral("是否继续？"), QStringLiteral("提示"), MsgIcon::Question, Buttons::YesNo, Answer::No, &reminder);
        else
            ui().message(QStringLiteral("输入天数有误！"), QStringLiteral("提示"), MsgIcon::Warning, &reminder);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&reminder));
        EXPECT_EQ(QApplication::activeWindow(), &reminder);
        EXPECT_EQ(QApplication::focusWidget(), days);
    }
}

}  // namespace
