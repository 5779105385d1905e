/*
 * Keeps one operator's label print list in a record set over the kind's table, with rows selected
 * by ID = operator code and ordered by XH. Lines come from a typed code through lookup, or are
 * appended in bulk by the three fills through appendRows. Each of these sets the same six goods
 * columns plus SL, the number of copies. Nothing reaches the table until save, which deletes the
 * operator's rows and reinserts the lines numbered 1..n in one transaction, then reloads.
 * deleteAll empties the operator's rows the same way, and printSet turns every line into as many
 * identical print rows as its SL.
 */
#include "reports/label_list.h"

#include "base/decimal.h"
#include "base/operator_ui.h"
#include "services/goods_categories.h"

#include <QSqlQuery>

namespace lanxu::reports {

namespace {

const QString Caption = QStringLiteral("提示：");
// The print columns, in the order of each print row; ID and XH are included, so the print data
// also carries the operator code and line number.
const QStringList ListColumns{"ID", "XH", "SPBM", "SPMC", "TXH", "SL", "LSJ", "SJ1", "TXM"};

}  // namespace

const LabelListKind& barcodeListKind()
{
    // Barcode list: a code look-up takes its copies from the stock total, the window has a tab,
    // and there is no fill from the goods.
    static const LabelListKind k{QStringLiteral("TBB_TXM"), QStringLiteral("条型码打印"), QStringLiteral("CD_TMDY"),
                                 QStringLiteral("BM_TXM"),  QStringLiteral("TXM"),        QStringLiteral("tTXM"),
                                 true,                      true,                         false};
    return k;
}

const LabelListKind& shelfLabelListKind()
{
    // Shelf labels: one copy per looked-up code, no tab, and the window shows the goods fill
    // button.
    static const LabelListKind k{QStringLiteral("TBB_TXMBQ"), QStringLiteral("标签打印"), QStringLiteral("N6"),
                                 QStringLiteral("BM_TXMBQ"),  QStringLiteral("TXMBQ"),    QStringLiteral("tTXMBQ"),
                                 false,                       false,                      true};
    return k;
}

// The kind is held by reference; both kinds are function statics, so they outlive any list.
LabelList::LabelList(db::Database& db, const LabelListKind& kind, const QString& operatorCode)
    : db_(db), kind_(kind), operator_(operatorCode), lines_(std::make_unique<db::RecordSet>(db))
{
}

LabelList::~LabelList() = default;

void LabelList::load()
{
    // The operator code is bound as a parameter and only the table name from the kind is spliced
    // into the text; reopening discards any unsaved lines.
    lines_->open(kind_.table, QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY XH").arg(kind_.table),
                 {operator_});
}

int LabelList::appendLine()
{
    const int row = lines_->appendRow();
    lines_->setValue(row, u"ID", operator_);
    // Numbers can repeat until a save: with lines XH 1 and 2, deleting row 0 leaves XH 2 at row 0,
    // and the next append is row 1 with XH 2 again.
    lines_->setValue(row, u"XH", row + 1);  // provisional: the save numbers the lines
    return row;
}

void LabelList::deleteLine(int row)
{
    // Out-of-range rows, including -1 for no current row, are ignored.
    if (row >= 0 && row < lines_->rowCount())
        lines_->deleteRow(row);
}

long long LabelList::roundedCopies(const QVariant& total)
{
    // Example: a total of 2.5 gives 2 and 3.5 gives 4; the result can be 0 or negative, and only
    // lookup raises it to 1.
    return Decimal::fromVariant(total).rounded(0, Rounding::HalfEven).toLongLong();
}

void LabelList::setGoods(int row, const db::RecordSet& goods, int g)
{
    // The goods row is read by BM_SP names: BM and MC become SPBM and SPMC, and XH becomes TXH; SL
    // is left to the caller.
    lines_->setValue(row, u"SPBM", goods.value(g, u"BM"));
    lines_->setValue(row, u"SPMC", goods.value(g, u"MC"));
    lines_->setValue(row, u"TXH", goods.value(g, u"XH"));
    lines_->setValue(row, u"LSJ", goods.value(g, u"LSJ"));
    lines_->setValue(row, u"SJ1", goods.value(g, u"SJ1"));
    lines_->setValue(row, u"TXM", goods.value(g, u"TXM"));
}

bool LabelList::lookup(int row, const QString& text, const Chooser& choose)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    db::RecordSet matches(db_);
    // Matches the exact goods code, or any goods whose JP contains the text, ordered by category
    // then code; e.g. "ab" binds "ab" and "%ab%".
    matches.open(QStringLiteral("BM_SP"),
                 QStringLiteral("SELECT BM, MC, XH, LSJ, SJ1, TXM FROM BM_SP WHERE (BM = ? OR JP LIKE ?) "
                                "ORDER BY LB, BM"),
                 {t, QStringLiteral("%") + t + QStringLiteral("%")});
    if (matches.rowCount() == 0) {
        ui().message(QStringLiteral("编码不存在！"), Caption, MsgIcon::Warning);
        return false;
    }
    // A single match is taken without asking; with several, a missing chooser or an index outside
    // the matches (such as -1 on cancel) fills nothing.
    int chosen = 0;
    if (matches.rowCount() > 1) {
        chosen = choose ? choose(matches) : -1;
        if (chosen < 0 || chosen >= matches.rowCount())
            return false;
    }
    long long copies = 1;
    // For the barcode kind, copies are the goods' summed KCSL in KC_KCDTB, rounded and at least 1:
    // a total of 0.4 rounds to 0 and becomes 1.
    if (kind_.copiesFromStock) {
        const long long total = roundedCopies(
            db_.scalar(QStringLiteral("SELECT SUM(KCSL) FROM KC_KCDTB WHERE SPBM = ?"), {matches.value(chosen, u"BM")}));
        copies = total < 1 ? 1 : total;
    }
    // The target row is settled only after the choice, so a cancelled or failed look-up never
    // leaves an empty appended line.
    if (row < 0 || row >= lines_->rowCount())
        row = appendLine();
    setGoods(row, matches, chosen);
    lines_->setValue(row, u"SL", copies);
    return true;
}

