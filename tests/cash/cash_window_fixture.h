#pragma once
// A cash window on the test platform: shown and active, its controls found by name, text typed
// into a box and Enter pressed as a clerk would.

#include "support/backend_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace lanxu::test {

template <typename Base>
class CashWindowTest : public Base {
protected:
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Base::TearDown();
    }
    template <typename W>
    W* open()
    {
        auto* w = new W(nullptr);
        window.reset(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    QLineEdit* box(const char* name) { return window->findChild<QLineEdit*>(QLatin1String(name)); }
    QAbstractButton* button(const char* name) { return window->findChild<QAbstractButton*>(QLatin1String(name)); }
    void type(const char* name, const char* text)
    {
        QLineEdit* b = box(name);
        b->setFocus();
        b->selectAll();
        const QString typed = QString::fromUtf8(text);
        // QTest types ASCII only; other characters arrive as the input method would put them.
        if (typed.toLatin1() == QByteArray(text))
            QTest::keyClicks(b, typed);
        else
            b->insert(typed);
        QTest::keyClick(b, Qt::Key_Return);
    }

    TempProgramFolder folder;
    std::unique_ptr<QWidget> window;
};

}  // namespace lanxu::test
