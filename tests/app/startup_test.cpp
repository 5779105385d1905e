/*
 * Exercises program start-up: the single-instance lock, copying delivered files into a program
 * folder, installing Chinese Qt texts, and startProgram. startProgram takes a factory for the main
 * window, a flag and, optionally, a list of long-lived windows, and it returns the exit code.
 * StartupTest points XDG_RUNTIME_DIR at a fresh temporary directory for each test and restores it
 * afterwards. The locks in these tests are taken without a directory. Messages that start-up shows
 * are recorded in ui.shown, where the tests read their kind, text and caption. The last test
 * drives the real program through its login and every registered menu item.
 */
#include "app/long_lived_windows.h"
#include "app/main_window_factory.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "real_program.h"
#include "support/child_process.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

#include "base/program_folder.h"
#include "base/settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanxu {
namespace {

TEST(SingleInstance, SecondOwnerIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstanceLock>(QStringLiteral("岚序超市管理系统"), dir.path());
    SingleInstanceLock second(QStringLiteral("岚序超市管理系统"), dir.path());
    EXPECT_TRUE(first->acquire());
    EXPECT_FALSE(second.acquire());
    // Destroying the first owner gives the lock back. The second object's earlier refusal does not
    // stop it from acquiring on a later call.
    first.reset();
    EXPECT_TRUE(second.acquire());
}

// A fresh program folder gets the delivered files it lacks; the shop's own files stay.
TEST(DeliveredFiles, AreCopiedWhereAbsentAndNeverOverwritten)
{
    QTemporaryDir home;
    const QString own = QStringLiteral("PrintFormat/销售出库单.frf");
    // The shop's own file is placed where a delivered file could land. The install must neither
    // replace it nor list it as copied.
    QDir(home.path()).mkpath(QStringLiteral("PrintFormat"));
    QFile mine(home.filePath(own));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the shop's own layout");
    mine.close();

    // installDeliveredFiles returns the relative paths it actually copied, so the list tells what
    // was missing before the call.
    const QStringList copied = installDeliveredFiles(DeliveredFiles, home.path());
    EXPECT_TRUE(copied.contains(QStringLiteral("WYDHCK/index.htm"))) << copied.join(' ').toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("PrintFormat/条形码.frf")));
    EXPECT_FALSE(copied.contains(own));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("the shop's own layout"));
    QFile page(home.filePath(QStringLiteral("WYDHCK/index.htm")));
    // Opening for read and write checks that the copy carries write permission, not only that it
    // exists.
    EXPECT_TRUE(page.open(QIODevice::ReadWrite)) << "a copied file can be edited";
    EXPECT_GT(page.size(), 0);
    // A second run finds every file present and copies nothing, so calling it at each start
    // changes nothing once the folder is complete.
    EXPECT_TRUE(installDeliveredFiles(DeliveredFiles, home.path()).isEmpty());
}

// Qt's standard buttons read Chinese, and QLocale() gives Chinese forms under any system locale.
TEST(ChineseTexts, QtsOwnButtonsAndTheDefaultLocale)
{
    // Saved because installChineseTexts also changes the default locale, as the QLocale() check
    // shows. It is set back at the end together with removing the translator, so later tests see
    // the old state.
    const QLocale previous;
    QTranslator* qt = installChineseTexts();
    ASSERT_NE(qt, nullptr) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 12), QStringLiteral("dddd")), QStringLiteral("星期六"));
    QCoreApplication::removeTranslator(qt);
    // The caller owns the returned translator: it is removed from the application first, then
    // deleted.
    delete qt;
    QLocale::setDefault(previous);
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can put the variable back after each test. runtime_ gives each test its
        // own directory.
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old_); }

    test::RecordingUi ui;

private:
    // Lives as long as the fixture, so the directory exists for the whole test and is deleted with
    // it.
    QTemporaryDir runtime_;
    QByteArray old_;
};

