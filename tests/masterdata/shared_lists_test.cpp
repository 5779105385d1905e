// Lists of master data shared by several workstations.

#include "db/recordset.h"
#include "masterdata/code_table_windows.h"
#include "masterdata/goods_picker_windows.h"
#include "masterdata/goods_window.h"
#include "masterdata/members_window.h"
#include "masterdata/party_pickers.h"
#include "support/code_window_test.h"
#include "support/document_windows.h"
#include "ui/code_table/code_table.h"
#include "ui/grid/data_grid.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::masterdata;
using lanxu::test::BackendTest;

namespace {

class SharedListsTest : public test::CodeWindowTest {
protected:
    static void click(QWidget* w, const char* name) { test::clickButton(w, name); }
    // Frees the windows that closed.
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Types a value into a cell of the window's grid, as the clerk would.
    static void type(QWidget* w, int row, const char* field, const QString& value)
    {
        auto* g = w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"));
        ASSERT_NE(g, nullptr);
        auto* m = g->gridModel();
        ASSERT_TRUE(m->setData(m->index(m->gridRow(row), g->columnOfField(QString::fromLatin1(field))), value));
    }
    void takeAway(const char* table)
    {
        db().execScript({QStringLiteral("ALTER TABLE %1 RENAME TO %1_AWAY").arg(QLatin1String(table))});
    }
    QString stored(const char* column)
    {
        return db().scalar(QStringLiteral("select %1 from bm_ghs where bm = '001'").arg(QLatin1String(column))).toString();
    }
};

// Two workstations with the supplier list open on their own connections.
TEST_P(SharedListsTest, TheSecondChangeOfTheSameFieldIsRefusedAndDifferentFieldsMerge)
{
    std::unique_ptr<db::Database> other = connect();
    struct Case {
        const char* firstField;
        const char* secondField;
        bool refused;
    } cases[] = {
        {"MC", "MC", true},
        {"MC", "DH", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firstField) + "/" + c.secondField);
        db().execute("update bm_ghs set mc = 'old', dh = null where bm = '001'");
        TBM_GHS first(nullptr, db());
        TBM_GHS second(nullptr, *other);
        ASSERT_EQ(first.table().list().text(0, u"BM"), "001");
        type(&first, 0, c.firstField, QStringLiteral("一号"));
        type(&second, 0, c.secondField, QStringLiteral("二号"));

        ui.clear();
        click(&first, "BitBtn_save");
        click(&second, "BitBtn_save");
        if (c.refused) {
            EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("保存成功！"),
                                               codetable::saveFailureMessage(db::ChangedElsewhereError())}));
            EXPECT_TRUE(ui.texts().value(1).contains(QStringLiteral("记录已被其他用户修改，请重新打开后再修改")));
            EXPECT_EQ(stored("MC"), QStringLiteral("一号"));
            // The refused row stays pending: the clerk can still see and keep the edit.
            EXPECT_EQ(second.table().list().state(0), db::RowState::Changed);
            EXPECT_EQ(second.table().list().text(0, u"MC"), QStringLiteral("二号"));
            EXPECT_TRUE(second.table().isUnsaved());
        } else {
            EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！")}));
            EXPECT_EQ(stored("MC"), QStringLiteral("一号"));
            EXPECT_EQ(stored("DH"), QStringLiteral("二号"));
        }
    }
}

// A recharge (a relative posting of the balance) while the members window is open: the clerk's
// change of the member's phone is saved and the credited balance stays.
TEST_P(SharedListsTest, ABalancePostedWhileTheMembersWindowIsOpenSurvivesItsSave)
{
    login().DefaultWarehouse = "01";
    db().execute("insert into bm_kh (bm, mc, ckbm, zhye) values ('0008', '王五', '01', 50)");
    TBM_KH w(nullptr);
    const int row = w.table().list().locate(u"BM", "0008");
    ASSERT_GE(row, 0);
    db().execute("update bm_kh set zhye = zhye + ? where bm = '0008'", {dec("100")});
    type(&w, row, "DH", "13800000001");
    ui.clear();
    click(&w, "BitBtn_save");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar("select dh from bm_kh where bm = '0008'").toString(), "13800000001");
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zhye from bm_kh where bm = '0008'"), 2), Decimal(150));
}

