/*
 * Builds the environment for the login tests. SetUp makes the fixture's context the current app
 * and points HOME and XDG_CONFIG_HOME at a temporary folder. It then adds two operators to the
 * BM_YG table, and TearDown restores the previous app and variables. The helpers open a shown
 * dialog on that context and fill in its name and password fields by object name. SetUp must run
 * before openDialog or attempt so the dialog reads the seeded rows.
 */
#include "login_test_support.h"

#include "base/passwords.h"
#include "session/login_service.h"
#include "base/settings.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace lanxu::login::test {

namespace {
// Returns the prior value, or nothing if the variable was unset, so restoreEnv can tell an unset
// variable from an empty one.
std::optional<QByteArray> swapEnv(const char* name, const QByteArray& value)
{
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name))
        old = qgetenv(name);
    qputenv(name, value);
    return old;
}

void restoreEnv(const char* name, const std::optional<QByteArray>& old)
{
    if (old)
        qputenv(name, *old);
    else
        qunsetenv(name);
}
}  // namespace

void LoginFixture::SetUp()
{
    previousApp_ = setApp(&ctx);
    // The desktop folder follows HOME; keep shortcuts out of the real one.
    oldHome_ = swapEnv("HOME", home_.path().toLocal8Bit());
    oldConfig_ = swapEnv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toLocal8Bit());
    QDir(home_.path()).mkpath(QStringLiteral("Desktop"));

    auto db = openLocalDatabase(folder.file(QStringLiteral("data/data.db")), true);
    const QString sql = QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, MRCK, QXQT) VALUES (?, ?, ?, ?, ?, ?)");
    db->execute(sql, {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("abc"),
                      QStringLiteral("02"), QStringLiteral("QX-16,")});
    // One password is stored as plain text and the other hashed, so tests can cover both stored
    // forms.
    db->execute(sql, {QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("ls"),
                      security::hashPassword(QStringLiteral("xyz")), QStringLiteral("01"), QString()});
}

void LoginFixture::TearDown()
{
    setApp(previousApp_);
    restoreEnv("HOME", oldHome_);
    restoreEnv("XDG_CONFIG_HOME", oldConfig_);
}

void LoginFixture::writeIni(const QByteArray& text)
{
    QFile f(settings::filePath());
    // A failure here ends only this helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString LoginFixture::desktopFolder() const
{
    return home_.path() + QStringLiteral("/Desktop");
}

std::unique_ptr<Tdl> LoginFixture::openDialog()
{
    auto dialog = std::make_unique<Tdl>(nullptr, ctx);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
}

void LoginFixture::attempt(Tdl& dialog, const QString& name, const QString& password)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(name);
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(password);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
}

}  // namespace lanxu::login::test
