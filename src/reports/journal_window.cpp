/*
 * Runs the journal query window: a date range, an order choice and a zero-amount switch above nine
 * read-only balance boxes and a read-only grid. 汇总 has readJournal fill rows_ and return the
 * totals within, before and after the range. The grid then shows rows_ through model_, whose row
 * filter can hide zero lines, and the boxes show the totals. The order buttons and the zero switch
 * act on the rows already read, and printing reads the filtered model plus report variables taken
 * from the same dates and totals.
 */
#include "reports/journal_window.h"

#include "base/operator_ui.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "export/excel_export.h"
#include "print/recordset_data.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"
#include "ui/print/template_designer.h"
#include "ui/report/report_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::reports {

namespace {

// Box i (1..9) as the window names them: 1-3 the range, 4-6 before it, 7-9 after it.
const char* const BoxLabels[9] = {"日期范围内收入金额：", "日期范围内支出金额：", "日期范围内余额：",
                                  "承上结余收入金额：",   "承上结余支出金额：",   "承上结余余额：",
                                  "承下结余收入金额：",   "承下结余支出金额：",   "承下结余余额："};

grid::GridColumn column(const char* field, const char* title, int width)
{
    grid::GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

// Amounts with two places, as everywhere.
QString amountText(const QVariant& v)
{
    // A null amount shows as empty rather than as zero; any other amount is written with two
    // places, so 12.5 shows "12.50".
    return v.isNull() ? QString() : Decimal::fromVariant(v, 4).toString(2);
}

}  // namespace

Tbblsz::Tbblsz(QWidget* owner, db::Database& db)
    : ChildWindow(owner, QStringLiteral("Tbblsz"), QStringLiteral("流水账查询")), db_(db),
      rows_(std::make_unique<db::RecordSet>(db))
{
    rows_->setExtraTables({QStringLiteral("XSD_ZB")});
    // The model is given rows_'s pointer, so rows_ must already exist; it is built in the
    // initializer list.
    model_ = std::make_unique<db::RecordSetModel>(rows_.get());
    print_.code = QStringLiteral("bb_LSZ");
    print_.caption = QStringLiteral("流水账查询");
    // Variables are looked up when the report asks for them, so they reflect the date boxes and
    // totals at print time.
    print_.data.setVariables([this](const QString& name) { return reportVariable(name); });

    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SpeedButton1 = print::barButton(this, "SpeedButton1", QStringLiteral("汇总[&H]"));
    SpeedButton4 = print::barButton(this, "SpeedButton4", QStringLiteral("导出[&O]"));
    SpeedButton5 = print::barButton(this, "SpeedButton5", QStringLiteral("设计[&J]"));
    SpeedButton3 = print::barButton(this, "SpeedButton3", QStringLiteral("打印[&P]"));
    SpeedButton2 = print::barButton(this, "SpeedButton2", QStringLiteral("退出[&E]"));
    for (QToolButton* b : {SpeedButton1, SpeedButton4, SpeedButton5, SpeedButton3, SpeedButton2})
        bar->addWidget(b);
    bar->addStretch();
    main->addLayout(bar);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    conditions->addWidget(DateTimePicker1);
    conditions->addWidget(new QLabel(QStringLiteral("至"), this));
    conditions->addWidget(DateTimePicker2);
    RadioButton1 = new QRadioButton(QStringLiteral("按单号排序"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按单据类型排序"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1 = new QCheckBox(QStringLiteral("不显示金额为零的项目"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, CheckBox1})
        conditions->addWidget(w);
    conditions->addStretch();
    main->addLayout(conditions);

    auto* boxes = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        // Rows: before, within, after the range; the boxes keep their names 1..9.
        const int row = i < 3 ? 1 : (i < 6 ? 0 : 2);
        LabeledEdit[i] = new QLineEdit(this);
        LabeledEdit[i]->setObjectName(QStringLiteral("LabeledEdit%1").arg(i + 1));
        LabeledEdit[i]->setReadOnly(true);
        boxes->addWidget(new QLabel(QString::fromUtf8(BoxLabels[i]), this), row, (i % 3) * 2);
        boxes->addWidget(LabeledEdit[i], row, (i % 3) * 2 + 1);
    }
    main->addLayout(boxes);

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_.get());
    std::vector<grid::GridColumn> columns = {column("DJLX", "单据类型", 100), column("ID", "单号", 140),
                                             column("RQ", "开单日期", 100), column("MX", "明细内容", 200),
                                             column("SRJE", "收入金额", 100), column("ZCJE", "支出金额", 100)};
    for (grid::GridColumn& c : columns)
        if (c.field == QLatin1String("SRJE") || c.field == QLatin1String("ZCJE"))
            c.displayText = amountText;
    DBGridEh1->setColumns(std::move(columns));
    DBGridEh1->setReadOnly(true);
    main->addWidget(DBGridEh1, 1);

    // SpeedButton1Click guards itself; the other handlers are wrapped here.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton4Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton3Click(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded(this, [this] { SpeedButton5Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { close(); });
    // The order of the rows read with the balances, without reading them again.
    for (QRadioButton* r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] {
            // Before the first 汇总, rows_ is not open, and the buttons only change what order()
            // gives the next read.
            if (rows_->isOpen())
                guarded(this, [this] {
                    orderJournalRows(*rows_, order());
                    applyZeroFilter();
                });
        });
    // Only the model's filter changes; rows_ is not read again.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { applyZeroFilter(); });
    PlaceChildForm(this, QStringLiteral("F"), QString());
}

