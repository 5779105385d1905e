#include "db/movement_ledger.h"

#include "db/schema.h"

#include <QSet>
#include <optional>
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

// The rows of every approved document of the source's kind, or (taken) of those a catch-up took.
QString rowsOf(const LedgerSource& s, Dialect dialect, bool taken = false)
{
    const QString header = QLatin1String(s.kind) + QStringLiteral("_ZB");
    const QString lines = QLatin1String(s.kind) + QStringLiteral("_MX");
    const QString mode = findColumn(header, u"MS") ? QStringLiteral("z.MS") : QStringLiteral("CAST(NULL AS INTEGER)");
    // The taken documents are read from the queue outwards (CROSS JOIN keeps SQLite's order).
    const QString from = taken ? QStringLiteral("%1 q CROSS JOIN %2 z JOIN %3 m ON m.ID = z.ID "
                                                "WHERE q.DJLX = '%4' AND q.ZT = 1 AND z.ID = q.ID AND ")
                                     .arg(LedgerQueueTable, header, lines, QLatin1String(s.kind))
                               : QStringLiteral("%1 z JOIN %2 m ON m.ID = z.ID WHERE ").arg(header, lines);
    // Lines without goods move nothing; an empty batch is the stock rows' " ".
    const QString inner =
        QStringLiteral("SELECT '%1' AS DJLX, m.ID, ROW_NUMBER() OVER (PARTITION BY m.ID ORDER BY m.DJXH, m.SPBM) AS rn, "
                       "m.DJXH, z.RQ, %2 AS CKBM, m.SPBM, "
                       "CASE WHEN m.SCPH IS NULL OR m.SCPH = '' THEN ' ' ELSE m.SCPH END AS SCPH, "
                       "%3 AS MS, %4 AS KCSL, %5 AS SL, %6 AS JE, %7 AS ML, %9 AS YDLX, %10 AS RQBM "
                       "FROM %8z.SH = 'T' AND m.SPBM IS NOT NULL AND m.SPBM <> ''")
            .arg(QLatin1String(s.kind), QLatin1String(s.warehouse), mode, QLatin1String(s.quantity),
                 lineColumn(lines, "SL"), lineColumn(lines, "JE"), lineColumn(lines, "ML"), from)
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

// "ABS(SUM(...)) > 0.00005 OR ..." for KCSL, SL, JE and ML, each given to 'signedValue' as %1: a
// group whose signed values do not add up to nothing.
QString valuesDiffer(const QString& signedValue)
{
    QStringList out;
    for (const char* column : {"KCSL", "SL", "JE", "ML"})
        out << QStringLiteral("ABS(SUM(%1)) > 0.00005").arg(signedValue.arg(QLatin1String(column)));
    return out.join(QStringLiteral(" OR "));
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

QString ledgerIndexName()
{
    const QStringList& columns = findTable(MovementLedgerTable)->indexes.front();
    return QStringLiteral("IX_%1_%2").arg(MovementLedgerTable, columns.join(QLatin1Char('_')));
}

QString ledgerThrough(Dialect dialect, const QString& alias)
{
    if (dialect == Dialect::PostgreSQL)
        return MovementLedgerTable + QLatin1Char(' ') + alias;
    return QStringLiteral("%1 %2 INDEXED BY %3").arg(MovementLedgerTable, alias, ledgerIndexName());
}

QStringList ledgerRowsFromDocuments(Dialect dialect)
{
    QStringList out;
    for (const LedgerSource& s : sources())
        out << rowsOf(s, dialect);
    return out;
}

bool feedsMovementLedger(QStringView table)
{
    for (const LedgerSource& s : sources())
        for (const char* suffix : {"_ZB", "_MX"})
            if (table.compare(QLatin1String(s.kind) + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void rebuildMovementLedger(Database& db)
{
    // The queue is emptied first: what the documents hold now is read after it, so an entry goes
    // only when its change is read. A document another workstation queues meanwhile (on
    // PostgreSQL each statement below reads what is committed when it starts) stays queued for
    // the next catch-up. The entries are taken in key order, as a catch-up takes them.
    db.execute(db.isPostgres() ? QStringLiteral("DELETE FROM %1 WHERE (DJLX, ID) IN "
                                                "(SELECT DJLX, ID FROM %1 ORDER BY DJLX, ID FOR UPDATE)")
                                     .arg(LedgerQueueTable)
                               : QStringLiteral("DELETE FROM %1").arg(LedgerQueueTable));
    db.execute(QStringLiteral("DELETE FROM %1").arg(MovementLedgerTable));
    for (const QString& select : ledgerRowsFromDocuments(db.dialect()))
        db.execute(QStringLiteral("INSERT INTO %1 (%2) %3").arg(MovementLedgerTable, LedgerColumns, select));
    rebuildLedgerTotals(db);
}

namespace {

const QString TotalsKey = QStringLiteral("ND, CKBM, YDLX, SPBM");
const char* const TotalsSums[] = {"KCSL", "SL", "JE", "ML", "HS"};

// The totals of the rows of 'from' (a FROM item aliased l with the ledger's RQBM, CKBM, YDLX,
// SPBM, KCSL, SL, JE and ML) meeting 'where', each value times 'factor' (empty: 1): one row per
// year and every year, per warehouse and every warehouse. A row without a warehouse counts for
// every warehouse only.
QString totalsOf(const QString& from, const QString& where, const QString& factor = {})
{
    const QString times = factor.isEmpty() ? QString() : factor + QStringLiteral(" * ");
    QStringList parts;
    for (const char* year : {"0", "l.RQBM / 10000"})
        for (const bool perWarehouse : {false, true})
            parts << QStringLiteral("SELECT %1 AS ND, %2 AS CKBM, l.YDLX, l.SPBM, %3COALESCE(l.KCSL, 0) AS KCSL, "
                                    "%3COALESCE(l.SL, 0) AS SL, %3COALESCE(l.JE, 0) AS JE, %3COALESCE(l.ML, 0) AS ML, "
                                    "%3 1 AS HS FROM %4 WHERE %5 AND l.RQBM IS NOT NULL AND l.YDLX IS NOT NULL%6")
                         .arg(QLatin1String(year), perWarehouse ? QStringLiteral("l.CKBM") : QStringLiteral("''"),
                              times, from, where,
                              perWarehouse ? QStringLiteral(" AND l.CKBM IS NOT NULL AND l.CKBM <> ''") : QString());
    QStringList sums;
    for (const char* c : TotalsSums)
        sums << QStringLiteral("SUM(p.%1) AS %1").arg(QLatin1String(c));
    return QStringLiteral("SELECT p.ND, p.CKBM, p.YDLX, p.SPBM, %1 FROM (%2) p WHERE 1 = 1 "
                          "GROUP BY p.ND, p.CKBM, p.YDLX, p.SPBM")
        .arg(sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL ")));
}

// The ledger as the FROM item of totalsOf().
QString ledgerRows()
{
    return MovementLedgerTable + QStringLiteral(" l");
}

// Adds the totals that 'totals' gives (a totalsOf() statement) to the stored ones in one
// statement. Rows are taken in key order, so two workstations posting the same goods wait for
// each other instead of deadlocking; totals left without rows go.
void addTotals(Database& db, const QString& totals, const QVariantList& params)
{
    QStringList set;
    for (const char* c : TotalsSums)
        set << (QLatin1String(c) == QLatin1String("HS")
                    ? QStringLiteral("HS = %1.HS + excluded.HS").arg(LedgerTotalsTable)
                    : QStringLiteral("%2 = ROUND(%1.%2 + excluded.%2, 4)").arg(LedgerTotalsTable, QLatin1String(c)));
    std::vector<QVariantList> emptied;
    for (QSqlQuery q = db.exec(QStringLiteral("INSERT INTO %1 (%2, KCSL, SL, JE, ML, HS) %3 ORDER BY 1, 2, 3, 4 "
                                              "ON CONFLICT (%2) DO UPDATE SET %4 RETURNING %2, HS")
                                   .arg(LedgerTotalsTable, TotalsKey, totals, set.join(QStringLiteral(", "))),
                               params);
         q.next();)
        if (q.value(4).toLongLong() == 0)
            emptied.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
    for (const QVariantList& key : emptied)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE ND = ? AND CKBM = ? AND YDLX = ? AND SPBM = ? AND HS = 0")
                       .arg(LedgerTotalsTable),
                   key);
}

// Adds (sign 1) or takes away (-1) the ledger rows of one document.
void postTotals(Database& db, QStringView kind, const QString& id, int sign)
{
    QVariantList params;
    for (int i = 0; i < 4; ++i)
        params << kind.toString() << id;
    addTotals(db, totalsOf(ledgerRows(), QStringLiteral("l.DJLX = ? AND l.ID = ?"), sign < 0 ? QStringLiteral("-1") : QString()),
              params);
}

// The ledger kinds, each once, in the order of the sources.
QStringList ledgerKinds()
{
    QStringList kinds;
    for (const LedgerSource& s : sources())
        if (!kinds.contains(QLatin1String(s.kind)))
            kinds << QLatin1String(s.kind);
    return kinds;
}

// The rows one catch-up reads: a temporary table of the connection, emptied before its
// transaction ends (on PostgreSQL its space is given back at the commit).
const QString CatchUpRowsTable = QStringLiteral("KC_JXCLS");

// Takes the documents of 'kinds' that the current transaction marked in the queue (ZT = 1) anew
// from the stored documents. Their new rows (N = 1) and their rows in the ledger (N = -1) are
// read in one statement, so the totals and the ledger are moved from one reading: the totals by
// the new rows less the old ones in one statement (so the keys are taken in one order), then
// the old rows go and the new ones are written.
void takeQueuedDocuments(Database& db, const QStringList& kinds)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1%4 AS SELECT %2, 1 AS N FROM %3 WHERE 1 = 0")
                   .arg(CatchUpRowsTable, LedgerColumns, MovementLedgerTable,
                        db.isPostgres() ? QStringLiteral(" ON COMMIT DELETE ROWS") : QString()));
    QStringList rows;
    for (const LedgerSource& s : sources())
        if (kinds.contains(QLatin1String(s.kind)))
            rows << QStringLiteral("SELECT %1, 1 FROM (%2) d").arg(LedgerColumns, rowsOf(s, db.dialect(), true));
    QStringList old;
    for (const QString& c : LedgerColumns.split(QStringLiteral(", ")))
        old << QStringLiteral("l.") + c;
    for (const QString& kind : kinds)
        rows << QStringLiteral("SELECT %1, -1 FROM %2 q CROSS JOIN %3 l "
                               "WHERE q.DJLX = '%4' AND q.ZT = 1 AND l.DJLX = q.DJLX AND l.ID = q.ID")
                    .arg(old.join(QStringLiteral(", ")), LedgerQueueTable, MovementLedgerTable, kind);
    db.execute(QStringLiteral("INSERT INTO %1 (%2, N) %3")
                   .arg(CatchUpRowsTable, LedgerColumns, rows.join(QStringLiteral(" UNION ALL "))));
    addTotals(db, totalsOf(CatchUpRowsTable + QStringLiteral(" l"), QStringLiteral("1 = 1"), QStringLiteral("l.N")), {});
    for (const QString& kind : kinds)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE DJLX = '%3' AND ID IN "
                                  "(SELECT q.ID FROM %2 q WHERE q.DJLX = '%3' AND q.ZT = 1)")
                       .arg(MovementLedgerTable, LedgerQueueTable, kind));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE N > 0")
                   .arg(MovementLedgerTable, LedgerColumns, CatchUpRowsTable));
    db.execute(QStringLiteral("DELETE FROM %1").arg(CatchUpRowsTable));
}

}  // namespace

