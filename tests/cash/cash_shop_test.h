#pragma once
// The fixture of the cash windows' tests: the shop of the purchase tests (operator 001 "张三"
// with the cancel right, warehouse 01, the company row), a program folder, and helpers that work
// the controls as a clerk does.

#include "support/backend_fixture.h"
#include "support/purchase_shop.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lanxu::test {

class CashShopTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        addPurchaseShop(db(), login(), "QX-12,");
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    static void click(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
    static grid::DataGrid* gridOf(QWidget* w) { return w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1")); }
    // Replaces the text of a box by typing.
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(box, &press);
        }
    }
    // Types a value into a grid cell (through the grid's model, as the editor does).
    static void typeCell(grid::DataGrid* g, int recordRow, const char* field, const QVariant& value)
    {
        auto* m = g->gridModel();
        ASSERT_TRUE(m->setData(m->index(m->gridRow(recordRow), g->columnOfField(QString::fromLatin1(field))), value));
    }
    static void activate(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // A number stored with the column's scale, as text without trailing zeros; "missing" for no row.
    static std::string number(const QVariant& v)
    {
        return v.isValid() ? Decimal::fromVariant(v, 4).normalized().toString().toStdString() : "missing";
    }

    TempProgramFolder folder;
};

}  // namespace lanxu::test
