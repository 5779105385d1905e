#pragma once
// The movement ledger KC_JXCMX: one row per stock move of an approved goods document, so the
// movement and ranking reports read one narrow indexed table instead of every document line.
//
// A row holds the document kind DJLX ("RKD", "XSD", ...; the header table without "_ZB"), the
// number ID, the move number XH within the document, the line DJXH, the header's date RQ, the
// stock row moved (CKBM, SPBM, SCPH), the sales mode MS of a sale, the quantity moved in stock
// on approval KCSL (signed; a deposit moves none, a transfer line gives one row out of CKBM and
// one into DRCKBM), the line's own SL, JE and ML, and how the row counts in the movement and
// sales reports YDLX (LedgerMove, from the kind, the sales mode and the direction of a transfer)
// and the day RQBM as the number yyyymmdd, which the reports compare row by row.
//
// The posting service writes the rows in the posting transaction and removes them on
// cancellation; the save of an approved document takes them anew with the header's date.
// Documents written past the posting service are queued by the database itself and taken
// before a report reads the ledger (catchUpMovementLedger).

#include "base/decimal.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace lanxu::db {

inline const QString MovementLedgerTable = QStringLiteral("KC_JXCMX");

// YDLX of a ledger row. Receipts and sales returns bring stock in, sales (a deposit too),
// withdrawals and purchase returns take it out; the sales reports count sales and sales returns.
enum class LedgerMove {
    Other = 0,
    Receipt = 1,         // RKD
    SalesReturn = 2,     // XTD
    Sale = 3,            // XSD, not a withdrawal
    Withdrawal = 4,      // XSD with MS 3
    PurchaseReturn = 5,  // THD
    Stocktaking = 6,     // PDD
    TransferOut = 7,     // DBD, out of CKBM (KCSL < 0)
    TransferIn = 8,      // DBD, into CKBM
};

// The ledger kind of a document header table: "XSD_ZB" -> "XSD".
QString ledgerKind(QStringView headerTable);

// The SQL expression of YDLX for a row of the ledger kind 'kind' whose sales mode and stock
// quantity moved are the SQL expressions 'mode' and 'quantity'.
QString ledgerMoveExpression(QStringView kind, const QString& mode, const QString& quantity);

// RQBM of a date: the SQL expression of the day of 'dateTime' as yyyymmdd, and the value for a day.
QString ledgerDayExpression(Dialect dialect, const QString& dateTime);
int ledgerDay(const QDate& day);

// The ledger's covering index, led by the day.
QString ledgerIndexName();

// The ledger as the FROM item 'KC_JXCMX <alias>', on SQLite read through its index by day (its
// planner would take the key for a range of a few days); PostgreSQL chooses by its statistics.
QString ledgerThrough(Dialect dialect, const QString& alias);

// The ledger rows the approved documents of every goods kind stand for, as SELECT statements
// giving DJLX, ID, XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML, YDLX, RQBM.
QStringList ledgerRowsFromDocuments(Dialect dialect);

// Fills the ledger and its totals anew from the approved documents and takes the queued
// documents off the queue (inside the caller's transaction). A document queued by another
// workstation while the rebuild runs stays queued.
void rebuildMovementLedger(Database& db);

// Whether the ledger stands for rows of 'table' (a header or line table of a goods document).
bool feedsMovementLedger(QStringView table);

// The ledger's totals KC_JXCHZ: KCSL, SL, JE, ML and the row count HS of the ledger rows by year
// ND (0: every year), warehouse CKBM ('': every warehouse), move YDLX and goods SPBM, so the
// reports read a year's sums, or everything before a range, as one row per goods. Rows without
// a day or move stay out, as the reports leave them out. Each document's rows are added once
// written and taken away before they go (inside the posting's transaction).
inline const QString LedgerTotalsTable = QStringLiteral("KC_JXCHZ");
inline const QString EveryWarehouse = QStringLiteral("");  // CKBM of the totals of every warehouse
void addToLedgerTotals(Database& db, QStringView kind, const QString& id);
void removeFromLedgerTotals(Database& db, QStringView kind, const QString& id);
void rebuildLedgerTotals(Database& db);

// A totals row that differs from the ledger's rows (absent on one side: 0 rows).
struct LedgerTotalsDifference {
    int year = 0;
    QString warehouse;
    int move = 0;
    QString goods;
    int storedRows = 0, ledgerRows = 0;
    Decimal storedQuantity, ledgerQuantity;
};
std::vector<LedgerTotalsDifference> ledgerTotalsDifferences(Database& db);

