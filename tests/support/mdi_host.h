#pragma once
// A window shown inside an MDI area, as the main window shows its child windows.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QTest>
#include <QWidget>

namespace lanxu::test {

// Shows 'w' in its own area of 1000x600; the sub-window goes when the window closes. active()
// waits until the area is the active window.
class MdiHost {
public:
    explicit MdiHost(QWidget* w)
    {
        auto* sub = new QMdiSubWindow;
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWidget(w);
        area.addSubWindow(sub);
        QObject::connect(w, &QObject::destroyed, sub, &QObject::deleteLater);
        area.resize(1000, 600);
        area.show();
        sub->show();
        area.activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(&area); }

    QMdiArea area;
};

}  // namespace lanxu::test
