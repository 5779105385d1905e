/*
 * Builds a line edit for a date that may be left empty, with a calendar button drawn inside its
 * right end and a popup calendar. The box's text is its only state. date() parses that text on
 * each call, so setDate, a pick from the calendar and the reformatting on focus-out all work by
 * rewriting the text. Callers use checkDate as the gate before they read the date.
 */
#include "ui/date_box.h"

#include "base/date_text.h"
#include "base/operator_ui.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu {

DateBox::DateBox(QWidget* parent)
    : QLineEdit(parent), button_(new QToolButton(this)), popup_(new QWidget(this, Qt::Popup)),
      calendar_(new QCalendarWidget(popup_))
{
    setMaxLength(20);
    button_->setObjectName(QStringLiteral("calendarButton"));
    button_->setText(QStringLiteral("▼"));
    // The button never takes the focus, so a click on it leaves the focus and the cursor in the
    // box.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    connect(button_, &QToolButton::clicked, this, &DateBox::showCalendar);

    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setGridVisible(true);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateBox::picked);
    connect(calendar_, &QCalendarWidget::activated, this, &DateBox::picked);
}

QDate DateBox::date() const
{
    return typedDateTime(text()).date();
}

void DateBox::setDate(const QDate& date)
{
    setText(date.isValid() ? dateText(date) : QString());
}

bool DateBox::checkDate()
{
    if (text().trimmed().isEmpty() || date().isValid())
        return true;
    ui().message(NotADateText, QStringLiteral("提示"), MsgIcon::Warning, window());
    setFocus();
    selectAll();
    return false;
}

void DateBox::showCalendar()
{
    const QDate shown = date().isValid() ? date() : ui().today();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    popup_->adjustSize();
    // The popup is a top-level window, so it is placed in screen coordinates, just below the box's
    // bottom-left corner.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void DateBox::picked(const QDate& date)
{
    popup_->hide();
    setDate(date);
    setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* e)
{
    // Delete with no modifier empties the whole box instead of removing one character.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        clear();
        return;
    }
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DateBox::focusOutEvent(QFocusEvent* e)
{
    // A date typed in another form is shown as the box shows dates.
    if (const QDate d = date(); d.isValid() && text() != dateText(d))
        setDate(d);
    QLineEdit::focusOutEvent(e);
}

void DateBox::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    // The button is a square as tall as the box and at least 18 pixels wide. The right text margin
    // keeps typed text from running under it. For example, a box 200 wide and 24 high puts a
    // 24-pixel button at x = 176.
    const int w = std::max(18, height());
    button_->setGeometry(width() - w, 0, w, height());
    setTextMargins(0, 0, w, 0);
}

}  // namespace lanxu
