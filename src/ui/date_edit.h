#pragma once
// The date box of every window (report ranges, document headers, the cash documents, the quick
// add member's joining date): one rule for how a clerk types into it. A click selects the part
// of the date clicked, so the digits typed next replace that part (the day of "2025-12-01"
// clicked and "03" typed gives "2025-12-03"). A whole date typed in a form a date text takes
// ("2025-12-03", "2025/12/3", "20251203") is the date, wherever the typing started.

#include <QDateEdit>

namespace lanxu {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The digits and separators typed since the last click, focus or other key.
    QString typed_;
};

}  // namespace lanxu
