#pragma once
// The seven queries of approved document lines: purchase receipts and returns, sales and sales
// returns, payments, receipts and transfers. Each is a ReportWindow configured by its spec; the
// sales lines add the category box and the field selector of the filter.

#include "ui/report/report_window.h"

class QComboBox;

namespace lanxu::reports {

struct DocumentList;

// The line windows with the menu items that open them.
const std::vector<DocumentList>& lineQueries();
// The ReportWindowSpec of a line window by class name ("Tbbxsdmx"); throws std::invalid_argument when unknown.
ReportWindowSpec lineQuerySpec(const QString& name);

// The columns the sales lines' filter searches for a selector item ("全部", "单号", ...).
QStringList salesLineFilterColumns(const QString& selector);

class LineQueryWindow : public ReportWindow {
    Q_OBJECT
public:
    LineQueryWindow(QWidget* owner, const QString& name, db::Database& db);

protected:
    std::vector<Condition> extraConditions() const override;
    void beforeFilter() override;

private:
    QComboBox* DBLookupComboBox_ck = nullptr;  // category, "%" for all
    QComboBox* ComboBox3 = nullptr;            // the filter's field selector
};

}  // namespace lanxu::reports
