#pragma once
// A box for a date that may be left empty (a birthday). The clerk types the date in any form a
// grid cell takes ("19900512", "1990-05-12", "1990/5/12"), picks it from the calendar of the
// button at the box's right end (Alt+Down opens it too), or empties the box (Delete empties it
// at once). It starts empty. A text that is no date is kept as typed until checkDate() refuses it.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

namespace lanxu {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date in the box; null while it is empty or its text is no date.
    QDate date() const;
    // Shows the date ("yyyy-MM-dd"); a null date empties the box.
    void setDate(const QDate& date);
    // True when the box is empty or holds a date. Otherwise the clerk is told (NotADateText), the
    // box takes the focus with its text selected, and the result is false.
    bool checkDate();

    // The calendar: it opens on the month of the date in the box, else on today's month.
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }
    QToolButton* calendarButton() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void picked(const QDate& date);

    QToolButton* button_;
    QWidget* popup_;
    QCalendarWidget* calendar_;
};

}  // namespace lanxu
