#include "ui/date_edit.h"

#include "base/date_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace lanxu {

namespace {

bool isDateCharacter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate(2000, 1, 1), parent)
{
}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lineEdit()->installEventFilter(this);
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const bool dateKey = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isDateCharacter(e->text());
    if (!dateKey) {
        typed_.clear();
        QDateEdit::keyPressEvent(e);
        return;
    }
    typed_ += e->text();
    QDateEdit::keyPressEvent(e);
    // Eight digits or a year, month and day with separators: the whole date, not a part of it.
    if (typed_.size() >= 8) {
        if (const QDate d = typedDateTime(typed_).date(); d.isValid() && d >= minimumDate() && d <= maximumDate()) {
            setDate(d);
            setSelectedSection(QDateTimeEdit::DaySection);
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
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    typed_.clear();
    QDateEdit::focusInEvent(e);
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
