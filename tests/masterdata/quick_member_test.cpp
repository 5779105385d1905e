// Adding a member in one step: the introducer's points, the refused entries and the dialog.

#include "base/settings.h"
#include "masterdata/quick_member.h"
#include "masterdata/quick_member_dialog.h"
#include "services/caller_tags.h"
#include "support/backend_fixture.h"
#include "base/date_text.h"
#include "ui/date_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QToolButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

class QuickMemberTest : public test::BackendTest {
protected:
    // The introducer 0009 starts with NULL in every total, so the tests see how a credit to an
    // empty column is stored.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Empty totals, as rows imported from elsewhere may hold them.
        db().execute("insert into bm_kh (bm, mc, jsrjf, zjf, syjf, zhye) values (?, ?, NULL, NULL, NULL, NULL)", {"0009", QStringLiteral("介绍人")});
    }
    // The column name is spliced into the SQL, and only literal column names from this file are
    // passed.
    Decimal points(const char* column)
    {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select %1 from bm_kh where bm='0009'").arg(column)));
    }
    // Builds a member with discount 0.9 and introducer 0009. Only the code and the introducer's
    // points change between calls.
    NewMember member(const char* code, const char* introducerPoints)
    {
        NewMember m;
        m.code = code;
        m.name = QStringLiteral("新会员");
        m.discount = "0.9";
        m.introducerCode = "0009";
        m.introducerName = QStringLiteral("介绍人");
        m.introducerPoints = introducerPoints;
        m.joined = QDate(2024, 3, 15);
        return m;
    }
    test::TempProgramFolder folder;
};

TEST_P(QuickMemberTest, TheIntroducerGetsThePointsAsANumberInTheSameTransaction)
{
    // Quick-added members have empty points: the first credit must not stay empty.
    addMember(db(), member("0010", "10"));
    // Each of the three totals must go from NULL to exactly 10.
    for (const char* column : {"JSRJF", "ZJF", "SYJF"})
        EXPECT_EQ(points(column), Decimal(10)) << column;
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zk from bm_kh where bm='0010'")), Decimal::fromString(u"0.9"));
    EXPECT_EQ(db().scalar("select jsr from bm_kh where bm='0010'").toString(), QStringLiteral("介绍人"));

    // Text pasted as points is refused before anything is written.
    EXPECT_THROW(addMember(db(), member("0011", "0,zhye=99999")), MemberRefused);
    // No row for 0011 exists, and 0009's balance is still NULL. The text aimed at zhye reached
    // neither table.
    EXPECT_EQ(db().scalar("select count(*) from bm_kh where bm='0011'").toInt(), 0);
    EXPECT_TRUE(db().scalar("select zhye from bm_kh where bm='0009'").isNull());

    // A refused member row leaves the introducer as he was.
    db().execute("update bm_kh set mc=? where bm=?", {"x", "0010"});
    EXPECT_THROW(addMember(db(), member("0010", "5")), db::DbError);  // code taken
    EXPECT_EQ(points("ZJF"), Decimal(10));
}

TEST_P(QuickMemberTest, EmptyCodesAndDiscountsOutsideTheRangeAreRefused)
{
    // Each entry pairs a refused input with the exact message expected. The discounts 0, 1.5, 0.09
    // and abc are all refused, while 0.9 is taken elsewhere in this file.
    const struct {
        const char* code;
        const char* discount;
        QString message;
    } refused[] = {
        {"", "1", MemberCodeEmptyText},  {"0012", "0", MemberDiscountText},  {"0012", "1.5", MemberDiscountText},
        {"0012", "0.09", MemberDiscountText}, {"0012", "abc", MemberDiscountText},
    };
    for (const auto& r : refused) {
        NewMember m = member(r.code, "");
        m.discount = r.discount;
        // A refusal must throw MemberRefused. If nothing is thrown, ADD_FAILURE marks the case.
        try {
            addMember(db(), m);
            ADD_FAILURE() << r.discount;
        } catch (const MemberRefused& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), r.message);
        }
    }
    // An empty discount is stored as 1. Empty introducer points leave ZJF read as 0.
    NewMember m = member("0012", "");
    m.discount.clear();
    addMember(db(), m);
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zk from bm_kh where bm='0012'")), Decimal(1));
    EXPECT_EQ(points("ZJF"), Decimal(0));
}

