#pragma once
// The goods master "商品资料": BM_SP on the code-table pattern, listed by category, with the
// new-row rule, the delete guard, clearing all goods and zeroing the opening stock. No widgets.

#include "masterdata/code_table.h"

#include <QString>

namespace lanxu::masterdata {

// The category data of the tree's root "商品类别": every goods.
inline const QString AllCategories = QStringLiteral("%");

inline const QString ChooseCategoryText = QStringLiteral("请选择类别！");
inline const QString ClearedText = QStringLiteral("清空成功！");
inline const QString ZeroedText = QStringLiteral("归零成功！");

// The goods window's list; 'moneyFormat' ("#0.00") gives the decimals of the prices and the
// stock lower limit.
CodeTableSpec goodsTableSpec(const QString& moneyFormat);

// Where a goods code is still in use, as the delete guard names it ("入库单", "销售单", ...), or
// empty. Document lines first, in the order purchase receipt, sales, stocktaking, purchase
// return, sales return, transfer; then a stock row with quantity or value ("库存"). Throws DbError.
QString goodsUsage(db::Database& db, const QString& code);
// "当前商品在入库单使用过，无法删除！" and alike.
QString usedGoodsText(const QString& usage, const QString& action);

// The barcode-library look-up of a goods row: the library's article with the row's barcode TXM
// fills MC, XH, DW and SCCJ where the row has none, and LSJ where the row's is empty or 0.
// False when the library does not know the barcode. Throws DbError.
bool fillFromBarcodeLibrary(db::Database& library, db::RecordSet& list, int row);

class GoodsMaster : public QObject {
    Q_OBJECT
public:
    GoodsMaster(db::Database& db, const QString& moneyFormat, QObject* parent = nullptr);

    CodeTableController& table() { return table_; }
    db::Database& database() const { return db_; }
    void setDialogParent(QWidget* w);
    // The barcode library (data/SP.db) that a barcode typed, scanned or pasted into a row is
    // looked up in; nullptr: none, a barcode fills nothing.
    void setBarcodeLibrary(db::Database* library) { library_ = library; }

    // Choosing a tree node: AllCategories lists every goods (also those without a category),
    // a category code its goods and those of every category whose code begins with it.
    // Reads the category's points rule. Throws DbError.
    void chooseCategory(const QString& category);
    QString category() const { return category_; }
    QString pointsRule() const { return pointsRule_; }
    // Reopens the list of the chosen category with the cursor on the same row number.
    // False when the row under the cursor could not be written first. Throws DbError.
    bool requery();

    // Navigator insert. With the root chosen "请选择类别！" and no row; otherwise a row with the
    // next code after the last row shown (the category code + "0001" when none is shown), the
    // category, the category's points rule and both flags set. Returns the row or -1.
    int appendRow();

    // "清空商品资料": needs the other right "13", read now for the operator's code, and a Yes to
    // the question; deletes every goods row, shows "清空成功！" and reopens the list.
    bool clearAllGoods(const QString& operatorCode);
    // "期初归零": after a Yes, every opening stock QCKC becomes 0; "归零成功！" and the list reopened.
    bool zeroOpeningStock();

private:
    bool refuseUsedGoods(int row, const QString& action);

    db::Database& db_;
    CodeTableController table_;
    QPointer<QWidget> dialogParent_;
    db::Database* library_ = nullptr;
    QString category_ = AllCategories;
    QString pointsRule_;
    int shownBeforeAppend_ = 0;
};

}  // namespace lanxu::masterdata
