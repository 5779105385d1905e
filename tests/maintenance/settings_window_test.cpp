// The system settings window: what it shows for missing keys, what a save writes, and the checks.

#include "maintenance/password_window.h"
#include "maintenance/settings_window.h"
#include "maintenance/system_settings.h"
#include "base/gbk_codec.h"
#include "base/settings.h"
#include "support/ordinary_user.h"
#include "ui/shell/main_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace lanxu::test {
namespace {

namespace x = settings::xsd;

// Each test starts with no settings file, so what the window shows then is what the program takes
// when the keys are missing.
class SettingsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Removing the file also discards whatever an earlier test saved.
        QFile::remove(settings::filePath());
    }
    template <typename T>
    static T* control(QWidget* w, const char* name)
    {
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning
        // void. A missing control is reported and null is returned.
        auto* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QByteArray fileBytes()
    {
        QFile f(settings::filePath());
        // An absent or unreadable file gives empty bytes, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& text)
    {
        QFile f(settings::filePath());
        // Truncated, so the file holds exactly the given text and nothing left over from an
        // earlier one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

TEST_F(SettingsWindowTest, WithoutAFileItShowsWhatIsInEffectAndASaveChangesNoBehaviour)
{
    maintenance::TBMSZ w(nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(control<QTabWidget>(&w, "PageControl1")->tabText(control<QTabWidget>(&w, "PageControl1")->currentIndex()),
              QStringLiteral("其他设置"));
    // Without a file, CheckBox11 and CheckBox4 are the only boxes that start ticked.
    const struct {
        const char* box;
        const char16_t* caption;
        bool ticked;
    } boxes[] = {
        {"CheckBox1", u"不预览直接打印", false}, {"CheckBox2", u"收款确认后打印", false},
        {"CheckBox3", u"审核后自动新增", false}, {"CheckBox_XP", u"使用固定打印格式", false},
        {"CheckBox5", u"审核后弹出钱箱", false}, {"CheckBox6", u"禁止负库存销售", false},
        {"CheckBox7", u"未审核单据禁止打印", false}, {"CheckBox9", u"开单后刷卡选择客户", false},
        {"CheckBox10", u"使用短单号（网络版请勿勾选）", false}, {"CheckBox11", u"分仓库管理会员", true},
        {"CheckBox4", u"欠款提示", true},
    };
    for (const auto& b : boxes) {
        auto* box = control<QCheckBox>(&w, b.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf16(b.caption)) << b.box;
        EXPECT_EQ(box->isChecked(), b.ticked) << b.box;
    }
    // CheckBox4 is hidden, yet its default tick is still written on save, as key qk in the next
    // test.
    EXPECT_TRUE(control<QCheckBox>(&w, "CheckBox4")->isHidden());
    EXPECT_EQ(control<QLineEdit>(&w, "JF")->text(), "0");
    EXPECT_EQ(control<QComboBox>(&w, "ComboBox1")->currentText(), "2");
    EXPECT_EQ(control<QComboBox>(&w, "HSFS")->currentText(), QStringLiteral("加权平均"));
    EXPECT_EQ(control<QLineEdit>(&w, "QXFST")->text(), "1");
    // Building the window writes no file.
    EXPECT_TRUE(fileBytes().isEmpty());

    // Read before the save. Ticking CheckBox1 is written as yl "T", as the next test shows, so
    // saving the box unticked must leave this flag as it was in effect.
    const bool previewBefore = !settings::flag(x::yl);
    control<QPushButton>(&w, "SpeedButton2")->click();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(!settings::flag(x::yl), previewBefore);
    EXPECT_FALSE(settings::flag(x::skdy));
    EXPECT_FALSE(settings::flag(x::zdkd));
    // The ticked CheckBox11 is written as "T". The in-memory login state follows the save, with
    // MembersByWarehouse set to "T" and ShortDocNo to "F".
    EXPECT_EQ(settings::read(x::CKKH), "T");
    EXPECT_EQ(ctx_.login().MembersByWarehouse, "T");
    EXPECT_EQ(ctx_.login().ShortDocNo, "F");
}

TEST_F(SettingsWindowTest, EveryControlWritesItsTextAndOtherKeysStay)
{
    // The window has no control for user, dyld1 or srtxS, and those keys must survive. JSJF is a
    // key it does control, and it shows 5 here.
    writeFile("[dl]\r\nuser=sa\r\n[XSD]\r\nJSJF=5\r\ndyld1=T\r\nsrtxS=7\r\n");
    auto* w = new maintenance::TBMSZ(nullptr);
    // Built on the heap and shown so the controls behave as on screen; it is closed at the end.
    w->show();
    EXPECT_EQ(control<QLineEdit>(w, "JF")->text(), "5");
    for (const char* b : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox_XP", "CheckBox5", "CheckBox6", "CheckBox7",
                          "CheckBox9", "CheckBox10"})
        control<QCheckBox>(w, b)->setChecked(true);
    control<QCheckBox>(w, "CheckBox11")->setChecked(false);
    control<QLineEdit>(w, "JF")->setText("20");
    control<QComboBox>(w, "ComboBox1")->setCurrentText("3");
    control<QComboBox>(w, "HSFS")->setCurrentText(QStringLiteral("按商品资料进价"));
    control<QComboBox>(w, "ComboBox_QXFS")->setCurrentText("COM2");
    control<QComboBox>(w, "ComboBox_QXBTL")->setCurrentText("9600");
    // Text typed into an editable combo is written as it stands, here text with quotes and plus
    // signs.
    control<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)");
    control<QLineEdit>(w, "QXFST")->setText("2");
    control<QComboBox>(w, "ComboBox_GX_XH")->setCurrentText("DIY PD-LED8");
    control<QComboBox>(w, "ComboBox_GX_DK")->setCurrentText("COM1");
    control<QPushButton>(w, "SpeedButton2")->click();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});

    // One entry per control: the boxes first, then the text fields and combos.
    const struct {
        settings::Key key;
        const char* text;
    } expected[] = {
        {x::yl, "T"},     {x::skdy, "T"},  {x::zdkd, "T"},  {x::gdxp, "T"},    {x::tcqx, "T"},
        {x::NOFKC, "T"},  {x::dyqx, "T"},  {x::KH_SK, "T"}, {x::DDH, "T"},     {x::CKKH, "F"},
        {x::qk, "T"},     {x::JSJF, "20"}, {x::TXSW, "3"},  {x::tcqx1, "COM2"}, {x::tcqx2, "9600"},
        {x::tcqx3, "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)"}, {x::tcqxFS, "2"}, {x::GXXH, "DIY PD-LED8"},
        {x::GXDK, "COM1"},
    };
    // Each key is checked against the text its control held at save.
    for (const auto& e : expected)
        EXPECT_EQ(settings::value(e.key), QString::fromUtf8(e.text)) << QString::fromUtf16(e.key.name).toStdString();
    EXPECT_EQ(settings::value(x::HSFS), QStringLiteral("按商品资料进价"));
    EXPECT_EQ(settings::value(x::dyld1), "T");
    EXPECT_EQ(settings::value(x::srtxS), "7");
    EXPECT_EQ(settings::value(settings::dl::user), "sa");
    // Counted on lowercased bytes, so a key written in another letter case is caught too. The
    // existing JSJF line is replaced, not joined by a second one.
    EXPECT_EQ(fileBytes().toLower().count("jsjf="), 1);
    // The login state in memory follows the new ShortDocNo and MembersByWarehouse values.
    EXPECT_EQ(ctx_.login().ShortDocNo, "T");
    EXPECT_EQ(ctx_.login().MembersByWarehouse, "F");
    w->close();
}