TEST_P(QuickMemberTest, TheDialogProposesTheNextCodeAndHandsTheNewMemberToTheSale)
{
    // The JSJF setting of 5 is shown in the points box and credited to the introducer. The default
    // warehouse 01 is stored as the new member's ckbm.
    settings::write(settings::xsd::JSJF, QStringLiteral("5"));
    login().DefaultWarehouse = "01";
    QStringList handed;
    callerTags("TTJKH").set("TXSD", [&](const PickedRow& row) { handed << row.text(u"BM") + " " + row.text(u"MC"); });
    TTJKH dialog(nullptr);
    dialog.CallerTag = "TXSD";
    dialog.show();
    EXPECT_EQ(dialog.Edit_BM->text(), "0010");  // after 0009, "999" aside
    EXPECT_EQ(dialog.Edit_ZK->text(), "1");
    EXPECT_EQ(dialog.JF->text(), "5");
    EXPECT_EQ(dialog.DateTimePicker3->date(), ui.fixedToday);

    // Leaving the code box with a stored code shows the "exists" message and empties the box.
    dialog.Edit_BM->setText("0009");
    dialog.Edit_BMExit();
    EXPECT_EQ(ui.texts(), QStringList{MemberCodeExistsText});
    EXPECT_TRUE(dialog.Edit_BM->text().isEmpty());

    dialog.Edit_BM->setText("0010");
    dialog.Edit_MC->setText(QStringLiteral("王五"));
    // KHBM names the introducer. On OK, 0009's SYJF goes from NULL to the 5 points set above.
    dialog.KHBM->setText("0009");
    dialog.findChild<QAbstractButton*>("BitBtn_ok")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(handed, QStringList{QStringLiteral("0010 王五")});
    EXPECT_EQ(db().scalar("select ckbm from bm_kh where bm='0010'").toString(), "01");
    EXPECT_EQ(points("SYJF"), Decimal(5));
    // The fixture has no TearDown that clears tags, so this test takes off its own hand-back.
    callerTags("TTJKH").set("TXSD", {});
}

