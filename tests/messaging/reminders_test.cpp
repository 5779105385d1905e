// The birthday rule on both databases, the reminder windows and the birthday greetings.

#include "messaging/birthday_rule.h"
#include "messaging/bulk_messaging_window.h"
#include "messaging/reminder_windows.h"

#include "base/settings.h"
#include "db/recordset.h"
#include "messaging/gateway_client.h"
#include "messaging/http_test_server.h"
#include "support/backend_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

using namespace lanxu;
using namespace lanxu::messaging;
using lanxu::test::HttpTestServer;
using lanxu::test::waitUntil;

namespace {

// Gives count consecutive "MM-dd" days, wrapping over the year end. The year 2001 is a common
// year, so 29 February is never listed.
QStringList monthDays(const char* from, int count)
{
    QStringList out;
    const QDate first = QDate::fromString(QStringLiteral("2001-") + QString::fromLatin1(from), Qt::ISODate);
    for (int i = 0; i < count; ++i)
        out << first.addDays(i).toString(QStringLiteral("MM-dd"));
    return out;
}

// A window of 7 days from 2023-12-28 gives four December days and three January days. One greeting
// day can stand for two birthday days. In a common year, 28 February also covers 02-29, and the
// last day of a 29-day lunar month also covers 12-30. In a leap year, 28 February stands for
// itself alone.
TEST(BirthdayDays, SolarAndLunarMonthDaysOfTheWindow)
{
    const BirthdayDays yearEnd = birthdayDays(QDate(2023, 12, 28), 7);
    EXPECT_EQ(yearEnd.solar, monthDays("12-28", 4) + monthDays("01-01", 3));

    EXPECT_EQ(birthdayDays(QDate(2024, 2, 5), 7).lunar,
              (QStringList{"12-26", "12-27", "12-28", "12-29", "12-30", "01-01", "01-02"}));

    // A leap month holds nobody's birthday.
    const BirthdayDays leap = birthdayDays(QDate(2023, 3, 10), 30);
    QStringList second;
    for (int d = 19; d <= 30; ++d)
        second << QStringLiteral("02-%1").arg(d);
    EXPECT_EQ(leap.lunar, second);
    EXPECT_TRUE(birthdayDays(QDate(2023, 3, 22), 1).lunar.isEmpty());

    // Missing days: the last day of a 29-day lunar month, 28 February of a common year.
    EXPECT_EQ(birthdayDays(QDate(2025, 1, 28), 1).lunar, (QStringList{"12-29", "12-30"}));
    EXPECT_EQ(birthdayDays(QDate(2025, 2, 28), 1).solar, (QStringList{"02-28", "02-29"}));
    EXPECT_EQ(birthdayDays(QDate(2024, 2, 28), 1).solar, QStringList{"02-28"});
    EXPECT_EQ(birthdayDays(QDate(2024, 2, 29), 1).solar, QStringList{"02-29"});
    // Outside the lunar table only solar days count.
    EXPECT_TRUE(birthdayDays(QDate(1980, 1, 1), 3).lunar.isEmpty());
}

// Runs against the backend database fixture, with the operator's warehouse set to "01" so that
// birthday lists filter by it.
class ReminderTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped())
            return;
        login().DefaultWarehouse = QStringLiteral("01");
        login().ClientAreaWidth = 994;
        login().ClientAreaHeight = 570;
    }
    void TearDown() override
    {
        // QPointer is null once a window is gone, so deleting is harmless then. Flushing deferred
        // deletes makes sure no window outlives the backend teardown.
        delete srtx_.data();
        delete messaging_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::BackendTest::TearDown();
    }

    // A member with a solar ("SR") or lunar ("SRBAK") birthday given as "YYYY-MM-DD".
    void member(const QString& code, const char* column, const char* date, const char* warehouse = "01",
                const char* phone = "13800000000")
    {
        // The column name is spliced into the SQL because it cannot be bound; the values are
        // bound. A birthday is stored as a midnight datetime.
        const QString sql = QStringLiteral("INSERT INTO BM_KH (BM, MC, DH, CKBM, %1) VALUES (?, ?, ?, ?, ?)")
                                .arg(QString::fromLatin1(column));
        db().execute(sql, {code, code, QString::fromLatin1(phone), QString::fromLatin1(warehouse),
                           QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(0, 0))});
    }
    // Runs the real birthday query for the window and returns member codes in result order.
    // Passing std::nullopt drops the warehouse filter.
    QStringList found(const QDate& first, int days, std::optional<QString> warehouse = QStringLiteral("01"))
    {
        const Statement s = birthdayStatement(db(), birthdayDays(first, days), warehouse);
        QSqlQuery q = db().exec(s.sql, s.params);
        QStringList codes;
        while (q.next())
            codes << q.value(QStringLiteral("BM")).toString();
        return codes;
    }
    static QStringList codes(const db::RecordSet* rs)
    {
        QStringList out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->text(r, u"BM");
        return out;
    }

    TSRTX* openReminder()
    {
        // The reminder gets a factory. It builds the messaging window only on first request,
        // shortens its gateway timeout to 5 s, shows it, and returns the same window after that.
        // So messaging_ stays null until the reminder asks for it.
        srtx_ = new TSRTX(nullptr, db(), [this]() -> TDX_QF* {
            if (!messaging_) {
                messaging_ = new TDX_QF(nullptr, db());
                messaging_->gateway()->setTimeout(5000);
            }
            messaging_->show();
            return messaging_;
        });
        return srtx_;
    }

    test::TempProgramFolder folder_;
    QPointer<TSRTX> srtx_;
    QPointer<TDX_QF> messaging_;
};

