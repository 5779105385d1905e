#pragma once
// The lists of the goods pickers, without widgets: the stock goods picker's goods with their
// stock rows in one warehouse, and the goods of a category for the all-goods and tree pickers.

#include "services/picker.h"

#include <QString>

namespace lanxu::masterdata {

// The statement of the stock goods list: every goods column and the stock columns of the
// warehouse (no name twice). 'nofkc' is [xsd] NOFKC as written: with "F" and argument 0 every
// goods of the category is listed, with its stock rows in the warehouse (one per batch) or once
// with empty stock columns; otherwise only goods with a stock row there, and with "T" or
// argument 1 only stock rows of positive quantity. Ordered by category, code and expiry.
QString stockGoodsSql(const QString& nofkc, int inStockOnly, const QString& warehouse, const QString& category,
                      QVariantList& params);

// "库存商品选择": goods and stock rows of the warehouse CKBM in the category LB.
class StockGoodsList : public PickerController {
    Q_OBJECT
public:
    explicit StockGoodsList(db::Database& db, QObject* parent = nullptr);

    QString CKBM;  // warehouse, set by the caller
    QString LB;    // category code prefix, set by the tree

    // Builds and opens the list (argument 1: goods in stock only; the callers pass 0) with
    // NOFKC read from "Default.ini" at each call. Does nothing while CKBM is empty. Throws DbError.
    void ShowMsg(int inStockOnly);
};

// The goods of a category, ordered as the picker orders them.
class CategoryGoodsList : public PickerController {
    Q_OBJECT
public:
    enum class Order { ByCategoryAndCode, ByCode };
    CategoryGoodsList(db::Database& db, Order order, QObject* parent = nullptr);

    // Reopens the list with the goods of the category (empty: every goods). Throws DbError.
    void chooseCategory(const QString& code);
    QString category() const { return category_; }

private:
    Order order_;
    QString category_;
};

}  // namespace lanxu::masterdata
