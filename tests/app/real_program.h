#pragma once
// The program as runProgram builds it (the real command table, the login dialog, the main window,
// the long-lived windows and the message loop), driven by a test: the login dialog is answered
// as "sa" with the delivered password, then 'walk' runs on the shown main window once 'ready'
// holds for it, and the program ends. A program that does not get there within 'limitMs' fails
// the test (with 'progress' in the message) and is ended.

#include "app/long_lived_windows.h"
#include "app/main_window_factory.h"
#include "app/startup.h"
#include "support/recording_ui.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace lanxu::test {

inline void runRealProgram(RecordingUi& ui, const std::function<bool(Tform1&)>& ready,
                           const std::function<void(Tform1&)>& walk, int limitMs = 180000,
                           const std::function<QString()>& progress = {})
{
    bool walked = false;
    // The walk may finish inside an event loop of the start-up (the login's, say) before the
    // program's own loop runs; a quit then would be lost, so it is repeated until it takes.
    QTimer quitter;
    quitter.setInterval(20);
    QObject::connect(&quitter, &QTimer::timeout, [] { QCoreApplication::quit(); });
    std::function<void()> check = [&] {
        Tform1* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Tform1*>(w); f && f->isVisible())
                form = f;
        if (!form || QApplication::activeModalWidget() || !ready(*form)) {
            QTimer::singleShot(10, check);
            return;
        }
        walk(*form);
        walked = true;
        quitter.start();
    };
    // The login dialog may come up late on a busy machine: wait for it.
    std::function<void()> login = [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QLineEdit* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")) : nullptr;
        if (!name) {
            QTimer::singleShot(10, login);
            return;
        }
        name->setText(QStringLiteral("sa"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("123"));
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        QTimer::singleShot(0, check);
    };
    QTimer::singleShot(0, login);
    // Never wait forever: a window that blocks the walk fails the test and ends the program.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QStringList windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows << w->metaObject()->className() + QStringLiteral(":") + w->objectName() +
                               QStringLiteral(":") + w->windowTitle();
        QWidget* modal = QApplication::activeModalWidget();
        ADD_FAILURE() << "the walk did not finish; " << (progress ? progress().toStdString() : std::string())
                      << "; shown: " << windows.join(' ').toStdString()
                      << "; modal: " << (modal ? modal->objectName().toStdString() : std::string("none"))
                      << "; messages: " << ui.texts().join('|').toStdString();
        if (modal)
            modal->close();
        quitter.start();
    });
    watchdog.start(limitMs);
    ui.answers.assign(64, Answer::No);  // whatever a window or the closing asks
    EXPECT_EQ(startProgram(createMainWindow, true, longLivedWindows()), 0);
    EXPECT_TRUE(walked);
}

}  // namespace lanxu::test
