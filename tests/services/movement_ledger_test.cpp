#include "db/migrations.h"
#include "db/movement_ledger.h"
#include "services/stock_posting.h"
#include "support/backend_fixture.h"
#include "support/document_builder.h"
#include "support/other_workstation.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <future>
#include <optional>
#include <latch>
#include <mutex>
#include <thread>

// Texts in the failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

using namespace lanxu;
using lanxu::test::BackendTest;
using lanxu::test::Doc;

namespace {

const QDate Day(2024, 5, 6);

class MovementLedger : public test::LedgerTest {
protected:

    static QString num(const QVariant& v)
    {
        return v.isNull() ? QStringLiteral("-") : Decimal::fromVariant(v, 4).normalized().toString();
    }
    // "DJLX ID CKBM SPBM SCPH MS KCSL SL JE ML" of every ledger row in document and move order.
    QStringList ledger()
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT DJLX, ID, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML FROM KC_JXCMX "
                                "ORDER BY DJLX, ID, XH");
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), "[" + q.value(4).toString() + "]",
                               q.value(5).isNull() ? "-" : q.value(5).toString(), num(q.value(6)), num(q.value(7)),
                               num(q.value(8)), num(q.value(9))}
                       .join(' ');
        return out;
    }
    std::vector<db::LedgerDifference> differences() { return db::movementLedgerDifferences(db()); }
    // Every row 'select' gives in the ledger's columns, as text in key order.
    QStringList rowsOf(const QString& select)
    {
        const db::ColumnDef& date = *db::findColumn(u"KC_JXCMX", u"RQ");
        QStringList out;
        for (QSqlQuery q = db().exec(QString("SELECT DJLX, ID, XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML, "
                                             "YDLX, RQBM FROM (%1) r ORDER BY DJLX, ID, XH")
                                         .arg(select));
             q.next();) {
            QStringList row;
            for (int i = 0; i < 15; ++i) {
                const QVariant v = q.value(i);
                row << (v.isNull()           ? QString("-")
                        : i == 4             ? db::fromDatabase(date, v).toDateTime().toString(Qt::ISODate)
                        : i >= 9 && i <= 12 ? num(v)
                                             : "[" + v.toString() + "]");
            }
            out << row.join(' ');
        }
        return out;
    }
    // Two sales of G1, "S<n+1>" and "S<n+2>" (n counts on), approved in one statement: both queued.
    std::pair<QString, QString> twoQueuedSales(int& n)
    {
        const QString first = QString("S%1").arg(++n), second = QString("S%1").arg(++n);
        for (const QString& id : {first, second})
            test::insertDocument(db(), {"XSD", id, Day, {{"G1", "1", "10", "1"}}});
        db().execute("UPDATE XSD_ZB SET SH = 'T' WHERE ID IN (?, ?)", {first, second});
        return {first, second};
    }
    // Every column of every ledger row, and of the rows the approved documents stand for.
    QStringList ledgerRows() { return rowsOf("SELECT * FROM KC_JXCMX"); }
    QStringList documentRows() { return rowsOf(db::ledgerRowsFromDocuments(db().dialect()).join(" UNION ALL ")); }
    // "DJLX ID CKBM YDLX RQBM" of every ledger row in document and move order.
    QStringList moves()
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT DJLX, ID, CKBM, YDLX, RQBM FROM KC_JXCMX ORDER BY DJLX, ID, XH");
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).isNull() ? "-" : q.value(3).toString(),
                               q.value(4).isNull() ? "-" : q.value(4).toString()}
                       .join(' ');
        return out;
    }
    // Lower-case names of the ledger's indexes other than its key.
    QStringList ledgerIndexes()
    {
        QStringList out;
        QSqlQuery q = db().exec(GetParam() == test::Backend::PostgreSQL
                                    ? "SELECT indexname FROM pg_indexes WHERE tablename = 'kc_jxcmx' "
                                      "AND indexname LIKE 'ix%' ORDER BY 1"
                                    : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'KC_JXCMX' "
                                      "AND name LIKE 'IX%' ORDER BY 1");
        while (q.next())
            out << q.value(0).toString().toLower();
        return out;
    }
};

// One document of every kind, each row with its move code and day: a deposit counts as a sale,
// its withdrawal apart, a transfer out and in.
const std::vector<Doc> EveryKind = {
    {"RKD", "R1", Day, {{"G1", "10", "25"}, {"G2", "1", "3"}}},
    {"XSD", "S1", Day, {{"G1", "3", "30", "4", "6"}}},
    {"XSD", "D1", Day, {{"G1", "2", "20", "6", "7"}}, "01", {}, 2},
    {"XSD", "W1", Day, {{"G1", "2", "0", "-14", "7", "D1"}}, "01", {}, 3},
    {"XTD", "X1", Day, {{"G1", "1", "10", "1", "6"}}},
    {"THD", "T1", Day, {{"G2", "1", "3"}}},
    {"DBD", "B1", Day, {{"G1", "4", "10"}}, "01", "02"},
    {"PDD", "P1", Day, {{"G1", "2"}}},
};
const QStringList EveryKindMoves = {"DBD B1 01 7 20240506", "DBD B1 02 8 20240506", "PDD P1 01 6 20240506",
                                    "RKD R1 01 1 20240506", "RKD R1 01 1 20240506", "THD T1 01 5 20240506",
                                    "XSD D1 01 3 20240506", "XSD S1 01 3 20240506", "XSD W1 01 4 20240506",
                                    "XTD X1 01 2 20240506"};

TEST_P(MovementLedger, EachRowCarriesItsMoveFromThePostingAndFromTheRebuild)
{
    test::addApproved(db(), EveryKind);
    EXPECT_EQ(moves(), EveryKindMoves);
    EXPECT_TRUE(differences().empty());

    db::rebuildMovementLedger(db());
    EXPECT_EQ(moves(), EveryKindMoves);
}