TEST_F(StartupTest, SecondStartIsRefusedBeforeAnyWindow)
{
    // A lock held under the program's own title stands for a copy that is already running.
    SingleInstanceLock running(login::applicationTitle());
    ASSERT_TRUE(running.acquire());
    int windows = 0;
    // On refusal startProgram returns 0 and never calls the factory, so the counter stays 0.
    // Exactly one message with the expected text and caption is recorded.
    EXPECT_EQ(startProgram([&] { ++windows; return std::unique_ptr<QWidget>(); }, false), 0);
    EXPECT_EQ(windows, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("程序已运行！"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示"));
}

TEST_F(StartupTest, MainWindowIsCreatedOnAFreshDataModule)
{
    // The factory must run under a fresh AppContext: app() seen inside it differs from the test's,
    // and the test's context is current again once startProgram returns.
    AppContext* outer = &app();
    AppContext* seen = nullptr;
    QWidget* created = nullptr;
    EXPECT_EQ(startProgram(
                  [&] {
                      seen = &app();
                      auto w = std::make_unique<QWidget>();
                      created = w.get();
                      return w;
                  },
                  false),
              0);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, outer);
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(&app(), outer);
    // A clean start shows no message at all.
    EXPECT_TRUE(ui.shown.empty());
    // The lock is given back when the program ends.
    SingleInstanceLock next(login::applicationTitle());
    EXPECT_TRUE(next.acquire());
}

// The program killed while it writes "Default.ini" (here by the file size limit, in a child):
// the temporary file it leaves holds the sealed passwords, so it is the owner's alone, and the
// next start removes it; the copies the owner made beside the file stay, whatever their names,
// and the settings stay as last written.
TEST_F(StartupTest, ASettingsWriteCutShortLeavesAPrivateFileThatTheNextStartRemoves)
{
    // The temporary program folder holds Default.ini. The user value is first written as "zs", so
    // the final check can tell that the cut-short write changed nothing.
    test::TempProgramFolder folder;
    settings::write(settings::dl::user, QStringLiteral("zs"));
    // In the child, alarm bounds a hang. umask 022 would leave a new file readable by group and
    // others unless the settings code creates it private. The file size limit then kills the
    // process in the middle of the write.
    const int ended = test::runInChild([] {
        ::alarm(60);
        ::umask(022);
        // A 64-byte limit against a 4096-character value guarantees the write exceeds it and
        // raises SIGXFSZ.
        const rlimit small{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &small);
        settings::write(settings::dl::user, QString(4096, QLatin1Char('x')));
        return 0;
    });
    // runInChild is expected to report a child killed by a signal as 128 plus the signal number.
    // Any other result means the write finished or failed another way.
    ASSERT_EQ(ended, 128 + SIGXFSZ) << "the write was not cut short";
    const QDir dir(folder.path());
    // Exactly one leftover file matching Default.ini.* must exist, the interrupted temporary, and
    // neither group nor others may read it.
    const QStringList left = dir.entryList({QStringLiteral("Default.ini.*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(left[0])).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
        << left[0].toStdString();

    // Copies the owner made beside the file, including names that look like temporaries or
    // backups. Each must survive the next start untouched.
    const QStringList copies = {
        QStringLiteral("Default.ini.Backup"), QStringLiteral("Default.ini.BACKUP"), QStringLiteral("Default.ini.backup"),
        QStringLiteral("Default.ini.202412"), QStringLiteral("Default.ini.Copy01"), QStringLiteral("Default.ini.bak001"),
        QStringLiteral("Default.ini.q7RkZa"), QStringLiteral("Default.ini.tmp-old001"), QStringLiteral("Default.ini.tmp"),
        QStringLiteral("旧Default.ini.bak"),
    };
    for (const QString& name : copies) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("[dl]\nuser=sa\n");
    }
    // This start must remove only the interrupted temporary. Afterwards the folder holds exactly
    // the owner's copies plus Default.ini, and the user value still reads "zs".
    EXPECT_EQ(startProgram([] { return std::unique_ptr<QWidget>(); }, false), 0);
    QStringList expected = copies;
    expected << QStringLiteral("Default.ini");
    expected.sort();
    QStringList now = dir.entryList(QDir::Files | QDir::Hidden);
    now.sort();
    EXPECT_EQ(now.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("zs"));
}

TEST_F(StartupTest, AnExceptionDuringStartUpIsShownInsteadOfEndingTheProgram)
{
    // A factory that throws makes startProgram return 1 instead of propagating. The exception's
    // text is shown once as an error message.
    EXPECT_EQ(startProgram([]() -> std::unique_ptr<QWidget> { throw std::runtime_error("密钥文件已损坏"); }, false), 1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::Error);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("密钥文件已损坏"));
    // The program ended in order: the single-instance lock is free again.
    SingleInstanceLock next(login::applicationTitle());
    EXPECT_TRUE(next.acquire());
}

TEST_F(StartupTest, LongLivedWindowsComeInOrderBeforeTheMainWindowShows)
{
    QStringList events;
    // Main logs when Qt shows it, so the event list places the show after the factory and the
    // long-lived windows.
    class Main : public QWidget {
    public:
        explicit Main(QStringList& events) : events_(events) {}

    protected:
        void showEvent(QShowEvent*) override { events_ << QStringLiteral("main shown"); }

    private:
        QStringList& events_;
    };
    QWidget* main = nullptr;
    // Each long-lived window's callback receives the owner. Txzkh logs whether that owner is the
    // main window the factory just created.
    const std::vector<LongLivedWindow> windows = {
        {"Txzkh", [&](QWidget* owner) { events << (owner == main ? "Txzkh" : "Txzkh without owner"); }},
        {"TSQL_YJ", [&](QWidget*) { events << QStringLiteral("TSQL_YJ"); }},
    };
    EXPECT_EQ(startProgram(
                  [&] {
                      auto w = std::make_unique<Main>(events);
                      main = w.get();
                      events << QStringLiteral("main created");
                      return w;
                  },
                  false, windows),
              0);
    // The factory runs first, then the long-lived windows in list order with the main window as
    // owner, and only then does the main window receive its show event.
    EXPECT_EQ(events, (QStringList{"main created", "Txzkh", "TSQL_YJ", "main shown"}));
}

// The program as runProgram builds it: the real command table, the login dialog, the main window
// and the long-lived windows. Every menu item with a registered window opens one of its class.
TEST_F(StartupTest, TheRealProgramOpensTheWindowOfEachMenuItem)
{
    // The real program gets a temporary program folder and a temporary HOME, which is restored
    // after the run.
    test::TempProgramFolder folder;
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());

    QStringList opened;
    // Arguments: the recording UI, a login step that accepts, the body run against the main form,
    // a limit of 180000, and a lambda that reports the items opened so far.
    test::runRealProgram(
        ui, [](Tform1&) { return true; },
        [&](Tform1& form) {
            // Only commands with a factory are tried. Each must name a window class, be clickable
            // in the menu, and open a window whose objectName equals that class.
            for (const Command& c : commands().entries()) {
                if (!c.factory)
                    continue;
                SCOPED_TRACE(c.item.toStdString());
                EXPECT_FALSE(c.windowClass.isEmpty());
                EXPECT_TRUE(form.clickItem(c.item));
                QWidget* w = form.openWindow(c.item);
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->objectName(), c.windowClass);
                opened << c.item;
            }
        },
        180000, [&] { return QStringLiteral("opened: ") + opened.join(' '); });
    qputenv("HOME", oldHome);

    // The master-data tables at least; later windows join as they are registered.
    for (const char* item : {"CD_YG", "N5", "CD_GHS", "CD_SPLB", "CD_SZXM"})
        EXPECT_TRUE(opened.contains(QLatin1String(item))) << item << " " << opened.join(' ').toStdString();
}

}  // namespace
}  // namespace lanxu
