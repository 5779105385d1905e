/*
 * Exercises the login dialog Tdl through the fixture: attempts with names and passwords, the
 * messages and captions they produce, the failure counter, and the login state and settings keys
 * written when a login is accepted. Settings are prepared with writeIni before openDialog, because
 * the dialog fills its fields as it opens; loops reset the login state or remove the settings file
 * between cases. A second group damages the program folder in turn (key file, database, log, disk,
 * file modes) and checks that the dialog still opens, that the message names the file and what to
 * do, and that files are left as each case demands.
 */
#include "login_test_support.h"

#include "support/full_disk.h"
#include "support/ordinary_user.h"

#include "db/migrations.h"
#include "base/passwords.h"
#include "base/secret_box.h"
#include "session/edition.h"
#include "base/secrets.h"
#include "base/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

namespace lanxu::login::test {
namespace {

namespace st = lanxu::settings;

// Looks a control up by object name; when it is absent a non-fatal failure is recorded and nullptr
// is returned to the caller.
template <typename W>
W* child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QLatin1String(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

// Exact texts the dialog shows for a wrong password and for an unknown name; the cases compare
// whole messages against them.
QString wrongPassword() { return QStringLiteral("“登录密码”有误,请重新填写!"); }
QString unknownName() { return QStringLiteral("\"登录名称\"不存在,请重新填写!"); }

// Open means the dialog is still visible; Accepted and Rejected name the dialog result after it
// has closed.
enum class End { Open, Accepted, Rejected };

using LoginDialogTest = LoginFixture;

TEST_F(LoginDialogTest, AttemptsMessagesAndFailureCounter)
{
    struct Attempt {
        const char* name;
        const char* password;
    };
    // messages lists every text shown, in order; failures is the counter read from the dialog's
    // service after all attempts.
    struct Case {
        const char* what;
        std::vector<Attempt> attempts;
        QStringList messages;
        End end;
        int failures;
    };
    const QString tooMany = QStringLiteral("错误次数过多，系统将自动退出！");
    // Unknown names show a message but do not count: five attempts with two wrong passwords end at
    // 2. Three wrong passwords, even for three different names, reach the limit and reject the
    // dialog with a third, different message. The name match ignores case, the password match does
    // not.
    const std::vector<Case> cases = {
        {"empty name", {{"", "abc"}}, {QStringLiteral("请先填写“登录名称”!")}, End::Open, 0},
        {"unknown names are not counted",
         {{"nobody", "x"}, {"zs", "bad"}, {"nobody", "x"}, {"ls", "bad"}, {"nobody", "x"}},
         {unknownName(), wrongPassword(), unknownName(), wrongPassword(), unknownName()}, End::Open, 2},
        {"wrong then right", {{"zs", "bad"}, {"zs", "abc"}}, {wrongPassword()}, End::Accepted, 1},
        {"password is case-sensitive", {{"zs", "ABC"}}, {wrongPassword()}, End::Open, 1},
        {"login name is not", {{"ZS", "abc"}}, {}, End::Accepted, 0},
        {"hashed password", {{"ls", "xyz"}}, {}, End::Accepted, 0},
        {"three wrong for different names end",
         {{"zs", "bad"}, {"ls", "bad"}, {"sa", "bad"}},
         {wrongPassword(), wrongPassword(), tooMany}, End::Rejected, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        // Resetting the login state keeps OperatorCode empty unless this case's own login fills
        // it.
        ctx.login() = LoginState();
        auto dialog = openDialog();
        // The spy attaches before any attempt, so the single loggedIn emission of an accepted
        // login is counted.
        QSignalSpy loggedIn(dialog.get(), &Tdl::loggedIn);
        for (const Attempt& a : c.attempts)
            attempt(*dialog, QString::fromUtf8(a.name), QString::fromUtf8(a.password));
        EXPECT_EQ(ui.texts(), c.messages);
        for (const auto& shown : ui.shown) {
            EXPECT_EQ(shown.kind, lanxu::test::Shown::Message);
            // The too-many text carries the application name as caption; every other message uses
            // the usual prompt caption.
            const QString caption = shown.text == tooMany ? QApplication::applicationName() : QStringLiteral("提示");
            EXPECT_EQ(shown.caption, caption) << shown.text.toStdString();
        }
        EXPECT_EQ(dialog->service().failures(), c.failures);
        EXPECT_EQ(dialog->isVisible(), c.end == End::Open);
        if (c.end != End::Open) {
            EXPECT_EQ(dialog->result(), c.end == End::Accepted ? QDialog::Accepted : QDialog::Rejected);
        }
        EXPECT_EQ(loggedIn.count(), c.end == End::Accepted ? 1 : 0);
        // OperatorCode is filled only by an accepted login.
        EXPECT_EQ(ctx.login().OperatorCode.isEmpty(), c.end != End::Accepted);
    }
}

// The inserted employee has the administrator's login name in upper case, so the lower-case name
// matches two rows; the test expects a refusal with the shared-name text, then the unique name
// logs in from the same dialog.
TEST_F(LoginDialogTest, ALoginNameHeldByTwoEmployeesIsRefusedWithItsName)
{
    // An employee whose login name shadows the administrator's, case aside.
    db::Database::openSqlite(folder.file(QStringLiteral("data/data.db")))
        ->execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("00"), QStringLiteral("影子"), QStringLiteral("SA"), QStringLiteral("abc")});
    auto dialog = openDialog();
    attempt(*dialog, QStringLiteral("sa"), QStringLiteral("abc"));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ui.texts(), QStringList{loginNameSharedText(QStringLiteral("sa"))});
    EXPECT_TRUE(ctx.login().OperatorCode.isEmpty());
    // The employee whose login name is unique still logs in.
    ui.clear();
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(LoginDialogTest, PlainPasswordIsReplacedByItsHashAtLogin)
{
    auto dialog = openDialog();
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // After the first login the stored value for code 001 must be a hash that verifies against the
    // typed password; the second dialog shows that login works against the hash.
    const QString stored = ctx.db().scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM='001'")).toString();
    EXPECT_TRUE(security::isPasswordHash(stored));
    EXPECT_EQ(security::verifyPassword(stored, QStringLiteral("abc")), security::Verify::Ok);

    // The hashed value keeps working.
    auto again = openDialog();
    attempt(*again, QStringLiteral("zs"), QStringLiteral("abc"));
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(LoginDialogTest, SuccessSetsLoginStateAndWritesLoginKeys)
{
    // The ini starts with cs at 4 and holds the display, port and cost keys the login state
    // copies; after the login cs reads 5, one more per accepted login.
    writeIni("[dl]\ncs=4\nsrtx=T\n[xsd]\nGXDK=COM2\nGXXH=DIY PD-LED8\nDDH=T\nHSFS=按商品资料进价\n");
    auto dialog = openDialog();
    // Unticking CheckBox2 is expected to leave srtx as F after the login.
    child<QCheckBox>(*dialog, "CheckBox2")->setChecked(false);
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    const LoginState& s = ctx.login();
    EXPECT_EQ(s.OperatorCode, QStringLiteral("001"));
    EXPECT_EQ(s.OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(s.DefaultWarehouse, QStringLiteral("02"));
    EXPECT_EQ(s.OtherRights, QStringLiteral("QX-16,"));
    EXPECT_EQ(s.CostMethod, QStringLiteral("按商品资料进价"));
    EXPECT_EQ(s.DisplayModel, QStringLiteral("DIY PD-LED8"));
    EXPECT_EQ(s.DisplayPort, QStringLiteral("COM2"));
    // COM2 gives the number 2; the next test covers the other port values.
    EXPECT_EQ(s.DisplayPortNo, 2);
    EXPECT_EQ(s.MembersByWarehouse, QStringLiteral("T"));  // CKKH missing
    EXPECT_EQ(s.ShortDocNo, QStringLiteral("T"));
    // NetMode stays empty for a local login; the server test expects TSQL.
    EXPECT_EQ(s.NetMode, QString());

    EXPECT_EQ(st::read(st::dl::user, {}), QStringLiteral("zs"));
    EXPECT_EQ(st::read(st::dl::bcmm, {}), QStringLiteral("T"));
    EXPECT_EQ(st::readInt(st::dl::cs, 0), 5);
    EXPECT_EQ(st::read(st::dl::srtx, {}), QStringLiteral("F"));
    // The remembered password is stored sealed, and so is the server password.
    const QString storedMm = st::read(st::dl::mm, {});
    // A sealed value is not the clear text; readStoredSecret unseals it back to what was typed.
    EXPECT_TRUE(security::SecretBox::isSealed(storedMm)) << storedMm.toStdString();
    EXPECT_EQ(st::readStoredSecret(st::dl::mm, {}), QStringLiteral("abc"));
    EXPECT_TRUE(security::SecretBox::isSealed(st::read(st::kc::mm, {})));
    EXPECT_EQ(st::readStoredSecret(st::kc::mm, {}), QStringLiteral("123"));
    // The key file must be readable by neither group nor others.
    EXPECT_EQ(QFile::permissions(st::secretKeyFile()) & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The network fields are written at each press: their defaults on a first start.
    EXPECT_EQ(st::read(st::kc::fwqm, {}), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(st::read(st::kc::IP, {}), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(st::read(st::kc::SQL, {}), QStringLiteral("sa"));
    EXPECT_EQ(st::read(st::kc::db, {}), QStringLiteral("mydb"));
}

TEST_F(LoginDialogTest, DisplayPortNumberOnlyForCom1AndCom2)
{
    // Only COM1 and COM2 map to a number; COM3 and F both give 0.
    const std::pair<QByteArray, int> cases[] = {{"COM1", 1}, {"COM2", 2}, {"COM3", 0}, {"F", 0}};
    for (const auto& [port, number] : cases) {
        ctx.login() = LoginState();
        // CKKH=F is written so MembersByWarehouse reads F, unlike the T seen earlier when the key
        // was absent.
        writeIni("[xsd]\nGXDK=" + port + "\nCKKH=F\n");
        auto dialog = openDialog();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(ctx.login().DisplayPortNo, number) << port.constData();
        EXPECT_EQ(ctx.login().MembersByWarehouse, QStringLiteral("F"));
    }
}

TEST_F(LoginDialogTest, UntickedRememberForgetsTheLoginPasswordOnly)
{
    auto dialog = openDialog();
    // CheckBox1 off must give bcmm F and an empty mm, while the typed server password is still
    // stored.
    child<QCheckBox>(*dialog, "CheckBox1")->setChecked(false);
    child<QLineEdit>(*dialog, "Edit5")->setText(QStringLiteral("srv-pw"));
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(st::read(st::dl::bcmm, {}), QStringLiteral("F"));
    EXPECT_EQ(st::value(st::dl::mm), QString());
    // The server password is written at each press, sealed, for the next start and the reconnect.
    EXPECT_TRUE(security::SecretBox::isSealed(st::read(st::kc::mm, {})));
    EXPECT_EQ(st::readStoredSecret(st::kc::mm, {}), QStringLiteral("srv-pw"));

    // The next start offers the name without the login password, and the server password.
    auto next = openDialog();
    EXPECT_EQ(child<QLineEdit>(*next, "Edit1")->text(), QStringLiteral("zs"));
    EXPECT_EQ(child<QLineEdit>(*next, "Edit2")->text(), QString());
    EXPECT_FALSE(child<QCheckBox>(*next, "CheckBox1")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*next, "Edit5")->text(), QStringLiteral("srv-pw"));
}

TEST_F(LoginDialogTest, FieldsFromSettings)
{
    struct Case {
        const char* what;
        QByteArray ini;
        QString name, password, server, serverPassword;
        bool remember, reminder, net;
    };
    // First, no file gives the defaults. Second, bcmm F wins over a stored mm. Third, upper-case
    // section names and clear-text values of an older layout are still read, and SFDZ=S ticks the
    // network box. Fourth, a changed InitialPassword and ServerHost under program become the
    // default password and server.
    const std::vector<Case> cases = {
        {"no settings file", "", QStringLiteral("sa"), QStringLiteral("123"), QStringLiteral("127.0.0.1"),
         QStringLiteral("123"), true, true, false},
        {"bcmm F empties the password although mm holds one",
         "[dl]\nuser=zs\nmm=abc\nbcmm=F\nsrtx=F\n[dbdz]\nSFDZ=T\n", QStringLiteral("zs"), QString(),
         QStringLiteral("127.0.0.1"), QStringLiteral("123"), false, false, false},
        {"values of an older version in the clear",
         "[DL]\nuser=ls\nmm=xyz\n[KC]\nfwqm=db.shop:5433\nmm=secret\n[DBDZ]\nSFDZ=S\n[program]\nInitialPassword=456\n",
         QStringLiteral("ls"), QStringLiteral("xyz"), QStringLiteral("db.shop:5433"), QStringLiteral("secret"), true,
         true, true},
        {"a changed initial password is the default",
         "[program]\nInitialPassword=789\nServerHost=10.0.0.5\n", QStringLiteral("sa"), QStringLiteral("789"),
         QStringLiteral("10.0.0.5"), QStringLiteral("789"), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first keeps keys of the previous case out of this one.
        QFile::remove(st::filePath());
        writeIni(c.ini);
        auto dialog = openDialog();
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit1")->text(), c.name);
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit2")->text(), c.password);
        EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox1")->isChecked(), c.remember);
        EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox2")->isChecked(), c.reminder);
        EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox3")->isChecked(), c.net);
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit3")->text(), c.server);
        // Edit4, Edit6 and Edit7 are expected to hold the same defaults in every case.
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit4")->text(), QStringLiteral("sa"));
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit5")->text(), c.serverPassword);
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit6")->text(), QStringLiteral("mydb"));
        EXPECT_EQ(child<QLineEdit>(*dialog, "Edit7")->text(), QStringLiteral("mydb"));
    }
}

TEST_F(LoginDialogTest, ControlsCaptionsAndKeys)
{
    // The window title is the edition title followed by a version suffix.
    ctx.login().EditionTitle = QStringLiteral("岚序商贸通（连锁版）");
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("岚序商贸通（连锁版） v23.1026"));
    EXPECT_EQ(child<QPushButton>(*dialog, "BitBtn2")->text(), QStringLiteral("登 录"));
    EXPECT_EQ(child<QPushButton>(*dialog, "BitBtn3")->text(), QStringLiteral("退 出"));
    EXPECT_EQ(child<QPushButton>(*dialog, "BitBtn1")->text(), QStringLiteral("网络设置"));
    EXPECT_FALSE(child<QPushButton>(*dialog, "BitBtn4")->isVisible());
    EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox1")->text(), QStringLiteral("记住密码"));
    EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox2")->text(), QStringLiteral("自动打开生日提醒"));
    EXPECT_EQ(child<QCheckBox>(*dialog, "CheckBox3")->text(), QStringLiteral("网络版"));
    EXPECT_EQ(child<QLineEdit>(*dialog, "Edit2")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>(*dialog, "Edit5")->echoMode(), QLineEdit::Password);
    const QString hint = child<QLabel>(*dialog, "Label3")->text();
    // The hint label must mention the default login name and password.
    EXPECT_TRUE(hint.contains(QStringLiteral("sa")) && hint.contains(QStringLiteral("123"))) << hint.toStdString();
    EXPECT_FALSE(child<QLabel>(*dialog, "Image1")->isEnabled());  // no log.jpg: built-in picture
    // Even while disabled, the label carries the built-in picture.
    EXPECT_FALSE(child<QLabel>(*dialog, "Image1")->pixmap().isNull());

    // Enter moves to the next control instead of pressing a button.
    QLineEdit* name = child<QLineEdit>(*dialog, "Edit1");
    name->setFocus();
    // Return and Enter both move focus to the next control and leave the dialog open with no
    // message.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(*dialog, "Edit2")->hasFocus());
    QTest::keyClick(child<QLineEdit>(*dialog, "Edit2"), Qt::Key_Enter);
    EXPECT_TRUE(child<QCheckBox>(*dialog, "CheckBox1")->hasFocus());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(ui.texts().isEmpty());
    // On a focused button Enter presses it.
    QPushButton* network = child<QPushButton>(*dialog, "BitBtn1");
    network->setFocus();
    QTest::keyClick(network, Qt::Key_Return);
    // Pressing the network button grows the dialog to NetworkHeight and keeps focus on the button.
    EXPECT_EQ(dialog->height(), Tdl::NetworkHeight);
    EXPECT_TRUE(network->hasFocus());

    // The network panel shows below; "网络版" is written at once.
    QCheckBox* net = child<QCheckBox>(*dialog, "CheckBox3");
    QTest::mouseClick(net, Qt::LeftButton);
    // Each click writes SFDZ at once: S when ticked, F when unticked.
    EXPECT_EQ(st::read(st::dbdz::SFDZ, {}), QStringLiteral("S"));
    QTest::mouseClick(net, Qt::LeftButton);
    EXPECT_EQ(st::read(st::dbdz::SFDZ, {}), QStringLiteral("F"));

    // Esc closes with the cancel result.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(LoginDialogTest, EnterThroughTheFieldsReachesTheLoginButtonAndLogsIn)
{
    auto dialog = openDialog();
    QLineEdit* name = child<QLineEdit>(*dialog, "Edit1");
    name->setFocus();
    name->setText(QStringLiteral("zs"));
    QTest::keyClick(name, Qt::Key_Return);
    child<QLineEdit>(*dialog, "Edit2")->setText(QStringLiteral("abc"));
    for (int i = 0; i < 3; ++i)  // password, "记住密码", "自动打开生日提醒"
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Three Returns from the password field pass through the two check boxes to BitBtn2; a fourth
    // one presses it.
    ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(*dialog, "BitBtn2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ctx.login().OperatorCode, QStringLiteral("001"));
}

TEST_F(LoginDialogTest, PictureFromProgramFolder)
{
    // A 20 by 10 picture saved as log.jpg in the program folder replaces the built-in one and
    // enables the label.
    QPixmap pm(20, 10);
    pm.fill(Qt::red);
    ASSERT_TRUE(pm.save(folder.file(QStringLiteral("log.jpg")), "JPG"));
    auto dialog = openDialog();
    QLabel* image = child<QLabel>(*dialog, "Image1");
    EXPECT_TRUE(image->isEnabled());
    EXPECT_EQ(image->pixmap().size(), QSize(20, 10));
}

TEST_F(LoginDialogTest, DesktopShortcutUntilTheFirstLogin)
{
    // The shortcut's file name comes from the edition title, so the title is set from
    // editionTitleFor before the dialog opens.
    ctx.login().EditionTitle = editionTitleFor({}, {});
    const QString shortcut = desktopFolder() + QStringLiteral("/") + ctx.login().EditionTitle + QStringLiteral(".desktop");
    {
        auto dialog = openDialog();
        ASSERT_TRUE(QFile::exists(shortcut));
        QFile f(shortcut);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QLatin1Char('"')))
            << text.toStdString();
        // The entry starts the running executable, quoted, with the program folder as its working
        // directory.
        EXPECT_TRUE(text.contains(QStringLiteral("Path=") + QDir::cleanPath(folder.path()))) << text.toStdString();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The first dialog made the shortcut; once it is removed, the accepted login keeps the next
    // dialog from making it again.
    ASSERT_TRUE(QFile::remove(shortcut));
    auto after = openDialog();
    EXPECT_FALSE(QFile::exists(shortcut));
}

TEST_F(LoginDialogTest, BarcodeLibraryOpenedWhenPresent)
{
    {
        auto dialog = openDialog();
        // Without SP.db no barcode library is opened and the ready flag stays empty.
        EXPECT_EQ(ctx.login().BarcodeLibraryReady, QString());
        EXPECT_EQ(ctx.barcodeDb(), nullptr);
    }
    // Creating a table makes SP.db a real database file; the next dialog opens it apart from the
    // main database and shows nothing.
    db::Database::openSqlite(folder.file(QStringLiteral("data/SP.db")))->execute(QStringLiteral("CREATE TABLE t (a)"));
    auto dialog = openDialog();
    EXPECT_EQ(ctx.login().BarcodeLibraryReady, QStringLiteral("T"));
    ASSERT_NE(ctx.barcodeDb(), nullptr);
    // The barcode database must be a different file from the main one.
    EXPECT_NE(ctx.barcodeDb()->filePath(), ctx.hasDb() ? ctx.db().filePath() : QString());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(LoginDialogTest, MissingDatabaseFileReachesTheErrorBoxAndTheDialogStays)
{
    // Tdbdz names a database file that does not exist; the login must show an error and not create
    // the file.
    writeIni("[dbdz]\nSFDZ=T\nTdbdz=" + folder.file(QStringLiteral("data/missing.db")).toUtf8() + "\n");
    auto dialog = openDialog();
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, lanxu::test::Shown::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/missing.db"))));

    // The named file works once it exists.
    QFile::copy(folder.file(QStringLiteral("data/data.db")), folder.file(QStringLiteral("data/missing.db")));
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(ctx.db().filePath()).fileName(), QStringLiteral("missing.db"));
}

TEST_F(LoginDialogTest, UnreachableServerStopsThePress)
{
    auto dialog = openDialog();
    // The button opens the network panel and the check box turns network mode on; port 1 on the
    // local host gives no answer.
    QTest::mouseClick(child<QPushButton>(*dialog, "BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(*dialog, "CheckBox3"), Qt::LeftButton);
    child<QLineEdit>(*dialog, "Edit3")->setText(QStringLiteral("127.0.0.1:1"));
    attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, lanxu::test::Shown::Message);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("无法连结远程数据库！\n服务器 127.0.0.1:1 没有响应（服务器未启动或网络不通）。"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("注意"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ctx.hasDb());
    // A server that does not answer is not a wrong password, so the counter stays 0.
    EXPECT_EQ(dialog->service().failures(), 0);
    // The typed server is stored although the connection failed.
    EXPECT_EQ(st::read(st::kc::fwqm, {}), QStringLiteral("127.0.0.1:1"));
}

// A new, empty server database gets the schema and the delivered rows at the first login.
TEST_F(LoginDialogTest, NetworkLoginOnTheServer)
{
    // A fresh test database on the server; logging in as the default administrator must create the
    // schema and show no message.
    const auto server = lanxu::test::testServer();
    LANXU_REQUIRE_SERVER();
    lanxu::test::PgTestDatabase pg(*server);
    const db::PgParams p = pg.params();

    auto dialog = openDialog();
    QTest::mouseClick(child<QPushButton>(*dialog, "BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(*dialog, "CheckBox3"), Qt::LeftButton);
    // The server field takes host and port joined by a colon, and the same text is stored in fwqm
    // and IP.
    const QString host = QStringLiteral("%1:%2").arg(p.host).arg(p.port);
    child<QLineEdit>(*dialog, "Edit3")->setText(host);
    child<QLineEdit>(*dialog, "Edit4")->setText(p.user);
    child<QLineEdit>(*dialog, "Edit5")->setText(p.password);
    child<QLineEdit>(*dialog, "Edit6")->setText(p.database);
    attempt(*dialog, QStringLiteral("sa"), QStringLiteral("123"));
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.db().isPostgres());
    EXPECT_EQ(ctx.login().NetMode, QStringLiteral("TSQL"));
    EXPECT_EQ(ctx.login().OperatorCode, QStringLiteral("000"));
    EXPECT_EQ(st::read(st::kc::fwqm, {}), host);
    EXPECT_EQ(st::read(st::kc::IP, {}), host);
    EXPECT_EQ(st::read(st::kc::db, {}), p.database);
    EXPECT_EQ(st::read(st::kc::SQL, {}), p.user);
}

TEST_F(LoginDialogTest, RunLoginReportsTheOutcome)
{
    bool started = false;
    // runLogin runs the dialog modally, so the attempt is queued with a zero timer and runs once
    // the event loop has the dialog active.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<Tdl*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
    });
    // An accepted login runs the callback before runLogin returns true.
    EXPECT_TRUE(runLogin(nullptr, [&] { started = true; }));
    EXPECT_TRUE(started);

    // Escape from the queued timer cancels the dialog, so runLogin returns false.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(runLogin(nullptr));
}

}  // namespace
}  // namespace lanxu::login::test

namespace lanxu::login::test {
namespace {

using StartupFaultTest = LoginFixture;

// Each fault of the program folder: the dialog still opens, the operator reads Chinese, and what
// was committed before stays.
TEST_F(StartupFaultTest, FaultsOfTheProgramFolderAreReportedNeverFatal)
{
    // Works means the login is accepted despite the damage; Refused means the last message is an
    // error naming the database file and the dialog stays.
    enum class Login { Works, Refused };
    struct Case {
        const char* what;
        std::function<void()> make;
        QString openMessage;    // shown when the dialog opens, empty for none
        QString loginMessage;   // part of the message after pressing "登 录", empty for none
        Login login;
    };
    const QString unreadable = QStringLiteral("保存的密码无法读出");
    // Ten bytes replace the key, which then cannot unseal the stored password.
    const auto damageKey = [] {
        QFile key(settings::secretKeyFile());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("0123456789");
    };
    // The server password is sealed with the current key, and the key file is then deleted.
    const auto sealedWithoutKey = [] {
        settings::writeStoredSecret(settings::kc::mm, QStringLiteral("server"));
        ASSERT_TRUE(QFile::remove(settings::secretKeyFile()));
    };
    // 4096 bytes of one repeated value replace the whole database, so it is no longer a database
    // file.
    const auto randomBytes = [this] {
        QFile db(folder.file(QStringLiteral("data/data.db")));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write(QByteArray(4096, '\x33'));
    };
    // The folder of the database cannot take its log: a folder in its place, or a full disk.
    std::unique_ptr<lanxu::test::FullDisk> fullDisk;
    // The write-ahead log path beside the database; a folder made there keeps the log from being
    // created.
    const QString log = folder.file(QStringLiteral("data/data.db-wal"));
    const auto folderForTheLog = [&] { ASSERT_TRUE(QDir().mkdir(log)); };
    // The FullDisk object lives in fullDisk until the end of the case, where it is reset.
    const auto diskFull = [&] { fullDisk = std::make_unique<lanxu::test::FullDisk>(folder.file(QStringLiteral("data"))); };
    const std::vector<Case> cases = {
        {"damaged key", damageKey, unreadable, {}, Login::Works},
        {"sealed password, key missing", sealedWithoutKey, unreadable, {}, Login::Works},
        {"a folder in place of the log", folderForTheLog, {}, QStringLiteral("无法打开数据库文件"), Login::Refused},
        {"a full disk", diskFull, {}, QStringLiteral("磁盘空间已满"), Login::Refused},
        {"random bytes as database", randomBytes, {}, QStringLiteral("不是数据库文件"), Login::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::writeStoredSecret(settings::dl::mm, QStringLiteral("abc"));  // creates the key
        c.make();
        ui.clear();
        std::unique_ptr<Tdl> dialog;
        // Opening must not throw for any case; the dialog is needed for the attempt below.
        ASSERT_NO_THROW(dialog = openDialog());
        if (c.openMessage.isEmpty()) {
            EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(ui.shown[0].text.startsWith(c.openMessage)) << ui.shown[0].text.toStdString();
            // Reading did not make a new key.
            EXPECT_NE(QFileInfo(settings::secretKeyFile()).size(), security::SecretBox::KeyBytes);
        }
        ui.clear();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        if (c.login == Login::Works) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << ui.texts().join(QLatin1Char('\n')).toStdString();
            // The remembered password is sealed again with a sound key and reads back.
            bool failed = true;
            EXPECT_EQ(settings::readStoredSecret(settings::dl::mm, {}, &failed), QStringLiteral("abc"));
            EXPECT_FALSE(failed);
        } else {
            ASSERT_FALSE(ui.shown.empty());
            EXPECT_EQ(ui.shown.back().kind, lanxu::test::Shown::Error);
            EXPECT_TRUE(ui.shown.back().text.contains(c.loginMessage)) << ui.shown.back().text.toStdString();
            EXPECT_TRUE(ui.shown.back().text.contains(folder.file(QStringLiteral("data/data.db"))))
                << ui.shown.back().text.toStdString();
            EXPECT_TRUE(dialog->isVisible());
        }
        // Releases the dialog, both databases, the full disk and the log folder, so this case's
        // damage does not reach the next.
        dialog.reset();
        ctx.setDb(nullptr);
        ctx.setBarcodeDb(nullptr);
        fullDisk.reset();
        QDir(log).removeRecursively();
    }
}

// Power failed in the middle of a compaction: the database file is gone, its previous file and
// the compacted copy lie beside. The login puts the shop back and says so; nothing is empty.
TEST_F(StartupFaultTest, AnInterruptedCompactionIsPutBackAtLogin)
{
    // data.db is renamed to .old and a copy lies as temp.db, as after a cut-short compaction; the
    // login must put the file back, name data.db.old under the attention caption, and leave no
    // .old file.
    const QString file = folder.file(QStringLiteral("data/data.db"));
    ASSERT_TRUE(QFile::copy(file, folder.file(QStringLiteral("data/temp.db"))));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".old")));
    auto dialog = openDialog();
    attempt(*dialog, QStringLiteral("ls"), QStringLiteral("xyz"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << ui.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("注意"));
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("“data.db.old”"))) << ui.shown[0].text.toStdString();
    EXPECT_EQ(ctx.login().OperatorName, QStringLiteral("李四"));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".old")));
}

// Damage in a page that opening the file does not read (the second page, pages near the end):
// the login is refused before anything writes to the file, which stays byte for byte as it was,
// and the message names the sound backup and how to put it in place.
TEST_F(StartupFaultTest, ADamagedDatabaseIsRefusedAtLoginAndLeftUntouched)
{
    const QString file = folder.file(QStringLiteral("data/data.db"));
    const QString backup = folder.file(QStringLiteral("backup/20240301.bak"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("backup"))));
    {
        // 3000 rows of 80 characters, about 240000 bytes, spread the table over dozens of
        // 4096-byte pages, so both ranges below exist; VACUUM INTO then writes the sound backup.
        auto db = db::Database::openSqlite(file);
        db->execute("CREATE TABLE filler (a INTEGER PRIMARY KEY, b TEXT)");
        db::Transaction tx(*db);
        for (int i = 0; i < 3000; ++i)
            db->execute("INSERT INTO filler (a, b) VALUES (?, ?)", {i, QString(80, QLatin1Char('z'))});
        tx.commit();
        db->exec("VACUUM INTO ?", {backup});
    }
    // Returns the whole file, or an empty array when it cannot be opened.
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray pristine = bytes();
    // The second case starts 32768 bytes before the end and covers 16384 bytes, four 4096-byte
    // pages.
    const struct {
        const char* what;
        qint64 from;  // negative: from the end
        qint64 length;
    } cases[] = {
        {"the second page", 4096, 4096},
        {"pages near the end", -4096 * 8, 4096 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(file);
            // Each case starts from the pristine bytes, then overwrites its range with 0xEE.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(pristine);
            ASSERT_TRUE(f.seek(c.from < 0 ? f.size() + c.from : c.from));
            f.write(QByteArray(c.length, '\xEE'));
        }
        const QByteArray damaged = bytes();
        ui.clear();
        auto dialog = openDialog();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->isVisible());
        const QString said = ui.texts().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("数据库文件“%1”已损坏，无法登录。").arg(file))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("完好的备份文件有“%1”。").arg(backup))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("复制到文件夹“%1”中并改名为“data.db”").arg(folder.file(QStringLiteral("data")))))
            << said.toStdString();
        // The message must not point to the restore command, which only a login reaches.
        EXPECT_FALSE(said.contains(QStringLiteral("请用备份恢复"))) << said.toStdString();
        dialog.reset();
        ctx.setDb(nullptr);
        // Comparing with the damaged bytes, not the pristine ones, shows the refused login wrote
        // nothing.
        EXPECT_TRUE(bytes() == damaged) << "the damaged file was written to";
    }
}

