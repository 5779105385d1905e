/*
 * Tests the sales lookup queries against a database that SetUp fills with four members and four
 * goods. Each test adds the rows it needs, such as stock batches, document headers and lines,
 * packages or deposits, and then checks the codes or values that findMembers, searchSaleGoods,
 * searchReturnGoods, firstFreeNumber, storedTotalMismatch, packageLines and openDeposits return.
 * The `codes` helpers reduce result rows to comparable string lists, so expected orders are part
 * of each case. LANXU_BACKENDS runs every test once per database backend.
 */
#include "services/sales/sales_lookup.h"
#include "support/backend_fixture.h"

namespace lanxu::sales {
namespace {

using lanxu::test::BackendTest;

class SalesLookup : public BackendTest {
protected:
    // Every test starts from the same members and goods. Discounts of nullptr become NULL, so 0002
    // and 0200 carry no discount while 0001 and 0130 do.
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the fixture skips this backend, no rows are inserted and the test body is not run.
        if (IsSkipped())
            return;
        //        code    card     name      initials phone          warehouse grade
        addMember("0001", "K900", "张三", "ZS", "13800000000", "01", "售价三", "0.9");
        addMember("0002", "K913", "李四", "LS", "15900000000", "02", "原价", nullptr);
        addMember("0130", "K777", "王五", "WW", "17700000000", "01", "", "0.95");
        addMember("0200", "K888", "赵六", "ZL", "18800000000", "01", "", nullptr);
        addGoods("0101", "6901234567890", "KKL", "可口可乐", "10", "8", true);
        addGoods("0102", "6901234567891", "KKLZ", "可口可乐零度", "11", "9", false);
        addGoods("0203", "2000000000001", "abc", "散装大米", "5", "4", true);
        addGoods("0204", "2000000000002", "xabcx", "大米abc", "6", "5", true);
    }
    void addMember(const char* code, const char* card, const char* name, const char* initials, const char* phone,
                   const char* warehouse, const char* grade, const char* discount)
    {
        // Balance 12.5 and debt 3 are fixed for every member, which is what the memberAccount
        // checks compare against.
        db().execute("INSERT INTO BM_KH (BM, KH, MC, JP, DH, CKBM, JG, ZK, ZHYE, ZHQK) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 12.5, 3)",
                     {code, card, name, initials, phone, warehouse, grade, discount ? dec(discount) : QVariant()});
    }
    void addGoods(const char* code, const char* barcode, const char* initials, const char* name, const char* lsj,
                  const char* sj3, bool discountable)
    {
        // JJ is always 6 and JFGZ always '5', so the pricing checks expect goodsCost 6 and
        // pointsRule "5". LB is the first two characters of the goods code, so "0101" gets "01".
        db().execute("INSERT INTO BM_SP (BM, TXM, JP, MC, LSJ, SJ3, JJ, TDZ, TJF, JFGZ, LB) "
                     "VALUES (?, ?, ?, ?, ?, ?, 6, ?, ?, '5', ?)",
                     {code, barcode, initials, name, dec(lsj), dec(sj3), discountable, true, QString(code).left(2)});
    }
    void addStock(const char* goods, const char* batch, const char* quantity, const char* cost)
    {
        // Stock always goes to warehouse '01', the warehouse the goods searches ask for.
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, CBJJ) VALUES ('01', ?, ?, ?, ?)",
                     {goods, batch, dec(quantity), dec(cost)});
    }
    static QStringList codes(const QList<MemberRow>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.code;
        return out;
    }
    // A hit prints as code or code/batch, and a blank batch such as " " trims to empty. So the
    // 0203 row stocked under " " prints as plain "0203", as do goods with no stock row at all.
    static QStringList codes(const QList<GoodsHit>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.BM + (r.SCPH.trimmed().isEmpty() ? QString() : "/" + r.SCPH);
        return out;
    }
};

