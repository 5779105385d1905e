/*
 * Tests GoodsDocument set up for goods receipts. receiptSpec points it at RKD_ZB and RKD_MX, the
 * supplier columns and their defaults, the paid column and purchaseLineAmount. Each test starts
 * from addPurchaseShop's data and a fresh document. newWith creates a document and fills lines
 * through setLine, which recomputes line amounts and header totals. The tests follow a document
 * through numbering, rounding, save checks, approval and cancellation through posting, and
 * deletion. They check stored rows, stock and the messages the recording ui collected.
 */
#include "services/document_state.h"
#include "services/goods_document.h"
#include "db/movement_ledger.h"
#include "services/document_numbers.h"
#include "support/backend_fixture.h"
#include "support/purchase_shop.h"

#include <QSqlQuery>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

GoodsDocumentSpec receiptSpec()
{
    GoodsDocumentSpec s;
    s.numberKind = "RKD";
    s.headerTable = "RKD_ZB";
    s.lineTable = "RKD_MX";
    s.partyCode = "GHSBM";
    s.partyName = "GHSMC";
    s.defaultPartyCode = "MR_GHS";
    s.defaultPartyName = "MR_GHSMC";
    s.paid = "SF";
    s.zeroPaidOnSave = true;
    s.lineAmount = purchaseLineAmount;
    return s;
}

class GoodsDocumentTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        test::addPurchaseShop(db(), login());
        doc = std::make_unique<GoodsDocument>(db(), receiptSpec());
    }

    // A new document with lines of (goods, quantity, price).
    QString newWith(std::initializer_list<std::tuple<const char*, const char*, const char*>> lines)
    {
        const QString n = doc->newDocument();
        for (const auto& [goods, quantity, price] : lines) {
            const int r = doc->appendLine();
            doc->setLine(r, u"SPBM", goods);
            doc->setLine(r, u"SCPH", " ");
            doc->setLine(r, u"SL", QVariant::fromValue(d(quantity)));
            doc->setLine(r, u"DJ", QVariant::fromValue(d(price)));
        }
        return n;
    }
    int count(const char* sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }
    QString stockOf(const char* goods)
    {
        QSqlQuery q = db().exec("SELECT KCSL FROM KC_KCDTB WHERE SPBM = ?", {goods});
        // Stock is read with four decimals and normalized, so 10.0000 compares as "10"; a goods
        // without a stock row gives "missing".
        return q.next() ? Decimal::fromVariant(q.value(0), 4).normalized().toString() : QString("missing");
    }

    std::unique_ptr<GoodsDocument> doc;
};

TEST_P(GoodsDocumentTest, NewDocumentTakesNumberDefaultsAndSavesWithItsCounter)
{
    const QString n = newWith({{"G1", "10", "2.5"}, {"G2", "1", "3"}});
    // The number is date 20240315, operator 001 and sequence 00001.
    EXPECT_EQ(n, "20240315" "001" "00001");
    EXPECT_TRUE(doc->isNew());
    EXPECT_EQ(doc->header().text(0, u"GHSBM"), "S1");
    EXPECT_EQ(doc->header().text(0, u"CKMC"), "总店");
    EXPECT_EQ(doc->header().text(0, u"JBR"), "张三");
    // 10 × 2.5 + 1 × 3 = 28; with nothing paid, the owed amount QK equals the total.
    EXPECT_EQ(doc->header().decimal(0, u"ZJE"), d("28"));
    EXPECT_EQ(doc->header().decimal(0, u"QK"), d("28"));

    ASSERT_TRUE(doc->save());
    EXPECT_FALSE(doc->hasUnsavedChanges());
    EXPECT_FALSE(doc->isNew());
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?", {n}), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ? AND SF = 0 AND HK = 0", {n}).toInt(), 1)
        << "empty paid and settled amounts stored as 0";
    // The save moved the RKD counter to 1, so the next number is 00002.
    EXPECT_EQ(NextDocumentNumber(db(), Numbering::current(), "RKD"), "20240315" "001" "00002");
}

