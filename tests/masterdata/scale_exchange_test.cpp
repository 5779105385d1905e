// The label-scale exchange: goods rows to t_base_merchandise of an SQLite scale database.

#include "masterdata/goods_master.h"
#include "masterdata/scale_exchange.h"
#include "support/backend_fixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Each test gets a new temporary folder and a scale database holding only t_base_merchandise. In
// it, mplu_no is unique and mcode holds at most 7 characters.
class ScaleExchangeTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        scaleFile = dir.filePath("mscale.db");
        ScaleDatabase scale(scaleFile);
        QSqlQuery q(scale.handle());
        ASSERT_TRUE(q.exec("create table t_base_merchandise (mplu_no integer unique, mname1 varchar(60), "
                           "mcode varchar(7), mprice float, madv5 integer, mother text)"));
    }
    // A null lsj stores NULL as the retail price. The purchase price is always 2 and the category
    // 01, so 3.5 read back can only be the retail price.
    void addGoods(const char* bm, const char* txm, const char* lsj = "3.5", const char* mc = "苹果")
    {
        db().execute("insert into bm_sp (bm, mc, txm, lsj, jj, bz, kcxx, lb) values (?, ?, ?, ?, ?, ?, ?, ?)",
                     {bm, QString::fromUtf8(mc), txm, lsj ? dec(lsj) : QVariant(), dec("2"), "20001", dec("9"), "01"});
    }
    // The goods of category 01 as the goods window shows them.
    std::vector<ScaleRow> rows(const QString& label)
    {
        // A new GoodsMaster is built on each call, so the rows reflect the goods table as it is
        // now.
        goods = std::make_unique<GoodsMaster>(db(), "#0.00");
        goods->chooseCategory("01");
        return scaleRowsOf(goods->table().model(), label);
    }
    // Opens its own ScaleDatabase, so the count sees only what earlier handles wrote.
    int scaleCount()
    {
        ScaleDatabase scale(scaleFile);
        QSqlQuery q(scale.handle());
        q.exec("select count(*) from t_base_merchandise");
        q.next();
        return q.value(0).toInt();
    }

    QTemporaryDir dir;
    QString scaleFile;
    std::unique_ptr<GoodsMaster> goods;
};

TEST_P(ScaleExchangeTest, TheScaleColumnsComeFromTheGoodsColumnsOfTheirName)
{
    addGoods("010001", "20001", "3.5");
    addGoods("010002", "20002", "12.25", "香蕉");
    {
        // The inner block ends the writing ScaleDatabase before a second one is opened to read.
        ScaleDatabase scale(scaleFile);
        scale.import(rows("22"));
    }
    ScaleDatabase scale(scaleFile);
    QSqlQuery q(scale.handle());
    ASSERT_TRUE(q.exec("select mplu_no, mname1, mcode, mprice, madv5 from t_base_merchandise order by mplu_no"));
    ASSERT_TRUE(q.next());
    // The barcode 20001 fills both mplu_no and mcode, and the label 22 fills madv5.
    EXPECT_EQ(q.value(0).toInt(), 20001);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("苹果"));
    EXPECT_EQ(q.value(2).toString(), "20001");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 3.5);  // the retail price, not the purchase price
    EXPECT_EQ(q.value(4).toInt(), 22);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("香蕉"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 12.25);
    EXPECT_FALSE(q.next());
}

// Without a label prefix set (the settings never saved) the flag column stays empty.
TEST_P(ScaleExchangeTest, AnEmptyLabelPrefixLeavesTheFlagColumnEmpty)
{
    addGoods("010001", "20001");
    // An empty label and one of only spaces must both leave madv5 NULL. The clear keeps the unique
    // mplu_no from clashing on the second pass.
    for (const char* label : {"", "  "}) {
        SCOPED_TRACE(label);
        ScaleDatabase scale(scaleFile);
        scale.clear();
        scale.import(rows(QString::fromLatin1(label)));
        QSqlQuery q(scale.handle());
        ASSERT_TRUE(q.exec("select mplu_no, madv5 from t_base_merchandise"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 20001);
        EXPECT_TRUE(q.value(1).isNull());
        EXPECT_FALSE(q.next());
    }
}

TEST_P(ScaleExchangeTest, ARowTheScaleCannotTakeStopsTheImportBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        const char* thirdBarcode;
        const char* label;
        const char* thirdPrice;
        bool emptyBarcode;  // else a ScaleRowError
    };
    const Case cases[] = {
        {"13-digit barcode", "6901234567892", "22", "1", false},
        {"8-digit barcode", "12345678", "22", "1", false},  // wider than mcode
        {"label not a number", "20003", "cz", "1", false},
        {"no retail price", "20003", "22", nullptr, false},
        {"no barcode", "", "22", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from only its three goods, so the third row alone carries the fault.
        db().execute("delete from bm_sp");
        addGoods("010001", "20001");
        addGoods("010002", "20002");
        addGoods("010003", c.thirdBarcode, c.thirdPrice);
        if (c.emptyBarcode) {
            // Both errors are thrown while the rows are built, before any import, so the scale
            // table must stay empty.
            EXPECT_THROW(rows(QString::fromLatin1(c.label)), EmptyBarcode);
        } else {
            try {
                rows(QString::fromLatin1(c.label));
                ADD_FAILURE() << "no error";
            } catch (const ScaleRowError& e) {
                EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
            }
        }
        EXPECT_EQ(scaleCount(), 0);
    }
}

TEST_P(ScaleExchangeTest, TheListEndsAtTheFirstRowWithoutACodeAndAFailedWriteLeavesNothing)
{
    addGoods("010001", "20001");
    // Both goods get PLU 20001, so the import fails on the second row. A count of 0 shows the
    // first row's insert was not kept either.
    addGoods("010002", "20001");  // the scale's PLU numbers are unique
    goods = std::make_unique<GoodsMaster>(db(), "#0.00");
    goods->chooseCategory("01");
    std::vector<ScaleRow> all = scaleRowsOf(goods->table().model(), "22");
    ASSERT_EQ(all.size(), 2u);
    ScaleDatabase scale(scaleFile);
    EXPECT_THROW(scale.import(all), std::runtime_error);
    EXPECT_EQ(scaleCount(), 0);

    // A row without a code ends the list: nothing after it is read.
    goods->table().list().setValue(0, u"BM", QString());
    EXPECT_TRUE(scaleRowsOf(goods->table().model(), "22").empty());

    // all[0] was taken before the blanking, so it still holds 010001 and imports alone. clear then
    // empties the table.
    scale.import({all[0]});
    EXPECT_EQ(scaleCount(), 1);
    scale.clear();
    EXPECT_EQ(scaleCount(), 0);
}

}  // namespace

LANXU_BACKENDS(ScaleExchangeTest);