// A damaged database beside a sound copy that a cut-short compaction or restore left: the message
// names the copy, which may be newer than any backup, and what to do with it.
TEST_F(StartupFaultTest, ADamagedDatabaseBesideASoundCopyNamesTheCopy)
{
    const QString file = folder.file(QStringLiteral("data/data.db"));
    const QString pristine = folder.file(QStringLiteral("pristine.db"));
    {
        auto db = db::Database::openSqlite(file);
        db->execute("CREATE TABLE filler (a INTEGER PRIMARY KEY, b TEXT)");
        db::Transaction tx(*db);
        for (int i = 0; i < 3000; ++i)
            db->execute("INSERT INTO filler (a, b) VALUES (?, ?)", {i, QString(80, QLatin1Char('z'))});
        tx.commit();
        db->exec("VACUUM INTO ?", {pristine});
    }
    // Overwrites from an offset, a negative one counting from the end, without truncating the
    // file.
    const auto overwrite = [&](qint64 from, qint64 bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(from < 0 ? f.size() + from : from));
        f.write(QByteArray(bytes, '\xEE'));
    };
    struct Case {
        const char* what;
        const char* copy;  // the sound copy beside the database; nullptr: none
        std::function<void()> damage;
    };
    // Overwriting the first 8192 bytes destroys the header, so no database is left; the
    // damaged-pages case hits the same range as the test above.
    const Case cases[] = {
        {"no database any more", "data.db.old", [&] { overwrite(0, 8192); }},
        {"damaged pages", "temp.db", [&] { overwrite(-4096 * 8, 4096 * 4); }},
        {"no database any more, no copy beside it", nullptr, [&] { overwrite(0, 8192); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes data.db, its journals and any temp.db the previous case left, hidden files
        // included.
        for (const QString& f : QDir(folder.file("data")).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(QLatin1String("data.db")) || f.startsWith(QLatin1String("temp.db"))) {
                ASSERT_TRUE(QFile::remove(folder.file("data/" + f)));
            }
        ASSERT_TRUE(QFile::copy(pristine, file));
        if (c.copy) {
            ASSERT_TRUE(QFile::copy(pristine, folder.file(QStringLiteral("data/") + QLatin1String(c.copy))));
        }
        c.damage();
        ui.clear();
        auto dialog = openDialog();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        EXPECT_NE(dialog->result(), QDialog::Accepted) << ui.texts().join('|').toStdString();
        const QString said = ui.texts().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(file)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("已损坏"))) << said.toStdString();
        if (c.copy) {
            EXPECT_TRUE(said.contains(QStringLiteral("“%1").arg(QLatin1String(c.copy)))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("完好的数据库副本"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("复制为“data.db”"))) << said.toStdString();
        } else {
            // Without a copy the message points to a .bak file instead.
            EXPECT_TRUE(said.contains(QStringLiteral(".bak 文件）复制到文件夹“%1”中并改名为“data.db”").arg(folder.file("data"))))
                << said.toStdString();
        }
        // Refused at the login: no word of a command that only a login reaches.
        EXPECT_FALSE(said.contains(QStringLiteral("请用备份恢复"))) << said.toStdString();
        dialog.reset();
        ctx.setDb(nullptr);
    }
}

