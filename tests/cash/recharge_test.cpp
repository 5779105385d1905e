// The member recharge: the document through its controller and the window through its controls.

#include "cash/recharge.h"
#include "cash/recharge_window.h"
#include "services/caller_tags.h"
#include "cash_window_fixture.h"
#include "base/settings.h"
#include "support/backend_fixture.h"
#include "support/recording_print_output.h"
#include "support/purchase_shop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace lanxu::cash {
namespace {

using lanxu::test::BackendTest;

class RechargeTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        test::addPurchaseShop(db(), login());
        db().execute("DELETE FROM BM_KHJB");
        db().execute("INSERT INTO BM_KHJB (BM, MC, QJF, ZJF, ZK) VALUES ('1', '普通会员', 0, 10, 1), "
                     "('2', '银卡', 10, 0, 0.9)");
        db().execute("DELETE FROM BM_KH");
        db().execute("INSERT INTO BM_KH (BM, MC, KH, DH, ZHYE, ZJF, DXJF, SYJF, TSJ, JB, CKBM) "
                     "VALUES ('M1', '王五', 'K001', '13800000001', 50, 0, 0, 0, TRUE, '普通会员', '01'), "
                     "('M2', '王六', 'K002', '13800000002', NULL, 0, 0, 0, FALSE, '普通会员', '02'), "
                     "('999', '零售客户', NULL, NULL, 0, 0, 0, 0, FALSE, '普通会员', '01')");
    }
    // "ZHYE ZJF SYJF JB"
    std::string member(const char* code = "M1")
    {
        QSqlQuery q = db().exec("SELECT ZHYE, ZJF, SYJF, JB FROM BM_KH WHERE BM = ?", {code});
        if (!q.next())
            return "missing";
        auto n = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("null") : Decimal::fromVariant(v, 4).normalized().toString();
        };
        return (n(q.value(0)) + " " + n(q.value(1)) + " " + n(q.value(2)) + " " + q.value(3).toString()).toStdString();
    }
    // "JE ZS ZJE ZSJF"
    std::string stored(const QString& id)
    {
        QSqlQuery q = db().exec("SELECT JE, ZS, ZJE, ZSJF FROM CZD_ZB WHERE ID = ?", {id});
        if (!q.next())
            return "missing";
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << (q.value(i).isNull() ? QStringLiteral("null") : Decimal::fromVariant(q.value(i), 4).normalized().toString());
        return out.join(' ').toStdString();
    }
    static QVariant amount(const char* t) { return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(t))); }
};

TEST_P(RechargeTest, ApprovalCreditsTheStoredAmountsAndCancelTakesThemBack)
{
    RechargeDocument doc(db());
    const QString number = doc.newDocument();
    ASSERT_EQ(doc.lookUpMember("M1"), RechargeDocument::Found::One);
    EXPECT_EQ(doc.header().text(0, u"KH"), "王五");
    EXPECT_EQ(Decimal::fromVariant(doc.memberBalance()), Decimal(50));
    doc.setHeader(u"JE", amount("100"));
    doc.setHeader(u"ZS", amount("20"));
    doc.setHeader(u"ZSJF", amount("15.5"));
    EXPECT_EQ(doc.header().decimal(0, u"ZJE"), Decimal(120));

    ASSERT_TRUE(doc.approve());
    EXPECT_EQ(ui.texts().last(), "审核成功！");
    EXPECT_EQ(ui.last()->caption, "提示");
    EXPECT_EQ(ui.last()->icon, MsgIcon::None);
    EXPECT_EQ(stored(number), "100 20 120 15.5");
    EXPECT_EQ(member(), "170 15 15 银卡");
    EXPECT_TRUE(doc.isApproved());

    // Approved: member and amounts refused, date and remark kept, no delete.
    EXPECT_FALSE(doc.setHeader(u"JE", amount("500")));
    EXPECT_FALSE(doc.setMember("M2", "王六", {}, {}));
    EXPECT_EQ(doc.lookUpMember("M2"), RechargeDocument::Found::None);
    EXPECT_TRUE(doc.setHeader(u"BZ", "赠品已领"));
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(stored(number), "100 20 120 15.5");
    EXPECT_EQ(db().scalar("SELECT BZ FROM CZD_ZB WHERE ID = ?", {number}).toString(), "赠品已领");
    ui.clear();
    EXPECT_FALSE(doc.deleteDocument());
    EXPECT_EQ(ui.texts(), QStringList{"当前单据已“审核”不能删除！"});

    // The cancel needs no right and takes back exactly what was credited.
    db().execute("UPDATE BM_YG SET QXQT = NULL WHERE BM = '001'");
    ASSERT_TRUE(doc.cancelApproval());
    EXPECT_EQ(ui.texts().last(), "取消审核成功！");
    EXPECT_EQ(member(), "50 0 0 普通会员");
    ui.clear();
    ASSERT_TRUE(doc.deleteDocument());
    EXPECT_EQ(ui.texts(), QStringList{"删除成功!"});
    EXPECT_EQ(stored(number), "missing");
}