// A save refused because another workstation changed the same field: the edit is still a change
// not saved, so every way out of the window asks the close question; its save refused again, it
// asks whether to drop the changes (No keeps the window and the edit), then closes; the stored
// value stays the other workstation's.
TEST_P(SharedListsTest, EveryWayOutOfAWindowAfterARefusedSaveAsksToDropTheChanges)
{
    std::unique_ptr<db::Database> other = connect();
    login().MoneyFormat = QStringLiteral("#0.00");
    db().execute("insert into bm_splb (bm, mc) values ('01', 'food')");
    db().execute("insert into bm_sp (bm, mc, lb) values ('010001', 'apple', '01')");
    CommandTable commands;
    commands.registerWindow(QStringLiteral("CD_SP"), [](QWidget* owner) { return new TFormSP(owner, app().db()); });
    MainWindowStart start;
    start.login = [](Tform1&) {
        app().login().OperatorCode = QStringLiteral("000");  // menus without restriction
        return true;
    };
    Tform1 form(start, commands);

    enum class Route { ExitButton, AltE, CloseBox, ProgramExit };
    const std::pair<Route, const char*> routes[] = {
        {Route::ExitButton, "退出[&E]"}, {Route::AltE, "Alt+E"}, {Route::CloseBox, "close box"}, {Route::ProgramExit, "程序退出"}};
    for (const auto& [route, name] : routes) {
        SCOPED_TRACE(name);
        db().execute("update bm_sp set mc = 'apple' where bm = '010001'");
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(form.clickItem(QStringLiteral("CD_SP")));
        QPointer<TFormSP> w = qobject_cast<TFormSP*>(form.openWindow(QStringLiteral("CD_SP")));
        ASSERT_FALSE(w.isNull());
        other->execute("update bm_sp set mc = 'green apple' where bm = '010001'");
        type(w, 0, "MC", QStringLiteral("red apple"));
        ui.clear();
        click(w, "BitBtn_save");
        EXPECT_EQ(ui.texts(), QStringList{codetable::saveFailureMessage(db::ChangedElsewhereError())});

        const auto leave = [&, route = route] {
            switch (route) {
            case Route::ExitButton:
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn_exit")), Qt::LeftButton);
                break;
            case Route::AltE:
                w->grid()->view()->setFocus();
                QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
                // The hot key clicks the button as a press shown for a moment.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.shown.empty(); }));
                break;
            case Route::CloseBox:
                frameOf(w)->close();
                break;
            case Route::ProgramExit:
                form.close();
                break;
            }
            flushDeletes();
        };
        ui.clear();
        ui.answers = {Answer::Yes, Answer::No};
        leave();
        ASSERT_FALSE(w.isNull());
        ASSERT_EQ(ui.shown.size(), 2u) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(ui.shown[0].text, codetable::UnsavedQuestion);
        EXPECT_EQ(ui.last()->kind, test::Shown::Question);
        EXPECT_EQ(ui.last()->buttons, Buttons::YesNo);
        EXPECT_EQ(ui.last()->text, codetable::saveFailureMessage(db::ChangedElsewhereError()) + "\n" +
                                       codetable::DropChangesQuestion);
        EXPECT_EQ(w->table().list().text(0, u"MC"), "red apple");

        ui.clear();
        ui.answers = {Answer::Yes, Answer::Yes};
        leave();
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(ui.shown.size(), 2u) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(db().scalar("select mc from bm_sp where bm = '010001'").toString(), "green apple");
        if (route == Route::ProgramExit) {
            EXPECT_FALSE(form.isVisible());
        }
        delete w.data();
    }
}

