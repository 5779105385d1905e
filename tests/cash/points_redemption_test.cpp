// The points goods list, the points redemption window and the posting of its kind "DJFD".

#include "cash/cash_shop_test.h"
#include "cash/points_goods.h"
#include "cash/points_redemption.h"
#include "services/points_posting.h"
#include "support/document_windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace lanxu;
using namespace lanxu::cash;
using lanxu::test::CashShopTest;

namespace {

class PointsRedemptionTest : public CashShopTest {
protected:
    void SetUp() override
    {
        CashShopTest::SetUp();
        if (IsSkipped())
            return;
        // The company's default member is K1, whom a new redemption takes. K1 holds 150 points
        // with none redeemed; G1 costs 50 with 5 in stock, and G2 costs 30 with 10.
        db().execute("UPDATE BM_GSXX SET MR_KH = 'K1', MR_KHMC = '王五'");
        addMember("K1", "王五", "150", "0", "150");
        addGift("G1", "保温杯", "50", "5");
        addGift("G2", "雨伞", "30", "10");
    }
    void TearDown() override
    {
        // The windows are destroyed before the base teardown runs.
        windows.clear();
        CashShopTest::TearDown();
    }
    void addMember(const char* code, const char* name, const char* total, const char* redeemed, const char* remaining)
    {
        db().execute("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF, JB, ZK, TSJ) VALUES (?, ?, ?, ?, ?, '金卡', 90, ?)",
                     {code, name, dec(total), dec(redeemed), dec(remaining), true});
    }
    void addGift(const char* code, const char* name, const char* points, const char* stock)
    {
        db().execute("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES (?, ?, '个', ?, ?)",
                     {code, name, dec(points), dec(stock)});
    }
    // A stored, unapproved redemption of the member with lines of (goods, quantity).
    void addRedemption(const char* id, const char* member, const std::vector<std::pair<const char*, int>>& lines)
    {
        Decimal total;
        int n = 0;
        for (const auto& [goods, quantity] : lines) {
            const Decimal points = unitPoints(db(), goods) * quantity;
            total += points;
            db().execute("INSERT INTO DJF_MX (ID, DJXH, SPBM, SPMC, SL, JF) VALUES (?, ?, ?, ?, ?, ?)",
                         {id, ++n, goods, "礼品", QVariant::fromValue(Decimal(quantity)), QVariant::fromValue(points)});
        }
        db().execute("INSERT INTO DJF_ZB (ID, RQ, KHBM, KH, BCJF, SH) VALUES (?, ?, ?, '王五', ?, 'F')",
                     {id, QDate(2024, 3, 15), member, QVariant::fromValue(total)});
    }
    TDXJFD* open()
    {
        auto* w = new TDXJFD(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        windows.emplace_back(w);
        w->show();
        return w;
    }
    // "ZJF DXJF SYJF" of a member.
    std::string member(const char* code)
    {
        QSqlQuery q = db().exec("SELECT ZJF, DXJF, SYJF, JB FROM BM_KH WHERE BM = ?", {code});
        if (!q.next())
            return "missing";
        QStringList parts;
        for (int i = 0; i < 3; ++i)
            parts << Decimal::fromVariant(q.value(i), 4).normalized().toString();
        return parts.join(' ').toStdString();
    }
    std::string giftStock(const char* code) { return number(db().scalar("SELECT KCSL FROM BM_JFSP WHERE BM = ?", {code})); }
    QString approval(const char* id) { return db().scalar("SELECT SH FROM DJF_ZB WHERE ID = ?", {id}).toString(); }
    // Posts kind DJFD as employee '001', on the fixture's connection unless another is given.
    PostingResult post(const char* id, PostingOperation op, db::Database* on = nullptr)
    {
        return postDocument(on ? *on : db(), "001", *findPostingKind(u"DJFD"), id, op, {});
    }

    // Owns every window opened by open(), which turns off delete-on-close for each.
    std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_P(PointsRedemptionTest, LinePointsFollowTheQuantityAndAnUnknownCodeDeletesTheLine)
{
    TDXJFD* w = open();
    click(w, "SpeedButton2");
    GoodsDocument& doc = w->document();
    EXPECT_EQ(edit(w, "KHBM")->text(), "K1");
    EXPECT_EQ(edit(w, "KHMC")->text(), "王五");
    EXPECT_TRUE(w->TYE->text().isEmpty());

    // The lower-case code finds G1, and the new line starts with quantity 1 and the goods' 50
    // points.
    w->FillSP("g1", true);
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G1");
    EXPECT_EQ(doc.lines().text(0, u"SPMC"), "保温杯");
    EXPECT_EQ(doc.lines().decimal(0, u"SL"), Decimal(1));
    EXPECT_EQ(doc.lines().decimal(0, u"JF"), Decimal(50));
    // Points follow the quantity (3 × 50 = 150, 2 × 50 = 100), and YS shows the total.
    for (const auto& [quantity, points] : {std::pair{3, 150}, {2, 100}, {3, 150}}) {
        ASSERT_TRUE(doc.setLine(0, u"SL", QVariant::fromValue(Decimal(quantity))));
        EXPECT_EQ(doc.lines().decimal(0, u"JF"), Decimal(points)) << quantity;
        EXPECT_EQ(edit(w, "YS")->text(), QString::number(points));
    }
    w->FillSP("G2", true);
    // G2 adds 30, giving 150 + 30 = 180, and ZSL counts 3 + 1 = 4 pieces.
    EXPECT_EQ(edit(w, "YS")->text(), "180");
    EXPECT_EQ(doc.header().decimal(0, u"ZSL"), Decimal(4));

    ui.clear();
    gridOf(w)->setCurrentRow(1);
    // An unknown code on the current row, G2's line, shows the message and deletes that line, so
    // YS falls back to 150.
    w->FillSP("nope", false);
    EXPECT_EQ(ui.texts(), QStringList{"您输入的编码不存！"});
    EXPECT_EQ(ui.last()->caption, "提示");
    ASSERT_EQ(doc.lines().rowCount(), 1);
    EXPECT_EQ(doc.lines().text(0, u"SPBM"), "G1");
    EXPECT_EQ(edit(w, "YS")->text(), "150");
}

TEST_P(PointsRedemptionTest, ApprovalMovesGiftStockAndPointsAndTheCancelMovesThemBack)
{
    TDXJFD* w = open();
    click(w, "SpeedButton2");
    const QString id = w->document().number();
    w->FillSP("G1", true);
    // 3 × 50 = 150 points, exactly K1's remaining points.
    w->document().setLine(0, u"SL", QVariant::fromValue(Decimal(3)));

    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(ui.last()->caption, "提示");
    // Redeemed rises to 150 and remaining falls to 0. G1's stock drops by 3 to 2, and the level
    // stays 金卡.
    EXPECT_EQ(member("K1"), "150 150 0");
    EXPECT_EQ(giftStock("G1"), "2");
    EXPECT_EQ(approval(id.toUtf8()), "T");
    EXPECT_EQ(db().scalar("SELECT CKBM FROM DJF_ZB WHERE ID = ?", {id}).toString(), "01");
    EXPECT_EQ(db().scalar("SELECT JB FROM BM_KH WHERE BM = 'K1'").toString(), "金卡");
    // An approved redemption locks the member box and the lines.
    EXPECT_FALSE(edit(w, "KHBM")->isEnabled());
    EXPECT_TRUE(gridOf(w)->isReadOnly());

    // An approved redemption is not deleted.
    ui.clear();
    click(w, "SpeedButton3");
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已“审核”不能删除！"});

    // Cancel needs right 12, the administrator included.
    db().execute("UPDATE BM_YG SET QXQT = 'QX-10,' WHERE BM = '001'");
    ui.clear();
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"您没有权限取消审核，请联系管理员！"});
    EXPECT_EQ(member("K1"), "150 150 0");

