// Approving a document of 20 lines on a shop of 20,000 goods in 3 warehouses, then cancelling it:
// a purchase receipt (Arg 0) and a sale to a member (Arg 1). The posting service (work by lines)
// beside a posting written the simple way, which reads the whole stock table per document and
// locates each line's row in it.
#include "base/decimal.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "services/member_totals.h"
#include "services/relative_update.h"
#include "services/stock_posting.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The shop has 20,000 goods in each of 3 warehouses, 60,000 stock rows in all, and each document
// has 20 lines.
constexpr int Goods = 20000;
constexpr int Warehouses = 3;
constexpr int Lines = 20;

// Zero-padded to six digits: 42 gives "G000042".
QString goodsCode(int i)
{
    return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The two documents: their kind, tables and number.
struct Document {
    const char* kind;
    QString header, lines, id;
    int direction;  // stock +1 (receipt) or -1 (sale) on approval
};
// Indexed by the benchmark's argument: 0 is the receipt R1, 1 is the sale X1.
const Document Documents[] = {
    {"RKD", QStringLiteral("RKD_ZB"), QStringLiteral("RKD_MX"), QStringLiteral("R1"), +1},
    {"XSD", QStringLiteral("XSD_ZB"), QStringLiteral("XSD_MX"), QStringLiteral("X1"), -1},
};

// dir is declared before db, so db is destroyed first and the SQLite file is closed before the
// temporary directory goes away.
struct StockedShop {
    QTemporaryDir dir;
    std::unique_ptr<lanxu::db::Database> db;

    StockedShop()
    {
        db = lanxu::db::Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        lanxu::db::migrate(*db);
        // All 60,000 stock inserts share one transaction.
        lanxu::db::Transaction tx(*db);
        // Warehouses "01" to "03", each good with 10 units worth 25 at a cost of 2.5, under lot '
        // '.
        for (int w = 1; w <= Warehouses; ++w)
            for (int i = 0; i < Goods; ++i)
                db->execute(QStringLiteral("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                           "VALUES (?, ?, ' ', 10, 25, 2.5)"),
                            {QStringLiteral("0%1").arg(w), goodsCode(i)});
        db->execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', 'S', 0, 0)"));
        db->execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, LJXF, ZHQK, ZHYE, ZJF, DXJF, SYJF, TSJ) "
                                   "VALUES ('M1', 'M', 0, 0, 0, 0, 0, 0, 1)"));
        // The operator whose code "001" the posting service is given.
        db->execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', 'op', 'QX-12,')"));
        // Both documents start unapproved ('F') in warehouse "02".
        db->execute(QStringLiteral("INSERT INTO RKD_ZB (ID, GHSBM, ZJE, QK, HK, SH, CKBM) "
                                   "VALUES ('R1', 'S1', 500, 500, 0, 'F', '02')"));
        db->execute(QStringLiteral("INSERT INTO XSD_ZB (ID, KHBM, ZJE, QK, HK, JF, SS_CZ, SH, CKBM, MS) "
                                   "VALUES ('X1', 'M1', 500, 0, 0, 500, 0, 'F', '02', 1)"));
        for (int l = 0; l < Lines; ++l) {
            db->execute(QStringLiteral("INSERT INTO RKD_MX (ID, DJXH, SPBM, SCPH, SL, JE) VALUES ('R1', ?, ?, ' ', 10, 25)"),
                        {l + 1, goodsCode(l * 997 % Goods)});
            db->execute(QStringLiteral("INSERT INTO XSD_MX (ID, DJXH, SPBM, SCPH, SL, JE, JJ) "
                                       "VALUES ('X1', ?, ?, ' ', 10, 25, 2.5)"),
                        {l + 1, goodsCode(l * 991 % Goods)});
        }
        tx.commit();
    }
};