TEST_F(SettingsWindowTest, PointsBoxAcceptsOneToTenThousandOnly)
{
    // Only plain digits from 1 to 10000 are kept. A sign, letters, an empty box, 0 and 10001 are
    // all refused.
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"0", false}, {"10001", false}, {"abc", false}, {"", false}, {"+5", false}, {"1", true}, {"10000", true}};
    maintenance::TBMSZ w(nullptr);
    auto* JF = control<QLineEdit>(&w, "JF");
    for (const auto& c : cases) {
        ui_.clear();
        JF->setText(QString::fromLatin1(c.typed));
        // JFExit returns whether the text is kept. A refused text is replaced by "1" and produces
        // exactly one message.
        EXPECT_EQ(w.JFExit(), c.kept) << c.typed;
        EXPECT_EQ(JF->text(), c.kept ? QString::fromLatin1(c.typed) : QStringLiteral("1")) << c.typed;
        EXPECT_EQ(ui_.texts().size(), c.kept ? 0 : 1) << c.typed;
        if (!c.kept) {
            EXPECT_EQ(ui_.texts().value(0), QStringLiteral("请输入1至10000之间的整数！"));
            // The selection is checked only after events are processed, so a posted event may be
            // what makes it. The "1" is left selected so the next keystroke replaces it.
            QCoreApplication::processEvents();
            EXPECT_EQ(JF->selectedText(), QStringLiteral("1")) << "put back to be typed over: " << c.typed;
        }
    }
}