void LabelList::editBarcode(int row, const QString& barcode)
{
    if (row < 0 || row >= lines_->rowCount())
        return;
    // The previous barcode is read before the line is overwritten below, so the comparison sees
    // the old value.
    const QString before = lines_->text(row, u"TXM");
    const QString code = lines_->text(row, u"SPBM").trimmed();
    // BM_SP changes at once, outside save and its transaction, and only when the line has a goods
    // code; the line itself takes the new value even when it is empty.
    if (!barcode.trimmed().isEmpty() && barcode != before && !code.isEmpty())
        db_.execute(QStringLiteral("UPDATE BM_SP SET TXM = ? WHERE BM = ?"), {barcode, code});
    lines_->setValue(row, u"TXM", barcode);
}

QString LabelList::categoryCondition(const QString& category, const QString& column, QVariantList& params) const
{
    // An empty category or "%" gives no WHERE and no parameters; otherwise the shared helper
    // builds the condition and adds its parameters to 'params'.
    if (category.isEmpty() || category == u"%")
        return {};
    return QStringLiteral(" WHERE ") + lanxu::categoryCondition(column, category, params);
}

// The query's columns: goods code, name, quantity (or none), model, LSJ, SJ1, barcode.
void LabelList::appendRows(const QString& sql, const QVariantList& params, const QString& qtyColumn)
{
    // Columns are taken by position, skipping position 2, the quantity, which is read by the name
    // 'qtyColumn'; an empty name gives one copy per line.
    QSqlQuery q = db_.exec(sql, params);
    struct Line {
        QVariantList values;
        long long copies;
    };
    // All rows are read before any line is appended, so no line is added while the query is still
    // being stepped.
    std::vector<Line> read;
    while (q.next()) {
        // E.g. a receipt line with SL 2.5 gives 2 copies; unlike lookup, a result of 0 or below is
        // kept, and printSet then prints that line no times.
        const long long copies = qtyColumn.isEmpty() ? 1 : roundedCopies(q.value(qtyColumn));
        read.push_back({{q.value(0), q.value(1), q.value(3), q.value(4), q.value(5), q.value(6)}, copies});
    }
    static const QStringList targets{"SPBM", "SPMC", "TXH", "LSJ", "SJ1", "TXM"};
    for (const Line& l : read) {
        const int row = appendLine();
        for (int i = 0; i < targets.size(); ++i)
            lines_->setValue(row, targets[i], l.values[i]);
        lines_->setValue(row, u"SL", l.copies);
    }
}

