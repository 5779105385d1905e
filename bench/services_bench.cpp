// Document numbering and member totals on a migrated SQLite database.
#include "session/app_context.h"
#include "db/database.h"
#include "base/decimal.h"
#include "db/migrations.h"
#include "services/document_numbers.h"
#include "services/member_totals.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each benchmark builds its own migrated database in a temporary folder, with operator "001"
// logged in and this context made the application's.
struct SqliteShop {
    QTemporaryDir dir;
    lanxu::AppContext ctx;
    lanxu::AppContext* previous = nullptr;

    SqliteShop()
    {
        auto db = lanxu::db::Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        lanxu::db::migrate(*db);
        ctx.setDb(std::move(db));
        ctx.login().OperatorCode = QStringLiteral("001");
        previous = lanxu::setApp(&ctx);
    }
    // setApp(previous) runs before the members are destroyed, so the application never points at a
    // destroyed context.
    ~SqliteShop() { lanxu::setApp(previous); }
};

void BM_NextAndSaveDocumentNumber(benchmark::State& state)
{
    SqliteShop shop;
    // A fixed day: the numbering then needs no clock of the operator interface.
    const lanxu::Numbering who{QStringLiteral("001"), false, QDate(2024, 3, 15)};
    for (auto _ : state) {
        // lanxu::app() is the shop's context here, so both calls use shop.ctx's database.
        const QString number = lanxu::NextDocumentNumber(lanxu::app().db(), who, QStringLiteral("XSD"));
        lanxu::SaveDocumentNumber(lanxu::app().db(), who, QStringLiteral("XSD"), number);
        benchmark::DoNotOptimize(number);
        // Stay below the five-digit sequence's wrap.
        if (number.endsWith(QStringLiteral("99999")))
            shop.ctx.db().execute(QStringLiteral("UPDATE GG_XZ SET DJSL = 0"));
    }
}
BENCHMARK(BM_NextAndSaveDocumentNumber);

void BM_UpdateMemberTotals(benchmark::State& state)
{
    SqliteShop shop;
    lanxu::db::Database& db = shop.ctx.db();
    // TSJ of member '999' takes the argument as a flag, so Arg(0) and Arg(1) time the totals with
    // it off and on.
    db.execute(QStringLiteral("UPDATE BM_KH SET TSJ = ? WHERE BM = '999'"), {state.range(0) != 0});
    const lanxu::Decimal amount = lanxu::Decimal::fromString(u"12.35");
    const lanxu::Decimal points = lanxu::Decimal::fromString(u"12.9");
    bool add = true;
    for (auto _ : state) {
        // Each update runs in its own committed transaction, as one document's save would.
        lanxu::db::Transaction tx(db);
        lanxu::UpdateMemberTotals(db, QStringLiteral("999"), add, amount, amount, amount, points);
        tx.commit();
        // add flips each pass, so the totals go up and back down by the same amounts instead of
        // growing without end.
        add = !add;
    }
}
BENCHMARK(BM_UpdateMemberTotals)->Arg(0)->Arg(1);

}  // namespace
