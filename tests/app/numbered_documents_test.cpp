// Every numbered kind of document claims its number when it is saved in its window: a number that
// another workstation of the same operator stored meanwhile is replaced by the next free one and
// the clerk is told; a save that fails says why.

#include "base/date_text.h"
#include "cash/income_expense_window.h"
#include "cash/points_adjustment_window.h"
#include "cash/points_redemption.h"
#include "cash/receipts_payments_window.h"
#include "cash/recharge_window.h"
#include "documents/purchase_documents.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "documents/stock_document_windows.h"
#include "reports/document_lists.h"
#include "support/document_window_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QMdiArea>
#include <QLabel>
#include <QTest>
#include <functional>

using namespace lanxu;

namespace {

const QString Proposed = QStringLiteral("2024031500100001");
const QString NextFree = QStringLiteral("2024031500100002");
const QString NumberReplaced =
    QStringLiteral("单号“2024031500100001”已被其他单据使用，本单已改存为“2024031500100002”！");
const QString DeletedElsewhere = QStringLiteral("保存失败！\n记录已被其他用户删除或修改了编码，无法保存");

class NumberedDocumentsTest : public test::DocumentWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpShop("QX-12,15,", true))
            return;
        db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', '分店')");
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, LB) VALUES ('G1', '可乐', 5, 2, '01')");
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 20, 2)");
        db().execute("INSERT INTO BM_KH (BM, MC, CKBM, JG, ZK, ZHYE, ZHQK, LJXF, ZJF, DXJF, SYJF) "
                     "VALUES ('0001', '王一', '01', '原价', 1, 0, 20, 0, 100, 0, 100)");
        db().execute("UPDATE BM_GSXX SET MR_KH = '0001', MR_KHMC = '王一'");
        db().execute("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES ('J1', '保温杯', '个', 10, 5)");
        // Open amounts for the receipt and the payment.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, SS, QK, HK, SH) "
                     "VALUES ('S0', ?, '0001', '王一', 20, 0, 20, 0, 'T')",
                     {QDate(2024, 3, 1)});
        db().execute("INSERT INTO RKD_ZB (ID, RQ, GHSBM, GHSMC, ZJE, SF, QK, HK, SH) "
                     "VALUES ('P0', ?, 'S1', '一号供货商', 30, 0, 30, 0, 'T')",
                     {QDate(2024, 3, 1)});
    }

public:
    // A window of type W, kept until the test ends.
    template <typename W>
    QWidget* make()
    {
        return open<W>();
    }

protected:
    static QLineEdit* numberBox(QWidget* w)
    {
        QLineEdit* box = edit(w, "Edit_id");
        return box ? box : edit(w, "Edit_ID");
    }
    int counter(const QString& kind)
    {
        return db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = '001' AND DJLX = ?", {kind}).toInt();
    }
    // Rows of 'table' under 'id' written by a window (their date set), and those without one.
    int rowsWithDate(const QString& table, const QString& id, bool dated)
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ? AND RQ IS %2 NULL")
                        .arg(table, dated ? QStringLiteral("NOT") : QString()),
                    {id})
            .toInt();
    }
};

// A window of each numbered kind: how it is opened and filled as a clerk does ("新增" included),
// its save button and what a good save says after the number message.
struct Kind {
    const char* kind;
    const char* table;
    std::function<QWidget*(NumberedDocumentsTest&)> open;
    std::function<void(QWidget*)> fill;
    const char* save;
    QStringList saved;
};

template <typename W>
std::function<QWidget*(NumberedDocumentsTest&)> window()
{
    return [](NumberedDocumentsTest& t) { return t.make<W>(); };
}

const QStringList SavedText{QStringLiteral("保存成功！")};

