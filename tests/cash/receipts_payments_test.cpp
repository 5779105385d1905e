// The receipt and payment documents without their windows: listing the open documents, amounts,
// save, approval through the posting service, and what an approved document refuses.

#include "cash/receipts_payments.h"
#include "cash/receipts_payments_window.h"
#include "services/caller_tags.h"
#include "ui/grid/data_grid.h"
#include "cash_window_fixture.h"
#include "support/backend_fixture.h"
#include "support/recording_print_output.h"
#include "support/purchase_shop.h"
#include "support/document_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace lanxu::cash {
namespace {

using lanxu::test::BackendTest;

// Fixture that seeds each test with the purchase shop's data and two customers, C1 and C2. Each
// customer starts with a stored-value balance (ZHYE) of 100 and a debt (ZHQK) of 0. It also seeds
// the sales and return documents that the receipt tests settle against C1 and C2.
class SettlementTest : public BackendTest {
protected:
    // The base SetUp must run first, because the seeding below writes through db() and login(),
    // which it provides.
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has nothing to seed into, so the rest of SetUp is left out.
        if (IsSkipped())
            return;
        test::addPurchaseShop(db(), login());
        // Both customers start with a balance of 100 and no debt, so any later change in the
        // balance or the debt comes from the posting under test.
        for (const char* c : {"C1", "C2"})
            db().execute("INSERT INTO BM_KH (BM, MC, ZHYE, ZHQK) VALUES (?, ?, 100, 0)", {c, QString("客户") + c});
        // C1's open documents are S1, owing 100, and the return R1, owing 30, which is listed as
        // -30. A receipt for C1 therefore sums to 100 - 30 = 70.
        sale("S1", "C1", "100");
        returned("R1", "C1", "30");
        sale("S2", "C2", "25");
        sale("S3", "C1", "0");                   // nothing owed: not listed
        sale("S4", "C1", "10", "F");             // not approved: not listed
    }
    // Inserts one approved or unapproved goods document header. The caller chooses the table, the
    // column holding the party code and the column for the amount already paid. ZJE and QK both
    // get the owed amount, while the paid column and HK start at 0. The clerk is 李四 and the remark
    // is 备, and the settlement tests later read both back from the listed lines.
    void goodsDocument(const char* table, const char* paid, const char* party, const char* id, const char* code,
                       const char* owed, const char* approved)
    {
        // The arguments fill %1 with the table, %2 with the party column and %3 with the paid
        // column. So the paid column sits after ZSL and ZJE, and its value is the literal 0, not a
        // bound parameter.
        db().execute(QString("INSERT INTO %1 (ID, RQ, %2, ZSL, ZJE, %3, QK, HK, SH, JBR, BZ) "
                             "VALUES (?, ?, ?, 2, ?, 0, ?, 0, ?, '李四', '备')")
                         .arg(table, party, paid),
                     {id, QDate(2024, 3, 1), code, dec(owed), dec(owed), approved});
    }
    // A sale goes into XSD_ZB, with KHBM as the customer and SS as the paid column. It is approved
    // ("T") unless the caller passes another flag.
    void sale(const char* id, const char* code, const char* owed, const char* approved = "T")
    {
        goodsDocument("XSD_ZB", "SS", "KHBM", id, code, owed, approved);
    }
    // A return goes into XTD_ZB with SF as its paid column. It is always approved, so it is always
    // a candidate for listing.
    void returned(const char* id, const char* code, const char* owed)
    {
        goodsDocument("XTD_ZB", "SF", "KHBM", id, code, owed, "T");
    }
    // "DJLX DJ_ID QK BCSK" per line.
    static QStringList listed(SettlementDocument& doc)
    {
        QStringList out;
        for (int r = 0; r < doc.lines().rowCount(); ++r)
            out << doc.lines().text(r, u"DJLX") + " " + doc.lines().text(r, u"DJ_ID") + " " +
                       doc.lines().decimal(r, u"QK").normalized().toString() + " " +
                       doc.lines().decimal(r, u"BCSK").normalized().toString();
        return out;
    }
    // Gives "QK HK", meaning still owed and already settled, for one goods document, with both
    // values normalized. For example, S1 before approval reads "100 0" and after a full receipt "0
    // 100". A missing row gives "missing", so the comparison fails visibly instead of reading an
    // invalid query.
    std::string owed(const char* table, const char* id)
    {
        QSqlQuery q = db().exec(QString("SELECT QK, HK FROM %1 WHERE ID = ?").arg(table), {id});
        if (!q.next())
            return "missing";
        return (Decimal::fromVariant(q.value(0), 2).normalized().toString() + " " +
                Decimal::fromVariant(q.value(1), 2).normalized().toString())
            .toStdString();
    }
    // Gives "ZHQK ZHYE", meaning debt and stored-value balance, for a customer, C1 by default. A
    // receipt of 70 taken in cash moves C1 from "0 100" to "-70 100".
    std::string customer(const char* code = "C1")
    {
        QSqlQuery q = db().exec("SELECT ZHQK, ZHYE FROM BM_KH WHERE BM = ?", {code});
        if (!q.next())
            return "missing";
        return (Decimal::fromVariant(q.value(0), 2).normalized().toString() + " " +
                Decimal::fromVariant(q.value(1), 2).normalized().toString())
            .toStdString();
    }
};

