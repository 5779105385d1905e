#pragma once
// The twelve lists of document headers: purchase receipts and returns, sales and sales returns,
// transfers, stocktakings, payments, receipts, other income, expenses, member recharges and
// points redemptions. Each is a ReportWindow configured by its spec.

#include "ui/report/report_window.h"

#include <QStringList>

class QLineEdit;

namespace lanxu::reports {

// The ReportWindowSpec of a list window by class name ("Tbbxsd"); throws std::invalid_argument when unknown.
ReportWindowSpec documentListSpec(const QString& name);
// Every list window's class name, with the menu item that opens it.
struct DocumentList {
    QString name;
    QString item;
};
const std::vector<DocumentList>& documentLists();

// A list window. The sales list adds the time-of-day boxes TSJ1 and TSJ2.
class DocumentListWindow : public ReportWindow {
    Q_OBJECT
public:
    DocumentListWindow(QWidget* owner, const QString& name, db::Database& db);

protected:
    std::vector<Condition> extraConditions() const override;

private:
    QLineEdit* TSJ1 = nullptr;
    QLineEdit* TSJ2 = nullptr;
};

// A time of day typed as "8:00" or "08:00" as "hh:mm"; empty when the text is no time.
QString timeOfDay(const QString& text);

}  // namespace lanxu::reports