TEST_P(GoodsDocumentTest, LineAmountsAndOwedAmountFollowTheirRoundings)
{
    struct Case {
        const char* column;
        const char* quantity;
        const char* price;
        const char* before;  // ZQDJ
        const char* discount;
        const char* unit;    // DJ after
        const char* amount;  // JE after
    };
    // 3 × 1.005 = 3.015 gives 3.02, and -1 × 1.235 gives -1.24, rounded away from zero. With ZK
    // set, the price becomes ZQDJ × ZK plus 0.005, cut to cents. For example, 2.35 × 0.93 = 2.1855
    // becomes 2.19, and the amount is 3 × 2.19 = 6.57.
    const Case cases[] = {
        {"SL", "3", "1.005", nullptr, nullptr, "1.005", "3.02"},
        {"DJ", "-1", "1.235", nullptr, nullptr, "1.235", "-1.24"},
        {"ZK", "3", "0", "2.35", "0.93", "2.19", "6.57"},   // 2.1855: half added, then cut
        {"ZK", "1", "0", "-1.23", "0.5", "-0.61", "-0.61"},  // -0.615 + 0.005, cut toward zero
    };
    newWith({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const int r = doc->appendLine();
        doc->setLine(r, u"SPBM", "G1");
        if (c.before)
            doc->setLine(r, u"ZQDJ", QVariant::fromValue(d(c.before)));
        doc->setLine(r, u"SL", QVariant::fromValue(d(c.quantity)));
        doc->setLine(r, u"DJ", QVariant::fromValue(d(c.price)));
        if (c.discount)
            doc->setLine(r, u"ZK", QVariant::fromValue(d(c.discount)));
        EXPECT_EQ(doc->lines().decimal(r, u"DJ"), d(c.unit));
        EXPECT_EQ(doc->lines().decimal(r, u"JE"), d(c.amount));
    }
    const Decimal total = doc->lines().sum(u"JE");
    EXPECT_EQ(doc->header().decimal(0, u"ZJE"), total);
    // The owed amount drops to 0 once the paid amount is filled in.
    doc->enterPaid();
    EXPECT_EQ(doc->header().decimal(0, u"SF"), total) << "entering the paid box copies the total";
    EXPECT_EQ(doc->header().decimal(0, u"QK"), d("0"));
    doc->setHeader(u"SF", QVariant::fromValue(d("5")));
    EXPECT_EQ(doc->header().decimal(0, u"QK"), total - d("5"));
    doc->setHeader(u"SF", QVariant::fromValue(total + d("30")));
    // Paying more than the total leaves QK at 0, not negative.
    EXPECT_EQ(doc->header().decimal(0, u"QK"), d("0"));

    // "+n" / "-n" entries move the current line's quantity.
    EXPECT_TRUE(doc->applyQuantityEntry(0, "+2"));
    EXPECT_EQ(doc->lines().decimal(0, u"SL"), d("5"));
    EXPECT_TRUE(doc->applyQuantityEntry(0, "-0.5"));
    EXPECT_EQ(doc->lines().decimal(0, u"SL"), d("4.5"));
    EXPECT_FALSE(doc->applyQuantityEntry(0, "+x"));
    EXPECT_FALSE(doc->applyQuantityEntry(0, "12"));
}

TEST_P(GoodsDocumentTest, SaveChecksComeFirstAndAFailedSaveRollsBackHeaderAndLinesTogether)
{
    newWith({});
    // An empty document fails the goods check before anything is written.
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(ui.texts(), QStringList{"请先选择商品！"});
    doc->setHeader(u"GHSMC", QVariant());
    ui.clear();
    // With the supplier name cleared, approval stops at the party check before posting.
    EXPECT_FALSE(doc->approve(PostingOperation::Approve));
    EXPECT_EQ(ui.texts(), QStringList{"请输入客户编码和姓名!"});

    const QString n = newWith({{"G1", "1", "1"}, {"G2", "1", "1"}});
    // The header insert goes through before the duplicate line number fails the lines. Neither row
    // is expected afterwards, and the document stays new and unsaved, so header and lines are
    // written in one transaction.
    doc->setLine(1, u"DJXH", doc->lines().value(0, u"DJXH"));  // a duplicate key fails the lines
    ui.clear();
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(ui.texts(), QStringList{"保存失败！\n" + DuplicateKeyReason});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ?", {n}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?", {n}), 0);
    EXPECT_TRUE(doc->isNew());
    EXPECT_TRUE(doc->hasUnsavedChanges());

    // DJXH 7 is unused, so the retry succeeds.
    doc->setLine(1, u"DJXH", 7);
    EXPECT_TRUE(doc->save()) << "the corrected document saves";
}

