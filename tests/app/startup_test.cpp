#include "app/long_lived_windows.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "support/recording_ui.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace lanxu {
namespace {

TEST(SingleInstance, SecondOwnerIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstanceLock>(QStringLiteral("岚序超市管理系统"), dir.path());
    SingleInstanceLock second(QStringLiteral("岚序超市管理系统"), dir.path());
    EXPECT_TRUE(first->acquire());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old_); }

    test::RecordingUi ui;

private:
    QTemporaryDir runtime_;
    QByteArray old_;
};

TEST_F(StartupTest, SecondStartIsRefusedBeforeAnyWindow)
{
    SingleInstanceLock running(login::applicationTitle());
    ASSERT_TRUE(running.acquire());
    int windows = 0;
    EXPECT_EQ(startProgram([&] { ++windows; return std::unique_ptr<QWidget>(); }, false), 0);
    EXPECT_EQ(windows, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("程序已运行！"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示"));
}

TEST_F(StartupTest, MainWindowIsCreatedOnAFreshDataModule)
{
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
    EXPECT_TRUE(ui.shown.empty());
    // The lock is given back when the program ends.
    SingleInstanceLock next(login::applicationTitle());
    EXPECT_TRUE(next.acquire());
}

TEST_F(StartupTest, AnExceptionDuringStartUpIsShownInsteadOfEndingTheProgram)
{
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
    class Main : public QWidget {
    public:
        explicit Main(QStringList& events) : events_(events) {}

    protected:
        void showEvent(QShowEvent*) override { events_ << QStringLiteral("main shown"); }

    private:
        QStringList& events_;
    };
    QWidget* main = nullptr;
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
    EXPECT_EQ(events, (QStringList{"main created", "Txzkh", "TSQL_YJ", "main shown"}));
}

}  // namespace
}  // namespace lanxu