std::vector<Kind> kinds()
{
    return {
        {"RKD", "RKD_ZB", window<documents::Trkd>(), test::newWithGoods, "SpeedButton1", SavedText},
        {"THD", "THD_ZB", window<documents::Tthd>(), test::newWithGoods, "SpeedButton1", SavedText},
        {"XSD", "XSD_ZB", window<documents::Txsd>(), test::newWithGoods, "SpeedButton1", SavedText},
        {"XTD", "XTD_ZB", window<documents::Txtd>(), test::newWithGoods, "SpeedButton1", SavedText},
        {"PDD", "PDD_ZB", window<documents::Tpdd>(), test::newWithGoods, "SpeedButton1", SavedText},
        {"DBD", "DBD_ZB", window<documents::TDBD>(),
         [](QWidget* w) {
             test::newWithGoods(w);
             auto* target = w->findChild<QComboBox*>(QStringLiteral("DRCKedit"));
             target->setCurrentIndex(target->findData(QStringLiteral("02")));
         },
         "SpeedButton1", SavedText},
        {"DJFD", "DJF_ZB", window<cash::TDXJFD>(),
         [](QWidget* w) {
             test::clickButton(w, "SpeedButton2");
             static_cast<cash::TDXJFD*>(w)->FillSP(QStringLiteral("J1"), true);
         },
         "SpeedButton1", SavedText},
        {"SKD", "SKD_ZB", window<cash::Tskd>(), test::newThenType("SpeedButton2", "KHBM", "0001"), "SpeedButton1", SavedText},
        {"FKD", "FKD_ZB", window<cash::Tfkd>(), test::newThenType("SpeedButton2", "KHBM", "S1"), "SpeedButton1", SavedText},
        {"SRD", "SRD_ZB", window<cash::TSRD>(),
         [](QWidget* w) {
             test::newThenType("SpeedButton1", "SRD_XM", "rent")(w);
             test::typeAndEnter(w, "SRD_JE", "300");
         },
         "SpeedButton2", SavedText},
        {"ZCD", "ZCD_ZB", window<cash::TZCD>(),
         [](QWidget* w) {
             test::newThenType("SpeedButton1", "ZCD_XM", "power")(w);
             test::typeAndEnter(w, "ZCD_JE", "80");
         },
         "SpeedButton2", SavedText},
        {"CZD", "CZD_ZB", window<cash::TCZD>(),
         [](QWidget* w) {
             test::clickButton(w, "SpeedButton1");
             test::typeAndEnter(w, "KHBM", "0001");
             test::typeAndEnter(w, "SRD_JE", "100");
         },
         "SpeedButton2", {}},
        {"JFXG", "JF_XG",
         [](NumberedDocumentsTest&) -> QWidget* {
             auto* w = new cash::TJFXG(nullptr, QStringLiteral("0001"), {});
             w->show();
             // The window takes its number by itself just after it opens.
             for (int wait = 0; wait < 500 && w->Edit_ID->text().isEmpty(); ++wait)
                 QTest::qWait(10);
             return w;
         },
         [](QWidget* w) { test::typeAndEnter(w, "X_ZJF", "150"); }, "BitBtn2", {QStringLiteral("修改成功！")}},
    };
}

// The number shown at "新增" was stored meanwhile by another workstation of the same operator:
// the save stores the document under the next free number and says so. Saved again after the
// other workstation deleted it, the save fails and names the reason.
TEST_P(NumberedDocumentsTest, EveryKindClaimsTheNextFreeNumberAtSaveAndAFailedSaveSaysWhy)
{
    std::unique_ptr<db::Database> other = connect();
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        const QString table = QString::fromLatin1(k.table);
        QPointer<QWidget> w = k.open(*this);
        ASSERT_TRUE(w);
        k.fill(w);
        ASSERT_EQ(numberBox(w)->text(), Proposed);
        other->execute(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(table), {Proposed});

        ui.clear();
        click(w, k.save);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui.texts(), QStringList{NumberReplaced} + k.saved);
        EXPECT_EQ(rowsWithDate(table, NextFree, true), 1);
        EXPECT_EQ(rowsWithDate(table, Proposed, false), 1) << "the other workstation's document is untouched";
        EXPECT_EQ(counter(QString::fromLatin1(k.kind)), 2);
        if (w)
            EXPECT_EQ(numberBox(w)->text(), NextFree);
        else
            EXPECT_EQ(QString::fromLatin1(k.kind), "JFXG") << "only the adjustment closes when confirmed";
        if (!w)
            continue;

        // Deleted on the other workstation, then changed and saved here.
        other->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {NextFree});
        test::retype(w, "DBMemo1", "x");
        ui.clear();
        click(w, k.save);
        EXPECT_EQ(ui.texts(), QStringList{DeletedElsewhere});
        ui.answers = {Answer::Yes};
        w->close();
    }
}

