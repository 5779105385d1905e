/*
 * Drives DocumentListWindow through its named child widgets on each backend. A run reads the
 * conditions from the combo boxes, time edits and date pickers and fills a paged ReportQuery. The
 * grid footer then shows the count and the sums of the whole result. Filter text narrows the rows
 * already read without changing that count. Rights granted before a window is built decide its
 * columns and controls, and a failed run keeps the previous rows. Further tests build every
 * document list on an empty database and check the time parser.
 */
#include "reports/document_lists.h"
#include "session/rights.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// Four sales around the fixed today (2024-03-15): S1 and S2 today in warehouses 01 and 02,
// S3 yesterday, S4 today with a time of day stored and no time text.
class SalesListTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend gets no rows and no window.
        if (IsSkipped())
            return;
        // Rights are granted before the window is built; the margin test shows that a window keeps
        // the columns it had at construction.
        grantOtherRights(QStringLiteral("QX-10,16,21,"));
        // The warehouse box starts at this default, which the paging and locked-box tests rely on.
        login().DefaultWarehouse = QStringLiteral("01");
        addSale("S1", QDate(2024, 3, 15), "01", "T", "0", "100", "08:30", "50% off");
        addSale("S2", QDate(2024, 3, 15), "02", QString(), "5", "40", "13:10", "");
        addSale("S3", QDate(2024, 3, 14), "01", "T", "0", "7", "09:00", "");
        // S4 gets no SJ and a time on RQ, so it covers both a missing time text and a stored time
        // of day.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, CKBM, SH, QK, ZJE, ZML) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"S4", QDateTime(QDate(2024, 3, 15), QTime(10, 30)), "01", "T", dec("0"), dec("3"), dec("1")});
        window = std::make_unique<DocumentListWindow>(nullptr, QStringLiteral("Tbbxsd"), db());
    }
    void TearDown() override
    {
        window.reset();
        BackendTest::TearDown();
    }
    void addSale(const char* id, const QDate& day, const char* ck, const QString& sh, const char* qk,
                 const char* zje, const char* sj, const char* bz)
    {
        // A null SH is written as a null QVariant rather than empty text, so the not-approved case
        // meets a real NULL.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, CKBM, SH, QK, ZJE, SJ, BZ, ZML) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, day, ck, sh.isNull() ? QVariant() : QVariant(sh), dec(qk), dec(zje), sj, bz, dec("1")});
    }
    template <typename T>
    T* child(const char* name) { return window->findChild<T*>(QLatin1String(name)); }

    // Defaults are the widest choice: the 全部 entries, the whole day and today only.
    struct Run {
        QString warehouse = QStringLiteral("全部");
        QString approval = QStringLiteral("全部");
        QString debt = QStringLiteral("全部");
        QString from = QStringLiteral("00:00");
        QString to = QStringLiteral("23:59");
        QDate first = QDate(2024, 3, 15);
        QDate last = QDate(2024, 3, 15);
    };
    // The numbers listed, in order.
    QStringList run(const Run& r)
    {
        auto* box = child<QComboBox>("DBLookupComboboxEh_CK");
        box->setCurrentIndex(box->findData(r.warehouse));
        child<QComboBox>("ComboBox1")->setCurrentText(r.approval);
        child<QComboBox>("ComboBox2")->setCurrentText(r.debt);
        child<QLineEdit>("TSJ1")->setText(r.from);
        child<QLineEdit>("TSJ2")->setText(r.to);
        child<QDateEdit>("DateTimePicker1")->setDate(r.first);
        child<QDateEdit>("DateTimePicker2")->setDate(r.last);
        window->SpeedButton1Click();
        return ids();
    }
    QStringList ids()
    {
        // Rows arrive in pages of 200, so everything is fetched before the numbers are read;
        // otherwise a longer list would be cut.
        window->query().fetchAll();
        QStringList out;
        for (int i = 0; i < window->query().rows().rowCount(); ++i)
            out << window->query().rows().text(i, u"ID");
        return out;
    }
    QString footer(const char* field) { return window->grid()->footerText(QString::fromLatin1(field)); }

    std::unique_ptr<DocumentListWindow> window;
};

