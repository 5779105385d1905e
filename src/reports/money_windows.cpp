/*
 * Builds two read-only money windows on the bar that MoneyWindow shares: Tbblr's profit and cash
 * summary, with optional expense and income detail, and Tbbrb's cash day report with printing and
 * template design. Each window creates its boxes through addBox, which registers them by name in
 * boxes_, so later steps reach them only through box(name). A click on 汇总 reads MoneySums for the
 * pickers' range through readSums. It then writes each figure, as two-decimal text, into the box
 * of that name. Tbbrb's template reads those box texts back through reportVariable, so a print
 * shows the figures of the last 汇总.
 */
#include "reports/money_windows.h"

#include "base/operator_ui.h"
#include "print/dataset.h"
#include "session/cost_figures.h"
#include "ui/print/template_designer.h"
#include "ui/report/report_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lanxu::reports {

namespace {

// Every box of both windows gets its figure through this, at two decimals.
QString money(const Decimal& d)
{
    return d.toString(2);
}

// The boxes of the cash day report, in their order on screen.
const std::pair<const char*, const char*> CashRows[] = {
    {"Edit1", "采购入库单："}, {"Edit2", "采购退货单："}, {"Edit3", "销售出库单："}, {"Edit4", "销售退货单："},
    {"Edit5", "收款单："},     {"Edit6", "付款单："},     {"Edit7", "其他收入单："}, {"Edit8", "其它支出单："},
    {"Edit10", "充值单："},    {"Edit9", "本日现金收入："}};

// The profit boxes of Tbblr: sales returns, sales and the total.
const char* const ProfitBoxes[] = {"Edit17", "Edit18", "Edit22"};

// Days from 1899-12-30, as the templates count dates.
double dayNumber(const QDate& d)
{
    // 1899-12-30 itself gives 0.0 and 1900-01-01 gives 2.0; earlier dates give negative numbers.
    return double(QDate(1899, 12, 30).daysTo(d));
}

}  // namespace

// The bar holds seven items in this order: 汇总, the date label, the two pickers joined by 至, a
// stretch and 退出. Subclasses insert their own controls by index into this order.
MoneyWindow::MoneyWindow(QWidget* owner, const QString& name, const QString& caption, const QString& dateLabel,
                         db::Database& db)
    : ChildWindow(owner, name, caption), db_(db)
{
    main_ = new QVBoxLayout(this);
    bar_ = new QHBoxLayout;
    SpeedButton1 = print::barButton(this, "SpeedButton1", QStringLiteral("汇总[&H]"));
    SpeedButton2 = print::barButton(this, "SpeedButton2", QStringLiteral("退出[&E]"));
    bar_->addWidget(SpeedButton1);
    bar_->addWidget(new QLabel(dateLabel, this));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    // Both pickers route through eventFilter, so Enter in either moves on to the next widget.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2})
        d->installEventFilter(this);
    bar_->addWidget(DateTimePicker1);
    bar_->addWidget(new QLabel(QStringLiteral("至"), this));
    bar_->addWidget(DateTimePicker2);
    bar_->addStretch();
    bar_->addWidget(SpeedButton2);
    main_->addLayout(bar_);
    // Only 退出 is connected here; each subclass connects 汇总 to its own SpeedButton1Click.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { close(); });
}

QLineEdit* MoneyWindow::addBox(QWidget* area, const QString& name, const QString& label, int row, int column)
{
    // The area must already carry a QGridLayout. Each logical column takes two grid columns: the
    // caption goes at 2·column and the box at 2·column+1, so column 1 uses grid columns 2 and 3.
    auto* grid = qobject_cast<QGridLayout*>(area->layout());
    auto* edit = new QLineEdit(area);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    // An empty label adds no caption, which leaves that cell free for a row label put there by the
    // caller.
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, area);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, column * 2);
    }
    grid->addWidget(edit, row, column * 2 + 1);
    // A second box with the same name replaces the first in boxes_.
    boxes_.insert(name, edit);
    return edit;
}