// The adjustment's member removed meanwhile: nothing is written and the reason is named.
TEST_P(NumberedDocumentsTest, AnAdjustmentOfAMemberDeletedMeanwhileSaysWhy)
{
    const Kind adjustment = kinds().back();
    QPointer<QWidget> w = adjustment.open(*this);
    adjustment.fill(w);
    connect()->execute("DELETE FROM BM_KH WHERE BM = '0001'");
    ui.clear();
    click(w, "BitBtn2");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("修改失败！\n会员“0001”已被删除")});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM JF_XG").toInt(), 0);
    ASSERT_TRUE(w);
    delete w.data();
}

QDate dayOf(const QVariant& stored)
{
    return stored.typeId() == QMetaType::QString ? parseStoredDateTime(stored.toString()).date()
                                                 : stored.toDateTime().date();
}

// Clicks into the part of a date box at 'position' of its text "yyyy-MM-dd".
void clickDatePart(QDateEdit* box, int position)
{
    auto* text = box->findChild<QLineEdit*>();
    const int x = text->contentsRect().left() + 2 + text->fontMetrics().horizontalAdvance(text->text().left(position));
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
}

// What a clerk does in a date box that shows 2025-12-01, the hot key of the report or the save
// pressed at once, and the date that must come of it (none: nothing ran, nothing was stored).
struct DateTyping {
    const char* what;
    int position;  // of the click
    const char* typed;
    QDate date;
    bool refused;  // "请输入正确的日期…" said, the box keeps the focus
};
const DateTyping DateTypings[] = {
    {"the day clicked, 03", 9, "03", QDate(2025, 12, 3), false},
    {"the day clicked, 3 (a second digit could follow)", 9, "3", QDate(2025, 12, 3), false},
    {"the month clicked, 02", 6, "02", QDate(2025, 2, 1), false},
    {"the year clicked, 2024", 2, "2024", QDate(2024, 12, 1), false},
    {"the day clicked, a whole date", 9, "2025-12-05", QDate(2025, 12, 5), false},
    {"the month clicked, a whole date in digits", 6, "20251205", QDate(2025, 12, 5), false},
    {"the year clicked, 24 (a year cut short)", 2, "24", QDate(), true},
    {"the day clicked, a day February has not", 9, "20250231", QDate(2025, 12, 1), true},
};