TEST_F(SettingsWindowTest, ShortNumbersStayOffInNetworkMode)
{
    // Network mode is set in the login state before the window is built.
    ctx_.login().NetMode = "TSQL";
    maintenance::TBMSZ w(nullptr);
    auto* box = control<QCheckBox>(&w, "CheckBox10");
    // In this mode a click leaves CheckBox10 unticked, and the save writes DDH as "F".
    box->click();
    EXPECT_FALSE(box->isChecked());
    control<QPushButton>(&w, "SpeedButton2")->click();
    EXPECT_EQ(settings::value(x::DDH), "F");
}

TEST_F(SettingsWindowTest, AFailedWriteSaysWhyAndChangesNothing)
{
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(settings::filePath()));
    // Set to "F" first, so the check below can tell whether the failed save changed it.
    ctx_.login().ShortDocNo = "F";
    maintenance::TBMSZ w(nullptr);
    control<QCheckBox>(&w, "CheckBox10")->setChecked(true);
    control<QPushButton>(&w, "SpeedButton2")->click();
    // Exactly one message is shown, an error that names Default.ini.
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Error);
    EXPECT_TRUE(ui_.shown[0].text.contains("Default.ini"));
    // When the write fails, the ticked CheckBox10 does not reach the login state.
    EXPECT_EQ(ctx_.login().ShortDocNo, "F");
    // Removes the directory so it cannot get in the way of later tests.
    QDir(settings::filePath()).removeRecursively();
}

// A settings file the program cannot write (the owner made it read-only), as an ordinary user
// meets it: every save the owner asks for says, each time, that nothing was saved and why; a
// write he did not ask for (what the login remembers) is said once a run. The file stays as it was.
TEST_F(SettingsWindowTest, AReadOnlyFileIsSaidAtEverySaveTheOwnerAsksFor)
{
    // Skipped where no ordinary user account is available to run as.
    if (const QString missing = ordinaryUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // bcmm=T is the login section's remember tick, so each password change also tries to update
    // the remembered password.
    writeFile("[dl]\nuser=sa\nbcmm=T\n[xsd]\nNOFKC=F\n");
    const QString database = folder_.file(QStringLiteral("data/data.db"));
    // The connection is dropped before the folder is handed over. The child opens its own, and the
    // parent reopens one afterwards.
    ctx_.setDb(nullptr);  // the child opens its own connection
    ASSERT_TRUE(giveToOrdinaryUser(folder_.path()));
    // Owner-read only, so once the folder belongs to the ordinary user the child can read the file
    // but not write it.
    ASSERT_TRUE(QFile::setPermissions(settings::filePath(), QFile::ReadOwner));
    // Kept to show at the end that no byte changed.
    const QByteArray before = fileBytes();
    const QString separator = QStringLiteral("\n----\n");
    const auto shown = runAsOrdinaryUser([&] {
        ctx_.setDb(db::Database::openSqlite(database));
        ctx_.login().OperatorCode = QStringLiteral("000");
        // Two writes the owner did not ask for. They are reported once for the run, giving one
        // message.
        for (int i = 0; i < 2; ++i)
            settings::remember([] { settings::write(settings::dl::cs, 7); }, QStringLiteral("登录照常进行"));
        maintenance::TBMSZ w(nullptr);
        control<QCheckBox>(&w, "CheckBox6")->setChecked(true);  // 禁止负库存销售
        // Two saves the owner asked for, each reported, giving two messages.
        for (int i = 0; i < 2; ++i)
            control<QPushButton>(&w, "SpeedButton2")->click();
        maintenance::Tggmm password(nullptr);
        // The second change uses the first one's new password as its old password. Each change
        // gives one message saying that the remembered password is still the old one.
        for (const auto& [oldPassword, newPassword] : {std::pair{"123", "456"}, std::pair{"456", "789"}}) {
            control<QLineEdit>(&password, "LabeledEdit_OLD")->setText(QLatin1String(oldPassword));
            control<QLineEdit>(&password, "LabeledEdit_NEW")->setText(QLatin1String(newPassword));
            control<QLineEdit>(&password, "LabeledEdit_V")->setText(QLatin1String(newPassword));
            control<QPushButton>(&password, "BitBtn1")->click();
        }
        ctx_.setDb(nullptr);
        return ui_.texts().join(separator);
    });
    ctx_.setDb(db::Database::openSqlite(database));
    ASSERT_TRUE(shown.has_value());
    const QStringList texts = shown->split(separator);
    // 1 + 2 + 2 = 5 messages, joined with a separator in the child and split again here.
    ASSERT_EQ(texts.size(), 5) << shown->toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("登录照常进行"))) << texts[0].toStdString();
    // Every message names the file path and says the file is read-only.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(texts[i].contains(settings::filePath())) << texts[i].toStdString();
        EXPECT_TRUE(texts[i].contains(QStringLiteral("只读"))) << texts[i].toStdString();
    }
    for (int i : {1, 2})
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("无法保存配置文件"))) << texts[i].toStdString();
    for (int i : {3, 4})
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("密码已修改，但“记住密码”保存的仍是原密码"))) << texts[i].toStdString();
    // No message may claim success.
    EXPECT_FALSE(shown->contains(QStringLiteral("成功"))) << shown->toStdString();
    EXPECT_EQ(fileBytes(), before);
}