bool MoneyWindow::readSums(MoneySums& sums, MoneyFigures figures)
{
    // sums is written only when moneySums returns normally; on failure the caller keeps its old
    // values and leaves the boxes alone.
    return guarded(this, [&] { sums = moneySums(db_, DateTimePicker1->date(), DateTimePicker2->date(), figures); });
}

bool MoneyWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed and move focus on; every other event goes on to
        // ChildWindow.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

// profitShown_ is fixed at construction, so a change of rights only affects a newly opened window.
Tbblr::Tbblr(QWidget* owner, db::Database& db)
    : MoneyWindow(owner, QStringLiteral("Tbblr"), QStringLiteral("利润、现金查询"), QStringLiteral("开单日期："), db),
      profitShown_(seesCosts())
{
    CheckBox1 = new QCheckBox(QStringLiteral("详细"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // With seven bar items, count() - 2 is index 5: after the second picker and before the stretch
    // and 退出.
    bar_->insertWidget(bar_->count() - 2, CheckBox1);

    auto group = [this](const char* name, const char* title) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        g->setObjectName(QLatin1String(name));
        new QGridLayout(g);
        main_->addWidget(g);
        return g;
    };
    GroupBox3 = group("GroupBox3", " 汇总情况 ");
    addBox(GroupBox3, QStringLiteral("Edit19"), QStringLiteral("总金额："), 0, 0);
    addBox(GroupBox3, QStringLiteral("Edit20"), QStringLiteral("现金："), 0, 1);
    addBox(GroupBox3, QStringLiteral("Edit21"), QStringLiteral("欠款："), 1, 0);
    addBox(GroupBox3, QStringLiteral("Edit22"), QStringLiteral("利润："), 1, 1);

    // Expense and income rows: label, then the boxes of 总金额, 现金, 欠款, 利润.
    struct Row {
        const char* label;
        // A null entry leaves that column empty. Indices 0 to 3 land in grid columns 1, 3, 5 and 7
        // through addBox.
        const char* boxes[4];
    };
    GroupBox1 = group("GroupBox1", " 支出情况 ");
    const Row expense[] = {{"采购入库单：", {"Edit1", "Edit2", "Edit3", nullptr}},
                           {"销售退货单：", {"Edit12", "Edit11", "Edit10", "Edit17"}},
                           {"费用支出单：", {"Edit16", "Edit14", nullptr, nullptr}},
                           {"付款单：", {nullptr, "Edit25", nullptr, nullptr}}};
    GroupBox2 = group("GroupBox2", " 收入情况 ");
    const Row income[] = {{"采购退货单：", {"Edit4", "Edit9", "Edit13", nullptr}},
                          {"充值：", {"Edit24", "Edit23", nullptr, nullptr}},
                          {"销售出库单：", {"Edit5", "Edit8", "Edit15", "Edit18"}},
                          {"其他收入单：", {"Edit6", "Edit7", nullptr, nullptr}},
                          {"收款单：", {nullptr, "Edit26", nullptr, nullptr}}};
    // Grid row 0 holds the four headings over the box columns, and table row r goes to grid row
    // r+1 with its label in column 0. For example, the 销售退货单 boxes land in row 2, with Edit12 in
    // column 1 and Edit17 in column 7.
    auto fill = [this](QGroupBox* g, const Row* rows, int n) {
        auto* grid = qobject_cast<QGridLayout*>(g->layout());
        const char* heads[] = {"总金额", "现金", "欠款", "利润"};
        for (int c = 0; c < 4; ++c)
            grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), g), 0, c * 2 + 1);
        for (int r = 0; r < n; ++r) {
            grid->addWidget(new QLabel(QString::fromUtf8(rows[r].label), g), r + 1, 0);
            for (int c = 0; c < 4; ++c)
                if (rows[r].boxes[c])
                    addBox(g, QLatin1String(rows[r].boxes[c]), QString(), r + 1, c);
        }
    };
    fill(GroupBox1, expense, 4);
    fill(GroupBox2, income, 5);
    // The income table fills grid rows 1 to 5, so this extra row is 6. Its label takes column 0,
    // and Edit27, added without a caption, takes grid column 1.
    auto* others = new QLabel(QStringLiteral("充值、刷卡、代金券"), GroupBox2);
    qobject_cast<QGridLayout*>(GroupBox2->layout())->addWidget(others, 6, 0);
    addBox(GroupBox2, QStringLiteral("Edit27"), QString(), 6, 0);
    // Row 2, column 9 sits to the right of Edit17, the profit of the 销售退货单 row.
    qobject_cast<QGridLayout*>(GroupBox1->layout())->addWidget(new QLabel(QStringLiteral("（负值）"), GroupBox1), 2, 9);
    main_->addStretch();

    // The profit boxes, their captions and the "（负值）" mark only with right "10".
    if (!profitShown_) {
        // The boxes are hidden first because the label loop finds captions by their buddy's hidden
        // state. GroupBox3's "利润：" caption is hidden that way, while the headings and the mark are
        // matched by their text.
        for (const char* name : ProfitBoxes)
            box(QLatin1String(name))->hide();
        for (QLabel* l : findChildren<QLabel*>())
            if (l->text() == QStringLiteral("利润") || l->text() == QStringLiteral("（负值）") ||
                (l->buddy() && l->buddy()->isHidden()))
                l->hide();
    }

    GroupBox1->hide();
    GroupBox2->hide();
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { detailToggled(on); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    resize(575, 199);
    PlaceChildForm(this, QStringLiteral("LT"), QString());
}

