/*
 * Tests sales lines held in record sets, on each backend. SetUp opens the XSD_MX rows of document
 * X1, and addLine appends a row and writes every column that salesLineValues gives for a
 * SalesLine. salesLineOf reads a row back into a SalesLine. recomputeSalesLine applies the rule of
 * the column just changed to that row. writeSalesTotals sums the lines into a XSD_ZB header row.
 */
#include "services/sales/sales_line_rows.h"
#include "support/backend_fixture.h"

namespace lanxu::sales {
namespace {

using lanxu::test::BackendTest;

class SalesLineRows : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has no connection to open the record set on.
        if (IsSkipped())
            return;
        lines = std::make_unique<db::RecordSet>(db());
        lines->open(QStringLiteral("XSD_MX"), QStringLiteral("SELECT * FROM XSD_MX WHERE ID = ?"), {QStringLiteral("X1")});
    }
    int addLine(const SalesLine& line)
    {
        // The new row's index is returned so that tests can read or change that row.
        const int row = lines->appendRow();
        const QVariantMap values = salesLineValues(line);
        for (auto it = values.begin(); it != values.end(); ++it)
            lines->setValue(row, it.key(), it.value());
        return row;
    }
    std::unique_ptr<db::RecordSet> lines;
};

TEST_P(SalesLineRows, ALineReadsBackAsItWasWritten)
{
    SalesLine l;
    l.ZQDJ = d("3.33");
    l.ZK = d("0.95");
    l.DJ = d("3.1635");
    l.SL = d("2");
    l.JE = d("6.33");
    l.JJ = d("1.5");
    l.ML = d("3.33");
    l.TDZ = false;
    l.TJF = true;
    l.TJFJE = d("6.33");
    l.JFGZ = QStringLiteral("5");
    l.MXJF = d("1.266");
    // The line is written by addLine and read straight back, so every field must survive
    // salesLineValues and the record set.
    const SalesLine back = salesLineOf(*lines, addLine(l));
    EXPECT_EQ(back.ZQDJ, l.ZQDJ);
    EXPECT_EQ(back.ZK, l.ZK);
    EXPECT_EQ(back.DJ, l.DJ);
    EXPECT_EQ(back.SL, l.SL);
    EXPECT_EQ(back.JE, l.JE);
    EXPECT_EQ(back.ML, l.ML);
    EXPECT_FALSE(back.TDZ);
    EXPECT_TRUE(back.TJF);
    ASSERT_TRUE(back.TJFJE.has_value());
    EXPECT_EQ(*back.TJFJE, d("6.33"));
    EXPECT_EQ(back.MXJF, l.MXJF);

    // A line without points keeps TJFJE empty; an empty discount counts as none.
    const int plain = lines->appendRow();
    EXPECT_FALSE(salesLineOf(*lines, plain).TJFJE.has_value());
    EXPECT_EQ(salesLineOf(*lines, plain).ZK, Decimal(1));
}

TEST_P(SalesLineRows, EachChangedColumnRecomputesTheLineByItsRule)
{
    // Two price decimals and a company points unit of 10; each case's JFGZ of 5 is used as the
    // points divisor instead.
    const LineRules rules = LineRules::sale(2, d("10"));
    struct Case {
        const char* column;
        const char* value;
        const char* DJ;
        const char* JE;
        const char* ML;
        const char* MXJF;
    };
    // ZQDJ 3.33, ZK 1, DJ 3.33, SL 1, JJ 1, points by JFGZ "5".
    const Case cases[] = {
        {"ZK", "0.95", "3.16", "3.16", "2.16", "0.632"},
        {"SL", "3", "3.33", "9.99", "6.99", "1.998"},
        {"DJ", "-1.125", "-1.125", "-1.13", "-2.13", "-0.226"},
        {"JE", "12", "3.33", "12", "11", "2.4"},
    };
    // For ZK 0.95, DJ 3.33*0.95 = 3.1635 rounds to 3.16, JE is 3.16, ML is 3.16 less cost 1 = 2.16
    // and the points are 3.16/5 = 0.632; for JE 12 the price stays 3.33, ML is 11 and the points
    // are 2.4.
    for (const Case& c : cases) {
        SalesLine l;
        l.ZQDJ = d("3.33");
        l.DJ = d("3.33");
        l.JE = d("3.33");
        l.JJ = d("1");
        l.TJF = true;
        l.JFGZ = QStringLiteral("5");
        const int row = addLine(l);
        // The new value goes into the row first; recomputeSalesLine reads it from the row and
        // picks the rule by the column name.
        lines->setValue(row, QString::fromLatin1(c.column), QVariant::fromValue(d(c.value)));
        recomputeSalesLine(*lines, row, QString::fromLatin1(c.column), rules);
        const SalesLine out = salesLineOf(*lines, row);
        EXPECT_EQ(out.DJ, d(c.DJ)) << c.column;
        EXPECT_EQ(out.JE, d(c.JE)) << c.column;
        EXPECT_EQ(out.ML, d(c.ML)) << c.column;
        EXPECT_EQ(out.MXJF, d(c.MXJF)) << c.column;
    }
}

TEST_P(SalesLineRows, APointsDivisorOfZeroLeavesTheLineAsItWas)
{
    SalesLine l;
    l.DJ = d("2");
    l.JE = d("2");
    l.TJF = true;
    l.JFGZ = QStringLiteral("0");
    const int row = addLine(l);
    lines->setValue(row, u"SL", QVariant::fromValue(d("4")));
    // JFGZ 0 makes the points divide by zero, so the recompute throws LineError.
    EXPECT_THROW(recomputeSalesLine(*lines, row, u"SL", LineRules::sale(2, d("10"))), LineError);
    // JE stays 2 and does not become 4*2 = 8, so the refused recompute writes nothing back.
    EXPECT_EQ(lines->decimal(row, u"JE"), d("2"));
}

TEST_P(SalesLineRows, HeaderTotalsTakeWholePointsDoubledOnRequestAndNoneForTheWalkInCustomer)
{
    db::RecordSet header(db());
    header.open(QStringLiteral("XSD_ZB"), QStringLiteral("SELECT * FROM XSD_ZB WHERE ID = ?"), {QStringLiteral("X1")});
    header.appendRow();
    for (const char* points : {"2.4", "1.9"}) {
        SalesLine l;
        l.ML = d("1.25");
        l.MXJF = d(points);
        addLine(l);
    }
    header.setValue(0, u"KHBM", QStringLiteral("0001"));
    writeSalesTotals(header, *lines);
    // Points 2.4 + 1.9 = 4.3 are cut to a whole 4, and the margins 1.25 + 1.25 give ZML 2.5.
    EXPECT_EQ(header.decimal(0, u"JF"), d("4"));
    EXPECT_EQ(header.decimal(0, u"ZML"), d("2.5"));
    // A factor of 2 gives JF 8.
    writeSalesTotals(header, *lines, d("2"));
    EXPECT_EQ(header.decimal(0, u"JF"), d("8"));
    // Customer code 999, the walk-in customer, gets 0 points even with the factor.
    header.setValue(0, u"KHBM", QStringLiteral("999"));
    writeSalesTotals(header, *lines, d("2"));
    EXPECT_EQ(header.decimal(0, u"JF"), d("0"));
}

LANXU_BACKENDS(SalesLineRows);

}  // namespace
}  // namespace lanxu::sales
