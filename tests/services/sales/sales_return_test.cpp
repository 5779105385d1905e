// The sales return on the goods document: returned lines, edits through the return's
// arithmetic, the paid amount taking the refund, margin and points of the document, approval.

#include "services/sales/sales_return.h"
#include "services/sales/sales_line_rows.h"
#include "support/backend_fixture.h"
#include "support/purchase_shop.h"

#include <QSqlQuery>

using namespace lanxu;
using namespace lanxu::sales;
using lanxu::test::BackendTest;

namespace {

Decimal D(const char* t)
{
    return Decimal::fromString(QString::fromLatin1(t));
}

QVariant V(const char* t)
{
    return QVariant::fromValue(D(t));
}

// Builds a goods hit with the retail price at index 0 and a different price at index 2, so a line
// priced from the wrong index would show a ZQDJ other than the retail price. JJ is the purchase
// price the margins below subtract, TDZ and TJF switch discounting and points on, and a non-empty
// JFGZ replaces the money per point, as line B shows.
GoodsHit goods(const char* code, const char* lsj, const char* jj, bool discountable, bool points,
               const char* rule = "")
{
    GoodsHit g;
    g.BM = QString::fromLatin1(code);
    g.MC = QStringLiteral("商品") + g.BM;
    g.prices[0] = D(lsj);
    g.prices[2] = D(lsj) - D("2");  // another level's price, never taken
    g.JJ = D(jj);
    g.TDZ = discountable;
    g.TJF = points;
    g.JFGZ = QString::fromLatin1(rule);
    return g;
}

class SalesReturnDocument : public BackendTest {
protected:
    // Member M1 starts with 100 total and 100 remaining points, 500 spent and 50 owed; the
    // approval test expects each of these reduced by the return.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        test::addPurchaseShop(db(), login());
        db().execute("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK) VALUES "
                     "('M1', '会员一', 100, 0, 100, 500, 0, 50)");
        // The spec gets a lambda that reads unit, not a copy of its value; doc is built after unit
        // is initialised.
        doc = std::make_unique<GoodsDocument>(db(), salesReturnDocumentSpec([this] { return unit; }));
        doc->newDocument();
        doc->setHeader(u"KHBM", "M1");
        doc->setHeader(u"KHMC", "会员一");
    }
    // A returned goods on a new line.
    int add(const GoodsHit& g, const char* discount)
    {
        // The line is built under the same return rules the document uses. SCPH " " is the
        // single-space batch of the stock row in the approval test.
        const SalesLine line = returnedLine(g, D(discount), LineRules::salesReturn(2, unit));
        const int row = doc->appendLine();
        QVariantMap values = salesLineValues(line);
        values.insert("SPBM", g.BM);
        values.insert("SPMC", g.MC);
        values.insert("SCPH", " ");
        doc->writeLine(row, values);
        return row;
    }
    // One string holds a whole line: eight columns as normalized decimals, with "-" for a null
    // column.
    QString line(int row)
    {
        QStringList out;
        for (const char* c : {"ZQDJ", "ZK", "DJ", "SL", "JE", "ML", "TJFJE", "MXJF"})
            out << (doc->lines().value(row, QString::fromLatin1(c)).isNull()
                        ? QString("-")
                        : doc->lines().decimal(row, QString::fromLatin1(c)).normalized().toString());
        return out.join(' ');
    }
    QString header(const char* column) { return doc->header().decimal(0, QString::fromLatin1(column)).normalized().toString(); }

    Decimal unit = D("2");
    std::unique_ptr<GoodsDocument> doc;
};

TEST_P(SalesReturnDocument, LinesArePricedAtTheRetailPriceAndEditedThroughTheReturnArithmetic)
{
    // ZQDJ LSJ (not the level price), ZK the member discount, DJ to the price decimals, JE to 2.
    const int a = add(goods("A", "10", "6", true, true), "0.85");
    // A: DJ 10 × 0.85 = 8.5, ML 8.5 − JJ 6 = 2.5, points 8.5 / unit 2 = 4.25.
    EXPECT_EQ(line(a), "10 0.85 8.5 1 8.5 2.5 8.5 4.25");
    // B: 3.333 rounds to DJ 3.33 and ML 3.33 − 1 = 2.33. Its rule of 3 gives 3.33 / 3 = 1.11.
    const int b = add(goods("B", "3.333", "1", false, true, "3"), "0.85");
    EXPECT_EQ(line(b), "3.333 1 3.33 1 3.33 2.33 3.33 1.11") << "not discountable: ZK 1; JFGZ divides";

    // Each edit starts from the result of the one before. SL 3 gives JE 25.5 and ML 25.5 − 18. A
    // typed DJ 8.125 keeps its three places, while JE 24.375 rounds to 24.38. ZK 0.777 reprices DJ
    // to 10 × 0.777. A typed JE 20 keeps DJ and gives ML 20 − 18 and MXJF 20 / 2.
    const struct {
        const char* column;
        const char* value;
        const char* expected;
    } edits[] = {
        {"SL", "3", "10 0.85 8.5 3 25.5 7.5 25.5 12.75"},
        {"DJ", "8.125", "10 0.85 8.125 3 24.38 6.38 24.38 12.19"},
        {"ZK", "0.777", "10 0.777 7.77 3 23.31 5.31 23.31 11.655"},
        {"JE", "20", "10 0.777 7.77 3 20 2 20 10"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.column);
        ASSERT_TRUE(doc->setLine(a, QString::fromLatin1(e.column), V(e.value)));
        EXPECT_EQ(line(a), e.expected);
    }
    // The totals add both lines: ZJE 20 + 3.33, ZML 2 + 2.33.
    EXPECT_EQ(header("ZJE"), "23.33");
    EXPECT_EQ(header("ZML"), "4.33");
    EXPECT_EQ(header("JF"), "11") << "whole points of 10 + 1.11";

    // "+2" in the entry box goes through the same arithmetic.
    ASSERT_TRUE(doc->applyQuantityEntry(b, "+2"));
    EXPECT_EQ(line(b), "3.333 1 3.33 3 9.99 6.99 9.99 3.33");
}

