/*
 * Supplies the Qt side of the operator interface: message boxes, questions, file, directory and
 * text dialogs, the clock, and starting a program or opening a path with the desktop. Each dialog
 * it opens passes through placeAboveProgramWindows before exec, which gives it the stay-on-top
 * hint while another visible top-level window has that hint. installQtOperatorUi registers one
 * static QtOperatorUi as the default and, once a QApplication exists, installs an application-wide
 * filter that does the same for every modal window shown, working on its native window. Messages,
 * questions and errors hold a GivesKeysBack for the life of the box, so the raising window is
 * reactivated once the box is gone.
 */
#include "ui/qt_operator_ui.h"

#include "base/operator_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <algorithm>

namespace lanxu {

// Scans every top-level widget, hidden ones included, and one visible match is enough; the caller
// passes its own dialog as except so that a hint the dialog already carries does not count.
bool stayOnTopWindowShown(const QWidget* except)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget* w) {
        return w != except && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// Must run before the dialog is shown: setWindowFlag on a window hides it and recreates its native
// window. While no stay-on-top window is visible the flags are left as they are, so the dialog
// keeps the ordinary stacking.
void placeAboveProgramWindows(QWidget& dialog)
{
    if (stayOnTopWindowShown(&dialog))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

namespace {

// Puts a modal window that is being shown above the stay-on-top windows shown, or back among
// the ordinary ones when none is: on its native window, before it is mapped, so the widget is
// not made again.
class ModalWindowsAbove final : public QObject {
protected:
    // Always returns false, so the Show event still reaches the widget; the filter only adjusts
    // flags.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Only top-level modal widgets that already own a native window are touched; every other
        // widget passes unchanged.
        QWindow* native = w->isWindow() && w->isModal() ? w->windowHandle() : nullptr;
        if (!native)
            return false;
        Qt::WindowFlags flags = native->flags();
        // The hint stays on when the widget asked for it itself and is turned on while another
        // stay-on-top window is visible; otherwise it is cleared, so a modal window raised on an
        // earlier show goes back among the ordinary windows.
        flags.setFlag(Qt::WindowStaysOnTopHint,
                      w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || stayOnTopWindowShown(w));
        // Writing only on a difference avoids a native flag update on every show.
        if (flags != native->flags())
            native->setFlags(flags);
        return false;
    }
};

// The window that raised a message or question has the keys again when it closes (a tool window
// that stays on top would otherwise leave them to the main window).
class GivesKeysBack {
public:
    // The parent's top-level window is used only while it is visible; otherwise whatever window is
    // active now, which may be null.
    explicit GivesKeysBack(QWidget* parent)
        : window_(parent && parent->window()->isVisible() ? parent->window() : QApplication::activeWindow())
    {
    }
    // The QPointer reads null when the window was deleted while the box ran; a hidden window or
    // one that is already active is left alone.
    ~GivesKeysBack()
    {
        if (window_ && window_->isVisible() && QApplication::activeWindow() != window_)
            window_->activateWindow();
    }
    GivesKeysBack(const GivesKeysBack&) = delete;
    GivesKeysBack& operator=(const GivesKeysBack&) = delete;

private:
    QPointer<QWidget> window_;
};

// MsgIcon::None falls through to NoIcon.
QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// An unlisted value gives NoButton, which matches no button of the box.
QMessageBox::StandardButton toQt(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

// The dialog is built on the stack rather than through the static helpers, so
// placeAboveProgramWindows can set its flags before exec. A cancelled dialog gives an empty
// string; an accepted one its first selected path, or empty when the list is empty.
QString fileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                   QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    placeAboveProgramWindows(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

class QtOperatorUi final : public OperatorUi {
public:
    void message(const QString& text, const QString& caption, MsgIcon icon, QWidget* parent) override
    {
        // Constructed before the box, so it is destroyed after it and reactivates the window only
        // once the box is gone.
        const GivesKeysBack keysBack(parent);
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
        placeAboveProgramWindows(box);
        box.exec();
    }

    Answer ask(const QString& text, const QString& caption, MsgIcon icon, Buttons buttons,
               Answer defaultAnswer, QWidget* parent) override
    {
        QMessageBox::StandardButtons set;
        switch (buttons) {
        case Buttons::Ok: set = QMessageBox::Ok; break;
        case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
        }
        const GivesKeysBack keysBack(parent);
        QMessageBox box(toQt(icon), caption, text, set, parent);
        box.setDefaultButton(toQt(defaultAnswer));
        placeAboveProgramWindows(box);
        // Any result other than Yes, No or Ok, Cancel included, is reported as Answer::Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
        }
    }

    void showError(const QString& text, QWidget* parent) override
    {
        const GivesKeysBack keysBack(parent);
        // The caption is always the application name.
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        placeAboveProgramWindows(box);
        box.exec();
    }

    QString openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent) override
    {
        // Only an existing file can be accepted.
        return fileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    }

    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter,
                         QWidget* parent) override
    {
        // The suggested name goes in as the dialog's starting path; any name may be typed.
        return fileDialog(parent, caption, suggested, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }

    QString existingDirectory(const QString& caption, const QString& dir, QWidget* parent) override
    {
        QFileDialog dialog(parent, caption, dir);
        dialog.setFileMode(QFileDialog::Directory);
        // ShowDirsOnly hides the files; a cancel again gives an empty string.
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        placeAboveProgramWindows(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    }

    std::optional<QString> inputText(const QString& caption, const QString& prompt, bool secret,
                                     QWidget* parent, const QString& initial) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        // With secret set, the typed text is masked.
        dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setTextValue(initial);
        placeAboveProgramWindows(dialog);
        // A cancel gives nullopt, which a caller can tell apart from an accepted empty text.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QDate today() override { return QDate::currentDate(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }

    bool startProgram(const QString& program, const QStringList& args, const QString& workingDir) override
    {
        // The result only tells whether the program started; the process is not waited for.
        return QProcess::startDetached(program, args, workingDir);
    }

    bool openWithDesktop(const QString& path) override
    {
        // The path becomes a local file URL, so the desktop opens it with its handler for that
        // file.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

}  // namespace

// The static instance lives until exit, so the pointer handed to setDefaultUi stays valid and a
// repeated call registers the same object. The filter is installed at most once and only when qApp
// exists; a call before the QApplication sets the default without a filter, and a later call can
// still install it.
void installQtOperatorUi()
{
    static QtOperatorUi instance;
    setDefaultUi(&instance);
    static ModalWindowsAbove modalWindowsAbove;
    static bool filtering = false;
    if (!filtering && qApp) {
        filtering = true;
        qApp->installEventFilter(&modalWindowsAbove);
    }
}

}  // namespace lanxu