void Tbblr::detailToggled(bool on)
{
    GroupBox1->setVisible(on);
    GroupBox2->setVisible(on);
    // Only the height changes: 500 for the detail view, 199 for the short one.
    resize(575, on ? 500 : 199);
    // When the window sits in a separate frame, that frame is fitted to the new content as well.
    if (QWidget* f = frameOf(this); f != this)
        f->adjustSize();
}

void Tbblr::SpeedButton1Click()
{
    MoneySums s;
    if (!readSums(s, MoneyFigures::Profit))
        return;
    // 费用支出单, 充值 and 其他收入单 each put one figure into both their 总金额 and 现金 boxes. The sales cash box
    // Edit8 gets ss less zl, so 100 and 5 give 95.00.
    const std::pair<const char*, Decimal> values[] = {
        {"Edit1", s.rkd.zje},  {"Edit2", s.rkd.sf},           {"Edit3", s.rkd.qk},   {"Edit12", s.xtd.zje},
        {"Edit11", s.xtd.sf},  {"Edit10", s.xtd.qk},          {"Edit17", s.xtd.zml}, {"Edit16", s.zcd},
        {"Edit14", s.zcd},     {"Edit4", s.thd.zje},          {"Edit9", s.thd.ss},   {"Edit13", s.thd.qk},
        {"Edit24", s.czd},     {"Edit23", s.czd},             {"Edit5", s.xsd.zje},  {"Edit8", s.xsd.ss - s.xsd.zl},
        {"Edit15", s.xsd.qk},  {"Edit18", s.xsd.zml},         {"Edit6", s.srd},      {"Edit7", s.srd},
        {"Edit25", s.fkd},     {"Edit26", s.skd},             {"Edit19", s.totalAmount()},
        {"Edit20", s.totalCash()}, {"Edit21", s.totalOwed()}, {"Edit22", s.profit()},
        {"Edit27", s.xsd.cz + s.xsd.card + s.xsd.voucher},
    };
    for (const auto& [name, value] : values) {
        // Profit figures are written only when profitShown_ is set; otherwise their hidden boxes
        // stay empty.
        const bool profit = std::any_of(std::begin(ProfitBoxes), std::end(ProfitBoxes),
                                        [&](const char* n) { return qstrcmp(n, name) == 0; });
        if (!profit || profitShown_)
            box(QLatin1String(name))->setText(money(value));
    }
}

