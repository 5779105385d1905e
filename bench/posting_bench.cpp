// Approving a purchase receipt of 20 lines on a shop of 20,000 goods in 3 warehouses: the
// posting service (work by lines) beside a posting written the simple way, which reads the whole
// stock table and locates each line's row in it.
#include "base/decimal.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "services/stock_posting.h"
#include "session/app_context.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Goods = 20000;
constexpr int Warehouses = 3;
constexpr int Lines = 20;

QString goodsCode(int i)
{
    return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct StockedShop {
    QTemporaryDir dir;
    std::unique_ptr<lanxu::db::Database> db;

    StockedShop()
    {
        db = lanxu::db::Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        lanxu::db::migrate(*db);
        lanxu::db::Transaction tx(*db);
        for (int w = 1; w <= Warehouses; ++w)
            for (int i = 0; i < Goods; ++i)
                db->execute(QStringLiteral("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                                           "VALUES (?, ?, ' ', 10, 25, 2.5)"),
                            {QStringLiteral("0%1").arg(w), goodsCode(i)});
        db->execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', 'S', 0, 0)"));
        db->execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, QXQT) VALUES ('001', 'op', 'QX-12,')"));
        db->execute(QStringLiteral("INSERT INTO RKD_ZB (ID, GHSBM, ZJE, QK, HK, SH, CKBM) "
                                   "VALUES ('R1', 'S1', 500, 500, 0, 'F', '02')"));
        for (int l = 0; l < Lines; ++l)
            db->execute(QStringLiteral("INSERT INTO RKD_MX (ID, DJXH, SPBM, SCPH, SL, JE) VALUES ('R1', ?, ?, ' ', 10, 25)"),
                        {l + 1, goodsCode(l * 997 % Goods)});
        tx.commit();
    }
};

// Approval and its cancellation through the posting service.
void BM_PostingServiceApproveAndCancel(benchmark::State& state)
{
    StockedShop shop;
    const lanxu::PostingKind& kind = *lanxu::findPostingKind(u"RKD");
    for (auto _ : state) {
        for (auto op : {lanxu::PostingOperation::Approve, lanxu::PostingOperation::Cancel}) {
            const lanxu::PostingResult r = lanxu::postDocument(*shop.db, QStringLiteral("001"), kind,
                                                               QStringLiteral("R1"), op, {});
            if (!r.posted())
                state.SkipWithError(r.reason.toStdString().c_str());
        }
    }
    state.counters["postings"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PostingServiceApproveAndCancel)->Unit(benchmark::kMillisecond);

// The same two postings written the simple way: the whole stock table in memory, each line's
// row located in it and written back.
void BM_WholeStockTableApproveAndCancel(benchmark::State& state)
{
    StockedShop shop;
    lanxu::db::Database& db = *shop.db;
    for (auto _ : state) {
        for (int sign : {1, -1}) {
            lanxu::db::Transaction tx(db);
            lanxu::db::RecordSet stock(db);
            stock.open(QStringLiteral("KC_KCDTB"), QStringLiteral("SELECT * FROM KC_KCDTB"));
            lanxu::db::RecordSet lines(db);
            lines.open(QStringLiteral("RKD_MX"), QStringLiteral("SELECT * FROM RKD_MX WHERE ID = 'R1' ORDER BY DJXH"));
            for (int l = 0; l < lines.rowCount(); ++l) {
                int row = -1;
                for (int r = 0; r < stock.rowCount() && row < 0; ++r)
                    if (stock.text(r, u"CKBM") == QLatin1String("02") &&
                        stock.text(r, u"SPBM").compare(lines.text(l, u"SPBM"), Qt::CaseInsensitive) == 0 &&
                        stock.text(r, u"SCPH") == lines.text(l, u"SCPH"))
                        row = r;
                const lanxu::Decimal quantity = stock.decimal(row, u"KCSL") + lines.decimal(l, u"SL") * sign;
                const lanxu::Decimal value = stock.decimal(row, u"KCJE") + lines.decimal(l, u"JE") * sign;
                stock.setValue(row, u"KCSL", QVariant::fromValue(quantity));
                stock.setValue(row, u"KCJE", QVariant::fromValue(value));
                if (quantity.sign() > 0)
                    stock.setValue(row, u"CBJJ", QVariant::fromValue(value.divided(quantity, 2, lanxu::Rounding::AddHalfThenCut)));
            }
            stock.applyUpdates();
            tx.commit();
            stock.acceptUpdates();
        }
    }
    state.counters["postings"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeStockTableApproveAndCancel)->Unit(benchmark::kMillisecond);

}  // namespace
