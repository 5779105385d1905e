/*
 * Recounts, from the approved documents alone, what each stock row, member and supplier should
 * hold, and reports every stored value that differs, followed by the movement ledger's own
 * differences. Each checked table gets a Totals. readStored loads its stored rows first. The
 * document queries then add expected amounts to the same rows, matched by case-folded key, and
 * collect turns each mismatch into a Difference. checkShop brings the movement ledger up to date
 * before it reads anything. All reading then happens inside one read-only transaction, and the
 * result is built only after that transaction is committed.
 */
#include "shop/shop_check.h"

#include "db/movement_ledger.h"
#include "db/schema.h"

#include <QSqlQuery>
#include <map>

namespace lanxu::shop {

namespace {

// Falls back to scale 4 when the schema has no definition for the column.
int scaleOf(QStringView table, QStringView column)
{
    const db::ColumnDef* def = db::findColumn(table, column);
    return def ? def->scale : 4;
}

// A NULL becomes a default Decimal, the same value collect uses for a column no document touched,
// so empty stored values and untouched columns compare alike.
Decimal number(const QVariant& v, int scale)
{
    return v.isNull() ? Decimal() : Decimal::fromVariant(v, scale);
}

// The values of one table's rows by key, as stored and as the documents give them.
struct Totals {
    // expected sums what the documents give per column. stored holds the database value of each
    // value column, but only for rows readStored found; exists marks those rows.
    struct Row {
        QString key;  // as first seen
        std::map<QString, Decimal> expected;
        std::map<QString, std::optional<Decimal>> stored;
        bool exists = false;
    };
    QString table;
    QStringList columns;
    std::map<QString, Row> rows;  // by folded key

    // Folding the key puts codes that differ only in case on one row, as the database compares
    // them. The first spelling seen is the one reported, and stored rows are read before any
    // document, so a stored row keeps its own spelling.
    Row& row(const QString& key)
    {
        Row& r = rows[key.toCaseFolded()];
        if (r.key.isEmpty())
            r.key = key;
        return r;
    }
    void add(const QString& key, const QString& column, const Decimal& amount)
    {
        Row& r = row(key);
        // operator[] starts a column at a default Decimal, so the first amount simply becomes the
        // sum.
        r.expected[column] += amount;
    }
    // Reads every stored row: the key columns joined by "/", then the value columns.
    void readStored(db::Database& db, const QStringList& keyColumns)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(keyColumns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), table));
        // The value columns follow the key columns in the result, hence the offset keys + c below.
        // The joined key must read exactly as stockKey builds it for a document line to land on
        // the same row.
        const int keys = int(keyColumns.size());
        while (q.next()) {
            QStringList parts;
            for (int i = 0; i < keys; ++i)
                parts << q.value(i).toString();
            Row& r = row(parts.join(QLatin1Char('/')));
            r.exists = true;
            for (int c = 0; c < columns.size(); ++c)
                r.stored[columns[c]] = number(q.value(keys + c), scaleOf(table, columns[c]));
        }
    }
    void collect(std::vector<Difference>& out) const
    {
        for (const auto& [folded, r] : rows) {
            for (const QString& column : columns) {
                const auto e = r.expected.find(column);
                const Decimal expected = e == r.expected.end() ? Decimal() : e->second;
                // A row that only documents name is reported with no stored value, and only when
                // its documents leave a non-zero amount.
                if (!r.exists) {
                    if (!expected.isZero())
                        out.push_back({table, r.key, column, std::nullopt, expected});
                    continue;
                }
                // readStored set every value column of an existing row, so at() finds the column
                // and the optional holds a value. A stored row no document touched is compared
                // against a default expected amount.
                const std::optional<Decimal>& stored = r.stored.at(column);
                if (*stored != expected)
                    out.push_back({table, r.key, column, stored, expected});
            }
        }
    }
};

QString stockKey(const QString& warehouse, const QString& goods, const QString& batch)
{
    // An empty batch is written as " ": warehouse 01, goods 010001 and no batch give "01/010001/
    // ".
    return warehouse + QLatin1Char('/') + goods + QLatin1Char('/') + (batch.isEmpty() ? QStringLiteral(" ") : batch);
}

