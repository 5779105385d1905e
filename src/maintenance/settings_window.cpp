/*
 * The system settings window: two tabs of check boxes, boxes and combos that load() fills from
 * readSystemSettings() and SpeedButton2Click() gathers into a fresh SystemSettings for saving with
 * the current login. The drawer test sends the drawer fields as they stand on screen, saved or
 * not, to OpenCashDrawer. The introducer-points box is checked each time it loses focus through
 * the window's event filter, and ticking short bill numbers is undone at once in network mode.
 */
#include "maintenance/settings_window.h"

#include "base/operator_ui.h"
#include "devices/cash_drawer.h"
#include "maintenance/system_settings.h"
#include "session/app_context.h"
#include "ui/focus_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

// A check box with the given object name and caption.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A combo with the given object name, items and editability.
QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

// Shows a text: in an editable box as typed, in a fixed list only when it is one of the items.
void showText(QComboBox* c, const QString& text)
{
    // An editable box shows any stored text, listed or not.
    if (c->isEditable()) {
        c->setEditText(text);
        return;
    }
    // findText() gives -1 for an unlisted text, which leaves the fixed list with no current item;
    // saving then writes an empty text.
    c->setCurrentIndex(c->findText(text));
}

}  // namespace

TBMSZ::TBMSZ(QWidget* owner) : ChildWindow(owner, QStringLiteral("TBMSZ"), QStringLiteral("系统设置"))
{
    build();
    resize(491, 326);
    // A failure to read the settings is handled by guarded(), and the window stays open with its
    // empty defaults.
    guarded(this, [this] { load(); });
}

void TBMSZ::placeInFrame()
{
    placeAtOpeningSize(QSize(491, 326));
}

