// The rights and password windows through their controls, inside the main window.

#include "maintenance/password_window.h"
#include "maintenance/rights_window.h"
#include "session/rights.h"
#include "base/passwords.h"
#include "ui/shell/main_window_fixture.h"
#include "base/secrets.h"
#include "base/settings.h"
#include "session/login_service.h"
#include "support/child_process.h"
#include "support/recording_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace lanxu::test {
namespace {

// Runs against a real main window built by MainWindowFixture. The two window commands are bound to
// factories, so opening them from a menu builds the actual rights and password windows.
class RightsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The lambda calls app().db() only when the window is built, so it uses whichever
        // connection is current at that moment.
        table_.registerWindow("CD_QXSZ", [](QWidget* owner) { return new maintenance::TGGQX(owner, app().db()); });
        table_.registerWindow("CD_MM", [](QWidget* owner) { return new maintenance::Tggmm(owner); });
    }
    static QListWidget* list(QWidget* w, int n)
    {
        // The four menu lists are found by object name, CheckListBox1 to CheckListBox4.
        return w->findChild<QListWidget*>(QStringLiteral("CheckListBox") + QString::number(n));
    }
    // The ticks of the lines with a check box.
    static QStringList ticks(QListWidget* l)
    {
        // Lines without the user-checkable flag are skipped, so the result lists only tickable
        // lines, "x" for ticked and "-" for not.
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->flags() & Qt::ItemIsUserCheckable)
                out << (l->item(i)->checkState() == Qt::Checked ? "x" : "-");
        return out;
    }
    static void click(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QLatin1String(name));
        // An ASSERT in a void helper returns from the helper only; the calling test carries on.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    QString column(const QString& code, const char* name)
    {
        // The column name is spliced into the text; only the code is bound.
        return ctx_.db().scalar(QStringLiteral("SELECT %1 FROM BM_YG WHERE BM = ?").arg(QLatin1String(name)), {code})
            .toString();
    }
};

TEST_F(RightsWindowTest, OpensOnTheOperatorAndSelectAllActsOnTheNamedListOnly)
{
    // Menu 1 allows the rights window and the password window only; every other menu is open.
    const QString own = table_.find("CD_QXSZ")->rightsToken() + table_.find("CD_MM")->rightsToken();
    // own is stored as QX1 verbatim, and the save below must write it back unchanged.
    addEmployee("001", own, "", "", "");
    ctx_.db().execute("UPDATE BM_YG SET QXQT = ? WHERE BM = ?", {"QX-12,21,", "001"});
    // A second row whose menus are all "null", which gives the employee combo a third entry.
    addEmployee("002", "null", "null", "null", "null");
    Tform1& form = openForm("001");
    ASSERT_TRUE(form.clickItem("CD_QXSZ"));
    QWidget* w = form.openWindow("CD_QXSZ");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("权限设置"));
    // The window's frame sits at the top-left corner and is at least 761 by 379.
    EXPECT_EQ(frameOf(w)->pos(), QPoint(0, 0));
    EXPECT_GE(frameOf(w)->width(), 761);
    EXPECT_GE(frameOf(w)->height(), 379);

    auto* YG_1 = w->findChild<QComboBox*>("YG_1");
    ASSERT_NE(YG_1, nullptr);
    // The combo starts on the operator's own row and lists three rows: 000 and the two added here.
    EXPECT_EQ(YG_1->currentText(), QStringLiteral("员工001"));
    EXPECT_EQ(YG_1->count(), 3);
    for (const OtherRight& r : otherRightsTable()) {
        auto* box = w->findChild<QCheckBox*>(r.box);
        ASSERT_NE(box, nullptr) << r.box.toStdString();
        EXPECT_EQ(box->text(), r.caption);
        // Each box of the other-rights table is present with its caption. It is ticked exactly
        // when its code is 12 or 21, the two codes in QXQT.
        EXPECT_EQ(box->isChecked(), r.code == "12" || r.code == "21") << r.box.toStdString();
    }
    // A line's index in the list equals the command's position, with separators counted, so the
    // line at CD_MM's position shows that command's caption.
    EXPECT_EQ(list(w, 1)->item(table_.find("CD_MM")->position)->text(), QStringLiteral("修改密码"));
    // Only the two tokens in QX1 tick lines in menu 1. Menu 2's empty column leaves no line
    // unticked.
    EXPECT_EQ(ticks(list(w, 1)).count("x"), 2);
    EXPECT_EQ(ticks(list(w, 2)).count("-"), 0);

    auto* ComboBox1 = w->findChild<QComboBox*>("ComboBox1");
    EXPECT_EQ(ComboBox1->currentText(), QStringLiteral("按菜单选择"));
    const QStringList before[] = {ticks(list(w, 1)), ticks(list(w, 2)), ticks(list(w, 3)), ticks(list(w, 4))};
    // The combo is still on its first entry, which names no list, so Button2 changes none of the
    // four lists.
    click(w, "Button2");  // no list named: nothing
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(ticks(list(w, n)), before[n - 1]);

    // Once a menu is named, Button2 acts on that list alone. List 3 goes from all ticked to none
    // ticked, list 2 stays as before, and the other-right boxes keep their state.
    ComboBox1->setCurrentText(QStringLiteral("业务管理"));
    click(w, "Button2");
    EXPECT_EQ(ticks(list(w, 3)).count("x"), 0);
    EXPECT_EQ(ticks(list(w, 2)), before[1]);
    EXPECT_TRUE(w->findChild<QCheckBox*>("C5_3")->isChecked());

    click(w, "SpeedButton2");
    // The save shows a single message. The all-unticked menu 3 is written as "null", QXQT keeps
    // its codes and QX1 keeps its exact text.
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(column("001", "QX3"), "null");
    EXPECT_EQ(column("001", "QXQT"), "QX-12,21,");
    EXPECT_EQ(column("001", "QX1"), own);

    // The menus of the operator follow when the window closes.
    EXPECT_TRUE(enabled("CD_XSD"));
    // The saved rights reach the main window only after the frame closes and deferred deletes run.
    // Then CD_XSD goes off, while the rights window's own command stays on because its token is in
    // QX1.
    frameOf(w)->close();
    flushDeletes();
    EXPECT_FALSE(enabled("CD_XSD"));
    EXPECT_TRUE(enabled("CD_QXSZ"));
}

