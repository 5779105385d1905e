/*
 * Implements the child windows hosted by the main window, their entries in the shared tab widget,
 * and the placement requests made with PlaceChildForm. Hint and placement requests live on the
 * form as dynamic properties, so a request made before the form sits in an MDI sub-window survives
 * until placeInFrame applies it. Each tab page is a FormTabPage that only remembers its form, so a
 * form's tab is found by scanning the pages. Tabs are added with AddFormTab and removed when the
 * ChildWindow accepts a close or when the form object is destroyed. Signals of the tab widget are
 * blocked while pages come and go.
 */
#include "ui/shell/child_window.h"

#include "session/app_context.h"
#include "ui/child_signals.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTabWidget>

namespace lanxu {

namespace {

// Names of the dynamic properties kept on each form; the two placement properties let placeInFrame
// re-run a PlaceChildForm request later.
const char* const HintProperty = "hint";
const char* const PlaceModeProperty = "placeMode";
const char* const PlaceBorderProperty = "placeBorder";

// The page of a form's tab: remembers the form it stands for.
class FormTabPage : public QWidget {
public:
    explicit FormTabPage(QWidget* form) : form_(form) {}
    QWidget* form() const { return form_; }

private:
    // A QPointer, so form() returns nullptr once the form is deleted, and tabForm passes that
    // nullptr on.
    QPointer<QWidget> form_;
};

QTabWidget* tabPages()
{
    return TabPages();
}

void applyPlacement(QWidget* form)
{
    const QString mode = form->property(PlaceModeProperty).toString();
    const QString border = form->property(PlaceBorderProperty).toString();
    QWidget* frame = frameOf(form);
    if (border == QLatin1String("N")) {
        const bool visible = frame->isVisible();
        // Changing window flags hides a widget that is shown, so visibility is read first and the
        // frame is shown again afterwards.
        frame->setWindowFlags(frame->windowFlags() | Qt::FramelessWindowHint);
        if (visible)
            frame->show();
    }
    const LoginState& login = app().login();
    if (mode == QLatin1String("F")) {
        // Mode "F" with a zero or negative client area leaves the geometry unchanged.
        if (login.ClientAreaWidth > 0 && login.ClientAreaHeight > 0)
            frame->setGeometry(0, 0, login.ClientAreaWidth, login.ClientAreaHeight);
    } else if (mode == QLatin1String("LT")) {
        frame->move(0, 0);
    }
}

}  // namespace

ChildWindow::ChildWindow(QWidget* owner, const QString& name, const QString& caption, bool withTab)
    : QWidget(owner, Qt::Window), withTab_(withTab)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

ChildWindow::~ChildWindow()
{
    disconnectChildren(this);
}

QWidget* ChildWindow::frame()
{
    return frameOf(this);
}

void ChildWindow::placeInFrame()
{
    // The property is valid only after PlaceChildForm has stored a mode, even an empty one;
    // otherwise nothing is placed.
    if (property(PlaceModeProperty).isValid())
        applyPlacement(this);
}

void ChildWindow::placeAtOpeningSize(QSize designed)
{
    // Polishing first makes sizeHint reflect the style and fonts; expandedTo takes the larger
    // value per side, so a designed 800x600 with a hint of 850x560 opens at 850x600.
    ensurePolished();
    QWidget* f = frame();
    f->setGeometry(QRect(QPoint(0, 0), designed.expandedTo(f->sizeHint())));
}

bool ChildWindow::event(QEvent* e)
{
    const bool handled = QWidget::event(e);
    // The tab goes only after the base handler accepted the close; an ignored close keeps both the
    // window and its tab.
    if (e->type() == QEvent::Close && e->isAccepted())
        RemoveFormTab(this);
    return handled;
}

QString windowHint(const QWidget* form)
{
    return form ? form->property(HintProperty).toString() : QString();
}

void setWindowHint(QWidget* form, const QString& hint)
{
    form->setProperty(HintProperty, hint);
}

QWidget* frameOf(QWidget* form)
{
    if (!form)
        return nullptr;
    // A sub-window counts only when it holds the form directly; any other parent yields the form
    // itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->widget() == form)
        return sub;
    return form;
}

int formTabIndex(QTabWidget* tabs, const QWidget* form)
{
    if (!tabs || !form)
        return -1;
    // Pages that are not FormTabPage (the main page) are skipped; a null tab widget or form gives
    // -1.
    for (int i = tabs->count() - 1; i >= 0; --i) {
        auto* page = dynamic_cast<FormTabPage*>(tabs->widget(i));
        if (page && page->form() == form)
            return i;
    }
    return -1;
}

QWidget* tabForm(QTabWidget* tabs, int index)
{
    if (!tabs)
        return nullptr;
    auto* page = dynamic_cast<FormTabPage*>(tabs->widget(index));
    return page ? page->form() : nullptr;
}

void AddFormTab(QWidget* form)
{
    QTabWidget* tabs = tabPages();
    if (!tabs || !form || formTabIndex(tabs, form) >= 0)
        return;
    auto* page = new FormTabPage(form);
    page->setObjectName(QStringLiteral("ts_") + form->objectName());
    {
        // Blocking keeps listeners of the tab widget, such as currentChanged, from reacting to the
        // page while it is added.
        QSignalBlocker quiet(tabs);
        tabs->addTab(page, form->windowTitle());
    }
    QPointer<QTabWidget> guard(tabs);
    // The page is the context object, so both connections end with the page; the guard covers a
    // tab widget deleted before the form.
    QObject::connect(form, &QWidget::windowTitleChanged, page, [guard, page](const QString& title) {
        if (guard)
            guard->setTabText(guard->indexOf(page), title);
    });
    // A form freed without closing (or by its owner) takes its tab with it.
    QObject::connect(form, &QObject::destroyed, page, [guard, page] {
        const QSignalBlocker quiet(guard.data());
        delete page;
    });
}

void RemoveFormTab(QWidget* form)
{
    QTabWidget* tabs = tabPages();
    const int index = formTabIndex(tabs, form);
    if (index < 0)
        return;
    // Deleting the page widget takes its tab out of the widget; signals stay blocked meanwhile.
    const QSignalBlocker quiet(tabs);
    delete tabs->widget(index);
}

void PlaceChildForm(QWidget* form, const QString& mode, const QString& border)
{
    if (!form)
        return;
    form->setProperty(PlaceModeProperty, mode);
    form->setProperty(PlaceBorderProperty, border);
    applyPlacement(form);
}

QPointer<QTabWidget>& TabPages()
{
    static QPointer<QTabWidget> pages;
    return pages;
}

}  // namespace lanxu
