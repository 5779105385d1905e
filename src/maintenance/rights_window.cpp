#include "maintenance/rights_window.h"

#include "base/operator_ui.h"
#include "session/app_context.h"
#include "session/rights.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

const QStringList& menuTitles()
{
    static const QStringList titles = {QStringLiteral("系统维护"), QStringLiteral("基础资料"),
                                       QStringLiteral("业务管理"), QStringLiteral("业务报表")};
    return titles;
}

}  // namespace

TGGQX::TGGQX(QWidget* owner, db::Database& db)
    : ChildWindow(owner, QStringLiteral("TGGQX"), QStringLiteral("权限设置")),
      editor_(std::make_unique<RightsEditor>(db, commands()))
{
    build();
    resize(761, 379);
    fillEmployees();
}

TGGQX::~TGGQX() = default;

void TGGQX::placeInFrame()
{
    frame()->setGeometry(QRect(0, 0, 761, 379));
}

void TGGQX::build()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("保存[&S]"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("退出[&E]"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    YG_1 = new QComboBox(this);
    YG_1->setObjectName(QStringLiteral("YG_1"));
    YG_1->setMinimumWidth(140);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems(menuTitles());
    ComboBox1->setEditText(QStringLiteral("按菜单选择"));
    Button1 = new QPushButton(QStringLiteral("全选"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("全否"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("员工："), this));
    bar->addWidget(YG_1);
    bar->addSpacing(20);
    bar->addWidget(ComboBox1);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch();
    main->addLayout(bar);

    auto* body = new QHBoxLayout;
    for (int menu = 1; menu <= 4; ++menu) {
        auto* group = new QGroupBox(menuTitles().at(menu - 1), this);
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(2, 2, 2, 2);
        auto* list = new QListWidget(group);
        list->setObjectName(QStringLiteral("CheckListBox") + QString::number(menu));
        for (const QString& line : editor_->menuLines(menu)) {
            auto* item = new QListWidgetItem(line, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
        layout->addWidget(list);
        body->addWidget(group, 1);
        lists_ << list;
    }
    auto* others = new QGroupBox(QStringLiteral("其他权限"), this);
    others->setObjectName(QStringLiteral("GroupBox5"));
    auto* grid = new QVBoxLayout(others);
    for (const OtherRight& r : otherRightsTable()) {
        auto* box = new QCheckBox(r.caption, others);
        box->setObjectName(r.box);
        grid->addWidget(box);
        boxes_ << box;
    }
    grid->addStretch();
    body->addWidget(others, 1);
    main->addLayout(body, 1);

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(YG_1, &QComboBox::activated, this, [this] { YG_1Change(); });
}

void TGGQX::fillEmployees()
{
    QList<EmployeeEntry> employees;
    try {
        employees = editor_->employees();
    } catch (const std::exception&) {
        employees.clear();
    }
    for (const EmployeeEntry& e : employees)
        YG_1->addItem(e.name, e.code);
    if (employees.isEmpty()) {
        ui().message(QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"), QStringLiteral("提示"),
                     MsgIcon::Information, this);
        return;
    }
    const int own = YG_1->findData(app().login().OperatorCode);
    YG_1->setCurrentIndex(own);
    if (own >= 0)
        guarded(this, [this] { loadEmployee(YG_1->currentData().toString()); });
}

void TGGQX::loadEmployee(const QString& code)
{
    loaded_.clear();
    for (QCheckBox* box : boxes_)
        box->setChecked(false);
    const EmployeeRights r = editor_->load(code);
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < lists_[i]->count(); ++p)
            lists_[i]->item(p)->setCheckState(r.menus[i][p] ? Qt::Checked : Qt::Unchecked);
    const auto& table = otherRightsTable();
    for (int i = 0; i < int(table.size()); ++i)
        boxes_[i]->setChecked(r.other.contains(table[i].code));
    loaded_ = code;
}

void TGGQX::YG_1Change()
{
    guarded(this, [this] { loadEmployee(YG_1->currentData().toString()); });
}

void TGGQX::SpeedButton2Click()
{
    if (loaded_.isEmpty())
        return;
    const bool saved = guarded(this, [this] {
        EmployeeRights r;
        for (int i = 0; i < 4; ++i)
            for (int p = 0; p < lists_[i]->count(); ++p)
                r.menus[i].push_back(lists_[i]->item(p)->checkState() == Qt::Checked);
        const auto& table = otherRightsTable();
        for (int i = 0; i < int(table.size()); ++i)
            if (boxes_[i]->isChecked())
                r.other.insert(table[i].code);
        editor_->save(loaded_, r);
    });
    if (!saved)
        return;
    ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), MsgIcon::Information, this);
    const QString code = loaded_;
    guarded(this, [this, code] { loadEmployee(code); });
}

QListWidget* TGGQX::chosenList() const
{
    const int menu = menuTitles().indexOf(ComboBox1->currentText());
    return menu >= 0 ? lists_[menu] : nullptr;
}

void TGGQX::tickMenu(QListWidget* list, bool ticked)
{
    if (!list)
        return;
    for (int p = 0; p < list->count(); ++p)
        list->item(p)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TGGQX::Button1Click()
{
    tickMenu(chosenList(), true);
}

void TGGQX::Button2Click()
{
    tickMenu(chosenList(), false);
}

void TGGQX::closeEvent(QCloseEvent* e)
{
    ChildWindow::closeEvent(e);
    // The operator's own rights may have changed.
    if (Tform1* form = form1())
        form->SetupQX();
}

}  // namespace lanxu::maintenance
