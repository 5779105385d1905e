// The consistency check of a shop: a small shop posted through the posting service reports
// nothing; each kind of fault is reported as the one value that differs.
#include "shop/shop_check.h"

#include "services/stock_posting.h"
#include "support/backend_fixture.h"

#include <algorithm>

namespace lanxu::test {
namespace {

// Approved through the posting service:
//   receipt R1 (supplier written "s1", owed 12): G1 10, G2 batch B1 5         stock G1 +10, G2/B1 +5
//   sale X1 (M1, owed 4, points 2.7): G1 3                                    G1 -3
//   deposit sale X2 (M1): G1 2                                                quantity stays
//   sales return T1 (M1, points 1.5): G1 1                                    G1 +1
//   purchase return P1 (S1): G2 batch B1 1                                    G2/B1 -1
// and an unapproved sale X3 of G1 100 by the walk-in customer.
// Stock 01/G1 8, 01/G2/B1 4; M1 spent 9 + 6 - 3 = 12, owes 4, has 2 - 1 = 1 point; S1 bought
// 30 - 2 = 28 and is owed 12.
class ShopCheckTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Supplier and member start with every total at zero, so each total the check expects
        // comes from the postings alone.
        db().execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S1', '一号', 0, 0)"));
        db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, LJXF, ZHQK, ZHYE, ZJF, DXJF, SYJF) "
                                    "VALUES ('M1', '王伟', 0, 0, 0, 0, 0, 0)"));
        // Supplier written in lower case; the cases still expect R1 in S1's purchases, as 30 - 2 =
        // 28.
        header("RKD_ZB", "R1", "GHSBM", "s1", "30", "12");
        // A single space is the no-batch value; it shows at the end of keys such as "01/G1/ ".
        line("RKD_MX", "R1", 1, "G1", " ", "10");
        line("RKD_MX", "R1", 2, "G2", "B1", "5");
        // X1 and X3 are written with MS 1, X2 with MS 2, the deposit sale whose quantity stays in
        // stock; R1, T1 and P1 leave MS out.
        header("XSD_ZB", "X1", "KHBM", "M1", "9", "4", "2.7", 1);
        line("XSD_MX", "X1", 1, "G1", " ", "3");
        header("XSD_ZB", "X2", "KHBM", "M1", "6", "0", "0", 2);
        line("XSD_MX", "X2", 1, "G1", " ", "2");
        // Points 2.7 on X1 and 1.5 on T1 leave M1 with the ZJF of 1 the tests expect.
        header("XTD_ZB", "T1", "KHBM", "M1", "3", "0", "1.5");
        line("XTD_MX", "T1", 1, "G1", " ", "1");
        header("THD_ZB", "P1", "GHSBM", "S1", "2", "0");
        line("THD_MX", "P1", 1, "G2", "B1", "1");
        // X3 stays unapproved: the walk-in sale of G1 100 that the approved-without-posting case
        // switches on, giving 8 - 100 = -92.
        header("XSD_ZB", "X3", "KHBM", "999", "0", "0", "0", 1);
        line("XSD_MX", "X3", 1, "G1", " ", "100");
        // X3 is left out, so it moves nothing; each of the five postings must succeed.
        for (const auto& [kind, id] : {std::pair{"RKD", "R1"}, {"XSD", "X1"}, {"XSD", "X2"}, {"XTD", "T1"}, {"THD", "P1"}}) {
            const PostingResult r = postDocument(db(), QStringLiteral("001"), *findPostingKind(QString::fromLatin1(kind)),
                                                 QString::fromLatin1(id), PostingOperation::Approve, {});
            ASSERT_TRUE(r.posted()) << id << ": " << r.reason.toStdString();
        }
    }

    void header(const char* table, const char* id, const char* partyColumn, const char* party, const char* total,
                const char* owed, const char* points = nullptr, int mode = 0)
    {
        // HK is always written as 0; JF and MS are added only when given, and mode 0 leaves MS
        // out.
        QString columns = QStringLiteral("ID, CKBM, SH, %1, ZJE, QK, HK").arg(QString::fromLatin1(partyColumn));
        QVariantList values{QString::fromLatin1(id), QStringLiteral("01"), QStringLiteral("F"), QString::fromLatin1(party),
                            dec(total), dec(owed), dec("0")};
        if (points) {
            columns += QStringLiteral(", JF");
            values << dec(points);
        }
        if (mode) {
            columns += QStringLiteral(", MS");
            values << mode;
        }
        // One ? placeholder per value: seven for R1's header, eight for T1's with points, nine for
        // X1's with points and mode.
        db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(QString::fromLatin1(table), columns,
                              QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                     values);
    }
    void line(const char* table, const char* id, int number, const char* goods, const char* batch, const char* quantity)
    {
        // The line amount JE is always 0.
        db().execute(QStringLiteral("INSERT INTO %1 (ID, DJXH, SPBM, SCPH, SL, JE) VALUES (?, ?, ?, ?, ?, 0)")
                         .arg(QString::fromLatin1(table)),
                     {QString::fromLatin1(id), number, QString::fromLatin1(goods), QString::fromLatin1(batch), dec(quantity)});
    }
};

