#pragma once
// The other income ("其它收入单", SRD_ZB, kind "SRD") and expense ("费用支出单", ZCD_ZB, kind
// "ZCD") documents without widgets: one row each (number ID, item XM, date RQ, amount JE,
// remark BZ), no approval and no posting. The amount may be zero or below zero but not empty:
// the cash reports count every document by it. A document can be deleted at any time.

#include "db/database.h"
#include "db/recordset.h"

#include <QObject>
#include <QString>

namespace lanxu::cash {

struct IncomeExpenseSpec {
    QString name;           // window class "TSRD"
    QString caption;        // "其它收入单"
    QString table;          // "SRD_ZB"
    QString itemBox;        // "SRD_XM"
    QString amountBox;      // "SRD_JE"
    QString kind;           // document kind "SRD"
    QString printCode;      // "srd" (print)
    QString designCode;     // "SRD" (design)
    bool expenseItems;      // the item picker lists expense items (SZ true) or income items
    QString pickerTag;      // "srd"
};

const IncomeExpenseSpec& incomeSpec();
const IncomeExpenseSpec& expenseSpec();

inline const QString NoItemText = QStringLiteral("请输入项目名称!");
inline const QString NoAmountText = QStringLiteral("请输入金额!");

class IncomeExpenseDocument : public QObject {
    Q_OBJECT
public:
    IncomeExpenseDocument(db::Database& db, const IncomeExpenseSpec& spec, QObject* parent = nullptr);

    const IncomeExpenseSpec& spec() const { return spec_; }
    db::RecordSet& record() { return record_; }
    bool isOpen() const { return record_.isOpen() && record_.rowCount() == 1; }
    QString number() const { return number_; }
    // A number without a stored row: saving it stores the number's sequence.
    bool isNew() const { return new_; }
    // Unsaved: the item, amount, date or remark differ from what was loaded or last saved (a
    // new number's row counts as unsaved once any of them was given).
    bool isUnsaved() const;

    // "新增": the next number of the kind (the window loads it).
    QString nextNumber();
    // Loads a number (bound): its stored row, or a new row dated today. An empty number closes.
    void load(const QString& number);
    void close();

    // Edits of the open document (false when none is open).
    bool set(QStringView column, const QVariant& value);
    Decimal amount() const;
    bool hasItem() const { return isOpen() && !record_.text(0, u"XM").trimmed().isEmpty(); }
    bool hasAmount() const { return isOpen() && !record_.value(0, u"JE").isNull(); }

    // "保存": the item ("请输入项目名称!") and the amount ("请输入金额!") are required; the row and, for a new number, its
    // sequence are written in one transaction (writeDocument: a number taken meanwhile is
    // replaced by the next free one). "保存成功！", or "保存失败！" and the reason. True when saved.
    bool save();
    // "删除": the stored row goes at once, without a question; "删除成功!". True when deleted.
    bool deleteDocument();

signals:
    void documentChanged();

private:
    QVariantList editedValues() const;

    db::Database& db_;
    const IncomeExpenseSpec& spec_;
    db::RecordSet record_;
    QString number_;
    bool new_ = false;
    // XM, JE, RQ, BZ as loaded or last saved.
    QVariantList saved_;
};

}  // namespace lanxu::cash