    db().execute("UPDATE BM_YG SET QXQT = 'QX-12,' WHERE BM = '001'");
    ui.clear();
    click(w, "BitBtn_fsh");
    EXPECT_EQ(ui.texts(), QStringList{"取消审核成功！"});
    // The cancel returns the 150 points and the 3 pieces.
    EXPECT_EQ(member("K1"), "150 0 150");
    EXPECT_EQ(giftStock("G1"), "5");
    EXPECT_EQ(approval(id.toUtf8()), "F");

    ui.clear();
    click(w, "SpeedButton3");
    EXPECT_EQ(ui.texts(), QStringList{"删除成功!"});
    EXPECT_FALSE(db().scalar("SELECT COUNT(*) FROM DJF_MX WHERE ID = ?", {id}).toInt());
}

// A points goods of a 100-character name and unit is redeemed: the line takes them cut to its
// columns, the save and the approval go through and move the goods' stock and the points.
TEST_P(PointsRedemptionTest, APointsGoodsOfLongTextsIsRedeemedAndApproved)
{
    const QString name = QString::fromUtf8("𠀀") + QString(99, QChar(u'杯'));  // one character of two units
    const QString unit = QString(100, QChar(u'个'));
    db().execute("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES ('L1', ?, ?, 20, 4)", {name, unit});
    TDXJFD* w = open();
    activate(w);
    click(w, "SpeedButton2");
    const QString id = w->document().number();
    test::clickButton(w, "nbInsert");
    test::keyIntoCell(w, 0, "SPBM", "L1");
    test::keyIntoCell(w, 0, "SL", "2");
    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts().join(" | ").toStdString(), "审核通过成功！");
    QSqlQuery q = db().exec("SELECT SPMC, DW, SL, JF FROM DJF_MX WHERE ID = ?", {id});
    ASSERT_TRUE(q.next());
    // The name's first character takes two UTF-16 units, so the first 51 units are its first 50
    // characters. The unit, made of one-unit characters, is cut to 50.
    EXPECT_EQ(q.value(0).toString(), name.left(51));
    EXPECT_EQ(q.value(1).toString(), unit.left(50));
    EXPECT_EQ(number(q.value(2)), "2");
    // 2 × 20 = 40 points, so stock is 4 − 2 = 2 and K1 ends at 150/40/110.
    EXPECT_EQ(number(q.value(3)), "40");
    q.finish();
    EXPECT_EQ(approval(id.toUtf8()), "T");
    EXPECT_EQ(giftStock("L1"), "2");
    EXPECT_EQ(member("K1"), "150 40 110");
}