// The receipt's SS is the sum of the listed lines, 100 - 30 = 70, and CS stays 0 while the balance
// box is off.
TEST_P(SettlementTest, AReceiptListsTheCustomersOpenDocumentsAndSettlesThem)
{
    SettlementDocument doc(db(), receiptSettlement());
    const QString number = doc.newDocument();
    EXPECT_EQ(number, "2024031500100001");
    EXPECT_EQ(doc.header().text(0, u"JBR"), "张三");
    EXPECT_TRUE(doc.isNew());

    // Entering the code fills the name and the balance and lists only approved documents that
    // still owe something. S3, which owes 0, and S4, which is not approved, are left out.
    ASSERT_TRUE(doc.enterPartyCode("C1"));
    EXPECT_EQ(doc.header().text(0, u"KHMC"), "客户C1");
    EXPECT_EQ(Decimal::fromVariant(doc.partyBalance()), d("100"));
    EXPECT_EQ(listed(doc), (QStringList{"销售出库单 S1 100 100", "销售退货单 R1 -30 -30"}));
    EXPECT_EQ(doc.lines().text(0, u"JBR"), "李四");
    EXPECT_EQ(doc.header().decimal(0, u"SS"), d("70"));
    EXPECT_EQ(doc.header().decimal(0, u"CS"), d("0"));

    ASSERT_TRUE(doc.save());
    // Saving stamps the header with the logged-in shop's warehouse code 01.
    EXPECT_EQ(db().scalar("SELECT CKBM FROM SKD_ZB WHERE ID = ?", {number}).toString(), "01");
    // Approval moves each line's amount from QK to HK: S1 goes from 100/0 to 0/100, and R1 from
    // 30/0 to 0/30. C1's debt falls by the receipt's 70 to -70, while the balance stays 100
    // because the box is off.
    ASSERT_TRUE(doc.approve(PostingOperation::Approve));
    EXPECT_EQ(ui.texts().last(), "审核通过成功！");
    EXPECT_EQ(ui.last()->caption, "提示");
    EXPECT_TRUE(doc.isApproved());
    EXPECT_EQ(owed("XSD_ZB", "S1"), "0 100");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "0 30");
    EXPECT_EQ(customer(), "-70 100");

    // Approved: party, lines, amounts and the box stay; date and remark are still written.
    EXPECT_FALSE(doc.setLine(0, u"BCSK", QVariant::fromValue(d("1"))));
    EXPECT_FALSE(doc.setParty("C2", "客户C2"));
    EXPECT_FALSE(doc.enterPartyCode("C2"));
    EXPECT_FALSE(doc.setUseBalance(true));
    EXPECT_TRUE(doc.setHeader(u"BZ", "已收"));
    ui.clear();
    // Deleting an approved receipt is refused with exactly one message and no other dialog.
    EXPECT_FALSE(doc.deleteDocument());
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已“收款确认”不能删除！"});
    // A save after approval still succeeds, but it only writes the fields left editable, here the
    // remark.
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(db().scalar("SELECT BZ FROM SKD_ZB WHERE ID = ?", {number}).toString(), "已收");

    // Cancelling reverses every movement of the approval, so both documents and the customer
    // return to their seeded values.
    ASSERT_TRUE(doc.approve(PostingOperation::Cancel));
    EXPECT_EQ(ui.texts().last(), "取消审核成功！");
    EXPECT_EQ(owed("XSD_ZB", "S1"), "100 0");
    EXPECT_EQ(owed("XTD_ZB", "R1"), "30 0");
    EXPECT_EQ(customer(), "0 100");
}

