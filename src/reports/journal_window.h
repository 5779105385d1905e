#pragma once
// The journal window Tbblsz ("流水账查询"): the money documents of a day range, one row each,
// and the nine balance boxes before, within and after the range.

#include "print/print_route.h"
#include "services/reports/journal.h"
#include "ui/shell/child_window.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace lanxu::db {
class RecordSet;
class RecordSetModel;
}
namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::reports {

class Tbblsz : public ChildWindow {
    Q_OBJECT
public:
    Tbblsz(QWidget* owner, db::Database& db);
    ~Tbblsz() override;

    // "汇总[&H]": rows and balances of the range; a failure is shown.
    void SpeedButton1Click();
    // "导出[&O]", "打印[&P]", "设计[&J]".
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton5Click();

    db::RecordSet& rows() { return *rows_; }
    const JournalBalances& balances() const { return balances_; }
    grid::DataGrid* grid() const { return DBGridEh1; }
    // The report variables of the print ("CSRQ", "SR", ...); an invalid value for another name.
    QVariant reportVariable(const QString& name) const;

private:
    JournalOrder order() const;
    void applyZeroFilter();
    void showBalances();

    db::Database& db_;
    std::unique_ptr<db::RecordSet> rows_;
    std::unique_ptr<db::RecordSetModel> model_;
    JournalBalances balances_;
    print::ReportPrint print_;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* LabeledEdit[9] = {};
    grid::DataGrid* DBGridEh1 = nullptr;
};

}  // namespace lanxu::reports