Tbblsz::~Tbblsz() = default;

void Tbblsz::SpeedButton1Click()
{
    guarded(this, [this] {
        // The filter is reapplied after each read, and then the boxes are filled.
        balances_ = readJournal(*rows_, DateTimePicker1->date(), DateTimePicker2->date(), ui().today(), order());
        applyZeroFilter();
        showBalances();
    });
}

JournalOrder Tbblsz::order() const
{
    return RadioButton2->isChecked() ? JournalOrder::ByKind : JournalOrder::ByNumber;
}

void Tbblsz::applyZeroFilter()
{
    // An empty filter shows every row.
    if (!CheckBox1->isChecked()) {
        model_->setRowFilter({});
        return;
    }
    // A row stays when either amount is non-zero: income 0 with expense 12.50 stays, while both 0
    // is hidden.
    model_->setRowFilter([](const db::RecordSet& rs, int row) {
        return !Decimal::fromVariant(rs.value(row, u"SRJE"), 4).isZero() ||
               !Decimal::fromVariant(rs.value(row, u"ZCJE"), 4).isZero();
    });
}

void Tbblsz::showBalances()
{
    // p × 3 picks the row of boxes: p = 1, the before-range totals, fills LabeledEdit[3..5], which
    // are boxes 4-6.
    const JournalTotals* periods[3] = {&balances_.range, &balances_.before, &balances_.after};
    for (int p = 0; p < 3; ++p) {
        LabeledEdit[p * 3]->setText(periods[p]->income.toString(2));
        LabeledEdit[p * 3 + 1]->setText(periods[p]->expense.toString(2));
        LabeledEdit[p * 3 + 2]->setText(periods[p]->balance().toString(2));
    }
}

QVariant Tbblsz::reportVariable(const QString& name) const
{
    // Names match in any case. Example: "cxye" becomes "CXYE", matches prefix "CX" plus "YE" and
    // gives the after-range balance. "SR" alone gives the range income, and unknown names give an
    // invalid QVariant.
    const QString n = name.toUpper();
    if (n == QLatin1String("CSRQ"))
        return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (n == QLatin1String("CXRQ"))
        return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    const struct {
        const char* prefix;
        const JournalTotals& totals;
    } periods[] = {{"", balances_.range}, {"CS", balances_.before}, {"CX", balances_.after}};
    for (const auto& p : periods) {
        const QString prefix = QLatin1String(p.prefix);
        if (n == prefix + QLatin1String("SR"))
            return QVariant::fromValue(p.totals.income);
        if (n == prefix + QLatin1String("ZC"))
            return QVariant::fromValue(p.totals.expense);
        if (n == prefix + QLatin1String("YE"))
            return QVariant::fromValue(p.totals.balance());
    }
    return {};
}

void Tbblsz::SpeedButton4Click()
{
    // Exports from the grid's model and export fields, not from rows_ directly.
    ExportToExcel(*DBGridEh1->gridModel(), DBGridEh1->exportFields(), QStringLiteral("流水账查询"),
                  QStringLiteral("黑体"), 18, this);
}

void Tbblsz::SpeedButton3Click()
{
    const print::RecordSetModelData rows(*model_);
    // rows is local, so print_.table points at it only for this call and is cleared afterwards;
    // the report reads the filtered, ordered model.
    print_.table = &rows;
    print_.parent = this;
    print::printReport(db_, print_);
    print_.table = nullptr;
}

void Tbblsz::SpeedButton5Click()
{
    print::designPrintFormat(QStringLiteral("bb_lsz"), this);
}

}  // namespace lanxu::reports
