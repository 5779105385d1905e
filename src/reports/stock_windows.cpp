/*
 * Builds the stock windows. The two ReportWindowSpec builders drive ReportWindow for the stock
 * detail and the stock-limit alarm. The detail adds a range box, a category tree and three
 * buttons, and its range and category feed its query through extraConditions. The detail holds at
 * most one live totals window through a QPointer, creates it on demand and closes it in its
 * destructor; the totals window reads the detail's warehouse on each compute. The expiry alarm is
 * a separate tool window that queries when built and on its query button, and hides instead of
 * closing.
 */
#include "reports/stock_windows.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "export/excel_export.h"
#include "reports/list_spec.h"
#include "services/goods_categories.h"
#include "services/reports/stock_reports.h"
#include "session/app_context.h"
#include "session/cost_figures.h"
#include "session/rights.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/print/template_designer.h"
#include "ui/shell/child_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::reports {

namespace {

// Entries of the range box as extraConditions reads them: index 1 adds k.KCSL <> 0, index 2 adds
// k.KCSL = 0, and indexes 0 and 3 add no quantity condition.
const QStringList Ranges = {QStringLiteral("全部商品"), QStringLiteral("不显示数量为零的商品"),
                            QStringLiteral("只显示数量为零的商品"), QString()};

}  // namespace

// Starts from the ListSpec columns, then rewrites the source so the stock table k joins the goods
// table BM_SP as s. Stock fields are listed bare in columns, goods fields with the s. prefix in
// extraColumns, and the filter fields use s. as well.
ReportWindowSpec stockDetailSpec()
{
    ListSpec spec("TKC_KCDTB", "库存明细表", "KC_KCDTB", "kc_kcdtb");
    spec.text("BM", "商品编码").text("MC", "商品名称", 120).text("TXM", "条形码", 110).text("XH", "型号")
        .text("SCCJ", "其他属性").text("BZ", "备注").text("SCPH", "生产批号").number("CBJJ", "成本均价", false)
        .number("KCSL", "库存数量", true, -1).number("JCSL", "寄存数量", false, -1).number("KCJE", "库存金额", true)
        .number("LSJ", "零售价", false).number("SJ1", "售价一", false).number("SJ2", "售价二", false)
        .number("SJ3", "售价三", false).number("SJ4", "售价四", false).number("SJ5", "售价五", false)
        .text("JP", "简拼").text("LB", "类别").text("CKBM", "仓库编码")
        .filter({"s.BM", "s.MC", "s.TXM", "s.JP"}).warehouse(WarehouseBox::WithAll);
    ReportWindowSpec s = spec.s;
    s.source.alias = QStringLiteral("k");
    s.source.join = QStringLiteral("JOIN BM_SP s ON s.BM = k.SPBM");
    s.source.columns = {QStringLiteral("SCPH"), QStringLiteral("CBJJ"), QStringLiteral("KCSL"), QStringLiteral("JCSL"),
                        QStringLiteral("KCJE"), QStringLiteral("CKBM")};
    s.source.extraColumns = {QStringLiteral("s.BM"),  QStringLiteral("s.MC"),  QStringLiteral("s.TXM"),
                             QStringLiteral("s.XH"),  QStringLiteral("s.SCCJ"), QStringLiteral("s.BZ"),
                             QStringLiteral("s.LSJ"), QStringLiteral("s.SJ1"), QStringLiteral("s.SJ2"),
                             QStringLiteral("s.SJ3"), QStringLiteral("s.SJ4"), QStringLiteral("s.SJ5"),
                             QStringLiteral("s.JP"),  QStringLiteral("s.LB")};
    s.source.extraTables = {QStringLiteral("BM_SP")};
    s.source.dated = false;
    // Rows come grouped by warehouse, then category, then goods code.
    s.source.orderBy = {QStringLiteral("CKBM"), QStringLiteral("s.LB"), QStringLiteral("s.BM")};
    s.dated = false;
    s.buttonNames = {QStringLiteral("SpeedButton6"), QStringLiteral("SpeedButton4"), QStringLiteral("SpeedButton2"),
                     QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton5")};
    s.warehouseLabel = QStringLiteral("仓 库：");
    s.warehouseBoxName = QStringLiteral("DBLookupComboBox_ck");
    // Qualified with the stock alias k, because the query joins two tables.
    s.warehouseColumn = QStringLiteral("k.CKBM");
    s.amountColumns = {QStringLiteral("KCJE")};
    s.columnRights = RightsSource::EmployeeRow;
    return s;
}

namespace {

// Goods from BM_SP as s, left-joined to their stock summed over every warehouse. A goods code with
// no stock row still appears, and COALESCE turns its missing sum into 0.
ReportWindowSpec stockLimitSpec()
{
    ListSpec spec("TBBKCBJ", "商品库存报警表", "BM_SP", "");
    spec.text("BM", "商品编码", 110).text("MC", "商品名称", 150).text("XH", "型号").text("DW", "单位", 50)
        .text("SCCJ", "其他属性", 110).number("KCXX", "最低库存", false, -1).number("KCSL", "库存数量", false, -1);
    ReportWindowSpec s = spec.s;
    s.source.alias = QStringLiteral("s");
    s.source.join = QStringLiteral("LEFT JOIN (SELECT SPBM, SUM(KCSL) AS SL FROM KC_KCDTB GROUP BY SPBM) k "
                                   "ON k.SPBM = s.BM");
    s.source.columns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XH"), QStringLiteral("DW"),
                        QStringLiteral("SCCJ"), QStringLiteral("KCXX")};
    // The summed quantity takes the name KCSL so it fills the KCSL column declared above.
    s.source.extraColumns = {QStringLiteral("COALESCE(k.SL,0) AS KCSL")};
    s.source.extraTables = {QStringLiteral("KC_KCDTB")};
    s.source.dated = false;
    // Keeps only goods with a positive limit above their total stock. With KCXX 10 and stock 4 + 3
    // = 7 in two warehouses, the row shows with KCSL 7; with KCXX 0 it never shows.
    s.source.fixedConditions = {QStringLiteral("s.KCXX > 0"), QStringLiteral("s.KCXX > COALESCE(k.SL,0)")};
    s.source.orderBy = {QStringLiteral("BM")};
    s.dated = false;
    s.plainPrint = true;
    s.landscape = false;
    s.filterBox = false;
    return s;
}

// Builds a grid column from UTF-8 literals. Width defaults to 90, and decimals is passed through
// unchanged, -1 by default.
grid::GridColumn column(const char* field, const char* title, int width = 90, int decimals = -1)
{
    grid::GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.decimals = decimals;
    return c;
}

}  // namespace