// A line the owner added with a GBK tool to the file the program wrote (UTF-8 under the mark)
// reads as he wrote it, shows in its box, and keeps its bytes through a save that did not touch it.
TEST_F(SettingsWindowTest, AnOwnersGbkLineInAMarkedFileIsReadAndKept)
{
    // The value is stored in GBK bytes, while the rest of the file, behind the UTF-8 mark, is
    // UTF-8.
    const QByteArray gbkLine = "tcqx3=" + toGbk(u"老板的指令 D:\\导出");
    writeFile("\xEF\xBB\xBF[dl]\r\nuser=" + QStringLiteral("魏强").toUtf8() + "\r\n[xsd]\r\n" + gbkLine + "\r\n");
    // The GBK line is read back as the text it was written from.
    EXPECT_EQ(settings::read(x::tcqx3), QStringLiteral("老板的指令 D:\\导出"));
    {
        // Built inside a block, so the window is destroyed before the messages and the file are
        // checked.
        maintenance::TBMSZ w(nullptr);
        EXPECT_EQ(control<QComboBox>(&w, "ComboBox_QXKZF")->currentText(), QStringLiteral("老板的指令 D:\\导出"));
        control<QCheckBox>(&w, "CheckBox6")->setChecked(true);
        // Only CheckBox6 changes, so the save has no reason to touch the tcqx3 line.
        control<QPushButton>(&w, "SpeedButton2")->click();
    }
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    const QByteArray written = fileBytes();
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF")) << written.toHex(' ').toStdString();
    // The GBK bytes are kept exactly, on a line of their own ending in CR LF.
    EXPECT_TRUE(written.contains("\n" + gbkLine + "\r\n")) << written.toHex(' ').toStdString();
    EXPECT_EQ(settings::read(x::tcqx3), QStringLiteral("老板的指令 D:\\导出"));
    EXPECT_EQ(settings::read(settings::dl::user, {}), QStringLiteral("魏强"));
    // The change that was made, NOFKC, is now in the file.
    EXPECT_TRUE(settings::flag(x::NOFKC));
    // Read again by a window made anew: the same text.
    maintenance::TBMSZ again(nullptr);
    EXPECT_EQ(control<QComboBox>(&again, "ComboBox_QXKZF")->currentText(), QStringLiteral("老板的指令 D:\\导出"));
}

TEST_F(SettingsWindowTest, DrawerTestUsesTheBoxesOnScreenAndWritesNothing)
{
    maintenance::TBMSZ w(nullptr);
    // With ComboBox_QXFS on the command mode, the drawer test runs the text of ComboBox_QXKZF as a
    // program.
    control<QComboBox>(&w, "ComboBox_QXFS")->setCurrentText(QStringLiteral("指令"));
    control<QComboBox>(&w, "ComboBox_QXKZF")->setCurrentText("opendrawer --port 2");
    control<QPushButton>(&w, "BitBtn1")->click();
    ASSERT_NE(ui_.last(), nullptr);
    EXPECT_EQ(ui_.last()->kind, Shown::Program);
    // The text is split at spaces: the first word becomes the program and the rest its arguments,
    // taken from the boxes on screen.
    EXPECT_EQ(ui_.last()->text, "opendrawer");
    EXPECT_EQ(ui_.last()->args, (QStringList{"--port", "2"}));
    // The test run writes nothing to the settings file.
    EXPECT_TRUE(fileBytes().isEmpty());
}

}  // namespace
}  // namespace lanxu::test
