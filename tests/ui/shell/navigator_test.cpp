/*
 * Tests TFORM_Navigator, the navigation page of the main window, on top of MainWindowFixture, with
 * fake windows registered for three items. Addresses are fed to handleLink, and each test then
 * checks which fake windows exist, whether the navigator survived and what the recording UI
 * showed. handleLink's return value says whether navigation was taken over. The last test checks
 * the shipped page against the link code list.
 */
#include "main_window_fixture.h"
#include "ui/shell/navigator.h"
#include "base/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace lanxu::test {
namespace {

class NavigatorTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        registerChild(QStringLiteral("CD_XSD"), QStringLiteral("Txsd"), QStringLiteral("销售出库单"));
        registerChild(QStringLiteral("CD_DXQF"), QStringLiteral("TDX_QF"), QStringLiteral("短信群发"));
        registerChild(QStringLiteral("CD_TMDY"), QStringLiteral("TBB_TXM"), QStringLiteral("条型码打印"));
    }

    TFORM_Navigator& openNavigator(const QString& operatorCode = QStringLiteral("000"))
    {
        Tform1& form = openForm(operatorCode);
        // BitBtn8Click opens the navigator. The returned reference is valid only until the
        // navigator closes itself or form_ is reset.
        form.BitBtn8Click();
        return *form.navigator();
    }
};

TEST_F(NavigatorTest, LinkCodes)
{
    // Form5004 and Form5001 both open CD_TMDY. Form1234 names no item and shows nothing. A tail
    // that is not an integer yields an error quoting it, except a bare "Form", which quotes the
    // whole address. A link inside a file URL still counts, but lowercase "form" does not.
    struct Case {
        const char* address;
        bool takenOver;       // navigation cancelled
        const char* opens;    // item whose window opens, or nullptr
        bool closesNavigator;
        const char* error;    // text of the error box, or nullptr
    } cases[] = {
        {"Form2001", true, "CD_XSD", false, nullptr},
        {"file:///x/WYDHCK/Form5004", true, "CD_TMDY", false, nullptr},
        {"Form5001", true, "CD_TMDY", false, nullptr},
        {"Form1234", true, nullptr, false, nullptr},  // unknown code
        {"Form20a1", true, nullptr, false, "“20a1”不是有效的整数值"},
        {"Form", true, nullptr, false, "“Form”不是有效的整数值"},
        {"FormABCD", true, nullptr, false, "“ABCD”不是有效的整数值"},
        {"javascript:ShowMenu(3)", true, nullptr, false, nullptr},
        {"help.htm", false, nullptr, false, nullptr},
        {"form2001", false, nullptr, false, nullptr},  // "Form" is looked for as written
        {"Form9998", true, nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case gets a fresh window and navigator. The deferred deletes are flushed after
        // handleLink, so a navigator that closed itself is gone before guard and navigator() are
        // checked.
        TFORM_Navigator& nav = openNavigator();
        QPointer<TFORM_Navigator> guard(&nav);
        EXPECT_EQ(nav.handleLink(QString::fromUtf8(c.address)), c.takenOver);
        flushDeletes();
        QStringList opened;
        // Only these three items have registered windows, so this list covers everything a link
        // could have opened.
        for (const QString item : {"CD_XSD", "CD_DXQF", "CD_TMDY"})
            if (form_->openWindow(item))
                opened << item;
        EXPECT_EQ(opened, c.opens ? QStringList{QString::fromUtf8(c.opens)} : QStringList{});
        EXPECT_EQ(guard.isNull(), c.closesNavigator);
        EXPECT_EQ(form_->navigator() == nullptr, c.closesNavigator);
        if (c.error) {
            ASSERT_EQ(ui_.shown.size(), 1u);
            EXPECT_EQ(ui_.shown[0].kind, Shown::Error);
            EXPECT_EQ(ui_.shown[0].text, QString::fromUtf8(c.error));
        } else {
            EXPECT_TRUE(ui_.shown.empty()) << "no error box, no message";
        }
        // The record and the form are cleared so the next case starts with no messages and a new
        // navigator.
        ui_.clear();
        form_.reset();
        flushDeletes();
    }
}

// With only '313,' in QX3, CD_DXQF is disabled and its link Form5002 opens nothing, while Form2001
// still opens CD_XSD.
TEST_F(NavigatorTest, LinkToADisabledItemDoesNothing)
{
    addEmployee(QStringLiteral("101"), QString(), QString(), QStringLiteral("313,"), QString());
    TFORM_Navigator& nav = openNavigator(QStringLiteral("101"));
    nav.handleLink(QStringLiteral("Form5002"));
    EXPECT_EQ(form_->openWindow(QStringLiteral("CD_DXQF")), nullptr);
    nav.handleLink(QStringLiteral("Form2001"));
    EXPECT_NE(form_->openWindow(QStringLiteral("CD_XSD")), nullptr);
}

TEST_F(NavigatorTest, ClickedLinksNeverNavigate)
{
    // The page is written where the navigator looks for it. After a click on its Form link the
    // window opens, but the browser's source stays on the page.
    QDir(folder_.path()).mkpath(QStringLiteral("WYDHCK"));
    QFile page(folder_.file(QStringLiteral("WYDHCK/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><body><p>首页</p><a href=\"Form2001\">销售</a></body></html>").toUtf8());
    page.close();

    TFORM_Navigator& nav = openNavigator();
    QTextBrowser* browser = nav.browser();
    const QUrl start = browser->source();
    EXPECT_TRUE(start.toLocalFile().endsWith(QStringLiteral("WYDHCK/index.htm")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("首页")));

    emit browser->anchorClicked(QUrl(QStringLiteral("Form2001")));
    EXPECT_EQ(browser->source(), start);
    EXPECT_NE(form_->openWindow(QStringLiteral("CD_XSD")), nullptr);
}

// The banner copies Label1 at opening time. The title joins EditionTitle and the version with one
// space, where the main window uses two. The frameless frame sits at the top-left, 4 pixels
// smaller than the picture area each way.
TEST_F(NavigatorTest, NavigatorLooksLikeTheMainWindowBanner)
{
    app().login().EditionTitle = QStringLiteral("岚序超市管理系统（链锁版）");
    Tform1& form = openForm(QStringLiteral("000"));
    form.Label1()->setText(QStringLiteral("岚序便利店"));
    form.BitBtn8Click();
    TFORM_Navigator* nav = form.navigator();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->banner()->text(), QStringLiteral("岚序便利店"));
    EXPECT_EQ(nav->windowTitle(), QStringLiteral("岚序超市管理系统（链锁版） v23.1026"));
    EXPECT_EQ(windowHint(nav), NavigatorHint);
    QWidget* f = frameOf(nav);
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f->geometry(), QRect(0, 0, form.Image2()->width() - 4, form.Image2()->height() - 4));

    // The menu item opens the same navigator; once closed, the next open makes a new one.
    form.clickItem(QStringLiteral("CD_DHZK"));
    EXPECT_EQ(form.navigator(), nav);
    QPointer<TFORM_Navigator> guard(nav);
    // Closing the frame deletes the navigator once deferred deletes run. The next click on the
    // menu item then makes a new one.
    f->close();
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    form.clickItem(QStringLiteral("CD_DHZK"));
    EXPECT_NE(form.navigator(), nullptr);
}

