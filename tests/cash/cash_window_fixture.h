#pragma once
// A cash window on the test platform: shown and active, its controls found by name, text typed
// into a box and Enter pressed as a clerk would, an approval refused after another workstation's.

#include "support/backend_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace lanxu::test {

// A document approved or cancelled on another workstation before the press of 'button' here.
struct RefusedApproval {
    const char* name;
    bool approvedHere;   // before the other workstation's change
    const char* change;  // by the other workstation: sets SH and the remark "别处"
    const char* button;
    const char* failure;
    bool approvedAfter;
};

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

    // Presses the case's button after the other workstation's change: one message, beginning with
    // the failure, and the window shows the document as stored: the remark, and the approve and
    // the cancel button as the stored state allows.
    void expectRefusedAsStored(const RefusedApproval& c, const char* approve, const char* cancel)
    {
        this->ui.clear();
        button(c.button)->click();
        ASSERT_EQ(this->ui.texts().size(), 1) << this->ui.texts().join(" | ").toStdString();
        EXPECT_TRUE(this->ui.texts().front().startsWith(QString::fromUtf8(c.failure)))
            << this->ui.texts().front().toStdString();
        EXPECT_EQ(box("DBMemo1")->text(), "别处");
        EXPECT_EQ(button(approve)->isEnabled(), !c.approvedAfter);
        EXPECT_EQ(button(cancel)->isEnabled(), c.approvedAfter);
    }

    TempProgramFolder folder;
    std::unique_ptr<QWidget> window;
};

}  // namespace lanxu::test
