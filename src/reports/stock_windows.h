#pragma once
// The stock windows: the stock detail TKC_KCDTB with its grouped totals TBBKCDTBHZ, the expiry
// alarm TYXQ and the stock-limit alarm TBBKCBJ.

#include "ui/report/report_window.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lanxu {
class CategoryTree;
}
namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::reports {

class TBBKCDTBHZ;

// The ReportWindowSpec of the stock detail (its query is also measured by a benchmark).
ReportWindowSpec stockDetailSpec();

class TKC_KCDTB : public ReportWindow {
    Q_OBJECT
public:
    TKC_KCDTB(QWidget* owner, db::Database& db);
    ~TKC_KCDTB() override;

    // "删除零库存", "按商品资料统一成本均价", "汇总统计".
    void Button1Click();
    void HSFSClick();
    TBBKCDTBHZ* BitBtn1Click();

protected:
    std::vector<Condition> extraConditions() const override;
    void showEvent(QShowEvent* event) override;

private:
    db::Database& db_;
    CategoryTree* TV_LB = nullptr;
    QComboBox* ComboBox2 = nullptr;  // range
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* HSFS = nullptr;
    QPointer<TBBKCDTBHZ> totals_;
    bool treeBuilt_ = false;
};

// The stock detail's totals by category, attribute or remark, in the detail's warehouse.
class TBBKCDTBHZ : public QWidget {
    Q_OBJECT
public:
    TBBKCDTBHZ(TKC_KCDTB* detail, db::Database& db);
    ~TBBKCDTBHZ() override;

    // Computes the totals of the grouping in ComboBox1.
    void compute();
    db::RecordSet& totals() { return *rows_; }
    grid::DataGrid* grid() const { return DBGridEh1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TKC_KCDTB* detail_;
    db::Database& db_;
    std::unique_ptr<db::RecordSet> rows_;
    std::unique_ptr<db::RecordSetModel> model_;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    QString grouping_ = QStringLiteral("按类别");
    bool amounts_ = false;  // KCJE shown (right "11")
};

// The expiry alarm: a tool window, hidden on close and reused.
class TYXQ : public QWidget {
    Q_OBJECT
public:
    explicit TYXQ(db::Database& db, QWidget* parent = nullptr);
    ~TYXQ() override;

    // "查询[&H]"; a days text that is not a whole number is shown and nothing is queried.
    void SpeedButton1Click();
    db::RecordSet& rows() { return *rows_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    db::Database& db_;
    std::unique_ptr<db::RecordSet> rows_;
    std::unique_ptr<db::RecordSetModel> model_;
    QRadioButton* CX1 = nullptr;
    QRadioButton* CX2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
};

// The stock-limit alarm: goods whose total stock is below their lower limit.
class TBBKCBJ : public ReportWindow {
    Q_OBJECT
public:
    TBBKCBJ(QWidget* owner, db::Database& db);
};

}  // namespace lanxu::reports
