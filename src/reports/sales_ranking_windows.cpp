/*
 * Builds two sales report windows on ReportWindow and the commission detail dialog they open.
 * Tbbxsdmxtj computes quantity, amount and profit per goods; its radio buttons sort the loaded
 * rows in memory and renumber MC. Tbbxsdhz sums per handler and keeps the range in last_. Its 明细查询
 * button opens TBBTCMX with that range and the current row's MC; the dialog runs commissionDetail
 * and puts a total row above the lines.
 */
#include "reports/sales_ranking_windows.h"

#include "base/date_text.h"
#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "reports/list_spec.h"
#include "session/cost_figures.h"
#include "ui/grid/data_grid.h"
#include "ui/shell/child_window.h"
#include "ui/shell/main_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lanxu::reports {

namespace {

ReportWindowSpec rankingSpec()
{
    ListSpec spec("Tbbxsdmxtj", "商品销售排行", "KC_JXCMX", "");
    spec.text("SPBM", "商品编码", 100)
        .text("SPMC", "商品名称", 150)
        .text("TXM", "条形码", 110)
        .text("XH", "型号")
        .text("DW", "单位", 60)
        .text("SCCJ", "生产厂家")
        .number("SXSL", "销售数量", false, -1)
        .number("SXJE", "销售金额", false, 2)
        .number("SXML", "销售利润", false, 2)
        .text("MC", "名次", 50)
        .warehouse(WarehouseBox::WithAll);
    ReportWindowSpec s = spec.s;
    s.source.resultColumns = salesRankingColumns();
    s.dateLabel = QStringLiteral("日期范围：");
    s.filterBox = false;
    s.plainPrint = true;
    return s;
}

ReportWindowSpec performanceSpec()
{
    ListSpec spec("Tbbxsdhz", "销售业绩汇总表", "XSD_ZB", "bb_xsd_HZ");
    spec.text("MC", "经办人名称", 150);
    for (const auto& [field, title] : {std::pair{"XSSL", "销售数量"}, std::pair{"XSJE", "销售金额"},
                                       std::pair{"THSL", "退货数量"}, std::pair{"THJE", "退货金额"},
                                       std::pair{"SJSL", "总数量"}, std::pair{"SJJE", "总金额"},
                                       std::pair{"TC_SL", "数量提成"}, std::pair{"TC_JE", "金额提成"},
                                       std::pair{"HJ", "提成合计"}})
        spec.number(field, title, false, QByteArray(field).endsWith("SL") ? -1 : 2);
    spec.warehouse(WarehouseBox::WithAll);
    ReportWindowSpec s = spec.s;
    s.source.resultColumns = performanceColumns();
    s.filterBox = false;
    return s;
}

SalesRangeOptions rangeOf(const QDate& from, const QDate& to, const QString& warehouse)
{
    SalesRangeOptions o;
    o.from = from;
    o.to = to;
    o.warehouse = warehouse;
    return o;
}

}  // namespace

Tbbxsdmxtj::Tbbxsdmxtj(QWidget* owner, db::Database& db)
    : ReportWindow(owner, rankingSpec(), db), dialect_(db.dialect())
{
    // Each button goes in before the bar's last item and after the previous button, so they keep
    // this order.
    int at = conditionBar()->count() - 1;
    for (auto [button, name, text, column] :
         {std::tuple{&RadioButton1, "RadioButton1", "销售数排行", "SXSL"},
          std::tuple{&RadioButton2, "RadioButton2", "销售金额排行", "SXJE"},
          std::tuple{&RadioButton3, "RadioButton3", "销售利润排行", "SXML"}}) {
        *button = new QRadioButton(QString::fromUtf8(text), this);
        (*button)->setObjectName(QLatin1String(name));
        conditionBar()->insertWidget(at++, *button);
        const QString field = QLatin1String(column);
        // Only a change of button ranks: the selected one chosen again does nothing.
        connect(*button, &QRadioButton::toggled, this, [this, field](bool on) {
            if (on)
                rank(field);
        });
    }
    // Ranking by profit shows the profit's order: with right "10" only, as the profit column.
    RadioButton3->setVisible(seesCosts());
}

std::optional<Statement> Tbbxsdmxtj::computedStatement(const QDate& from, const QDate& to)
{
    return salesRanking(rangeOf(from, to, warehouseKey()), dialect_);
}

void Tbbxsdmxtj::rank(const QString& column)
{
    db::RecordSet& rows = query().rows();
    // Nothing to rank before a computation has opened the rows.
    if (!rows.isOpen())
        return;
    // Ranks follow the sorted position, so ties get consecutive numbers: 500, 300 and 300 give 1,
    // 2 and 3.
    rows.sortRows(column, Qt::DescendingOrder);
    for (int i = 0; i < rows.rowCount(); ++i)
        rows.setValue(i, u"MC", i + 1);
}

void Tbbxsdmxtj::preparePrint(print::ReportPrint& job) const
{
    job.footer = dateText(ui().today());
}

