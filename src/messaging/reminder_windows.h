#pragma once
// The reminder tool windows: "生日提醒" (TSRTX) lists the members of the operator's warehouse
// whose birthday falls in the next days and starts the automatic birthday greetings;
// "客户流失提醒" (TXFTX) lists the members whose last purchase lies before a span of days.
// Both stay on top, are centred, and hide when closed (the command table keeps them).

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace lanxu::db {
class Database;
class RecordSet;
class RecordSetModel;
}  // namespace lanxu::db

namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::messaging {

class TDX_QF;

// Reads a days box: a whole number from 1 to 'max', else the box is reset to "1" with the
// messages of the reminders. True when the text was accepted as it stands.
bool checkDaysBox(QLineEdit* box, int max);

class ReminderWindow : public QWidget {
    Q_OBJECT
public:
    db::RecordSet* members() const { return members_; }

    // "查询[&H]".
    virtual void SpeedButton1Click() = 0;

protected:
    ReminderWindow(QWidget* owner, db::Database& db, const QString& name, const QString& caption,
                   const QString& daysText);
    void showEvent(QShowEvent* e) override;

    db::Database& db_;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    db::RecordSet* members_ = nullptr;
    db::RecordSetModel* model_ = nullptr;
    QHBoxLayout* panel_ = nullptr;
    bool centred_ = false;
};

class TSRTX : public ReminderWindow {
    Q_OBJECT
public:
    // 'openMessaging' opens (or finds) the messaging window for the greetings.
    TSRTX(QWidget* owner, db::Database& db, std::function<TDX_QF*()> openMessaging);

    void SpeedButton1Click() override;
    // "自动短信", also run when the window closes: greets once a day the members whose birthday
    // is [dxqf] T_SRTS days ahead, when [dxqf] T_ZD is "T".
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Edit1Change();

    std::function<TDX_QF*()> openMessaging_;
    QPushButton* Button1 = nullptr;
    bool checking_ = false;
};

class TXFTX : public ReminderWindow {
    Q_OBJECT
public:
    TXFTX(QWidget* owner, db::Database& db);

    void SpeedButton1Click() override;

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace lanxu::messaging