TEST_P(ReminderTest, BirthdayRuleOnTheDatabase)
{
    member(QStringLiteral("s1228"), "SR", "1980-12-28");
    member(QStringLiteral("s1231"), "SR", "1980-12-31");
    member(QStringLiteral("s0103"), "SR", "1990-01-03");
    member(QStringLiteral("s0104"), "SR", "1990-01-04");
    member(QStringLiteral("s1227"), "SR", "1990-12-27");
    member(QStringLiteral("other"), "SR", "1980-12-29", "02");
    // The window 12-28..01-03 catches s1228, s1231 and s0103. s1227 falls just before it and s0104
    // just after, whatever the birth year. "other" is in warehouse 02, so it appears only without
    // the filter.
    EXPECT_EQ(found(QDate(2023, 12, 28), 7), (QStringList{"s0103", "s1228", "s1231"}));
    EXPECT_EQ(found(QDate(2023, 12, 28), 7, std::nullopt), (QStringList{"other", "s0103", "s1228", "s1231"}));

    member(QStringLiteral("l1225"), "SRBAK", "2000-12-25");
    member(QStringLiteral("l1226"), "SRBAK", "2000-12-26");
    member(QStringLiteral("l1230"), "SRBAK", "2000-12-30");
    member(QStringLiteral("l0102"), "SRBAK", "2000-01-02");
    member(QStringLiteral("l0103"), "SRBAK", "2000-01-03");
    // The lunar days 12-26..01-02 take in l1226, l1230 and l0102, while l1225 and l0103 fall just
    // outside.
    EXPECT_EQ(found(QDate(2024, 2, 5), 7), (QStringList{"l0102", "l1226", "l1230"}));

    member(QStringLiteral("l0205"), "SRBAK", "2000-02-05");
    member(QStringLiteral("l0219"), "SRBAK", "2000-02-19");
    // Stored as 02-29 and matched through that day in the window's lunar list.
    member(QStringLiteral("l0230"), "SRBAK", "2000-02-29");
    member(QStringLiteral("l0707"), "SRBAK", "2000-07-07");
    EXPECT_EQ(found(QDate(2023, 3, 10), 30), (QStringList{"l0219", "l0230"}));
    EXPECT_EQ(found(QDate(2023, 3, 22), 1), QStringList());

    // The greeting day 2025-01-28 is lunar 12-29 of a 29-day month; 2025-02-28 stands for 02-29.
    member(QStringLiteral("l1229"), "SRBAK", "2000-12-29");
    member(QStringLiteral("s0228"), "SR", "1990-02-28");
    member(QStringLiteral("s0229"), "SR", "1988-02-29");
    // One greeting day covers 12-29 and 12-30, so the l1230 added earlier is found too. In 2025,
    // 28 February covers 02-29, so s0229 is found.
    EXPECT_EQ(found(QDate(2025, 1, 28), 1), (QStringList{"l1229", "l1230"}));
    EXPECT_EQ(found(QDate(2025, 2, 28), 1), (QStringList{"s0228", "s0229"}));
}

TEST_P(ReminderTest, BirthdayReminderListsTheWindowOfTheOperatorsWarehouse)
{
    ui.fixedToday = QDate(2023, 12, 28);
    member(QStringLiteral("a"), "SR", "1980-12-30");
    member(QStringLiteral("b"), "SR", "1980-06-20");
    member(QStringLiteral("c"), "SR", "1980-12-30", "02");
    TSRTX* w = openReminder();
    // The window comes from the saved setting, 30 by default, so only "a" (12-30, warehouse 01) is
    // listed; Edit2 shows the row count.
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("30"));
    EXPECT_EQ(codes(w->members()), QStringList{"a"});
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("1"));

    auto* days = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    days->setText(QStringLiteral("181"));
    // An out-of-range entry warns with the 1–180 range and puts back "1". A valid entry is saved
    // to the srtxS setting as soon as it is typed, before any search.
    EXPECT_EQ(ui.texts().last(), QStringLiteral("输入天数有误！\n请输入1至180之间的整数！"));
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    days->setText(QStringLiteral("x"));
    EXPECT_EQ(ui.texts().last(), QStringLiteral("请输入1至180之间的整数！"));
    days->setText(QStringLiteral("180"));
    EXPECT_EQ(settings::read(settings::xsd::srtxS, QString()), QStringLiteral("180"));
    w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
    // A 180-day window from 2023-12-28 reaches past 06-20, so "b" joins.
    EXPECT_EQ(codes(w->members()), (QStringList{"a", "b"}));
}