TEST_P(SalesListTest, ConditionsSelectTheDocumentsAndTheFooterSumsTheWholeResult)
{
    struct Case {
        const char* name;
        Run run;
        QStringList ids;
        const char* total;
    };
    Run all;
    Run w01 = all;
    w01.warehouse = QStringLiteral("01");
    Run notApproved = all;
    notApproved.approval = QStringLiteral("未审核");
    Run approved = all;
    approved.approval = QStringLiteral("已审核");
    Run inDebt = all;
    inDebt.debt = QStringLiteral("欠款单据");
    Run noDebt = all;
    noDebt.debt = QStringLiteral("未欠款单据");
    // S4 has no time text. It is listed under the full-day default but dropped once 8:00 to 12:00
    // is typed, which leaves only S1 at 08:30.
    Run morning = all;
    morning.from = QStringLiteral("8:00");
    morning.to = QStringLiteral("12:00");
    Run twoDays = all;
    twoDays.first = QDate(2024, 3, 14);
    // A first day after the last day gives no rows and a zero sum, not an error.
    Run reversed = all;
    reversed.first = QDate(2024, 3, 16);
    Run typedOver = all;
    typedOver.approval = QStringLiteral("随便");
    // Today holds S1 100, S2 40 and S4 3, so 143.00. Warehouse 01 drops S2 for 103.00. S2 alone
    // has the NULL flag and a QK of 5. Adding yesterday's S3 (7) gives 150.00.
    const Case cases[] = {
        {"all warehouses today", all, {"S1", "S2", "S4"}, "143.00"},
        {"warehouse 01", w01, {"S1", "S4"}, "103.00"},
        {"not approved counts an empty flag", notApproved, {"S2"}, "40.00"},
        {"approved", approved, {"S1", "S4"}, "103.00"},
        {"in debt", inDebt, {"S2"}, "40.00"},
        {"not in debt", noDebt, {"S1", "S4"}, "103.00"},
        {"morning, typed without a leading zero", morning, {"S1"}, "100.00"},
        {"two days, a stored time of day counts on its day", twoDays, {"S3", "S1", "S2", "S4"}, "150.00"},
        {"from after to", reversed, {}, "0.00"},
        {"a status typed over adds no condition", typedOver, {"S1", "S2", "S4"}, "143.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.run), c.ids);
        EXPECT_EQ(footer("ZJE"), QString::fromLatin1(c.total));
        // The ID footer counts the rows of the run.
        EXPECT_EQ(footer("ID"), QStringLiteral("合计:(%1条)").arg(c.ids.size()));
    }
}

TEST_P(SalesListTest, FilterNarrowsRowsAndSumsButKeepsTheRunsCount)
{
    run(Run{});
    // The filter cuts the rows and the ZJE sum to S2's 40.00, while the ID footer keeps the run's
    // count of 3.
    child<QLineEdit>("Edit1")->setText(QStringLiteral("S2"));
    EXPECT_EQ(ids(), QStringList{"S2"});
    EXPECT_EQ(footer("ZJE"), QStringLiteral("40.00"));
    EXPECT_EQ(footer("ID"), QStringLiteral("合计:(3条)"));

    // "%" is matched as itself, not as a wildcard.
    child<QLineEdit>("Edit1")->setText(QStringLiteral("50%"));
    EXPECT_EQ(ids(), QStringList{"S1"});
    // A wildcard 5% would match S1's remark 50% off; as literal text it finds nothing.
    child<QLineEdit>("Edit1")->setText(QStringLiteral("5%"));
    EXPECT_EQ(ids(), QStringList{});

    // The filter stays in force across runs until it is changed.
    child<QLineEdit>("Edit1")->setText(QStringLiteral("S"));
    Run twoDays;
    twoDays.first = QDate(2024, 3, 14);
    // All four numbers start with S, so the filter set before the run keeps them all.
    EXPECT_EQ(run(twoDays).size(), 4);
    child<QLineEdit>("Edit1")->setText(QStringLiteral("S3"));
    EXPECT_EQ(ids(), QStringList{"S3"});
    EXPECT_EQ(footer("ID"), QStringLiteral("合计:(4条)"));
    child<QLineEdit>("Edit1")->clear();
    EXPECT_EQ(ids().size(), 4);
}

TEST_P(SalesListTest, RowsAreReadPageByPageWhileSumsCoverEveryRow)
{
    // 450 one-unit sales in warehouse 01 today, numbered P0000 to P0449.
    for (int i = 0; i < 450; ++i)
        addSale(qPrintable(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))), QDate(2024, 3, 15), "01", "T",
                "0", "1", "10:00", "");
    // The default warehouse 01: S1, S4 and the 450 new ones.
    window->SpeedButton1Click();
    ReportQuery& q = window->query();
    EXPECT_EQ(q.rows().rowCount(), 200) << "the first page only";
    EXPECT_TRUE(q.canFetchMore());
    // Sums cover all 452 rows while only 200 have been read: 100 + 3 + 450 = 553.
    EXPECT_EQ(footer("ZJE"), QStringLiteral("553.00"));
    EXPECT_EQ(footer("ID"), QStringLiteral("合计:(452条)"));
    // Each fetchMore adds one page of 200; fetchAll reads the last 52.
    q.fetchMore();
    EXPECT_EQ(q.rows().rowCount(), 400);
    q.fetchAll();
    EXPECT_EQ(q.rows().rowCount(), 452);
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_EQ(q.rows().sum(u"ZJE"), Decimal::fromString(QStringLiteral("553")));
    // In the statement's order, without gaps or repeats across pages.
    QStringList seen = ids();
    // removeDuplicates returns how many entries it dropped, so zero means no row came twice across
    // page boundaries.
    EXPECT_EQ(seen.removeDuplicates(), 0);
    EXPECT_EQ(seen.first(), QStringLiteral("P0000"));
    EXPECT_EQ(seen.last(), QStringLiteral("S4"));
}

