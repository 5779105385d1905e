// The other income and expense windows and their item picker.

#include "cash/cash_shop_test.h"
#include "cash/income_expense_window.h"
#include "services/caller_tags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <memory>

using namespace lanxu;
using namespace lanxu::cash;
using lanxu::test::CashShopTest;

namespace {

// Each test starts from the base fixture's shop plus five items in BM_XM: two with the third value
// (named expense here) true, two with it false, and '05' with it left unset. The picker test below
// expects '05' among the income items only.
class IncomeExpenseTest : public CashShopTest {
protected:
    void SetUp() override
    {
        CashShopTest::SetUp();
        if (IsSkipped())
            return;
        for (const auto& [code, name, expense] : {std::tuple{"01", "房租", true}, {"02", "工资", true},
                                                  {"03", "废品收入", false}, {"04", "房租补贴", false}})
            db().execute("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)", {code, name, expense});
        db().execute("INSERT INTO BM_XM (BM, MC) VALUES ('05', '其它')");
    }
    // Types a text and leaves the box with Enter.
    static void enterInto(QLineEdit* box, const QString& text)
    {
        typeInto(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Reads the stored count for employee '001' and one document kind. The tests use it to see
    // whether a save used up a number: 0 before any save, 1 after the first.
    int sequence(const char* kind)
    {
        return db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = '001' AND DJLX = ?", {kind}).toInt();
    }
    // An expense (TZCD) or income (TSRD) window, shown and active.
    static std::unique_ptr<IncomeExpenseWindow> openSlip(bool expense)
    {
        std::unique_ptr<IncomeExpenseWindow> w;
        if (expense)
            w = std::make_unique<TZCD>(nullptr);
        else
            w = std::make_unique<TSRD>(nullptr);
        // With delete-on-close turned off, only the unique_ptr deletes the window. If it were left
        // on, a close would free the window while the pointer still held it.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        activate(w.get());
        return w;
    }
    QStringList shownItems(Txz_xm& picker)
    {
        QStringList out;
        // Reads the item names row by row from the grid model, in display order. The MC column is
        // looked up by field name, so the column order does not matter.
        grid::DataGrid* g = picker.grid();
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->gridModel()->index(r, g->columnOfField(u"MC")).data().toString();
        return out;
    }
};

TEST_P(IncomeExpenseTest, ANegativeExpenseIsStoredAndShownRedAndItsNumberCountedOnce)
{
    // Created with new and watched by a QPointer, because the window's own close deletes it; the
    // end of the test checks this.
    auto* w = new TZCD(nullptr);
    QPointer<QWidget> alive(w);
    activate(w);
    // The item and amount boxes shared by both kinds of window carry the expense window's object
    // names here.
    EXPECT_EQ(w->item->objectName(), "ZCD_XM");
    EXPECT_EQ(w->amount->objectName(), "ZCD_JE");
    click(w, "SpeedButton1");
    const QString first = w->Edit_ID->text();
    // Numbers end in a running count, and the first of the day ends in 00001.
    EXPECT_EQ(first, "2024031500100001");
    EXPECT_EQ(w->RQ->date(), QDate(2024, 3, 15));

    // No item: refused.
    ui.clear();
    click(w, "SpeedButton2");
    // Saving with no item shows only this message, and the count of 0 shows it used up no number.
    EXPECT_EQ(ui.texts(), QStringList{"请输入项目名称!"});
    EXPECT_EQ(sequence("ZCD"), 0);

    enterInto(w->item, "房租");
    enterInto(w->amount, "abc");
    // Text that is not a number gives an error, and the box is emptied rather than left holding
    // the bad text.
    EXPECT_EQ(ui.last()->kind, test::Shown::Error);
    EXPECT_TRUE(w->amount->text().isEmpty());
    enterInto(w->amount, "-50");
    EXPECT_EQ(w->amount->palette().color(QPalette::Text), QColor(Qt::red));
    enterInto(w->DBMemo1, "三月");
    ui.clear();
    click(w, "SpeedButton2");
    // Two saves of the same slip both succeed, yet the count stays at 1: a number is counted when
    // it is first stored, not on each save.
    click(w, "SpeedButton2");
    EXPECT_EQ(ui.texts(), (QStringList{"保存成功！", "保存成功！"}));
    EXPECT_EQ(sequence("ZCD"), 1);
    QSqlQuery q = db().exec("SELECT XM, JE, BZ FROM ZCD_ZB WHERE ID = ?", {first});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "房租");
    // Read back with two places, -50 compares equal to Decimal(-50).
    EXPECT_EQ(Decimal::fromVariant(q.value(1), 2), Decimal(-50));
    EXPECT_EQ(q.value(2).toString(), "三月");

    // Loaded again, the amount is red; a positive one is not.
    w->Edit_ID->setText("");
    // Reloading from the database must colour a negative amount too, not only typing it; typing 20
    // afterwards takes the red away.
    w->openNumber(first);
    EXPECT_EQ(w->amount->text(), "-50");
    EXPECT_EQ(w->amount->palette().color(QPalette::Text), QColor(Qt::red));
    enterInto(w->amount, "20");
    EXPECT_NE(w->amount->palette().color(QPalette::Text), QColor(Qt::red));

    // Delete at any time, then the next number.
    ui.clear();
    click(w, "SpeedButton6");
    EXPECT_EQ(ui.texts(), QStringList{"删除成功!"});
    // Deleting empties the number box and removes the only stored row.
    EXPECT_TRUE(w->Edit_ID->text().isEmpty());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ZCD_ZB").toInt(), 0);
    click(w, "SpeedButton1");
    // The deleted number stays used, so the next new slip ends in 00002.
    EXPECT_EQ(w->Edit_ID->text(), "2024031500100002");

    // A number with a quote loads nothing and breaks nothing.
    ui.clear();
    w->Edit_ID->setText("ZCD'1");
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_TRUE(w->item->text().isEmpty());

    // Unsaved: closing asks; No keeps the window.
    enterInto(w->item, "工资");
    // The first close gets No and the window stays; the second gets Yes and the window closes.
    ui.answers = {Answer::No, Answer::Yes};
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.last()->text, "当前还没有保存，是否关闭当前窗口？");
    w->close();
    // The window's deletion is posted, so the deferred delete is delivered before the QPointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_P(IncomeExpenseTest, TheAmountIsStoredAsTypedToTheColumnsFourPlaces)
{
    struct Case {
        bool expense;
        const char* typed;
        const char* stored;  // also what the box shows afterwards
        bool leaveBox;       // Enter in the box, else "保存" straight after typing
    };
    // Each case is either left with Enter or saved straight after typing, and both paths must
    // store the same value. More than four places is rounded: 7.12345 becomes 7.1235 and -7.12345
    // becomes -7.1235. Values such as 12.345, 3.1 and -0.0005 stay exactly as typed.
    const Case cases[] = {
        {false, "12.345", "12.345", true},    {true, "12.345", "12.345", false},
        {true, "-0.0005", "-0.0005", true},   {false, "3.1", "3.1", false},
        {false, "7.12345", "7.1235", true},   {true, "-7.12345", "-7.1235", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expense ? "expense " : "income ") + c.typed);
        // A fresh window per case, so no state from one case reaches the next.
        std::unique_ptr<IncomeExpenseWindow> w = openSlip(c.expense);
        click(w.get(), "SpeedButton1");
        const QString id = w->Edit_ID->text();
        enterInto(w->item, "房租");
        if (c.leaveBox)
            enterInto(w->amount, c.typed);
        else
            typeInto(w->amount, c.typed);
        ui.clear();
        click(w.get(), "SpeedButton2");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        // Income slips are read from SRD_ZB and expense slips from ZCD_ZB.
        const QString table = c.expense ? "ZCD_ZB" : "SRD_ZB";
        EXPECT_EQ(number(db().scalar(QString("SELECT JE FROM %1 WHERE ID = ?").arg(table), {id})), c.stored);
        EXPECT_EQ(w->amount->text(), c.stored);
        // Opening the empty number and then the saved one reloads the slip from the database. The
        // third check therefore sees the stored value rather than what was typed.
        w->openNumber("");
        w->openNumber(id);
        EXPECT_EQ(w->amount->text(), c.stored);
        w.reset();
        // Emptying the table keeps the cases apart.
        db().execute(QString("DELETE FROM %1").arg(table));
    }
}

// A slip without an amount would be missing from the cash reports: "保存" asks for the amount,
// puts the cursor into its box and stores nothing, however the amount came to be empty.
TEST_P(IncomeExpenseTest, ASlipWithoutAnAmountAsksForItAndStoresNothing)
{
    struct Case {
        bool expense;
        const char* how;
        std::function<void(IncomeExpenseWindow*)> amount;  // what the clerk does in the amount box
    };
    // The cases differ in how the box ends up empty. One erases the text and leaves the box with
    // Enter, another saves with the cursor still in the box, "abc" is emptied by the box itself,
    // and blanks are saved without leaving.
    const Case cases[] = {
        {true, "never typed", [](IncomeExpenseWindow*) {}},
        {false, "never typed", [](IncomeExpenseWindow*) {}},
        {true, "typed and erased", [](IncomeExpenseWindow* w) { enterInto(w->amount, ""); }},
        {false, "typed and erased, saved at once", [](IncomeExpenseWindow* w) { typeInto(w->amount, ""); }},
        {true, "not a number", [](IncomeExpenseWindow* w) { enterInto(w->amount, "abc"); }},
        {false, "blanks", [](IncomeExpenseWindow* w) { typeInto(w->amount, "  "); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expense ? "expense, " : "income, ") + c.how);
        std::unique_ptr<IncomeExpenseWindow> w = openSlip(c.expense);
        const QString table = c.expense ? "ZCD_ZB" : "SRD_ZB";
        const char* kind = c.expense ? "ZCD" : "SRD";
        click(w.get(), "SpeedButton1");
        const QString id = w->Edit_ID->text();
        enterInto(w->item, "房租");
        // An amount of 12 is typed but never saved, and reopening the number drops it. Each case
        // thus begins from a window that has held an amount before, and the item is entered again.
        enterInto(w->amount, "12");
        w->openNumber("");
        w->openNumber(id);
        enterInto(w->item, "房租");
        c.amount(w.get());
        ui.clear();
        click(w.get(), "SpeedButton2");
        EXPECT_EQ(ui.texts(), QStringList{"请输入金额!"});
        EXPECT_EQ(ui.last()->caption, "提示");
        // After the refusal the cursor sits in the amount box, ready for the clerk to type.
        EXPECT_TRUE(w->amount->hasFocus());
        EXPECT_EQ(db().scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
        EXPECT_EQ(sequence(kind), 0);

        // The amount typed now is saved.
        typeInto(w->amount, "30");
        ui.clear();
        click(w.get(), "SpeedButton2");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(number(db().scalar(QString("SELECT JE FROM %1 WHERE ID = ?").arg(table), {id})), "30");
        w.reset();
        db().execute(QString("DELETE FROM %1").arg(table));
        // GG_XZ is cleared as well, so every case sees a count of 0 after its refusal.
        db().execute("DELETE FROM GG_XZ");
    }
}

// A slip as it is stored closes without "当前还没有保存…", wherever the cursor stood at the save
// and whichever boxes the clerk went through since; a change not saved still asks, and No keeps
// the window.
TEST_P(IncomeExpenseTest, OnlyAChangeNotSavedIsAskedAboutOnClose)
{
    // Both helpers send keys to whichever widget has focus. Where each key lands is therefore
    // decided by the focus moves the window makes itself.
    auto keys = [](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    struct Case {
        bool expense;
        const char* what;
        std::function<void(IncomeExpenseWindow*)> after;  // what the clerk does after the save
        bool asks;
    };
    // Moving through the boxes by Enter or by clicks after a save is not a change. Typing in the
    // remark, retyping the item, an amount typed but not left, or a new date each is.
    const Case cases[] = {
        {true, "saved in the remark, closed", [](IncomeExpenseWindow*) {}, false},
        {false, "saved in the remark, closed", [](IncomeExpenseWindow*) {}, false},
        {true, "the boxes gone through by Enter",
         [&](IncomeExpenseWindow* w) {
             w->item->setFocus();
             for (int i = 0; i < 4; ++i)
                 key(Qt::Key_Return);
         },
         false},
        {true, "opened again by its number, each box clicked",
         [&](IncomeExpenseWindow* w) {
             const QString id = w->Edit_ID->text();
             w->openNumber("");
             w->openNumber(id);
             for (QWidget* b : std::initializer_list<QWidget*>{w->item, w->amount, w->DBMemo1, w->Edit_ID})
                 QTest::mouseClick(b, Qt::LeftButton);
         },
         false},
        {true, "the remark typed on", [&](IncomeExpenseWindow*) { keys("x"); }, true},
        {false, "the item retyped and left", [&](IncomeExpenseWindow* w) { enterInto(w->item, "工资"); }, true},
        {true, "the amount typed, not left", [&](IncomeExpenseWindow* w) { typeInto(w->amount, "9"); }, true},
        {true, "the date changed", [&](IncomeExpenseWindow* w) { w->RQ->setDate(w->RQ->date().addDays(-1)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expense ? "expense, " : "income, ") + c.what);
        std::unique_ptr<IncomeExpenseWindow> w = openSlip(c.expense);
        QPointer<QWidget> alive(w.get());
        // With delete-on-close on, a close that goes through frees the window, and the QPointer
        // shows this after the deferred delete.
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        // The whole slip is entered by keyboard. Alt+A starts a new slip, Enter moves from item to
        // amount to remark, and Alt+S saves with the cursor still in the remark.
        key(Qt::Key_A, Qt::AltModifier);
        keys("rent");
        key(Qt::Key_Return);
        keys("8");
        key(Qt::Key_Return);
        keys("march");
        ui.clear();
        key(Qt::Key_S, Qt::AltModifier);
        ASSERT_EQ(ui.texts(), QStringList{"保存成功！"});
        c.after(w.get());
        ui.clear();
        // Only one answer is queued, No, so if the question comes up the window stays open.
        ui.answers = {Answer::No};
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.asks) {
            EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否关闭当前窗口？"});
            EXPECT_TRUE(alive && w->isVisible());
        } else {
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
            EXPECT_TRUE(alive.isNull());
        }
        // A window that survived gets delete-on-close turned off so the unique_ptr deletes it. A
        // deleted one is released so it is not freed twice.
        if (alive)
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        else
            (void)w.release();  // closed and gone
        db().execute(c.expense ? "DELETE FROM ZCD_ZB" : "DELETE FROM SRD_ZB");
    }
}

TEST_P(IncomeExpenseTest, EachPickerListsItsKindFiltersAndWritesIntoTheWindowOfItsTag)
{
    TSRD income(nullptr);
    TZCD expense(nullptr);
    income.setAttribute(Qt::WA_DeleteOnClose, false);
    expense.setAttribute(Qt::WA_DeleteOnClose, false);
    income.openNumber("SRD1");
    expense.openNumber("ZCD1");
    // Each tag maps to a handler that writes the picked MC into the open window of its kind. Both
    // handlers are removed at the end, so later tests see neither.
    callerTags("Txz_xm").set("srd", [](const PickedRow& row) { TSRD::existing()->setItem(row.text(u"MC")); });
    callerTags("Txz_xm").set("zcd", [](const PickedRow& row) { TZCD::existing()->setItem(row.text(u"MC")); });

    struct Case {
        IncomeExpenseWindow* window;
        QStringList items;
        const char* filter;
        QStringList filtered;
    };
    // Income lists the items whose flag is false plus '05', which has none, and the filter "04"
    // matches by code. Expense lists only the two items whose flag is true. Its filter 房租 keeps
    // just 房租, and 房租补贴 never appears there.
    const Case cases[] = {
        {&income, {"废品收入", "房租补贴", "其它"}, "04", {"房租补贴"}},
        {&expense, {"房租", "工资"}, "房租", {"房租"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        QStringList listed, filtered;
        // The picker is modal, so the click below blocks. This zero-delay timer runs inside the
        // picker's event loop: it reads the list, filters it and chooses, which lets the click
        // return.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<Txz_xm*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), "项目选择");
            listed = shownItems(*picker);
            picker->filterBox()->setText(QString::fromUtf8(c.filter));
            filtered = shownItems(*picker);
            // The grid's current row is set from the list's current row, so the row chosen is the
            // one left after filtering.
            picker->grid()->setCurrentRow(picker->list().currentRow());
            picker->chooseCurrent();
        });
        click(c.window, "xmxz");
        EXPECT_EQ(listed, c.items);
        EXPECT_EQ(filtered, c.filtered);
        EXPECT_EQ(c.window->item->text(), c.filtered.first());
        // The pick reaches both the item box and the document's XM field.
        EXPECT_EQ(c.window->document().record().text(0, u"XM"), c.filtered.first());
    }
    callerTags("Txz_xm").set("srd", {});
    callerTags("Txz_xm").set("zcd", {});
}

// Alt+A ("新增[&A]") with the item, Tab and the amount typed at once: they reach the new
// document (the hot key acts before the next key) and the document saved before keeps its own.
TEST_P(IncomeExpenseTest, KeysTypedRightAfterAltAReachTheNewDocument)
{
    struct Case {
        const char* window;
        std::function<IncomeExpenseWindow*()> open;
        const char* table;
    };
    const Case cases[] = {
        {"income", [] { return new TSRD(nullptr); }, "SRD_ZB"},
        {"expense", [] { return new TZCD(nullptr); }, "ZCD_ZB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<IncomeExpenseWindow> w(c.open());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        activate(w.get());
        // A first slip (item 房租, amount 8) is saved so the test can check that keys meant for the
        // next slip do not overwrite it.
        click(w.get(), "SpeedButton1");
        enterInto(w->item, "房租");
        enterInto(w->amount, "8");
        ui.clear();
        click(w.get(), "SpeedButton2");
        ASSERT_EQ(ui.texts(), QStringList{"保存成功！"});
        const QString first = w->Edit_ID->text();

        auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        // Keys go straight to the focus widget, with no waiting between Alt+A and "abc". They must
        // land in the new slip's item box and, after Tab, in its amount box.
        key(Qt::Key_A, Qt::AltModifier);
        for (const char* ch = "abc"; *ch; ++ch)
            QTest::keyClick(QApplication::focusWidget(), *ch);
        key(Qt::Key_Tab);
        for (const char* ch = "1.5"; *ch; ++ch)
            QTest::keyClick(QApplication::focusWidget(), *ch);
        // A click that Qt delays while it shows the press lands now.
        auto* add = w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"));
        EXPECT_TRUE(QTest::qWaitFor([add] { return !add->isDown(); }));
        // The new slip already has its own number before it is saved.
        ASSERT_NE(w->Edit_ID->text(), first);

        ui.clear();
        click(w.get(), "SpeedButton2");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        // Returns the item and amount of a stored row, or "missing" when the number has no row.
        auto stored = [&](const QString& id) {
            QSqlQuery q = db().exec(QStringLiteral("SELECT XM, JE FROM %1 WHERE ID = ?").arg(QLatin1String(c.table)), {id});
            return q.next() ? q.value(0).toString().toStdString() + " " + number(q.value(1)) : std::string("missing");
        };
        EXPECT_EQ(stored(w->Edit_ID->text()), "abc 1.5");
        EXPECT_EQ(stored(first), "房租 8");
        // Yes answers any close question, so the window closes before the next case.
        ui.answers = {Answer::Yes};
        w->close();
    }
}

LANXU_BACKENDS(IncomeExpenseTest);

}  // namespace
