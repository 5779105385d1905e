#pragma once
// The category tree of the goods windows (TV_LB): a root "商品类别" and one child per category,
// captioned code + "." + name, all directly under the root. Choosing a node names a category
// code; the root names the empty code, which stands for every goods (categoryCondition in
// services/goods_categories.h turns a code into the list's condition).

#include "db/database.h"

#include <QTreeWidget>

namespace lanxu {

inline const QString CategoryRootText = QStringLiteral("商品类别");

class CategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTree(QWidget* parent = nullptr);

    // Reads the categories again, expands the root and chooses it (categoryChosen("") follows).
    // Throws DbError; the tree then holds the root alone.
    void rebuild(db::Database& db);

    // The chosen category code; empty for the root or when nothing is chosen.
    QString category() const;
    bool isRootChosen() const;
    // Chooses the node of a code (the root for an empty code); false when there is none.
    bool choose(const QString& code);

signals:
    // The operator (or rebuild) chose a node.
    void categoryChosen(const QString& code);

private:
    QTreeWidgetItem* root_ = nullptr;
};

}  // namespace lanxu