TEST_P(SalesListTest, AFailedRunIsShownAndKeepsTheGrid)
{
    run(Run{});
    // Closing the database makes the next run fail. The error must reach the ui, and the three
    // rows of the earlier run must stay.
    ui.clear();
    db().close();
    window->SpeedButton1Click();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().kind, Shown::Error);
    EXPECT_EQ(window->query().rows().rowCount(), 3);
}

TEST_P(SalesListTest, WithoutRightTenTheMarginLeavesGridExportAndResult)
{
    // Without 10 the new window lacks ZML in its grid, query columns, result rows and export list.
    // The fixture's window, built in SetUp before this grant, keeps the column.
    grantOtherRights(QStringLiteral("QX-16,21,"));
    DocumentListWindow w(nullptr, QStringLiteral("Tbbxsd"), db());
    EXPECT_EQ(w.grid()->columnOfField(u"ZML"), -1);
    EXPECT_FALSE(w.query().columns().contains(QStringLiteral("ZML")));
    w.SpeedButton1Click();
    EXPECT_EQ(w.query().rows().columnIndex(u"ZML"), -1);
    for (const ExportField& f : w.grid()->exportFields())
        EXPECT_NE(w.grid()->gridModel()->headerData(f.column, Qt::Horizontal).toString(), QStringLiteral("总毛利"));
    // With the right the margin is there, summed.
    EXPECT_GE(window->grid()->columnOfField(u"ZML"), 0);
    run(Run{});
    // S1, S2 and S4 each carry ZML 1, so today's run sums to 3.00.
    EXPECT_EQ(footer("ZML"), QStringLiteral("3.00"));
}

