// The document windows by keyboard and mouse: what a clerk types into the line grid reaches the
// cell the clerk chose, whole, however the cell was reached (click, Enter, Tab, F11); the keys
// stay inside the grid; Enter presses a focused button; after each operation the focus is on
// the control a clerk uses next.

#include "documents/checkout_dialog.h"
#include "documents/purchase_documents.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "support/document_window_test.h"
#include "support/qt_message_guard.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace lanxu;
using namespace lanxu::documents;
using lanxu::test::DocumentWindowTest;

namespace {

// A clerk's steps, separated by blanks: "@1.ZK" clicks the cell of line 1 (0-based) in column
// ZK; "!nbDelete" clicks the button of that name; "<Enter>", "<Tab>", "<Backtab>", "<F1>" ...
// "<F12>" press a key, "<KPEnter>" the keypad's Enter; "<Alt+A>" presses a button's hot key; "<settle>" waits until no button
// shows a press (a click Qt delays while it shows one lands then); "<slow>" waits longer than a
// double click takes; "checkout:F5" or
// "checkout:F4" is the key the clerk presses in every checkout that opens from then on (cash is
// chosen first; F4 until told); "?focus=TXMXZ" expects the focus on that control ("DBGridEh1"
// for the grid's cells, "editor" for an open cell editor), "?checkouts=1" the checkouts opened
// so far; anything else is typed key by key. Events are handled between two keys, timers are
// not waited for.
struct Clerk {
    QWidget* window;
    grid::DataGrid* grid;
    Qt::Key checkoutKey = Qt::Key_F4;
    int checkouts = 0;

    void run(const QString& steps)
    {
        static const QHash<QString, Qt::Key> keys = {
            {"<Enter>", Qt::Key_Return}, {"<Tab>", Qt::Key_Tab}, {"<Backtab>", Qt::Key_Backtab},
            {"<F1>", Qt::Key_F1},        {"<F3>", Qt::Key_F3},   {"<F5>", Qt::Key_F5},
            {"<F11>", Qt::Key_F11},      {"<F12>", Qt::Key_F12}};
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QLatin1Char('@'))) {
                const int dot = step.indexOf(QLatin1Char('.'));
                clickCell(step.mid(1, dot - 1).toInt(), step.mid(dot + 1));
            } else if (step.startsWith(QLatin1Char('!'))) {
                auto* button = window->findChild<QAbstractButton*>(step.mid(1));
                ASSERT_NE(button, nullptr) << step.toStdString();
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
            } else if (step.startsWith(QLatin1String("checkout:"))) {
                checkoutKey = step.endsWith(QLatin1String("F5")) ? Qt::Key_F5 : Qt::Key_F4;
            } else if (step.startsWith(QLatin1String("?focus="))) {
                EXPECT_EQ(focused(), step.mid(7).toStdString()) << "at " << step.toStdString() << " of " << steps.toStdString();
            } else if (step.startsWith(QLatin1String("?checkouts="))) {
                EXPECT_EQ(checkouts, step.mid(11).toInt()) << "at " << step.toStdString() << " of " << steps.toStdString();
            } else if (keys.contains(step)) {
                press(keys.value(step));
            } else if (step == QLatin1String("<KPEnter>")) {
                press(Qt::Key_Enter, {}, Qt::KeypadModifier);
            } else if (step.startsWith(QLatin1String("<Alt+"))) {
                QWidget* target = keyTarget();
                ASSERT_NE(target, nullptr) << "no widget has the focus";
                QTest::keyClick(target, Qt::Key(step.at(5).unicode()), Qt::AltModifier);
                QCoreApplication::processEvents();
            } else if (step == QLatin1String("<settle>")) {
                const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isDown(); });
                })) << "a button stays pressed";
            } else if (step == QLatin1String("<slow>")) {
                QTest::qWait(QApplication::doubleClickInterval() + 100);
            } else {
                for (const QChar c : step)
                    press(Qt::Key(c.unicode()), QString(c));
            }
        }
    }
    QWidget* keyTarget() const
    {
        QWidget* f = window->window()->focusWidget();
        return f ? f : QApplication::focusWidget();
    }
    // The control that has the focus, by its name.
    std::string focused() const
    {
        QWidget* f = keyTarget();
        if (!f || !window->isAncestorOf(f))
            return "outside the window";
        if (!f->isEnabled() || !f->isVisible())
            return f->objectName().toStdString() + " (disabled or hidden)";
        if (f == grid->view())
            return "DBGridEh1";
        if (grid->isAncestorOf(f))
            return "editor";
        return f->objectName().toStdString();
    }
    // A key goes where the keyboard's keys go: to the focus widget of the window, also when a
    // dialog closed and the window did not get activated again. A checkout it opens gets the
    // clerk's key.
    void press(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = keyTarget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++checkouts;
            dialog->RadioButton1->setChecked(true);
            QTest::keyClick(dialog, checkoutKey);
            if (dialog->isVisible())
                dialog->reject();
        });
        if (text.isEmpty())
            QTest::keyClick(target, key, modifiers);
        else
            QTest::keyClick(target, text.at(0).toLatin1());
        QCoreApplication::processEvents();
    }
    // The mouse goes to whatever is at the cell's centre: the cell, or an editor open over it.
    void clickCell(int line, const QString& field)
    {
        const int column = grid->columnOfField(field);
        ASSERT_GE(column, 0) << field.toStdString();
        QTableView* view = grid->view();
        const QModelIndex index = grid->gridModel()->index(grid->gridModel()->gridRow(line), column);
        view->scrollTo(index);
        const QPoint global = view->viewport()->mapToGlobal(view->visualRect(index).center());
        QWidget* top = view->window();
        QWidget* target = top->childAt(top->mapFromGlobal(global));
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }
};