TEST_F(RightsWindowTest, ChoosingAnotherEmployeeLoadsAndSavesThatRowOnly)
{
    addEmployee("001", "", "", "", "");
    addEmployee("002", "110,", "null", "", "");
    // Every row gets the same quoted name, so the combo must tell rows apart by position, not by
    // text.
    ctx_.db().execute("UPDATE BM_YG SET MC = ?", {QStringLiteral("O'Neil")});
    ctx_.db().execute("UPDATE BM_YG SET QXQT = ? WHERE BM = ?", {"QX-11,", "002"});
    Tform1& form = openForm("000");
    form.clickItem("CD_QXSZ");
    QWidget* w = form.openWindow("CD_QXSZ");
    auto* YG_1 = w->findChild<QComboBox*>("YG_1");
    // Logged in as 000, the window opens on that row at index 0.
    EXPECT_EQ(YG_1->currentIndex(), 0);  // the administrator's row "000"

    // setCurrentIndex does not emit activated, the signal of a user's pick, so the test emits it
    // itself. Index 2 is row 002.
    YG_1->setCurrentIndex(2);
    emit YG_1->activated(2);
    // Row 002's QXQT "QX-11," ticks C5_2 only. QX2 "null" ticks nothing in list 2, and QX1 "110,"
    // ticks one line of list 1.
    EXPECT_TRUE(w->findChild<QCheckBox*>("C5_2")->isChecked());
    EXPECT_FALSE(w->findChild<QCheckBox*>("C5_1")->isChecked());
    EXPECT_EQ(ticks(list(w, 2)).count("x"), 0);
    EXPECT_EQ(ticks(list(w, 1)).count("x"), 1);
    // Ticking C5_6 adds code 15, which is written in ascending order after 11.
    w->findChild<QCheckBox*>("C5_6")->setChecked(true);
    click(w, "SpeedButton2");
    EXPECT_EQ(column("002", "QXQT"), "QX-11,15,");
    // Only the chosen row is written. Row 001 keeps its empty columns, and row 000 keeps its full
    // list of codes 10 to 21.
    EXPECT_EQ(column("001", "QXQT"), "");
    EXPECT_EQ(column("001", "QX1"), "");
    EXPECT_EQ(column("000", "QXQT"), "QX-10,11,12,13,14,15,16,17,18,19,20,21,");
}

