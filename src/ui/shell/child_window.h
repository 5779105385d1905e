#pragma once
// Child windows of the main window: one MDI sub-window each, with a tab in the page control.
//
// A business window derives from ChildWindow and is registered in the command table; the main
// window creates it on the first command, puts it into its MDI area, adds its tab and shows it
// again on later commands. Closing the window removes its tab and frees it.
//
//     class Txsd : public lanxu::ChildWindow {
//     public:
//         explicit Txsd(QWidget* owner)
//             : ChildWindow(owner, QStringLiteral("Txsd"), QStringLiteral("销售出库单"))
//         {
//             ...
//             lanxu::PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
//         }
//     };
//
// A window that is not a ChildWindow (a stay-on-top tool window) is shown as a window of its
// own and reused; such windows hide themselves on close instead of being freed.

#include <QPointer>
#include <QString>
#include <QWidget>

class QTabWidget;

namespace lanxu {

// The hint of the navigation window; the tab "主窗口" hides every child window but it.
inline const QString NavigatorHint = QStringLiteral("导航窗");

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    // 'name' is the window's objectName (its class name, "Txsd"), 'caption' its title and the
    // caption of its tab. The window frees itself when closed.
    ChildWindow(QWidget* owner, const QString& name, const QString& caption, bool withTab = true);
    // Cuts the children's signals to the window before they are destroyed: a focused box would
    // otherwise report editingFinished to a window whose members are already gone.
    ~ChildWindow() override;

    bool hasTab() const { return withTab_; }

    // The sub-window that holds this window in the main window, or the window itself.
    QWidget* frame();

    // Called once the main window has put the window into its MDI area (or, without a main
    // window, before the first show). The default applies a pending PlaceChildForm.
    virtual void placeInFrame();

protected:
    bool event(QEvent* e) override;
    // Puts the frame at (0, 0) with the size 'designed', grown where the controls need more room
    // with this screen's fonts, so that no label or box opens squeezed.
    void placeAtOpeningSize(QSize designed);

private:
    bool withTab_;
};

// The hint of a window (property "hint"); empty when none.
QString windowHint(const QWidget* form);
void setWindowHint(QWidget* form, const QString& hint);

// The frame of a form: the MDI sub-window that holds it, or the form itself.
QWidget* frameOf(QWidget* form);

// The main window's page control of window tabs; nullptr while there is none, and again once
// that page control is gone.
QPointer<QTabWidget>& TabPages();

// Adds a tab for the form to TabPages (the main window's page control): named "ts_" + the form's
// objectName, captioned with its title. A form has at most one tab.
void AddFormTab(QWidget* form);
// Removes the form's tab; nothing when it has none.
void RemoveFormTab(QWidget* form);
// The tab index of the form in 'tabs', or -1.
int formTabIndex(QTabWidget* tabs, const QWidget* form);
// The form that a tab stands for (nullptr for "主窗口" or a closed form).
QWidget* tabForm(QTabWidget* tabs, int index);

// Places a child window: Border "N" removes the caption bar; Mode "F" puts it at 0,0 with the
// size ClientAreaWidth x ClientAreaHeight, "LT" moves it to 0,0 keeping its size; other values
// change nothing. Called before the window is in the MDI area, the request is kept and applied
// when it is put there.
void PlaceChildForm(QWidget* form, const QString& mode, const QString& border);

}  // namespace lanxu