// Windows that keep changes pending until the save ask their close question first; its save
// refused, they ask whether to drop the changes.
TEST_P(SharedListsTest, AFailedSaveOfTheCloseQuestionAsksToDropTheChanges)
{
    std::unique_ptr<db::Database> other = connect();
    login().DefaultWarehouse = "01";
    db().execute("insert into bm_kh (bm, mc, ckbm) values ('0008', 'wang', '01')");
    db().execute("update bm_ghs set mc = 'old' where bm = '001'");
    struct Case {
        const char* table;
        const char* code;
        std::function<codetable::CodeTableWindow*()> make;
    } cases[] = {
        {"bm_ghs", "001", [this] { return new TBM_GHS(nullptr, db()); }},
        {"bm_kh", "0008", [] { return new TBM_KH(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        QPointer<codetable::CodeTableWindow> w = c.make();
        w->show();
        const int row = w->table().list().locate(u"BM", QString::fromLatin1(c.code));
        ASSERT_GE(row, 0);
        other->execute(QString("update %1 set mc = 'theirs' where bm = ?").arg(c.table), {c.code});
        type(w, row, "MC", QStringLiteral("mine"));
        ui.clear();
        ui.answers = {Answer::Yes, Answer::Yes};
        click(w, "BitBtn_exit");
        flushDeletes();
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(ui.texts(), (QStringList{codetable::UnsavedQuestion,
                                           codetable::saveFailureMessage(db::ChangedElsewhereError()) + "\n" +
                                               codetable::DropChangesQuestion}));
        EXPECT_EQ(db().scalar(QString("select mc from %1 where bm = ?").arg(c.table), {c.code}).toString(), "theirs");
        delete w.data();
    }
}

// Typing the value the other workstation stored is no conflict: the save takes it.
TEST_P(SharedListsTest, TheValueStoredElsewhereTypedBackIsSaved)
{
    std::unique_ptr<db::Database> other = connect();
    db().execute("update bm_ghs set mc = 'old' where bm = '001'");
    TBM_GHS w(nullptr, db());
    other->execute("update bm_ghs set mc = 'theirs' where bm = '001'");
    type(&w, 0, "MC", QStringLiteral("mine"));
    ui.clear();
    click(&w, "BitBtn_save");
    EXPECT_EQ(ui.texts(), QStringList{codetable::saveFailureMessage(db::ChangedElsewhereError())});
    type(&w, 0, "MC", QStringLiteral("theirs"));
    ui.clear();
    click(&w, "BitBtn_save");
    EXPECT_EQ(ui.texts(), QStringList{codetable::SavedText});
    EXPECT_FALSE(w.table().isUnsaved());
    EXPECT_EQ(stored("MC"), "theirs");
}

// A list that cannot be read: the window is not made; the main window, which opened it, shows
// the reason.
TEST_P(SharedListsTest, ListWindowsWhoseListCannotBeReadAreNotMade)
{
    struct Case {
        const char* table;
        std::function<void()> open;
    } cases[] = {
        {"BM_SP", [] { TFormSP w(nullptr); }},
        {"BM_KH", [] { TBM_KH w(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        takeAway(c.table);
        ui.clear();
        EXPECT_THROW(c.open(), db::DbError);
        EXPECT_TRUE(ui.shown.empty()) << "the opener shows the reason once";
    }
}

// A picker whose list cannot be read shows the reason and closes without a choice.
TEST_P(SharedListsTest, PickersWhoseListCannotBeReadSayWhyAndClose)
{
    struct Case {
        const char* table;
        std::function<std::unique_ptr<QDialog>()> make;
    } cases[] = {
        {"BM_GHS", [] { return std::make_unique<Txzghs>(nullptr); }},
        {"BM_SP", [] { return std::make_unique<TXZSP>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        takeAway(c.table);
        ui.clear();
        std::unique_ptr<QDialog> picker = c.make();
        EXPECT_EQ(picker->exec(), QDialog::Rejected);
        EXPECT_FALSE(picker->isVisible());
        ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join('|').toStdString();
        EXPECT_TRUE(ui.texts().first().contains(QLatin1String(c.table), Qt::CaseInsensitive))
            << ui.texts().first().toStdString();
    }
    // The goods picker made for one choice reports while it is made and closes at once.
    ui.clear();
    TFormChoiceSP goods(nullptr, db());
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(goods.exec(), QDialog::Rejected);
}

LANXU_BACKENDS(SharedListsTest);

}  // namespace