// A separator of a menu is a line without a check box that a click cannot tick; it is saved
// as it was loaded while an item of its menu is ticked, and not at all when none is.
TEST_F(RightsWindowTest, SeparatorsAreNoTickableLines)
{
    addEmployee("001", "", "", "", "");
    Tform1& form = openForm("001");
    form.clickItem("CD_QXSZ");
    QWidget* w = form.openWindow("CD_QXSZ");
    ASSERT_NE(w, nullptr);
    // Counts separators across the four menus to prove that some were met.
    int separators = 0;
    for (int menu = 1; menu <= 4; ++menu) {
        QListWidget* l = list(w, menu);
        const auto entries = table_.menuEntries(menu);
        // Separators take a line of their own, so a list has as many lines as its menu has
        // entries, and positions line up.
        ASSERT_EQ(l->count(), int(entries.size())) << menu;
        for (const Command* c : entries) {
            QListWidgetItem* line = l->item(c->position);
            if (!c->isSeparator()) {
                EXPECT_TRUE(line->flags() & Qt::ItemIsUserCheckable) << c->item.toStdString();
                continue;
            }
            ++separators;
            // A separator line is neither checkable nor enabled. It has no text and no check state
            // at all, not even Unchecked.
            EXPECT_FALSE(line->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled)) << c->item.toStdString();
            EXPECT_EQ(line->text(), QString()) << c->item.toStdString();
            EXPECT_EQ(line->data(Qt::CheckStateRole), QVariant()) << c->item.toStdString();
            // Scrolled into view first, so the line's visual rectangle lies inside the viewport
            // and the click lands on it.
            l->scrollToItem(line);
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(line).center());
            // After the click the separator still has no check state, so a later save cannot take
            // it for ticked.
            EXPECT_EQ(line->data(Qt::CheckStateRole), QVariant()) << c->item.toStdString();
        }
    }
    ASSERT_GT(separators, 0);

    // Saved unchanged: every token, the separators' too.
    click(w, "SpeedButton2");
    for (int menu = 1; menu <= 4; ++menu) {
        const QString saved = column("001", ("QX" + std::to_string(menu)).c_str());
        for (const Command* c : table_.menuEntries(menu))
            EXPECT_TRUE(saved.contains(c->rightsToken())) << c->item.toStdString();
    }
    // Every item of menu 2 unticked by hand: "null".
    QListWidget* l = list(w, 2);
    // Only checkable lines are unticked. The separators, left as they are, do not stop QX2 from
    // being "null".
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->flags() & Qt::ItemIsUserCheckable)
            l->item(i)->setCheckState(Qt::Unchecked);
    click(w, "SpeedButton2");
    EXPECT_EQ(column("001", "QX2"), "null");
}

TEST_F(RightsWindowTest, AnEmptyEmployeeTableSaysSoAndSavesNothing)
{
    // The rows are deleted after the form is open, so only the rights window meets the empty
    // table.
    Tform1& form = openForm("000");
    ctx_.db().execute("DELETE FROM BM_YG");
    form.clickItem("CD_QXSZ");
    QWidget* w = form.openWindow("CD_QXSZ");
    ASSERT_NE(w, nullptr);
    // Opening the window then shows exactly one message instead of failing.
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工")});
    ui_.clear();
    // With no employee loaded, a save shows no message at all.
    click(w, "SpeedButton2");
    EXPECT_TRUE(ui_.texts().isEmpty());
}

TEST_F(RightsWindowTest, PasswordWindowAnswersEachCaseAndKeepsNoPasswordInItsBoxes)
{
    ctx_.db().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, MM) VALUES (?, ?, ?)"),
                      {"001", QStringLiteral("测试员"), security::hashPassword("Abc")});
    Tform1& form = openForm("001");
    ASSERT_TRUE(form.clickItem("CD_MM"));
    QWidget* w = form.openWindow("CD_MM");
    ASSERT_NE(w, nullptr);
    // The caption carries the operator's name after a colon.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改密码 :测试员"));
    auto* oldBox = w->findChild<QLineEdit*>("LabeledEdit_OLD");
    auto* newBox = w->findChild<QLineEdit*>("LabeledEdit_NEW");
    auto* repeatBox = w->findChild<QLineEdit*>("LabeledEdit_V");
    for (QLineEdit* e : {oldBox, newBox, repeatBox}) {
        ASSERT_NE(e, nullptr);
        // All three boxes hide what is typed and take at most 12 characters.
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e->maxLength(), 12);
    }
    // keyClicks appends to whatever a box already holds, so each attempt relies on the previous
    // one having emptied the boxes, which the check inside confirms. The lambda returns the
    // caption plus the text of the last message, or an empty string if none was shown.
    const auto attempt = [&](const char* o, const char* n, const char* v) {
        ui_.clear();
        QTest::keyClicks(oldBox, o);
        QTest::keyClicks(newBox, n);
        QTest::keyClicks(repeatBox, v);
        click(w, "BitBtn1");
        EXPECT_TRUE(oldBox->text().isEmpty() && newBox->text().isEmpty() && repeatBox->text().isEmpty());
        return ui_.last() ? ui_.last()->caption + ui_.last()->text : QString();
    };
    EXPECT_EQ(attempt("abc", "n1", "n1"), QStringLiteral("提示：原密码错！"));
    // "n1" against "n2" is a mismatch. An empty new password with an empty repeat matches, so that
    // attempt reaches the empty check instead.
    EXPECT_EQ(attempt("Abc", "n1", "n2"), QStringLiteral("提示：新密码与验证密码不一致！"));
    EXPECT_EQ(attempt("Abc", "", ""), QStringLiteral("提示：新密码不能为空！"));
    EXPECT_EQ(attempt("Abc", "n1", "n1"), QStringLiteral("提示：密码修改成功！"));
    // The success stores a value that verifies against the new password.
    EXPECT_EQ(security::verifyPassword(column("001", "MM"), "n1"), security::Verify::Ok);

    // Reused: hidden on Esc, shown again with the name once in the caption.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    form.clickItem("CD_MM");
    // openWindow hands back the very widget hidden earlier, rather than building a new one.
    EXPECT_EQ(form.openWindow("CD_MM"), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改密码 :测试员"));
}