// What the clerk presses right after typing: the button's hot key, else a click of the mouse.
void pressAtOnce(QWidget* w, const char* name)
{
    auto* button = w->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    if (button->shortcut().isEmpty()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    const QKeyCombination k = button->shortcut()[0];
    QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
}

// Every date box, in the reports and in every document window: a click and digits set the part
// clicked, a whole date typed sets the date, and that is the date the report runs over and the
// document stores. A date the box cannot read is refused, and nothing runs on another date.
TEST_P(NumberedDocumentsTest, EveryDateBoxTakesThePartClickedOrTheWholeDateTyped)
{
    // The box keeps the focus, unless the press went through and closed the window.
    auto refusedIn = [&](const DateTyping& t, const QPointer<QDateEdit>& box) {
        EXPECT_EQ(ui.texts().contains(NotADateText), t.refused) << ui.texts().join(" | ").toStdString();
        if (t.refused && box && box->isVisible()) {
            EXPECT_EQ(QApplication::focusWidget(), box.data());
        }
    };
    for (const DateTyping& t : DateTypings) {
        SCOPED_TRACE(t.what);
        db().execute("DELETE FROM ZCD_ZB");
        for (const QDate& day : {QDate(2024, 12, 1), QDate(2025, 2, 1), QDate(2025, 12, 1), QDate(2025, 12, 3),
                                 QDate(2025, 12, 5)})
            db().execute("INSERT INTO ZCD_ZB (ID, RQ, XM, JE) VALUES (?, ?, 'rent', 1)", {day.toString("yyyyMMdd"), day});
        // The report's first day: the earliest day listed; its last day: the latest one.
        for (const char* picker : {"DateTimePicker1", "DateTimePicker2"}) {
            SCOPED_TRACE(picker);
            reports::DocumentListWindow list(nullptr, QStringLiteral("Tbbzcd"), db());
            list.show();
            list.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
            auto* first = list.findChild<QDateEdit*>("DateTimePicker1");
            auto* last = list.findChild<QDateEdit*>("DateTimePicker2");
            first->setDate(QDate(2024, 1, 1));
            last->setDate(QDate(2025, 12, 31));
            auto* box = list.findChild<QDateEdit*>(picker);
            box->setDate(QDate(2025, 12, 1));
            ui.clear();
            clickDatePart(box, t.position);
            QTest::keyClicks(box, QString::fromLatin1(t.typed));
            pressAtOnce(&list, "SpeedButton1");
            refusedIn(t, box);
            QList<QDate> days;
            for (int r = 0; r < list.query().rows().rowCount(); ++r)
                days << dayOf(list.query().rows().value(r, u"RQ"));
            std::sort(days.begin(), days.end());
            if (!t.date.isValid()) {
                EXPECT_TRUE(days.isEmpty());
                continue;
            }
            ASSERT_FALSE(days.isEmpty());
            EXPECT_EQ(picker == std::string("DateTimePicker1") ? days.front() : days.back(), t.date);
        }
        db().execute("DELETE FROM ZCD_ZB");

        for (const Kind& k : kinds()) {
            SCOPED_TRACE(k.kind);
            QPointer<QWidget> w = k.open(*this);
            ASSERT_TRUE(w);
            k.fill(w);
            const QList<QDateEdit*> boxes = w->findChildren<QDateEdit*>();
            ASSERT_EQ(boxes.size(), 1);
            QDateEdit* box = boxes.front();
            box->setDate(QDate(2025, 12, 1));
            ui.clear();
            clickDatePart(box, t.position);
            QTest::keyClicks(box, QString::fromLatin1(t.typed));
            const QString number = numberBox(w)->text();
            pressAtOnce(w, k.save);
            refusedIn(t, box);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QVariant stored =
                db().scalar(QStringLiteral("SELECT RQ FROM %1 WHERE ID = ?").arg(QString::fromLatin1(k.table)), {number});
            if (t.date.isValid())
                EXPECT_EQ(dayOf(stored), t.date);
            else
                EXPECT_FALSE(stored.isValid()) << "stored on " << stored.toString().toStdString();
            if (w) {
                ui.answers = {Answer::Yes};
                w->close();
            }
            db().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(QString::fromLatin1(k.table)), {number});
        }
    }
}