// For "13", 0001 matches on its phone, 0002 on its card K913 and 0130 on its code. 0200 matches
// nothing. Limiting to warehouse "01" drops 0002, whose warehouse is 02.
TEST_P(SalesLookup, MembersByAnyOfFiveColumnsOrExactly)
{
    const struct {
        const char* code;
        bool exact;
        bool byWarehouse;
        QStringList expected;
    } cases[] = {
        {"13", false, false, {"0001", "0002", "0130"}},  // code, card, name, initials or phone contain 13
        {"13", false, true, {"0001", "0130"}},           // only the operator's warehouse 01
        {"13", true, false, {}},
        {"0130", true, false, {"0130"}},
        {"zs", false, false, {"0001"}},                   // without regard to case
        {"王", false, false, {"0130"}},
        {"", false, false, {"0001", "0002", "0130", "0200", "999"}},  // an empty code matches every member
        {"999", false, true, {"999"}},                   // the walk-in customer always exactly, any warehouse
        {"K_13", false, false, {"0002"}},                // "_" stays a wildcard
        {"' OR '1'='1", false, false, {}},
    };
    // SCOPED_TRACE names the failing case's code, because all cases share one EXPECT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(codes(findMembers(db(), QString::fromUtf8(c.code), c.exact, c.byWarehouse, "01")), c.expected);
    }
    // An empty warehouse is passed with byWarehouse false, so no warehouse filter applies.
    const QList<MemberRow> one = findMembers(db(), "0001", true, false, {});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].grade, "售价三");
    // The grade text of member 0001 maps to price level 3, the level passed to pricing(3) in the
    // goods test.
    EXPECT_EQ(priceLevelOfGrade(one[0].grade), 3);
    EXPECT_EQ(*one[0].discount, Decimal::fromString(u"0.9"));
    // Member 0200 was inserted with a NULL discount, so its discount is an empty optional rather
    // than zero.
    EXPECT_FALSE(findMembers(db(), "0200", true, false, {})[0].discount.has_value());

    // The balance and debt come from the constants in addMember. An unknown code gives found false
    // instead of failing.
    const MemberAccount a = memberAccount(db(), "0002");
    EXPECT_TRUE(a.found);
    EXPECT_FALSE(a.discount.has_value());
    EXPECT_EQ(a.balance, Decimal::fromString(u"12.5"));
    EXPECT_EQ(a.debt, Decimal(3));
    EXPECT_FALSE(memberAccount(db(), "nobody").found);
}

// Goods 0101 gets two batches, one of them empty (quantity 0), and 0203 gets a single batch under
// the blank " " batch. 0102 and 0204 get no stock row.
TEST_P(SalesLookup, GoodsOncePerBatchOrOnlyWithStock)
{
    // A1 is inserted first with cost 5.5. The hits checked below expect A1 before B2.
    addStock("0101", "A1", "2", "5.5");
    addStock("0101", "B2", "0", "5");
    addStock("0203", " ", "3", "4");

    const struct {
        const char* pattern;
        bool inStockOnly;
        QStringList expected;
    } cases[] = {
        {"%0101%", false, {"0101/A1", "0101/B2"}},
        {"%0101%", true, {"0101/A1"}},
        {"%abc%", false, {"0203", "0204"}},  // initials containing abc
        {"abc", false, {"0203"}},            // a whole initials only
        {"6901234567891", false, {"0102"}},   // a whole barcode
        {"KKL", false, {"0101/A1", "0101/B2"}},
        {"0102", true, {}},                   // no stock row: not offered when stock must be there
        {"%", false, {"0101/A1", "0101/B2", "0102", "0203", "0204"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(codes(searchSaleGoods(db(), "01", QString::fromLatin1(c.pattern), c.inStockOnly)), c.expected);
    }
    // A bare "0101" with no wildcard finds the same two batches. The first hit is A1, so its CBJJ
    // is 5.5 and its KCSL is 2.
    const QList<GoodsHit> hits = searchSaleGoods(db(), "01", "0101", false);
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].CBJJ, Decimal::fromString(u"5.5"));
    EXPECT_EQ(*hits[0].KCSL, Decimal(2));
    // pricing(3) takes the level-3 price from SJ3 (8 for 0101), not LSJ (10). goodsCost 6 is the
    // fixed JJ value.
    const GoodsPricing p = hits[0].pricing(3);
    EXPECT_EQ(p.levelPrice, Decimal(8));
    EXPECT_EQ(p.goodsCost, Decimal(6));
    EXPECT_TRUE(p.discountable);
    EXPECT_EQ(p.pointsRule, "5");
    // 0102 has no stock row, so its hit still appears but has an empty KCSL.
    EXPECT_FALSE(searchSaleGoods(db(), "01", "0102", false)[0].KCSL.has_value());

    // The return offers every goods without stock rows.
    EXPECT_EQ(codes(searchReturnGoods(db(), "0101")), QStringList{"0101"});
    // Return hits list each goods once, without batches. So "%abc%" yields 0203 and 0204 even
    // though 0204 has no stock.
    EXPECT_EQ(codes(searchReturnGoods(db(), "%abc%")), (QStringList{"0203", "0204"}));
}