TEST_P(GoodsDocumentTest, LineNumbersContinueFromTheGreatestAndNeverChange)
{
    // The line without goods is dropped on save, but its number 2 stays used, so the stored
    // numbers are 1 and 3.
    const QString n = newWith({{"G1", "1", "1"}, {"", "1", "1"}, {"G3", "1", "1"}});
    ASSERT_TRUE(doc->save());
    QSqlQuery q = db().exec("SELECT SPBM, DJXH FROM RKD_MX WHERE ID = ? ORDER BY DJXH", {n});
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString() + "=" + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{"G1=1", "G3=3"})) << "the line without goods is dropped";

    doc->load(n);
    EXPECT_EQ(doc->lines().rowCount(), 2);
    const int r = doc->appendLine();
    // After reload the greatest stored DJXH is 3, so the appended line gets 4 although only two
    // lines exist.
    EXPECT_EQ(doc->lines().value(r, u"DJXH").toInt(), 4);
    GoodsDocument other(db(), receiptSpec());
    other.newDocument();
    EXPECT_EQ(other.lines().value(other.appendLine(), u"DJXH").toInt(), 1) << "each document counts its own lines";
}

TEST_P(GoodsDocumentTest, AnApprovedDocumentKeepsItsLinesPartyAndAmounts)
{
    const QString n = newWith({{"G1", "10", "2.5"}});
    // Approval posts the 10 received units into KC_KCDTB.
    ASSERT_TRUE(doc->approve(PostingOperation::Approve));
    EXPECT_EQ(ui.texts().last(), "审核通过成功！");
    EXPECT_EQ(ui.last()->caption, "提示：");
    EXPECT_TRUE(doc->isApproved());
    EXPECT_EQ(stockOf("G1"), "10");

    // Once approved, line edits and changes of supplier, warehouse and paid amount are refused,
    // with appendLine giving -1. The remark and the date can still be changed and saved.
    EXPECT_EQ(doc->appendLine(), -1);
    EXPECT_FALSE(doc->setLine(0, u"SL", QVariant::fromValue(d("99"))));
    EXPECT_FALSE(doc->deleteLine(0));
    EXPECT_FALSE(doc->setHeader(u"GHSBM", "S2"));
    EXPECT_FALSE(doc->setHeader(u"CKBM", "02"));
    EXPECT_FALSE(doc->setHeader(u"SF", QVariant::fromValue(d("1"))));
    EXPECT_TRUE(doc->setHeader(u"BZ", "备注"));
    EXPECT_TRUE(doc->setHeader(u"RQ", QDate(2024, 4, 1)));
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(db().scalar("SELECT BZ FROM RKD_ZB WHERE ID = ?", {n}).toString(), "备注");
    // Changing RQ after approval moves the ledger rows' date too, so the ledger check finds no
    // difference and KC_JXCMX has the row dated on or after 1 April.
    EXPECT_TRUE(db::movementLedgerDifferences(db()).empty()) << "the ledger's date follows the saved one";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE ID = ? AND RQ >= ?", {n, QDate(2024, 4, 1)}).toInt(), 1);

    ui.clear();
    EXPECT_FALSE(doc->deleteDocument());
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已“审核”不能删除！"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?", {n}), 1);
}