// With 记住密码 ticked, the password remembered for the operator's login name follows a change,
// so the next start (a new process reading "Default.ini") logs in with what it offers.
TEST_F(RightsWindowTest, AChangedPasswordReplacesTheRememberedOneForTheNextLogin)
{
    // offeredNext is what the next start puts in the password box, and nextLogsIn says whether
    // that start's login succeeds with it.
    struct Case {
        const char* how;
        const char* rememberedName;
        const char* tick;
        const char* offeredNext;  // the password the next start offers
        bool nextLogsIn;
    };
    // The login name is matched regardless of letter case. Under another login name the remembered
    // Abc stays, and it no longer logs in once 001's password is n1. With the tick off, nothing is
    // remembered.
    const Case cases[] = {
        {"remembered for this operator", "u001", "T", "n1", true},
        {"remembered for this operator, name in other letter case", "U001", "T", "n1", true},
        {"remembered for another login name", "u002", "T", "Abc", false},
        {"not remembered", "u001", "F", "", false},
    };
    ctx_.db().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM) VALUES (?, ?, ?, ?)"),
                      {"001", QStringLiteral("测试员"), "u001", security::hashPassword("Abc")});
    Tform1& form = openForm("001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from the password Abc, because the case before changed it to n1.
        ctx_.db().execute("UPDATE BM_YG SET MM = ? WHERE BM = '001'", {security::hashPassword("Abc")});
        // A secret is remembered only when the tick is on; otherwise the stored text is made from
        // an empty string.
        settings::write({{settings::dl::user, QLatin1String(c.rememberedName)},
                         {settings::dl::bcmm, QLatin1String(c.tick)},
                         {settings::dl::mm, settings::storedSecretText(*c.tick == 'T' ? QStringLiteral("Abc") : QString())}});
        ASSERT_TRUE(form.clickItem("CD_MM"));
        QWidget* w = form.openWindow("CD_MM");
        ASSERT_NE(w, nullptr);
        ui_.clear();
        QTest::keyClicks(w->findChild<QLineEdit*>("LabeledEdit_OLD"), "Abc");
        QTest::keyClicks(w->findChild<QLineEdit*>("LabeledEdit_NEW"), "n1");
        QTest::keyClicks(w->findChild<QLineEdit*>("LabeledEdit_V"), "n1");
        click(w, "BitBtn1");
        EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("密码修改成功！")});
        // Esc only hides the window, so the next case reopens the same one.
        QTest::keyClick(w, Qt::Key_Escape);

        // The next start, in a process of its own: the login dialog's fields from the file, and
        // the login with them as the operator leaves them.
        const int ended = runInChild([] {
            AppContext next;
            setApp(&next);
            RecordingUi quiet;
            login::LoginService service(next);
            const login::InitialFields fields = service.readInitialFields();
            const login::LoginInput input = fields;
            const bool in = service.login(input) == login::LoginResult::LoggedIn;
            // Packs both results into one number. The tens are 10 for logged in and 20 for not;
            // the units are 1 when n1 was offered, 2 when nothing was, and 3 otherwise. The third
            // case offers Abc and fails, giving 23.
            return (in ? 10 : 20) + (fields.password == QStringLiteral("n1") ? 1 : fields.password.isEmpty() ? 2 : 3);
        });
        // Applies the same units rule to the expected password, so the fourth case expects 20 + 2
        // = 22.
        const int offered = QByteArray(c.offeredNext) == "n1" ? 1 : *c.offeredNext == 0 ? 2 : 3;
        EXPECT_EQ(ended, (c.nextLogsIn ? 10 : 20) + offered);
        // The parent also reads the stored secret: n1 where the name matched, Abc kept for u002,
        // and empty when nothing was remembered.
        EXPECT_EQ(settings::readStoredSecret(settings::dl::mm, {}), QLatin1String(c.offeredNext));
    }
}

}  // namespace
}  // namespace lanxu::test