// Only the edited line's amount is settled, so the sale keeps owing the rest. A second receipt
// built from the old amount is refused at approval.
TEST_P(SettlementTest, APartialAmountLeavesTheRestForTheNextReceipt)
{
    SettlementDocument first(db(), receiptSettlement());
    first.newDocument();
    first.enterPartyCode("C1");
    first.deleteLine(1);  // the return stays open
    ASSERT_TRUE(first.setLine(0, u"BCSK", QVariant::fromValue(d("40"))));
    EXPECT_EQ(first.header().decimal(0, u"SS"), d("40"));
    ASSERT_TRUE(first.save());

    // A second receipt saved while S1 still owes 100 lists it with 100.
    SettlementDocument second(db(), receiptSettlement());
    second.newDocument();
    second.enterPartyCode("C1");
    // This receipt is saved with S1 at the full 100 it owed before the first receipt was approved.
    ASSERT_TRUE(second.save());

    // Approving 40 of 100 leaves S1 owing 60 with 40 settled, and C1's debt goes to -40. R1 stays
    // open because it was removed from this receipt.
    ASSERT_TRUE(first.approve(PostingOperation::Approve));
    EXPECT_EQ(owed("XSD_ZB", "S1"), "60 40");
    EXPECT_EQ(customer(), "-40 100");

    SettlementDocument third(db(), receiptSettlement());
    third.newDocument();
    third.enterPartyCode("C1");
    // A fresh receipt reads the remaining debt, so S1 now lists 60 while R1 still lists -30.
    EXPECT_EQ(listed(third), (QStringList{"销售出库单 S1 60 60", "销售退货单 R1 -30 -30"}));

    // The second receipt's 100 is more than S1 owes now: nothing moves.
    ui.clear();
    // The refused approval reports the failure with the 提示 caption. The second receipt stays
    // unapproved, and both S1 and C1 keep the values left by the first receipt.
    EXPECT_FALSE(second.approve(PostingOperation::Approve));
    ASSERT_FALSE(ui.texts().isEmpty());
    EXPECT_TRUE(ui.texts().last().startsWith("审核通过失败！\n"));
    EXPECT_EQ(ui.last()->caption, "提示");
    EXPECT_FALSE(second.isApproved());
    EXPECT_EQ(owed("XSD_ZB", "S1"), "60 40");
    EXPECT_EQ(customer(), "-40 100");
}

// With the balance box on, the whole sum of 70 moves from SS to CS, and approval takes it from the
// stored-value balance: 100 - 70 = 30.
TEST_P(SettlementTest, TheStoredValueBoxMovesTheSumToCsAndTheBalance)
{
    SettlementDocument doc(db(), receiptSettlement());
    doc.newDocument();
    doc.enterPartyCode("C1");
    ASSERT_TRUE(doc.setUseBalance(true));
    EXPECT_EQ(doc.header().decimal(0, u"SS"), d("0"));
    EXPECT_EQ(doc.header().decimal(0, u"CS"), d("70"));
    ASSERT_TRUE(doc.approve(PostingOperation::Approve));
    EXPECT_EQ(customer(), "-70 30");

    // Reloaded, the box shows what was posted.
    SettlementDocument again(db(), receiptSettlement());
    // Loading a stored receipt rebuilds the box from what was posted, not from a default.
    again.load(doc.number());
    EXPECT_TRUE(again.usesBalance());
    EXPECT_TRUE(again.isApproved());
    // Cancelling gives the 70 back to the balance and clears the debt, so C1 reads "0 100" again.
    ASSERT_TRUE(again.approve(PostingOperation::Cancel));
    EXPECT_EQ(customer(), "0 100");

    // Too little on the balance: the approval fails and nothing changes.
    db().execute("UPDATE BM_KH SET ZHYE = 50 WHERE BM = 'C1'");
    ui.clear();
    EXPECT_FALSE(again.approve(PostingOperation::Approve));
    EXPECT_EQ(ui.texts().last(), "审核通过失败！\n" + SettlementBalanceTooLowText);
    EXPECT_EQ(customer(), "0 50");
    EXPECT_EQ(owed("XSD_ZB", "S1"), "100 0");
}

