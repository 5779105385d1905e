// The messaging menu items open their windows; the birthday reminder opens at login.

#include "app/messaging_commands.h"
#include "db/recordset.h"
#include "messaging/reminder_windows.h"
#include "ui/shell/main_window_fixture.h"

#include <QLineEdit>

namespace lanxu::test {
namespace {

class MessagingCommandsTest : public MainWindowFixture {};

TEST_F(MessagingCommandsTest, EachItemOpensItsWindow)
{
    registerMessagingWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    const struct {
        const char* item;
        const char* window;
        const char* caption;
    } items[] = {
        {"CD_DXQF", "TDX_QF", "短信群发"},
        {"CD_SRTX", "TSRTX", "生日提醒"},
        {"CD_KHLS", "TXFTX", "客户流失提醒"},
    };
    // Each entry pairs a menu item with its window's object name and the caption that window must
    // show.
    for (const auto& i : items) {
        QWidget* w = openItemWindow(form, i.item, i.window);
        ASSERT_NE(w, nullptr) << i.item;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(i.caption));
        EXPECT_TRUE(w->isVisible());
    }
    // The reminders hide on close and come back as they were.
    QWidget* churn = form.openWindow(QStringLiteral("CD_KHLS"));
    churn->close();
    // Posted deletes are run first, so a closed reminder that had been deleted could not pass the
    // checks below.
    flushDeletes();
    EXPECT_FALSE(churn->isVisible());
    ASSERT_TRUE(form.clickItem(QStringLiteral("CD_KHLS")));
    // Clicking the item again must bring back the very same widget, not a new one.
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_KHLS")), churn);
    EXPECT_TRUE(churn->isVisible());
}

TEST_F(MessagingCommandsTest, TheBirthdayReminderOpensAtLoginWhenTicked)
{
    registerMessagingWindows(table_);
    // With today fixed at 2024-03-15, the 1990-03-20 birthdays below fall 5 days ahead.
    ui_.fixedToday = QDate(2024, 3, 15);
    // An operator without a default warehouse sees the members without one; a birthday in 5 days.
    const QString own = QStringLiteral("");
    ctx_.db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, CKBM, SR) VALUES ('m1', 'm1', ?, ?)"),
                      {own, QDateTime(QDate(1990, 3, 20), QTime(0, 0))});
    // m2's warehouse differs from m1's, so m2 is the member expected to be left out of the list.
    ctx_.db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, CKBM, SR) VALUES ('m2', 'm2', ?, ?)"),
                      {own + QStringLiteral("x"), QDateTime(QDate(1990, 3, 20), QTime(0, 0))});
    // The flag is written before openForm because the reminder is opened during login.
    settings::writeFlag(settings::dl::srtx, true);
    Tform1& form = openForm(QStringLiteral("000"));
    auto* reminder = qobject_cast<messaging::TSRTX*>(form.openWindow(QStringLiteral("CD_SRTX")));
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible());
    EXPECT_EQ(reminder->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("30"));
    EXPECT_EQ(reminder->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("1"));
    // Only m1 is listed.
    EXPECT_EQ(reminder->members()->rowCount(), 1);
    // The login that opens the reminder shows no message to the clerk.
    EXPECT_TRUE(ui_.texts().isEmpty());
}

TEST_F(MessagingCommandsTest, NoReminderWhenNotTicked)
{
    registerMessagingWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    // With the flag left as the fixture has it, no reminder window exists after login, so
    // openWindow finds none.
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_SRTX")), nullptr);
}

}  // namespace
}  // namespace lanxu::test
