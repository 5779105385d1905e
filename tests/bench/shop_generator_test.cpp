// The generated shop on a small size: every document approved through the postings, the
// consistency check clean, no stock below zero, and the same seed giving the same shop.
#include "shop/shop_check.h"
#include "shop/shop_generator.h"

#include "support/backend_fixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace lanxu::test {
namespace {

// The size shared by the generator tests; the seed test changes only salesLines and seed.
shop::ShopSize smallShop()
{
    shop::ShopSize s;
    s.goods = 60;
    s.categories = 4;
    s.warehouses = 2;
    s.members = 25;
    s.suppliers = 3;
    s.salesLines = 2500;
    s.days = 45;  // past the first of a month: purchase returns
    // The seed test generates with 7 twice and with 8 once.
    s.seed = 7;
    return s;
}

// First column of the first row as an integer count.
qint64 count(db::Database& db, const char* sql)
{
    return db.scalar(QString::fromLatin1(sql)).toLongLong();
}

// The documents and the rows the postings moved, as text.
QString digest(db::Database& db)
{
    // Four queries, each ordered by its key, so the same shop always gives the same text; values
    // are joined by '|' and rows by newlines.
    QStringList out;
    for (const char* sql : {"SELECT ID, KHBM, ZJE, JF, QK FROM XSD_ZB ORDER BY ID",
                            "SELECT ID, GHSBM, ZJE FROM RKD_ZB ORDER BY ID",
                            "SELECT CKBM, SPBM, KCSL, KCJE, CBJJ FROM KC_KCDTB ORDER BY CKBM, SPBM",
                            "SELECT BM, LJXF, ZJF, JB, ZK FROM BM_KH ORDER BY BM"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

class ShopGeneratorTest : public BackendTest {};

TEST_P(ShopGeneratorTest, GeneratedShopIsApprovedAndConsistent)
{
    int calls = 0;
    qint64 last = 0;
    // Progress reports must never go back and must always give the size's 2500 sales lines as the
    // total.
    const shop::GeneratedCounts made = shop::generateShop(db(), smallShop(), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, last);
        EXPECT_EQ(total, 2500);
        last = done;
        ++calls;
    });
    // 45 reports, as many as the size's days, the last at 2500 done.
    EXPECT_EQ(calls, 45);
    EXPECT_EQ(last, 2500);

    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM BM_SP"), 60);
    // Every goods row has its own barcode.
    EXPECT_EQ(count(db(), "SELECT COUNT(DISTINCT TXM) FROM BM_SP"), 60);
    EXPECT_EQ(count(db(), "SELECT COUNT(DISTINCT LB) FROM BM_SP"), 4);
    // Member 999 is left out of the count; the 25 generated members remain.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM BM_KH WHERE BM <> '999'"), 25);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM XSD_MX"), 2500);
    EXPECT_EQ(made.salesLines, 2500);
    // Header counts match what generateShop returned for each kind.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM XSD_ZB"), made.sales);
    EXPECT_GT(made.salesReturns, 0);
    EXPECT_GT(made.purchaseReturns, 0);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM XTD_ZB"), made.salesReturns);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM THD_ZB"), made.purchaseReturns);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM RKD_ZB"), made.receipts);
    // Sales use both warehouses.
    EXPECT_EQ(count(db(), "SELECT COUNT(DISTINCT CKBM) FROM XSD_ZB"), 2);

    // Every document went through the postings; none left stock below zero.
    for (const char* table : {"XSD_ZB", "XTD_ZB", "RKD_ZB", "THD_ZB"})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SH <> 'T'").arg(QString::fromLatin1(table))).toInt(), 0)
            << table;
    // No stock quantity below zero anywhere.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM KC_KCDTB WHERE KCSL < 0"), 0);
    // Members and suppliers got totals from the postings.
    EXPECT_GT(count(db(), "SELECT COUNT(*) FROM BM_KH WHERE LJXF > 0"), 0);
    EXPECT_GT(count(db(), "SELECT COUNT(*) FROM BM_GHS WHERE LJJE > 0"), 0);

    // Any difference fails the test with its text.
    const auto differences = shop::checkShop(db());
    for (const auto& d : differences)
        ADD_FAILURE() << shop::differenceText(d).toStdString();

    // A shop is generated into an empty database only.
    EXPECT_THROW(shop::generateShop(db(), smallShop()), std::runtime_error);
}

TEST_P(ShopGeneratorTest, UnapprovedSalesAreAddedAfterTheLastDay)
{
    shop::ShopSize size = smallShop();
    // Only 200 sales lines are generated before the unapproved ones are added.
    size.salesLines = 200;
    shop::generateShop(db(), size);
    // 30 unapproved sales of 5 lines each.
    QStringList ids = shop::addUnapprovedSales(db(), size, 30, 5);
    ASSERT_EQ(ids.size(), 30);
    // All 30 ids differ.
    EXPECT_EQ(ids.removeDuplicates(), 0);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM XSD_ZB WHERE SH = 'F'"), 30);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_MX WHERE ID = ?"), {ids.first()}).toInt(), 5);
    // Ids begin with the date that lies days after firstDay, in yyyyMMdd form.
    EXPECT_TRUE(ids.first().startsWith(size.firstDay.addDays(size.days).toString(QStringLiteral("yyyyMMdd"))));
    // Still consistent: unapproved documents count for nothing.
    EXPECT_TRUE(shop::checkShop(db()).empty());
}

LANXU_BACKENDS(ShopGeneratorTest);

TEST(ShopGenerator, TheSameSeedGivesTheSameShop)
{
    // Each run gets its own SQLite file in a temporary directory, migrated before generation.
    QTemporaryDir dir;
    QString digests[3];
    // Equal seeds must give equal digests and a different seed a different one.
    const quint64 seeds[3] = {7, 7, 8};
    for (int i = 0; i < 3; ++i) {
        auto db = db::Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("shop%1.db").arg(i)));
        db::migrate(*db);
        shop::ShopSize size = smallShop();
        size.salesLines = 600;
        size.seed = seeds[i];
        shop::generateShop(*db, size);
        digests[i] = digest(*db);
    }
    // Guards against two empty digests passing as equal.
    EXPECT_FALSE(digests[0].isEmpty());
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_NE(digests[0], digests[2]);
}

}  // namespace
}  // namespace lanxu::test
