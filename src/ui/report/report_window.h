#pragma once
// The window of every report: a button bar ("汇总[&H]", "导出[&O]", "设计[&J]", "打印[&P]",
// "退出[&E]"), the condition bar (dates, approval and debt boxes), the filter bar (filter box,
// warehouse box) and the read-only grid DBGridEh1 whose footer shows the run's count and the
// sums of the whole result. The statements are ReportQuery's; a window configures it with a
// ReportWindowSpec and may add conditions of its own controls.

#include "db/recordset_model.h"
#include "print/print_route.h"
#include "services/reports/report_query.h"
#include "session/rights.h"
#include "ui/grid/grid_column.h"
#include "ui/shell/child_window.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lanxu::grid {
class DataGrid;
}

namespace lanxu::reports {

enum class WarehouseBox {
    None,         // no box
    WithAll,      // "全部" and every warehouse; "全部" adds no condition
    MemberOnly,   // the warehouses without "全部", always restricting
    ShownUnused,  // shown (default warehouse, locked without right "16") but not applied
};

enum class ApprovalRule {
    None,
    NotTrue,   // "未审核": every document whose SH is not "T" (sales)
    False,     // "未审核": SH "F" (empty counts as "F")
};

enum class DebtRule {
    Positive,  // "欠款单据": QK > 0, "未欠款单据": QK <= 0 (the lists)
    NonZero,   // "欠款单据": QK <> 0, "未欠款单据": QK = 0 (the line queries)
};

struct ReportWindowSpec {
    QString name;        // class and objectName ("Tbbxsd")
    QString caption;     // "销售出库单查询"
    ReportSource source;
    std::vector<grid::GridColumn> columns;
    QStringList exportOrder;   // fields in the export's order (also hidden ones); empty: the grid's
    QString printCode;         // GG_DJ code of print and design
    WarehouseBox warehouseBox = WarehouseBox::None;
    QString warehouseColumn = QStringLiteral("CKBM");  // qualified when the source is joined
    QString warehouseLabel = QStringLiteral("仓    库：");
    QString warehouseBoxName = QStringLiteral("DBLookupComboboxEh_CK");
    ApprovalRule approval = ApprovalRule::None;
    bool debtBox = false;
    DebtRule debtRule = DebtRule::Positive;
    QString headerPrefix;      // "z." when SH and QK are the joined header's
    // Cost figures (isCostField) leave the result without right "10", except these stock
    // amounts, which leave it without right "11".
    QStringList amountColumns;
    RightsSource columnRights = RightsSource::Login;  // where "10" and "11" are read from
    bool dated = true;         // the date pickers and their range
    QString dateLabel = QStringLiteral("开单日期：");
    bool filterBox = true;     // the filter box Edit1
    // objectNames of the buttons run, export, design, print and exit.
    QStringList buttonNames = {QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton4"),
                               QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton3"),
                               QStringLiteral("SpeedButton2")};
    bool plainPrint = false;   // print always as a plain table (no template)
    bool landscape = true;     // of the plain table
    QString openItem;          // menu item of the document a double-click opens ("CD_XSD")
    QString numberBox = QStringLiteral("Edit_id");
};

// A report's date picker: a calendar drop-down, "yyyy-MM-dd", today at first.
QDateEdit* datePicker(QWidget* parent, const char* name);

// The goods categories in code order with "%" "全部" among them, showing names; "%" chosen.
QComboBox* categoryBox(QWidget* parent, const char* name, db::Database& db);

// Shown for SH: "已审核" for "T", else "未审核".
QString approvalText(const QVariant& sh);

// Clicks a document's menu item and, when its window exists, puts the number into its number
// box, which loads the document. Nothing when the item is disabled and the window is not open.
void openDocumentWindow(const QString& item, const QString& numberBox, const QString& number);

class ReportWindow : public ChildWindow {
    Q_OBJECT
public:
    ReportWindow(QWidget* owner, ReportWindowSpec spec, db::Database& db);
    ~ReportWindow() override;

    ReportQuery& query() { return *query_; }
    grid::DataGrid* grid() const { return DBGridEh1; }
    const ReportWindowSpec& spec() const { return spec_; }

    // "汇总[&H]": runs the report; a failure is shown in the default error box and the grid
    // keeps what it showed.
    void SpeedButton1Click();
    // "导出[&O]", "打印[&P]", "设计[&J]".
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    // The warehouse key chosen ("全部" for all).
    QString warehouseKey() const;

protected:
    // Conditions of the window's own controls, added to every run.
    virtual std::vector<Condition> extraConditions() const { return {}; }
    // The bar of conditions and the filter bar, where a window adds its own controls.
    QHBoxLayout* conditionBar() const { return conditionBar_; }
    QHBoxLayout* filterBar() const { return filterBar_; }
    // The row that holds the grid (a window may put a tree before it).
    QHBoxLayout* body() const { return body_; }
    // Runs the report; false when it failed (the failure was shown).
    bool run();
    // Shows the result of a grouped statement of the window's own, with its count and sums;
    // false when it failed (the failure was shown).
    bool runComputed(const Statement& st);
    // Called before a changed filter text is applied (a window may choose the columns).
    virtual void beforeFilter() {}
    // A grouped result of the window's own for the run of these days (ReportQuery::runStatement);
    // none: the source's rows.
    virtual std::optional<Statement> computedStatement(const QDate& from, const QDate& to)
    {
        Q_UNUSED(from);
        Q_UNUSED(to);
        return std::nullopt;
    }
    // Sets the variables and the fallback's header and footer of a print.
    virtual void preparePrint(print::ReportPrint& job) const { Q_UNUSED(job); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;   // approval
    QComboBox* ComboBox2 = nullptr;   // debt
    QLineEdit* Edit1 = nullptr;       // filter
    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QLineEdit* EDIT_CKMC = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;

private:
    void build();
    void fillWarehouses();
    std::vector<Condition> conditions() const;
    void showFooters();
    void filterChanged(const QString& text);
    void rowDoubleClicked(int recordRow);
    void watchEnter();

    ReportWindowSpec spec_;
    db::Database& db_;
    std::unique_ptr<ReportQuery> query_;
    std::unique_ptr<db::RecordSetModel> model_;
    print::ReportPrint print_;
    QHBoxLayout* conditionBar_ = nullptr;
    QHBoxLayout* filterBar_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    bool entersWatched_ = false;
};

}  // namespace lanxu::reports
