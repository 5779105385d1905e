#pragma once
// The date box of every window (report ranges, document headers, the cash documents, the quick
// add member's joining date): one rule for how a clerk types into it. A click selects the part
// of the date clicked, so the digits typed next replace that part (the day of "2025-12-01"
// clicked and "03" typed gives "2025-12-03"). A whole date typed in a form a date text takes
// ("2025-12-03", "2025/12/3", "20251203") is the date, wherever the typing started.
//
// The date the box holds is always the date it shows. While it shows a text that is no date (a
// year cut short, "24-04-07"), the box keeps the focus: a key other than typing (a hot key, a
// function key, Enter, Tab) or a click elsewhere in its window is refused with NotADateText. A
// whole date typed that does not exist ("20250231") is refused at once and the box shows again
// the date it held before.

#include <QDate>
#include <QDateEdit>
#include <QPointer>

namespace lanxu {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent);

    // True when the text shown is the date held.
    bool showsItsDate() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The application's events are watched while the box has the focus and shows no date.
    void watchForUse();
    bool watchUse(QObject* watched, QEvent* event);
    bool isOwn(QObject* o) const;
    // Tells the clerk and keeps the focus in the box.
    void refuse();

    // The digits and separators typed since the last click, focus or other key.
    QString typed_;
    // The date held when that typing began.
    QDate beforeTyping_;
    class UseWatch;
    QPointer<UseWatch> watch_;
};

}  // namespace lanxu