TEST_P(GoodsDocumentTest, ASaveAfterAnotherWorkstationApprovedChangesNoLine)
{
    const QString n = newWith({{"G1", "10", "2.5"}});
    ASSERT_TRUE(doc->save());
    doc->load(n);

    auto other = connect();
    // Another connection approves the saved document through postDocument directly, while doc
    // still holds the unapproved copy it loaded.
    ASSERT_TRUE(
        postDocument(*other, "001", *findPostingKind(u"RKD"), n, PostingOperation::Approve, PostingSettings{}).posted());

    doc->setLine(0, u"SL", QVariant::fromValue(d("99")));
    doc->setLine(doc->appendLine(), u"SPBM", "G2");
    doc->setHeader(u"BZ", "晚到的备注");
    ui.clear();
    // The save succeeds but keeps only date, handler and remark: the quantity 99 and the G2 line
    // are discarded, and doc shows the stored lines again.
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已在其他工作站审核，只保存了日期、经办人和备注！"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?", {n}), 1);
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT SL FROM RKD_MX WHERE ID = ?", {n}), 4), d("10"));
    EXPECT_EQ(db().scalar("SELECT BZ FROM RKD_ZB WHERE ID = ?", {n}).toString(), "晚到的备注");
    EXPECT_TRUE(doc->isApproved());
    EXPECT_EQ(doc->lines().decimal(0, u"SL"), d("10")) << "the window shows the stored lines again";

    // Cancelling now reverses exactly what was posted.
    ASSERT_TRUE(doc->approve(PostingOperation::Cancel));
    // Cancelling brings stock back from 10 to 0.
    EXPECT_EQ(stockOf("G1"), "0");
}

TEST_P(GoodsDocumentTest, CancelNeedsTheRightAndIsRefusedForASettledDocument)
{
    const QString n = newWith({{"G1", "10", "2.5"}});
    ASSERT_TRUE(doc->approve(PostingOperation::Approve));

    // With QXQT 'QX-10,' the cancel is refused for lack of rights; with 'QX-12,' it gets past that
    // check and stops at the settlement check.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-10,' WHERE BM = '001'");
    ui.clear();
    EXPECT_FALSE(doc->approve(PostingOperation::Cancel));
    EXPECT_EQ(ui.texts(), QStringList{"您没有权限取消审核，请联系管理员！"});

    db().execute("UPDATE BM_YG SET QXQT = 'QX-12,' WHERE BM = '001'");
    // HK 5 marks the document as settled, which blocks the cancel and keeps stock at 10.
    db().execute("UPDATE RKD_ZB SET HK = 5 WHERE ID = ?", {n});
    ui.clear();
    EXPECT_FALSE(doc->approve(PostingOperation::Cancel));
    EXPECT_EQ(ui.texts(), QStringList{"取消审核失败！当前单据已结算，不能取消审核！"});
    EXPECT_EQ(ui.last()->icon, MsgIcon::Warning);
    EXPECT_TRUE(doc->isApproved());
    EXPECT_EQ(stockOf("G1"), "10");
}

TEST_P(GoodsDocumentTest, DeleteCloseQuestionAndNumberSteps)
{
    const QString n = newWith({{"G1", "1", "1"}});
    ASSERT_TRUE(doc->save());
    doc->load(n);
    // The queued No answer to the close question makes confirmClose return false.
    ui.answers = {Answer::No};
    EXPECT_FALSE(doc->confirmClose()) << "an opened document asks before closing";
    EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否关闭当前窗口？"});

    ui.clear();
    ASSERT_TRUE(doc->deleteDocument());
    EXPECT_EQ(ui.texts(), QStringList{"删除成功!"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ?", {n}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?", {n}), 0);
    EXPECT_TRUE(doc->number().isEmpty());
    EXPECT_EQ(NextDocumentNumber(db(), Numbering::current(), "RKD"), "20240315" "001" "00002")
        << "the counter is not touched";

    doc->load("2024031500100009");
    // stepNumber adds to the five-digit tail and loads the result: 00009 + 1 = 00010.
    EXPECT_EQ(doc->stepNumber(+1), "2024031500100010");
    EXPECT_EQ(doc->number(), "2024031500100010");
    EXPECT_EQ(doc->stepNumber(-1), "2024031500100009");
    doc->load("A00000");
    EXPECT_EQ(doc->stepNumber(-1), "A00001") << "-00001 cut to its last five characters";
    doc->load("A99999");
    // 99999 + 1 wraps to 00000, keeping five characters.
    EXPECT_EQ(doc->stepNumber(+1), "A00000");
    doc->load("2024-ABCDE");
    ui.clear();
    // A tail that is not digits gives an empty result, leaves the number as it was and shows one
    // message.
    EXPECT_EQ(doc->stepNumber(+1), "");
    EXPECT_EQ(doc->number(), "2024-ABCDE");
    EXPECT_EQ(ui.shown.size(), 1u);
}

LANXU_BACKENDS(GoodsDocumentTest);

}  // namespace