// How the approved lines of each kind move stock: warehouse, goods, batch, then the quantity
// (KCSL) and the held quantity (JCSL) moved, from the header z and the line m.
const std::vector<std::pair<const char*, const char*>>& stockMoves()
{
    // Each pair holds a document kind, which names its tables kind_MX and kind_ZB, and the five
    // select expressions addStockMoves reads by position. DBD appears twice, so one transfer line
    // counts out of CKBM and into DRCKBM. For XSD, MS 2 moves KCSL by 0 and JCSL by +SL, MS 3
    // moves both by -SL, and any other mode moves only KCSL by -SL.
    static const std::vector<std::pair<const char*, const char*>> list = {
        {"RKD", "z.CKBM, m.SPBM, m.SCPH, m.SL, 0"},
        {"THD", "z.CKBM, m.SPBM, m.SCPH, -m.SL, 0"},
        // A deposit (MS 2) keeps the goods and holds them; the withdrawal (MS 3) takes both out.
        {"XSD", "z.CKBM, m.SPBM, m.SCPH, CASE WHEN z.MS = 2 THEN 0 ELSE -m.SL END, "
                "CASE WHEN z.MS = 2 THEN m.SL WHEN z.MS = 3 THEN -m.SL ELSE 0 END"},
        {"XTD", "z.CKBM, m.SPBM, m.SCPH, m.SL, 0"},
        {"PDD", "z.CKBM, m.SPBM, m.SCPH, m.YKSL, 0"},
        {"DBD", "z.CKBM, m.SPBM, m.SCPH, -m.SL, 0"},
        {"DBD", "z.DRCKBM, m.SPBM, m.SCPH, m.SL, 0"},
    };
    return list;
}

// Adds the stock moves of every approved goods line to the stock rows.
void addStockMoves(db::Database& db, Totals& stock)
{
    for (const auto& [kind, moves] : stockMoves()) {
        // Only lines whose header has SH = 'T' count.
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2_MX m JOIN %2_ZB z ON z.ID = m.ID WHERE z.SH = 'T'")
                                  .arg(QLatin1String(moves), QLatin1String(kind)));
        while (q.next()) {
            const QString goods = q.value(1).toString();
            // A line without a goods code moves no stock row.
            if (goods.isEmpty())
                continue;
            const QString key = stockKey(q.value(0).toString(), goods, q.value(2).toString());
            for (const auto& [index, column] : {std::pair{3, "KCSL"}, std::pair{4, "JCSL"}}) {
                const QString c = QLatin1String(column);
                // Every line adds to both columns; kinds other than XSD add 0 to JCSL.
                stock.add(key, c, number(q.value(index), scaleOf(u"KC_KCDTB", c)));
            }
        }
    }
}

// A party total a document moves: the value's column of the party row, its sign, and whether a
// document moves it by the value's whole part (points).
struct Into {
    const char* column;
    int sign;
    bool whole = false;
};

// Adds the values of each row of 'sql' (the party's code, then one value per entry of 'into')
// to the parties' totals.
void addToParties(db::Database& db, Totals& parties, const QString& sql, const std::vector<Into>& into)
{
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        const QString party = q.value(0).toString();
        for (std::size_t i = 0; i < into.size(); ++i) {
            const QString column = QLatin1String(into[i].column);
            Decimal amount = number(q.value(int(i) + 1), scaleOf(parties.table, column));
            // Truncation keeps the sign: 12.7 points add 12, and with sign -1 a return of 12.7
            // points takes off 12.
            if (into[i].whole)
                amount = amount.rounded(0, Rounding::TowardZero);
            parties.add(party, column, amount * into[i].sign);
        }
    }
}

}  // namespace

