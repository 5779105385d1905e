// The system settings window: what it shows for missing keys, what a save writes, and the checks.

#include "maintenance/settings_window.h"
#include "maintenance/system_settings.h"
#include "base/settings.h"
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

class SettingsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QFile::remove(settings::filePath());
    }
    template <typename T>
    static T* control(QWidget* w, const char* name)
    {
        auto* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QByteArray fileBytes()
    {
        QFile f(settings::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& text)
    {
        QFile f(settings::filePath());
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
    EXPECT_TRUE(control<QCheckBox>(&w, "CheckBox4")->isHidden());
    EXPECT_EQ(control<QLineEdit>(&w, "JF")->text(), "0");
    EXPECT_EQ(control<QComboBox>(&w, "ComboBox1")->currentText(), "2");
    EXPECT_EQ(control<QComboBox>(&w, "HSFS")->currentText(), QStringLiteral("加权平均"));
    EXPECT_EQ(control<QLineEdit>(&w, "QXFST")->text(), "1");
    EXPECT_TRUE(fileBytes().isEmpty());

    const bool previewBefore = !settings::flag(x::yl);
    control<QPushButton>(&w, "SpeedButton2")->click();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(!settings::flag(x::yl), previewBefore);
    EXPECT_FALSE(settings::flag(x::skdy));
    EXPECT_FALSE(settings::flag(x::zdkd));
    EXPECT_EQ(settings::read(x::CKKH), "T");
    EXPECT_EQ(ctx_.login().MembersByWarehouse, "T");
    EXPECT_EQ(ctx_.login().ShortDocNo, "F");
}

TEST_F(SettingsWindowTest, EveryControlWritesItsTextAndOtherKeysStay)
{
    writeFile("[dl]\r\nuser=sa\r\n[XSD]\r\nJSJF=5\r\ndyld1=T\r\nsrtxS=7\r\n");
    auto* w = new maintenance::TBMSZ(nullptr);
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
    control<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)");
    control<QLineEdit>(w, "QXFST")->setText("2");
    control<QComboBox>(w, "ComboBox_GX_XH")->setCurrentText("DIY PD-LED8");
    control<QComboBox>(w, "ComboBox_GX_DK")->setCurrentText("COM1");
    control<QPushButton>(w, "SpeedButton2")->click();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});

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
    for (const auto& e : expected)
        EXPECT_EQ(settings::value(e.key), QString::fromUtf8(e.text)) << QString::fromUtf16(e.key.name).toStdString();
    EXPECT_EQ(settings::value(x::HSFS), QStringLiteral("按商品资料进价"));
    EXPECT_EQ(settings::value(x::dyld1), "T");
    EXPECT_EQ(settings::value(x::srtxS), "7");
    EXPECT_EQ(settings::value(settings::dl::user), "sa");
    EXPECT_EQ(fileBytes().toLower().count("jsjf="), 1);
    EXPECT_EQ(ctx_.login().ShortDocNo, "T");
    EXPECT_EQ(ctx_.login().MembersByWarehouse, "F");
    w->close();
}

TEST_F(SettingsWindowTest, PointsBoxAcceptsOneToTenThousandOnly)
{
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"0", false}, {"10001", false}, {"abc", false}, {"", false}, {"+5", false}, {"1", true}, {"10000", true}};
    maintenance::TBMSZ w(nullptr);
    auto* JF = control<QLineEdit>(&w, "JF");
    for (const auto& c : cases) {
        ui_.clear();
        JF->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.JFExit(), c.kept) << c.typed;
        EXPECT_EQ(JF->text(), c.kept ? QString::fromLatin1(c.typed) : QStringLiteral("1")) << c.typed;
        EXPECT_EQ(ui_.texts().size(), c.kept ? 0 : 1) << c.typed;
        if (!c.kept) {
            EXPECT_EQ(ui_.texts().value(0), QStringLiteral("请输入1至10000之间的整数！"));
            QCoreApplication::processEvents();
            EXPECT_EQ(JF->selectedText(), QStringLiteral("1")) << "put back to be typed over: " << c.typed;
        }
    }
}

TEST_F(SettingsWindowTest, ShortNumbersStayOffInNetworkMode)
{
    ctx_.login().NetMode = "TSQL";
    maintenance::TBMSZ w(nullptr);
    auto* box = control<QCheckBox>(&w, "CheckBox10");
    box->click();
    EXPECT_FALSE(box->isChecked());
    control<QPushButton>(&w, "SpeedButton2")->click();
    EXPECT_EQ(settings::value(x::DDH), "F");
}

TEST_F(SettingsWindowTest, AFailedWriteSaysWhyAndChangesNothing)
{
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(settings::filePath()));
    ctx_.login().ShortDocNo = "F";
    maintenance::TBMSZ w(nullptr);
    control<QCheckBox>(&w, "CheckBox10")->setChecked(true);
    control<QPushButton>(&w, "SpeedButton2")->click();
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Error);
    EXPECT_TRUE(ui_.shown[0].text.contains("Default.ini"));
    EXPECT_EQ(ctx_.login().ShortDocNo, "F");
    QDir(settings::filePath()).removeRecursively();
}

TEST_F(SettingsWindowTest, DrawerTestUsesTheBoxesOnScreenAndWritesNothing)
{
    maintenance::TBMSZ w(nullptr);
    control<QComboBox>(&w, "ComboBox_QXFS")->setCurrentText(QStringLiteral("指令"));
    control<QComboBox>(&w, "ComboBox_QXKZF")->setCurrentText("opendrawer --port 2");
    control<QPushButton>(&w, "BitBtn1")->click();
    ASSERT_NE(ui_.last(), nullptr);
    EXPECT_EQ(ui_.last()->kind, Shown::Program);
    EXPECT_EQ(ui_.last()->text, "opendrawer");
    EXPECT_EQ(ui_.last()->args, (QStringList{"--port", "2"}));
    EXPECT_TRUE(fileBytes().isEmpty());
}

}  // namespace
}  // namespace lanxu::test