TEST_P(ShopCheckTest, AShopPostedThroughTheServiceReportsNothing)
{
    // The postings did move the rows the check compares.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("SELECT KCSL FROM KC_KCDTB WHERE SPBM = 'G1'"))), Decimal(8));
    // 9 (X1) + 6 (X2) - 3 (T1) = 12.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("SELECT LJXF FROM BM_KH WHERE BM = 'M1'"))), Decimal(12));
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("SELECT ZJF FROM BM_KH WHERE BM = 'M1'"))), Decimal(1));

    const auto differences = shop::checkShop(db());
    for (const auto& d : differences)
        ADD_FAILURE() << shop::differenceText(d).toStdString();
}

TEST_P(ShopCheckTest, EachFaultIsReportedAsTheValueThatDiffers)
{
    // One planted fault: the statement, then the difference the check must report for it.
    struct Case {
        const char* name;
        const char* fault;
        const char* table;
        const char* key;
        const char* column;
        const char* stored;  // nullptr: no such row
        const char* expected;
        int totals = 0;  // the ledger's totals rows that differ too
    };
    // Expected values come from the shop note: X1's quantity changed to 4 gives 8 - 1 = 7 in the
    // ledger while the stock stays 8, a NULL debt reads as stored 0, and R1's total raised to 31
    // gives purchases of 31 - 2 = 29.
    const Case cases[] = {
        {"stock row moved by hand", "UPDATE KC_KCDTB SET KCSL = KCSL + 1 WHERE SPBM = 'G1'", "KC_KCDTB", "01/G1/ ",
         "KCSL", "9", "8"},
        {"stock row lost", "DELETE FROM KC_KCDTB WHERE SPBM = 'G2'", "KC_KCDTB", "01/G2/B1", "KCSL", nullptr, "4"},
        // The ledger takes documents written past the postings before it is checked; the stock does not.
        {"posted line changed afterwards", "UPDATE XSD_MX SET SL = 4 WHERE ID = 'X1'", "KC_KCDTB", "01/G1/ ", "KCSL", "8",
         "7"},
        {"approved without posting", "UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'X3'", "KC_KCDTB", "01/G1/ ", "KCSL", "8",
         "-92"},
        {"ledger row lost", "DELETE FROM KC_JXCMX WHERE ID = 'X1'", "KC_JXCMX", "XSD/X1/01/G1/", "KCSL", nullptr, "-3"},
        {"sale counted as a withdrawal", "UPDATE KC_JXCMX SET YDLX = 4 WHERE ID = 'X1'", "KC_JXCMX", "XSD/X1/01/G1/",
         "YDLX", "4", "3"},
        {"sale given a day its document lacks", "UPDATE KC_JXCMX SET RQBM = 20240101 WHERE ID = 'X1'", "KC_JXCMX",
         "XSD/X1/01/G1/", "RQBM", "20240101", "-1", 4},
        {"totals row added by hand",
         "INSERT INTO KC_JXCHZ (ND, CKBM, YDLX, SPBM, KCSL, SL, JE, ML, HS) VALUES (2024, '01', 1, 'G1', 5, 5, 0, 0, 1)",
         "KC_JXCHZ", "2024/01/1/G1", "KCSL", "5", "0"},
        {"member spending", "UPDATE BM_KH SET LJXF = 11 WHERE BM = 'M1'", "BM_KH", "M1", "LJXF", "11", "12"},
        {"member points", "UPDATE BM_KH SET ZJF = 2 WHERE BM = 'M1'", "BM_KH", "M1", "ZJF", "2", "1"},
        {"member debt emptied", "UPDATE BM_KH SET ZHQK = NULL WHERE BM = 'M1'", "BM_KH", "M1", "ZHQK", "0", "4"},
        {"supplier debt", "UPDATE BM_GHS SET ZHQK = 13 WHERE BM = 'S1'", "BM_GHS", "S1", "ZHQK", "13", "12"},
        {"supplier purchases", "UPDATE RKD_ZB SET ZJE = 31 WHERE ID = 'R1'", "BM_GHS", "S1", "LJJE", "28", "29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in its own transaction and is rolled back after the check.
        db::Transaction tx(db());
        db().execute(QString::fromLatin1(c.fault));
        const auto differences = shop::checkShop(db());
        tx.rollback();
        // A fault planted in the totals table itself must be its only difference.
        const bool totalsFault = QString::fromLatin1(c.table) == "KC_JXCHZ";
        const auto totals = std::count_if(differences.begin(), differences.end(),
                                          [](const shop::Difference& d) { return d.table == "KC_JXCHZ"; });
        // Other faults may also leave totals rows behind; only the day case expects any, 4 of
        // them.
        EXPECT_EQ(totals, totalsFault ? 1 : c.totals);
        ASSERT_EQ(differences.size() - totals, totalsFault ? 0u : 1u);
        // The first difference is taken as the case's own, so the check must list it ahead of any
        // KC_JXCHZ rows.
        const shop::Difference& d = differences.front();
        EXPECT_EQ(d.table, QString::fromLatin1(c.table));
        EXPECT_TRUE(d.key.startsWith(QString::fromLatin1(c.key))) << d.key.toStdString();
        EXPECT_EQ(d.column, QString::fromLatin1(c.column));
        // A null stored value in the case means the row is missing, so the difference carries no
        // stored value.
        if (c.stored) {
            ASSERT_TRUE(d.stored.has_value());
            EXPECT_EQ(*d.stored, Decimal::fromString(QString::fromLatin1(c.stored)));
        } else {
            EXPECT_FALSE(d.stored.has_value());
        }
        EXPECT_EQ(d.expected, Decimal::fromString(QString::fromLatin1(c.expected)));
    }
    // After every rollback the shop is clean again.
    EXPECT_TRUE(shop::checkShop(db()).empty());
}

TEST_P(ShopCheckTest, TheTextNamesRowColumnAndBothValues)
{
    // Both faults stay; the expected list also fixes the order, the stock row before the member.
    db().execute(QStringLiteral("DELETE FROM KC_KCDTB WHERE SPBM = 'G2'"));
    db().execute(QStringLiteral("UPDATE BM_KH SET LJXF = 11.5 WHERE BM = 'M1'"));
    QStringList texts;
    for (const auto& d : shop::checkShop(db()))
        texts << shop::differenceText(d);
    // A missing row prints as "missing"; 11.5 prints without trailing zeros.
    EXPECT_EQ(texts, QStringList({QStringLiteral("KC_KCDTB 01/G2/B1 KCSL missing (documents: 4)"),
                                  QStringLiteral("BM_KH M1 LJXF 11.5 (documents: 12)")}));
}

LANXU_BACKENDS(ShopCheckTest);

}  // namespace
}  // namespace lanxu::test
