#include "services/document_numbers.h"
#include "support/backend_fixture.h"

#include <QSqlQuery>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

class DocumentNumbers : public BackendTest {
protected:
    // The counter rows as "YGBM/DJLX/RQ/DJSL", sorted, separated by blanks.
    std::string counters()
    {
        QStringList rows;
        QSqlQuery q = db().exec("SELECT YGBM, DJLX, RQ, DJSL FROM GG_XZ ORDER BY YGBM, DJLX, RQ");
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
        return rows.join(' ').toStdString();
    }
    void addCounter(const char* op, const char* kind, const char* day, int saved)
    {
        db().execute("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, ?)", {op, kind, day, saved});
    }
    static std::string next(const QString& kind) { return NextDocumentNumber(app().db(), Numbering::current(), kind).toStdString(); }
    static std::string next(const QString& kind, db::Database& db) { return NextDocumentNumber(db, Numbering::current(), kind).toStdString(); }
    // Takes and saves 'count' numbers; returns the last one.
    static std::string takeAndSave(const QString& kind, int count)
    {
        QString n;
        for (int i = 0; i < count; ++i) {
            n = NextDocumentNumber(app().db(), Numbering::current(), kind);
            SaveDocumentNumber(app().db(), Numbering::current(), kind, n);
        }
        return n.toStdString();
    }
};

TEST_P(DocumentNumbers, FirstNumberOfTheDayReplacesEarlierDaysOfThatOperatorAndKind)
{
    ui.fixedToday = QDate(2024, 3, 15);
    addCounter("001", "XSD", "20240314", 7);
    addCounter("001", "RKD", "20240314", 3);
    addCounter("002", "XSD", "20240314", 9);

    EXPECT_EQ(next("XSD"), "2024031500100001");
    EXPECT_EQ(counters(),
              "001/RKD/20240314/3 001/XSD/20240315/0 002/XSD/20240314/9");
}

TEST_P(DocumentNumbers, NumbersMoveOnlyWhenSaved)
{
    EXPECT_EQ(next("XSD"), "2024031500100001");
    EXPECT_EQ(next("XSD"), "2024031500100001") << "an unsaved number is handed out again";

    EXPECT_EQ(takeAndSave("XSD", 3), "2024031500100003");
    EXPECT_EQ(next("XSD"), "2024031500100004");
    EXPECT_EQ(counters(), "001/XSD/20240315/3");

    // Other kinds and other operators count on their own.
    EXPECT_EQ(next("RKD"), "2024031500100001");
    login().OperatorCode = "002";
    EXPECT_EQ(next("XSD"), "2024031500200001");
}

TEST_P(DocumentNumbers, NextDayStartsAgainAndDropsYesterday)
{
    takeAndSave("PDD", 2);
    ui.fixedToday = QDate(2024, 3, 16);
    // Saving updates only today's counter; yesterday's keeps its sequence.
    SaveDocumentNumber(app().db(), Numbering::current(), "PDD", "2024031500100003");
    EXPECT_EQ(counters(), "001/PDD/20240315/2");

    EXPECT_EQ(next("PDD"), "2024031600100001");
    EXPECT_EQ(counters(), "001/PDD/20240316/0");
    EXPECT_EQ(takeAndSave("PDD", 1), "2024031600100001");
    EXPECT_EQ(next("PDD"), "2024031600100002");
}

TEST_P(DocumentNumbers, ShortNumbersAreTheDateAndFourDigits)
{
    login().ShortDocNo = "T";
    struct Case {
        const char* op;
    } cases[] = {{"001"}, {"07"}, {"1234"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        login().OperatorCode = c.op;
        EXPECT_EQ(next("XSD"), "202403150001");
        EXPECT_EQ(takeAndSave("XSD", 3), "202403150003");
        EXPECT_EQ(db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = ? AND DJLX = 'XSD'", {c.op}).toInt(), 3);
        EXPECT_EQ(next("XSD"), "202403150004");
    }
}

TEST_P(DocumentNumbers, NetworkModeIgnoresShortNumbers)
{
    login().ShortDocNo = "T";
    login().NetMode = "TSQL";
    const std::string n = takeAndSave("CZD", 12);
    EXPECT_EQ(n, "2024031500100012");
    EXPECT_EQ(n.size(), 16u);
    EXPECT_EQ(counters(), "001/CZD/20240315/12");
}

TEST_P(DocumentNumbers, ATailThatIsNotASequenceStoresNothing)
{
    takeAndSave("SKD", 2);
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "2024031500100x05");
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "123");
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "'; DELETE FROM GG_XZ; --");
    EXPECT_EQ(counters(), "001/SKD/20240315/2");
}

TEST_P(DocumentNumbers, TwoSessionsOfOneOperatorShareTheCounter)
{
    addCounter("001", "XSD", "20240314", 5);
    auto other = connect();
    EXPECT_EQ(next("XSD"), "2024031500100001");
    // The second session's first number of the day must neither fail on the existing row nor
    // reset it.
    EXPECT_EQ(next("XSD", *other), "2024031500100001");
    SaveDocumentNumber(*other, Numbering::current(), "XSD", "2024031500100001");
    EXPECT_EQ(next("XSD"), "2024031500100002");
    EXPECT_EQ(counters(), "001/XSD/20240315/1");
}

TEST_P(DocumentNumbers, ASlowerSessionSavingAnOlderNumberDoesNotMoveTheCounterBack)
{
    auto other = connect();
    const std::string first = next("XSD", *other);
    EXPECT_EQ(takeAndSave("XSD", 4), "2024031500100004");
    // The other workstation saves the number it took before the four were saved here.
    SaveDocumentNumber(*other, Numbering::current(), "XSD", QString::fromStdString(first));
    EXPECT_EQ(counters(), "001/XSD/20240315/4");
    EXPECT_EQ(next("XSD", *other), "2024031500100005");
}

LANXU_BACKENDS(DocumentNumbers);

}  // namespace