// Adds the range box, the three buttons and the category tree to the base report window. A
// category choice, a range change or a warehouse activation each rerun the query.
TKC_KCDTB::TKC_KCDTB(QWidget* owner, db::Database& db) : ReportWindow(owner, stockDetailSpec(), db), db_(db)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(Ranges);
    // Set before the signal is connected below, so building the window runs no query.
    ComboBox2->setCurrentIndex(1);
    filterBar()->addWidget(ComboBox2);
    BitBtn1 = new QPushButton(QStringLiteral("汇总统计"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Button1 = new QPushButton(QStringLiteral("删除零库存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    HSFS = new QPushButton(QStringLiteral("按商品资料统一成本均价"), this);
    HSFS->setObjectName(QStringLiteral("HSFS"));
    // The cost button appears only for a user who sees costs under the employee-row rights.
    HSFS->setVisible(seesCosts(RightsSource::EmployeeRow));
    for (QPushButton* b : {BitBtn1, Button1, HSFS})
        filterBar()->addWidget(b);
    filterBar()->addStretch();

    TV_LB = new CategoryTree(this);
    TV_LB->setMaximumWidth(200);
    // Index 0 puts the tree ahead of the other widgets in the body layout.
    body()->insertWidget(0, TV_LB);

    connect(TV_LB, &CategoryTree::categoryChosen, this, [this] { run(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { run(); });
    // The warehouse box comes from the base window and is connected only when it exists.
    if (DBLookupComboboxEh_CK)
        connect(DBLookupComboboxEh_CK, &QComboBox::activated, this, [this] { run(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(HSFS, &QPushButton::clicked, this, [this] { HSFSClick(); });
}

// totals_ is a QPointer, so it is null once the totals window has deleted itself on close. In that
// case there is nothing to close.
TKC_KCDTB::~TKC_KCDTB()
{
    // The totals close with the detail, their tab too.
    if (totals_)
        totals_->close();
}

void TKC_KCDTB::showEvent(QShowEvent* event)
{
    ReportWindow::showEvent(event);
    // The tree is built on the first show only. The flag is set before the rebuild, so a failed
    // rebuild is not retried on later shows.
    if (treeBuilt_)
        return;
    treeBuilt_ = true;
    guarded(this, [this] { TV_LB->rebuild(db_); });
}

// At most one quantity condition from the range box, then the category condition on s.LB with its
// own parameters, which is always appended.
std::vector<Condition> TKC_KCDTB::extraConditions() const
{
    std::vector<Condition> out;
    if (ComboBox2->currentIndex() == 1)
        out.push_back({QStringLiteral("k.KCSL <> 0"), {}});
    else if (ComboBox2->currentIndex() == 2)
        out.push_back({QStringLiteral("k.KCSL = 0"), {}});
    QVariantList params;
    const QString category = categoryCondition(QStringLiteral("s.LB"), TV_LB->category(), params);
    out.push_back({category, params});
    return out;
}

// The query reruns only when guarded reports true.
void TKC_KCDTB::Button1Click()
{
    if (guarded(this, [this] { deleteZeroStock(db_); }))
        run();
}

// Resets the average costs under the logged-in operator's code, then reruns the query only when
// guarded reports true.
void TKC_KCDTB::HSFSClick()
{
    if (guarded(this, [this] { resetAverageCosts(db_, app().login().OperatorCode); }))
        run();
}

// Reuses the totals window while it is alive. Because it deletes itself on close, the next click
// after a close builds a new one. Callers get the window back.
TBBKCDTBHZ* TKC_KCDTB::BitBtn1Click()
{
    if (!totals_)
        totals_ = new TBBKCDTBHZ(this, db_);
    totals_->show();
    totals_->raise();
    return totals_;
}

// A top-level window owned by the detail that stays on top and deletes itself on close. It
// computes once when built, on every show, and on every text change of ComboBox1.
TBBKCDTBHZ::TBBKCDTBHZ(TKC_KCDTB* detail, db::Database& db)
    : QWidget(detail, Qt::Window | Qt::WindowStaysOnTopHint), detail_(detail), db_(db),
      rows_(std::make_unique<db::RecordSet>(db))
{
    setObjectName(QStringLiteral("TBBKCDTBHZ"));
    setWindowTitle(QStringLiteral("库存明细汇总"));
    setAttribute(Qt::WA_DeleteOnClose);
    rows_->setExtraTables({QStringLiteral("KC_KCDTB")});
    // model_ is declared after rows_, so it is destroyed first and never outlives the record set
    // it points at.
    model_ = std::make_unique<db::RecordSetModel>(rows_.get());

    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SpeedButton4 = print::barButton(this, "SpeedButton4", QStringLiteral("导出[&O]"));
    SpeedButton2 = print::barButton(this, "SpeedButton2", QStringLiteral("退出[&E]"));
    bar->addWidget(SpeedButton4);
    bar->addWidget(SpeedButton2);
    bar->addWidget(new QLabel(QStringLiteral("汇总方式："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable: on each typed character, currentTextChanged fires compute.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("按类别"), QStringLiteral("按其他属性"), QStringLiteral("按备注")});
    bar->addWidget(ComboBox1);
    bar->addStretch();
    main->addLayout(bar);
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    // The stock amounts only with right "11", as in the detail.
    amounts_ = rights().hasOtherRight(QStringLiteral("11"), RightsSource::EmployeeRow);
    // Column 0 shows MC; compute replaces its title with the current grouping.
    std::vector<grid::GridColumn> columns = {column("MC", "按类别", 200), column("KCSL", "库存数量")};
    // The amount column is added only for a user with right "11".
    if (amounts_)
        columns.push_back(column("KCJE", "库存金额", 90, 2));
    DBGridEh1->setColumns(std::move(columns));
    DBGridEh1->setReadOnly(true);
    main->addWidget(DBGridEh1, 1);
    resize(600, 400);

    // Connected after the items are added, so filling the box triggers no compute; the first
    // compute is the explicit call below.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { compute(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { close(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        guarded(this, [this] {
            ExportToExcel(*DBGridEh1->gridModel(), DBGridEh1->exportFields(), windowTitle(), QStringLiteral("黑体"),
                          18, this);
        });
    });
    compute();
}

TBBKCDTBHZ::~TBBKCDTBHZ() = default;

// Empty text closes the rows and warns. Text that stockGroupingOf recognises becomes the grouping.
// Partial typing such as "按其他" keeps the previous grouping until "按其他属性" is complete. The query
// uses the detail's current warehouse and includes amounts only when amounts_ is set.
void TBBKCDTBHZ::compute()
{
    const QString text = ComboBox1->currentText();
    if (text.isEmpty()) {
        rows_->close();
        ui().message(QStringLiteral("请选择汇总方式！"), QStringLiteral("提示："), MsgIcon::Warning, this);
        return;
    }
    // Another text keeps the grouping chosen before.
    if (stockGroupingOf(text))
        grouping_ = text;
    // The title changes before the query runs, so it follows the grouping even when the query
    // fails.
    DBGridEh1->gridModel()->updateColumn(0, [this](grid::GridColumn& c) { c.title = grouping_; });
    guarded(this, [this] {
        const Statement st = groupedStockTotals(*stockGroupingOf(grouping_), detail_->warehouseKey(), amounts_);
        rows_->open(QString(), st.sql, st.params);
    });
}

// Each show registers a form tab and recomputes, so the totals follow any warehouse change made in
// the detail; closeEvent removes the tab.
void TBBKCDTBHZ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    AddFormTab(this);
    compute();
}

void TBBKCDTBHZ::closeEvent(QCloseEvent* event)
{
    RemoveFormTab(this);
    QWidget::closeEvent(event);
}

// A top-level window with no parent by default that stays on top. It queries once at construction
// with the initial 30 days and "未过期" checked.
TYXQ::TYXQ(db::Database& db, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), db_(db), rows_(std::make_unique<db::RecordSet>(db))
{
    setObjectName(QStringLiteral("TYXQ"));
    setWindowTitle(QStringLiteral("有效期报警"));
    rows_->setExtraTables({QStringLiteral("BM_SP")});
    model_ = std::make_unique<db::RecordSetModel>(rows_.get());

    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SpeedButton1 = print::barButton(this, "SpeedButton1", QStringLiteral("查询[&H]"));
    SpeedButton2 = print::barButton(this, "SpeedButton2", QStringLiteral("退出[&E]"));
    CX1 = new QRadioButton(QStringLiteral("未过期"), this);
    CX1->setObjectName(QStringLiteral("CX1"));
    CX1->setChecked(true);
    CX2 = new QRadioButton(QStringLiteral("已过期药品"), this);
    CX2->setObjectName(QStringLiteral("CX2"));
    CheckBox1 = new QCheckBox(QStringLiteral("查询离过期天数<="), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(QStringLiteral("30"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    // The explicit element type lets the mixed widget pointers convert to one QWidget* list.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, CX1, CX2, CheckBox1, Edit1})
        bar->addWidget(w);
    bar->addStretch();
    main->addLayout(bar);
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    std::vector<grid::GridColumn> columns = {
        column("BM", "商品编码"), column("MC", "商品名称", 150), column("TXM", "条形码", 110), column("XH", "型号"),
        column("DW", "单位", 50), column("SCCJ", "生产厂家"), column("YXQZ", "有效期至"), column("KCSL", "库存数量"),
        column("LSJ", "零售价", 90, 2), column("LB", "类别"), column("BZ", "备注", 120)};
    // The first column's footer carries the row count written by SpeedButton1Click.
    columns.front().footer = grid::FooterKind::Text;
    DBGridEh1->setColumns(std::move(columns));
    DBGridEh1->setReadOnly(true);
    main->addWidget(DBGridEh1, 1);
    resize(900, 500);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { close(); });
    SpeedButton1Click();
}

TYXQ::~TYXQ() = default;

// The days text is trimmed and parsed, so " 30 " gives 30. Text such as "3.5" or "" shows an error
// with the text as typed and leaves the old rows in place. Otherwise the expired flag comes from
// CX2 and the window queries against today's date.
void TYXQ::SpeedButton1Click()
{
    bool ok = false;
    const int days = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        ui().showError(QStringLiteral("“%1”不是有效的整数。").arg(Edit1->text()), this);
        return;
    }
    // Captured by reference, which is fine because guarded runs the lambda before this method
    // returns. The footer count is taken after the open, so it counts the new rows.
    guarded(this, [&] {
        const Statement st = expiringStock(CX2->isChecked(), ui().today(), days);
        rows_->open(QStringLiteral("KC_KCDTB"), st.sql, st.params);
        DBGridEh1->setFooterText(0, QStringLiteral("合计:(%1条)").arg(rows_->rowCount()));
    });
}

// Closes the rows, resets the days to 1, hides the window and ignores the event, so the window is
// not closed and the object is kept. A later show displays an empty grid until the query button
// runs, now with 1 day instead of 30.
void TYXQ::closeEvent(QCloseEvent* event)
{
    rows_->close();
    Edit1->setText(QStringLiteral("1"));
    hide();
    event->ignore();
}

// A plain ReportWindow driven entirely by stockLimitSpec.
TBBKCBJ::TBBKCBJ(QWidget* owner, db::Database& db) : ReportWindow(owner, stockLimitSpec(), db) {}

}  // namespace lanxu::reports
