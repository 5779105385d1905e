/*
 * Tests how menu items are enabled from an employee's QX1 to QX4 rights columns, and how the
 * CommandTable describes menus, rights tokens, registrations and navigator links. The fixture
 * tests insert a BM_YG row, open the main window as that operator and compare the enabled items of
 * menus 1 to 4. The expected lists are built from the table's own entries, so the comparison
 * follows table order. Menu 5, the help menu, is expected fully enabled whatever the rights.
 */
#include "main_window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace lanxu::test {
namespace {

using MenuRightsTest = MainWindowFixture;

// Items enabled in one menu after SetupQX, in menu order.
QStringList enabledItems(Tform1& form, const CommandTable& table, int menu)
{
    // Keeps table order, including separators, so it equals an expected list only when that list
    // is in the same order.
    QStringList out;
    for (const Command* c : table.menuEntries(menu))
        if (form.menuItem(c->item)->isEnabled())
            out << c->item;
    return out;
}

QStringList allItems(const CommandTable& table, int menu)
{
    // Every entry of the menu in table order, separators included. A lone "*" in an expected list
    // is expanded to this.
    QStringList out;
    for (const Command* c : table.menuEntries(menu))
        out << c->item;
    return out;
}

TEST_F(MenuRightsTest, ColumnsAndOperatorDecideEnabledEntries)
{
    const QString all = QStringLiteral("*");
    struct Case {
        const char* name;
        QString operatorCode;
        bool rowExists;
        // qx[i] is written to column QX(i+1) and expected[i] checks menu i+1. In these cases an
        // empty column leaves the whole menu enabled, while the text "null" enables nothing.
        QString qx[4];
        QStringList expected[4];  // "*" alone: every entry of the menu
    };
    // Tokens are matched whole with their comma. '313,314,' enables exactly CD_XSD and CD_XTD, and
    // '410,441,' the first and last entry of menu 4. '1210,' and '31,3' only contain parts of real
    // tokens and enable nothing in their menus.
    const Case cases[] = {
        {"sales only in menu 3", QStringLiteral("101"), true,
         {QString(), QString(), QStringLiteral("313,314,"), QString()},
         {{all}, {all}, {QStringLiteral("CD_XSD"), QStringLiteral("CD_XTD")}, {all}}},
        {"null column allows nothing", QStringLiteral("102"), true,
         {QStringLiteral("null"), QString(), QString(), QString()},
         {{}, {all}, {all}, {all}}},
        {"first and last entry of menu 4", QStringLiteral("103"), true,
         {QString(), QString(), QString(), QStringLiteral("410,441,")},
         {{all}, {all}, {all}, {QStringLiteral("CD_KCMX"), QStringLiteral("CD_KHLS")}}},
        {"a separator token enables the separator", QStringLiteral("104"), true,
         {QStringLiteral("113,"), QString(), QString(), QString()},
         {{QStringLiteral("N24")}, {all}, {all}, {all}}},
        {"tokens that only look alike", QStringLiteral("105"), true,
         {QString(), QStringLiteral("1210,"), QStringLiteral("31,3"), QString()},
         {{all}, {}, {}, {all}}},
        {"administrator ignores the columns", QStringLiteral("000"), true,
         {QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null")},
         {{all}, {all}, {all}, {all}}},
        {"no employee row gives no rights", QStringLiteral("999"), false,
         {QString(), QString(), QString(), QString()},
         {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Operator 000 is updated in place rather than inserted, and operator 999 gets no row at
        // all.
        if (c.rowExists && c.operatorCode == QLatin1String("000"))
            ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET QX1=?, QX2=?, QX3=?, QX4=? WHERE BM='000'"),
                              {c.qx[0], c.qx[1], c.qx[2], c.qx[3]});
        else if (c.rowExists)
            addEmployee(c.operatorCode, c.qx[0], c.qx[1], c.qx[2], c.qx[3]);
        // openForm replaces form_, so each case builds its window after its row was written. The
        // reset at the end frees it before the next case.
        Tform1& form = openForm(c.operatorCode);
        for (int menu = 1; menu <= 4; ++menu) {
            const QStringList expected =
                c.expected[menu - 1] == QStringList{all} ? allItems(table_, menu) : c.expected[menu - 1];
            EXPECT_EQ(enabledItems(form, table_, menu), expected) << "menu " << menu;
        }
        EXPECT_EQ(enabledItems(form, table_, 5), allItems(table_, 5)) << "the help menu has no rights";
        form_.reset();
    }
}

// Operator 101 may use only 313 and 314 in menu 3. Each shortcut button takes the enabled state of
// the item it stands for. The buttons for other restricted items are off, and those for items in
// unrestricted menus stay on.
TEST_F(MenuRightsTest, ShortcutButtonsFollowTheirItems)
{
    addEmployee(QStringLiteral("101"), QString(), QString(), QStringLiteral("313,314,"), QString());
    Tform1& form = openForm(QStringLiteral("101"));
    const auto button = [&](const char* name) { return form.findChild<QToolButton*>(QLatin1String(name)); };
    EXPECT_FALSE(button("SpeedButton2")->isEnabled());  // 入库
    EXPECT_TRUE(button("SpeedButton3")->isEnabled());   // 销售
    EXPECT_TRUE(button("SpeedButton4")->isEnabled());   // 库存 (menu 4 unrestricted)
    EXPECT_TRUE(button("SpeedButton5")->isEnabled());   // 商品 (menu 2 unrestricted)
    EXPECT_FALSE(button("SpeedButton6")->isEnabled());  // 群发
}

// SetupQX reads the BM_YG row again on each call. Changing QX3 from '313,' to '314,' therefore
// swaps which of the two sales items is enabled without reopening the window.
TEST_F(MenuRightsTest, SetupQXRereadsTheRowWhenCalledAgain)
{
    addEmployee(QStringLiteral("101"), QString(), QString(), QStringLiteral("313,"), QString());
    Tform1& form = openForm(QStringLiteral("101"));
    EXPECT_TRUE(enabled(QStringLiteral("CD_XSD")));
    EXPECT_FALSE(enabled(QStringLiteral("CD_XTD")));

    ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET QX3='314,' WHERE BM='101'"));
    form.SetupQX();
    EXPECT_FALSE(enabled(QStringLiteral("CD_XSD")));
    EXPECT_TRUE(enabled(QStringLiteral("CD_XTD")));
}

// Even for administrator 000, the items with rights tokens checked here start disabled on a window
// that was never shown. They become enabled at the first show, while CD_GY is already enabled
// before it.
TEST_F(MenuRightsTest, RestrictedMenusStayDisabledUntilTheFirstShow)
{
    openForm(QStringLiteral("000"), false);
    EXPECT_FALSE(enabled(QStringLiteral("CD_CSH")));
    EXPECT_FALSE(enabled(QStringLiteral("CD_KHLS")));
    EXPECT_TRUE(enabled(QStringLiteral("CD_GY")));
    form_->show();
    EXPECT_TRUE(enabled(QStringLiteral("CD_CSH")));
    EXPECT_TRUE(enabled(QStringLiteral("CD_KHLS")));
}

// The menu bar is built from the command table. These are the five menus' object names and
// captions. The per-menu action counts include the separators.
TEST_F(MenuRightsTest, MenusFollowTheCommandTable)
{
    Tform1& form = openForm(QStringLiteral("000"));
    QStringList names, captions;
    for (QAction* a : form.menuBar()->actions()) {
        names << a->menu()->objectName();
        captions << a->text();
    }
    EXPECT_EQ(names, (QStringList{"xt", "JC", "YW", "BB", "BZ"}));
    EXPECT_EQ(captions, (QStringList{"系统维护", "基础资料", "业务管理", "业务报表", "帮助"}));

    // Menu 3 as the operator sees it: separators are real separators with their own names.
    const QList<QAction*> yw = form.menuBar()->actions().at(2)->menu()->actions();
    // Menu 3 holds 19 actions, with separator N15 at index 2. N6 is last and is an ordinary item
    // with text, so a name beginning with N does not make an entry a separator. Adding a table
    // entry changes these counts.
    ASSERT_EQ(yw.size(), 19);
    EXPECT_EQ(yw[2]->objectName(), QStringLiteral("N15"));
    EXPECT_TRUE(yw[2]->isSeparator());
    EXPECT_EQ(yw[3]->objectName(), QStringLiteral("CD_XSD"));
    EXPECT_EQ(yw[3]->text(), QStringLiteral("销售出库单"));
    EXPECT_EQ(yw[18]->objectName(), QStringLiteral("N6"));
    EXPECT_EQ(yw[18]->text(), QStringLiteral("标签打印"));

    const QList<QAction*> xt = form.menuBar()->actions().at(0)->menu()->actions();
    ASSERT_EQ(xt.size(), 17);
    EXPECT_EQ(xt[10]->text(), QStringLiteral("电子称设置"));
    EXPECT_EQ(form.menuBar()->actions().at(1)->menu()->actions().size(), 18);
    EXPECT_EQ(form.menuBar()->actions().at(3)->menu()->actions().size(), 32);
    EXPECT_EQ(form.menuBar()->actions().at(4)->menu()->actions().size(), 3);
}

// A rights token carries its trailing comma. Registering for an unknown item or a separator throws
// invalid_argument. An action registration replaces an earlier window factory, and
// clearRegistrations drops the action.
TEST(CommandTable, RightsTokensAndRegistration)
{
    CommandTable table;
    EXPECT_EQ(table.find(QStringLiteral("CD_CSH"))->rightsToken(), QStringLiteral("110,"));
    EXPECT_EQ(table.find(QStringLiteral("CD_KHLS"))->rightsToken(), QStringLiteral("441,"));
    EXPECT_EQ(table.find(QStringLiteral("CD_DXJF"))->rightsToken(), QStringLiteral("227,"));
    EXPECT_EQ(table.find(QStringLiteral("N6"))->rightsToken(), QStringLiteral("328,"));
    EXPECT_EQ(table.find(QStringLiteral("CD_TC"))->position, 2);
    EXPECT_EQ(table.find(QStringLiteral("nothing")), nullptr);

    EXPECT_THROW(table.registerWindow(QStringLiteral("CD_NONE"), [](QWidget*) { return nullptr; }),
                 std::invalid_argument);
    EXPECT_THROW(table.registerAction(QStringLiteral("N15"), [] {}), std::invalid_argument);

    table.registerWindow(QStringLiteral("CD_YG"), [](QWidget*) { return nullptr; });
    EXPECT_TRUE(bool(table.find(QStringLiteral("CD_YG"))->factory));
    table.registerAction(QStringLiteral("CD_YG"), [] {});
    EXPECT_FALSE(bool(table.find(QStringLiteral("CD_YG"))->factory));
    EXPECT_TRUE(bool(table.find(QStringLiteral("CD_YG"))->action));
    table.clearRegistrations();
    EXPECT_FALSE(bool(table.find(QStringLiteral("CD_YG"))->action));
}

// Links never name separators. Several codes may share one item, as 5001 and 5004 do. An empty
// result means a code names no item, as 9998 and 2105 do.
TEST(CommandTable, EveryNavigatorLinkAndButtonNamesAnItem)
{
    CommandTable table;
    for (int code : navigatorLinkCodes()) {
        const Command* c = table.find(navigatorLinkItem(code));
        ASSERT_NE(c, nullptr) << code;
        EXPECT_FALSE(c->isSeparator()) << code;
    }
    for (const auto& b : shortcutButtons())
        EXPECT_NE(table.find(b.item), nullptr) << b.name.toStdString();
    for (const auto& b : hiddenPanelButtons())
        EXPECT_NE(table.find(b.item), nullptr) << b.name.toStdString();
    EXPECT_EQ(navigatorLinkItem(5001), navigatorLinkItem(5004));
    EXPECT_EQ(navigatorLinkItem(5005), QStringLiteral("CD_SP"));
    EXPECT_EQ(navigatorLinkItem(7006), QStringLiteral("CD_SP"));
    EXPECT_EQ(navigatorLinkItem(9999), QStringLiteral("CD_AZML"));
    EXPECT_TRUE(navigatorLinkItem(9998).isEmpty());
    EXPECT_TRUE(navigatorLinkItem(2105).isEmpty());
}

}  // namespace
}  // namespace lanxu::test
