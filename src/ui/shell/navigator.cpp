/*
 * Builds the navigation child window: a banner label above a text browser that shows the local
 * page WYDHCK/index.htm, or an error paragraph naming that path when the page is missing. The
 * browser never follows a link on its own. Each click goes to linkClicked, which lets handleLink
 * take the menu links and otherwise navigates relative to the current page. placeInFrame removes
 * the MDI sub-window's frame and spreads the sub-window over the MDI area.
 */
#include "ui/shell/navigator.h"

#include "session/app_context.h"
#include "session/edition.h"
#include "ui/shell/commands.h"
#include "base/operator_ui.h"
#include "base/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lanxu {

TFORM_Navigator::TFORM_Navigator(QWidget* owner, std::function<void(const QString&)> clickItem,
                                 const QString& banner)
    : ChildWindow(owner, QStringLiteral("FORM_Navigator"),
                  app().login().EditionTitle + QLatin1Char(' ') + login::versionText(), false),
      clickItem_(std::move(clickItem))
{
    setWindowHint(this, NavigatorHint);

    Label1 = new QLabel(banner, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // setFamilies lists fallbacks, so the banner uses the first of these faces the system has.
    QFont bannerFont;
    bannerFont.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("Noto Sans CJK SC")});
    bannerFont.setPixelSize(48);
    Label1->setFont(bannerFont);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: #1f4e79; background: #eef3f9; padding: 6px; border-bottom: 1px solid #c9d1dc;"));

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // With link opening off, a click only emits anchorClicked, which leaves every decision about
    // navigation to linkClicked.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &TFORM_Navigator::linkClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Label1);
    layout->addWidget(WebBrowser1, 1);

    const QString page = programPath(QStringLiteral("WYDHCK/index.htm"));
    if (QFileInfo::exists(page))
        WebBrowser1->setSource(QUrl::fromLocalFile(page));
    else
        WebBrowser1->setHtml(QStringLiteral("<p style=\"color:#a33;\">找不到导航页面：%1</p>")
                                 .arg(QDir::toNativeSeparators(page).toHtmlEscaped()));
}

void TFORM_Navigator::placeInFrame()
{
    QWidget* f = frame();
    auto* sub = qobject_cast<QMdiSubWindow*>(f);
    // Only a sub-window inside an MDI area is reshaped; any other frame is left as it is.
    if (!sub || !sub->mdiArea())
        return;
    sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
    const QSize area = sub->mdiArea()->size();
    sub->setGeometry(0, 0, area.width() - 4, area.height() - 4);
}

bool TFORM_Navigator::handleLink(const QString& address)
{
    // The code is taken from the last four characters: "Form1005" gives 1005, while "Form12" gives
    // "rm12", which is not a number.
    if (address.contains(QLatin1String("Form"))) {
        bool isNumber = false;
        const QString digits = address.right(4);
        const int code = digits.toInt(&isNumber);
        if (!isNumber) {
            // A broken link on the page: said in the error box, nothing is clicked.
            ui().showError(QStringLiteral("“%1”不是有效的整数值").arg(digits), this);
            return true;
        }
        // The close code closes the window's frame instead of clicking an item.
        if (code == NavigatorCloseCode) {
            frame()->close();
            return true;
        }
        // A code with no item, or a missing callback, still counts as taken, so the browser never
        // navigates for a "Form" link.
        const QString item = navigatorLinkItem(code);
        if (!item.isEmpty() && clickItem_)
            clickItem_(item);
        return true;
    }
    // A "ShowMenu" address is taken and does nothing; every other address is left to the browser.
    return address.contains(QLatin1String("ShowMenu"));
}

void TFORM_Navigator::linkClicked(const QUrl& url)
{
    // Relative links resolve against the current page: "page2.htm" on .../WYDHCK/index.htm gives
    // .../WYDHCK/page2.htm.
    if (!handleLink(url.toString()))
        WebBrowser1->setSource(WebBrowser1->source().resolved(url));
}

}  // namespace lanxu