void addToLedgerTotals(Database& db, QStringView kind, const QString& id)
{
    postTotals(db, kind, id, 1);
}

void removeFromLedgerTotals(Database& db, QStringView kind, const QString& id)
{
    postTotals(db, kind, id, -1);
}

void rebuildLedgerTotals(Database& db)
{
    db.execute(QStringLiteral("DELETE FROM %1").arg(LedgerTotalsTable));
    db.execute(QStringLiteral("INSERT INTO %1 (%2, KCSL, SL, JE, ML, HS) %3")
                   .arg(LedgerTotalsTable, TotalsKey, totalsOf(ledgerRows(), QStringLiteral("1 = 1"))));
}

std::vector<LedgerTotalsDifference> ledgerTotalsDifferences(Database& db)
{
    const QString sql =
        QStringLiteral("SELECT %1, SUM(CASE WHEN N > 0 THEN HS ELSE 0 END), SUM(CASE WHEN N < 0 THEN HS ELSE 0 END), "
                       "SUM(CASE WHEN N > 0 THEN KCSL ELSE 0 END), SUM(CASE WHEN N < 0 THEN KCSL ELSE 0 END) "
                       "FROM (SELECT %1, 1 AS N, KCSL, SL, JE, ML, HS FROM %2 "
                       "UNION ALL SELECT %1, -1, KCSL, SL, JE, ML, HS FROM (%3) e) d GROUP BY %1 "
                       "HAVING SUM(N * HS) <> 0 OR %4 ORDER BY %1")
            .arg(TotalsKey, LedgerTotalsTable, totalsOf(ledgerRows(), QStringLiteral("1 = 1")),
                 valuesDiffer(QStringLiteral("N * %1")));
    const int scale = findColumn(LedgerTotalsTable, u"KCSL")->scale;
    std::vector<LedgerTotalsDifference> out;
    for (QSqlQuery q = db.exec(sql); q.next();)
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                       q.value(4).toInt(), q.value(5).toInt(), Decimal::fromVariant(q.value(6), scale),
                       Decimal::fromVariant(q.value(7), scale)});
    return out;
}

