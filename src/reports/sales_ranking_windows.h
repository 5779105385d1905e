#pragma once
// The sales ranking Tbbxsdmxtj ("商品销售排行"), the performance summary Tbbxsdhz ("销售业绩汇总表")
// and its modal commission detail TBBTCMX ("明细查询").

#include "services/reports/sales_ranking.h"
#include "ui/report/report_window.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::reports {

class Tbbxsdmxtj : public ReportWindow {
    Q_OBJECT
public:
    Tbbxsdmxtj(QWidget* owner, db::Database& db);

    // A ranking button chosen: the rows of the last computation by that column, largest first,
    // numbered 1, 2, ... in MC.
    void rank(const QString& column);

protected:
    std::optional<Statement> computedStatement(const QDate& from, const QDate& to) override;
    void preparePrint(print::ReportPrint& job) const override;

private:
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    db::Dialect dialect_;
};

class TBBTCMX;

class Tbbxsdhz : public ReportWindow {
    Q_OBJECT
public:
    Tbbxsdhz(QWidget* owner, db::Database& db);

    // "明细查询": the commission detail of the current row's handler for the range and warehouse
    // of the last computation, modal; nothing for a row without a handler.
    void Button1Click();

protected:
    std::optional<Statement> computedStatement(const QDate& from, const QDate& to) override;

private:
    QPushButton* Button1 = nullptr;
    QComboBox* grouping_ = nullptr;  // ComboBox1: only the first column's title
    std::optional<SalesRangeOptions> last_;
};

class TBBTCMX : public QDialog {
    Q_OBJECT
public:
    TBBTCMX(QWidget* owner, const SalesRangeOptions& range, const QString& handler, db::Database& db);
    ~TBBTCMX() override;

    db::RecordSet& rows() { return *rows_; }
    grid::DataGrid* grid() const { return DBGridEh1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<db::RecordSet> rows_;
    std::unique_ptr<db::RecordSetModel> model_;
    grid::DataGrid* DBGridEh1 = nullptr;
};

}  // namespace lanxu::reports