// Changing the customer on a saved receipt asks first. No keeps both the customer and the stored
// lines, and Yes replaces the lines with the other customer's documents.
TEST_P(SettlementTest, AnotherCustomerOnAStoredReceiptReplacesItsLines)
{
    SettlementDocument doc(db(), receiptSettlement());
    const QString number = doc.newDocument();
    doc.enterPartyCode("C1");
    ASSERT_TRUE(doc.save());

    SettlementDocument reopened(db(), receiptSettlement());
    reopened.load(number);
    EXPECT_FALSE(reopened.isNew());
    EXPECT_EQ(listed(reopened), (QStringList{"销售出库单 S1 100 100", "销售退货单 R1 -30 -30"}));
    // The stored lines give way only when the clerk says so.
    ui.clear();
    ui.answers = {Answer::No};
    // A No answer makes enterPartyCode report false and leaves KHBM at C1, after exactly one
    // question.
    EXPECT_FALSE(reopened.enterPartyCode("C2"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last()->kind, test::Shown::Question);
    EXPECT_EQ(reopened.header().text(0, u"KHBM"), "C1");
    EXPECT_EQ(listed(reopened), (QStringList{"销售出库单 S1 100 100", "销售退货单 R1 -30 -30"}));
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(reopened.enterPartyCode("C2"));
    EXPECT_EQ(listed(reopened), QStringList{"销售出库单 S2 25 25"});
    ASSERT_TRUE(reopened.save());
    // After the save only C2's one line remains in SKD_MX for this number, so the old lines were
    // deleted, not kept alongside. The header total follows at 25.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SKD_MX WHERE ID = ?", {number}).toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT SS FROM SKD_ZB WHERE ID = ?", {number}).toString().toDouble(), 25.0);
}

// Save refuses an empty party, and an unknown code is rejected with the code box left empty. A
// customer with no open documents can be chosen but not saved. Cancelling depends on the clerk's
// right read at the moment of the call.
TEST_P(SettlementTest, ChecksUnknownCodesAndTheCancelRight)
{
    SettlementDocument doc(db(), receiptSettlement());
    doc.newDocument();
    ui.clear();
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(ui.texts(), QStringList{"请输入客户编码和姓名!"});
    ui.clear();
    EXPECT_FALSE(doc.enterPartyCode("C9"));
    EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"});
    EXPECT_TRUE(doc.header().text(0, u"KHBM").isEmpty());

    // A customer without open documents.
    db().execute("INSERT INTO BM_KH (BM, MC) VALUES ('C3', '客户C3')");
    ASSERT_TRUE(doc.enterPartyCode("C3"));
    ui.clear();
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(ui.texts(), QStringList{"请先选择单据！"});

    doc.enterPartyCode("C2");
    ASSERT_TRUE(doc.approve(PostingOperation::Approve));
    // QXQT of the logged-in employee 001 is rewritten after the approval. The refusal that follows
    // shows the right is checked on each cancel, not once when the document opens.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-' WHERE BM = '001'");
    ui.clear();
    EXPECT_FALSE(doc.approve(PostingOperation::Cancel));
    EXPECT_EQ(ui.texts(), QStringList{"您没有权限取消审核，请联系管理员！"});
    // The refused cancel leaves S2 settled.
    EXPECT_EQ(owed("XSD_ZB", "S2"), "0 25");
}

// In a payment, RKD_ZB purchase receipts owe through SF and THD_ZB returns through SS. The
// supplier's debt, set to 80 - 20 = 60, is cleared by approval and restored by cancel. Payments
// have no stored-value box.
TEST_P(SettlementTest, APaymentListsTheSuppliersReceiptsAndReturns)
{
    goodsDocument("RKD_ZB", "SF", "GHSBM", "P1", "S1", "80", "T");
    goodsDocument("THD_ZB", "SS", "GHSBM", "T1", "S1", "20", "T");
    db().execute("UPDATE BM_GHS SET ZHQK = 60 WHERE BM = 'S1'");
    SettlementDocument doc(db(), paymentSettlement());
    doc.newDocument();
    ASSERT_TRUE(doc.enterPartyCode("S1"));
    EXPECT_EQ(listed(doc), (QStringList{"采购入库单 P1 80 80", "采购退货单 T1 -20 -20"}));
    EXPECT_EQ(doc.header().decimal(0, u"SS"), d("60"));
    // setUseBalance returns false for a payment, so SS keeps the full 60.
    EXPECT_FALSE(doc.setUseBalance(true));
    ASSERT_TRUE(doc.approve(PostingOperation::Approve));
    EXPECT_EQ(db().scalar("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'").toString().toDouble(), 0.0);
    ASSERT_TRUE(doc.approve(PostingOperation::Cancel));
    EXPECT_EQ(db().scalar("SELECT ZHQK FROM BM_GHS WHERE BM = 'S1'").toString().toDouble(), 60.0);
    EXPECT_EQ(owed("RKD_ZB", "P1"), "80 0");
}

// D1 is used both as a document and as a return of the same party in each pair of tables. One
// settlement must store and approve both lines without the shared number merging them. C4's debt
// of 70 is 100 - 30, and S1's of 60 is 80 - 20.
TEST_P(SettlementTest, ADocumentAndAReturnOfOneNumberAreSettledByOneDocument)
{
    db().execute("INSERT INTO BM_KH (BM, MC, ZHYE, ZHQK) VALUES ('C4', '客户C4', 0, 70)");
    db().execute("UPDATE BM_GHS SET ZHQK = 60 WHERE BM = 'S1'");
    goodsDocument("XSD_ZB", "SS", "KHBM", "D1", "C4", "100", "T");
    goodsDocument("XTD_ZB", "SF", "KHBM", "D1", "C4", "30", "T");
    goodsDocument("RKD_ZB", "SF", "GHSBM", "D1", "S1", "80", "T");
    goodsDocument("THD_ZB", "SS", "GHSBM", "D1", "S1", "20", "T");
    struct Case {
        const SettlementSpec& spec;
        const char* party;
        const char* documents;  // the settled tables
        const char* returns;
        QStringList listed;
        const char* partyTable;
    };
    const Case cases[] = {
        {receiptSettlement(), "C4", "XSD_ZB", "XTD_ZB", {"销售出库单 D1 100 100", "销售退货单 D1 -30 -30"}, "BM_KH"},
        {paymentSettlement(), "S1", "RKD_ZB", "THD_ZB", {"采购入库单 D1 80 80", "采购退货单 D1 -20 -20"}, "BM_GHS"},
    };
    for (const Case& c : cases) {
        // The line table's name labels any failure with the case it came from.
        SCOPED_TRACE(c.spec.lineTable.toStdString());
        const auto debt = [&] {
            const QVariant v = db().scalar(QString("SELECT ZHQK FROM %1 WHERE BM = ?").arg(c.partyTable), {c.party});
            return Decimal::fromVariant(v, 2).normalized().toString().toStdString();
        };
        SettlementDocument doc(db(), c.spec);
        const QString id = doc.newDocument();
        ASSERT_TRUE(doc.enterPartyCode(c.party));
        EXPECT_EQ(listed(doc), c.listed);
        ui.clear();
        ASSERT_TRUE(doc.save()) << ui.texts().join(" | ").toStdString();
        // Two stored lines for one settlement number show that the document and the return, both
        // numbered D1, were saved as separate rows.
        EXPECT_EQ(db().scalar(QString("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(c.spec.lineTable), {id}).toInt(), 2);

        SettlementDocument stored(db(), c.spec);
        stored.load(id);
        EXPECT_EQ(listed(stored), c.listed);
        ASSERT_TRUE(stored.approve(PostingOperation::Approve)) << ui.texts().join(" | ").toStdString();
        // storedValue separates the two cases here. The receipt side expects the sale's 100
        // settled, and the payment side expects the purchase's 80.
        EXPECT_EQ(owed(c.documents, "D1"), c.spec.storedValue ? "0 100" : "0 80");
        EXPECT_EQ(owed(c.returns, "D1"), c.spec.storedValue ? "0 30" : "0 20");
        EXPECT_EQ(debt(), "0");

        // A remark on one line is written to that line only.
        ASSERT_TRUE(stored.approve(PostingOperation::Cancel));
        ASSERT_TRUE(stored.setLine(1, u"BZ", "退货"));
        ASSERT_TRUE(stored.save());
        // section(' ', 0, 0) takes the first word of the listed text, the DJLX. This picks the
        // return's row, and then the document's row, out of the two rows sharing one ID.
        EXPECT_EQ(db().scalar(QString("SELECT BZ FROM %1 WHERE ID = ? AND DJLX = ?").arg(c.spec.lineTable),
                              {id, c.listed[1].section(' ', 0, 0)})
                      .toString(),
                  "退货");
        // The untouched line keeps the remark 备 copied from its goods document.
        EXPECT_EQ(db().scalar(QString("SELECT BZ FROM %1 WHERE ID = ? AND DJLX = ?").arg(c.spec.lineTable),
                              {id, c.listed[0].section(' ', 0, 0)})
                      .toString(),
                  "备");
        EXPECT_EQ(owed(c.documents, "D1"), c.spec.storedValue ? "100 0" : "80 0");
        EXPECT_EQ(debt(), c.spec.storedValue ? "70" : "60");
    }
}

using ReceiptWindowTest = test::CashWindowTest<SettlementTest>;

// Walks a receipt through the window. An unknown code is rejected and the known one fills the
// boxes. Ticking the balance box moves the sum into CS. Approval then locks the party, the box and
// the grid. The test then cancels and finally hands back another customer through the picker.
TEST_P(ReceiptWindowTest, AClerkTakesAReceiptFromTheBalance)
{
    Tskd* w = open<Tskd>();
    // Approval stays disabled until a new document exists.
    EXPECT_FALSE(button("BitBtn_sh")->isEnabled());
    button("SpeedButton2")->click();
    type("KHBM", "C9");
    EXPECT_EQ(ui.texts().last(), "您所输入的编码不存在！");
    EXPECT_TRUE(box("KHBM")->text().isEmpty());

    type("KHBM", "C1");
    EXPECT_EQ(box("KHMC")->text(), "客户C1");
    EXPECT_EQ(box("TYE")->text(), "100.00");
    auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->footerSum(u"BCSK"), d("70"));
    EXPECT_EQ(box("SS")->text(), "70.00");
    auto* useBalance = w->findChild<QCheckBox*>("CheckBox3");
    // Clicking the box in the window gives the same split as setUseBalance: SS 0 and CS 70.
    useBalance->click();
    EXPECT_EQ(box("SS")->text(), "0.00");
    EXPECT_EQ(box("CS")->text(), "70.00");

    button("BitBtn_sh")->click();
    EXPECT_EQ(ui.texts().last(), "审核通过成功！");
    EXPECT_EQ(customer(), "-70 30");
    // Once approved, every input that changes the amounts is disabled and the grid is read-only.
    // Only cancelling stays enabled.
    EXPECT_FALSE(useBalance->isEnabled());
    EXPECT_FALSE(box("KHBM")->isEnabled());
    EXPECT_FALSE(button("BitBtn_sh")->isEnabled());
    EXPECT_TRUE(button("BitBtn_fsh")->isEnabled());
    EXPECT_TRUE(grid->isReadOnly());
    button("SpeedButton3")->click();
    EXPECT_EQ(ui.texts().last(), "当前单据已“收款确认”不能删除！");

    button("BitBtn_fsh")->click();
    EXPECT_EQ(ui.texts().last(), "取消审核成功！");
    EXPECT_EQ(customer(), "0 100");

    // The picker's hand-back on the cancelled receipt: another customer's documents only, once
    // the clerk agreed to drop the stored lines.
    ui.answers = {Answer::Yes};
    PickerCall asked;
    // The picker is swapped for a stub that records the call and hands back C2 with a balance of
    // 100, as a real choice would. The previous picker is restored right after the click, so later
    // tests see the original.
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall& call) {
        asked = call;
        w->customerChosen("C2", "客户C2", QVariant::fromValue(d("100")));
        return true;
    });
    button("khxz")->click();
    setPickerShow("Txzkh", previous);
    // The picker is asked with the window's caller tag and the shop's warehouse code.
    EXPECT_EQ(asked.tag, "TSKD");
    EXPECT_EQ(asked.warehouse, "01");
    EXPECT_EQ(listed(w->document()), QStringList{"销售出库单 S2 25 25"});
    // The balance box is still ticked after the cancel, so C2's sum of 25 goes to CS.
    EXPECT_EQ(box("CS")->text(), "25.00");
}

// Approved or cancelled on another workstation first: one message, and the window shows the
// receipt as stored; Enter in the number box reads it anew too.
TEST_P(ReceiptWindowTest, ARefusedApprovalShowsTheStoredReceiptWithOneMessage)
{
    // Each case either saves or approves in the window, then flips SH through another connection
    // and presses the now-stale button. The refusal must show one message and reload the stored
    // receipt.
    const test::RefusedApproval cases[] = {
        {"approved elsewhere", false, "UPDATE SKD_ZB SET SH = 'T', BZ = '别处' WHERE ID = ?", "BitBtn_sh",
         "审核通过失败！", true},
        {"cancelled elsewhere", true, "UPDATE SKD_ZB SET SH = 'F', BZ = '别处' WHERE ID = ?", "BitBtn_fsh",
         "取消审核失败！", false},
    };
    for (const test::RefusedApproval& c : cases) {
        SCOPED_TRACE(c.name);
        open<Tskd>();
        button("SpeedButton2")->click();
        const QString number = box("Edit_id")->text();
        type("KHBM", "C1");
        ui.clear();
        // The receipt is approved here or only saved, so its stored SH is known before the change
        // made on another workstation.
        button(c.approvedHere ? "BitBtn_sh" : "SpeedButton1")->click();
        ASSERT_EQ(db().scalar("SELECT SH FROM SKD_ZB WHERE ID = ?", {number}).toString(), c.approvedHere ? "T" : "F")
            << ui.texts().join(" | ").toStdString();
        const std::string debt = customer();
        // The change goes through connect() instead of db(). This leaves the window's document
        // unaware of it until the refused action reloads it.
        connect()->execute(c.change, {number});
        ASSERT_NO_FATAL_FAILURE(expectRefusedAsStored(c, "BitBtn_sh", "BitBtn_fsh"));
        // The refused action must not have posted anything, so the customer's debt and balance are
        // unchanged.
        EXPECT_EQ(customer(), debt);
        EXPECT_EQ(db().scalar("SELECT SH FROM SKD_ZB WHERE ID = ?", {number}).toString(), c.approvedAfter ? "T" : "F");

        // Enter in the number box shows what another workstation wrote since.
        connect()->execute("UPDATE SKD_ZB SET BZ = '又改' WHERE ID = ?", {number});
        // Enter in the number box reloads the receipt from the database and picks up the remark
        // written after the last reload.
        box("Edit_id")->setFocus();
        QTest::keyClick(box("Edit_id"), Qt::Key_Return);
        EXPECT_EQ(box("DBMemo1")->text(), "又改");
    }
}

// The party box entered and left unchanged keeps the lines and the amounts typed (a receipt
// being filled in; a payment whose approval was cancelled); another party asks before its
// documents replace them, and No keeps them with the party.
TEST_P(ReceiptWindowTest, OnlyAnotherPartyListsItsDocumentsAgainAndAsksFirst)
{
    // Each case types 5 into the first line, so SS shows the new sum. For the receipt that is 5 -
    // 30 = -25.00, and for the payment 5 - 4.2 = 0.80.
    struct Case {
        bool receipt;
        const char* party;
        const char* other;
        bool approveFirst;
        QStringList typed;  // the lines after 5 typed into the first line's amount
        const char* amount;
        QStringList others;
    };
    // Supplier S1 gets a receipt P1 owing 390.91 and a return T1 owing 4.2. The second supplier
    // S2, inserted here, gets P2 owing 9, so each supplier has open documents to list.
    goodsDocument("RKD_ZB", "SF", "GHSBM", "P1", "S1", "390.91", "T");
    goodsDocument("THD_ZB", "SS", "GHSBM", "T1", "S1", "4.2", "T");
    db().execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S2', '二号供货商', 0, 0)");
    goodsDocument("RKD_ZB", "SF", "GHSBM", "P2", "S2", "9", "T");
    const Case cases[] = {
        {true, "C1", "C2", false, {"销售出库单 S1 100 5", "销售退货单 R1 -30 -30"}, "-25.00", {"销售出库单 S2 25 25"}},
        {false, "S1", "S2", true, {"采购入库单 P1 390.91 5", "采购退货单 T1 -4.2 -4.2"}, "0.80", {"采购入库单 P2 9 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        // Both windows are handled through SettlementWindow, so one loop body covers receipts and
        // payments.
        SettlementWindow* w = c.receipt ? static_cast<SettlementWindow*>(open<Tskd>()) : open<Tfkd>();
        auto* grid = w->findChild<grid::DataGrid*>("DBGridEh1");
        button("SpeedButton2")->click();
        type("KHBM", c.party);
        test::keyIntoCell(w, 0, "BCSK", "5");
        ASSERT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());
        // The payment case approves and then cancels first, so the following checks also cover a
        // document whose approval was cancelled.
        if (c.approveFirst) {
            ui.clear();
            button("BitBtn_sh")->click();
            button("BitBtn_fsh")->click();
            ASSERT_EQ(ui.texts(), (QStringList{"审核通过成功！", "取消审核成功！"}));
            // The party box takes the focus again, its code selected to be typed over.
            EXPECT_EQ(QApplication::focusWidget(), box("KHBM"));
            EXPECT_EQ(box("KHBM")->selectedText().toStdString(), c.party);
        }
        const QString number = w->document().number();
        // Reads this number's stored lines, ordered by DJ_ID, as "DJ_ID BCSK", for the line table
        // of the window under test.
        auto storedLines = [&] {
            QSqlQuery q = db().exec(QStringLiteral("SELECT DJ_ID, BCSK FROM %1 WHERE ID = ? ORDER BY DJ_ID")
                                        .arg(c.receipt ? "SKD_MX" : "FKD_MX"),
                                    {number});
            QStringList out;
            while (q.next())
                out << q.value(0).toString() + " " + Decimal::fromVariant(q.value(1), 2).normalized().toString();
            return out;
        };

        // Into the party box and out to the grid, by the mouse: nothing changes, nothing asked.
        ui.clear();
        // Clicking into the code box and then into the grid, without typing, must not relist the
        // lines or reset the typed 5.
        QTest::mouseClick(box("KHBM"), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box("KHBM"));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());
        EXPECT_EQ(box("SS")->text().toStdString(), c.amount);
        // Left by Tab and by Enter alike.
        type("KHBM", c.party);
        EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());

        // A code of no party gives back the party the lines belong to, with the lines and the
        // amounts typed; that party typed again asks nothing and keeps them. An emptied box too.
        for (const char* typed : {"X9", ""}) {
            SCOPED_TRACE(typed);
            ui.clear();
            box("KHBM")->setFocus();
            box("KHBM")->selectAll();
            QTest::keyClicks(box("KHBM"), QString::fromLatin1(typed));
            // For the empty case nothing is typed over the selection, so Backspace is what
            // actually clears the box.
            if (!*typed)
                QTest::keyClick(box("KHBM"), Qt::Key_Backspace);
            QTest::keyClick(box("KHBM"), Qt::Key_Return);
            EXPECT_EQ(ui.texts(), *typed ? QStringList{"您所输入的编码不存在！"} : QStringList{});
            // An unknown code puts the lines' own party back in the box and keeps the focus there
            // for retyping.
            if (*typed) {
                EXPECT_EQ(box("KHBM")->text().toStdString(), c.party);
                EXPECT_EQ(QApplication::focusWidget(), box("KHBM"));
            }
            EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());
            ui.clear();
            type("KHBM", c.party);
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
            EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());
            EXPECT_EQ(box("SS")->text().toStdString(), c.amount);
            // Retyping the same party refills the name without relisting.
            EXPECT_FALSE(box("KHMC")->text().isEmpty());
        }
        ui.clear();
        button("SpeedButton1")->click();
        EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(storedLines().size(), 2);
        // section(' ', 1, 1) picks the first line's DJ_ID, such as S1 or P1. The stored row must
        // carry the typed 5, not the amount it owed.
        EXPECT_TRUE(storedLines().contains(c.typed[0].section(' ', 1, 1) + " 5")) << storedLines().join(", ").toStdString();

        // Another party: asked first; No keeps party and lines.
        ui.clear();
        // No must leave the party box on the old code and keep the typed lines after exactly one
        // question.
        ui.answers = {Answer::No};
        type("KHBM", c.other);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.last()->kind, test::Shown::Question);
        EXPECT_EQ(box("KHBM")->text().toStdString(), c.party);
        EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.typed.join(" | ").toStdString());
        ui.clear();
        ui.answers = {Answer::Yes};
        type("KHBM", c.other);
        // Yes also costs exactly one question before the other party's documents replace the
        // lines.
        EXPECT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(listed(w->document()).join(" | ").toStdString(), c.others.join(" | ").toStdString());
        EXPECT_EQ(box("KHBM")->text().toStdString(), c.other);
        // The window is dropped, so the next case opens a fresh one.
        window.reset();
    }
}

