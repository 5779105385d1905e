#pragma once
// "关于本软件": the edition title over the picture, the version and the maker's lines.

#include "ui/shell/child_window.h"

class QLabel;
class QPushButton;

namespace lanxu::maintenance {

// The maker's web site that the link opens.
inline const QString MakerSite = QStringLiteral("https://www.lanxu-soft.cn");

class TGY : public ChildWindow {
    Q_OBJECT
public:
    explicit TGY(QWidget* owner);

    void placeInFrame() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;  // edition title
    QLabel* Label2 = nullptr;  // version
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace lanxu::maintenance