LedgerSpan ledgerSpan(const QDate& from, const QDate& until)
{
    auto startsYear = [](const QDate& d) { return d.month() == 1 && d.day() == 1; };
    LedgerSpan s;
    s.from = ledgerDay(from);
    s.until = ledgerDay(until);
    s.firstYear = startsYear(from) ? from.year() : from.year() + 1;
    s.untilYear = until.year();
    s.headEnd = ledgerDay(QDate(s.firstYear, 1, 1));
    if (!startsYear(until) && until.year() >= s.firstYear) {
        s.partialYear = until.year();
        s.tailFrom = ledgerDay(QDate(until.year(), 1, 1));
        s.tailEnd = ledgerDay(QDate(until.year() + 1, 1, 1));
    }
    return s;
}

void fillLedgerMoves(Database& db)
{
    QString cases;
    for (const QString& kind : {QStringLiteral("XSD"), QStringLiteral("RKD"), QStringLiteral("XTD"), QStringLiteral("THD"),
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
    const QString kind = ledgerKind(headerTable);
    if (!ledgerKinds().contains(kind))
        return;  // a document of no stock move (the points redemption)
    Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO %1 (DJLX, ID, ZT) VALUES (?, ?, 1) ON CONFLICT (DJLX, ID) DO UPDATE SET ZT = 1")
                   .arg(LedgerQueueTable),
               {kind, id});
    takeQueuedDocuments(db, {kind});
    db.execute(QStringLiteral("DELETE FROM %1 WHERE ZT = 1").arg(LedgerQueueTable));
    tx.commit();
}

namespace {

// "OLD.c IS NOT NEW.c OR ..." over the columns of 'table' among 'columns'.
QString anyChanged(const QString& table, std::initializer_list<const char*> columns, Dialect dialect)
{
    QStringList out;
    for (const char* c : columns)
        if (findColumn(table, QString::fromLatin1(c)))
            out << QStringLiteral("OLD.%1 %2 NEW.%1")
                       .arg(QLatin1String(c), dialect == Dialect::PostgreSQL ? QStringLiteral("IS DISTINCT FROM")
                                                                             : QStringLiteral("IS NOT"));
    return out.join(QStringLiteral(" OR "));
}

}  // namespace

QStringList ledgerQueueTriggers(Dialect dialect)
{
    const bool pg = dialect == Dialect::PostgreSQL;
    QStringList out;
    for (const QString& kind : ledgerKinds()) {
        const QString header = kind + QStringLiteral("_ZB"), lines = kind + QStringLiteral("_MX");
        // What the ledger rows read of the header and of the lines.
        const QString headerChanged = anyChanged(header, {"ID", "SH", "RQ", "CKBM", "DRCKBM", "MS"}, dialect);
        const QString lineChanged = anyChanged(lines, {"ID", "DJXH", "SPBM", "SCPH", "SL", "YKSL", "JE", "ML"}, dialect);
        // On PostgreSQL a document already queued has its entry updated, not left alone: the
        // writer then holds the entry until it ends, so a catch-up marking it waits and reads the
        // change, and a catch-up that marked it first makes the writer wait and queue it anew.
        // (SQLite writes one transaction at a time.)
        const QString insert = pg ? QStringLiteral("INSERT INTO %1 (DJLX, ID) %2 ON CONFLICT (DJLX, ID) DO UPDATE SET ZT = NULL;")
                                  : QStringLiteral("INSERT OR IGNORE INTO %1 (DJLX, ID) %2;");
        // The document of a header row, and the approved document of a line row.
        auto document = [&](const char* row) {
            return insert.arg(LedgerQueueTable, QStringLiteral("VALUES ('%1', %2.ID)").arg(kind, QLatin1String(row)));
        };
        // On PostgreSQL an approval being written locks its header for update (the posting before
        // it changes the header, the header's trigger otherwise); a line takes the key share of its
        // header, which an update of other columns leaves alone, until its transaction ends. A
        // line that finds the header locked for an approval queues its document whatever its
        // approval shows, without waiting: the approval reads the lines once they are committed,
        // or the queue takes them after it. No line waits for its header, so two writers of one
        // document wait for each other's rows only, never in a circle.
        auto approvedDocument = [&](const char* row) {
            const QString approved = insert.arg(
                LedgerQueueTable,
                QStringLiteral("SELECT '%1', z.ID FROM %2 z WHERE z.ID = %3.ID AND z.SH = 'T'").arg(kind, header, QLatin1String(row)));
            if (!pg)
                return approved;
            return QStringLiteral("PERFORM 1 FROM %1 z WHERE z.ID = %2.ID FOR KEY SHARE SKIP LOCKED; "
                                  "IF FOUND THEN %3 ELSIF EXISTS (SELECT 1 FROM %1 z WHERE z.ID = %2.ID) THEN %4 END IF;")
                .arg(header, QLatin1String(row), approved, document(row));
        };
        // The header's trigger locks the header of a document being approved for update: it waits
        // for the lines being written.
        const QString approving =
            QStringLiteral("IF TG_OP = 'UPDATE' THEN IF NEW.SH = 'T' AND OLD.SH IS DISTINCT FROM 'T' THEN "
                           "PERFORM 1 FROM %1 z WHERE z.ID = NEW.ID FOR UPDATE; END IF; END IF; ")
                .arg(header);
        struct Trigger {
            QString table;
            const char* event;
            QString when;  // empty: always
            QString body;  // SQLite
        };
        const std::vector<Trigger> triggers = {
            {header, "INSERT", QStringLiteral("NEW.SH = 'T'"), document("NEW")},
            {header, "UPDATE", QStringLiteral("(OLD.SH = 'T' OR NEW.SH = 'T') AND (%1)").arg(headerChanged),
             document("OLD") + QLatin1Char(' ') + document("NEW")},
            {header, "DELETE", QStringLiteral("OLD.SH = 'T'"), document("OLD")},
            {lines, "INSERT", {}, approvedDocument("NEW")},
            {lines, "UPDATE", lineChanged, approvedDocument("OLD") + QLatin1Char(' ') + approvedDocument("NEW")},
            {lines, "DELETE", {}, approvedDocument("OLD")},
        };
        if (pg) {
            // One function per table serves its three triggers.
            for (const QString& table : {header, lines}) {
                auto row = [&](const char* name) { return table == header ? document(name) : approvedDocument(name); };
                out << QStringLiteral("CREATE OR REPLACE FUNCTION %1_%2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                      "%5IF TG_OP <> 'INSERT' THEN %3 END IF; IF TG_OP <> 'DELETE' THEN %4 END IF; "
                                      "RETURN NULL; END $$")
                           .arg(LedgerQueueTable, table, row("OLD"), row("NEW"), table == header ? approving : QString());
            }
        }
        for (const Trigger& t : triggers) {
            const QString name = QStringLiteral("%1_%2_%3").arg(LedgerQueueTable, t.table, QLatin1String(t.event).left(1));
            const QString when = t.when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(t.when);
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(name, pg ? QStringLiteral(" ON ") + t.table : QString());
            out << (pg ? QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION %5_%3()")
                             .arg(name, QLatin1String(t.event), t.table, when, LedgerQueueTable)
                       : QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3%4 BEGIN %5 END")
                             .arg(name, QLatin1String(t.event), t.table, when, t.body));
        }
    }
    return out;
}

namespace {

// What the operator calls the documents of a ledger kind.
QString ledgerKindName(const QString& kind)
{
    static const std::vector<std::pair<const char*, const char*>> names = {
        {"RKD", "采购入库单"}, {"THD", "采购退货单"}, {"XSD", "销售出库单"},
        {"XTD", "销售退货单"}, {"PDD", "盘点单"},     {"DBD", "调拨单"},
    };
    for (const auto& [code, name] : names)
        if (kind == QLatin1String(code))
            return QString::fromUtf8(name);
    return kind;
}

// PostgreSQL: the kinds of the queued documents whose entries another transaction holds (a
// writer still changing them), in the queue's order.
QStringList heldKinds(Database& db)
{
    Transaction tx(db);
    QSet<QString> free;
    for (QSqlQuery q = db.exec(QStringLiteral("SELECT DJLX, ID FROM %1 FOR UPDATE SKIP LOCKED").arg(LedgerQueueTable));
         q.next();)
        free.insert(q.value(0).toString() + QLatin1Char('\n') + q.value(1).toString());
    QStringList kinds;
    for (QSqlQuery q = db.exec(QStringLiteral("SELECT DJLX, ID FROM %1 ORDER BY DJLX, ID").arg(LedgerQueueTable));
         q.next();) {
        const QString kind = q.value(0).toString().toUpper();
        if (!free.contains(q.value(0).toString() + QLatin1Char('\n') + q.value(1).toString()) && !kinds.contains(kind))
            kinds << kind;
    }
    tx.rollback();
    return kinds;
}

// The catch-up's own failure text when it waited too long for another workstation.
DbError heldError(Database& db, const DbError& cause)
{
    if (!db.isPostgres())
        return cause;
    QStringList names;
    try {
        for (const QString& kind : heldKinds(db))
            names << ledgerKindName(kind);
    } catch (const DbError&) {
        // The first failure is what the operator reads.
    }
    const QString what = names.isEmpty() ? QStringLiteral("单据") : names.join(QStringLiteral("、"));
    return DbError(QStringLiteral("另一个工作站正在修改%1，进销存数据暂时无法更新（数据库服务器“%2”）。"
                                  "请等对方保存完毕后再试。")
                       .arg(what, db.place()),
                   cause.sql(), cause.nativeCode());
}

// A catch-up ended by a deadlock is taken anew from the start this many times in all.
constexpr int CatchUpTries = 5;

struct QueueEntry {
    QString kind, id;
};

// One pass of a catch-up in one transaction: marks the queued documents, takes them anew and
// takes them off the queue. With 'busy' (PostgreSQL outside a caller's transaction) it marks
// only the entries no other transaction holds and lists the others in 'busy', waiting for none
// of them; 'first', when given, is waited for alone before anything is marked. Without 'busy'
// it marks every entry in key order, waiting for each (a workstation taking them at the same
// time waits for each mark and then finds the document gone; SQLite writes one at a time).
// On PostgreSQL a writer still changing a queued document holds its entry (the queue's
// triggers update it), so what the catch-up reads after the mark includes the change; a writer
// coming after the mark waits for the catch-up and queues the document again.
int catchUpPass(Database& db, const std::optional<QueueEntry>& first, std::vector<QueueEntry>* busy)
{
    Transaction tx(db);
    if (first)
        db.execWaiting(QStringLiteral("SELECT 1 FROM %1 WHERE DJLX = ? AND ID = ? FOR UPDATE").arg(LedgerQueueTable),
                       {first->kind, first->id});
    QString take;
    if (!db.isPostgres())
        take = QStringLiteral("UPDATE %1 SET ZT = 1 RETURNING DJLX, ID, 1");
    else if (!busy)
        take = QStringLiteral("UPDATE %1 SET ZT = 1 WHERE (DJLX, ID) IN "
                              "(SELECT DJLX, ID FROM %1 ORDER BY DJLX, ID FOR UPDATE) RETURNING DJLX, ID, 1");
    else
        // Every entry of the statement's picture, marked when it was free.
        take = QStringLiteral("WITH f AS (SELECT DJLX, ID FROM %1 FOR UPDATE SKIP LOCKED), "
                              "t AS (UPDATE %1 q SET ZT = 1 FROM f WHERE q.DJLX = f.DJLX AND q.ID = f.ID "
                              "RETURNING q.DJLX, q.ID) "
                              "SELECT q.DJLX, q.ID, CASE WHEN t.ID IS NULL THEN 0 ELSE 1 END FROM %1 q "
                              "LEFT JOIN t ON t.DJLX = q.DJLX AND t.ID = q.ID ORDER BY q.DJLX, q.ID");
    QStringList kinds;
    int taken = 0;
    for (QSqlQuery q = db.exec(take.arg(LedgerQueueTable)); q.next();) {
        if (q.value(2).toInt() != 1) {
            busy->push_back({q.value(0).toString(), q.value(1).toString()});
            continue;
        }
        ++taken;
        // Only the triggers queue; a row of another kind is dropped with the others.
        const QString kind = q.value(0).toString().toUpper();
        if (!kinds.contains(kind) && ledgerKinds().contains(kind))
            kinds << kind;
    }
    if (!kinds.isEmpty())
        takeQueuedDocuments(db, kinds);
    if (taken > 0)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE ZT = 1").arg(LedgerQueueTable));
    tx.commit();
    return taken;
}

}  // namespace

void lockDocumentApproval(Database& db, QStringView headerTable, const QString& id)
{
    const QString kind = ledgerKind(headerTable);
    if (!db.isPostgres() || !ledgerKinds().contains(kind))
        return;
    db.exec(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ? FOR UPDATE").arg(kind + QStringLiteral("_ZB")), {id});
}

int catchUpMovementLedger(Database& db)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(LedgerQueueTable)).isValid())
        return 0;
    // Inside a caller's transaction a failure ends the caller's work: it goes on up as it is,
    // and nothing starts over in a transaction the server has ended.
    if (db.inTransaction())
        return catchUpPass(db, std::nullopt, nullptr);
    // The catch-up never holds one document while it waits for another: it takes what is free,
    // commits, then waits for one busy document alone and starts again; all its waits share one
    // bound.
    WaitBound bound(db);
    int taken = 0;
    int deadlocks = 0;
    std::optional<QueueEntry> waitFor;
    for (;;) {
        try {
            std::vector<QueueEntry> busy;
            taken += catchUpPass(db, waitFor, db.isPostgres() ? &busy : nullptr);
            if (busy.empty())
                return taken;
            waitFor = busy.front();
        } catch (const DbError& e) {
            if (e.isDeadlock() && ++deadlocks < CatchUpTries)
                continue;
            if (e.isLockTimeout())
                throw heldError(db, e);
            throw;
        }
    }
}

