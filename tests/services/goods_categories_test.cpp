/*
 * Tests goodsCategories, which lists BM_SPLB rows ordered by code, and categoryCondition.
 * categoryCondition builds a WHERE fragment for a given column and appends its bound values to
 * params. A category keeps the goods whose category begins with its code, with _ and % matched as
 * plain characters. The empty code keeps every goods, including those with a null or empty
 * category.
 */
#include "services/goods_categories.h"

#include "support/backend_fixture.h"

#include <QSqlQuery>

using namespace lanxu;
using namespace lanxu::test;

namespace {

class GoodsCategoriesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Categories are inserted out of code order, so the listing test also checks the sorting.
        for (const auto& [bm, mc] : {std::pair{"02", "饮料"}, std::pair{"01", "食品"}, std::pair{"011", "糖果"}})
            db().execute("insert into bm_splb (bm, mc) values (?, ?)", {bm, QString::fromUtf8(mc)});
        // Goods code -> category (null: none).
        const std::pair<const char*, QVariant> goods[] = {
            {"A", "01"}, {"B", "011"}, {"C", "02"}, {"D", QVariant()}, {"E", ""},
            {"F", "0_1"}, {"G", "0x1"}, {"H", "%1"}, {"I", "1"},
        };
        for (const auto& [bm, lb] : goods)
            db().execute("insert into bm_sp (bm, mc, lb) values (?, ?, ?)", {bm, bm, lb});
    }

    QStringList goodsOf(const QString& code)
    {
        QVariantList params;
        // The fragment is spliced into the query text while params collects its values, so both
        // must be handed to the same exec call.
        const QString where = categoryCondition(QStringLiteral("S.LB"), code, params);
        QSqlQuery q = db().exec("select S.BM from BM_SP S where " + where + " order by S.BM", params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_P(GoodsCategoriesTest, CategoriesAreListedByCode)
{
    const std::vector<GoodsCategory> all = goodsCategories(db());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].code, "01");
    EXPECT_EQ(all[0].name, QStringLiteral("食品"));
    EXPECT_EQ(all[1].code, "011");
    EXPECT_EQ(all[2].code, "02");
}

TEST_P(GoodsCategoriesTest, ACategoryKeepsTheGoodsWhoseCategoryBeginsWithItsCodeTakenLiterally)
{
    const struct {
        const char* code;
        QStringList goods;
    } cases[] = {
        {"", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},  // root: goods without a category too
        {"01", {"A", "B"}},
        {"011", {"B"}},
        {"02", {"C"}},
        {"0_", {"F"}},   // not "01", "011", "02", "0x1"
        {"%", {"H"}},    // not every goods
        {"03", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goodsOf(QString::fromLatin1(c.code)), c.goods) << c.code;
}

LANXU_BACKENDS(GoodsCategoriesTest);

}  // namespace
