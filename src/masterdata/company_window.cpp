/*
 * Builds the company-information window: a form of line edits for the BM_GSXX columns, filled once
 * through readCompany and written through saveCompany. An event filter checks the default
 * customer, default supplier and points fields as focus leaves them, and turns Enter into a move
 * to the next field. On close, the window writes the company name and background picture into the
 * main window's labels. The last window constructed is recorded in a static QPointer, which
 * existing() returns.
 */
#include "masterdata/company_window.h"

#include "ui/bound_box.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "services/caller_tags.h"
#include "services/sql_console_hook.h"
#include "session/app_context.h"
#include "ui/focus_rules.h"
#include "ui/shell/main_window_setup.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::masterdata {

namespace {

QPointer<TBM_GSXX>& instance()
{
    // The QPointer becomes null when the window is destroyed, so existing() never returns a
    // deleted window.
    static QPointer<TBM_GSXX> w;
    return w;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QToolButton* tool(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    return b;
}

}  // namespace

TBM_GSXX* TBM_GSXX::existing()
{
    return instance();
}

TBM_GSXX::TBM_GSXX(QWidget* owner) : ChildWindow(owner, QStringLiteral("TBM_GSXX"), QStringLiteral("公司信息"))
{
    // A newer window replaces any earlier one in the record.
    instance() = this;
    resize(540, 345);

    auto* company = new QGroupBox(QStringLiteral("本单位"), this);
    auto* companyForm = new QFormLayout(company);
    GSMC = box(company, "GSMC");
    limitToColumn(GSMC, u"BM_GSXX", u"GSMC");
    DH = box(company, "DH");
    limitToColumn(DH, u"BM_GSXX", u"DH");
    DZ = box(company, "DZ");
    limitToColumn(DZ, u"BM_GSXX", u"DZ");
    companyForm->addRow(QStringLiteral("公司名称："), GSMC);
    companyForm->addRow(QStringLiteral("电话："), DH);
    companyForm->addRow(QStringLiteral("公司地址："), DZ);

    auto* defaults = new QGroupBox(QStringLiteral("默认值"), this);
    auto* form = new QFormLayout(defaults);
    MR_GHS = box(defaults, "MR_GHS");
    limitToColumn(MR_GHS, u"BM_GSXX", u"MR_GHS");
    GHSMC = box(defaults, "GHSMC");
    limitToColumn(GHSMC, u"BM_GSXX", u"MR_GHSMC");
    // The name boxes are read-only because look-ups fill them.
    GHSMC->setReadOnly(true);
    QToolButton* supplier = tool(defaults, "SpeedButton_GHS", QStringLiteral("..."));
    auto* ghsRow = new QHBoxLayout;
    ghsRow->addWidget(MR_GHS);
    ghsRow->addWidget(supplier);
    ghsRow->addWidget(GHSMC);
    MR_KH = box(defaults, "MR_KH");
    limitToColumn(MR_KH, u"BM_GSXX", u"MR_KH");
    KHMC = box(defaults, "KHMC");
    limitToColumn(KHMC, u"BM_GSXX", u"MR_KHMC");
    KHMC->setReadOnly(true);
    QToolButton* customer = tool(defaults, "SpeedButton_KH", QStringLiteral("..."));
    auto* khRow = new QHBoxLayout;
    khRow->addWidget(MR_KH);
    khRow->addWidget(customer);
    khRow->addWidget(KHMC);
    Edit1 = box(defaults, "Edit1");
    limitToColumn(Edit1, u"BM_GSXX", u"LOG");
    QToolButton* picture = tool(defaults, "SpeedButton_picture", QStringLiteral("图"));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(Edit1);
    pictureRow->addWidget(picture);
    pictureRow->addWidget(new QLabel(QStringLiteral("（请从软件安装目录内选择！）"), defaults));
    Edit2 = box(defaults, "Edit2");
    limitToColumn(Edit2, u"BM_GSXX", u"BF");
    QToolButton* folder = tool(defaults, "SpeedButton_folder", QStringLiteral("夹"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit2);
    folderRow->addWidget(folder);
    XJF = box(defaults, "XJF");
    auto* xjfRow = new QHBoxLayout;
    xjfRow->addWidget(new QLabel(QStringLiteral("消费"), defaults));
    xjfRow->addWidget(XJF);
    xjfRow->addWidget(new QLabel(QStringLiteral("元，积一分"), defaults));
    TZK = box(defaults, "TZK");
    auto* tzkRow = new QHBoxLayout;
    tzkRow->addWidget(TZK);
    tzkRow->addWidget(new QLabel(QStringLiteral("折扣率（%）"), defaults));
    form->addRow(QStringLiteral("默认供货商："), ghsRow);
    form->addRow(QStringLiteral("默认客户："), khRow);
    form->addRow(QStringLiteral("背景图文件："), pictureRow);
    form->addRow(QStringLiteral("备份位置："), folderRow);
    form->addRow(QString(), xjfRow);
    form->addRow(QStringLiteral("全场打折："), tzkRow);

    auto* save = new QPushButton(QStringLiteral(" 保 存"), this);
    save->setObjectName(QStringLiteral("BitBtn_save"));
    auto* exit = new QPushButton(QStringLiteral(" 退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn_exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(company);
    main->addWidget(defaults);
    main->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(supplier, &QToolButton::clicked, this, &TBM_GSXX::supplierClick);
    connect(customer, &QToolButton::clicked, this, &TBM_GSXX::customerClick);
    connect(picture, &QToolButton::clicked, this, &TBM_GSXX::pictureClick);
    connect(folder, &QToolButton::clicked, this, &TBM_GSXX::folderClick);
    // Only these nine boxes get the filter; the read-only name boxes are left out.
    for (QLineEdit* e : {GSMC, DH, DZ, MR_GHS, MR_KH, Edit1, Edit2, XJF, TZK})
        e->installEventFilter(this);

    // A failing read is handled by guarded and leaves the boxes empty, while the window is still
    // built.
    guarded(this, [this] {
        const CompanyInfo info = readCompany(app().db());
        GSMC->setText(info.GSMC);
        DH->setText(info.DH);
        DZ->setText(info.DZ);
        Edit1->setText(info.LOG);
        Edit2->setText(info.BF);
        MR_GHS->setText(info.MR_GHS);
        GHSMC->setText(info.MR_GHSMC);
        MR_KH->setText(info.MR_KH);
        KHMC->setText(info.MR_KHMC);
        XJF->setText(info.XJF);
        TZK->setText(info.TZK);
    });
}

void TBM_GSXX::placeInFrame()
{
    // The opening size matches the resize in the constructor.
    placeAtOpeningSize(QSize(540, 345));
}

TBM_GSXX::~TBM_GSXX() = default;

bool TBM_GSXX::eventFilter(QObject* watched, QEvent* event)
{
    // The focus-out checks do not consume the event, so normal focus handling still runs.
    if (event->type() == QEvent::FocusOut) {
        if (watched == MR_KH)
            MR_KHExit();
        else if (watched == MR_GHS)
            MR_GHSExit();
        else if (watched == XJF)
            XJFExit();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Enter is consumed, so the line edit never receives it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();  // Enter moves to the next field
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TBM_GSXX::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+F12 opens the SQL console and skips the base handling.
    if (e->key() == Qt::Key_F12 && (e->modifiers() & Qt::ControlModifier)) {
        ShowSqlConsole();
        return;
    }
    ChildWindow::keyPressEvent(e);
}

void TBM_GSXX::MR_KHExit()
{
    const QString code = MR_KH->text();
    // An empty code is not looked up.
    if (code.isEmpty())
        return;
    guarded(this, [&] {
        // A known code fills the name. An unknown code shows a warning, clears both boxes and
        // sends focus back to the code box.
        if (const std::optional<QString> name = memberName(app().db(), code)) {
            KHMC->setText(*name);
            return;
        }
        ui().message(UnknownCodeText, QStringLiteral("提示"), MsgIcon::Warning, this);
        MR_KH->clear();
        KHMC->clear();
        MR_KH->setFocus();
    });
}

void TBM_GSXX::MR_GHSExit()
{
    const QString code = MR_GHS->text();
    if (code.isEmpty())
        return;
    guarded(this, [&] {
        // Same flow as MR_KHExit, against the supplier table.
        if (const std::optional<QString> name = supplierName(app().db(), code)) {
            GHSMC->setText(*name);
            return;
        }
        ui().message(UnknownCodeText, QStringLiteral("提示"), MsgIcon::Warning, this);
        MR_GHS->clear();
        GHSMC->clear();
        MR_GHS->setFocus();
    });
}

void TBM_GSXX::XJFExit()
{
    // A valid rule is kept. Anything else becomes "1", with focus back on the box so the user can
    // type over it.
    if (isPointsRule(XJF->text()))
        return;
    ui().message(PointsRuleText, QStringLiteral("提示"), MsgIcon::Warning, this);
    XJF->setText(QStringLiteral("1"));
    focusToTypeOver(XJF);
}

void TBM_GSXX::pictureClick()
{
    const QString file = ui().openFileName(QStringLiteral("背景图文件"), QDir::currentPath(),
                                           QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png)"), this);
    // Only the file name is kept, without its folder; the label beside the box asks for a file
    // from the program folder.
    if (!file.isEmpty())
        Edit1->setText(QFileInfo(file).fileName());
}

void TBM_GSXX::folderClick()
{
    const QString folder = ui().existingDirectory(QStringLiteral("请指定存放位置"), Edit2->text(), this);
    // backupFolder adds the trailing separator before the path is shown.
    if (!folder.isEmpty())
        Edit2->setText(backupFolder(folder));
}

void TBM_GSXX::customerClick()
{
    // Opens the "Txzkh" picker with caller tag "TGSXX" and this window.
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TGSXX"), {}, {}, this});
}

void TBM_GSXX::supplierClick()
{
    // Opens the "Txzghs" picker with the same caller tag and window.
    showPicker(QStringLiteral("Txzghs"), {QStringLiteral("TGSXX"), {}, {}, this});
}

bool TBM_GSXX::BitBtn_saveClick()
{
    CompanyInfo info;
    info.GSMC = GSMC->text();
    info.DH = DH->text();
    info.DZ = DZ->text();
    info.LOG = Edit1->text();
    info.BF = Edit2->text();
    info.MR_GHS = MR_GHS->text();
    info.MR_GHSMC = GHSMC->text();
    info.MR_KH = MR_KH->text();
    info.MR_KHMC = KHMC->text();
    info.XJF = XJF->text();
    info.TZK = TZK->text();
    // CompanyRefused is caught first because it is a std::exception and the general catch would
    // also take it. Input refusals get a warning; other failures go to showError. true is returned
    // only after a successful save.
    try {
        saveCompany(app().db(), info);
    } catch (const CompanyRefused& refused) {
        ui().message(QString::fromStdString(refused.what()), QStringLiteral("提示"), MsgIcon::Warning, this);
        return false;
    } catch (const std::exception& e) {
        ui().showError(exceptionText(e), this);
        return false;
    }
    ui().message(CompanySavedText, QStringLiteral("提示"), MsgIcon::Information, this);
    return true;
}

void TBM_GSXX::refreshMainWindow()
{
    QWidget* main = window();
    // window() is this when the window is top-level, and then there is nothing to refresh.
    if (main == this)
        return;  // not in a main window
    auto* image = main->findChild<QLabel*>(QStringLiteral("Image2"));
    QLabel* name = nullptr;
    // Only a Label1 whose window is the main window itself counts; when several match, the last
    // one found wins.
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Label1")))
        if (l->window() == main)
            name = l;
    QString companyName;
    QPixmap picture;
    // Database failures are swallowed: the name becomes empty and the picture falls back as below.
    try {
        QSqlQuery q = app().db().exec(QStringLiteral("select GSMC, LOG from BM_GSXX"));
        if (q.next()) {
            companyName = q.value(0).toString();
            const QString file = login::companyPicturePath(q.value(1).toString());
            if (!file.isEmpty())
                picture.load(file);
        }
    } catch (const std::exception&) {
    }
    if (name)
        name->setText(companyName);
    // When the picture is missing or fails to load, including when none is set, image.jpg from the
    // program folder is used and a notice is shown.
    if (picture.isNull()) {
        picture.load(QDir(programFolder()).filePath(QStringLiteral("image.jpg")));
        ui().message(QStringLiteral("背景图片路径不正确  "), QStringLiteral("提示"), MsgIcon::Information, this);
    }
    if (image)
        image->setPixmap(picture);
}

void TBM_GSXX::closeEvent(QCloseEvent* e)
{
    // The main window is refreshed before the base handles the close.
    refreshMainWindow();
    ChildWindow::closeEvent(e);
}

}  // namespace lanxu::masterdata