TEST_P(RechargeTest, TheTotalAndEmptyBoxesAreMadeAtSave)
{
    struct Case {
        const char* je;
        const char* zs;
        const char* stored;  // JE ZS ZJE ZSJF
    } cases[] = {
        {nullptr, "20", "0 20 20 0"},
        {"100", nullptr, "100 0 100 0"},
        // Nothing credited: refused as a slip without an amount is.
        {nullptr, nullptr, "missing"},
        {"0", "0", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        RechargeDocument doc(db());
        const QString number = doc.newDocument();
        ASSERT_EQ(doc.lookUpMember("M2"), RechargeDocument::Found::One);
        doc.setHeader(u"JE", amount("100"));
        doc.setHeader(u"ZS", amount("20"));
        // The boxes emptied again before the save.
        doc.setHeader(u"JE", c.je ? amount(c.je) : QVariant());
        doc.setHeader(u"ZS", c.zs ? amount(c.zs) : QVariant());
        ui.clear();
        const bool refused = std::string(c.stored) == "missing";
        EXPECT_EQ(doc.save(), !refused);
        EXPECT_EQ(ui.texts(), refused ? QStringList{"请输入金额!"} : QStringList{});
        EXPECT_EQ(stored(number), c.stored);
    }

    // A member whose balance is empty gets exactly the total.
    RechargeDocument doc(db());
    doc.newDocument();
    doc.lookUpMember("M2");
    doc.setHeader(u"JE", amount("100"));
    doc.setHeader(u"ZS", amount("20"));
    ASSERT_TRUE(doc.approve());
    EXPECT_EQ(member("M2"), "120 0 0 普通会员");
}

TEST_P(RechargeTest, ACancelIsRefusedOnceTheBalanceIsSpent)
{
    db().execute("UPDATE BM_KH SET ZHYE = 0 WHERE BM = 'M1'");
    RechargeDocument doc(db());
    doc.newDocument();
    doc.lookUpMember("M1");
    doc.setHeader(u"JE", amount("120"));
    ASSERT_TRUE(doc.approve());
    db().execute("UPDATE BM_KH SET ZHYE = 20 WHERE BM = 'M1'");  // 100 paid from the balance
    ui.clear();
    EXPECT_FALSE(doc.cancelApproval());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().first().startsWith("取消审核失败！"));
    EXPECT_EQ(ui.last()->caption, "提示");
    EXPECT_EQ(member(), "20 0 0 普通会员");
    EXPECT_TRUE(doc.isApproved());
}