// Databases of version 6 (the ledger without YDLX and RQBM, indexed by kind and mode), of
// version 7 (with YDLX, both transfer rows 7, indexed by goods, warehouse and date) and of
// version 8 (indexed by move, warehouse and day), none with the totals.
TEST_P(MovementLedger, TheMigrationFillsTheMovesDaysAndTotalsOfAnOlderLedgerAndSwapsItsIndexes)
{
    test::addApproved(db(), EveryKind);
    const QStringList current = ledgerIndexes();
    ASSERT_EQ(current, QStringList{"ix_kc_jxcmx_rqbm_ydlx_ckbm_spbm_kcsl_sl_je_ml"});
    const std::vector<std::pair<int, QStringList>> older = {
        {6,
         {"ALTER TABLE KC_JXCMX DROP COLUMN RQBM", "ALTER TABLE KC_JXCMX DROP COLUMN YDLX",
          "CREATE INDEX IX_KC_JXCMX_SPBM_RQ_DJLX_CKBM_MS_KCSL_SL_JE_ML ON KC_JXCMX (SPBM,RQ,DJLX,CKBM,MS,KCSL,SL,JE,ML)",
          "CREATE INDEX IX_KC_JXCMX_CKBM_SPBM_RQ_DJLX_MS_KCSL_SL_JE_ML ON KC_JXCMX (CKBM,SPBM,RQ,DJLX,MS,KCSL,SL,JE,ML)"}},
        {7,
         {"ALTER TABLE KC_JXCMX DROP COLUMN RQBM", "UPDATE KC_JXCMX SET YDLX = 7 WHERE DJLX = 'DBD'",
          "CREATE INDEX IX_KC_JXCMX_SPBM_RQ_YDLX_CKBM_KCSL_SL_JE_ML ON KC_JXCMX (SPBM,RQ,YDLX,CKBM,KCSL,SL,JE,ML)",
          "CREATE INDEX IX_KC_JXCMX_CKBM_SPBM_RQ_YDLX_KCSL_SL_JE_ML ON KC_JXCMX (CKBM,SPBM,RQ,YDLX,KCSL,SL,JE,ML)",
          "CREATE INDEX IX_KC_JXCMX_RQ_YDLX_CKBM_SPBM_SL_JE_ML ON KC_JXCMX (RQ,YDLX,CKBM,SPBM,SL,JE,ML)"}},
        {8,
         {"CREATE INDEX IX_KC_JXCMX_YDLX_SPBM_RQBM_KCSL_SL_JE_ML ON KC_JXCMX (YDLX,SPBM,RQBM,KCSL,SL,JE,ML)",
          "CREATE INDEX IX_KC_JXCMX_CKBM_YDLX_SPBM_RQBM_KCSL_SL_JE_ML ON KC_JXCMX (CKBM,YDLX,SPBM,RQBM,KCSL,SL,JE,ML)",
          "CREATE INDEX IX_KC_JXCMX_RQBM_YDLX_CKBM_SPBM_SL_JE_ML ON KC_JXCMX (RQBM,YDLX,CKBM,SPBM,SL,JE,ML)"}},
    };
    for (const auto& [version, shape] : older) {
        SCOPED_TRACE(version);
        for (const QString& index : ledgerIndexes())
            db().execScript({"DROP INDEX " + index});
        db().execScript({"DROP TABLE KC_JXCHZ"});
        db().execScript(shape);
        db().execScript({GetParam() == test::Backend::PostgreSQL
                             ? QString("UPDATE SCHEMA_VERSION SET version = %1").arg(version)
                             : QString("PRAGMA user_version = %1").arg(version)});
        db::migrate(db());
        EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());
        EXPECT_EQ(moves(), EveryKindMoves);
        EXPECT_TRUE(differences().empty());
        EXPECT_EQ(ledgerIndexes(), current);
        EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
        EXPECT_EQ(db().scalar("SELECT HS FROM KC_JXCHZ WHERE ND = 2024 AND CKBM = '02' AND YDLX = 8").toInt(), 1);
    }

    // Later postings write the column as well.
    test::postDoc(db(), EveryKind[1], PostingOperation::Cancel);
    test::postDoc(db(), EveryKind[1]);
    EXPECT_TRUE(differences().empty());
}

// A row counted as another move or on another day, or as none, is a difference; the rebuild
// mends it.
TEST_P(MovementLedger, DifferencesFindARowCountedAsAnotherMoveOrDay)
{
    test::addApproved(db(), {EveryKind[0], EveryKind[1], EveryKind[2], EveryKind[6]});
    db().execute("UPDATE KC_JXCMX SET YDLX = 4 WHERE ID = 'S1'");
    db().execute("UPDATE KC_JXCMX SET YDLX = NULL WHERE ID = 'R1' AND SPBM = 'G2'");
    db().execute("UPDATE KC_JXCMX SET YDLX = 7 WHERE ID = 'B1' AND CKBM = '02'");
    db().execute("UPDATE KC_JXCMX SET RQBM = 20240507 WHERE ID = 'D1'");
    QStringList found;
    for (const db::LedgerDifference& d : differences())
        found << QString("%1 %2 %3 %4 rows %5/%6 YDLX %7/%8 RQBM %9/%10")
                     .arg(d.kind, d.id, d.warehouse, d.goods)
                     .arg(d.documentRows)
                     .arg(d.ledgerRows)
                     .arg(d.documentMove)
                     .arg(d.ledgerMove)
                     .arg(d.documentDay)
                     .arg(d.ledgerDay);
    EXPECT_EQ(found, (QStringList{"DBD B1 02 G1 rows 1/1 YDLX 8/7 RQBM 20240506/20240506",
                                  "RKD R1 01 G2 rows 1/1 YDLX 1/-1 RQBM 20240506/20240506",
                                  "XSD D1 01 G1 rows 1/1 YDLX 3/3 RQBM 20240506/20240507",
                                  "XSD S1 01 G1 rows 1/1 YDLX 3/4 RQBM 20240506/20240506"}));
    db::rebuildMovementLedger(db());
    EXPECT_TRUE(differences().empty());
}

// A row moved to another batch is a difference of both batches.
TEST_P(MovementLedger, DifferencesNameTheBatchOfARow)
{
    test::addApproved(db(), {EveryKind[0]});
    db().execute("UPDATE KC_JXCMX SET SCPH = 'B9' WHERE ID = 'R1' AND SPBM = 'G1'");
    QStringList found;
    for (const db::LedgerDifference& d : differences())
        found << QString("%1 %2 [%3] rows %4/%5").arg(d.id, d.goods, d.batch).arg(d.documentRows).arg(d.ledgerRows);
    EXPECT_EQ(found, (QStringList{"R1 G1 [ ] rows 1/0", "R1 G1 [B9] rows 0/1"}));
    db::rebuildMovementLedger(db());
    EXPECT_TRUE(differences().empty());
}

