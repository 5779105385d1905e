// Deleting a row of a code table that stock, documents, goods, members or package contents still
// name is refused with a message that says what uses it; a row that nothing uses goes as before
// (at once in an immediate window, at the save in a batch window).

#include "masterdata/code_table_windows.h"
#include "masterdata/member_levels.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <functional>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

class DeletingCodesInUseTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        login().ClientAreaWidth = 994;
        login().ClientAreaHeight = 570;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
};

struct Case {
    const char* window;
    const char* table;
    std::vector<const char*> rows;  // the two rows of the table, the used one first
    std::vector<const char*> uses;  // what names the first row
    const char* refused;
    std::function<CodeTableWindow*()> make;
};

TEST_P(DeletingCodesInUseTest, ARowStillNamedElsewhereStaysAndAnUnusedOneGoes)
{
    const Case cases[] = {
        {"TBMCK", "bm_ck",
         {"(bm, mc) values ('W2', '分店')", "(bm, mc) values ('W3', '空仓')"},
         {"kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('W2', '010001', ' ', 38, 18319.42)",
          "kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('W2', '010002', ' ', 0, 0)",
          "xsd_zb (id, ckbm) values ('XS0001', 'W2')", "dbd_zb (id, ckbm, drckbm) values ('DB0001', '01', 'W2')",
          "bm_kh (bm, mc, ckbm) values ('K1', 'K1', 'W2')"},
         "不能删除仓库“W2”：它还有库存记录2条、销售出库单1张、调拨单1张、会员1个。",
         [] { return new TBMCK(nullptr); }},
        {"TBM_GHS", "bm_ghs",
         {"(bm, mc, zhqk) values ('S2', '华联', 24870.44)", "(bm, mc) values ('S3', '没用过')"},
         {"rkd_zb (id, ghsbm) values ('RK0001', 'S2')", "rkd_zb (id, ghsbm) values ('RK0002', 'S2')"},
         "不能删除供货商“S2”：它还有采购入库单2张、欠款24870.44。",
         [] { return new TBM_GHS(nullptr); }},
        {"TBM_SPLB", "bm_splb",
         {"(bm, mc) values ('C1', '食品')", "(bm, mc) values ('C2', '空类')"},
         {"bm_sp (bm, mc, lb) values ('C10001', '苹果', 'C1')"},
         "不能删除商品类别“C1”：它还有商品1个。",
         [] { return new TBM_SPLB(nullptr); }},
        {"TBM_KHJB", "bm_khjb",
         {"(bm, mc) values ('L1', '金卡')", "(bm, mc) values ('L2', '银卡')"},
         {"bm_kh (bm, mc, jb) values ('K2', 'K2', '金卡')"},
         "不能删除会员级别“L1”：它还有会员1个。",
         [] { return new TBM_KHJB(nullptr); }},
        {"TBM_TXLB", "bm_txlb",
         {"(bm, mc) values ('T1', '套一')", "(bm, mc) values ('T2', '套二')"},
         {"bm_tx (bm, mc, lb) values ('010001', '苹果', 'T1')", "bm_tx (bm, mc, lb) values ('010002', '香蕉', 'T1')"},
         "不能删除套系“T1”：它还有套系明细2条。",
         [] { return new TBM_TXLB(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        for (const char* row : c.rows)
            db().execute(QStringLiteral("insert into ") + table + QLatin1Char(' ') + QString::fromUtf8(row));
        for (const char* use : c.uses)
            db().execute(QStringLiteral("insert into ") + QString::fromUtf8(use));
        const QString used = QString::fromUtf8(c.rows[0]).section(QLatin1Char('\''), 1, 1);
        const QString unused = QString::fromUtf8(c.rows[1]).section(QLatin1Char('\''), 1, 1);
        auto stored = [&](const QString& code) {
            return db().scalar(QStringLiteral("select count(*) from %1 where bm=?").arg(table), {code}).toInt();
        };

        QPointer<CodeTableWindow> w = c.make();
        w->show();
        auto click = [&](const char* name) { w->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
        db::RecordSet& list = w->table().list();

        // Used: refused with the uses named; the row stays in the list and in the table.
        w->grid()->setCurrentRow(list.locate(u"BM", used));
        ui.clear();
        click("nbDelete");
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.refused)});
        EXPECT_GE(list.locate(u"BM", used), 0);
        click("BitBtn_save");
        EXPECT_EQ(stored(used), 1);

        // Unused: deleted as before.
        w->grid()->setCurrentRow(list.locate(u"BM", unused));
        ui.clear();
        click("nbDelete");
        EXPECT_EQ(ui.texts(), QStringList{});
        EXPECT_LT(list.locate(u"BM", unused), 0);
        click("BitBtn_save");
        EXPECT_EQ(stored(unused), 0);
        EXPECT_EQ(stored(used), 1);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

LANXU_BACKENDS(DeletingCodesInUseTest);

}  // namespace