TEST_P(ReminderTest, GreetingsGoOutOnceADayToTheBirthdayMembersAlone)
{
    HttpTestServer server;
    server.fallback = HttpTestServer::reply("");
    settings::write(settings::dxqf::Host, server.host());
    ui.fixedToday = QDate(2024, 6, 1);
    // Greeting day: 7 days ahead, 2024-06-07.
    member(QStringLiteral("m1"), "SR", "1990-06-07", "01", "13800000001");
    // Nine digits: the greeting is only expected at the one number, 13800000001.
    member(QStringLiteral("m2"), "SR", "1990-06-07", "01", "138000000");     // not a mobile number
    member(QStringLiteral("m3"), "SR", "1990-06-07", "02", "13800000003");  // another warehouse
    member(QStringLiteral("m4"), "SR", "1990-06-08", "01", "13800000004");

    // Automatic greetings off: closing sends nothing.
    TSRTX* w = openReminder();
    // With automatic greetings off, closing creates no messaging window and sends nothing.
    w->close();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(messaging_.isNull());

    settings::writeFlag(settings::dxqf::T_ZD, true);
    // Two answers are scripted for the two requests, and the second of them must be the send.
    server.answers = {HttpTestServer::reply(""), HttpTestServer::reply("State:1")};
    w->show();
    w->close();
    ASSERT_FALSE(messaging_.isNull());
    auto* typed = messaging_->findChild<QPlainTextEdit*>(QStringLiteral("mmoDstNo"));
    // Text typed while the send runs must stay as typed, which shows that the greeting does not
    // overwrite what is typed there.
    typed->setPlainText(QStringLiteral("13900000009"));
    messaging_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("zzz"));
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 2 && !messaging_->gateway()->busy(); }));
    w->show();
    w->close();
    w->findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
    waitUntil([] { return false; }, 100);
    // A second show and close and a click on Button1 on the same day add no request. The date
    // stored in T_SRTSRQ is today, not the greeting day.
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_TRUE(server.requests[1].target.endsWith("SendMessageStr"));
    EXPECT_TRUE(server.requests[1].body.contains("Phone=13800000001&"));
    EXPECT_TRUE(server.requests[1].body.contains("Message=%E7%94%9F%E6%97%A5%E5%BF%AB%E4%B9%90"));
    EXPECT_EQ(typed->toPlainText(), QStringLiteral("13900000009"));
    EXPECT_EQ(settings::read(settings::dxqf::T_SRTSRQ, QString()), QStringLiteral("2024-06-01"));

    // A day with nobody to greet is marked done without a request.
    ui.fixedToday = QDate(2024, 6, 3);
    server.requests.clear();
    w->show();
    w->close();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(settings::read(settings::dxqf::T_SRTSRQ, QString()), QStringLiteral("2024-06-03"));
}

TEST_P(ReminderTest, ChurnListsMembersWhoseLastPurchaseDayIsBeforeTheSpan)
{
    // Members are in warehouse 02, yet they are listed, so this window does not filter by the
    // operator's warehouse.
    ui.fixedToday = QDate(2024, 6, 30);
    const struct {
        const char* code;
        QVariant last;
    } rows[] = {
        {"a", QDateTime(QDate(2024, 5, 31), QTime(0, 0))},
        {"b", QDateTime(QDate(2024, 5, 30), QTime(23, 0))},
        {"c", QDateTime(QDate(2024, 6, 30), QTime(15, 0))},
        {"d", QVariant()},
    };
    for (const auto& r : rows)
        db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, CKBM, ZJRQ) VALUES (?, ?, '02', ?)"),
                     {QString::fromLatin1(r.code), QString::fromLatin1(r.code), r.last});
    TXFTX w(nullptr, db());
    auto* days = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    EXPECT_EQ(days->text(), QStringLiteral("365"));
    days->setText(QStringLiteral("30"));
    w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
    // The cut-off is today minus 30 days, 2024-05-31, and only purchase days before it are listed.
    // "b" at 23:00 on 05-30 counts and "a" on 05-31 does not, so the time of day is ignored. "d"
    // has no purchase date and is never listed.
    EXPECT_EQ(codes(w.members()), QStringList{"b"});
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("1"));

    days->clear();
    // Typed key by key, so the check runs on each edit. The fourth digit exceeds 1000, and "1" is
    // put back selected.
    QTest::keyClicks(days, QStringLiteral("1001"));
    EXPECT_EQ(ui.texts().last(), QStringLiteral("输入天数有误！\n请输入1至1000之间的整数！"));
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    EXPECT_EQ(days->selectedText(), QStringLiteral("1")) << "put back to be typed over";
    w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
    // With a span of 1 day the cut-off is 06-29, so "a" and "b" are listed, while "c", who bought
    // today, is not.
    EXPECT_EQ(codes(w.members()), (QStringList{"a", "b"}));

    w.close();
    // Closing empties the list but keeps the typed span.
    EXPECT_EQ(w.members()->rowCount(), 0);
    EXPECT_EQ(days->text(), QStringLiteral("1"));
}

LANXU_BACKENDS(ReminderTest);

}  // namespace