// Every posted kind: the stock quantity moved, the line's own figures, and the sales mode.
TEST_P(MovementLedger, ApprovalWritesOneRowPerMoveAndCancellationRemovesTheDocumentsRows)
{
    const std::vector<Doc> docs = {
        {"RKD", "R1", Day, {{"G1", "10", "25"}, {"", "5", "5"}, {"G2", "1", "3"}}},
        {"XSD", "S1", Day, {{"G1", "3", "30", "4", "6"}}},
        {"XSD", "D1", Day, {{"G1", "2", "20", "6", "7"}}, "01", {}, 2},
        {"XSD", "W1", Day, {{"G1", "2", "0", "-14", "7", "D1"}}, "01", {}, 3},
        {"XTD", "X1", Day, {{"G1", "1", "10", "1", "6"}}},
        {"THD", "T1", Day, {{"G2", "1", "3"}}},
    };
    test::addApproved(db(), docs);

    EXPECT_EQ(ledger(), (QStringList{
                            "RKD R1 01 G1 [ ] - 10 10 25 -",
                            "RKD R1 01 G2 [ ] - 1 1 3 -",
                            "THD T1 01 G2 [ ] - -1 1 3 -",
                            "XSD D1 01 G1 [ ] 2 0 2 20 6",
                            "XSD S1 01 G1 [ ] 1 -3 3 30 4",
                            "XSD W1 01 G1 [ ] 3 -2 2 0 -14",
                            "XTD X1 01 G1 [ ] - 1 1 10 1",
                        }));
    EXPECT_TRUE(differences().empty());

    test::postDoc(db(), docs[3], PostingOperation::Cancel);
    test::postDoc(db(), docs[1], PostingOperation::Cancel);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE DJLX = 'XSD'").toInt(), 1) << "only the deposit";
    EXPECT_TRUE(differences().empty());

    // Approved again on another day: the rows come back with the new date.
    db().execute("UPDATE XSD_ZB SET RQ = ? WHERE ID = 'S1'", {QDate(2024, 6, 1)});
    test::postDoc(db(), docs[1]);
    EXPECT_EQ(db::fromDatabase(*db::findColumn(u"KC_JXCMX", u"RQ"),
                               db().scalar("SELECT RQ FROM KC_JXCMX WHERE ID = 'S1'"))
                  .toDate(),
              QDate(2024, 6, 1));
    EXPECT_TRUE(differences().empty());
}

TEST_P(MovementLedger, AFailedPostingLeavesTheLedgerAsItWas)
{
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "10", "25"}}}});
    // The withdrawal names a deposit that does not exist: the whole posting rolls back.
    test::insertDocument(db(), {"XSD", "W1", Day, {{"G1", "2", "0", "0", "0", "NONE"}}, "01", {}, 3});
    const PostingResult r =
        postDocument(db(), "001", *findPostingKind(u"XSD"), "W1", PostingOperation::Approve, PostingSettings{});
    EXPECT_FALSE(r.posted());
    EXPECT_EQ(ledger(), QStringList{"RKD R1 01 G1 [ ] - 10 10 25 -"});
}

// The migration's fill: approved documents of every goods kind, a transfer as two rows, a
// stocktaking by its gain or loss; unapproved documents and lines without goods stay out.
TEST_P(MovementLedger, TheMigrationFillsTheLedgerFromTheApprovedDocuments)
{
    const std::vector<Doc> docs = {
        {"RKD", "R1", Day, {{"G1", "10", "25"}, {"", "5", "5"}}},
        {"XSD", "S1", Day, {{"G1", "3", "30", "4"}}},
        {"XSD", "D1", Day, {{"G1", "2", "20", "6"}}, "01", {}, 2},
        {"DBD", "B1", Day, {{"G1", "4", "10"}}, "01", "02"},
        {"PDD", "P1", Day, {{"G1", "2"}, {"G2", "-5"}}},
    };
    for (const Doc& d : docs)
        test::insertDocument(db(), d);
    test::insertDocument(db(), {"RKD", "R2", Day, {{"G3", "7", "7"}}});  // stays unapproved
    for (const Doc& d : docs)
        db().execute(QString("UPDATE %1_ZB SET SH = 'T' WHERE ID = ?").arg(d.kind), {d.id});

    // As a database of version 3 was: without the ledger.
    db().execScript({"DROP TABLE KC_JXCMX", GetParam() == test::Backend::PostgreSQL
                                                ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 3")
                                                : QStringLiteral("PRAGMA user_version = 3")});
    db::migrate(db());
    EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());

    EXPECT_EQ(ledger(), (QStringList{
                            "DBD B1 01 G1 [ ] - -4 4 10 -",
                            "DBD B1 02 G1 [ ] - 4 4 10 -",
                            "PDD P1 01 G1 [ ] - 2 - - -",
                            "PDD P1 01 G2 [ ] - -5 - - -",
                            "RKD R1 01 G1 [ ] - 10 10 25 -",
                            "XSD D1 01 G1 [ ] 2 0 2 20 6",
                            "XSD S1 01 G1 [ ] 1 -3 3 30 4",
                        }));
    EXPECT_TRUE(differences().empty());

    // A cancellation through the service removes what the migration wrote.
    test::postDoc(db(), docs[1], PostingOperation::Cancel);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE ID = 'S1'").toInt(), 0);
    EXPECT_TRUE(differences().empty());
}

// The check finds a missing row, a changed quantity and a date that did not follow.
TEST_P(MovementLedger, DifferencesNameTheDocumentsWhoseRowsDoNotMatch)
{
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "10", "25"}}},
                             {"RKD", "R2", Day, {{"G1", "4", "8"}, {"G2", "1", "1"}}},
                             {"XSD", "S1", Day, {{"G1", "3", "30", "4"}}}});
    ASSERT_TRUE(differences().empty());

    db().execute("DELETE FROM KC_JXCMX WHERE ID = 'R1'");
    db().execute("UPDATE KC_JXCMX SET KCSL = -2 WHERE ID = 'S1'");
    db().execute("UPDATE RKD_ZB SET RQ = ? WHERE ID = 'R2'", {QDate(2024, 5, 7)});
    QStringList found;
    for (const db::LedgerDifference& d : differences())
        found << QString("%1 %2 %3 rows %4/%5 KCSL %6/%7")
                     .arg(d.kind, d.id, d.goods)
                     .arg(d.documentRows)
                     .arg(d.ledgerRows)
                     .arg(d.documentQuantity.normalized().toString(), d.ledgerQuantity.normalized().toString());
    EXPECT_EQ(found, (QStringList{"RKD R1 G1 rows 1/0 KCSL 10/0", "RKD R2 G1 rows 0/1 KCSL 0/4",
                                  "RKD R2 G1 rows 1/0 KCSL 4/0", "RKD R2 G2 rows 0/1 KCSL 0/1",
                                  "RKD R2 G2 rows 1/0 KCSL 1/0", "XSD S1 G1 rows 1/1 KCSL -3/-2"}));

    // The save of an approved document's date moves its rows with it; a rebuild mends the rest.
    db::redateMovementLedger(db(), u"RKD_ZB", "R2");
    QStringList left;
    for (const db::LedgerDifference& d : differences())
        left << d.id;
    EXPECT_EQ(left, (QStringList{"R1", "S1"}));
    db::rebuildMovementLedger(db());
    EXPECT_TRUE(differences().empty());
}

// "DJLX ID" of every queued document.
QStringList queued(db::Database& db)
{
    QStringList out;
    for (QSqlQuery q = db.exec("SELECT DJLX, ID FROM KC_JXCDL ORDER BY DJLX, ID"); q.next();)
        out << q.value(0).toString() + " " + q.value(1).toString();
    return out;
}