// The birthday box as the clerk works it: typed in any date form, picked from its calendar, kept
// for the next member, emptied, or refused when it is no date.
TEST_P(QuickMemberTest, ABirthdayTypedOrPickedIsStoredAndATextThatIsNoDateIsRefused)
{
    TTJKH dialog(nullptr);
    DateBox* box = dialog.T_SR;
    const QDate may12(1990, 5, 12);
    // The click puts the focus in the box before typing, so the keys land there and not in another
    // field.
    const auto typeIn = [&](const char* text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QString::fromLatin1(text));
    };
    // Each case stores a member under its own code. The lunar flag decides which column should get
    // the date: sr when false, srbak when true. A default QDate stands for NULL.
    const struct {
        const char* code;
        const char* what;
        std::function<void()> enter;
        bool lunar;
        QDate solar, lunarDate;
    } cases[] = {
        {"0010", "untouched", [] {}, false, {}, {}},
        {"0011", "typed as digits", [&] { typeIn("19900512"); }, false, may12, {}},
        {"0012", "typed with dashes, lunar",
         [&] {
             // The box still holds the previous case's date, so it is selected first and replaced
             // by the typed text.
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(box, "1990-05-12");
         },
         true, {}, may12},
        {"0013", "Tab in from the phone box, then digits",
         [&] {
             // Reaching the box by Tab from the phone box must also leave it ready for typing.
             dialog.Edit_QTDH->setFocus();
             QTest::keyClick(dialog.Edit_QTDH, Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), box);
             QTest::keyClicks(box, "19900512");
         },
         false, may12, {}},
        {"0014", "emptied with Delete",
         [&] {
             QTest::mouseClick(box, Qt::LeftButton);
             QTest::keyClick(box, Qt::Key_Delete);
         },
         false, {}, {}},
        {"0015", "picked: the empty box's calendar opens on this month, Right and Enter take the 16th",
         [&] {
             // The box is empty after the last case. Its calendar is expected on 2024/3, the month
             // the case treats as this month. Right then Return moves to and takes the 16th.
             QTest::mouseClick(box->calendarButton(), Qt::LeftButton);
             ASSERT_TRUE(box->calendar()->isVisible());
             EXPECT_EQ(box->calendar()->yearShown(), 2024);
             EXPECT_EQ(box->calendar()->monthShown(), 3);
             QWidget* days = QApplication::focusWidget();
             ASSERT_TRUE(box->calendar()->isAncestorOf(days));
             QTest::keyClick(days, Qt::Key_Right);
             QTest::keyClick(days, Qt::Key_Return);
             EXPECT_FALSE(box->calendar()->isVisible());
             EXPECT_EQ(box->text(), "2024-03-16");
         },
         false, QDate(2024, 3, 16), {}},
        {"0016", "the last one kept, its calendar on its month",
         [&] {
             // Escape closes the calendar without a pick, so the 16th kept from the previous case
             // is stored.
             QTest::mouseClick(box->calendarButton(), Qt::LeftButton);
             EXPECT_EQ(box->calendar()->monthShown(), 3);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         false, QDate(2024, 3, 16), {}},
        {"0017", "emptied by select all and Backspace",
         [&] {
             QTest::mouseClick(box, Qt::LeftButton);
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_Backspace);
         },
         false, {}, {}},
        {"0018", "typed, then picked: the calendar opens on the typed date's month, not today's",
         [&] {
             // The typed 1990-05-12 sets the calendar's month. Right then moves to the 13th.
             typeIn("19900512");
             QTest::mouseClick(box->calendarButton(), Qt::LeftButton);
             ASSERT_TRUE(box->calendar()->isVisible());
             EXPECT_EQ(box->calendar()->yearShown(), 1990);
             EXPECT_EQ(box->calendar()->monthShown(), 5);
             QWidget* days = QApplication::focusWidget();
             ASSERT_TRUE(box->calendar()->isAncestorOf(days));
             QTest::keyClick(days, Qt::Key_Right);
             QTest::keyClick(days, Qt::Key_Return);
             EXPECT_EQ(box->text(), "1990-05-13");
         },
         false, QDate(1990, 5, 13), {}},
    };
    // OK closes the dialog, so each case shows and activates it again. Waiting until it is active
    // makes the key and mouse events reach it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.Edit_BM->setText(c.code);
        dialog.Edit_MC->setText(QStringLiteral("会员"));
        c.enter();
        (c.lunar ? dialog.RadioButton_NL : dialog.RadioButton_GL)->setChecked(true);
        // Clearing the recorded messages lets the check after OK see only what OK itself raised.
        ui.clear();
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("BitBtn_ok"), Qt::LeftButton);
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('|').toStdString();
        EXPECT_FALSE(dialog.isVisible());
        const QVariantList params{c.code};
        // A NULL date column reads back as an invalid QDate, which equals the default QDate of the
        // cases that store no date.
        EXPECT_EQ(db().scalar("select count(*) from bm_kh where bm=?", params).toInt(), 1);
        EXPECT_EQ(db().scalar("select sr from bm_kh where bm=?", params).toDate(), c.solar);
        EXPECT_EQ(db().scalar("select srbak from bm_kh where bm=?", params).toDate(), c.lunarDate);
    }

    // No date: refused before anything is stored, and the text is not kept for the next member.
    for (const char* text : {"1990-13-45", "19900532", "abc", "1990-5"}) {
        SCOPED_TRACE(text);
        dialog.show();
        dialog.Edit_BM->setText("0020");
        dialog.Edit_MC->setText(QStringLiteral("会员"));
        // Delete after the click empties the box, as in case 0014, so only the bad text is in it.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(text));
        ui.clear();
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("BitBtn_ok"), Qt::LeftButton);
        EXPECT_EQ(ui.texts(), QStringList{NotADateText});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(db().scalar("select count(*) from bm_kh where bm='0020'").toInt(), 0);
        // The dialog is closed and shown again, to check that the refused text was not carried
        // over.
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("BitBtn_exit"), Qt::LeftButton);
        dialog.show();
        EXPECT_TRUE(box->text().isEmpty());
        dialog.reject();
    }
}

LANXU_BACKENDS(QuickMemberTest);

}  // namespace