// How a report reads the days [from, until) and those after: the whole years from the totals,
// the other days from the ledger. Days are RQBM numbers, years ND.
struct LedgerSpan {
    int from = 0;
    int until = 0;
    int firstYear = 0;      // the first whole year on or after 'from'
    int untilYear = 0;      // the whole years firstYear .. untilYear - 1 lie in the range
    int partialYear = -1;   // the year holding 'until' when 'until' does not start it (read by days)
    int headEnd = 0;        // the days [from, headEnd) before firstYear
    int tailFrom = 0;       // the days [tailFrom, tailEnd) of partialYear, when not in the head
    int tailEnd = 0;

    // The condition on '<alias>.RQBM' for the days read from the ledger, and its four values.
    static QString otherDays(const QString& alias);
    QVariantList otherDayBounds() const { return {from, headEnd, tailFrom, tailEnd}; }
};
LedgerSpan ledgerSpan(const QDate& from, const QDate& until);

// The whole years of a span's range as an SQL list of numbers ("-1" when none), so the totals
// are read by their key.
QString wholeYearList(const LedgerSpan& span);


// Documents whose ledger rows are to be taken anew. Besides this program's postings, the
// point-of-sale program, the table import and the SQL console write goods documents straight
// into their tables. Triggers of the database on every goods document's header and line tables
// queue a document whenever what its ledger rows are made of changes while it is, or was,
// approved: an approved header written or deleted; its approval, number, date, warehouses or
// sales mode changed; a line of an approved document written, deleted or changed in its number,
// goods, batch, quantity, amount or margin. A posting writes its document's rows afresh and takes
// it off the queue in its own transaction, so the queue stays empty while every document goes
// through the postings.
inline const QString LedgerQueueTable = QStringLiteral("KC_JXCDL");

// The statements that create those triggers (on PostgreSQL with their functions), replacing
// any of the same name.
QStringList ledgerQueueTriggers(Dialect dialect);

// Takes every queued document anew from the stored documents: its ledger rows and their totals
// go, and an approved document's rows are written from its lines and added to the totals, both
// from one reading of the documents. Costs one look-up of the empty queue when nothing waits.
// Two workstations catching up at once take each document once. A change another transaction
// writes to a queued document while a catch-up runs is never lost: the catch-up waits for it and
// reads it, or the document stays queued. On PostgreSQL the catch-up never holds one document
// while it waits for another, so a writer of two queued documents is never ended by a deadlock
// with it: it takes, in one transaction, the documents no other transaction holds, then waits for
// one held document alone and takes what is free again, until none is left. All its waits share
// one bound (Database::setBusyTimeout, WaitBound): it then throws a DbError that, on PostgreSQL,
// names the kinds of document another workstation is still writing; what it took before stays
// taken. A deadlock is taken anew a few times before it is thrown. Inside a caller's transaction
// it takes everything in one pass, waiting in key order, and passes any failure on as it is.
// Returns the number of documents taken.
int catchUpMovementLedger(Database& db);

// The posting that approves a document locks its header for update first, before it changes
// it (PostgreSQL; inside the posting's transaction): it waits for the lines being written, and a
// line written meanwhile queues the document instead of waiting for the posting.
void lockDocumentApproval(Database& db, QStringView headerTable, const QString& id);

// The posting of a document writes its ledger rows afresh in the current transaction: the
// document leaves the queue. Call before the posting's totals are touched.
void ledgerDocumentPosted(Database& db, QStringView kind, const QString& id);

// Set YDLX of every row from its kind, sales mode and quantity, RQBM from its date (rows written
// before the columns).
void fillLedgerMoves(Database& db);
void fillLedgerDays(Database& db);

// An approved document whose header was saved again (its date): its ledger rows are taken anew
// from the stored document, and it leaves the queue.
void redateMovementLedger(Database& db, QStringView headerTable, const QString& id);

// A document's stock row whose ledger rows differ from what its approved lines stand for.
struct LedgerDifference {
    QString kind;       // DJLX
    QString id;
    QString warehouse;  // CKBM
    QString goods;      // SPBM
    QString batch;      // SCPH (" ": none)
    QString date;       // RQ as stored
    int documentRows = 0;     // rows the approved documents stand for
    int ledgerRows = 0;       // rows in the ledger
    Decimal documentQuantity; // KCSL of those rows
    Decimal ledgerQuantity;
    int documentMove = -1;    // YDLX the documents give (-1: no row)
    int ledgerMove = -1;      // a YDLX of the ledger's rows, one differing from documentMove if any
    int documentDay = -1;     // RQBM, the same way (-1: none)
    int ledgerDay = -1;
};

// Every (kind, number, warehouse, goods, date, batch) whose rows, KCSL, SL, JE, ML, YDLX or RQBM in
// the ledger differ from the approved documents; empty when the ledger matches them.
std::vector<LedgerDifference> movementLedgerDifferences(Database& db);

}  // namespace lanxu::db