TEST_P(PointsRedemptionTest, PointsAreCheckedAgainstTheStoredRemainingPoints)
{
    db().execute("UPDATE BM_KH SET ZJF = 120, SYJF = 120 WHERE BM = 'K1'");
    // D1 asks for 3 × 50 = 150 points against 120 remaining.
    addRedemption("D1", "K1", {{"G1", 3}});

    // Loaded without a look-up: the available points box is empty, the stored points decide.
    TDXJFD* w = open();
    w->openNumber("D1");
    EXPECT_TRUE(w->TYE->text().isEmpty());
    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"可兑换积分不足以兑换本单商品！"});
    EXPECT_EQ(approval("D1"), "F");
    EXPECT_EQ(member("K1"), "120 0 120");
    EXPECT_EQ(giftStock("G1"), "5");

    // The posting checks again inside its transaction, whatever the window saw.
    EXPECT_EQ(post("D1", PostingOperation::Approve).reason, NotEnoughPointsText);

    // With 150 points the approval goes through even though G1 holds only 1. Stock may therefore
    // go below zero: 1 − 3 = −2.
    db().execute("UPDATE BM_KH SET ZJF = 150, SYJF = 150 WHERE BM = 'K1'");
    db().execute("UPDATE BM_JFSP SET KCSL = 1 WHERE BM = 'G1'");
    ui.clear();
    click(w, "BitBtn_sh");
    EXPECT_EQ(ui.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(giftStock("G1"), "-2");
    EXPECT_EQ(member("K1"), "150 150 0");
    EXPECT_EQ(approval("D1"), "T");
}