void TBMSZ::build()
{
    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("保 存[&S]"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1 = new QPushButton(QStringLiteral("退 出[&E]"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton1);
    bar->addStretch();
    main->addLayout(bar);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1, 1);

    // 常用设置
    auto* common = new QWidget(PageControl1);
    common->setObjectName(QStringLiteral("TabSheet1"));
    auto* commonLayout = new QHBoxLayout(common);
    auto* sales = new QGroupBox(QStringLiteral("销售单设置"), common);
    auto* salesLayout = new QVBoxLayout(sales);
    CheckBox3 = checkBox(sales, "CheckBox3", QStringLiteral("审核后自动新增"));
    CheckBox_XP = checkBox(sales, "CheckBox_XP", QStringLiteral("使用固定打印格式"));
    CheckBox5 = checkBox(sales, "CheckBox5", QStringLiteral("审核后弹出钱箱"));
    CheckBox6 = checkBox(sales, "CheckBox6", QStringLiteral("禁止负库存销售"));
    CheckBox9 = checkBox(sales, "CheckBox9", QStringLiteral("开单后刷卡选择客户"));
    CheckBox4 = checkBox(sales, "CheckBox4", QStringLiteral("欠款提示"));
    // Hidden and kept out of the layout, yet still loaded and saved, so its stored value passes
    // through unchanged.
    CheckBox4->hide();
    for (QCheckBox* b : {CheckBox3, CheckBox_XP, CheckBox5, CheckBox6, CheckBox9})
        salesLayout->addWidget(b);
    salesLayout->addStretch();

    auto* right = new QVBoxLayout;
    auto* drawer = new QGroupBox(QStringLiteral("钱箱设置"), common);
    auto* drawerLayout = new QFormLayout(drawer);
    // Editable, so a port name not in the list can be typed and is saved as typed.
    ComboBox_QXFS = comboBox(drawer, "ComboBox_QXFS",
                             {QStringLiteral("打印机驱动"), "LPT1", "LPT2", "COM1", "COM2", "COM3", "COM4", "COM5",
                              "COM6", QStringLiteral("指令")},
                             true);
    ComboBox_QXBTL = comboBox(drawer, "ComboBox_QXBTL", {"1800", "4800", "9600", "19200"}, true);
    // The baud rate is a whole number, else every serial drawer call fails.
    ComboBox_QXBTL->setValidator(new QIntValidator(1, 10000000, ComboBox_QXBTL));
    // Editable; the chosen or typed text is saved and sent to the drawer test as it is, with
    // nothing parsed here.
    ComboBox_QXKZF = comboBox(drawer, "ComboBox_QXKZF",
                              {"01:chr(27)+'p'+chr(7)", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)",
                               "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)",
                               "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)",
                               "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"},
                              true);
    // The drawer mode is free text, saved and tested as typed.
    QXFST = new QLineEdit(drawer);
    QXFST->setObjectName(QStringLiteral("QXFST"));
    BitBtn1 = new QPushButton(QStringLiteral("测试钱箱"), drawer);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    drawerLayout->addRow(QStringLiteral("端口："), ComboBox_QXFS);
    drawerLayout->addRow(QStringLiteral("波特率："), ComboBox_QXBTL);
    drawerLayout->addRow(QStringLiteral("指令："), ComboBox_QXKZF);
    drawerLayout->addRow(QStringLiteral("模式："), QXFST);
    drawerLayout->addRow(QString(), BitBtn1);
    auto* print = new QGroupBox(QStringLiteral("打印设置"), common);
    auto* printLayout = new QVBoxLayout(print);
    CheckBox1 = checkBox(print, "CheckBox1", QStringLiteral("不预览直接打印"));
    CheckBox2 = checkBox(print, "CheckBox2", QStringLiteral("收款确认后打印"));
    CheckBox7 = checkBox(print, "CheckBox7", QStringLiteral("未审核单据禁止打印"));
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox7})
        printLayout->addWidget(b);
    right->addWidget(drawer);
    right->addWidget(print);
    commonLayout->addWidget(sales);
    commonLayout->addLayout(right, 1);
    PageControl1->addTab(common, QStringLiteral("常用设置"));

    // 其他设置
    auto* other = new QWidget(PageControl1);
    other->setObjectName(QStringLiteral("TabSheet2"));
    auto* otherLayout = new QVBoxLayout(other);
    auto* points = new QHBoxLayout;
    JF = new QLineEdit(other);
    JF->setObjectName(QStringLiteral("JF"));
    // The window's eventFilter() sees this box's focus-out and checks the value then.
    JF->installEventFilter(this);
    points->addWidget(new QLabel(QStringLiteral("介绍新客户获得"), other));
    points->addWidget(JF);
    points->addWidget(new QLabel(QStringLiteral("积分"), other));
    points->addStretch();
    otherLayout->addLayout(points);
    auto* form = new QFormLayout;
    // A fixed list, so a stored decimal count outside "0" to "3" shows no choice and saves empty.
    ComboBox1 = comboBox(other, "ComboBox1", {"0", "1", "2", "3"}, false);
    HSFS = comboBox(other, "HSFS", {QStringLiteral("加权平均"), QStringLiteral("按商品资料进价")}, false);
    form->addRow(QStringLiteral("单价小数位："), ComboBox1);
    form->addRow(QStringLiteral("成本核算方式："), HSFS);
    otherLayout->addLayout(form);
    auto* display = new QGroupBox(QStringLiteral("顾客显示屏设置"), other);
    auto* displayLayout = new QFormLayout(display);
    ComboBox_GX_XH = comboBox(display, "ComboBox_GX_XH",
                              {QStringLiteral("无顾显"), "DIY PD-LED8", "LANPOS IC-851"}, true);
    ComboBox_GX_DK = comboBox(display, "ComboBox_GX_DK", {"COM1", "COM2"}, true);
    displayLayout->addRow(QStringLiteral("型号："), ComboBox_GX_XH);
    displayLayout->addRow(QStringLiteral("端口："), ComboBox_GX_DK);
    otherLayout->addWidget(display);
    CheckBox10 = checkBox(other, "CheckBox10", QStringLiteral("使用短单号（网络版请勿勾选）"));
    CheckBox11 = checkBox(other, "CheckBox11", QStringLiteral("分仓库管理会员"));
    otherLayout->addWidget(CheckBox10);
    otherLayout->addWidget(CheckBox11);
    otherLayout->addStretch();
    PageControl1->addTab(other, QStringLiteral("其他设置"));
    // The window opens on the second tab.
    PageControl1->setCurrentIndex(1);

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Short numbers would collide between workstations.
    connect(CheckBox10, &QCheckBox::clicked, this, [this](bool ticked) {
        // clicked fires only on user clicks, not on setChecked() in load(), so a stored true still
        // loads ticked in network mode; only the user's tick is undone.
        if (ticked && app().login().isNetMode())
            CheckBox10->setChecked(false);
    });
}