Tbbrb::Tbbrb(QWidget* owner, db::Database& db)
    : MoneyWindow(owner, QStringLiteral("Tbbrb"), QStringLiteral("现金日报表"), QStringLiteral("收款日期："), db)
{
    SpeedButton5 = print::barButton(this, "SpeedButton5", QStringLiteral("设计[&J]"));
    SpeedButton3 = print::barButton(this, "SpeedButton3", QStringLiteral("打印[&P]"));
    // Indices 1 and 2 put 设计 and 打印 right after 汇总 and before the date label.
    bar_->insertWidget(1, SpeedButton5);
    bar_->insertWidget(2, SpeedButton3);
    auto* area = new QWidget(this);
    new QGridLayout(area);
    // One grid row per CashRows entry, in the table's order, ending with 本日现金收入.
    int r = 0;
    for (const auto& [name, label] : CashRows)
        addBox(area, QLatin1String(name), QString::fromUtf8(label), r++, 0);
    main_->addWidget(area);
    main_->addStretch();
    print_.code = QStringLiteral("xjrb");
    print_.templateName = CashDayTemplate;
    print_.caption = QStringLiteral("现金日报表");
    // The template asks for its variables at print time, so it reads the boxes as they stand then.
    print_.data.setVariables([this](const QString& name) { return reportVariable(name); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // 汇总 needs no guarded wrapper because readSums guards its own read.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton3Click(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton5Click(); }); });
    resize(658, 430);
    PlaceChildForm(this, QStringLiteral("LT"), QString());
}

void Tbbrb::SpeedButton1Click()
{
    MoneySums s;
    if (!readSums(s, MoneyFigures::CashDay))
        return;
    const std::pair<const char*, Decimal> values[] = {
        {"Edit1", s.rkd.sf}, {"Edit2", s.thd.ss}, {"Edit3", s.xsd.sk}, {"Edit4", s.xtd.sf}, {"Edit5", s.skd},
        {"Edit6", s.fkd},    {"Edit7", s.srd},    {"Edit8", s.zcd},    {"Edit10", s.czd},   {"Edit9", s.dayCash()}};
    for (const auto& [name, value] : values)
        box(QLatin1String(name))->setText(money(value));
}

QVariant Tbbrb::reportVariable(const QString& name) const
{
    // Template names of the boxes; Edit10, 充值, has no entry here.
    static const QHash<QString, QString> boxOf = {
        {QStringLiteral("RKJE"), QStringLiteral("Edit1")}, {QStringLiteral("THJE"), QStringLiteral("Edit2")},
        {QStringLiteral("XSJE"), QStringLiteral("Edit3")}, {QStringLiteral("XTJE"), QStringLiteral("Edit4")},
        {QStringLiteral("SKJE"), QStringLiteral("Edit5")}, {QStringLiteral("FKJE"), QStringLiteral("Edit6")},
        {QStringLiteral("QTSJE"), QStringLiteral("Edit7")}, {QStringLiteral("QTFJE"), QStringLiteral("Edit8")},
        {QStringLiteral("TZJE"), QStringLiteral("Edit9")}};
    // Names are upper-cased, so "kdrq1" matches KDRQ1. A name not handled here gives a null
    // QVariant.
    const QString n = name.toUpper();
    if (boxOf.contains(n))
        return box(boxOf.value(n))->text();
    if (n == QLatin1String("KDRQ1"))
        return dayNumber(DateTimePicker1->date());
    if (n == QLatin1String("KDRQ2"))
        return dayNumber(DateTimePicker2->date());
    return {};
}

void Tbbrb::SpeedButton3Click()
{
    // The boxes as a table, for the plain print when the template fails.
    print::TableData table({QStringLiteral("XM"), QStringLiteral("JE")});
    table.setCaption(0, QStringLiteral("项目"));
    table.setCaption(1, QStringLiteral("金额"));
    // One row per CashRows entry: its label, colon included, and the box's current text.
    for (const auto& [name, label] : CashRows)
        table.addRow({QString::fromUtf8(label), box(QLatin1String(name))->text()});
    print_.table = &table;
    print_.parent = this;
    print::printReport(db_, print_);
    // Cleared so print_ keeps no pointer to the local table after printing returns.
    print_.table = nullptr;
}

void Tbbrb::SpeedButton5Click()
{
    // Modal: returns once the designer closes.
    print::TemplateDesigner designer(CashDayTemplate, this);
    designer.exec();
}

}  // namespace lanxu::reports
