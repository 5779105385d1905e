#pragma once
// The chooser among several goods that match a typed text ("选择商品"): the matching rows in a
// list; "选中(&O)", Enter, "+" or a double click takes the current row, Escape none.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lanxu {

struct MatchColumn {
    QString field;  // key of the row map
    QString title;
};

// Another chooser in place of the dialog (tests script the choice); an empty one restores the
// dialog. Returns the previous one.
using MatchChooser = std::function<int(const std::vector<QVariantMap>& rows)>;
MatchChooser setMatchChooser(MatchChooser chooser);

// Shows the rows modally; the index of the chosen row, or -1 when cancelled. The cost columns
// (isCostField) show only to an operator with other right "10".
int ChooseMatchingGoods(const std::vector<QVariantMap>& rows, const std::vector<MatchColumn>& columns,
                        QWidget* parent = nullptr);

namespace db {
class Database;
}

// A goods search of a document window: the one row the query gives (columns by upper-case
// name), the operator's choice among several, or nothing, with "该商品不存在或已销售完！" when
// none matched (and *noneMatched set).
std::optional<QVariantMap> FindGoodsRow(db::Database& db, const QString& sql, const QVariantList& params,
                                        const std::vector<MatchColumn>& columns, QWidget* parent = nullptr,
                                        bool* noneMatched = nullptr);

}  // namespace lanxu