TEST_F(StartupFaultTest, ABarcodeLibraryThatCannotBeWrittenOpensQuietly)
{
    // The test expects the barcode library to open without a message, while a write to it throws
    // DbError and its health problem mentions read-only.
    db::Database::openSqlite(folder.file(QStringLiteral("data/SP.db")))->execute(QStringLiteral("CREATE TABLE t (a)"));
    auto dialog = openDialog();
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(ctx.barcodeDb(), nullptr);
    EXPECT_THROW(ctx.barcodeDb()->execute(QStringLiteral("INSERT INTO t (a) VALUES (1)")), db::DbError);
    EXPECT_EQ(ctx.barcodeDb()->healthProblem().contains(QStringLiteral("只读")), true);
}

TEST_F(StartupFaultTest, APercentSignInTheProgramPathIsDoubledInTheShortcut)
{
    // A percent sign in the path is doubled in Exec, since desktop entries treat % as the start of
    // a field code.
    const QString file = createDesktopShortcut(desktopFolder(), QStringLiteral("岚序"), QStringLiteral("/opt/50%off/lanxu"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/50%%off/lanxu\"\n"))) << text.toStdString();
}

// The login says why the server could not be used, on the line after the usual one.
TEST_F(StartupFaultTest, ServerLoginReasons)
{
    LANXU_REQUIRE_SERVER();
    lanxu::test::PgTestDatabase pg(*lanxu::test::testServer());
    // A role that may log in but not create the extension the schema needs.
    {
        // The admin connection drops citext and the clerk role, creates the clerk as a login role,
        // and takes CREATE from PUBLIC on the database and on the public schema, so the clerk
        // cannot create the extension.
        auto admin = pg.connect();
        admin->execScript({QStringLiteral("DROP EXTENSION IF EXISTS citext"), QStringLiteral("DROP ROLE IF EXISTS lanxu_clerk"),
                           QStringLiteral("CREATE ROLE lanxu_clerk LOGIN")});
        admin->execScript({QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC").arg(pg.params().database),
                           QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC")});
    }
    struct Case {
        const char* what;
        QString server, user, database;
        QString reason;
    } cases[] = {
        {"stopped server", QStringLiteral("127.0.0.1:1"), pg.params().user, pg.params().database,
         QStringLiteral("服务器 127.0.0.1:1 没有响应（服务器未启动或网络不通）。")},
        {"no such database", QStringLiteral("%1:%2").arg(pg.params().host).arg(pg.params().port), pg.params().user,
         QStringLiteral("no_such_db_here"), QStringLiteral("服务器上没有数据库“no_such_db_here”。")},
        {"no CREATE right", QStringLiteral("%1:%2").arg(pg.params().host).arg(pg.params().port),
         QStringLiteral("lanxu_clerk"), pg.params().database,
         QStringLiteral("SQL用户“lanxu_clerk”没有在数据库“%1”中创建扩展 citext 的权限（需要该数据库的 CREATE 权限）。")
             .arg(pg.params().database)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        auto dialog = openDialog();
        QTest::mouseClick(child<QPushButton>(*dialog, "BitBtn1"), Qt::LeftButton);
        auto* net = child<QCheckBox>(*dialog, "CheckBox3");
        // The box is clicked only when unticked, because an earlier click wrote SFDZ and the next
        // dialog may open with it ticked.
        if (!net->isChecked())
            QTest::mouseClick(net, Qt::LeftButton);
        child<QLineEdit>(*dialog, "Edit3")->setText(c.server);
        child<QLineEdit>(*dialog, "Edit4")->setText(c.user);
        child<QLineEdit>(*dialog, "Edit6")->setText(c.database);
        attempt(*dialog, QStringLiteral("sa"), QStringLiteral("123"));
        ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join(QLatin1Char('|')).toStdString();
        // Each reason follows the fixed first line after a line break.
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("无法连结远程数据库！\n") + c.reason);
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("注意"));
        EXPECT_FALSE(ctx.hasDb());
    }
    // Drops everything the clerk role owns on the server.
    pg.connect()->execScript({QStringLiteral("DROP OWNED BY lanxu_clerk")});
}

// Files the user who starts the program cannot write, as an ordinary user meets them (root
// ignores file modes). The start says what to mend and leaves nothing that outlives the mending.
class FilesOfAnotherMode : public StartupFaultTest {
protected:
    // Skips when ordinaryUserMissing gives a reason; the folder is handed to the ordinary user
    // after the ini is written, so the ini is theirs too.
    void SetUp() override
    {
        StartupFaultTest::SetUp();
        if (const QString missing = lanxu::test::ordinaryUserMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        // No desktop shortcut: the first-start marker is in place.
        writeIni("[dl]\ncs=1\n");
        ASSERT_TRUE(lanxu::test::giveToOrdinaryUser(folder.path()));
    }
    QString data(const char* name) const { return folder.file(QStringLiteral("data/") + QLatin1String(name)); }
    // A login as the ordinary user through the dialog: "accepted", or the messages shown. After
    // a login a save is made, as the operator's first document would; its failure is told.
    QString loginAsOrdinaryUser()
    {
        // runAsOrdinaryUser gives an optional; an empty one fails the expectation and an empty
        // string is returned.
        const auto text = lanxu::test::runAsOrdinaryUser([this] {
            auto dialog = openDialog();
            attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
            // Only after an accepted login (code 001) is a save tried; its failure becomes a
            // message in the returned text.
            if (ctx.login().OperatorCode == QLatin1String("001")) {
                try {
                    db::Transaction tx(ctx.db());
                    // The child's own code: each login saves a row of its own.
                    ctx.db().execute("INSERT INTO BM_CK (BM, MC) VALUES (?, 'saved')",
                                     {QStringLiteral("S%1").arg(QCoreApplication::applicationPid())});
                    tx.commit();
                } catch (const std::exception& e) {
                    ui.message(QStringLiteral("save failed: ") + exceptionText(e), {}, MsgIcon::None, nullptr);
                }
            }
            const QString messages = ui.texts().join(QLatin1Char('\n'));
            dialog.reset();
            ctx.setDb(nullptr);
            // The result begins with accepted and a line break when the login was accepted, so
            // callers check with startsWith.
            return ctx.login().OperatorCode == QLatin1String("001") ? QStringLiteral("accepted\n") + messages : messages;
        });
        EXPECT_TRUE(text.has_value());
        return text.value_or(QString());
    }
    // Read and write for the owner only, the mode the journals must have afterward.
    static QFile::Permissions ownerOnly() { return QFile::ReadOwner | QFile::WriteOwner; }
};

TEST_F(FilesOfAnotherMode, AReadOnlyDatabaseOrJournalSaysWhatToMendAndWorksOnceMended)
{
    const QString file = data("data.db");
    struct Case {
        const char* what;
        const char* readOnly;  // the file made read-only for the first start
        bool refused;          // the first start refuses (else it mends the file itself)
    };
    // Only a read-only database refuses; read-only index or log files are mended by the start
    // itself.
    const Case cases[] = {
        {"the database file", "data.db", true},
        {"an index left read-only by an earlier start", "data.db-shm", false},
        {"a log left read-only by an earlier start", "data.db-wal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString readOnly = data(c.readOnly);
        // The journal file may not exist yet, so an empty one is made before its mode is set.
        if (!QFileInfo::exists(readOnly)) {
            QFile f(readOnly);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Ownership is handed over again in each case, because new files were made by the test's
        // own user.
        ASSERT_TRUE(lanxu::test::giveToOrdinaryUser(folder.path()));
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));

        const QString first = loginAsOrdinaryUser();
        if (c.refused) {
            EXPECT_FALSE(first.startsWith(QStringLiteral("accepted"))) << first.toStdString();
            EXPECT_TRUE(first.contains(file)) << first.toStdString();
            EXPECT_TRUE(first.contains(QStringLiteral("只读")) && first.contains(QStringLiteral("写入权限")))
                << first.toStdString();
            EXPECT_FALSE(first.contains(QStringLiteral("升级"))) << first.toStdString();
            // Nothing was made beside the file that would refuse the next start.
            for (const char* journal : {"data.db-shm", "data.db-wal"})
                EXPECT_FALSE(QFileInfo::exists(data(journal))) << journal;
            // The owner does as told.
            ASSERT_TRUE(QFile::setPermissions(readOnly, ownerOnly()));
            const QString mended = loginAsOrdinaryUser();
            EXPECT_TRUE(mended.startsWith(QStringLiteral("accepted"))) << mended.toStdString();
            EXPECT_FALSE(mended.contains(QStringLiteral("save failed"))) << mended.toStdString();
        } else {
            EXPECT_TRUE(first.startsWith(QStringLiteral("accepted"))) << first.toStdString();
            EXPECT_FALSE(first.contains(QStringLiteral("save failed"))) << first.toStdString();
        }
        // Any journal left after the case must be readable and writable by its owner.
        for (const char* journal : {"data.db-shm", "data.db-wal"})
            if (QFileInfo::exists(data(journal))) {
                EXPECT_EQ(QFileInfo(data(journal)).permissions() & ownerOnly(), ownerOnly()) << journal;
            }
    }
}

// A settings file the user cannot write: the login goes ahead; only what it would remember is
// lost, and that is said once, however many presses it takes.
TEST_F(FilesOfAnotherMode, AReadOnlySettingsFileDoesNotStopTheLogin)
{
    const QString ini = settings::filePath();
    // The ini is made read-only and its bytes kept, to show afterward that nothing changed it.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray text = before.readAll();
    const auto shown = lanxu::test::runAsOrdinaryUser([this] {
        auto dialog = openDialog();
        // A wrong password first, then the right one: two presses, yet the not-saved message is
        // expected once.
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("bad"));
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        const bool accepted = dialog->result() == QDialog::Accepted && ctx.login().OperatorCode == QLatin1String("001");
        dialog.reset();
        ctx.setDb(nullptr);
        return (accepted ? QStringLiteral("accepted\n") : QString()) + ui.texts().join(QLatin1Char('\n'));
    });
    ASSERT_TRUE(shown.has_value());
    const QStringList lines = shown->split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("accepted")) << shown->toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("没有保存")).size(), 1) << shown->toStdString();
    EXPECT_EQ(lines.filter(wrongPassword()).size(), 1) << shown->toStdString();
    EXPECT_TRUE(shown->contains(ini)) << shown->toStdString();
    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), text);
    // No temporary or backup file beside Default.ini may remain.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("Default.ini*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Default.ini")});
}

