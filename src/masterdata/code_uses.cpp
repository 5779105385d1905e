/*
 * Keeps a fixed list of the tables and columns that refer to each guarded code table. It counts
 * those references with select count(*) queries to decide whether a row may be deleted, or have
 * its code or level name changed. codeUses and columnUses build the lists of uses, and the two
 * text functions turn them into refusal messages. guardCodesInUse installs three hooks on a
 * controller: beforeDelete and acceptEdit check while the user works, and refuseStoredWrite checks
 * again when the row is written. All checks use the row's stored values.
 */
#include "masterdata/code_uses.h"

#include "base/decimal.h"
#include "base/operator_ui.h"

#include <QPointer>

namespace lanxu::masterdata {

namespace {

// A column of a table that holds the code (or, for levels, the name) of the row.
struct Use {
    const char* table;
    // The condition text is pasted into the query, so it must come only from this list.
    const char* condition;  // over one bound value, or two for the same value twice
    const char16_t* what;
    const char16_t* unit;  // null: told without a count (a single row)
    // True when the column holds the row's MC instead of its BM; only the member-level entry sets
    // it.
    bool byName = false;
};

struct Kind {
    // The code table the kind covers; kindOf matches it with case ignored.
    const char* table;
    // The noun for the code table used in the refusal texts.
    const char16_t* name;
    std::vector<Use> uses;
};

const std::vector<Kind>& kinds()
{
    // The list is built once, on first use. The order of uses is the order of the parts in a
    // message.
    static const std::vector<Kind> all = {
        {"BM_CK",
         u"仓库",
         {{"KC_KCDTB", "CKBM=?", u"库存记录", u"条"},
          {"XSD_ZB", "CKBM=?", u"销售出库单", u"张"},
          {"XTD_ZB", "CKBM=?", u"销售退货单", u"张"},
          {"RKD_ZB", "CKBM=?", u"采购入库单", u"张"},
          {"THD_ZB", "CKBM=?", u"采购退货单", u"张"},
          {"PDD_ZB", "CKBM=?", u"盘点单", u"张"},
          {"DBD_ZB", "(CKBM=? or DRCKBM=?)", u"调拨单", u"张"},
          {"SKD_ZB", "CKBM=?", u"收款单", u"张"},
          {"FKD_ZB", "CKBM=?", u"付款单", u"张"},
          {"CZD_ZB", "CKBM=?", u"客户充值单", u"张"},
          {"DJF_ZB", "CKBM=?", u"兑换积分单", u"张"},
          {"BM_KH", "CKBM=?", u"会员", u"个"},
          {"BM_YG", "MRCK=?", u"以它为默认仓库的员工", u"名"}}},
        {"BM_GHS",
         u"供货商",
         {{"RKD_ZB", "GHSBM=?", u"采购入库单", u"张"},
          {"THD_ZB", "GHSBM=?", u"采购退货单", u"张"},
          {"FKD_ZB", "GHSBM=?", u"付款单", u"张"},
          {"BM_GSXX", "MR_GHS=?", u"公司资料的默认供货商", nullptr}}},
        {"BM_SPLB", u"商品类别", {{"BM_SP", "LB=?", u"商品", u"个"}}},
        {"BM_KHJB", u"会员级别", {{"BM_KH", "JB=?", u"会员", u"个", true}}},
        {"BM_TXLB", u"套系", {{"BM_TX", "LB=?", u"套系明细", u"条"}}},
    };
    return all;
}

const Kind* kindOf(const QString& table)
{
    // Any other table gives null, and then nothing counts as a use.
    for (const Kind& k : kinds())
        if (table.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// The uses of 'kind' that hold the row's code (byName false) or name (true).
void addUses(db::Database& db, const Kind& kind, bool byName, const QString& value, QStringList& out)
{
    // An empty value runs no query, so a row without a code, or a level without a name, has no
    // uses of that kind.
    if (value.isEmpty())
        return;
    for (const Use& u : kind.uses) {
        if (u.byName != byName)
            continue;
        const QString condition = QLatin1String(u.condition);
        // Only the transfer entry has two markers, "(CKBM=? or DRCKBM=?)", which gets {value,
        // value}; every other condition gets {value}.
        const QVariantList params = condition.count(QLatin1Char('?')) == 2 ? QVariantList{value, value} : QVariantList{value};
        // Table and column names come from the list above, never from typed text.
        const int n = db.scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(u.table), condition),
                                params)
                          .toInt();
        // An entry is what, count and unit, for example "销售出库单" + "3" + "张". With a null unit only
        // what is added.
        if (n > 0)
            out << QString::fromUtf16(u.what) + (u.unit ? QString::number(n) + QString::fromUtf16(u.unit) : QString());
    }
}

QString textOf(const QVariant& v)
{
    // A Decimal takes its own text form; any other type takes QVariant::toString.
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

bool isNameColumn(QStringView column)
{
    // MC is the only name column; every other column is treated as the code.
    return column.compare(u"MC", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString storedText(const db::RecordSet& list, int row, QStringView column)
{
    // storedValue is used instead of value, so text typed over the row has no effect.
    return textOf(list.storedValue(row, column));
}

QStringList codeUses(db::Database& db, const QString& table, const QString& code, const QString& name)
{
    QStringList out;
    const Kind* kind = kindOf(table);
    // An unlisted table, or an empty code, gives an empty list.
    if (!kind || code.isEmpty())
        return out;
    // Code uses come first, then name uses; only the level kind has name uses.
    addUses(db, *kind, false, code, out);
    addUses(db, *kind, true, name, out);
    // A supplier with an account debt (ZHQK) other than zero is reported as in use, even when
    // nothing else refers to it.
    if (table.compare(u"BM_GHS", Qt::CaseInsensitive) == 0) {
        const Decimal debt = Decimal::fromVariant(db.scalar(QStringLiteral("select ZHQK from BM_GHS where BM=?"), {code}));
        if (debt != Decimal(0))
            out << QStringLiteral("欠款") + debt.toString(2);
    }
    return out;
}

QStringList columnUses(db::Database& db, const QString& table, QStringView column, const QString& value)
{
    QStringList out;
    const Kind* kind = kindOf(table);
    // Only BM and MC are checked. For MC on a kind without name uses, addUses finds nothing and
    // the list stays empty.
    if (kind && (isNameColumn(column) || column.compare(u"BM", Qt::CaseInsensitive) == 0))
        addUses(db, *kind, isNameColumn(column), value, out);
    return out;
}

QString codeInUseText(const QString& table, const QString& code, const QStringList& uses)
{
    const Kind* kind = kindOf(table);
    const QString what = kind ? QString::fromUtf16(kind->name) : QString();
    // An unknown table gives an empty noun in the text.
    return QStringLiteral("不能删除%1“%2”：它还有%3。").arg(what, code, uses.join(QStringLiteral("、")));
}

QString changeInUseText(const QString& table, QStringView column, const QString& value, const QStringList& uses)
{
    const Kind* kind = kindOf(table);
    const QString what = kind ? QString::fromUtf16(kind->name) : QString();
    const QString part = isNameColumn(column) ? QStringLiteral("名称") : QStringLiteral("编码");
    return QStringLiteral("不能修改%1“%2”的%3：它还有%4。要用新%3请新增一个%1。")
        .arg(what, value, part, uses.join(QStringLiteral("、")));
}

namespace {

// The refusal of deleting the stored row (its code and name), empty when nothing uses it.
QString deleteRefusal(db::Database& db, const QString& table, const QString& code, const QString& name)
{
    const QStringList uses = codeUses(db, table, code, name);
    return uses.isEmpty() ? QString() : codeInUseText(table, code, uses);
}

// The refusal of giving the stored value of 'column' another one, empty when nothing holds it.
QString changeRefusal(db::Database& db, const QString& table, QStringView column, const QString& stored)
{
    // An empty stored value, as on a new row, is never refused.
    if (stored.isEmpty())
        return {};
    const QStringList uses = columnUses(db, table, column, stored);
    return uses.isEmpty() ? QString() : changeInUseText(table, column, stored, uses);
}

}  // namespace

void guardCodesInUse(codetable::CodeTableController& table, QWidget* dialogParent)
{
    // The QPointer becomes null if the widget is gone when a hook runs, so the message then has no
    // parent.
    QPointer<QWidget> parent(dialogParent);
    // tell accepts an empty refusal. Otherwise it shows the refusal as a warning and refuses.
    auto tell = [parent](const QString& refusal) {
        if (refusal.isEmpty())
            return true;
        ui().message(refusal, QStringLiteral("提示"), MsgIcon::Warning, parent);
        return false;
    };
    // The hooks capture table by reference and are stored on table itself.
    table.beforeDelete = [&table, tell](int row) {
        const db::RecordSet& list = table.list();
        // A row not yet written names nothing.
        if (list.state(row) == db::RowState::New)
            return true;
        // A table without an MC column passes an empty name, so no name uses are counted.
        const QString name = list.columnIndex(u"MC") >= 0 ? storedText(list, row, u"MC") : QString();
        return tell(deleteRefusal(table.database(), table.spec().table, storedText(list, row, u"BM"), name));
    };
    // The acceptEdit installed earlier is kept and runs only after this check passes; without one,
    // the edit is accepted.
    auto earlier = std::move(table.acceptEdit);
    table.acceptEdit = [&table, tell, earlier](int row, int column, const QVariant& value) {
        const db::RecordSet& list = table.list();
        // The column index becomes a field name; an index out of range gives an empty name.
        const QString field = list.columnNames().value(column);
        if (list.state(row) != db::RowState::New) {
            // The stored value is compared with the typed one, and an unchanged value skips the
            // queries.
            const QString stored = storedText(list, row, field);
            // Text compares without case in the database: another case is the same value.
            if (stored.compare(value.toString(), Qt::CaseInsensitive) != 0
                && !tell(changeRefusal(table.database(), table.spec().table, field, stored)))
                return false;
        }
        return !earlier || earlier(row, column, value);
    };
    // Again inside the write: another workstation may have used the row since it was typed.
    table.refuseStoredWrite = [&table](const codetable::StoredRowWrite& w) {
        db::Database& db = table.database();
        const QString& t = table.spec().table;
        // A delete is judged by the stored BM and MC of the row being written.
        if (w.deleting())
            return deleteRefusal(db, t, textOf(w.stored(u"BM")), textOf(w.stored(u"MC")));
        // An update checks BM, then MC, and each one only when the write changes it; the first
        // refusal found is returned.
        for (const QStringView column : {QStringView(u"BM"), QStringView(u"MC")}) {
            if (!w.changes(column))
                continue;
            const QString refusal = changeRefusal(db, t, column, textOf(w.stored(column)));
            if (!refusal.isEmpty())
                return refusal;
        }
        // An empty result lets the write go ahead.
        return QString();
    };
}

}  // namespace lanxu::masterdata