TEST_F(NavigatorTest, MissingPageIsSaidInTheBrowser)
{
    // The fixture's temporary folder holds no index.htm, so the browser shows the missing-page
    // text naming that file.
    TFORM_Navigator& nav = openNavigator();
    EXPECT_TRUE(nav.browser()->toPlainText().startsWith(QStringLiteral("找不到导航页面：")));
    EXPECT_TRUE(nav.browser()->toPlainText().contains(QStringLiteral("index.htm")));
}

TEST(NavigationPage, EveryLinkCodeIsOnThePage)
{
    // Reads the shipped page from the source tree. Every code in navigatorLinkCodes and the close
    // code must appear there, and every code on the page must be the close code or name an item.
    const QDir source(QStringLiteral(LANXU_SOURCE_DIR));
    QFile page(source.filePath(QStringLiteral("resources/program/WYDHCK/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString html = QString::fromUtf8(page.readAll());

    QTextDocument doc;
    doc.setHtml(html);
    QSet<int> onPage;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QString href = it.fragment().charFormat().anchorHref(); href.startsWith(QLatin1String("Form")))
                onPage.insert(href.mid(4).toInt());
    for (int code : navigatorLinkCodes())
        EXPECT_TRUE(onPage.contains(code)) << code;
    EXPECT_TRUE(onPage.contains(NavigatorCloseCode));
    for (int code : onPage)
        EXPECT_TRUE(code == NavigatorCloseCode || !navigatorLinkItem(code).isEmpty()) << code;
}

}  // namespace
}  // namespace lanxu::test
