/*
 * The rights window for one employee: a list of check boxes for each of the four main menus and a
 * grid of other-right boxes, filled from RightsEditor and written back through it. The employee
 * combo holds names as text and codes as data, and loading by code sets loaded_, which is the only
 * employee saving ever targets. The menu combo picks which list the select-all and clear-all
 * buttons change. Closing the window asks the main form to apply rights again, since the operator
 * may have edited his own.
 */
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
#include <QStyle>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

const QStringList& menuTitles()
{
    // The order matches menu numbers 1 to 4; build() and chosenList() both index by it.
    static const QStringList titles = {QStringLiteral("系统维护"), QStringLiteral("基础资料"),
                                       QStringLiteral("业务管理"), QStringLiteral("业务报表")};
    return titles;
}

// Where a separator line keeps the tick it was loaded with.
constexpr int SeparatorTick = Qt::UserRole;

}  // namespace

// The lines of one main menu, a line at each menu position: an item with its check box, a
// separator as a narrow gap without one. A separator is saved ticked as it was loaded while any
// item of its menu stays ticked, so that a menu with every item unticked saves "null".
class MenuRightsList : public QListWidget {
public:
    MenuRightsList(const QStringList& lines, QWidget* parent) : QListWidget(parent)
    {
        for (const QString& line : lines) {
            // Every line gets an item, so item row p is menu position p in the editor's tokens.
            auto* item = new QListWidgetItem(this);
            if (line == QLatin1String("-")) {
                // Without the checkable flag the item counts as a separator in isSeparator().
                item->setFlags(Qt::NoItemFlags);
                // Half the font height, so a separator shows as a gap.
                item->setSizeHint(QSize(0, fontMetrics().height() / 2));
                // Until setTicks() runs, a separator saves unticked.
                item->setData(SeparatorTick, false);
                continue;
            }
            item->setText(line);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            // Items stay unticked until an employee is loaded.
            item->setCheckState(Qt::Unchecked);
        }
    }

    static bool isSeparator(const QListWidgetItem* item) { return !(item->flags() & Qt::ItemIsUserCheckable); }

    void setTicks(const std::vector<bool>& ticks)
    {
        // Stops at the shorter of the two; both come from the same editor lines, so they match.
        for (int p = 0; p < count() && p < int(ticks.size()); ++p) {
            if (isSeparator(item(p)))
                item(p)->setData(SeparatorTick, bool(ticks[std::size_t(p)]));
            else
                item(p)->setCheckState(ticks[std::size_t(p)] ? Qt::Checked : Qt::Unchecked);
        }
    }

    // Also sets each separator's stored tick, so "全选" lets separators save ticked again.
    void tickAll(bool ticked) { setTicks(std::vector<bool>(std::size_t(count()), ticked)); }

    std::vector<bool> ticks() const
    {
        // First pass: whether any real item is ticked, which decides every separator's saved tick.
        bool anyItem = false;
        for (int p = 0; p < count(); ++p)
            anyItem = anyItem || (!isSeparator(item(p)) && item(p)->checkState() == Qt::Checked);
        std::vector<bool> out;
        for (int p = 0; p < count(); ++p)
            out.push_back(isSeparator(item(p)) ? anyItem && item(p)->data(SeparatorTick).toBool()
                                               : item(p)->checkState() == Qt::Checked);
        return out;
    }

    // As wide as the longest line with its check box.
    QSize sizeHint() const override
    {
        // Widest line plus frames and room for a scroll bar; the height stays the list's own.
        const int width = sizeHintForColumn(0) + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                          + style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
        return QSize(width, QListWidget::sizeHint().height());
    }
};

TGGQX::TGGQX(QWidget* owner, db::Database& db)
    : ChildWindow(owner, QStringLiteral("TGGQX"), QStringLiteral("权限设置")),
      editor_(std::make_unique<RightsEditor>(db, commands()))
{
    build();
    resize(761, 379);
    // Filling the employees comes last because it needs the combo and lists from build().
    fillEmployees();
}

TGGQX::~TGGQX() = default;

