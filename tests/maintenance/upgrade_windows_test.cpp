// The upgrade and initialisation windows through their controls.

#include "maintenance/upgrade_windows.h"
#include "ui/shell/main_window_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace lanxu::test {
namespace {

// Adds two lookups to the main-window fixture: a child control found by its object name, and the
// row count of a table read through the fixture's database.
class UpgradeWindowsTest : public MainWindowFixture {
protected:
    template <typename T>
    static T* control(QWidget& w, const char* name)
    {
        // Searches every descendant of w, not only direct children. A missing control is recorded
        // as a failure that names it, and null is then returned, so a caller that goes on must
        // check the pointer first.
        auto* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    int rows(const char* table)
    {
        // The table name is spliced into the SQL text, so only the fixed names the tests pass
        // belong here.
        return ctx_.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
};

TEST_F(UpgradeWindowsTest, UpgradeShowsItsPanelOnCtrlF12AndMarksTheStepsOfARun)
{
    Tform1& form = openForm(QStringLiteral("000"));
    maintenance::Tup up(&form);
    up.show();
    EXPECT_EQ(up.windowTitle(), QStringLiteral("账套升级"));
    EXPECT_TRUE(up.windowFlags() & Qt::WindowStaysOnTopHint);
    // Before the hot key the window opens at its short height, with the step memo hidden.
    EXPECT_EQ(up.height(), maintenance::Tup::ShortHeight);
    auto* Memo1 = control<QPlainTextEdit>(up, "Memo1");
    auto* marks = control<QListWidget>(up, "CheckListBox1");
    ASSERT_TRUE(Memo1 && marks);
    EXPECT_FALSE(Memo1->isVisible());

    // Ctrl+F12 reveals the memo and grows the window from ShortHeight to FullHeight.
    QTest::keyClick(&up, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(Memo1->isVisible());
    EXPECT_EQ(up.height(), maintenance::Tup::FullHeight);
    // The list is for reading: typing changes nothing.
    const QString steps = Memo1->toPlainText();
    // Typing SQL into the memo must leave its text exactly as it was.
    QTest::keyClicks(Memo1, "DROP TABLE BM_KH");
    EXPECT_EQ(Memo1->toPlainText(), steps);

    // Removing the TXM row gives the upgrade something to restore; after the run exactly one such
    // row must exist again.
    ctx_.db().execute("DELETE FROM GG_DJ WHERE DM = 'TXM'");
    control<QPushButton>(up, "BitBtn3")->click();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("帐套升级成功！")});
    // Each step of the run is a list item, and after a successful run every one of them must be
    // checked.
    ASSERT_GT(marks->count(), 5);
    for (int i = 0; i < marks->count(); ++i)
        EXPECT_EQ(marks->item(i)->checkState(), Qt::Checked) << marks->item(i)->text().toStdString();
    EXPECT_EQ(ctx_.db().scalar("SELECT COUNT(*) FROM GG_DJ WHERE DM = 'TXM'").toInt(), 1);

    control<QPushButton>(up, "Button1")->click();
    EXPECT_FALSE(up.isVisible());
}

TEST_F(UpgradeWindowsTest, InitialisationWaitsForTheChildWindowsAndAsksFirst)
{
    Tform1& form = openForm(QStringLiteral("000"));
    // The sales child window refuses to close while its refuse flag is set. The QPointer turns
    // null once the window is freed.
    auto* child = new RefusingChild(&form, QStringLiteral("Txsd"), QStringLiteral("销售出库单"));
    const QPointer<QWidget> alive(child);
    form.showWindow(child);
    maintenance::TCSH csh(&form);
    csh.show();
    EXPECT_EQ(control<QLabel>(csh, "Label1")->text(), QStringLiteral("初始化前请先备份好，以免数据丢失！"));
    EXPECT_FALSE(control<QListWidget>(csh, "CheckListBox1")->isVisible());
    EXPECT_EQ(control<QListWidget>(csh, "CheckListBox1")->count(), 27);
    EXPECT_EQ(control<QListWidget>(csh, "CheckListBox2")->count(), 32);
    // The supplier table starts with one row; the second one inserted makes the effect of
    // initialisation show as a drop back to one.
    ASSERT_EQ(rows("BM_GHS"), 1);
    ctx_.db().execute("INSERT INTO BM_GHS (BM, MC) VALUES ('002', 's')");

    // Answered No: nothing.
    ui_.answers = {Answer::No};
    control<QPushButton>(csh, "BitBtn4")->click();
    EXPECT_EQ(rows("BM_GHS"), 2);
    // The only message is the question itself, answered No, so nothing else ran.
    EXPECT_EQ(ui_.texts().size(), 1);

    // Yes, but the sales window keeps its unsaved rows: nothing either.
    ui_.clear();
    ui_.answers = {Answer::Yes};
    control<QPushButton>(csh, "BitBtn4")->click();
    EXPECT_EQ(rows("BM_GHS"), 2);
    EXPECT_EQ(ui_.texts().size(), 1);
    // With the child refusing to close, the first step of the second list stays unchecked.
    EXPECT_EQ(control<QListWidget>(csh, "CheckListBox2")->item(0)->checkState(), Qt::Unchecked);

    // Saved: the window closes and the run goes through.
    child->refuse = false;
    ui_.clear();
    ui_.answers = {Answer::Yes};
    control<QPushButton>(csh, "BitBtn4")->click();
    // Runs the pending deferred deletes, so the closed child is really freed before the pointer is
    // checked.
    flushDeletes();
    // Closed and freed (the navigator, opened by its timer meanwhile, may stay).
    EXPECT_TRUE(alive.isNull());
    // The question is message 0, and the result announcement is message 1.
    EXPECT_EQ(ui_.texts().value(1), QStringLiteral("帐套初始化！"));
    EXPECT_EQ(rows("BM_GHS"), 1);
    EXPECT_EQ(control<QListWidget>(csh, "CheckListBox2")->item(0)->checkState(), Qt::Checked);

    QTest::keyClick(&csh, Qt::Key_Escape);
    EXPECT_FALSE(csh.isVisible());
}

}  // namespace
}  // namespace lanxu::test