TEST_P(SalesReturnDocument, TypedValuesThatWouldBeRefusedAreFoundBeforeTheLineChanges)
{
    const int a = add(goods("A", "10", "6", false, true), "0.85");
    const QString before = line(a);
    const LineRules rules = LineRules::salesReturn(2, unit);
    // checkTypedLineValue throws LineError carrying the user-facing text for a value the line
    // would refuse; ZK is refused because A was built with TDZ false.
    try {
        checkTypedLineValue(doc->lines(), a, u"ZK", V("0.5"), rules);
        FAIL() << "a discount on goods that may not be discounted";
    } catch (const LineError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "该商品不允许打折！");
    }
    EXPECT_NO_THROW(checkTypedLineValue(doc->lines(), a, u"SL", V("2"), rules));
    // The company's money per point of 0 divides the points of a line that earns them.
    const LineRules noUnit = LineRules::salesReturn(2, D("0"));
    // With a unit of 0, SL, DJ and JE are each refused because each recomputes the line's points,
    // while BZ passes.
    for (const char* column : {"SL", "DJ", "JE"})
        EXPECT_THROW(checkTypedLineValue(doc->lines(), a, QString::fromLatin1(column), V("2"), noUnit), LineError)
            << column;
    EXPECT_NO_THROW(checkTypedLineValue(doc->lines(), a, u"BZ", "x", noUnit));
    EXPECT_EQ(line(a), before) << "checking changes nothing";

    // returnedLine itself refuses goods whose own rule is 0.
    EXPECT_THROW(returnedLine(goods("Z", "5", "1", true, true, "0"), D("1"), rules), LineError)
        << "a goods rule of 0";
    const int c = add(goods("C", "4", "1", true, false), "1");
    EXPECT_NO_THROW(checkTypedLineValue(doc->lines(), c, u"SL", V("2"), noUnit)) << "no points, no division";
}

TEST_P(SalesReturnDocument, ThePaidAmountTakesTheRefundAfterEveryChangeOfTheLines)
{
    // With discount 1 the refund is 10, and SF follows it.
    const int a = add(goods("A", "10", "6", true, true), "1");
    EXPECT_EQ(header("SF"), "10");
    EXPECT_EQ(header("QK"), "0");

    doc->setHeader(u"SF", V("4"));
    EXPECT_EQ(header("QK"), "6") << "a smaller payment leaves the rest on account";
    // Changing SL sets SF to the new refund of 20, replacing the typed 4, so QK is 0 again.
    doc->setLine(a, u"SL", V("2"));
    EXPECT_EQ(header("SF"), "20");
    EXPECT_EQ(header("QK"), "0");

    // The walk-in customer earns no points.
    doc->setHeader(u"KHBM", "999");
    // After the customer changes, recomputeTotals drops JF to 0 and leaves SF at the refund.
    doc->recomputeTotals();
    EXPECT_EQ(header("JF"), "0");
    EXPECT_EQ(header("SF"), "20");
}

TEST_P(SalesReturnDocument, ApprovalPutsTheCostBackAndTakesTheReturnOffTheMember)
{
    // A starts with 8 units worth 40 at cost 5.
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'A', ' ', 8, 40, 5)");
    const int a = add(goods("A", "10", "6", true, true), "1");
    // Returning 2 at JJ 6 adds 12, so the cost is 52 / 10 = 5.2. For the member, LJXF is 500 − 20,
    // ZHQK is 50 − (20 − 15 paid), and ZJF and SYJF are 100 − 20 / 2.
    doc->setLine(a, u"SL", V("2"));
    doc->setHeader(u"SF", V("15"));
    // If approval fails, the failure message shows the texts collected by ui.
    ASSERT_TRUE(doc->approve(PostingOperation::Approve)) << ui.texts().join('\n').toStdString();
    QSqlQuery s = db().exec("SELECT KCSL, KCJE, CBJJ FROM KC_KCDTB WHERE SPBM = 'A'");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(Decimal::fromVariant(s.value(0), 4), D("10"));
    EXPECT_EQ(Decimal::fromVariant(s.value(1), 4), D("52"));
    EXPECT_EQ(Decimal::fromVariant(s.value(2), 6), D("5.2"));
    QSqlQuery m = db().exec("SELECT LJXF, ZHQK, ZJF, SYJF FROM BM_KH WHERE BM = 'M1'");
    ASSERT_TRUE(m.next());
    EXPECT_EQ(Decimal::fromVariant(m.value(0), 4), D("480"));
    EXPECT_EQ(Decimal::fromVariant(m.value(1), 4), D("45"));
    EXPECT_EQ(Decimal::fromVariant(m.value(2), 4), D("90"));
    EXPECT_EQ(Decimal::fromVariant(m.value(3), 4), D("90"));
}

// Instantiates the parameterized tests once for each backend the macro supplies.
LANXU_BACKENDS(SalesReturnDocument);

}  // namespace