TEST_P(PointsRedemptionTest, GiftsAreFoundByCodeAndAMissingGiftFailsTheWholePosting)
{
    addRedemption("D1", "K1", {{"G2", 1}, {"G1", 2}});
    // Goods are found by code, so the renamed G1 still posts.
    db().execute("UPDATE BM_JFSP SET MC = '新保温杯' WHERE BM = 'G1'");
    ASSERT_TRUE(post("D1", PostingOperation::Approve).posted());
    EXPECT_EQ(giftStock("G1"), "3");
    EXPECT_EQ(giftStock("G2"), "9");
    // Redeemed is 1 × 30 + 2 × 50 = 130, leaving 150 − 130 = 20. Stock falls to 5 − 2 = 3 for G1
    // and 10 − 1 = 9 for G2.
    EXPECT_EQ(member("K1"), "150 130 20");

    addRedemption("D2", "K1", {{"G2", 1}});
    // 100 remaining points cover D2's 30, so the refusal can only come from G9, which has no goods
    // row. Points and stock stay as they were.
    db().execute("UPDATE BM_KH SET SYJF = 100 WHERE BM = 'K1'");
    db().execute("UPDATE DJF_MX SET SPBM = 'G9' WHERE ID = 'D2'");
    const PostingResult r = post("D2", PostingOperation::Approve);
    EXPECT_FALSE(r.posted());
    EXPECT_EQ(r.reason, "积分兑换商品“G9”不存在！");
    EXPECT_EQ(approval("D2"), "F");
    EXPECT_EQ(member("K1"), "150 130 100");
    EXPECT_EQ(giftStock("G2"), "9");

    // A gift deleted after approval: the cancel fails and the redemption stays approved.
    db().execute("DELETE FROM BM_JFSP WHERE BM = 'G1'");
    const PostingResult cancel = post("D1", PostingOperation::Cancel);
    EXPECT_FALSE(cancel.posted());
    EXPECT_EQ(approval("D1"), "T");
    // G2's stock stays at 9 too, so the failed cancel returns nothing, not even the gift that
    // still exists.
    EXPECT_EQ(giftStock("G2"), "9");
}

TEST_P(PointsRedemptionTest, TheMemberLookUpShowsTheRemainingPoints)
{
    addMember("K2", "赵六", "80", "10", "70");
    addMember("K3", "赵七", "0", "0", "0");
    TDXJFD* w = open();
    activate(w);  // the code box is left by Tab
    click(w, "SpeedButton2");
    QLineEdit* code = edit(w, "KHBM");

    struct Case {
        const char* typed;
        const char* code;
        const char* name;
        const char* points;
        QStringList messages;
        int pickerShown;
    };
    int shown = 0;
    QString shownTag;
    // The member picker is replaced by a stub that counts calls, keeps the tag and returns false.
    // The previous picker is restored after the loop.
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall& call) {
        ++shown;
        shownTag = call.tag;
        return false;
    });
    const Case cases[] = {
        {"K2", "K2", "赵六", "70", {}, 0},
        {"nobody", "", "", "", {"您所输入的编码不存在！"}, 0},
        {"赵", "", "", "", {}, 1},  // several: the member picker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        shown = 0;
        code->setFocus();
        code->setText(QString::fromUtf8(c.typed));
        // Marking the box modified makes leaving it run the look-up, as typing would.
        code->setModified(true);
        QTest::keyClick(code, Qt::Key_Tab);  // the box is left
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(shown, c.pickerShown);
        if (c.pickerShown)
            EXPECT_EQ(shownTag, "TDXD");
        else {
            EXPECT_EQ(code->text(), QString::fromUtf8(c.code));
            EXPECT_EQ(edit(w, "KHMC")->text(), QString::fromUtf8(c.name));
            // TYE shows the member's remaining points, 70 for K2, not the total of 80.
            EXPECT_EQ(w->TYE->text(), QString::fromUtf8(c.points));
        }
    }
    setPickerShow("Txzkh", previous);

    // The picker's hand-back.
    w->setMember("K3", "赵七", Decimal(0));
    EXPECT_EQ(w->document().header().text(0, u"KHBM"), "K3");
    EXPECT_EQ(w->TYE->text(), "0");
}

// Enter after the member's code goes past the picker "..." to the next box, so a second Enter
// opens no picker; a code of no member keeps the focus in the code box.
TEST_P(PointsRedemptionTest, EnterAfterTheMemberGoesPastThePicker)
{
    TDXJFD* w = open();
    activate(w);
    click(w, "SpeedButton2");
    QLineEdit* code = edit(w, "KHBM");
    int shown = 0;
    // A counting stub; no case may open the picker.
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall&) {
        ++shown;
        return false;
    });
    struct Case {
        const char* typed;
        QStringList messages;
        const char* focus;
    };
    const Case cases[] = {
        {"nobody", {"您所输入的编码不存在！"}, "KHBM"},
        {"K1", {}, "JBR"},
        {"", {}, "JBR"},  // the member kept, Enter again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        code->setFocus();
        code->selectAll();
        if (*c.typed)
            QTest::keyClicks(code, QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(ui.texts(), c.messages);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), c.focus);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(w->document().header().text(0, u"KHBM"), "K1");
    setPickerShow("Txzkh", previous);
}