TEST_P(RechargeTest, MemberLookUpAndWhatNeedsANumberOrAMember)
{
    RechargeDocument doc(db());
    // Nothing on screen: nothing happens and nothing is said.
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(doc.approve());
    EXPECT_FALSE(doc.cancelApproval());
    EXPECT_TRUE(ui.texts().isEmpty());

    doc.newDocument();
    EXPECT_FALSE(doc.approve());
    EXPECT_EQ(ui.texts(), QStringList{"请输入姓名!"});
    EXPECT_EQ(ui.last()->icon, MsgIcon::Information);

    struct Case {
        const char* text;
        RechargeDocument::Found found;
        const char* code;
    } cases[] = {
        {"999", RechargeDocument::Found::One, "999"},
        {"K00", RechargeDocument::Found::Several, nullptr},
        {"13800000002", RechargeDocument::Found::One, "M2"},
        {"K001", RechargeDocument::Found::One, "M1"},
        {"王", RechargeDocument::Found::Several, nullptr},
        {"x' OR '1'='1", RechargeDocument::Found::None, ""},
    };
    for (const Case& c : cases) {
        ui.clear();
        EXPECT_EQ(doc.lookUpMember(QString::fromUtf8(c.text)), c.found) << c.text;
        if (c.code) {
            EXPECT_EQ(doc.header().text(0, u"KHBM"), QString::fromLatin1(c.code)) << c.text;
        }
        if (c.found == RechargeDocument::Found::None) {
            EXPECT_EQ(ui.texts(), QStringList{"您所输入的编码不存在！"}) << c.text;
        }
    }
    // Members kept per warehouse: only the operator's.
    login().MembersByWarehouse = "T";
    EXPECT_EQ(doc.lookUpMember(QString::fromUtf8("王")), RechargeDocument::Found::One);
    EXPECT_EQ(doc.header().text(0, u"KHBM"), "M1");
}

// Keys typed into whatever has the focus, with no pause between them.
QWidget* keyHolder()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

void keys(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(keyHolder(), c.toLatin1());
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(keyHolder(), k, m);
}

class RechargeWindowTest : public test::CashWindowTest<RechargeTest> {
protected:
    // A new recharge by keys: Alt+A, the member's code and an amount typed into 'field', Alt+S.
    // Its number.
    QString saveByKeys(const char* member, const char* field, const char* amount)
    {
        key(Qt::Key_A, Qt::AltModifier);
        const QString number = box("Edit_ID")->text();
        type("KHBM", member);
        type(field, amount);
        key(Qt::Key_S, Qt::AltModifier);
        return number;
    }
};

TEST_P(RechargeWindowTest, AClerkRechargesByKeyboard)
{
    TCZD* w = open<TCZD>();
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
    button("SpeedButton1")->click();
    const QString number = box("Edit_ID")->text();
    ASSERT_FALSE(number.isEmpty());
    type("KHBM", "K001");
    EXPECT_EQ(box("KHMC")->text(), "王五");
    EXPECT_EQ(box("TYE")->text(), "50");
    // Past the picker button into the amount; Enter moves on from the button too.
    ASSERT_EQ(QApplication::focusWidget(), box("SRD_JE"));
    button("xmxz")->setFocus();
    QTest::keyClick(button("xmxz"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box("SRD_JE"));
    type("SRD_JE", "1x00");  // the letter is refused
    EXPECT_EQ(box("SRD_JE")->text(), "100");
    type("ZS_JE", "20");
    type("ZS_JF", "15.5");
    EXPECT_EQ(box("ZJE")->text(), "120");
    button("BitBtn1")->click();
    EXPECT_EQ(ui.texts().last(), "审核成功！");
    EXPECT_EQ(member(), "170 15 15 银卡");
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
    EXPECT_FALSE(box("SRD_JE")->isEnabled());
    EXPECT_FALSE(box("KHBM")->isEnabled());

    // Several matches go to the picker with the typed text; its hand-back fills the boxes.
    PickerCall asked;
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall& call) {
        asked = call;
        w->memberChosen("M2", "王六", QVariant(), QVariant());
        return true;
    });
    button("SpeedButton1")->click();
    type("KHBM", "王");
    setPickerShow("Txzkh", previous);
    EXPECT_EQ(asked.tag, "TCZD");
    EXPECT_EQ(asked.filterText, "王");
    EXPECT_EQ(box("KHBM")->text(), "M2");
    EXPECT_EQ(box("KHMC")->text(), "王六");

    // Closing with an unsaved new recharge asks; No keeps the window.
    ui.clear();
    ui.answers = {Answer::No};
    w->close();
    EXPECT_EQ(ui.texts(), QStringList{"当前还没有保存，是否关闭当前窗口？"});
    EXPECT_TRUE(w->isVisible());

    // Printing always previews, whatever the direct-print setting says.
    settings::write(settings::xsd::yl, QStringLiteral("T"));
    test::RecordingPrintOutput printed;
    w->openNumber(number);
    button("SpeedButton5")->click();
    ASSERT_EQ(printed.jobs.size(), 1u);
    EXPECT_EQ(printed.last()->kind, test::PrintedJob::Preview);

    // The approved recharge, reopened by number, shows its stored amounts.
    w->openNumber(number);
    EXPECT_EQ(box("KHMC")->text(), "王五");
    EXPECT_EQ(box("ZJE")->text(), "120");
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
}