// The whole text of a date box selected (Ctrl+A, or the date shown again after a day that does
// not exist): the digits typed next are the new date.
TEST_P(NumberedDocumentsTest, ADateTypedOverTheWholeSelectedTextIsTheDate)
{
    struct Case {
        const char* what;
        std::function<void(QDateEdit*)> select;
    };
    const Case cases[] = {
        {"Ctrl+A", [](QDateEdit* box) { QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); }},
        {"a day February has not, refused",
         [this](QDateEdit* box) {
             clickDatePart(box, 9);
             QTest::keyClicks(box, QStringLiteral("20250231"));
             ASSERT_EQ(ui.texts(), QStringList{NotADateText});
             ui.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports::DocumentListWindow list(nullptr, QStringLiteral("Tbbzcd"), db());
        list.show();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        auto* box = list.findChild<QDateEdit*>("DateTimePicker1");
        box->setDate(QDate(2025, 12, 1));
        box->setFocus();
        ui.clear();
        c.select(box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20250228"));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(box->date(), QDate(2025, 2, 28));
        EXPECT_EQ(box->findChild<QLineEdit*>()->text().toStdString(), "2025-02-28");
    }
}

// A year cut short, then the save clicked with the mouse (not its hot key): refused, nothing
// stored, the box keeps the focus.
TEST_P(NumberedDocumentsTest, ASaveClickedWithAYearCutShortIsRefused)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.kind);
        QPointer<QWidget> w = k.open(*this);
        ASSERT_TRUE(w);
        k.fill(w);
        QDateEdit* box = w->findChildren<QDateEdit*>().front();
        box->setDate(QDate(2025, 12, 1));
        ui.clear();
        clickDatePart(box, 2);
        QTest::keyClicks(box, QStringLiteral("202"));
        const QString number = numberBox(w)->text();
        auto* save = w->findChild<QAbstractButton*>(QLatin1String(k.save));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(ui.texts(), QStringList{NotADateText});
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT RQ FROM %1 WHERE ID = ?").arg(QString::fromLatin1(k.table)),
                                 {number})
                         .isValid());
        if (w) {
            ui.answers = {Answer::Yes};
            w->close();
        }
    }
}

// A date box of a window shown as a child window of the main window (a frame that takes the
// focus by click): a year cut short, then a click by the mouse elsewhere in the main window, on a
// label, a button or the child window's frame, is refused; the box keeps the text typed and the
// focus, and the click does nothing.
TEST_P(NumberedDocumentsTest, AClickElsewhereInAChildWindowIsRefusedWhileTheBoxShowsNoDate)
{
    QMdiArea area;
    auto* list = new reports::DocumentListWindow(nullptr, QStringLiteral("Tbbzcd"), db());
    area.addSubWindow(list);
    area.resize(1000, 700);
    area.show();
    list->show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    auto* box = list->findChild<QDateEdit*>("DateTimePicker1");
    auto* query = list->findChild<QAbstractButton*>("SpeedButton1");
    ASSERT_NE(query, nullptr);
    auto* label = list->findChildren<QLabel*>().front();
    // Clicked as the window system delivers it: to the main window, at the control's place.
    auto clickAt = [&](QWidget* w) {
        QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, w->mapTo(&area, w->rect().center()));
    };
    const std::pair<const char*, QWidget*> targets[] = {
        {"a label", label}, {"the query button", query}, {"the child window's frame", list->parentWidget()}};
    for (const auto& [what, target] : targets) {
        SCOPED_TRACE(what);
        box->setDate(QDate(2025, 12, 1));
        clickDatePart(box, 2);
        QTest::keyClicks(box, QStringLiteral("202"));
        ASSERT_EQ(box->findChild<QLineEdit*>()->text().toStdString(), "202-12-01");
        ui.clear();
        const int rowsBefore = list->query().rows().rowCount();
        if (target == list->parentWidget())
            QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, list->parentWidget()->mapTo(&area, QPoint(4, 4)));
        else
            clickAt(target);
        EXPECT_EQ(ui.texts(), QStringList{NotADateText});
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->findChild<QLineEdit*>()->text().toStdString(), "202-12-01");
        EXPECT_EQ(list->query().rows().rowCount(), rowsBefore) << "the query did not run";
    }
    // The year typed whole: the click goes through.
    clickDatePart(box, 2);
    QTest::keyClicks(box, QStringLiteral("2024"));
    ui.clear();
    clickAt(query);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(box->date(), QDate(2024, 12, 1));
}

LANXU_BACKENDS(NumberedDocumentsTest);

}  // namespace