// A code typed over the member and not left before a save or an approval: a choice cancelled,
// a code of no member and an emptied box store nothing, for the member shown before either.
TEST_P(PointsRedemptionTest, ACodeTypedOverTheMemberThatGivesNoMemberStoresNothing)
{
    addMember("K2", "赵六", "80", "10", "70");
    addMember("K3", "赵七", "90", "0", "90");
    TDXJFD* w = open();
    activate(w);
    // Every picker call returns false, as when the choice is cancelled.
    const PickerShow previous = setPickerShow("Txzkh", [](const PickerCall&) { return false; });
    struct Case {
        const char* what;
        const char* typed;
        const char* approve;  // the button pressed: approval or save
        const char* said;     // the last message, if any
    } cases[] = {
        {"several, the choice cancelled", "赵", "BitBtn_sh", nullptr},
        {"several, the choice cancelled", "赵", "SpeedButton1", nullptr},
        {"no member", "nobody", "BitBtn_sh", "您所输入的编码不存在！"},
        {"no member", "nobody", "SpeedButton1", "您所输入的编码不存在！"},
        {"emptied", "", "BitBtn_sh", "可兑换积分不足以兑换本单商品！"},  // no member has no points
        {"emptied", "", "SpeedButton1", "请输入客户编码和姓名!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.approve);
        // Each case starts a new redemption for K1 with one G1 line.
        click(w, "SpeedButton2");  // the company's member K1
        ASSERT_EQ(edit(w, "KHBM")->text(), "K1");
        w->FillSP(QStringLiteral("G1"), true);
        const QString number = w->document().number();
        QLineEdit* code = edit(w, "KHBM");
        code->setFocus();
        code->selectAll();
        // The text replaces the selection without leaving the box. For the empty case, Backspace
        // is then pressed in the empty box.
        code->insert(QString::fromUtf8(c.typed));
        if (!*c.typed)
            QTest::keyClick(code, Qt::Key_Backspace);
        ui.clear();
        click(w, c.approve);
        if (c.said) {
            ASSERT_FALSE(ui.texts().isEmpty());
            EXPECT_EQ(ui.texts().last(), QString::fromUtf8(c.said));
        } else {
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        }
        // No header row exists under the new number, and K1's points and G1's stock are untouched.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM DJF_ZB WHERE ID = ?", {number}).toInt(), 0);
        EXPECT_EQ(member("K1"), "150 0 150");
        EXPECT_EQ(giftStock("G1"), "5");
        ui.answers = {Answer::Yes};  // the next "新增" drops the refused document
    }
    setPickerShow("Txzkh", previous);
}

TEST_P(PointsRedemptionTest, ConnectionsRedeemingTheSamePointsAtOnceSpendThemOnce)
{
    addRedemption("D1", "K1", {{"G1", 2}});
    addRedemption("D2", "K1", {{"G1", 2}});
    std::mutex m;
    QStringList results;
    // Each worker posts on its own connection and appends "posted" or the reason under the mutex.
    // Sorting the results makes the finishing order irrelevant.
    auto worker = [&](const char* id) {
        auto conn = connect();
        const PostingResult r = post(id, PostingOperation::Approve, conn.get());
        std::lock_guard lock(m);
        results << (r.posted() ? QStringLiteral("posted") : r.reason);
    };
    std::thread a(worker, "D1"), b(worker, "D2");
    a.join();
    b.join();
    results.sort();
    // D1 and D2 each want 2 × 50 = 100 of the 150 points, so only one may post. K1 ends at
    // 150/100/50 and G1 at 5 − 2 = 3.
    EXPECT_EQ(results, (QStringList{"posted", NotEnoughPointsText}));
    EXPECT_EQ(member("K1"), "150 100 50");
    EXPECT_EQ(giftStock("G1"), "3");

    // One redemption approved from two connections at once posts once.
    db().execute("UPDATE BM_KH SET SYJF = 150, DXJF = 0 WHERE BM = 'K1'");
    addRedemption("D3", "K1", {{"G2", 1}});
    results.clear();
    std::thread c(worker, "D3"), d(worker, "D3");
    c.join();
    d.join();
    results.sort();
    EXPECT_EQ(results, (QStringList{"posted", "该单据已被其他工作站审核！"}));
    // D3 posts once: 30 redeemed, 120 remaining, and G2 at 10 − 1 = 9.
    EXPECT_EQ(member("K1"), "150 30 120");
    EXPECT_EQ(giftStock("G2"), "9");
}

LANXU_BACKENDS(PointsRedemptionTest);

}  // namespace
