#include "ui/date_edit.h"

#include "base/date_text.h"
#include "base/operator_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWindow>

namespace lanxu {

namespace {

bool isDateCharacter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

// A key that edits the text of the box, as opposed to one that acts (a hot key, Enter, Tab).
bool isTypingKey(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
        return true;
    default:
        return isDateCharacter(e->text());
    }
}

// A whole date typed: eight digits, or a year, month and two-digit day with separators.
bool isWholeDateForm(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{8}|\\d{4}([-/.])\\d{1,2}\\2\\d{2})$"));
    return form.match(typed).hasMatch();
}

}  // namespace

// Watches the application's events for the box while it shows no date.
class DateEdit::UseWatch : public QObject {
public:
    explicit UseWatch(DateEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return box_->watchUse(watched, event); }

private:
    DateEdit* box_;
};

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate(2000, 1, 1), parent)
{
}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DateEdit::watchForUse);
}

bool DateEdit::showsItsDate() const
{
    const QDate shown = typedDateTime(lineEdit()->text()).date();
    return shown.isValid() && shown == date();
}

void DateEdit::watchForUse()
{
    const bool watch = hasFocus() && !showsItsDate();
    if (watch == !watch_.isNull())
        return;
    if (watch) {
        watch_ = new UseWatch(this);
        qApp->installEventFilter(watch_);
    } else {
        qApp->removeEventFilter(watch_);
        watch_->deleteLater();
        watch_ = nullptr;
    }
}

bool DateEdit::isOwn(QObject* o) const
{
    auto* w = qobject_cast<QWidget*>(o);
    return w && (w == this || isAncestorOf(w));
}

void DateEdit::refuse()
{
    ui().message(NotADateText, QStringLiteral("提示"), MsgIcon::Warning, window());
    setFocus(Qt::OtherFocusReason);
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const bool dateKey = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isDateCharacter(e->text());
    if (!dateKey) {
        typed_.clear();
        QDateEdit::keyPressEvent(e);
        return;
    }
    if (typed_.isEmpty())
        beforeTyping_ = date();
    typed_ += e->text();
    QDateEdit::keyPressEvent(e);
    // Eight digits or a year, month and day with separators: the whole date, not a part of it.
    if (typed_.size() >= 8) {
        const QDate d = typedDateTime(typed_).date();
        if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
            setDate(d);
            setSelectedSection(QDateTimeEdit::DaySection);
            return;
        }
        if (isWholeDateForm(typed_)) {
            // No such day: the date held before is shown again, to be typed over.
            typed_.clear();
            setDate(beforeTyping_);
            lineEdit()->setText(textFromDateTime(dateTime()));
            lineEdit()->selectAll();
            refuse();
            return;
        }
    }
    // A part that may still take another digit ("3" of a day) is shown as typed; it is already the
    // date, so whatever reads the box before the clerk leaves it reads what the box shows.
    const QString shown = lineEdit()->text();
    if (const QDate d = typedDateTime(shown).date(); d.isValid() && d != date() && d >= minimumDate() && d <= maximumDate()) {
        const int cursor = lineEdit()->cursorPosition();
        const QSignalBlocker quiet(lineEdit());
        setDate(d);
        lineEdit()->setText(shown);
        lineEdit()->setCursorPosition(cursor);
    }
    watchForUse();
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    typed_.clear();
    QDateEdit::focusInEvent(e);
}

bool DateEdit::watchUse(QObject* watched, QEvent* event)
{
    // The box shows no date: nothing may act on the date it holds.
    if (!hasFocus() || showsItsDate()) {
        watchForUse();
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The box takes the key, so that no hot key acts; its press is refused below.
        if (isOwn(watched) && !isTypingKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (isOwn(watched) && !isTypingKey(static_cast<QKeyEvent*>(event))) {
            refuse();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click reaches the window before its control: refused there, before the click gives
        // the focus to whatever takes it by click (a child window's frame), which would put the
        // date held back into the box without a word.
        if (auto* handle = qobject_cast<QWindow*>(watched); handle && handle == window()->windowHandle()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (QWidget* hit = window()->childAt(window()->mapFromGlobal(at)); !hit || !isOwn(hit)) {
                refuse();
                return true;
            }
            return false;
        }
        if (auto* w = qobject_cast<QWidget*>(watched); w && !isOwn(w) && w->window() == window()) {
            refuse();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool handled = QDateEdit::eventFilter(watched, event);
        // The click put the cursor into a part of the date: that part is what the digits replace.
        typed_.clear();
        if (!lineEdit()->hasSelectedText() && currentSection() != QDateTimeEdit::NoSection)
            setSelectedSection(currentSection());
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace lanxu