// Enter (the keypad's too) after a party's code goes past the picker "..." and the name on to
// the next box, so a second Enter opens no picker; a code of no party keeps the focus in the code box.
TEST_P(ReceiptWindowTest, EnterAfterThePartyGoesPastThePicker)
{
    // The picker is replaced by a counter that opens nothing. The final count of 0 proves that no
    // Enter in this test reached the picker.
    int pickerShown = 0;
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall&) {
        ++pickerShown;
        return false;
    });
    for (const bool receipt : {true, false}) {
        SCOPED_TRACE(receipt ? "receipt" : "payment");
        SettlementWindow* w = receipt ? static_cast<SettlementWindow*>(open<Tskd>()) : open<Tfkd>();
        button("SpeedButton2")->click();
        ui.clear();
        // An unknown code keeps the focus in the code box instead of moving on.
        type("KHBM", "NOPE");
        EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"});
        EXPECT_EQ(QApplication::focusWidget(), box("KHBM"));
        ui.clear();
        type("KHBM", receipt ? "C1" : "S1");
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        EXPECT_FALSE(w->document().header().text(0, receipt ? u"KHBM" : u"GHSBM").isEmpty());
        QWidget* focus = QApplication::focusWidget();
        // A known code followed by Enter skips the picker button and the name and lands on JBR.
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), "JBR");

        // The keypad's Enter alike, twice at once.
        button("SpeedButton2")->click();
        box("KHBM")->setFocus();
        box("KHBM")->selectAll();
        QTest::keyClicks(box("KHBM"), receipt ? "C1" : "S1");
        // KeypadModifier makes this the keypad's Enter, which must be handled like Return.
        QTest::keyClick(box("KHBM"), Qt::Key_Enter, Qt::KeypadModifier);
        focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), "JBR") << "keypad Enter";
        // A second keypad Enter from JBR moves on again. It must neither return to the code box
        // nor drop the focus.
        QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_NE(QApplication::focusWidget(), box("KHBM"));
        EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(nullptr));
        window.reset();
    }
    EXPECT_EQ(pickerShown, 0);
    setPickerShow("Txzkh", previous);
}