TEST_P(SalesListTest, WarehouseBoxStartsAtTheDefaultAndIsLockedWithoutRightSixteen)
{
    auto* box = child<QComboBox>("DBLookupComboboxEh_CK");
    // The default 01 is selected at start, and its name is filled in beside the box.
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("01"));
    EXPECT_EQ(child<QLineEdit>("EDIT_CKMC")->text(), QStringLiteral("总仓库"));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_GE(box->findData(QStringLiteral("全部")), 0);

    // Granting only 10 removes 16. The box is then disabled, yet the run still filters by the
    // default 01, which leaves S1 and S4.
    grantOtherRights(QStringLiteral("QX-10,"));
    DocumentListWindow w(nullptr, QStringLiteral("Tbbxsd"), db());
    auto* locked = w.findChild<QComboBox*>(QStringLiteral("DBLookupComboboxEh_CK"));
    EXPECT_FALSE(locked->isEnabled());
    w.SpeedButton1Click();
    w.query().fetchAll();
    EXPECT_EQ(w.query().rows().rowCount(), 2) << "the default warehouse 01 applies";
}

LANXU_BACKENDS(SalesListTest);

// Recharges follow the member's warehouse; every list window builds and runs on an empty database.
class DocumentListsTest : public BackendTest {};

TEST_P(DocumentListsTest, RechargesListTheMembersOfTheWarehouse)
{
    grantOtherRights(QStringLiteral("QX-16,"));
    login().DefaultWarehouse = QStringLiteral("01");
    // K1 belongs to warehouse 01 and K2 to 02. With the default 01, only C1, recharged by K1, is
    // listed, and the box offers no 全部 entry.
    db().execute("INSERT INTO BM_KH (BM, MC, CKBM) VALUES ('K1', '甲', '01'), ('K2', '乙', '02')");
    db().execute("INSERT INTO CZD_ZB (ID, RQ, KH, KHBM, JE, SH) VALUES (?, ?, '甲', 'K1', ?, 'T'), (?, ?, '乙', 'K2', ?, 'T')",
                 {"C1", QDate(2024, 3, 15), dec("100"), "C2", QDate(2024, 3, 15), dec("50")});
    DocumentListWindow w(nullptr, QStringLiteral("Tbbczd"), db());
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("DBLookupComboboxEh_CK"))->findData(QStringLiteral("全部")), -1);
    w.SpeedButton1Click();
    ASSERT_EQ(w.query().rows().rowCount(), 1);
    EXPECT_EQ(w.query().rows().text(0, u"ID"), QStringLiteral("C1"));
    EXPECT_EQ(w.grid()->footerText(u"JE"), QStringLiteral("100.00"));
}

TEST_P(DocumentListsTest, EveryListRunsOnAnEmptyDatabase)
{
    grantOtherRights(QStringLiteral("QX-10,16,"));
    // Each list from documentLists is built by its name and run once on no rows. No message may be
    // shown, and the first footer column must read a count of 0.
    for (const DocumentList& list : documentLists()) {
        SCOPED_TRACE(list.name.toStdString());
        ui.clear();
        DocumentListWindow w(nullptr, list.name, db());
        EXPECT_EQ(w.objectName(), list.name);
        w.SpeedButton1Click();
        EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.grid()->footerText(0), QStringLiteral("合计:(0条)"));
    }
}

LANXU_BACKENDS(DocumentListsTest);

TEST(TimeOfDay, ReadsTypedTimes)
{
    // Hours are zero-padded and surrounding spaces trimmed; an impossible hour or text that is not
    // a time gives an empty string.
    EXPECT_EQ(timeOfDay(QStringLiteral("8:00")), QStringLiteral("08:00"));
    EXPECT_EQ(timeOfDay(QStringLiteral(" 13:05 ")), QStringLiteral("13:05"));
    EXPECT_EQ(timeOfDay(QStringLiteral("25:00")), QString());
    EXPECT_EQ(timeOfDay(QStringLiteral("abc")), QString());
}

}  // namespace
