/*
 * Shows goods categories as one level of items under a root labelled CategoryRootText; each item
 * keeps its category code in Qt::UserRole, and the root keeps an empty code. A change of the
 * current item emits categoryChosen with that code. rebuild blocks signals while it refills, so it
 * ends with just one categoryChosen carrying an empty code. category and choose read and set the
 * current item by code.
 */
#include "ui/category_tree.h"

#include "services/goods_categories.h"

#include <QSignalBlocker>

namespace lanxu {

namespace {
constexpr int CodeRole = Qt::UserRole;
}

CategoryTree::CategoryTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TV_LB"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            emit categoryChosen(item->data(0, CodeRole).toString());
    });
}

void CategoryTree::rebuild(db::Database& db)
{
    {
        // Blocked so that clear() and inserting the root emit no categoryChosen for passing items.
        const QSignalBlocker quiet(this);
        clear();
        root_ = new QTreeWidgetItem(this, QStringList{CategoryRootText});
        root_->setData(0, CodeRole, QString());
    }
    // The root is chosen even when the categories cannot be read.
    struct ChooseRoot {
        CategoryTree* tree;
        // Runs whenever rebuild is left, also when goodsCategories throws: it expands and selects
        // the root quietly, then emits categoryChosen with an empty code once.
        ~ChooseRoot()
        {
            {
                const QSignalBlocker quiet(tree);
                tree->root_->setExpanded(true);
                tree->setCurrentItem(tree->root_);
            }
            emit tree->categoryChosen(QString());
        }
    } chooseRoot{this};
    const std::vector<GoodsCategory> categories = goodsCategories(db);
    // Declared after chooseRoot, so it is destroyed first and the destructor's emit is not
    // blocked.
    const QSignalBlocker quiet(this);
    for (const GoodsCategory& c : categories) {
        auto* item = new QTreeWidgetItem(root_, QStringList{c.code + QLatin1Char('.') + c.name});
        item->setData(0, CodeRole, c.code);
    }
}

QString CategoryTree::category() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, CodeRole).toString() : QString();
}

bool CategoryTree::isRootChosen() const
{
    return root_ && currentItem() == root_;
}

bool CategoryTree::choose(const QString& code)
{
    // Before the first rebuild there is no root, so nothing can be chosen.
    if (!root_)
        return false;
    if (code.isEmpty()) {
        // Not blocked: categoryChosen follows through currentItemChanged, but only when the
        // current item actually changes.
        setCurrentItem(root_);
        return true;
    }
    // Only the root's direct children are searched, which are the only category items rebuild
    // creates.
    for (int i = 0; i < root_->childCount(); ++i) {
        QTreeWidgetItem* item = root_->child(i);
        if (item->data(0, CodeRole).toString() == code) {
            setCurrentItem(item);
            return true;
        }
    }
    return false;
}

}  // namespace lanxu