void TGGQX::placeInFrame()
{
    placeAtOpeningSize(QSize(761, 379));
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
    // The prompt is set as edit text and is not one of the items, so chosenList() finds no list
    // until a menu is picked or its name typed, and the two tick buttons do nothing.
    ComboBox1->addItems(menuTitles());
    ComboBox1->setEditText(QStringLiteral("按菜单选择"));
    // Room for that prompt as well as for the menu names.
    const QFontMetrics metrics = ComboBox1->fontMetrics();
    // Minimum length in characters: the prompt's pixel width divided by the width of "X", plus 2.
    ComboBox1->setMinimumContentsLength(metrics.horizontalAdvance(ComboBox1->currentText())
                                            / metrics.horizontalAdvance(QLatin1Char('X'))
                                        + 2);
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

    auto* menus = new QHBoxLayout;
    for (int menu = 1; menu <= 4; ++menu) {
        auto* group = new QGroupBox(menuTitles().at(menu - 1), this);
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(2, 2, 2, 2);
        // Each list is built from the editor's lines for its menu, keeping positions aligned with
        // the saved tokens.
        auto* list = new MenuRightsList(editor_->menuLines(menu), group);
        list->setObjectName(QStringLiteral("CheckListBox") + QString::number(menu));
        layout->addWidget(list);
        menus->addWidget(group, 1);
        // lists_ index i holds menu i + 1.
        lists_ << list;
    }
    main->addLayout(menus, 1);
    // The other rights under the menus, four a row in code order.
    auto* others = new QGroupBox(QStringLiteral("其他权限"), this);
    others->setObjectName(QStringLiteral("GroupBox5"));
    auto* grid = new QGridLayout(others);
    const auto& rights = otherRightsTable();
    // Box i sits at row i / 4, column i % 4; i = 5 goes to row 1, column 1. boxes_ index i matches
    // otherRightsTable() index i, which loading and saving rely on.
    for (int i = 0; i < int(rights.size()); ++i) {
        auto* box = new QCheckBox(rights[std::size_t(i)].caption, others);
        box->setObjectName(rights[std::size_t(i)].box);
        grid->addWidget(box, i / 4, i % 4);
        boxes_ << box;
    }
    main->addWidget(others);

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // activated fires only on the user's choice, not on setCurrentIndex(), so filling the combo
    // loads nothing by itself.
    connect(YG_1, &QComboBox::activated, this, [this] { YG_1Change(); });
}

void TGGQX::fillEmployees()
{
    QList<EmployeeEntry> employees;
    // Any failure reading employees is treated as an empty list and ends in the same prompt.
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
    // When the operator's code is not in the list, the index is -1, no employee is selected,
    // nothing loads, and saving does nothing until one is picked.
    YG_1->setCurrentIndex(own);
    if (own >= 0)
        guarded(this, [this] { loadEmployee(YG_1->currentData().toString()); });
}

void TGGQX::loadEmployee(const QString& code)
{
    // Cleared first so that if load() throws, no employee is left for saving to write to.
    loaded_.clear();
    for (QCheckBox* box : boxes_)
        box->setChecked(false);
    const EmployeeRights r = editor_->load(code);
    for (int i = 0; i < 4; ++i)
        lists_[i]->setTicks(r.menus[i]);
    const auto& table = otherRightsTable();
    for (int i = 0; i < int(table.size()); ++i)
        boxes_[i]->setChecked(r.other.contains(table[i].code));
    // Set only after every box and list holds the new employee's rights.
    loaded_ = code;
}

void TGGQX::YG_1Change()
{
    guarded(this, [this] { loadEmployee(YG_1->currentData().toString()); });
}

void TGGQX::SpeedButton2Click()
{
    // With no employee loaded there is nothing to save.
    if (loaded_.isEmpty())
        return;
    const bool saved = guarded(this, [this] {
        EmployeeRights r;
        for (int i = 0; i < 4; ++i)
            r.menus[i] = lists_[i]->ticks();
        const auto& table = otherRightsTable();
        for (int i = 0; i < int(table.size()); ++i)
            if (boxes_[i]->isChecked())
                r.other.insert(table[i].code);
        // The save targets loaded_, not the combo's current entry.
        editor_->save(loaded_, r);
    });
    if (!saved)
        return;
    ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), MsgIcon::Information, this);
    // A copy of the code for the reload, which rebuilds loaded_ itself.
    const QString code = loaded_;
    // Reloading shows the rights as they now read back, so a menu saved as "null" comes back with
    // every line unticked.
    guarded(this, [this, code] { loadEmployee(code); });
}

MenuRightsList* TGGQX::chosenList() const
{
    // Matches the combo's text against the titles, so typing a title exactly works like picking
    // it.
    const int menu = menuTitles().indexOf(ComboBox1->currentText());
    return menu >= 0 ? lists_[menu] : nullptr;
}

void TGGQX::Button1Click()
{
    if (MenuRightsList* list = chosenList())
        list->tickAll(true);
}

void TGGQX::Button2Click()
{
    if (MenuRightsList* list = chosenList())
        list->tickAll(false);
}

void TGGQX::closeEvent(QCloseEvent* e)
{
    // The base close runs first, then the main form, if there is one, reapplies the rights.
    ChildWindow::closeEvent(e);
    // The operator's own rights may have changed.
    if (Tform1* form = form1())
        form->SetupQX();
}

}  // namespace lanxu::maintenance