void LabelList::fillFromStock(const QString& category)
{
    QVariantList params;
    const QString where = categoryCondition(category, QStringLiteral("s.LB"), params);
    // The inner join lists only goods with at least one KC_KCDTB row, with stock summed over all
    // of that goods' rows.
    appendRows(QStringLiteral("SELECT s.BM, s.MC, k.SL, s.XH, s.LSJ, s.SJ1, s.TXM FROM BM_SP s "
                              "JOIN (SELECT SPBM, SUM(KCSL) AS SL FROM KC_KCDTB GROUP BY SPBM) k ON k.SPBM = s.BM") +
                   where + QStringLiteral(" ORDER BY s.LB, s.BM"),
               params, QStringLiteral("SL"));
}

void LabelList::fillFromReceipt(const QString& receiptId)
{
    // Receipt lines in their own line order; the prices come from the current goods record, and a
    // line whose goods no longer exists is dropped by the join.
    appendRows(QStringLiteral("SELECT r.SPBM, r.SPMC, r.SL, r.XH, b.LSJ, b.SJ1, r.TXM FROM RKD_MX r "
                              "JOIN BM_SP b ON b.BM = r.SPBM WHERE r.ID = ? ORDER BY r.DJXH"),
               {receiptId.trimmed()}, QStringLiteral("SL"));
}

void LabelList::fillFromGoods(const QString& category)
{
    QVariantList params;
    const QString where = categoryCondition(category, QStringLiteral("LB"), params);
    // NULL AS SL keeps the column layout appendRows expects; with no quantity column, each goods
    // gets one copy.
    appendRows(QStringLiteral("SELECT BM, MC, NULL AS SL, XH, LSJ, SJ1, TXM FROM BM_SP") + where +
                   QStringLiteral(" ORDER BY LB, BM"),
               params, {});
}

bool LabelList::save(bool announce)
{
    try {
        // The delete and every insert share one transaction; the commit is reached only when all
        // of them succeeded.
        db::Transaction tx(db_);
        db_.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kind_.table), {operator_});
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, XH, SPBM, SPMC, TXH, SL, LSJ, SJ1, TXM) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(kind_.table);
        // Lines are numbered by position, so XH becomes 1..n in the shown order, whatever numbers
        // they carried.
        for (int r = 0; r < lines_->rowCount(); ++r)
            db_.execute(insert, {operator_, r + 1, lines_->value(r, u"SPBM"), lines_->value(r, u"SPMC"),
                                 lines_->value(r, u"TXH"), lines_->value(r, u"SL"), lines_->value(r, u"LSJ"),
                                 lines_->value(r, u"SJ1"), lines_->value(r, u"TXM")});
        tx.commit();
    } catch (const db::DbError& e) {
        ui().message(QStringLiteral("保存失败！") + e.message(), Caption, MsgIcon::Warning);
        return false;
    }
    // Reloading happens only after success; on failure the pending lines stay exactly as they
    // were.
    load();
    if (announce)
        ui().message(QStringLiteral("保存成功！"), Caption);
    return true;
}

void LabelList::deleteAll()
{
    // The default answer is No, and any answer but Yes leaves both the saved and the shown list
    // untouched.
    if (ui().ask(QStringLiteral("您确信要删除全部商品吗?"), Caption, MsgIcon::Question, Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return;
    try {
        db::Transaction tx(db_);
        db_.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kind_.table), {operator_});
        tx.commit();
    } catch (const db::DbError& e) {
        ui().message(QStringLiteral("删除失败！") + e.message(), Caption, MsgIcon::Warning);
        return;
    }
    // The shown list is emptied by reloading, so unsaved lines disappear as well.
    load();
    ui().message(QStringLiteral("删除成功！"), Caption);
}

print::TableData LabelList::printSet() const
{
    print::TableData set(ListColumns);
    for (int r = 0; r < lines_->rowCount(); ++r) {
        // Example: SL 3 adds three identical rows; SL 0, a negative value or one that converts to
        // 0 adds none.
        const long long copies = Decimal::fromVariant(lines_->value(r, u"SL")).toLongLong();
        QVariantList values;
        for (const QString& c : ListColumns)
            values << lines_->value(r, c);
        for (long long i = 0; i < copies; ++i)
            set.addRow(values);
    }
    return set;
}

}  // namespace lanxu::reports
