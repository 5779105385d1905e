#include "db/movement_ledger.h"

#include "db/schema.h"

#include <QSqlQuery>

namespace lanxu::db {

namespace {

// How the approved lines of one kind move stock, as the posting kinds do.
struct LedgerSource {
    const char* kind;        // "RKD": tables RKD_ZB and RKD_MX
    const char* quantity;    // KCSL of a line
    const char* warehouse;   // CKBM of the stock row
    const char* moveNumber;  // XH from the line's place rn in the document
};

const std::vector<LedgerSource>& sources()
{
    static const std::vector<LedgerSource> list = {
        {"RKD", "COALESCE(m.SL, 0)", "z.CKBM", "rn"},
        {"THD", "-COALESCE(m.SL, 0)", "z.CKBM", "rn"},
        // A deposit keeps the goods in stock (held); the withdrawal takes them out.
        {"XSD", "CASE WHEN z.MS = 2 THEN 0 ELSE -COALESCE(m.SL, 0) END", "z.CKBM", "rn"},
        {"XTD", "COALESCE(m.SL, 0)", "z.CKBM", "rn"},
        {"PDD", "COALESCE(m.YKSL, 0)", "z.CKBM", "rn"},
        // A transfer line: out of the source, then into the destination.
        {"DBD", "-COALESCE(m.SL, 0)", "z.CKBM", "2 * rn - 1"},
        {"DBD", "COALESCE(m.SL, 0)", "z.DRCKBM", "2 * rn"},
    };
    return list;
}

QString lineColumn(const QString& lineTable, const char* column)
{
    return findColumn(lineTable, QString::fromLatin1(column)) ? QStringLiteral("m.") + QLatin1String(column)
                                                         : QStringLiteral("CAST(NULL AS NUMERIC)");
}

QString rowsOf(const LedgerSource& s, Dialect dialect)
{
    const QString header = QLatin1String(s.kind) + QStringLiteral("_ZB");
    const QString lines = QLatin1String(s.kind) + QStringLiteral("_MX");
    const QString mode = findColumn(header, u"MS") ? QStringLiteral("z.MS") : QStringLiteral("CAST(NULL AS INTEGER)");
    // Lines without goods move nothing; an empty batch is the stock rows' " ".
    const QString inner =
        QStringLiteral("SELECT '%1' AS DJLX, m.ID, ROW_NUMBER() OVER (PARTITION BY m.ID ORDER BY m.DJXH, m.SPBM) AS rn, "
                       "m.DJXH, z.RQ, %2 AS CKBM, m.SPBM, "
                       "CASE WHEN m.SCPH IS NULL OR m.SCPH = '' THEN ' ' ELSE m.SCPH END AS SCPH, "
                       "%3 AS MS, %4 AS KCSL, %5 AS SL, %6 AS JE, %7 AS ML, %10 AS YDLX, %11 AS RQBM "
                       "FROM %8 z JOIN %9 m ON m.ID = z.ID "
                       "WHERE z.SH = 'T' AND m.SPBM IS NOT NULL AND m.SPBM <> ''")
            .arg(QLatin1String(s.kind), QLatin1String(s.warehouse), mode, QLatin1String(s.quantity),
                 lineColumn(lines, "SL"), lineColumn(lines, "JE"), lineColumn(lines, "ML"), header, lines)
            .arg(ledgerMoveExpression(QString::fromLatin1(s.kind), mode, QLatin1String(s.quantity)),
                 ledgerDayExpression(dialect, QStringLiteral("z.RQ")));
    return QStringLiteral("SELECT DJLX, ID, %1 AS XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML, YDLX, RQBM "
                          "FROM (%2) d")
        .arg(QLatin1String(s.moveNumber), inner);
}

const QString LedgerColumns = QStringLiteral("DJLX, ID, XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML, YDLX, RQBM");

// YDLX of the kinds whose rows count the same whatever their mode.
const std::vector<std::pair<const char*, LedgerMove>>& fixedMoves()
{
    static const std::vector<std::pair<const char*, LedgerMove>> list = {
        {"RKD", LedgerMove::Receipt},        {"XTD", LedgerMove::SalesReturn}, {"THD", LedgerMove::PurchaseReturn},
        {"PDD", LedgerMove::Stocktaking},
    };
    return list;
}

QString code(LedgerMove move)
{
    return QString::number(int(move));
}

}  // namespace

QString ledgerKind(QStringView headerTable)
{
    const qsizetype cut = headerTable.indexOf(u'_');
    return (cut < 0 ? headerTable : headerTable.left(cut)).toString().toUpper();
}

QString ledgerMoveExpression(QStringView kind, const QString& mode, const QString& quantity)
{
    if (kind.compare(u"XSD", Qt::CaseInsensitive) == 0)
        return QStringLiteral("CASE WHEN %1 = 3 THEN %2 ELSE %3 END")
            .arg(mode, code(LedgerMove::Withdrawal), code(LedgerMove::Sale));
    if (kind.compare(u"DBD", Qt::CaseInsensitive) == 0)
        return QStringLiteral("CASE WHEN %1 < 0 THEN %2 ELSE %3 END")
            .arg(quantity, code(LedgerMove::TransferOut), code(LedgerMove::TransferIn));
    for (const auto& [fixed, move] : fixedMoves())
        if (kind.compare(QLatin1String(fixed), Qt::CaseInsensitive) == 0)
            return code(move);
    return code(LedgerMove::Other);
}

QString ledgerDayExpression(Dialect dialect, const QString& dateTime)
{
    return dialect == Dialect::PostgreSQL ? QStringLiteral("CAST(to_char(%1, 'YYYYMMDD') AS INTEGER)").arg(dateTime)
                                          : QStringLiteral("CAST(strftime('%Y%m%d', %1) AS INTEGER)").arg(dateTime);
}

int ledgerDay(const QDate& day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QString ledgerIndexName(LedgerIndex index)
{
    const QStringList& columns = findTable(MovementLedgerTable)->indexes.at(qsizetype(index));
    return QStringLiteral("IX_%1_%2").arg(MovementLedgerTable, columns.join(QLatin1Char('_')));
}

QString ledgerThrough(Dialect dialect, LedgerIndex index, const QString& alias)
{
    if (dialect == Dialect::PostgreSQL)
        return MovementLedgerTable + QLatin1Char(' ') + alias;
    return QStringLiteral("%1 %2 INDEXED BY %3").arg(MovementLedgerTable, alias, ledgerIndexName(index));
}

QStringList ledgerRowsFromDocuments(Dialect dialect)
{
    QStringList out;
    for (const LedgerSource& s : sources())
        out << rowsOf(s, dialect);
    return out;
}

void rebuildMovementLedger(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM %1").arg(MovementLedgerTable));
    for (const QString& select : ledgerRowsFromDocuments(db.dialect()))
        db.execute(QStringLiteral("INSERT INTO %1 (%2) %3").arg(MovementLedgerTable, LedgerColumns, select));
}

void fillLedgerMoves(Database& db)
{
    QString cases;
    for (const QString kind : {QStringLiteral("XSD"), QStringLiteral("RKD"), QStringLiteral("XTD"), QStringLiteral("THD"),
                               QStringLiteral("PDD"), QStringLiteral("DBD")})
        cases += QStringLiteral("WHEN DJLX = '%1' THEN %2 ")
                     .arg(kind, ledgerMoveExpression(kind, QStringLiteral("MS"), QStringLiteral("KCSL")));
    db.execute(QStringLiteral("UPDATE %1 SET YDLX = CASE %2ELSE %3 END")
                   .arg(MovementLedgerTable, cases, code(LedgerMove::Other)));
}

void fillLedgerDays(Database& db)
{
    db.execute(QStringLiteral("UPDATE %1 SET RQBM = %2")
                   .arg(MovementLedgerTable, ledgerDayExpression(db.dialect(), QStringLiteral("RQ"))));
}

void redateMovementLedger(Database& db, QStringView headerTable, const QString& id)
{
    const QString header = headerTable.toString();
    if (!findColumn(header, u"RQ"))
        throw std::invalid_argument("ledger: no date in " + header.toStdString());
    db.execute(QStringLiteral("UPDATE %1 SET RQ = (SELECT RQ FROM %2 WHERE ID = ?) WHERE DJLX = ? AND ID = ?")
                   .arg(MovementLedgerTable, header),
               {id, ledgerKind(header), id});
    db.execute(QStringLiteral("UPDATE %1 SET RQBM = %2 WHERE DJLX = ? AND ID = ?")
                   .arg(MovementLedgerTable, ledgerDayExpression(db.dialect(), QStringLiteral("RQ"))),
               {ledgerKind(header), id});
}

std::vector<LedgerDifference> movementLedgerDifferences(Database& db)
{
    const QString keys = QStringLiteral("DJLX, ID, CKBM, SPBM, RQ");
    QStringList parts;
    for (const QString& select : ledgerRowsFromDocuments(db.dialect()))
        parts << QStringLiteral("SELECT %1, 1 AS N, KCSL, SL, JE, ML, YDLX, COALESCE(RQBM, -1) AS RQBM FROM (%2) e")
                     .arg(keys, select);
    parts << QStringLiteral("SELECT %1, -1, -KCSL, -SL, -JE, -ML, COALESCE(YDLX, -1), COALESCE(RQBM, -1) FROM %2")
                 .arg(keys, MovementLedgerTable);
    auto differs = [](const char* column) {
        return QStringLiteral("ABS(SUM(COALESCE(%1, 0))) > 0.00005").arg(QLatin1String(column));
    };
    const QString sql =
        QStringLiteral("SELECT %1, SUM(CASE WHEN N > 0 THEN 1 ELSE 0 END), SUM(CASE WHEN N < 0 THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN N > 0 THEN COALESCE(KCSL, 0) ELSE 0 END), "
                       "SUM(CASE WHEN N < 0 THEN -COALESCE(KCSL, 0) ELSE 0 END), "
                       "MAX(CASE WHEN N > 0 THEN YDLX END), MIN(CASE WHEN N < 0 THEN YDLX END), "
                       "MAX(CASE WHEN N < 0 THEN YDLX END), MAX(CASE WHEN N > 0 THEN RQBM END), "
                       "MIN(CASE WHEN N < 0 THEN RQBM END), MAX(CASE WHEN N < 0 THEN RQBM END) FROM (%2) d GROUP BY %1 "
                       "HAVING SUM(N) <> 0 OR %3 OR %4 OR %5 OR %6 OR MIN(YDLX) <> MAX(YDLX) OR MIN(RQBM) <> MAX(RQBM) "
                       "ORDER BY %1")
            .arg(keys, parts.join(QStringLiteral(" UNION ALL ")), differs("KCSL"), differs("SL"), differs("JE"),
                 differs("ML"));
    const int scale = findColumn(MovementLedgerTable, u"KCSL")->scale;
    std::vector<LedgerDifference> out;
    QSqlQuery q = db.exec(sql);
    auto move = [&q](int column) { return q.value(column).isNull() ? -1 : q.value(column).toInt(); };
    while (q.next()) {
        LedgerDifference d{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toInt(), q.value(6).toInt(),
                           Decimal::fromVariant(q.value(7), scale), Decimal::fromVariant(q.value(8), scale)};
        d.documentMove = move(9);
        d.ledgerMove = move(10) != d.documentMove ? move(10) : move(11);
        d.documentDay = move(12);
        d.ledgerDay = move(13) != d.documentDay ? move(13) : move(14);
        out.push_back(d);
    }
    return out;
}

}  // namespace lanxu::db