// Expected values "line.FIELD=value ...": numbers compared as decimals, anything else as text;
// "lines=N": the number of lines stored.
void expectLines(const std::vector<QVariantMap>& lines, const QString& expected, const QString& steps)
{
    for (const QString& item : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (item.startsWith(QLatin1String("lines="))) {
            EXPECT_EQ(lines.size(), size_t(item.mid(6).toInt())) << steps.toStdString();
            continue;
        }
        const int dot = item.indexOf(QLatin1Char('.'));
        const int eq = item.indexOf(QLatin1Char('='));
        const int line = item.left(dot).toInt();
        const QString field = item.mid(dot + 1, eq - dot - 1);
        const QString want = item.mid(eq + 1);
        ASSERT_LT(size_t(line), lines.size()) << steps.toStdString();
        const QVariant stored = lines[size_t(line)].value(field);
        const QString got = Decimal::parse(want) ? Decimal::fromVariant(stored, 4).normalized().toString()
                                                 : stored.toString().trimmed();
        EXPECT_EQ(got.toStdString(), want.toStdString())
            << "line " << line << " " << field.toStdString() << " after: " << steps.toStdString();
    }
}

struct TypingCase {
    const char* path;
    const char* steps;
    const char* stored;
};

class DocumentKeyboardTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpShop("QX-10,12,14,16,17,18,", true))
            return;
        staleEditors_ = std::make_unique<lanxu::test::FailOnQtMessage>(lanxu::test::StaleEditorWarning);
        db().execute("UPDATE BM_GSXX SET MR_KH = '0001', XJF = 10");
        db().execute("DELETE FROM BM_KH");
        db().execute("INSERT INTO BM_KH (BM, MC, CKBM, JG, ZK, ZHYE, ZHQK, LJXF, ZJF, SYJF) "
                     "VALUES ('0001', '王一', '01', '原价', 1, 0, 0, 0, 0, 0)");
        for (const char* code : {"A1", "B2", "C3"}) {
            db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, TDZ, TJF, LB) VALUES (?, ?, 8, 5, ?, ?, '01')",
                         {code, QStringLiteral("货") + code, true, false});
            db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', ?, ' ', 100, 500, 5)",
                         {code});
        }
    }
    void TearDown() override
    {
        DocumentWindowTest::TearDown();
        staleEditors_.reset();
    }

    // Opens a new document of W with one line for each goods, runs the clerk's steps in the
    // grid and saves; the stored lines in entry order.
    template <typename W>
    std::vector<QVariantMap> typeAndSave(const QString& steps)
    {
        W* w = open<W>();
        click(w, "SpeedButton2");
        for (const char* code : {"A1", "B2", "C3"})
            enter(w, code);
        Clerk clerk{w, w->template findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))};
        clerk.run(steps);
        ui.clear();
        click(w, "SpeedButton1");
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"}) << steps.toStdString();
        return storedLines(w->document().kind().lineTable, w->document().number());
    }
    std::vector<QVariantMap> storedLines(const QString& table, const QString& number)
    {
        std::vector<QVariantMap> out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY DJXH").arg(table), {number});
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i).toUpper(), q.value(i));
            out.push_back(m);
        }
        return out;
    }

    // Each case on a new document of W, on a window of its own.
    template <typename W>
    void runCases(std::initializer_list<TypingCase> cases)
    {
        for (const TypingCase& c : cases) {
            SCOPED_TRACE(c.path);
            const QString steps = QString::fromLatin1(c.steps);
            expectLines(typeAndSave<W>(steps), QString::fromLatin1(c.stored), steps);
            windows.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<lanxu::test::FailOnQtMessage> staleEditors_;
};

// Goods A1, B2, C3 at the price 8 (sales) and 5 (purchase price and average cost), one line
// each, quantity 1, discount 1.
TEST_P(DocumentKeyboardTest, WhatTheClerkTypesIntoASalesLineIsStored)
{
    runCases<Txsd>({
        {"click, type, Enter",
         "@0.SL 2 <Enter> @0.ZK 0.9 <Enter> @1.SL 2 <Enter> @1.ZK 0.9 <Enter> @2.SL 2 <Enter> @2.ZK 0.9 <Enter>",
         "0.SL=2 0.ZK=0.9 0.DJ=7.2 0.JE=14.4 1.SL=2 1.ZK=0.9 1.JE=14.4 2.SL=2 2.ZK=0.9 2.JE=14.4"},
        {"Enter moves on, type",
         "@0.SL 3 <Enter> 0.8 <Enter> @1.SL 4 <Enter> 0.8 <Enter> @2.SL 5 <Enter> 0.5 <Enter>",
         "0.SL=3 0.ZK=0.8 0.JE=19.2 1.SL=4 1.ZK=0.8 1.JE=25.6 2.SL=5 2.ZK=0.5 2.JE=20"},
        {"Tab moves on, type",
         "@0.SL 3 <Tab> 0.8 <Tab> 7 <Tab> @1.SL 4 <Tab> 0.5 <Enter> @2.ML <Tab> ok <Enter>",
         "0.SL=3 0.ZK=0.8 0.DJ=7 0.JE=21 1.SL=4 1.ZK=0.5 1.JE=16 2.BZ=ok 2.SL=1"},
        {"F11, type",
         "@0.SL <F11> 0.9 <Enter> @1.SL <F11> 0.7 <Enter> @2.SL <F11> 0.6 <Tab>",
         "0.ZK=0.9 1.ZK=0.7 2.ZK=0.6 0.SL=1 2.JE=4.8"},
        {"F11 while a cell is being typed",
         "@0.SL 6 <F11> 0.5 <Enter> @1.ZK 0.5 <F11> 0.8 <Enter>",
         "0.SL=6 0.ZK=0.5 0.JE=24 1.ZK=0.8 1.SL=1"},
        {"click the current cell, type at once",
         "@0.SL @0.SL 8 <Enter> @1.SL @1.SL 6 <Enter> @2.ZK @2.ZK 0.5 <Enter>",
         "0.SL=8 0.JE=64 1.SL=6 1.JE=48 2.ZK=0.5 2.JE=4"},
        {"click the current cell, type after a while",
         "@0.SL @0.SL <slow> 8 <Enter> @2.ZK @2.ZK <slow> 0.5 <Enter>",
         "0.SL=8 0.JE=64 2.ZK=0.5 2.JE=4"},
        {"click another cell while typing",
         "@0.SL 7 @1.SL 9 @2.ZK 0.5 <Enter>",
         "0.SL=7 1.SL=9 2.ZK=0.5 2.SL=1"},
        {"the line being typed in deleted by the navigator",
         "@1.SL 5 !nbDelete @0.SL 7 <Enter>",
         "0.SL=7 0.SPBM=A1 1.SPBM=C3 1.SL=1"},
        {"Tab and Enter past the last cell stay in the grid",
         "@2.BZ <Tab> <Tab> <Tab> <Enter> <Enter> <Backtab> 4 <Enter>",
         "2.BZ=4 2.SL=1"},
        {"a key on a cell that cannot be typed in",
         "@1.JJ 0.5 <Enter> 0.5 <Enter> 3 <Enter>",
         "0.ZK=1 1.ZK=1 2.ZK=1 1.JJ=5 1.SL=1 1.BZ=3"},
    });
}

// F11 and F12 take the typing into the current line's discount or amount in every state of the
// sales window; "/" opens the checkout (the cell being typed written first) and never reaches a
// cell; after an approval Enter starts the next sale. The lines stored are the last sale's.
TEST_P(DocumentKeyboardTest, TheSalesKeysReachTheirCellInEveryStateOfTheWindow)
{
    runCases<Txsd>({
        {"in the middle of a sale",
         "@1.SL <F3> A1 <Enter> <F11> 0.95 <Enter> <F3> B2 <Enter> <F12> 5 <Enter>",
         "lines=5 3.ZK=0.95 3.SPBM=A1 4.SPBM=B2 4.JE=5 4.ZK=1"},
        {"after an approval by F5 from the entry box, F11",
         "checkout:F5 <F3> <F5> ?checkouts=1 <F1> <F3> B2 <Enter> <F11> 0.95 <Enter> 7 <Enter>",
         "lines=1 0.SPBM=B2 0.ZK=0.95 0.DJ=7 0.JE=7"},
        {"after an approval by F5 from the grid, F12",
         "checkout:F5 @0.SL <F5> ?checkouts=1 <F1> <F3> B2 <Enter> <F12> 5 <Enter>",
         "lines=1 0.SPBM=B2 0.JE=5 0.SL=1"},
        {"after an approval, Enter on 新增",
         "checkout:F5 @2.SL <F5> ?focus=SpeedButton2 <Enter> ?focus=TXMXZ C3 <Enter> <F11> 0.5 <Enter>",
         "lines=1 0.SPBM=C3 0.ZK=0.5"},
        {"just after 新增",
         "!SpeedButton1 <F1> ?focus=TXMXZ A1 <Enter> <F11> 0.5 <Enter> <F12> 6 <Enter>",
         "lines=1 0.SPBM=A1 0.JE=6"},
        {"after the checkout closed unpaid",
         "<F3> <F5> ?checkouts=1 <F11> 0.9 <Enter> <F3> B2 <Enter> <F5> ?checkouts=2 <F12> 3 <Enter>",
         "lines=4 2.ZK=0.9 3.SPBM=B2 3.JE=3 0.ZK=1"},
        {"\"/\" in an open quantity editor",
         "@0.SL 2/ ?checkouts=1 ?focus=DBGridEh1 @1.SL 3 <Enter>",
         "lines=3 0.SL=2 0.JE=16 1.SL=3"},
        {"\"/\" in a discount editor after F11",
         "@2.SL <F11> 0.5/ ?checkouts=1 @1.SL <F12> 9 <Enter>",
         "lines=3 2.ZK=0.5 1.JE=9"},
        {"\"/\" on a cell without an editor",
         "@1.BZ / ?checkouts=1 ok <Enter>",
         "lines=3 1.BZ=ok 1.SL=1"},
    });
}

// The receipt's columns: ZQDJ, ZK, DJ, SL, JE, BZ; a discount prices DJ from ZQDJ.
TEST_P(DocumentKeyboardTest, WhatTheClerkTypesIntoAPurchaseReceiptLineIsStored)
{
    runCases<Trkd>({
        {"click, type, Enter",
         "@0.SL 8 <Enter> @0.ZK 0.9 <Enter> @1.SL 2 <Enter> @1.ZK 0.5 <Enter>",
         "0.SL=8 0.ZK=0.9 0.DJ=4.5 0.JE=36 1.SL=2 1.ZK=0.5 1.DJ=2.5 1.JE=5"},
        {"Enter moves on, type",
         "@0.ZK 0.9 <Enter> 4 <Enter> 3 <Enter> 12.5 <Enter> ok <Enter>",
         "0.ZK=0.9 0.DJ=4 0.SL=3 0.JE=12.5 0.BZ=ok"},
        {"Tab moves on, type",
         "@1.ZK 0.8 <Tab> <Tab> 6 <Tab> <Tab> ok <Tab> @2.SL 2 <Tab>",
         "1.ZK=0.8 1.DJ=4 1.SL=6 1.JE=24 1.BZ=ok 2.SL=2 2.JE=10"},
        {"click the current cell, type at once",
         "@2.SL @2.SL 8 <Enter> @0.DJ @0.DJ 4.25 <Enter>",
         "2.SL=8 2.JE=40 0.DJ=4.25 0.JE=4.25"},
        {"Tab and Enter past the last cell stay in the grid",
         "@2.BZ ok <Tab> <Tab> <Enter> <Enter> 9 <Enter>",
         "2.BZ=9 2.SL=1"},
    });
}

// The return's columns: SL, DJ, JE, BZ.
TEST_P(DocumentKeyboardTest, WhatTheClerkTypesIntoAPurchaseReturnLineIsStored)
{
    runCases<Tthd>({
        {"click the current cell, type at once, Enter, type",
         "@0.SL @0.SL 8 <Enter> 4.5 <Enter> @1.SL @1.SL 3 <Enter> 2 <Enter>",
         "0.SL=8 0.DJ=4.5 0.JE=36 1.SL=3 1.DJ=2 1.JE=6"},
        {"Tab moves on, type",
         "@2.SL 3 <Tab> 2 <Tab> <Tab> ok <Tab>",
         "2.SL=3 2.DJ=2 2.JE=6 2.BZ=ok"},
        {"click another cell while typing",
         "@2.DJ 1.5 @2.SL 4 <Enter> @0.SL 2 @1.SL",
         "2.DJ=1.5 2.SL=4 2.JE=6 0.SL=2 0.JE=10"},
    });
}

// A scanner's code typed right after Alt+A ("新增[&A]") goes into the new document, in every
// goods document window: the hot key acts before the next key, as F1 does in the sales window.
TEST_P(DocumentKeyboardTest, KeysTypedRightAfterAHotKeyReachTheNewDocument)
{
    const char* steps = "!SpeedButton1 <Alt+A> B2 <Enter> <settle>";
    const char* stored = "lines=1 0.SPBM=B2";
    runCases<Trkd>({{"purchase receipt", steps, stored}});
    runCases<Tthd>({{"purchase return", steps, stored}});
    runCases<Txsd>({{"sale", steps, stored}});
    runCases<Txtd>({{"sales return", steps, stored}});
}

// The receipt by keyboard: Tab to "审核通过" and Enter approves; after each operation the focus
// is on the control a clerk uses next, one that takes keys.
TEST_P(DocumentKeyboardTest, EnterPressesTheFocusedButtonAndTheFocusGoesWhereTheClerkGoesNext)
{
    auto* w = open<Trkd>();
    Clerk clerk{w, w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))};
    auto focused = [w, &clerk]() -> std::string {
        QWidget* f = QApplication::focusWidget();
        if (!f || !w->isAncestorOf(f))
            return "outside the window";
        if (!f->isEnabled() || !f->isVisible())
            return f->objectName().toStdString() + " (disabled or hidden)";
        return f == clerk.grid->view() ? "DBGridEh1" : f->objectName().toStdString();
    };
    auto button = [w](const char* name) { return w->findChild<QAbstractButton*>(QLatin1String(name)); };
    auto approved = [this, w] {
        return db().scalar("SELECT SH FROM RKD_ZB WHERE ID = ?", {w->document().number()}).toString();
    };

    click(w, "SpeedButton2");
    EXPECT_EQ(focused(), "TXMXZ") << "新增";
    enter(w, "A1");
    clerk.run("@0.SL 4 <Enter>");
    click(w, "SpeedButton1");
    EXPECT_EQ(focused(), "DBGridEh1") << "保存 keeps the clerk's place";

    // Tab reaches "审核通过" (the navigator's buttons take no focus); Enter presses it.
    button("BitBtn_sh")->setFocus(Qt::TabFocusReason);
    ui.clear();
    clerk.run("<Enter>");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(approved(), "T");
    EXPECT_EQ(focused(), "SpeedButton2") << "审核通过: the next document";

    ui.clear();
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(focused(), "TXMXZ") << "取消审核: the goods entry";

    // F12 approves from the entry box, which the approval disables.
    ui.clear();
    clerk.run("<F12>");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(focused(), "SpeedButton2") << "F12";
    click(w, "BitBtn_fsh");

    ui.clear();
    click(w, "SpeedButton3");
    EXPECT_EQ(ui.texts(), QStringList{"删除成功!"});
    EXPECT_EQ(focused(), "SpeedButton2") << "删除: the next document";

    // Enter on "新增" starts the next document at the goods entry.
    clerk.run("<Enter>");
    EXPECT_TRUE(w->document().isOpen());
    EXPECT_EQ(focused(), "TXMXZ");
    for (const char* name : {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete"})
        EXPECT_EQ(button(name)->focusPolicy(), Qt::NoFocus) << name;
}

// The keypad's Enter is Enter in every box of a goods document window: after the party it goes
// on to the goods entry, there it takes the goods, in a cell it moves on; in the number box it
// reads the document anew once (one question while a change is typed). Receipt and sale alike.
TEST_P(DocumentKeyboardTest, TheKeypadEnterIsEnterInEveryBox)
{
    struct Case {
        const char* path;
        bool sale;
        const char* steps;  // from the party box of a new document
        const char* stored; // "party code name | goods"
    };
    const Case cases[] = {
        {"receipt: supplier, goods, quantity", false, "S1 <KPEnter> ?focus=TXMXZ B2 <KPEnter> ?focus=TXMXZ @0.SL 4 <KPEnter>",
         "S1 一号供货商 | B2"},
        {"receipt: goods twice", false, "<KPEnter> ?focus=TXMXZ A1 <KPEnter> C3 <KPEnter> ?focus=TXMXZ", "S1 一号供货商 | A1 C3"},
        {"sale: member, goods", true, "0001 <KPEnter> ?focus=TXMXZ B2 <KPEnter> ?focus=TXMXZ", "0001 王一 | B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GoodsDocumentWindow* w = c.sale ? static_cast<GoodsDocumentWindow*>(open<Txsd>())
                                        : static_cast<GoodsDocumentWindow*>(open<Trkd>());
        Clerk clerk{w, w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))};
        click(w, "SpeedButton2");
        focusToTypeOver(edit(w, "KHBM"));
        ui.clear();
        clerk.run(QString::fromUtf8(c.steps));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        click(w, "SpeedButton1");
        const QString number = w->document().number();
        EXPECT_EQ(storedPartyAndGoods(c.sale ? "XSD" : "RKD", c.sale ? "KHBM, KHMC" : "GHSBM, GHSMC", number),
                  QString::fromUtf8(c.stored));
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A remark typed on a stored document, then the keypad's Enter in the number box: asked
    // once, "否" keeps the remark.
    for (const bool sale : {false, true}) {
        SCOPED_TRACE(sale ? "sale" : "receipt");
        GoodsDocumentWindow* w = sale ? static_cast<GoodsDocumentWindow*>(open<Txsd>())
                                      : static_cast<GoodsDocumentWindow*>(open<Trkd>());
        Clerk clerk{w, w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))};
        click(w, "SpeedButton2");
        enter(w, "A1");
        click(w, "SpeedButton1");
        const QString number = w->document().number();
        focusToTypeOver(edit(w, "DBMemo1"));
        clerk.run("typed");
        focusToTypeOver(edit(w, "Edit_id"));
        ui.clear();
        ui.answers = {Answer::No, Answer::No};
        clerk.run("<KPEnter>");
        EXPECT_EQ(ui.texts(), QStringList{"当前单据还没有保存，是否放弃修改并打开其它单据？"});
        EXPECT_EQ(edit(w, "DBMemo1")->text(), "typed");
        EXPECT_EQ(edit(w, "Edit_id")->text(), number);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// In the main window a document window sits beside other controls (the navigation page): Tab,
// Shift+Tab and a focused control that an operation disables keep the focus inside the window.
TEST_P(DocumentKeyboardTest, TheFocusStaysInsideTheWindowAmongOtherControls)
{
    auto* host = new QWidget;
    windows.emplace_back(host);
    auto* layout = new QHBoxLayout(host);
    auto* outside = new QLineEdit(host);
    outside->setObjectName(QStringLiteral("outside"));
    layout->addWidget(outside);
    auto* w = new Trkd(nullptr);
    w->setParent(host, Qt::Widget);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    layout->addWidget(w);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    auto inside = [w] {
        QWidget* f = QApplication::focusWidget();
        return f && w->isAncestorOf(f) && f->isEnabled() && f->isVisible();
    };

    click(w, "SpeedButton2");
    enter(w, "A1");
    Clerk clerk{w, w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))};
    edit(w, "TXMXZ")->setFocus();
    ui.clear();
    clerk.run("<F12>");  // approves, and disables the entry box that had the focus
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    // From "新增", the first control, Shift+Tab goes round to the window's last one, on to the
    // grid, which keeps it; Tab then runs through the grid's cells.
    for (const char* key : {"<Backtab>", "<Tab>"}) {
        for (int i = 0; i < 40; ++i) {
            clerk.run(QString::fromLatin1(key));
            ASSERT_TRUE(inside()) << key << " " << i << ": "
                                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                  : std::string("none"));
        }
    }
}

// A sale is approved by its checkout, from the button or by F5: the focus then goes to "新增".
TEST_P(DocumentKeyboardTest, AfterTheCheckoutTheFocusIsOnTheNextSale)
{
    for (const char* how : {"BitBtn2", "F5"}) {
        SCOPED_TRACE(how);
        auto* w = open<Txsd>();
        click(w, "SpeedButton2");
        enter(w, "A1");
        ui.clear();
        bool paid = false;
        QTimer::singleShot(0, [&paid] {
            if (auto* dialog = qobject_cast<TXSDJZ*>(QApplication::activeModalWidget())) {
                dialog->RadioButton1->setChecked(true);
                dialog->Edit1->setText(QStringLiteral("10"));
                emit dialog->Edit1->textEdited(QStringLiteral("10"));
                paid = dialog->BitBtn1Click();
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        if (QLatin1String(how) == QLatin1String("F5"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        else
            QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_TRUE(paid);
        EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName().toStdString(), "SpeedButton2");
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

LANXU_BACKENDS(DocumentKeyboardTest);

}  // namespace
