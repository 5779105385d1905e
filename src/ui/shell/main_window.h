#pragma once
// The main window: menus, shortcut buttons, tabs of the open child windows, the picture area
// that holds them, the status bar with the clock, and the navigator opened after the login.

#include "ui/shell/commands.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;

namespace lanxu {

class PictureArea;
class TFORM_Navigator;
class Tform1;

// The steps of the start-up around the login.
struct MainWindowStart {
    // Before and during the login: the edition title, then the login dialog with the main
    // window as owner; false when it was cancelled. None: nobody logs in.
    std::function<bool(Tform1& form)> login;
    // After a successful login: caption, status panels, company picture and name, display
    // formats (widgets Label1, Image2, StatusBar1, Pc).
    std::function<void(Tform1& form)> afterLogin;
};

// The program's start: the login dialog and the set-up after it.
MainWindowStart standardStart();

class Tform1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Tform1(MainWindowStart start = standardStart(), CommandTable& table = commands(), QWidget* parent = nullptr);
    ~Tform1() override;

    // False when the login was cancelled: the program ends without showing the window.
    bool loginAccepted() const { return loginAccepted_; }

    CommandTable& commandTable() { return table_; }
    // The menu entry of an item (separators included), or nullptr.
    QAction* menuItem(const QString& item) const;
    // Clicks a menu item from code: nothing (false) while the item is disabled or unknown.
    bool clickItem(const QString& item);
    // The open window of an item (or "TFORM_Navigator"), or nullptr.
    QWidget* openWindow(const QString& key) const;
    TFORM_Navigator* navigator() const;

    // The picture behind the child windows, and the MDI area that holds them.
    QLabel* Image2() const;
    PictureArea* mdiArea() const { return mdi_; }
    QTabWidget* Pc() const { return Pc_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Image1() const { return Image1_; }
    QStatusBar* StatusBar1() const;
    // The five panels of StatusBar1.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

    // Shows a window: a child window is put into the picture area with its tab on first use;
    // a hidden or minimised one is shown again and brought to the front.
    void showWindow(QWidget* window);
    // The child window the operator sees in front (the navigator too), or nullptr.
    QWidget* shownWindow() const;

public slots:
    // Menu rights of the logged-in operator: reloads the employee row and enables each entry.
    void SetupQX();
    void BitBtn4Click();
    void BitBtn8Click();
    // The operator chose a tab.
    void PcChange(int index);
    void Timer1Timer();
    void Timer2Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildPanels();
    void buildStatusBar();
    void installBuiltins();
    void invoke(const QString& item);
    void openCommandWindow(const Command& c);
    void showWindow(QWidget* window, bool inFront);
    void openNavigator(bool inFront);
    // Highlights the tab of the window shown in front ("主窗口" for the navigator or none) and
    // gives that window the keys.
    void followShownWindow();
    void FormShow();
    void hideChildWindows();

    CommandTable& table_;
    bool loginAccepted_ = true;
    bool shown_ = false;
    bool selectingTabs_ = true;

    QHash<QString, QAction*> items_;
    QHash<QString, CommandAction> builtins_;
    QHash<QString, QPointer<QWidget>> windows_;

    QTabWidget* Pc_ = nullptr;
    PictureArea* mdi_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Image1_ = nullptr;
    QList<QLabel*> panels_;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

// The program's main window while it exists (form1), else nullptr.
Tform1* form1();
// Clicks a menu item of the main window; false when there is none or the item is disabled.
bool clickMenuItem(const QString& item);
// Closes every child window of the main window but the navigator, each as its close box would
// (a window may ask to save first); false when one stayed open. True without a main window.
bool closeChildWindows();

}  // namespace lanxu