// Document ...01 has two lines and ...02 one line (without a header). ...03 has a header but no
// lines, so for XSD_MX the first number without lines counting from ...01 is ...03.
TEST_P(SalesLookup, NewNumbersSkipDocumentsWithLinesAndTheTotalCheckFindsADifference)
{
    db().execute("INSERT INTO XSD_ZB (ID, ZJE) VALUES ('2024031500100001', 99)");
    db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, JE) VALUES ('2024031500100001', 1, '0101', 60)");
    db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, JE) VALUES ('2024031500100001', 2, '0102', 40)");
    db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, JE) VALUES ('2024031500100002', 1, '0101', 1)");
    db().execute("INSERT INTO XSD_ZB (ID, ZJE) VALUES ('2024031500100003', 0)");

    EXPECT_EQ(firstFreeNumber(db(), "XSD_MX", "2024031500100001"), "2024031500100003");
    // A start number that has no lines in the table comes back unchanged. XTD_MX has no lines at
    // all, so ...01 is returned for it.
    EXPECT_EQ(firstFreeNumber(db(), "XSD_MX", "2024031500100005"), "2024031500100005");
    EXPECT_EQ(firstFreeNumber(db(), "XTD_MX", "2024031500100001"), "2024031500100001");

    // The lines sum to 60 + 40 = 100 while the header holds 99, so the mismatch reports the lines'
    // sum, 100. After the header is set to 100 there is no mismatch.
    EXPECT_EQ(storedTotalMismatch(db(), "2024031500100001"), Decimal(100));
    db().execute("UPDATE XSD_ZB SET ZJE = 100 WHERE ID = '2024031500100001'");
    EXPECT_EQ(storedTotalMismatch(db(), "2024031500100001"), std::nullopt);
    EXPECT_EQ(storedTotalMismatch(db(), "2024031500100003"), std::nullopt);  // no lines
}

TEST_P(SalesLookup, PackagesAndOpenDeposits)
{
    db().execute("INSERT INTO BM_TXLB (BM, MC) VALUES ('T1', '早餐套餐')");
    db().execute("INSERT INTO BM_TXLB (BM, MC) VALUES ('T2', '午餐套餐')");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, DJ) VALUES ('T1', '0203', 2, 4.5)");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, DJ) VALUES ('T1', '0101', 1, 3)");
    // Package names come back in the order of their codes T1 and T2.
    EXPECT_EQ(packageNames(db()), (QStringList{"早餐套餐", "午餐套餐"}));
    const QList<PackageLine> lines = packageLines(db(), "早餐套餐");
    ASSERT_EQ(lines.size(), 2);
    // In the order entered, not by code.
    EXPECT_EQ(lines[0].goods, "0203");
    EXPECT_EQ(lines[0].quantity, Decimal(2));
    EXPECT_EQ(lines[0].price, Decimal::fromString(u"4.5"));
    EXPECT_EQ(lines[1].goods, "0101");
    EXPECT_TRUE(packageLines(db(), "无此套餐").isEmpty());

    // D1 still has 1 unit left (SYSL). D2 has nothing left, and D3 belongs to member 0002, so only
    // D1 counts as open for 0001.
    db().execute("INSERT INTO JCD_ZB (ID, RQ, KHBM, SPBM, SPMC, JCSL, TQSL, SYSL) VALUES ('D1', ?, '0001', '0101', '可乐', 2, 1, 1)",
                 {QDate(2024, 3, 1)});
    db().execute("INSERT INTO JCD_ZB (ID, RQ, KHBM, SPBM, SPMC, JCSL, TQSL, SYSL) VALUES ('D2', ?, '0001', '0101', '可乐', 2, 2, 0)",
                 {QDate(2024, 3, 2)});
    db().execute("INSERT INTO JCD_ZB (ID, RQ, KHBM, SPBM, SPMC, JCSL, TQSL, SYSL) VALUES ('D3', ?, '0002', '0101', '可乐', 2, 0, 2)",
                 {QDate(2024, 3, 3)});
    const QList<OpenDeposit> open = openDeposits(db(), "0001");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].id, "D1");
    EXPECT_EQ(open[0].remaining, Decimal(1));
    // The deposit date is read back through `.date()`, so only its calendar day is compared.
    EXPECT_EQ(open[0].date.date(), QDate(2024, 3, 1));
}

LANXU_BACKENDS(SalesLookup);

}  // namespace
}  // namespace lanxu::sales