// Approval and its cancellation through the posting service.
void BM_PostingServiceApproveAndCancel(benchmark::State& state)
{
    // Built before the timed loop, so the 60,000 inserts are not measured.
    StockedShop shop;
    const Document& doc = Documents[state.range(0)];
    const lanxu::PostingKind& kind = *lanxu::findPostingKind(QString::fromLatin1(doc.kind));
    for (auto _ : state) {
        // Cancelling right after approving returns the document and stock to their starting state,
        // so every iteration does the same work.
        for (auto op : {lanxu::PostingOperation::Approve, lanxu::PostingOperation::Cancel}) {
            const lanxu::PostingResult r =
                lanxu::postDocument(*shop.db, QStringLiteral("001"), kind, doc.id, op, {});
            if (!r.posted())
                state.SkipWithError(r.reason.toStdString().c_str());
        }
    }
    state.SetLabel(doc.kind);
    // Two postings per iteration, reported as a rate per second of real time.
    state.counters["postings"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostingServiceApproveAndCancel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same two postings written the simple way: the approval flag, the whole stock table in
// memory, each line's row located in it and written back, then the supplier's or member's totals.
void BM_WholeStockTableApproveAndCancel(benchmark::State& state)
{
    StockedShop shop;
    lanxu::db::Database& db = *shop.db;
    const Document& doc = Documents[state.range(0)];
    const bool sale = doc.direction < 0;
    for (auto _ : state) {
        // +1 approves, -1 cancels.
        for (int sign : {1, -1}) {
            lanxu::db::Transaction tx(db);
            db.execute(QStringLiteral("UPDATE %1 SET SH = ? WHERE ID = ?").arg(doc.header),
                       {sign > 0 ? QStringLiteral("T") : QStringLiteral("F"), doc.id});
            lanxu::db::RecordSet header(db);
            header.open(doc.header, QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(doc.header), {doc.id});
            lanxu::db::RecordSet stock(db);
            // All 60,000 stock rows are read for every posting; this full read is the cost being
            // measured.
            stock.open(QStringLiteral("KC_KCDTB"), QStringLiteral("SELECT * FROM KC_KCDTB"));
            lanxu::db::RecordSet lines(db);
            lines.open(doc.lines, QStringLiteral("SELECT * FROM %1 WHERE ID = ? ORDER BY DJXH").arg(doc.lines), {doc.id});
            for (int l = 0; l < lines.rowCount(); ++l) {
                int row = -1;
                // A linear scan by the header's warehouse, the line's code ignoring case, and its
                // lot.
                for (int r = 0; r < stock.rowCount() && row < 0; ++r)
                    if (stock.text(r, u"CKBM") == header.text(0, u"CKBM") &&
                        stock.text(r, u"SPBM").compare(lines.text(l, u"SPBM"), Qt::CaseInsensitive) == 0 &&
                        stock.text(r, u"SCPH") == lines.text(l, u"SCPH"))
                        row = r;
                // Approving a sale gives 1 × -1 = -1, taking stock out; cancelling it gives +1,
                // putting it back.
                const int move = sign * doc.direction;
                // A sale moves stock value at cost, JJ × SL = 2.5 × 10 = 25 in this shop; a
                // receipt moves the line's amount JE.
                const lanxu::Decimal amount =
                    sale ? lines.decimal(l, u"JJ") * lines.decimal(l, u"SL") : lines.decimal(l, u"JE");
                const lanxu::Decimal quantity = stock.decimal(row, u"KCSL") + lines.decimal(l, u"SL") * move;
                const lanxu::Decimal value = stock.decimal(row, u"KCJE") + amount * move;
                stock.setValue(row, u"KCSL", QVariant::fromValue(quantity));
                stock.setValue(row, u"KCJE", QVariant::fromValue(value));
                // The cost price is recomputed only when the valued quantity is above zero,
                // rounded to 2 places.
                const lanxu::Decimal valued = lanxu::valuedQuantity(quantity, stock.decimal(row, u"JCSL"));
                if (valued.sign() > 0)
                    stock.setValue(row, u"CBJJ", QVariant::fromValue(value.divided(valued, 2, lanxu::Rounding::AddHalfThenCut)));
            }
            // Writes the changed stock rows inside the transaction; acceptUpdates runs only after
            // the commit succeeds.
            stock.applyUpdates();
            if (sale) {
                // The sale's totals go to its member; the boolean tells whether this is an
                // approval.
                lanxu::UpdateMemberTotals(db, header.text(0, u"KHBM"), sign > 0, header.decimal(0, u"ZJE"),
                                          header.decimal(0, u"QK"), header.decimal(0, u"SS_CZ"), header.decimal(0, u"JF"));
            } else {
                // The supplier's totals move by a relative update: plus the amounts on approval,
                // minus them on cancellation.
                db.execute(QStringLiteral("UPDATE BM_GHS SET LJJE = %1, ZHQK = %2 WHERE BM = ?")
                               .arg(lanxu::movedColumn(db, u"BM_GHS", u"LJJE", '+'),
                                    lanxu::movedColumn(db, u"BM_GHS", u"ZHQK", '+')),
                           {QVariant::fromValue(header.decimal(0, u"ZJE") * sign),
                            QVariant::fromValue(header.decimal(0, u"QK") * sign), header.text(0, u"GHSBM")});
            }
            tx.commit();
            stock.acceptUpdates();
        }
    }
    state.SetLabel(doc.kind);
    state.counters["postings"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeStockTableApproveAndCancel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