Tbbxsdhz::Tbbxsdhz(QWidget* owner, db::Database& db) : ReportWindow(owner, performanceSpec(), db)
{
    Button1 = new QPushButton(QStringLiteral("明细查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    conditionBar()->insertWidget(conditionBar()->count() - 1, Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    grouping_ = new QComboBox(this);
    grouping_->setObjectName(QStringLiteral("ComboBox1"));
    grouping_->addItems({QStringLiteral("客户"), QStringLiteral("经办人"), QStringLiteral("制单人")});
    grouping_->setCurrentText(QStringLiteral("经办人"));
    grouping_->hide();
    // The hidden box keeps 经办人 as its text, so the first column's title becomes 经办人名称.
    grid()->gridModel()->updateColumn(0, [this](grid::GridColumn& c) {
        c.title = grouping_->currentText() + QStringLiteral("名称");
    });
}

std::optional<Statement> Tbbxsdhz::computedStatement(const QDate& from, const QDate& to)
{
    // Kept for 明细查询, so the detail uses the range and warehouse of the last computation, not the
    // pickers as they are now.
    last_ = rangeOf(from, to, warehouseKey());
    return performanceSummary(*last_);
}

void Tbbxsdhz::Button1Click()
{
    const int row = grid()->currentRow();
    // Nothing opens before a computation or without a valid current row.
    if (!last_ || row < 0 || row >= query().rows().rowCount())
        return;
    const QString handler = query().rows().text(row, u"MC");
    if (handler.isEmpty())
        return;
    // guarded also covers the dialog's construction, because the constructor runs the detail
    // query.
    guarded(this, [&] {
        TBBTCMX detail(window(), *last_, handler, query().rows().database());
        detail.exec();
    });
}

TBBTCMX::TBBTCMX(QWidget* owner, const SalesRangeOptions& range, const QString& handler, db::Database& db)
    : QDialog(owner), rows_(std::make_unique<db::RecordSet>(db))
{
    setObjectName(QStringLiteral("TBBTCMX"));
    setWindowTitle(QStringLiteral("明细查询"));
    rows_->setResultColumns(commissionColumns());
    model_ = std::make_unique<db::RecordSetModel>(rows_.get());
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    auto column = [](const char* field, const char* title, int width = 80, int decimals = -1) {
        grid::GridColumn c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.decimals = decimals;
        return c;
    };
    std::vector<grid::GridColumn> columns = {
        column("RQ", "单据日期", 90),      column("LX", "单据类型"),         column("ID", "单据编号", 130),
        column("SPBM", "商品编码"),        column("SPMC", "商品名称", 130),  column("XH", "型号", 50),
        column("DW", "单位", 40),          column("SCCJ", "其他属性"),       column("SL", "销售数量", 70),
        column("DJ", "销售单价", 70, 2),   column("JE", "销售金额", 70, 2),  column("LR", "销售毛利", 70, 2),
        column("TSL", "提成点数|数量", 60), column("TJE", "提成点数|金额", 60), column("ZTSL", "提成额|数量", 70, 2),
        column("ZTJE", "提成额|金额", 70, 2), column("HJ", "提成额|合计", 70, 2)};
    QStringList fields;
    for (grid::GridColumn& c : columns) {
        fields << c.field;
        // The goods window shows and takes the rate on the amount in per cent: so does the detail.
        c.percent = c.field == QLatin1String("TJE");
    }
    // Columns whose field hiddenCostFields returns, matched without case, are dropped before the
    // grid receives them.
    const QStringList hidden = hiddenCostFields(fields);
    std::erase_if(columns, [&](const grid::GridColumn& c) { return hidden.contains(c.field, Qt::CaseInsensitive); });
    DBGridEh1->setColumns(columns);
    DBGridEh1->setReadOnly(true);
    main->addWidget(DBGridEh1);
    setFixedSize(901, 408);
    // Centred over the owner when there is one.
    if (owner)
        move(owner->geometry().center() - rect().center());

    const Statement st = commissionDetail(range, handler);
    rows_->open(QString(), st.sql, st.params);
    // The total row stands first: no date, kind order or number.
    const Decimal ztsl = rows_->sum(u"ZTSL"), ztje = rows_->sum(u"ZTJE"), hj = rows_->sum(u"HJ");
    rows_->insertRow(0);
    rows_->setValue(0, u"LX", QStringLiteral("合  计"));
    rows_->setValue(0, u"ZTSL", ztsl.toVariant());
    rows_->setValue(0, u"ZTJE", ztje.toVariant());
    rows_->setValue(0, u"HJ", hj.toVariant());
    // The total row is the current row when the dialog opens.
    DBGridEh1->setCurrentRow(0);
}

TBBTCMX::~TBBTCMX() = default;

void TBBTCMX::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog becomes a tab only once it is shown; closeEvent and done remove it.
    AddFormTab(this);
}

void TBBTCMX::closeEvent(QCloseEvent* event)
{
    RemoveFormTab(this);
    QDialog::closeEvent(event);
}

void TBBTCMX::done(int result)
{
    // Esc and every other way out end here.
    RemoveFormTab(this);
    QDialog::done(result);
}

}  // namespace lanxu::reports
