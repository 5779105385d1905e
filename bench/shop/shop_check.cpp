#include "shop/shop_check.h"

#include "db/movement_ledger.h"
#include "db/schema.h"

#include <QSqlQuery>
#include <map>

namespace lanxu::shop {

namespace {

int scaleOf(QStringView table, QStringView column)
{
    const db::ColumnDef* def = db::findColumn(table, column);
    return def ? def->scale : 4;
}

Decimal number(const QVariant& v, int scale)
{
    return v.isNull() ? Decimal() : Decimal::fromVariant(v, scale);
}

// The values of one table's rows by key, as stored and as the documents give them.
struct Totals {
    struct Row {
        QString key;  // as first seen
        std::map<QString, Decimal> expected;
        std::map<QString, std::optional<Decimal>> stored;
        bool exists = false;
    };
    QString table;
    QStringList columns;
    std::map<QString, Row> rows;  // by folded key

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
        r.expected[column] += amount;
    }
    // Reads every stored row: the key columns joined by "/", then the value columns.
    void readStored(db::Database& db, const QStringList& keyColumns)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(keyColumns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), table));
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
                if (!r.exists) {
                    if (!expected.isZero())
                        out.push_back({table, r.key, column, std::nullopt, expected});
                    continue;
                }
                const std::optional<Decimal>& stored = r.stored.at(column);
                if (*stored != expected)
                    out.push_back({table, r.key, column, stored, expected});
            }
        }
    }
};

QString stockKey(const QString& warehouse, const QString& goods, const QString& batch)
{
    return warehouse + QLatin1Char('/') + goods + QLatin1Char('/') + (batch.isEmpty() ? QStringLiteral(" ") : batch);
}

// Adds sign x SL of every goods line of the approved documents to the stock rows.
void addStockLines(db::Database& db, Totals& stock, const QString& header, const QString& lines, int sign)
{
    const bool sales = header == QLatin1String("XSD_ZB");
    QSqlQuery q = db.exec(QStringLiteral("SELECT z.CKBM, x.SPBM, x.SCPH, x.SL, %1 FROM %2 x JOIN %3 z ON z.ID = x.ID "
                                         "WHERE z.SH = 'T'")
                              .arg(sales ? QStringLiteral("z.MS") : QStringLiteral("NULL"), lines, header));
    const int scale = scaleOf(lines, u"SL");
    while (q.next()) {
        const QString goods = q.value(1).toString();
        if (goods.isEmpty())
            continue;
        // A deposit keeps the quantity in stock (held for the member).
        if (sales && q.value(4).toInt() == 2)
            continue;
        stock.add(stockKey(q.value(0).toString(), goods, q.value(2).toString()), QStringLiteral("KCSL"),
                  number(q.value(3), scale) * sign);
    }
}

// Adds sign x the header amounts of the approved documents to their parties.
void addPartyTotals(db::Database& db, Totals& parties, const QString& header, const QString& partyColumn,
                    const std::vector<std::pair<QString, QString>>& columns, int sign)
{
    QStringList select;
    for (const auto& [documentColumn, partyTotal] : columns)
        select << documentColumn;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE SH = 'T'")
                              .arg(partyColumn, select.join(QStringLiteral(", ")), header));
    while (q.next()) {
        const QString party = q.value(0).toString();
        for (int c = 0; c < int(columns.size()); ++c) {
            const auto& [documentColumn, partyTotal] = columns[c];
            Decimal amount = number(q.value(c + 1), scaleOf(header, documentColumn));
            // A member earns or gives back whole points per document.
            if (documentColumn == QLatin1String("JF"))
                amount = amount.rounded(0, Rounding::TowardZero);
            parties.add(party, partyTotal, amount * sign);
        }
    }
}

}  // namespace

std::vector<Difference> checkShop(db::Database& db)
{
    db::Transaction tx(db, db::Transaction::ReadOnly);

    Totals stock{QStringLiteral("KC_KCDTB"), {QStringLiteral("KCSL")}, {}};
    stock.readStored(db, {QStringLiteral("CKBM"), QStringLiteral("SPBM"), QStringLiteral("SCPH")});
    addStockLines(db, stock, QStringLiteral("RKD_ZB"), QStringLiteral("RKD_MX"), +1);
    addStockLines(db, stock, QStringLiteral("THD_ZB"), QStringLiteral("THD_MX"), -1);
    addStockLines(db, stock, QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX"), -1);
    addStockLines(db, stock, QStringLiteral("XTD_ZB"), QStringLiteral("XTD_MX"), +1);

    Totals members{QStringLiteral("BM_KH"), {QStringLiteral("LJXF"), QStringLiteral("ZHQK"), QStringLiteral("ZJF")}, {}};
    members.readStored(db, {QStringLiteral("BM")});
    const std::vector<std::pair<QString, QString>> memberColumns{
        {QStringLiteral("ZJE"), QStringLiteral("LJXF")},
        {QStringLiteral("QK"), QStringLiteral("ZHQK")},
        {QStringLiteral("JF"), QStringLiteral("ZJF")}};
    addPartyTotals(db, members, QStringLiteral("XSD_ZB"), QStringLiteral("KHBM"), memberColumns, +1);
    addPartyTotals(db, members, QStringLiteral("XTD_ZB"), QStringLiteral("KHBM"), memberColumns, -1);

    Totals suppliers{QStringLiteral("BM_GHS"), {QStringLiteral("LJJE"), QStringLiteral("ZHQK")}, {}};
    suppliers.readStored(db, {QStringLiteral("BM")});
    const std::vector<std::pair<QString, QString>> supplierColumns{
        {QStringLiteral("ZJE"), QStringLiteral("LJJE")}, {QStringLiteral("QK"), QStringLiteral("ZHQK")}};
    addPartyTotals(db, suppliers, QStringLiteral("RKD_ZB"), QStringLiteral("GHSBM"), supplierColumns, +1);
    addPartyTotals(db, suppliers, QStringLiteral("THD_ZB"), QStringLiteral("GHSBM"), supplierColumns, -1);
    const std::vector<db::LedgerDifference> ledger = db::movementLedgerDifferences(db);
    const std::vector<db::LedgerTotalsDifference> totals = db::ledgerTotalsDifferences(db);
    tx.commit();

    std::vector<Difference> out;
    stock.collect(out);
    members.collect(out);
    suppliers.collect(out);
    // The movement ledger: a document's rows missing, extra or moved to another day or quantity,
    // else counted as another move or on another day number.
    for (const db::LedgerDifference& d : ledger) {
        const QString key = QStringList{d.kind, d.id, d.warehouse, d.goods, d.date}.join(QLatin1Char('/'));
        auto code = [](int value) { return value >= 0 ? std::optional<Decimal>(Decimal(value)) : std::nullopt; };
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
