#pragma once
// The command table of the main window: every entry of the five main menus with its position
// (separators count), item name, caption and what it does. It drives the menus, the menu rights,
// the shortcut buttons, the navigator links and every "click a menu item" from code.
//
// Core fills in the menu entries; the program registers the windows of the other subsystems:
//
//     commands().registerWindow(QStringLiteral("CD_YG"), [](QWidget* owner) { return new TBM_YG(owner); });
//     commands().registerAction(QStringLiteral("CD_ZTBF"), [] { backupCommand(); });
//
// A window factory is called once per window instance (the main window keeps the instance and
// shows it again on later commands); an action runs every time.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace lanxu {

// Creates the window of a command; 'owner' is the main window.
using WindowFactory = std::function<QWidget*(QWidget* owner)>;
// Runs a command that opens no window of its own.
using CommandAction = std::function<void()>;

struct Command {
    int menu = 0;        // 1..5
    int position = 0;    // from 0 within the menu, separators included
    QString item;        // objectName of the menu entry, "CD_XSD"
    QString caption;     // "销售出库单"; "-" for a separator
    QString windowClass; // class of the window it opens, when it opens one ("Txsd")
    WindowFactory factory;
    CommandAction action;

    bool isSeparator() const { return caption == QLatin1String("-"); }
    // The rights token of the entry: menu, position + 10, "," ("313,").
    QString rightsToken() const;
};

struct MenuHeading {
    int menu;
    QString name;     // objectName of the menu ("xt")
    QString caption;  // "系统维护"
};

class CommandTable {
public:
    // A table with the entries of the five menus and no windows or actions registered.
    CommandTable();

    static const std::vector<MenuHeading>& menus();

    const std::vector<Command>& entries() const { return entries_; }
    // The entries of one menu in their order.
    std::vector<const Command*> menuEntries(int menu) const;
    // The entry of an item name, or nullptr.
    const Command* find(const QString& item) const;

    // Registers the window that an item opens; throws std::invalid_argument for an unknown item
    // or a separator. A later registration replaces an earlier one.
    void registerWindow(const QString& item, WindowFactory factory);
    // Registers an action for an item (replaces a window registered for it).
    void registerAction(const QString& item, CommandAction action);
    // Forgets every registered window and action.
    void clearRegistrations();

    // Asked when the main window is about to close; false keeps it open. None: it closes.
    void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }
    const std::function<bool()>& closeQuery() const { return closeQuery_; }

private:
    Command* findMutable(const QString& item);

    std::vector<Command> entries_;
    QHash<QString, int> index_;
    std::function<bool()> closeQuery_;
};

// The program's command table, filled by the program before the main window is created.
CommandTable& commands();

// The shortcut buttons of the main window and the items they click.
struct ShortcutButton {
    QString name;     // "SpeedButton3"
    QString caption;  // "销售"
    QString item;     // "CD_XSD"
};
const std::vector<ShortcutButton>& shortcutButtons();

// The hidden buttons of Panel1 that click a menu item (BitBtn7 and BitBtn8 do not).
const std::vector<ShortcutButton>& hiddenPanelButtons();

// Navigator link codes: the item a code clicks, or an empty text for an unknown code.
// 9998 (close the navigator) is not an item and gives an empty text too.
QString navigatorLinkItem(int code);
// Every code that clicks an item, in ascending order.
QList<int> navigatorLinkCodes();
inline constexpr int NavigatorCloseCode = 9998;

}  // namespace lanxu