void ledgerDocumentPosted(Database& db, QStringView kind, const QString& id)
{
    db.execute(QStringLiteral("DELETE FROM %1 WHERE DJLX = ? AND ID = ?").arg(LedgerQueueTable), {kind.toString(), id});
}

std::vector<LedgerDifference> movementLedgerDifferences(Database& db)
{
    const QString keys = QStringLiteral("DJLX, ID, CKBM, SPBM, RQ, SCPH");
    QStringList parts;
    for (const QString& select : ledgerRowsFromDocuments(db.dialect()))
        parts << QStringLiteral("SELECT %1, 1 AS N, KCSL, SL, JE, ML, YDLX, COALESCE(RQBM, -1) AS RQBM FROM (%2) e")
                     .arg(keys, select);
    parts << QStringLiteral("SELECT %1, -1, -KCSL, -SL, -JE, -ML, COALESCE(YDLX, -1), COALESCE(RQBM, -1) FROM %2")
                 .arg(keys, MovementLedgerTable);
    const QString sql =
        QStringLiteral("SELECT %1, SUM(CASE WHEN N > 0 THEN 1 ELSE 0 END), SUM(CASE WHEN N < 0 THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN N > 0 THEN COALESCE(KCSL, 0) ELSE 0 END), "
                       "SUM(CASE WHEN N < 0 THEN -COALESCE(KCSL, 0) ELSE 0 END), "
                       "MAX(CASE WHEN N > 0 THEN YDLX END), MIN(CASE WHEN N < 0 THEN YDLX END), "
                       "MAX(CASE WHEN N < 0 THEN YDLX END), MAX(CASE WHEN N > 0 THEN RQBM END), "
                       "MIN(CASE WHEN N < 0 THEN RQBM END), MAX(CASE WHEN N < 0 THEN RQBM END) FROM (%2) d GROUP BY %1 "
                       "HAVING SUM(N) <> 0 OR %3 OR MIN(YDLX) <> MAX(YDLX) OR MIN(RQBM) <> MAX(RQBM) "
                       "ORDER BY %1")
            .arg(keys, parts.join(QStringLiteral(" UNION ALL ")), valuesDiffer(QStringLiteral("COALESCE(%1, 0)")));
    const int scale = findColumn(MovementLedgerTable, u"KCSL")->scale;
    std::vector<LedgerDifference> out;
    QSqlQuery q = db.exec(sql);
    auto move = [&q](int column) { return q.value(column).isNull() ? -1 : q.value(column).toInt(); };
    while (q.next()) {
        LedgerDifference d{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(5).toString(), q.value(4).toString(), q.value(6).toInt(), q.value(7).toInt(),
                           Decimal::fromVariant(q.value(8), scale), Decimal::fromVariant(q.value(9), scale)};
        d.documentMove = move(10);
        d.ledgerMove = move(11) != d.documentMove ? move(11) : move(12);
        d.documentDay = move(13);
        d.ledgerDay = move(14) != d.documentDay ? move(14) : move(15);
        out.push_back(d);
    }
    return out;
}

QString LedgerSpan::otherDays(const QString& alias)
{
    return QStringLiteral("(%1.RQBM >= ? AND %1.RQBM < ? OR %1.RQBM >= ? AND %1.RQBM < ?)").arg(alias);
}

QString wholeYearList(const LedgerSpan& span)
{
    QStringList years;
    for (int year = span.firstYear; year < span.untilYear; ++year)
        years << QString::number(year);
    return years.isEmpty() ? QStringLiteral("-1") : years.join(QStringLiteral(", "));
}

}  // namespace lanxu::db