// The database queues a document when a write changes what its ledger rows are made of while
// it is or was approved, and only then; the postings leave the queue empty.
TEST_P(MovementLedger, WritesPastThePostingsQueueTheDocumentsTheyChange)
{
    test::addApproved(db(), {EveryKind[0], EveryKind[1], EveryKind[6], EveryKind[7]});
    test::insertDocument(db(), {"XSD", "S2", Day, {{"G1", "1", "10", "1"}}});
    test::postDoc(db(), EveryKind[1], PostingOperation::Cancel);
    test::postDoc(db(), EveryKind[1]);
    ASSERT_TRUE(queued(db()).isEmpty()) << "the postings took their documents off the queue";

    struct Case {
        const char* what;
        const char* sql;
        QStringList queued;
    };
    const Case cases[] = {
        {"an approved sale's remark", "UPDATE XSD_ZB SET BZ = 'x' WHERE ID = 'S1'", {}},
        {"its owed and settled amounts", "UPDATE XSD_ZB SET QK = 1, HK = 2 WHERE ID = 'S1'", {}},
        {"its date", "UPDATE XSD_ZB SET RQ = ? WHERE ID = 'S1'", {"XSD S1"}},
        {"its warehouse", "UPDATE XSD_ZB SET CKBM = '02' WHERE ID = 'S1'", {"XSD S1"}},
        {"its sales mode", "UPDATE XSD_ZB SET MS = 2 WHERE ID = 'S1'", {"XSD S1"}},
        {"its approval taken back", "UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S1'", {"XSD S1"}},
        {"its number", "UPDATE XSD_ZB SET ID = 'S9' WHERE ID = 'S1'", {"XSD S1", "XSD S9"}},
        {"the approved sale deleted", "DELETE FROM XSD_ZB WHERE ID = 'S1'", {"XSD S1"}},
        {"a line's quantity", "UPDATE XSD_MX SET SL = 5 WHERE ID = 'S1'", {"XSD S1"}},
        {"a line's remark", "UPDATE XSD_MX SET BZ = 'x' WHERE ID = 'S1'", {}},
        {"a line added", "INSERT INTO XSD_MX (ID, DJXH, SPBM, SL) VALUES ('S1', 9, 'G2', 1)", {"XSD S1"}},
        {"its lines deleted", "DELETE FROM XSD_MX WHERE ID = 'S1'", {"XSD S1"}},
        {"a transfer's destination", "UPDATE DBD_ZB SET DRCKBM = '01' WHERE ID = 'B1'", {"DBD B1"}},
        {"a stocktaking line's kept value", "UPDATE PDD_MX SET TZJE = 1 WHERE ID = 'P1'", {}},
        {"a stocktaking line's gain", "UPDATE PDD_MX SET YKSL = 3 WHERE ID = 'P1'", {"PDD P1"}},
        {"an unapproved sale's lines", "UPDATE XSD_MX SET SL = 7 WHERE ID = 'S2'", {}},
        {"an unapproved sale deleted", "DELETE FROM XSD_ZB WHERE ID = 'S2'", {}},
        {"an unapproved sale approved", "UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S2'", {"XSD S2"}},
        {"an approved sale written", "INSERT INTO XSD_ZB (ID, SH, CKBM) VALUES ('S5', 'T', '01')", {"XSD S5"}},
        {"an unapproved sale written", "INSERT INTO XSD_ZB (ID, SH, CKBM) VALUES ('S6', 'F', '01')", {}},
    };
    for (const Case& c : cases) {
        db::Transaction tx(db());
        const QString sql = QString::fromLatin1(c.sql);
        db().execute(sql, sql.contains('?') ? QVariantList{Day.addDays(1)} : QVariantList{});
        EXPECT_EQ(queued(db()), c.queued) << c.what;
        tx.rollback();
    }

    // A row only a hand could have queued is dropped.
    db().execute("INSERT INTO KC_JXCDL (DJLX, ID) VALUES ('ABC', 'S1')");
    EXPECT_EQ(db::catchUpMovementLedger(db()), 1);
    EXPECT_TRUE(queued(db()).isEmpty());

    // The save of an approved document's date takes its rows anew at once.
    db().execute("UPDATE XSD_ZB SET RQ = ? WHERE ID = 'S1'", {Day.addDays(3)});
    db::redateMovementLedger(db(), u"XSD_ZB", "S1");
    EXPECT_TRUE(queued(db()).isEmpty());
    EXPECT_TRUE(differences().empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
}

// Whatever a write past the postings changes of an approved document, of any goods kind, in its
// header or its lines, reaches the ledger and its totals at the next catch-up: each column the
// ledger rows are made of, and rows written and deleted.
TEST_P(MovementLedger, EveryChangeWrittenPastThePostingsReachesTheLedger)
{
    struct Kind {
        const char* kind;
        const char* target;  // DRCKBM
    };
    const Kind kinds[] = {{"RKD", ""}, {"THD", ""}, {"XSD", ""}, {"XTD", ""}, {"PDD", ""}, {"DBD", "02"}};
    // Statements over the kind's tables: K the kind (tables K_ZB and K_MX; documents K1 with the
    // lines G1 and G2, K2 with G1 alone), Q its quantity column; '?' the next day.
    struct Change {
        const char* table;   // "ZB" or "MX": the change applies where this column exists
        const char* column;  // empty: a row written or deleted
        std::vector<const char*> sql;
    };
    const Change changes[] = {
        {"ZB", "", {"INSERT INTO {K}_MX (ID, DJXH, SPBM, SCPH, {Q}, JE) VALUES ('{K}3', 1, 'G1', ' ', 2, 4)",
                    "INSERT INTO {K}_ZB (ID, RQ, SH, CKBM) VALUES ('{K}3', ?, 'T', '01')"}},
        {"ZB", "ID", {"UPDATE {K}_ZB SET ID = '{K}9' WHERE ID = '{K}1'"}},
        {"ZB", "SH", {"UPDATE {K}_ZB SET SH = 'F' WHERE ID = '{K}1'"}},
        {"ZB", "RQ", {"UPDATE {K}_ZB SET RQ = ? WHERE ID = '{K}1'"}},
        {"ZB", "CKBM", {"UPDATE {K}_ZB SET CKBM = '02' WHERE ID = '{K}1'"}},
        {"ZB", "DRCKBM", {"UPDATE {K}_ZB SET DRCKBM = '03' WHERE ID = '{K}1'"}},
        {"ZB", "MS", {"UPDATE {K}_ZB SET MS = 2 WHERE ID = '{K}1'"}},
        {"ZB", "", {"DELETE FROM {K}_ZB WHERE ID = '{K}1'"}},
        {"MX", "", {"INSERT INTO {K}_MX (ID, DJXH, SPBM, SCPH, {Q}, JE) VALUES ('{K}1', 3, 'G3', ' ', 5, 6)"}},
        {"MX", "ID", {"UPDATE {K}_MX SET ID = '{K}2' WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "DJXH", {"UPDATE {K}_MX SET DJXH = 7 WHERE ID = '{K}1' AND DJXH = 1"}},
        {"MX", "SPBM", {"UPDATE {K}_MX SET SPBM = 'G3' WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "SCPH", {"UPDATE {K}_MX SET SCPH = 'B1' WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "SL", {"UPDATE {K}_MX SET SL = 8 WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "YKSL", {"UPDATE {K}_MX SET YKSL = 8 WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "JE", {"UPDATE {K}_MX SET JE = 99 WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "ML", {"UPDATE {K}_MX SET ML = 9 WHERE ID = '{K}1' AND DJXH = 2"}},
        {"MX", "", {"DELETE FROM {K}_MX WHERE ID = '{K}1' AND DJXH = 1"}},
    };
    for (const Kind& k : kinds) {
        const QString kind = k.kind;
        const char* quantity = kind == "PDD" ? "YKSL" : "SL";
        test::addApproved(db(), {{kind, kind + "1", Day, {{"G1", "3", "6", "1"}, {"G2", "1", "2", "1"}}, "01", k.target},
                                 {kind, kind + "2", Day, {{"G1", "2", "4", "1"}}, "01", k.target}});
        ASSERT_EQ(ledgerRows(), documentRows()) << k.kind;
        for (const Change& c : changes) {
            const QString table = kind + "_" + c.table;
            if (*c.column && !db::findColumn(table, QString(c.column)))
                continue;
            SCOPED_TRACE(std::string(k.kind) + " " + c.sql.front());
            db::Transaction tx(db());
            const QStringList before = documentRows();
            for (const char* statement : c.sql) {
                const QString sql = QString(statement).replace("{K}", kind).replace("{Q}", quantity);
                db().execute(sql, sql.contains('?') ? QVariantList{Day.addDays(1)} : QVariantList{});
            }
            ASSERT_NE(documentRows(), before) << "the change moves what the documents stand for";
            db::catchUpMovementLedger(db());
            EXPECT_EQ(ledgerRows(), documentRows());
            EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
            tx.rollback();
        }
    }
}

// A database of the version before the queue, whose ledger lacks a document approved past the
// postings: the migration fills the ledger anew, and later writes are queued.
TEST_P(MovementLedger, TheMigrationToTheQueueTakesTheDocumentsTheLedgerLacks)
{
    const bool pg = GetParam() == test::Backend::PostgreSQL;
    test::addApproved(db(), {EveryKind[0]});
    QStringList drops;
    // The ledger queue's triggers (the database has others).
    for (QSqlQuery q = db().exec(pg ? "SELECT t.tgname || ' ON ' || c.relname FROM pg_trigger t "
                                      "JOIN pg_class c ON c.oid = t.tgrelid "
                                      "WHERE NOT t.tgisinternal AND t.tgname LIKE 'kc_jxcdl%'"
                                    : "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'KC_JXCDL%'");
         q.next();)
        drops << "DROP TRIGGER " + q.value(0).toString();
    ASSERT_EQ(drops.size(), 36) << "three triggers on each of the six kinds' two tables";
    db().execScript(drops << "DROP TABLE KC_JXCDL"
                          << (pg ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 9")
                                 : QStringLiteral("PRAGMA user_version = 9")));
    test::insertDocument(db(), EveryKind[1]);
    db().execute("UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S1'");
    ASSERT_FALSE(differences().empty());

    db::migrate(db());
    EXPECT_TRUE(differences().empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    EXPECT_TRUE(queued(db()).isEmpty());
    db().execute("UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S1'");
    EXPECT_EQ(queued(db()), QStringList{"XSD S1"});
    EXPECT_EQ(db::catchUpMovementLedger(db()), 1);
    EXPECT_TRUE(differences().empty());
}

// Two workstations open a report at the same moment over documents the point-of-sale program
// wrote: each document is taken once, by one of them, and the other waits for it.
TEST_P(MovementLedger, TwoConnectionsCatchingUpAtOnceTakeEachDocumentOnce)
{
    constexpr int Sales = 120;
    for (int i = 0; i < Sales; ++i) {
        const QString id = QString("P%1").arg(i, 3, 10, QChar('0'));
        test::insertDocument(db(), {"XSD", id, Day.addDays(i % 5),
                                    {{QString("G%1").arg(i % 3 + 1), "1", "10", "2"}, {"G1", "2", "4", "1"}},
                                    i % 2 ? "01" : "02"});
    }
    db().execute("UPDATE XSD_ZB SET SH = 'T'");
    ASSERT_EQ(queued(db()).size(), Sales);

    std::latch start(2);
    std::mutex m;
    std::vector<int> taken;
    QStringList failures;
    auto workstation = [&] {
        auto c = connect();
        start.arrive_and_wait();
        try {
            const int n = db::catchUpMovementLedger(*c);
            std::lock_guard lock(m);
            taken.push_back(n);
        } catch (const db::DbError& e) {
            std::lock_guard lock(m);
            failures << e.message();
        }
    };
    std::thread a(workstation), b(workstation);
    a.join();
    b.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0] + taken[1], Sales);
    EXPECT_TRUE(queued(db()).isEmpty());
    EXPECT_TRUE(differences().empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    EXPECT_EQ(db().scalar("SELECT HS FROM KC_JXCHZ WHERE ND = 0 AND CKBM = '' AND YDLX = 3 AND SPBM = 'G1'").toInt(),
              Sales + Sales / 3);
}

// Another transaction writes to a queued document while a workstation catches up (as a report
// opening does): when it commits, nothing it wrote is missing from the ledger or its totals. On
// PostgreSQL a catch-up cannot see the uncommitted change, so it must wait for it or leave the
// document queued; here another catch-up follows, and the ledger must be what the documents are.
TEST_P(MovementLedger, ACatchUpBesideAnUncommittedChangeLosesNothing)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}, {"G2", "100", "100"}}}});
    struct Case {
        const char* what;
        QString id;            // a sale of 1 G1 written unapproved
        QStringList before;    // written and caught up
        QStringList queued;    // written and left queued
        QStringList held;      // the transaction held while the others work
        QStringList alongside; // another workstation, before the catch-up
        QStringList ledger;    // "KCSL" of the sale's ledger rows in the end
    };
    const Case cases[] = {
        {"a queued sale's quantity", "S1", {}, {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S1'"},
         {"UPDATE XSD_MX SET SL = SL + 50 WHERE ID = 'S1'"}, {}, {"-51"}},
        {"a queued sale cancelled, changed and approved again", "S2", {}, {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S2'"},
         {"UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S2'", "UPDATE XSD_MX SET SL = 7 WHERE ID = 'S2'",
          "UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S2'"},
         {}, {"-7"}},
        {"a line added to a queued sale", "S3", {}, {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S3'"},
         {"INSERT INTO XSD_MX (ID, DJXH, SPBM, SCPH, SL, JE) VALUES ('S3', 2, 'G2', ' ', 3, 30)"}, {}, {"-1", "-3"}},
        {"a queued sale deleted", "S4", {}, {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S4'"},
         {"DELETE FROM XSD_MX WHERE ID = 'S4'", "DELETE FROM XSD_ZB WHERE ID = 'S4'"}, {}, {}},
        {"a sale approved, changed and cancelled", "S5", {}, {},
         {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S5'", "UPDATE XSD_MX SET SL = 9 WHERE ID = 'S5'",
          "UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S5'"},
         {}, {}},
        {"a cancelled sale queued, then approved, changed and cancelled", "S6",
         {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S6'"}, {"UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S6'"},
         {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S6'", "UPDATE XSD_MX SET SL = 9 WHERE ID = 'S6'",
          "UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S6'"},
         {}, {}},
        {"a sale approved, changed and cancelled after a queued change", "S7",
         {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S7'"}, {"UPDATE XSD_MX SET SL = 2 WHERE ID = 'S7'"},
         {"UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S7'", "UPDATE XSD_MX SET SL = 9 WHERE ID = 'S7'",
          "UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S7'", "UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S7'"},
         {}, {}},
        {"a line changed while another workstation approves its sale", "S8", {}, {},
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = 'S8'"}, {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S8'"}, {"-4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::insertDocument(db(), {"XSD", c.id, Day, {{"G1", "1", "10", "1"}}});
        for (const QString& sql : c.before)
            db().execute(sql);
        db::catchUpMovementLedger(db());
        for (const QString& sql : c.queued)
            db().execute(sql);

        auto held = connect();
        db::Transaction tx(*held);
        for (const QString& sql : c.held)
            held->execute(sql);
        std::vector<std::unique_ptr<test::OtherWorkstation>> others;
        auto start = [&](std::function<void(db::Database&)> work) {
            others.push_back(std::make_unique<test::OtherWorkstation>(env, std::move(work)));
            EXPECT_TRUE(others.back()->settle(db())) << "neither done nor waiting";
        };
        for (const QString& sql : c.alongside)
            start([sql](db::Database& other) { other.execute(sql); });
        start([](db::Database& other) { db::catchUpMovementLedger(other); });
        tx.commit();
        for (auto& other : others)
            EXPECT_EQ(other->finish(), QString());

        db::catchUpMovementLedger(db());
        EXPECT_EQ(ledgerRows(), documentRows());
        EXPECT_TRUE(differences().empty());
        EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
        QStringList ledger;
        for (QSqlQuery q = db().exec("SELECT KCSL FROM KC_JXCMX WHERE ID = ? ORDER BY XH", {c.id}); q.next();)
            ledger << num(q.value(0));
        EXPECT_EQ(ledger, c.ledger);
        db::rebuildMovementLedger(db());  // a case that failed leaves nothing to the next
    }
}

// A workstation posting a document while another approves and cancels one by hand and catches
// up after each: both sell the same goods, neither stops the other, and the ledger and its
// totals end as the documents are.
TEST_P(MovementLedger, CatchingUpBesidePostingsOfTheSameGoodsLosesNothing)
{
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}, {"G2", "100", "100"}}}});
    test::insertDocument(db(), {"XSD", "S1", Day, {{"G1", "1", "10", "1"}, {"G2", "1", "10", "1"}}});
    test::insertDocument(db(), {"XSD", "S2", Day, {{"G2", "2", "20", "2"}, {"G1", "2", "20", "2"}}, "02"});
    std::mutex m;
    QStringList failures;
    auto fail = [&](const QString& text) {
        std::lock_guard lock(m);
        failures << text;
    };
    std::thread posting([&] {
        auto c = connect();
        for (int i = 0; i < 31; ++i) {
            const auto op = i % 2 ? PostingOperation::Cancel : PostingOperation::Approve;
            const PostingResult r = postDocument(*c, "001", *findPostingKind(u"XSD"), "S1", op, PostingSettings{});
            if (!r.posted())
                fail("S1: " + r.reason);
        }
    });
    std::thread byHand([&] {
        auto c = connect();
        try {
            for (int i = 0; i < 31; ++i) {
                c->execute("UPDATE XSD_ZB SET SH = ? WHERE ID = 'S2'", {i % 2 ? "F" : "T"});
                db::catchUpMovementLedger(*c);
            }
        } catch (const db::DbError& e) {
            fail("S2: " + e.message());
        }
    });
    posting.join();
    byHand.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    db::catchUpMovementLedger(db());
    EXPECT_TRUE(differences().empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    EXPECT_EQ(num(db().scalar("SELECT SL FROM KC_JXCHZ WHERE ND = 0 AND CKBM = '' AND YDLX = 3 AND SPBM = 'G1'")), "3");
}

// A writer holding a change to a queued document beside a catch-up (a report opening): the
// catch-up waits no longer than the lock time-out, is rolled back whole and says what another
// workstation is still writing; once the writer commits, the next catch-up takes its change.
TEST_P(MovementLedger, ACatchUpGivesUpOnAWriterHoldingAQueuedDocument)
{
    const bool pg = GetParam() == test::Backend::PostgreSQL;
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    test::insertDocument(db(), {"XSD", "S1", Day, {{"G1", "1", "10", "1"}}});
    db().execute("UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S1'");
    const QStringList before = ledgerRows();

    auto writer = connect();
    db::Transaction tx(*writer);
    writer->execute("UPDATE XSD_MX SET SL = 5 WHERE ID = 'S1'");
    auto catchUp = std::async(std::launch::async, [this] {
        auto c = connect();
        c->setBusyTimeout(300);
        try {
            db::catchUpMovementLedger(*c);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    });
    const bool ended = catchUp.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the catch-up waited for the writer without a bound";
    if (ended) {
        const QString failure = catchUp.get();
        EXPECT_TRUE(failure.contains(pg ? QStringLiteral("另一个工作站正在修改销售出库单")
                                        : QStringLiteral("正被另一个程序占用")))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("再试"))) << failure.toStdString();
        EXPECT_EQ(ledgerRows(), before) << "nothing half caught up";
        EXPECT_EQ(queued(db()), QStringList{"XSD S1"});
    }
    tx.commit();
    if (!ended)
        catchUp.get();

    EXPECT_EQ(db::catchUpMovementLedger(db()), 1);
    EXPECT_TRUE(differences().empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    EXPECT_EQ(num(db().scalar("SELECT KCSL FROM KC_JXCMX WHERE ID = 'S1'")), "-5");
}

// A writer (the point-of-sale program, the SQL console) changes a line of the queued sale S2,
// then one of S1, while a catch-up runs beside it. The catch-up never holds S1 while it waits
// for S2, so there is no circle for the server to break, whichever of the two would look for one
// first: the writer commits, the catch-up ends without a failure, and the ledger holds both.
TEST_P(MovementLedger, AWriterOfTwoQueuedDocumentsCommitsBesideACatchUp)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    struct Case {
        const char* what;
        const char* writerChecks;   // deadlock_timeout of each: the one that looks for a circle first
        const char* catchUpChecks;
    };
    const Case cases[] = {
        {"the writer would find the circle", "50ms", "60s"},
        {"the catch-up would find the circle", "60s", "200ms"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] = twoQueuedSales(n);
        ASSERT_EQ(queued(db()), (QStringList{"XSD " + first, "XSD " + second}));

        auto writer = connect();
        writer->execute(QString("SET deadlock_timeout = '%1'").arg(c.writerChecks));
        QString failure;
        {
            db::Transaction tx(*writer);
            writer->execute("UPDATE XSD_MX SET SL = 2 WHERE ID = ?", {second});
            const QString checks = c.catchUpChecks;
            test::OtherWorkstation catchUp(env, [checks](db::Database& other) {
                other.execute(QString("SET deadlock_timeout = '%1'").arg(checks));
                db::catchUpMovementLedger(other);
            });
            ASSERT_TRUE(catchUp.settle(db())) << "the catch-up neither ended nor waited";
            try {
                writer->execute("UPDATE XSD_MX SET SL = 3 WHERE ID = ?", {first});
                tx.commit();
            } catch (const db::DbError& e) {
                failure = e.message();
            }
            EXPECT_EQ(catchUp.finish(), QString());
        }
        EXPECT_EQ(failure, QString()) << "the writer lost its transaction";

        db::catchUpMovementLedger(db());
        EXPECT_EQ(ledgerRows(), documentRows());
        EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
        EXPECT_EQ(num(db().scalar("SELECT KCSL FROM KC_JXCMX WHERE ID = ?", {first})), "-3");
        EXPECT_EQ(num(db().scalar("SELECT KCSL FROM KC_JXCMX WHERE ID = ?", {second})), "-2");
    }
}

// Three workstations catch up one after another (a check, a report, another check) beside a
// writer holding a change to the queued sale S2; S1 is queued too and free. Each waits no longer
// than one bound from its own start, however many waits it takes, and says what is being written;
// the sale held stays queued and is taken once the writer commits.
TEST_P(MovementLedger, CatchUpsBesideOneHeldChangeEachGiveUpWithinOneBound)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    constexpr int Bound = 2000;
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    for (const char* id : {"S1", "S2"})
        test::insertDocument(db(), {"XSD", id, Day, {{"G1", "1", "10", "1"}}});
    db().execute("UPDATE XSD_ZB SET SH = 'T' WHERE ID IN ('S1', 'S2')");

    auto writer = connect();
    db::Transaction tx(*writer);
    writer->execute("UPDATE XSD_MX SET SL = 5 WHERE ID = 'S2'");
    struct Result {
        qint64 waited = -1;
        QString failure;
    };
    Result results[3];
    std::vector<std::unique_ptr<test::OtherWorkstation>> catchUps;
    for (Result& r : results) {
        catchUps.push_back(std::make_unique<test::OtherWorkstation>(env, [&r](db::Database& c) {
            c.setBusyTimeout(Bound);
            QElapsedTimer clock;
            clock.start();
            try {
                db::catchUpMovementLedger(c);
            } catch (const db::DbError& e) {
                r.failure = e.message();
            }
            r.waited = clock.elapsed();
        }));
        EXPECT_TRUE(catchUps.back()->settle(db())) << "neither done nor waiting";
    }
    for (auto& c : catchUps)
        EXPECT_EQ(c->finish(), QString());
    for (const Result& r : results) {
        EXPECT_TRUE(r.failure.contains(QStringLiteral("另一个工作站正在修改销售出库单"))) << r.failure.toStdString();
        // A wait of its own for each lock would take about twice the bound.
        EXPECT_LT(r.waited, Bound * 3 / 2) << r.failure.toStdString();
    }
    EXPECT_EQ(queued(db()), QStringList{"XSD S2"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE ID = 'S2'").toInt(), 0) << "nothing half taken";
    tx.commit();

    EXPECT_EQ(db::catchUpMovementLedger(db()), 1);
    EXPECT_EQ(ledgerRows(), documentRows());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    EXPECT_EQ(num(db().scalar("SELECT KCSL FROM KC_JXCMX WHERE ID = 'S2'")), "-5");
}

// A catch-up inside a caller's transaction (the caller wrote first) beside a writer of two queued
// sales: a deadlock or a time-out goes on to the caller as it is, nothing starts over inside the
// transaction the server ended, and nothing of the caller's or the catch-up's stays written.
TEST_P(MovementLedger, ACatchUpInsideACallersTransactionPassesItsFailureOn)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    struct Case {
        const char* what;
        bool writerComesBack;  // the writer then changes the sale the catch-up holds: a deadlock
        bool deadlock;         // what the caller is given, else a time-out
    };
    const Case cases[] = {
        {"a deadlock", true, true},
        {"a time-out", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] = twoQueuedSales(n);
        const QStringList before = ledgerRows();

        auto writer = connect();
        writer->execute("SET deadlock_timeout = '60s'");
        db::Transaction tx(*writer);
        writer->execute("UPDATE XSD_MX SET SL = 2 WHERE ID = ?", {second});
        std::optional<db::DbError> failure;
        const QString remark = QString("caller %1").arg(n);
        test::OtherWorkstation caller(env, [&failure, &c, remark](db::Database& other) {
            other.execute("SET deadlock_timeout = '200ms'");
            if (!c.writerComesBack)
                other.setBusyTimeout(500);
            db::Transaction callers(other);
            other.execute("UPDATE BM_CK SET DZ = ? WHERE BM = '02'", {remark});
            try {
                db::catchUpMovementLedger(other);
                callers.commit();
            } catch (const db::DbError& e) {
                failure = e;
            }
        });
        ASSERT_TRUE(caller.settle(db())) << "the catch-up neither ended nor waited";
        QString writerFailure;
        try {
            if (c.writerComesBack)
                writer->execute("UPDATE XSD_MX SET SL = 3 WHERE ID = ?", {first});
            else
                EXPECT_EQ(caller.finish(), QString());
            tx.commit();
        } catch (const db::DbError& e) {
            writerFailure = e.message();
        }
        EXPECT_EQ(caller.finish(), QString());
        ASSERT_TRUE(failure.has_value()) << "the caller was given no failure";
        EXPECT_EQ(failure->isDeadlock(), c.deadlock) << failure->message().toStdString();
        EXPECT_EQ(failure->isLockTimeout(), !c.deadlock) << failure->message().toStdString();
        EXPECT_EQ(writerFailure, QString());
        EXPECT_NE(db().scalar("SELECT DZ FROM BM_CK WHERE BM = '02'").toString(), remark);
        EXPECT_EQ(ledgerRows(), before) << "nothing of the catch-up stayed written";

        db::catchUpMovementLedger(db());
        EXPECT_EQ(ledgerRows(), documentRows());
        EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    }
}

// Two workstations writing one document: the first writes, another workstation writes beside
// it, then the first writes again and commits. Neither is ended by a deadlock (a wait for the
// other's row is all), and the ledger stands for what they wrote.
struct WritersOfOneDocument {
    const char* what;
    bool approved;                        // the document is approved first
    std::vector<const char*> first;       // the first workstation, before the other
    std::vector<const char*> other;       // the other's statements, one transaction; none: its posting approves
    std::vector<const char*> then;        // the first workstation again
};

const WritersOfOneDocument HeaderThenLine = {
    "the header, then a line beside it, then that line", true,
    {"UPDATE XSD_ZB SET BZ = 'a' WHERE ID = '{ID}'"},
    {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"},
    {"UPDATE XSD_MX SET SL = SL + 1 WHERE ID = '{ID}' AND DJXH = 1"}};

class WritersOfOneDocumentTest : public MovementLedger {
protected:
    // Runs the case on the sale 'id' (two lines of G1); the failures of either workstation.
    QStringList run(const WritersOfOneDocument& c, const QString& id)
    {
        const test::Doc sale{"XSD", id, Day, {{"G1", "1", "10", "1"}, {"G1", "2", "20", "2"}}};
        test::insertDocument(db(), sale);
        if (c.approved)
            test::postDoc(db(), sale);
        auto statement = [&id](const char* sql) { return QString::fromLatin1(sql).replace("{ID}", id); };
        QStringList failures;
        auto first = connect();
        try {
            db::Transaction tx(*first);
            for (const char* sql : c.first)
                first->execute(statement(sql));
            QStringList other;
            for (const char* sql : c.other)
                other << statement(sql);
            test::OtherWorkstation beside(env, [other, id](db::Database& on) {
                if (!other.isEmpty()) {
                    db::Transaction tx(on);
                    for (const QString& sql : other)
                        on.execute(sql);
                    tx.commit();
                    return;
                }
                const PostingResult r = postDocument(on, "001", *findPostingKind(u"XSD"), id,
                                                     PostingOperation::Approve, PostingSettings{});
                if (!r.posted())
                    throw db::DbError(r.reason);
            });
            if (!beside.settle(db()))
                failures << "the other workstation neither ended nor waited";
            for (const char* sql : c.then)
                first->execute(statement(sql));
            tx.commit();
            if (const QString f = beside.finish(); !f.isEmpty())
                failures << "other: " + f;
        } catch (const db::DbError& e) {
            failures << "first: " + e.message();
        }
        return failures;
    }
};

TEST_P(WritersOfOneDocumentTest, TwoWritersOfOneDocumentWaitWithoutADeadlock)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    const WritersOfOneDocument cases[] = {
        HeaderThenLine,
        {"a line, then the header beside it, then the header", true,
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"},
         {"UPDATE XSD_ZB SET BZ = 'b' WHERE ID = '{ID}'"},
         {"UPDATE XSD_ZB SET BZ = 'a' WHERE ID = '{ID}'"}},
        {"a line, then the posting's approval beside it, then the header", false,
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"}, {},
         {"UPDATE XSD_ZB SET BZ = 'a' WHERE ID = '{ID}'"}},
        {"the header, then the posting's approval beside it, then a line", false,
         {"UPDATE XSD_ZB SET BZ = 'a' WHERE ID = '{ID}'"}, {},
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"}},
        {"a line, then an approval by hand beside it, then another line", false,
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"},
         {"UPDATE XSD_ZB SET SH = 'T' WHERE ID = '{ID}'"},
         {"UPDATE XSD_MX SET SL = 5 WHERE ID = '{ID}' AND DJXH = 2"}},
        {"a line of each workstation, then the header of each", true,
         {"UPDATE XSD_MX SET SL = 4 WHERE ID = '{ID}' AND DJXH = 1"},
         {"UPDATE XSD_MX SET SL = 6 WHERE ID = '{ID}' AND DJXH = 2", "UPDATE XSD_ZB SET BZ = 'b' WHERE ID = '{ID}'"},
         {"UPDATE XSD_ZB SET BZ = 'a' WHERE ID = '{ID}'"}},
    };
    int n = 0;
    for (const WritersOfOneDocument& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QString("S%1").arg(++n);
        EXPECT_EQ(run(c, id), QStringList());
        db::catchUpMovementLedger(db());
        EXPECT_EQ(ledgerRows(), documentRows());
        EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE ID = ?", {id}).toInt(), 2)
            << "the sale stands approved in the ledger";
    }
    // The first case's line holds what both wrote.
    EXPECT_EQ(num(db().scalar("SELECT SL FROM XSD_MX WHERE ID = 'S1' AND DJXH = 1")), "5");
}

// A database whose line triggers locked the header (the version before): the pair deadlocked
// there, and after the upgrade it waits.
TEST_P(WritersOfOneDocumentTest, TheUpgradeEndsTheDeadlockOfTwoWritersOfOneDocument)
{
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    test::addApproved(db(), {{"RKD", "R1", Day, {{"G1", "100", "100"}}}});
    auto queueLine = [](const char* row) {
        return QString("PERFORM 1 FROM XSD_ZB z WHERE z.ID = %1.ID FOR SHARE; "
                       "INSERT INTO KC_JXCDL (DJLX, ID) SELECT 'XSD', z.ID FROM XSD_ZB z WHERE z.ID = %1.ID "
                       "AND z.SH = 'T' ON CONFLICT (DJLX, ID) DO UPDATE SET ZT = NULL;")
            .arg(row);
    };
    auto queueHeader = [](const char* row) {
        return QString("INSERT INTO KC_JXCDL (DJLX, ID) VALUES ('XSD', %1.ID) ON CONFLICT (DJLX, ID) DO UPDATE SET ZT = NULL;")
            .arg(row);
    };
    auto function = [](const char* table, const QString& oldRow, const QString& newRow) {
        return QString("CREATE OR REPLACE FUNCTION KC_JXCDL_%1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF TG_OP <> 'INSERT' THEN %2 END IF; IF TG_OP <> 'DELETE' THEN %3 END IF; RETURN NULL; END $$")
            .arg(table, oldRow, newRow);
    };
    db().execScript({function("XSD_MX", queueLine("OLD"), queueLine("NEW")),
                     function("XSD_ZB", queueHeader("OLD"), queueHeader("NEW")),
                     "UPDATE SCHEMA_VERSION SET version = 14"});
    const QStringList before = run(HeaderThenLine, "S1");
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(before[0].contains("deadlock")) << before[0].toStdString();

    db::migrate(db());
    EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());
    EXPECT_EQ(run(HeaderThenLine, "S2"), QStringList());
    db::catchUpMovementLedger(db());
    EXPECT_EQ(ledgerRows(), documentRows());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
}

LANXU_BACKENDS(WritersOfOneDocumentTest);

LANXU_BACKENDS(MovementLedger);

}  // namespace
