// The Qt operator interface: its messages, questions and dialogs come above the program's
// stay-on-top windows (the table import and export, the SQL console), never under them.

#include "base/operator_ui.h"
#include "support/test_env.h"
#include "ui/qt_operator_ui.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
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

}  // namespace
