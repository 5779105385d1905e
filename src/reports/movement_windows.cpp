/*
 * Builds the movement summary window TBBKCHZ on ReportWindow. Its spec fixes the columns and
 * ledger tables, and computedStatement builds the query from the pickers, warehouse, category box
 * and zero-stock check box. Each computation keeps its options in last_, which the check box and
 * printing reuse instead of reading the controls again.
 */
#include "reports/movement_windows.h"

#include "base/date_text.h"
#include "base/operator_ui.h"
#include "reports/list_spec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace lanxu::reports {

namespace {

ReportWindowSpec movementSummarySpec()
{
    ListSpec spec("TBBKCHZ", "进销存汇总表", "KC_JXCMX", "bb_jxchz");
    spec.text("SPBM", "商品编码", 100)
        .text("SPMC", "商品名称", 150)
        .text("XH", "型号")
        .text("SCCJ", "其他属性")
        .number("QCSL", "日期范围之前数量", false, -1)
        .number("RKSL", "增加数量", false, -1)
        .number("CKSL", "减少数量", false, -1)
        .number("JCSL", "剩余数量", false, -1)
        .text("BZ", "备注", 150)
        .warehouse(WarehouseBox::WithAll);
    ReportWindowSpec s = spec.s;
    // Index 4 is QCSL, the fifth column added above; number() had given it width 90.
    s.columns[4].width = 120;  // the long title of QCSL
    s.source.extraTables = {QStringLiteral("BM_SP"), QStringLiteral("XSD_MX")};
    s.source.resultColumns = movementSummaryColumns();
    s.dateLabel = QStringLiteral("日期范围：");
    s.filterBox = false;
    return s;
}

}  // namespace

TBBKCHZ::TBBKCHZ(QWidget* owner, db::Database& db)
    : ReportWindow(owner, movementSummarySpec(), db), dialect_(db.dialect())
{
    conditionBar()->insertWidget(conditionBar()->count() - 1, new QLabel(QStringLiteral("商品类别："), this));
    DBLookupComboBox_LB = categoryBox(this, "DBLookupComboBox_LB", db);
    conditionBar()->insertWidget(conditionBar()->count() - 1, DBLookupComboBox_LB);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示零库存商品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Checked at start, so the first computation already sets hideZero.
    CheckBox1->setChecked(true);
    filterBar()->insertWidget(filterBar()->count() - 1, CheckBox1);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

std::optional<Statement> TBBKCHZ::computedStatement(const QDate& from, const QDate& to)
{
    MovementSummaryOptions o;
    o.from = from;
    o.to = to;
    o.warehouse = warehouseKey();
    o.category = DBLookupComboBox_LB->currentData().toString();
    o.hideZero = CheckBox1->isChecked();
    // Kept so that a later CheckBox1 click reruns this range, warehouse and category even if the
    // controls have changed since.
    last_ = o;
    return movementSummary(o, dialect_);
}

void TBBKCHZ::CheckBox1Click()
{
    // Before any computation there is nothing to rerun.
    if (!last_)
        return;
    last_->hideZero = CheckBox1->isChecked();
    runComputed(movementSummary(*last_, dialect_));
}

void TBBKCHZ::preparePrint(print::ReportPrint& job) const
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // RQ1 and RQ2 take the pickers as they are now, while the header takes the range of the last
    // computation. The header is empty when nothing has been computed.
    job.data.setVariables([from, to](const QString& name) -> QVariant {
        if (name.compare(QLatin1String("RQ1"), Qt::CaseInsensitive) == 0)
            return from;
        if (name.compare(QLatin1String("RQ2"), Qt::CaseInsensitive) == 0)
            return to;
        return {};
    });
    job.header = last_ ? QStringLiteral("日期范围:") + dateText(last_->from) + QStringLiteral("至") + dateText(last_->to)
                       : QString();
    job.footer = QStringLiteral("---") + dateText(ui().today());
}

}  // namespace lanxu::reports
