// The company record: shown values, checked boxes and the single row it writes.

#include "masterdata/company_window.h"
#include "support/backend_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

class CompanyRecordTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Empties the company table so each case starts with no company row; a skipped backend
        // leaves before touching the database.
        db().execute("delete from bm_gsxx");
    }
    void TearDown() override
    {
        // Flushes deferred deletes so a window closed during the test is destroyed before the
        // backend is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    // A record that passes every range check: points rule 10 and store discount 0.95.
    CompanyInfo valid()
    {
        CompanyInfo info;
        info.GSMC = QStringLiteral("岚序超市");
        info.XJF = "10";
        info.TZK = "0.95";
        return info;
    }
};

TEST_P(CompanyRecordTest, SavingWritesTheOneRowAndShowsTheDiscountWithTwoDecimals)
{
    // With no row at all the discount still reads back as "1.00".
    EXPECT_EQ(readCompany(db()).TZK, "1.00");  // no row yet
    saveCompany(db(), valid());  // an empty table gets its row
    CompanyInfo info = valid();
    info.DH.clear();
    info.TZK = "1";
    // A second save over the existing row; the count below expects it to replace that row, not add
    // one.
    saveCompany(db(), info);
    EXPECT_EQ(db().scalar("select count(*) from bm_gsxx").toInt(), 1);
    // A discount saved as "1" is shown with two decimals.
    EXPECT_EQ(readCompany(db()).TZK, "1.00");
    EXPECT_EQ(readCompany(db()).XJF, "10");
    // A cleared phone number is stored as an empty string.
    EXPECT_EQ(db().scalar("select dh from bm_gsxx").toString(), "");

    // A null discount reads as "1.00", and a stored 0.9 as "0.90".
    db().execute("update bm_gsxx set tzk=null");
    EXPECT_EQ(readCompany(db()).TZK, "1.00");
    db().execute("update bm_gsxx set tzk=?", {dec("0.9")});
    EXPECT_EQ(readCompany(db()).TZK, "0.90");
}

TEST_P(CompanyRecordTest, PointsRulesAndStoreDiscountsOutsideTheirRangeAreRefused)
{
    saveCompany(db(), valid());
    // 0 and 10001 fall outside the points range, "abc" and "1.5" are not whole numbers, and
    // discounts 0, 90, 1.01 and empty fall outside their range.
    const struct {
        const char* xjf;
        const char* tzk;
        QString message;
    } refused[] = {
        {"0", "1", PointsRuleText},   {"10001", "1", PointsRuleText}, {"abc", "1", PointsRuleText},
        {"1.5", "1", PointsRuleText}, {"10", "0", StoreDiscountText}, {"10", "90", StoreDiscountText},
        {"10", "1.01", StoreDiscountText}, {"10", "", StoreDiscountText},
    };
    for (const auto& r : refused) {
        CompanyInfo info = valid();
        info.GSMC = "changed";
        info.XJF = r.xjf;
        info.TZK = r.tzk;
        try {
            saveCompany(db(), info);
            // Reached only when the save did not throw.
            ADD_FAILURE() << r.xjf << " " << r.tzk;
        } catch (const CompanyRefused& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), r.message);
        }
    }
    // The stored name is still the first save's, so none of the refused saves wrote anything.
    EXPECT_EQ(db().scalar("select gsmc from bm_gsxx").toString(), QStringLiteral("岚序超市"));
    // Both ends of the points range, 1 and 10000, are accepted.
    EXPECT_TRUE(isPointsRule("10000"));
    EXPECT_TRUE(isPointsRule("1"));
}

TEST_P(CompanyRecordTest, TheWindowChecksCodesRulesAndFolders)
{
    db().execute("insert into bm_kh (bm, mc) values (?, ?)", {"0001", QStringLiteral("张三")});
    db().execute("insert into bm_gsxx (gsmc, dh, xjf) values (?, null, ?)", {QStringLiteral("本店"), 5});
    auto* w = new TBM_GSXX(nullptr);
    w->show();
    EXPECT_EQ(w->GSMC->text(), QStringLiteral("本店"));
    EXPECT_TRUE(w->DH->text().isEmpty());
    EXPECT_EQ(w->TZK->text(), "1.00");

    w->MR_KH->setText("0001");
    w->MR_KHExit();
    EXPECT_EQ(w->KHMC->text(), QStringLiteral("张三"));
    w->MR_KH->setText("0404");
    w->MR_KHExit();
    // An unknown member code gives one message and clears both the code and the name.
    EXPECT_EQ(ui.texts(), QStringList{UnknownCodeText});
    EXPECT_TRUE(w->MR_KH->text().isEmpty());
    EXPECT_TRUE(w->KHMC->text().isEmpty());

    ui.clear();
    w->XJF->setText("abc");
    w->XJFExit();
    EXPECT_EQ(ui.texts(), QStringList{PointsRuleText});
    // A refused points rule is reset to "1".
    EXPECT_EQ(w->XJF->text(), "1");
    EXPECT_EQ(w->XJF->selectedText(), "1") << "put back to be typed over";

    // The stubbed dialogs answer in order: first the folder, then the picture.
    ui.fileNames = {"/srv/bak", "/elsewhere/pictures/shop.jpg"};
    w->folderClick();
    // The folder gets a trailing slash, while the picture keeps only its file name.
    EXPECT_EQ(w->Edit2->text(), "/srv/bak/");
    w->pictureClick();
    EXPECT_EQ(w->Edit1->text(), "shop.jpg");

    ui.clear();
    ASSERT_TRUE(w->BitBtn_saveClick());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！    ")});
    EXPECT_EQ(db().scalar("select bf from bm_gsxx").toString(), "/srv/bak/");
    EXPECT_EQ(db().scalar("select log from bm_gsxx").toString(), "shop.jpg");
    // The saved window is still the one open instance.
    EXPECT_EQ(TBM_GSXX::existing(), w);
    w->close();
}

LANXU_BACKENDS(CompanyRecordTest);

}  // namespace