// The payment window has no balance box, no CS and no balance display. Its SS takes the whole sum,
// here P1's 80.
TEST_P(ReceiptWindowTest, ThePaymentWindowHasNoStoredValue)
{
    Tfkd* w = open<Tfkd>();
    EXPECT_EQ(w->findChild<QCheckBox*>("CheckBox3"), nullptr);
    EXPECT_EQ(box("CS"), nullptr);
    EXPECT_EQ(box("TYE"), nullptr);
    goodsDocument("RKD_ZB", "SF", "GHSBM", "P1", "S1", "80", "T");
    button("SpeedButton2")->click();
    type("KHBM", "S1");
    EXPECT_EQ(box("KHMC")->text(), "一号供货商");
    EXPECT_EQ(box("SS")->text(), "80.00");
    ui.clear();
    button("SpeedButton1")->click();
    EXPECT_EQ(ui.texts(), QStringList{"保存成功！"});
    // No answers the unsaved-changes question asked on close. Typing into the memo after the save
    // makes the window count as changed again, so the close is refused and the window stays
    // visible.
    ui.answers = {Answer::No};
    box("DBMemo1")->setFocus();
    QTest::keyClicks(box("DBMemo1"), "x");
    w->close();
    EXPECT_EQ(ui.texts().last(), "当前还没有保存，是否关闭当前窗口？");
    EXPECT_TRUE(w->isVisible());
}

