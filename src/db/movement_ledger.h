#pragma once
// The movement ledger KC_JXCMX: one row per stock move of an approved goods document, so the
// movement and ranking reports read one narrow indexed table instead of every document line.
//
// A row holds the document kind DJLX ("RKD", "XSD", ...; the header table without "_ZB"), the
// number ID, the move number XH within the document, the line DJXH, the header's date RQ, the
// stock row moved (CKBM, SPBM, SCPH), the sales mode MS of a sale, the quantity moved in stock
// on approval KCSL (signed; a deposit moves none, a transfer line gives one row out of CKBM and
// one into DRCKBM) and the line's own SL, JE and ML.
//
// The posting service writes the rows in the posting transaction and removes them on
// cancellation; the save of an approved document moves their date with the header's.

#include "base/decimal.h"
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lanxu::db {

inline const QString MovementLedgerTable = QStringLiteral("KC_JXCMX");

// The ledger kind of a document header table: "XSD_ZB" -> "XSD".
QString ledgerKind(QStringView headerTable);

// The ledger rows the approved documents of every goods kind stand for, as SELECT statements
// giving DJLX, ID, XH, DJXH, RQ, CKBM, SPBM, SCPH, MS, KCSL, SL, JE, ML.
QStringList ledgerRowsFromDocuments();

// Fills the ledger anew from the approved documents (inside the caller's transaction).
void rebuildMovementLedger(Database& db);

// The date of the ledger rows of a document follows its header (after an approved document's
// date was saved).
void redateMovementLedger(Database& db, QStringView headerTable, const QString& id);

// A document's stock row whose ledger rows differ from what its approved lines stand for.
struct LedgerDifference {
    QString kind;       // DJLX
    QString id;
    QString warehouse;  // CKBM
    QString goods;      // SPBM
    QString date;       // RQ as stored
    int documentRows = 0;     // rows the approved documents stand for
    int ledgerRows = 0;       // rows in the ledger
    Decimal documentQuantity; // KCSL of those rows
    Decimal ledgerQuantity;
};

// Every (kind, number, warehouse, goods, date) whose rows, KCSL, SL, JE or ML in the ledger
// differ from the approved documents; empty when the ledger matches them.
std::vector<LedgerDifference> movementLedgerDifferences(Database& db);

}  // namespace lanxu::db
