#pragma once
// The barcode and shelf-label print lists: the operator's own list of goods and copies, kept per
// employee in BM_TXM or BM_TXMBQ, filled from stock, a purchase receipt, the goods or by code,
// and expanded copy by copy for the print template.

#include "db/recordset.h"
#include "print/dataset.h"

#include <QString>
#include <functional>
#include <memory>

namespace lanxu::reports {

struct LabelListKind {
    QString window;       // "TBB_TXM"
    QString caption;      // "条型码打印"
    QString item;         // menu item "CD_TMDY"
    QString table;        // list table "BM_TXM"
    QString printCode;    // "TXM"
    QString callerTag;    // "tTXM"
    bool copiesFromStock; // code look-up: copies = stock total (else 1)
    bool hasTab;
    bool fillFromGoods;   // "提取商品资料"
};

const LabelListKind& barcodeListKind();
const LabelListKind& shelfLabelListKind();

class LabelList {
public:
    // Chooses among several goods matching a typed code: the record-set row, -1 when cancelled.
    using Chooser = std::function<int(db::RecordSet& matches)>;

    LabelList(db::Database& db, const LabelListKind& kind, const QString& operatorCode);
    ~LabelList();

    const LabelListKind& kind() const { return kind_; }
    // Reads the operator's saved list; pending changes are dropped.
    void load();
    db::RecordSet& lines() { return *lines_; }

    // Appends an empty line (navigator add, typing past the last line) and returns its row.
    int appendLine();
    void deleteLine(int row);

    // Code look-up into 'row' (a new line when the list is empty or row is -1). An empty text
    // does nothing; no goods says "编码不存在！"; several ask 'choose'. True when a line was filled.
    bool lookup(int row, const QString& text, const Chooser& choose);

    // The operator typed a barcode into a line: stored, and written to the goods when it is
    // non-empty and differs from the line's previous barcode. Fills and look-ups never write.
    void editBarcode(int row, const QString& barcode);

    // Fills appended without saving. 'category' "%" means every category.
    void fillFromStock(const QString& category);
    void fillFromReceipt(const QString& receiptId);
    void fillFromGoods(const QString& category);

    // Replaces the operator's saved list by the lines as 1..n in one transaction. Failure shows
    // "保存失败！" with the error and keeps the lines pending. 'announce' shows "保存成功！".
    bool save(bool announce);
    // "删除[&D]": asks, then empties the saved and the shown list in one transaction.
    void deleteAll();

    // The print rows: each line with SL > 0 as SL copies, in list order.
    print::TableData printSet() const;

    // Copies of a stock total: rounded to a whole number, halves to even.
    static long long roundedCopies(const QVariant& total);

private:
    // Appends a line from a goods row (BM, MC, XH, LSJ, SJ1, TXM).
    void setGoods(int row, const db::RecordSet& goods, int goodsRow);
    void appendRows(const QString& sql, const QVariantList& params, const QString& qtyColumn);
    QString categoryCondition(const QString& category, const QString& column, QVariantList& params) const;

    db::Database& db_;
    const LabelListKind& kind_;
    QString operator_;
    std::unique_ptr<db::RecordSet> lines_;
};

}  // namespace lanxu::reports
