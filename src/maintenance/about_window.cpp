/*
 * Builds the about window and routes one shortcut to the main window. The picture and the edition
 * title share a single grid cell, so the title is drawn over the picture. The version, the fixed
 * lines, a clickable link and an OK button that closes the window are stacked below them. The link
 * opens through the operator UI inside guarded(). Ctrl with keypad 0 calls the main form's
 * BitBtn4Click; every other key goes to ChildWindow.
 */
#include "maintenance/about_window.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "ui/shell/main_window.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu::maintenance {

TGY::TGY(QWidget* owner) : ChildWindow(owner, QStringLiteral("TGY"), QStringLiteral("关于本软件"))
{
    auto* main = new QVBoxLayout(this);

    // The edition title lies centred over the picture.
    auto* top = new QGridLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumHeight(110);
    Image1->setAlignment(Qt::AlignCenter);
    const QString picture = programPath(QStringLiteral("image.jpg"));
    // Without the file the label stays empty, but its minimum height of 110 keeps the space.
    // KeepAspectRatioByExpanding fills 520×110 and may overshoot one side: a 1040×300 image scales
    // by max(0.5, 0.367) = 0.5, giving 520×150.
    if (QFile::exists(picture))
        Image1->setPixmap(QPixmap(picture).scaled(520, 110, Qt::KeepAspectRatioByExpanding));
    Label1 = new QLabel(app().login().EditionTitle, this);
    Label1->setObjectName(QStringLiteral("EditionTitle"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setPointSize(18);
    big.setBold(true);
    Label1->setFont(big);
    top->addWidget(Image1, 0, 0);
    // Both labels sit at cell (0,0). Label1 was created after Image1, so it is stacked above the
    // picture.
    top->addWidget(Label1, 0, 0);
    main->addLayout(top);

    Label2 = new QLabel(login::versionText(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight);
    main->addWidget(Label2);

    const QStringList lines = {
        QStringLiteral("出品：岚序软件工作室"),
        QStringLiteral("适用：超市、便利店及连锁门店的后台管理"),
        QStringLiteral("联系与购买：请访问我们的网站"),
    };
    for (const QString& line : lines)
        main->addWidget(new QLabel(line, this));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(MakerSite), this);
    link->setObjectName(QStringLiteral("Label_site"));
    // Mouse interaction must be allowed on the link text; without it no click reaches
    // linkActivated.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link, &QLabel::linkActivated, this, [this](const QString& url) {
        guarded(this, [&] { ui().openWithDesktop(url); });
    });
    main->addWidget(link);
    main->addStretch();

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    main->addLayout(buttons);
    // Same 550×340 size that placeInFrame gives the frame.
    resize(550, 340);
}

void TGY::placeInFrame()
{
    // The frame is placed at the origin with the window's own size.
    frame()->setGeometry(QRect(0, 0, 550, 340));
}

void TGY::keyPressEvent(QKeyEvent* e)
{
    // Ctrl with the keypad 0 opens the stock detail, as the main window's button does.
    if (e->key() == Qt::Key_0 && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::KeypadModifier)) {
        // With no main form the key is still consumed and nothing happens.
        if (Tform1* form = form1())
            form->BitBtn4Click();
        return;
    }
    ChildWindow::keyPressEvent(e);
}

}  // namespace lanxu::maintenance
