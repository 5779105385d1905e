#pragma once
// The movement summary TBBKCHZ ("进销存汇总表"): per goods the quantity before a day range, added
// and removed within it and left at its end, from the movement ledger.

#include "services/reports/movement_summary.h"
#include "ui/report/report_window.h"

class QCheckBox;
class QComboBox;

namespace lanxu::reports {

class TBBKCHZ : public ReportWindow {
    Q_OBJECT
public:
    TBBKCHZ(QWidget* owner, db::Database& db);

    // "不显示零库存商品": the result of the last computation again, with or without goods left at 0.
    void CheckBox1Click();

protected:
    std::optional<Statement> computedStatement(const QDate& from, const QDate& to) override;
    void preparePrint(print::ReportPrint& job) const override;

private:
    QComboBox* DBLookupComboBox_LB = nullptr;  // category, "%" for all
    QCheckBox* CheckBox1 = nullptr;
    std::optional<MovementSummaryOptions> last_;  // of the last computation
    db::Dialect dialect_;
};

}  // namespace lanxu::reports
