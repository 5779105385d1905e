/*
 * Drives clicks on items of the form opened by the fixture and checks each entry recorded in
 * ui_.shown: a message when the target file is missing, a start or desktop open with the path in
 * native separators once it exists, and a second message when the start fails. The updater test
 * adds the quit question and the close query, which must allow closing before the updater is
 * started. A registered action takes the place of the built-in command for its item.
 */
#include "main_window_fixture.h"
#include "ui/shell/external_commands.h"
#include "base/program_folder.h"

#include <QDir>
#include <QFile>

namespace lanxu::test {
namespace {

class ExternalCommandsTest : public MainWindowFixture {
protected:
    // Creates an empty file of that name in the fixture's folder; opening it for writing is enough
    // to create it.
    void touch(const QString& name)
    {
        QFile f(folder_.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Paths in the expected texts use native separators, so they are built the same way as the
    // code under test builds them.
    QString native(const QString& name) const { return QDir::toNativeSeparators(folder_.file(name)); }
};

TEST_F(ExternalCommandsTest, ProgramsOfTheProgramFolder)
{
    // Each row pairs an item name with the program file its click must start.
    struct Case {
        const char* item;
        QString file;
    } cases[] = {
        {"CD_POS", PointOfSaleProgram},
    };
    Tform1& form = openForm(QStringLiteral("000"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ui_.clear();
        ui_.programStarts = true;
        // Removing the file first makes the not-found branch run, whatever an earlier row left in
        // the folder.
        QFile::remove(folder_.file(c.file));

        form.clickItem(QString::fromUtf8(c.item));
        ASSERT_EQ(ui_.shown.size(), 1u);
        EXPECT_EQ(ui_.shown[0].kind, Shown::Message);
        EXPECT_EQ(ui_.shown[0].text, QStringLiteral("找不到程序：") + native(c.file));
        EXPECT_EQ(ui_.shown[0].caption, QStringLiteral("提示"));

        touch(c.file);
        ui_.clear();
        form.clickItem(QString::fromUtf8(c.item));
        ASSERT_EQ(ui_.shown.size(), 1u);
        EXPECT_EQ(ui_.shown[0].kind, Shown::Program);
        EXPECT_EQ(ui_.shown[0].text, native(c.file));
        EXPECT_TRUE(ui_.shown[0].args.isEmpty());
        // For a program entry the caption field carries the working folder, expected to be the
        // program folder.
        EXPECT_EQ(ui_.shown[0].caption, programFolder()) << "working folder";

        ui_.clear();
        // With programStarts false the test expects two entries: the attempted start first, then
        // the cannot-start text.
        ui_.programStarts = false;
        form.clickItem(QString::fromUtf8(c.item));
        ASSERT_EQ(ui_.shown.size(), 2u);
        EXPECT_EQ(ui_.shown[1].text, QStringLiteral("程序无法启动：") + native(c.file));
    }
}

TEST_F(ExternalCommandsTest, ManualFolderAndScreenSaver)
{
    Tform1& form = openForm(QStringLiteral("000"));

    // Without the manual document the click shows a not-found message; once the file exists it is
    // opened through the desktop.
    form.clickItem(QStringLiteral("CD_SC"));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, QStringLiteral("找不到操作手册：") + native(ManualDocument));
    touch(ManualDocument);
    ui_.clear();
    form.clickItem(QStringLiteral("CD_SC"));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Desktop);
    EXPECT_EQ(ui_.shown[0].text, native(ManualDocument));

    ui_.clear();
    form.clickItem(QStringLiteral("CD_AZML"));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Desktop);
    EXPECT_EQ(ui_.shown[0].text, QDir::toNativeSeparators(programFolder()));

    ui_.clear();
    form.clickItem(QStringLiteral("CD_PB"));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Program);
    // The screen saver is started as a command with the single argument activate, not as a file of
    // the program folder.
    EXPECT_EQ(ui_.shown[0].text, QStringLiteral("xdg-screensaver"));
    EXPECT_EQ(ui_.shown[0].args, QStringList{QStringLiteral("activate")});

    ui_.clear();
    ui_.programStarts = false;
    form.clickItem(QStringLiteral("CD_PB"));
    // Both failure texts are expected, in the order of the clicks.
    form.clickItem(QStringLiteral("CD_AZML"));
    EXPECT_EQ(ui_.texts(), (QStringList{QStringLiteral("无法启动屏幕保护程序。"),
                                         QStringLiteral("无法打开安装目录：") +
                                             QDir::toNativeSeparators(programFolder())}));
}

TEST_F(ExternalCommandsTest, TheUpdaterStartsOnlyAfterTheMainWindowClosed)
{
    bool closing = false;
    // The close query reads closing by reference, so each step below decides whether the window
    // may close.
    table_.setCloseQuery([&closing] { return closing; });
    Tform1& form = openForm(QStringLiteral("000"));
    const QString question = QStringLiteral("升级前需要先退出软件，是否现在退出？");

    // A missing updater is told before the program is asked to quit.
    ui_.answers = {Answer::Yes};
    // closing is true so that only the missing updater can keep the window open in this step.
    closing = true;
    form.clickItem(QStringLiteral("CD_RJSJ"));
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("找不到程序：") + native(UpdaterProgram)});
    EXPECT_TRUE(form.isVisible());
    closing = false;
    touch(UpdaterProgram);

    ui_.clear();
    ui_.answers = {Answer::No};
    form.clickItem(QStringLiteral("CD_RJSJ"));
    EXPECT_EQ(ui_.texts(), QStringList{question});
    EXPECT_TRUE(form.isVisible());

    ui_.clear();
    ui_.answers = {Answer::Yes};  // the exit is cancelled by the close query
    form.clickItem(QStringLiteral("CD_RJSJ"));
    EXPECT_EQ(ui_.texts(), QStringList{question});
    EXPECT_TRUE(form.isVisible());

    ui_.clear();
    ui_.programStarts = true;
    ui_.answers = {Answer::Yes};
    // Only with the file present, a Yes answer and a close query that allows closing does the
    // window hide; the updater start is then the entry after the question.
    closing = true;
    form.clickItem(QStringLiteral("CD_RJSJ"));
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].kind, Shown::Program);
    EXPECT_EQ(ui_.shown[1].text, native(UpdaterProgram));
}

TEST_F(ExternalCommandsTest, ARegisteredActionReplacesTheBuiltInCommand)
{
    int ran = 0;
    // Registered before the form opens; the click runs the lambda once and records nothing.
    table_.registerAction(QStringLiteral("CD_RJSJ"), [&ran] { ++ran; });
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_RJSJ"));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ui_.shown.empty());
}

}  // namespace
}  // namespace lanxu::test
