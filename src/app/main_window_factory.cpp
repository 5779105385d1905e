#include "app/main_window_factory.h"

#include "core/login/login_dialog.h"
#include "core/login/main_window_setup.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lanxu {

std::unique_ptr<QWidget> createMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("form1"));
    auto* central = new QWidget(window.get());
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* Pc = new QTabWidget(central);
    Pc->setObjectName(QStringLiteral("Pc"));
    auto* Label1 = new QLabel(central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();
    auto* Image2 = new QLabel(central);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(Pc);
    layout->addWidget(Image2, 1);
    window->setCentralWidget(central);
    window->statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    login::setUpEditionTitle(Label1);
    if (!login::runLogin(nullptr))
        return nullptr;

    window->resize(1024, 700);
    window->layout()->activate();
    layout->activate();
    login::PostLoginSetup{window.get(), Label1, Image2, window->statusBar(), Pc}.apply();
    window->showMaximized();
    return window;
}

}  // namespace lanxu
