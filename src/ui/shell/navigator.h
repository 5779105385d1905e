#pragma once
// The navigation window: a child window without a tab that shows the local page
// WYDHCK/index.htm of the program folder. Links whose address contains "Form" click the menu
// item of their four-digit code; they never navigate.

#include "ui/shell/child_window.h"

#include <functional>

class QLabel;
class QTextBrowser;
class QUrl;

namespace lanxu {

class TFORM_Navigator : public ChildWindow {
    Q_OBJECT
public:
    // 'clickItem' clicks a menu item of the main window (nothing when it is disabled);
    // 'banner' is the text of the main window's banner label.
    TFORM_Navigator(QWidget* owner, std::function<void(const QString& item)> clickItem,
                    const QString& banner);

    // Handles a link address as the browser would before navigating; true when the address was
    // taken over (no navigation). An address with "Form" whose last four characters are not a
    // number shows the error box and clicks nothing.
    bool handleLink(const QString& address);

    QTextBrowser* browser() const { return WebBrowser1; }
    QLabel* banner() const { return Label1; }

    void placeInFrame() override;

private:
    void linkClicked(const QUrl& url);

    std::function<void(const QString&)> clickItem_;
    QLabel* Label1 = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
};

}  // namespace lanxu