std::vector<Difference> checkShop(db::Database& db)
{
    // Runs before the transaction, so documents still queued are already in the ledger the
    // comparisons below read.
    db::catchUpMovementLedger(db);
    // Every read below, the two ledger comparisons included, shares this read-only transaction.
    db::Transaction tx(db, db::Transaction::ReadOnly);

    Totals stock{QStringLiteral("KC_KCDTB"), {QStringLiteral("KCSL"), QStringLiteral("JCSL")}, {}};
    stock.readStored(db, {QStringLiteral("CKBM"), QStringLiteral("SPBM"), QStringLiteral("SCPH")});
    addStockMoves(db, stock);

    Totals members{QStringLiteral("BM_KH"),
                   {QStringLiteral("LJXF"), QStringLiteral("ZHQK"), QStringLiteral("ZHYE"), QStringLiteral("ZJF"),
                    QStringLiteral("DXJF"), QStringLiteral("SYJF")},
                   {}};
    members.readStored(db, {QStringLiteral("BM")});
    // JF is selected twice so that its whole part goes to both ZJF and SYJF.
    addToParties(db, members, QStringLiteral("SELECT KHBM, ZJE, QK, SS_CZ, JF, JF FROM XSD_ZB WHERE SH = 'T'"),
                 {{"LJXF", 1}, {"ZHQK", 1}, {"ZHYE", -1}, {"ZJF", 1, true}, {"SYJF", 1, true}});
    addToParties(db, members, QStringLiteral("SELECT KHBM, ZJE, QK, JF, JF FROM XTD_ZB WHERE SH = 'T'"),
                 {{"LJXF", -1}, {"ZHQK", -1}, {"ZJF", -1, true}, {"SYJF", -1, true}});
    addToParties(db, members, QStringLiteral("SELECT KHBM, ZJE, ZSJF, ZSJF FROM CZD_ZB WHERE SH = 'T'"),
                 {{"ZHYE", 1}, {"ZJF", 1, true}, {"SYJF", 1, true}});
    addToParties(db, members, QStringLiteral("SELECT KHBM, CS FROM SKD_ZB WHERE SH = 'T'"), {{"ZHYE", -1}});
    // Redemption lines with a NULL or empty SPBM are left out. The rest raise DXJF and lower SYJF
    // by the same points, without truncation.
    addToParties(db, members,
                 QStringLiteral("SELECT z.KHBM, m.JF, m.JF FROM DJF_MX m JOIN DJF_ZB z ON z.ID = m.ID "
                                "WHERE z.SH = 'T' AND m.SPBM IS NOT NULL AND m.SPBM <> ''"),
                 {{"DXJF", 1}, {"SYJF", -1}});
    // Adjustments add new minus old, with NULL read as 0. They are added untruncated and without
    // any approval filter.
    addToParties(db, members,
                 QStringLiteral("SELECT KHBM, COALESCE(X_ZJF, 0) - COALESCE(ZJF, 0), COALESCE(X_DXJF, 0) - "
                                "COALESCE(DXJF, 0), COALESCE(X_SYJF, 0) - COALESCE(SYJF, 0) FROM JF_XG"),
                 {{"ZJF", 1}, {"DXJF", 1}, {"SYJF", 1}});

    Totals suppliers{QStringLiteral("BM_GHS"), {QStringLiteral("LJJE"), QStringLiteral("ZHQK")}, {}};
    suppliers.readStored(db, {QStringLiteral("BM")});
    addToParties(db, suppliers, QStringLiteral("SELECT GHSBM, ZJE, QK FROM RKD_ZB WHERE SH = 'T'"),
                 {{"LJJE", 1}, {"ZHQK", 1}});
    addToParties(db, suppliers, QStringLiteral("SELECT GHSBM, ZJE, QK FROM THD_ZB WHERE SH = 'T'"),
                 {{"LJJE", -1}, {"ZHQK", -1}});
    const std::vector<db::LedgerDifference> ledger = db::movementLedgerDifferences(db);
    const std::vector<db::LedgerTotalsDifference> totals = db::ledgerTotalsDifferences(db);
    // Everything the output needs is in memory by now, so the transaction ends before the
    // differences are built.
    tx.commit();

    std::vector<Difference> out;
    // Output order: stock, members, then suppliers, each in folded-key order, followed by the
    // ledger rows and then the ledger totals.
    stock.collect(out);
    members.collect(out);
    suppliers.collect(out);
    // The movement ledger: a document's rows missing, extra or moved to another day or quantity,
    // else counted as another move or on another day number.
    for (const db::LedgerDifference& d : ledger) {
        const QString key = QStringList{d.kind, d.id, d.warehouse, d.goods, d.date, d.batch}.join(QLatin1Char('/'));
        // A negative code marks a side without rows and is shown as missing.
        auto code = [](int value) { return value >= 0 ? std::optional<Decimal>(Decimal(value)) : std::nullopt; };
        // A differing move or day is blamed only when both sides have the same rows and quantity.
        // YDLX is checked before RQBM, and anything else is reported as KCSL. For example, 2 rows
        // of 5 units on each side with moves 1 and 2 give one YDLX difference.
        const bool sameRows =
            d.ledgerRows > 0 && d.documentRows == d.ledgerRows && d.ledgerQuantity == d.documentQuantity;
        if (sameRows && d.ledgerMove != d.documentMove)
            out.push_back({db::MovementLedgerTable, key, QStringLiteral("YDLX"), code(d.ledgerMove), d.documentMove});
        else if (sameRows && d.ledgerDay != d.documentDay)
            out.push_back({db::MovementLedgerTable, key, QStringLiteral("RQBM"), code(d.ledgerDay), d.documentDay});
        else
            out.push_back({db::MovementLedgerTable, key, QStringLiteral("KCSL"),
                           d.ledgerRows > 0 ? std::optional<Decimal>(d.ledgerQuantity) : std::nullopt,
                           d.documentQuantity});
    }
    // The ledger's totals: a row missing, extra, or summing another quantity or row count.
    for (const db::LedgerTotalsDifference& d : totals) {
        const QString key =
            QStringList{QString::number(d.year), d.warehouse, QString::number(d.move), d.goods}.join(QLatin1Char('/'));
        // When the quantities agree and stored rows exist, the row count HS is what differs.
        // Otherwise the quantity is reported, as missing when no stored row exists.
        if (d.storedQuantity == d.ledgerQuantity && d.storedRows > 0)
            out.push_back({db::LedgerTotalsTable, key, QStringLiteral("HS"), Decimal(d.storedRows), Decimal(d.ledgerRows)});
        else
            out.push_back({db::LedgerTotalsTable, key, QStringLiteral("KCSL"),
                           d.storedRows > 0 ? std::optional<Decimal>(d.storedQuantity) : std::nullopt,
                           d.ledgerQuantity});
    }
    return out;
}

QString differenceText(const Difference& d)
{
    return QStringLiteral("%1 %2 %3 %4 (documents: %5)")
        .arg(d.table, d.key, d.column, d.stored ? d.stored->normalized().toString() : QStringLiteral("missing"),
             d.expected.normalized().toString());
}

}  // namespace lanxu::shop