void TBMSZ::load()
{
    // A throw here ends loading partway; the constructor's guarded() handles it.
    const SystemSettings s = readSystemSettings();
    CheckBox1->setChecked(s.yl);
    CheckBox2->setChecked(s.skdy);
    CheckBox_XP->setChecked(s.gdxp);
    CheckBox3->setChecked(s.zdkd);
    CheckBox4->setChecked(s.qk);
    CheckBox5->setChecked(s.tcqx);
    CheckBox6->setChecked(s.NOFKC);
    CheckBox7->setChecked(s.dyqx);
    CheckBox9->setChecked(s.KH_SK);
    CheckBox10->setChecked(s.DDH);
    CheckBox11->setChecked(s.CKKH);
    JF->setText(s.jsjf);
    showText(ComboBox_QXFS, s.tcqx1);
    showText(ComboBox_QXBTL, s.tcqx2);
    showText(ComboBox_QXKZF, s.tcqx3);
    QXFST->setText(s.tcqxFS);
    showText(ComboBox1, s.TXSW);
    showText(HSFS, s.HSFS);
    showText(ComboBox_GX_XH, s.GXXH);
    showText(ComboBox_GX_DK, s.GXDK);
}

void TBMSZ::SpeedButton2Click()
{
    // Every field is taken from the controls, so each setting is written, not only the changed
    // ones.
    SystemSettings s;
    s.yl = CheckBox1->isChecked();
    s.skdy = CheckBox2->isChecked();
    s.gdxp = CheckBox_XP->isChecked();
    s.zdkd = CheckBox3->isChecked();
    s.qk = CheckBox4->isChecked();
    s.tcqx = CheckBox5->isChecked();
    s.NOFKC = CheckBox6->isChecked();
    s.dyqx = CheckBox7->isChecked();
    s.KH_SK = CheckBox9->isChecked();
    s.DDH = CheckBox10->isChecked();
    s.CKKH = CheckBox11->isChecked();
    s.jsjf = JF->text();
    s.tcqx1 = ComboBox_QXFS->currentText();
    s.tcqx2 = ComboBox_QXBTL->currentText();
    s.tcqx3 = ComboBox_QXKZF->currentText();
    s.tcqxFS = QXFST->text();
    s.TXSW = ComboBox1->currentText();
    s.GXXH = ComboBox_GX_XH->currentText();
    s.GXDK = ComboBox_GX_DK->currentText();
    s.HSFS = HSFS->currentText();
    // The success message appears only when the save finished without an error.
    if (guarded(this, [&] { saveSystemSettings(s, app().login()); }))
        ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), MsgIcon::Information, this);
}

// Uses the current, unsaved drawer fields, so a setting can be tried before saving.
void TBMSZ::BitBtn1Click()
{
    DrawerSettings d;
    d.DrawerPort = ComboBox_QXFS->currentText();
    d.DrawerMode = QXFST->text();
    d.DrawerCommand = ComboBox_QXKZF->currentText();
    d.DrawerBaud = ComboBox_QXBTL->currentText();
    guarded(this, [&] { OpenCashDrawer(d); });
}

bool TBMSZ::JFExit()
{
    // A valid value leaves the box alone; the warning asks for a whole number from 1 to 10000.
    if (validIntroducerPoints(JF->text()))
        return true;
    ui().message(QStringLiteral("请输入1至10000之间的整数！"), QStringLiteral("提示"), MsgIcon::Warning, this);
    // An invalid value is replaced by "1" before focus goes back.
    JF->setText(QStringLiteral("1"));
    // Deferred with a zero timer so focus returns after the current focus change finishes; with JF
    // as context the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, JF, [box = JF] { focusToTypeOver(box); });
    return false;
}

bool TBMSZ::eventFilter(QObject* watched, QEvent* e)
{
    // The check's result is not used; the event always goes on to the base filter, so focus still
    // leaves first.
    if (watched == JF && e->type() == QEvent::FocusOut)
        JFExit();
    return ChildWindow::eventFilter(watched, e);
}

}  // namespace lanxu::maintenance