// A member found by Enter in the code box: the amount typed next is the recharge's. One that
// credits nothing is refused at save and at approval, as a slip without an amount is.
TEST_P(RechargeWindowTest, TheAmountTypedAfterTheMembersEnterIsTheRecharge)
{
    open<TCZD>();
    struct Case {
        const char* typed;
        const char* stored;  // JE ZS ZJE ZSJF
    } cases[] = {
        {"100", "100 0 100 0"},
        {"", "missing"},
        {"0", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        key(Qt::Key_A, Qt::AltModifier);
        const QString number = box("Edit_ID")->text();
        ASSERT_EQ(QApplication::focusWidget(), box("KHBM"));
        ui.clear();
        keys("K001");
        key(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), box("SRD_JE"));
        keys(QString::fromLatin1(c.typed));
        key(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(stored(number), c.stored);
        if (std::string(c.stored) == "missing") {
            EXPECT_EQ(ui.texts(), QStringList{"请输入金额!"});
            button("BitBtn1")->click();
            EXPECT_EQ(ui.texts(), (QStringList{"请输入金额!", "请输入金额!"}));
            EXPECT_EQ(member(), "50 0 0 普通会员");
        } else {
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
            EXPECT_EQ(db().scalar("SELECT KHBM FROM CZD_ZB WHERE ID = ?", {number}).toString(), "M1");
        }
    }
    // Bonus points alone are a recharge.
    const QString number = saveByKeys("K002", "ZS_JF", "5");
    EXPECT_EQ(stored(number), "0 0 0 5");
}

// A code typed over the member and not left before a save or an approval: only a member that
// comes of it is stored and credited. A choice cancelled, a code of no member and an emptied box
// store nothing, for the member shown before either.
TEST_P(RechargeWindowTest, ACodeTypedOverTheMemberDecidesWhoIsStored)
{
    TCZD* w = open<TCZD>();
    bool choose = false;
    const PickerShow previous = setPickerShow("Txzkh", [&](const PickerCall&) {
        if (choose)
            w->memberChosen("M2", "王六", QVariant(), QVariant());
        return choose;
    });
    struct Case {
        const char* what;
        const char* typed;
        bool choose;
        bool approve;
        const char* said;    // the last message
        const char* stored;  // KHBM stored, or "missing"
        const char* m1;      // ZHYE ZJF SYJF JB of M1 and M2 afterwards
        const char* m2;
    } cases[] = {
        {"several, the choice cancelled, save", "K00", false, false, nullptr, "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"several, the choice cancelled, approval", "K00", false, true, nullptr, "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"several, one chosen, approval", "K00", true, true, "审核成功！", "M2", "50 0 0 普通会员", "100 0 0 普通会员"},
        {"no member, save", "nobody", false, false, "您所输入的编码不存在！", "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"no member, approval", "nobody", false, true, "您所输入的编码不存在！", "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"emptied, save", "", false, false, "请输入姓名!", "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"emptied, approval", "", false, true, "请输入姓名!", "missing", "50 0 0 普通会员", "null 0 0 普通会员"},
        {"another member, approval", "13800000002", false, true, "审核成功！", "M2", "50 0 0 普通会员", "100 0 0 普通会员"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("UPDATE BM_KH SET ZHYE = NULL WHERE BM = 'M2'");
        choose = c.choose;
        button("SpeedButton1")->click();
        const QString number = box("Edit_ID")->text();
        keys("K001");
        key(Qt::Key_Return);
        keys("100");
        ASSERT_EQ(box("KHMC")->text(), "王五");
        // Back into the code box; the typed code is not left.
        box("KHBM")->setFocus();
        box("KHBM")->selectAll();
        keys(QString::fromLatin1(c.typed));
        if (!*c.typed)
            key(Qt::Key_Backspace);
        ui.clear();
        if (c.approve)
            button("BitBtn1")->click();
        else
            key(Qt::Key_S, Qt::AltModifier);
        if (c.said) {
            ASSERT_FALSE(ui.texts().isEmpty());
            EXPECT_EQ(ui.texts().last(), QString::fromUtf8(c.said));
        } else {
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        }
        const QVariant code = db().scalar("SELECT KHBM FROM CZD_ZB WHERE ID = ?", {number});
        EXPECT_EQ(code.isValid() ? code.toString().toStdString() : std::string("missing"), c.stored);
        EXPECT_EQ(member("M1"), c.m1);
        EXPECT_EQ(member("M2"), c.m2);
        db().execute("DELETE FROM CZD_ZB");
        db().execute("UPDATE BM_KH SET ZHYE = 50 WHERE BM = 'M1'");
    }
    setPickerShow("Txzkh", previous);
}

LANXU_BACKENDS(RechargeTest);
LANXU_BACKENDS(RechargeWindowTest);

// Another workstation changed the recharge on screen: its number typed again, or Enter in the
// number box, shows it as stored.
TEST_P(RechargeWindowTest, TheNumberOnScreenTypedAgainShowsTheStoredRecharge)
{
    open<TCZD>();
    const QString number = saveByKeys("K001", "SRD_JE", "100");
    ASSERT_EQ(stored(number), "100 0 100 0");
    struct Path {
        const char* name;
        void (*type)(QLineEdit* box);
    } paths[] = {
        {"Enter in the number box", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Return); }},
        {"the last digit typed again",
         [](QLineEdit* b) {
             b->end(false);
             QTest::keyClick(b, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClicks(b, b->text().right(1));
         }},
    };
    int n = 0;
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        const QString elsewhere = QStringLiteral("别处%1").arg(++n);
        connect()->execute("UPDATE CZD_ZB SET BZ = ?, JE = 80, ZJE = 80 WHERE ID = ?", {elsewhere, number});
        box("Edit_ID")->setFocus();
        path.type(box("Edit_ID"));
        EXPECT_EQ(box("Edit_ID")->text(), number);
        EXPECT_EQ(box("DBMemo1")->text(), elsewhere);
        EXPECT_EQ(box("ZJE")->text(), "80");
    }
}

// Approved or cancelled on another workstation first: one message, and the window shows the
// recharge as stored.
TEST_P(RechargeWindowTest, ARefusedApprovalShowsTheStoredRechargeWithOneMessage)
{
    const test::RefusedApproval cases[] = {
        {"approved elsewhere", false, "UPDATE CZD_ZB SET SH = 'T', BZ = '别处' WHERE ID = ?", "BitBtn1", "审核失败！",
         true},
        {"cancelled elsewhere", true, "UPDATE CZD_ZB SET SH = 'F', BZ = '别处' WHERE ID = ?", "BitBtn2",
         "取消审核失败！", false},
    };
    for (const test::RefusedApproval& c : cases) {
        SCOPED_TRACE(c.name);
        open<TCZD>();
        const QString number = saveByKeys("K001", "SRD_JE", "100");
        if (c.approvedHere)
            button("BitBtn1")->click();
        const std::string balance = member();
        connect()->execute(c.change, {number});
        ASSERT_NO_FATAL_FAILURE(expectRefusedAsStored(c, "BitBtn1", "BitBtn2"));
        EXPECT_EQ(member(), balance);
        EXPECT_EQ(db().scalar("SELECT SH FROM CZD_ZB WHERE ID = ?", {number}).toString(),
                  c.approvedAfter ? "T" : "F");
    }
}

}  // namespace
}  // namespace lanxu::cash
