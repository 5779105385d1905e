/*
 * Finds the goods that match a search and lets the operator pick one when several match.
 * FindGoodsRow runs the query and turns each row into a map keyed by upper-case column name. One
 * row is returned at once, no row gives a warning, and several go to ChooseMatchingGoods. That
 * function either calls the installed chooser or shows a modal list without the cost columns.
 */
#include "ui/documents/goods_match_dialog.h"

#include "base/decimal.h"
#include "base/operator_ui.h"
#include "db/database.h"
#include "session/cost_figures.h"

#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <utility>

namespace lanxu {

namespace {
// Function-local static, so it is created on first use and the same chooser is seen by every call.
// It starts empty, which makes ChooseMatchingGoods show the dialog.
MatchChooser& installed()
{
    static MatchChooser chooser;
    return chooser;
}

// "+" typed into the chooser's list chooses the current row.
class PlusChooses : public QObject {
public:
    explicit PlusChooses(QDialog* dialog) : dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter consumes the key, so the "+" never reaches the table as typed text.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Plus) {
            dialog_->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* dialog_;
};
}  // namespace

MatchChooser setMatchChooser(MatchChooser chooser)
{
    // std::exchange stores the new chooser and hands back the previous one, so a test can restore
    // it afterwards.
    return std::exchange(installed(), std::move(chooser));
}

int ChooseMatchingGoods(const std::vector<QVariantMap>& rows, const std::vector<MatchColumn>& offered,
                        QWidget* parent)
{
    // An installed chooser gets the rows unfiltered and its index is returned unchecked.
    // FindGoodsRow rejects an index outside the rows.
    if (installed())
        return installed()(rows);
    // Cost figures only with right "10".
    QStringList fields;
    for (const MatchColumn& c : offered)
        fields << c.field;
    // hiddenCostFields decides which of the offered fields the operator may not see. Matching is
    // case-insensitive, so "cbj" hides a column whose field is "CBJ".
    const QStringList hidden = hiddenCostFields(fields);
    std::vector<MatchColumn> columns;
    for (const MatchColumn& c : offered)
        if (!hidden.contains(c.field, Qt::CaseInsensitive))
            columns.push_back(c);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFormShowSP"));
    dialog.setWindowTitle(QStringLiteral("选择商品"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(int(rows.size()), int(columns.size()), &dialog);
    table->setObjectName(QStringLiteral("DBGridEh1"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList titles;
    for (const MatchColumn& c : columns)
        titles << c.title;
    table->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(columns.size()); ++c) {
            const QVariant v = rows[size_t(r)].value(columns[size_t(c)].field);
            QString text = v.toString();
            // Decimals are shown normalized, and dates and date-times as yyyy-MM-dd, so a
            // date-time loses its time part. Any other value shows as its toString().
            if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
                text = v.value<Decimal>().normalized().toString();
            else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            table->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    table->resizeColumnsToContents();
    // Preselecting the first row lets Enter or "+" take it without moving the cursor first.
    if (!rows.empty())
        table->selectRow(0);
    layout->addWidget(table);
    auto* choose = new QPushButton(QStringLiteral("选中(&O)"), &dialog);
    choose->setObjectName(QStringLiteral("BitBtn1"));
    choose->setDefault(true);
    QObject::connect(choose, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(choose, 0, Qt::AlignLeft);
    auto* hint = new QLabel(QStringLiteral("“双击”、“回车” 或“+” 选中"), &dialog);
    hint->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(hint);
    // Enter reaches the default button; "+" and a double click choose as well.
    PlusChooses plus(&dialog);
    table->installEventFilter(&plus);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(720, 360);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // If the list is empty and the dialog is accepted, this is -1, the same as a cancel.
    return table->currentRow();
}

std::optional<QVariantMap> FindGoodsRow(db::Database& db, const QString& sql, const QVariantList& params,
                                        const std::vector<MatchColumn>& columns, QWidget* parent,
                                        bool* noneMatched)
{
    // Reset first, so a cancelled choice leaves it false and the caller can tell a cancel from no
    // match.
    if (noneMatched)
        *noneMatched = false;
    std::vector<QVariantMap> rows;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i).toUpper(), q.value(i));
        rows.push_back(std::move(m));
    }
    if (rows.empty()) {
        if (noneMatched)
            *noneMatched = true;
        ui().message(QStringLiteral("该商品不存在或已销售完！"), QStringLiteral("提示："), MsgIcon::Warning, parent);
        return std::nullopt;
    }
    if (rows.size() == 1)
        return rows.front();
    const int chosen = ChooseMatchingGoods(rows, columns, parent);
    // This also covers -1 from a cancel and any out-of-range index from an installed chooser.
    if (chosen < 0 || chosen >= int(rows.size()))
        return std::nullopt;
    return rows[size_t(chosen)];
}

}  // namespace lanxu