// Printing checks the party and the lines before anything is printed, and each refusal leaves the
// print output empty. The receipt and payment windows word the missing-party message differently.
TEST_P(ReceiptWindowTest, PrintingChecksThePartyAndTheLinesThenSavesAndPrints)
{
    test::RecordingPrintOutput printed;
    struct Case {
        bool receipt;
        const char* code;  // party code typed; nullptr: none
        const char* message;
    } cases[] = {
        {true, nullptr, "请输入客户姓名!"},
        {false, nullptr, "请输入客户编码和姓名!"},
        {true, "C3", "请先选择单据！"},
    };
    // C3 has no open documents, so printing for it stops at the lines check.
    db().execute("INSERT INTO BM_KH (BM, MC) VALUES ('C3', '客户C3')");
    for (const Case& c : cases) {
        if (c.receipt)
            open<Tskd>();
        else
            open<Tfkd>();
        button("SpeedButton2")->click();
        if (c.code)
            type("KHBM", c.code);
        ui.clear();
        button("SpeedButton6")->click();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_TRUE(printed.jobs.empty());
    }

    Tskd* w = open<Tskd>();
    button("SpeedButton2")->click();
    type("KHBM", "C1");
    ui.clear();
    // A valid receipt is saved before printing, so both of C1's lines are in SKD_MX. One preview
    // job is then recorded.
    button("SpeedButton6")->click();
    ASSERT_EQ(printed.jobs.size(), 1u);
    EXPECT_EQ(printed.last()->kind, test::PrintedJob::Preview);
    EXPECT_EQ(ui.texts().last(), "打印成功");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SKD_MX WHERE ID = ?", {w->document().number()}).toInt(), 2);
}

LANXU_BACKENDS(SettlementTest);
LANXU_BACKENDS(ReceiptWindowTest);

}  // namespace
}  // namespace lanxu::cash
