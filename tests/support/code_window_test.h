#pragma once
// The fixture of the code-table windows on either database: the main window's client area of a
// shop's screen, the windows a test closed freed after it, and keys typed as the operator types.

#include "support/backend_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>

namespace lanxu::test {

// Keys as the operator types them: each one to the widget that has the focus.
inline void typeToFocus(const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

class CodeWindowTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        login().ClientAreaWidth = 994;
        login().ClientAreaHeight = 570;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    static void keys(const QString& text) { typeToFocus(text); }
};

// Operator "001" seeing every warehouse (other right "16"), the default warehouse "01".
class AllWarehousesCodeWindowTest : public CodeWindowTest {
protected:
    void SetUp() override
    {
        CodeWindowTest::SetUp();
        if (IsSkipped())
            return;
        grantOtherRights(QStringLiteral("QX-16,"));
        login().DefaultWarehouse = "01";
    }
    void TearDown() override
    {
        grantOtherRights(QString());
        CodeWindowTest::TearDown();
    }
};

}  // namespace lanxu::test