// After the login, the other writes nobody asked for (a window's folder, a reminder's date) are
// not said again: the login said it, once a run. A save the owner asks for says so every time.
// The file is left as it was.
TEST_F(FilesOfAnotherMode, AReadOnlySettingsFileIsSaidOnceARunAndAtEverySave)
{
    const QString ini = settings::filePath();
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray text = before.readAll();
    const auto shown = lanxu::test::runAsOrdinaryUser([this] {
        auto dialog = openDialog();
        attempt(*dialog, QStringLiteral("zs"), QStringLiteral("abc"));
        dialog.reset();
        // Counts how often the ini path appears in the messages so far; the login is expected to
        // name it once.
        const int afterLogin = ui.texts().join(QLatin1Char('\n')).count(settings::filePath());
        // What windows write as they close or run.
        settings::remember([] { settings::write(settings::dc::tlj, QStringLiteral("/srv/exchange")); });
        settings::remember([] { settings::write(settings::dxqf::T_SRTSRQ, QStringLiteral("2025-04-07")); });
        // The two writes go through remember and are expected to add no further mention after the
        // login's.
        const int unasked = ui.texts().join(QLatin1Char('\n')).count(settings::filePath()) - afterLogin;
        // Saves, each through the default error box.
        for (int i = 0; i < 2; ++i)
            guarded(nullptr, [] { settings::write({{settings::CZ::BZ, QStringLiteral("22")}, {settings::CZ::TM, QStringLiteral("7")}}); });
        const int asked = ui.texts().join(QLatin1Char('\n')).count(settings::filePath()) - afterLogin - unasked;
        ctx.setDb(nullptr);
        return QStringLiteral("%1 %2 %3").arg(afterLogin).arg(unasked).arg(asked);
    });
    ASSERT_TRUE(shown.has_value());
    // One mention from the login, none from the unasked writes, two from the saves.
    EXPECT_EQ(*shown, QStringLiteral("1 0 2"));
    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), text);
}

TEST_F(StartupFaultTest, AServerPasswordSealedElsewhereLeavesTheBoxEmpty)
{
    settings::writeStoredSecret(settings::kc::mm, QStringLiteral("server"));
    // Another workstation's key.
    ASSERT_TRUE(QFile::remove(settings::secretKeyFile()));
    // other is made on the key file path after its removal, as the key of another workstation; the
    // dialog must leave Edit5 empty and show one message saying the stored password cannot be
    // read.
    security::SecretBox other(settings::secretKeyFile());
    auto dialog = openDialog();
    EXPECT_EQ(child<QLineEdit>(*dialog, "Edit5")->text(), QString());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("保存的密码无法读出"))) << ui.shown[0].text.toStdString();
}

}  // namespace
}  // namespace lanxu::login::test
