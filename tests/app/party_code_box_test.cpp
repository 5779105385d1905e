// The party code box of every window that has one (members: sales, sales return, points
// redemption, recharge, receipt; suppliers: purchase receipt, purchase return, payment): a code
// typed and not left is the party that the save stores, and leaving the box unchanged shows
// what is stored for the party now.

#include "cash/points_redemption.h"
#include "cash/receipts_payments_window.h"
#include "cash/recharge_window.h"
#include "documents/purchase_documents.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "support/document_window_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <functional>

using namespace lanxu;

namespace {

class PartyCodeBoxTest : public test::DocumentWindowTest {
protected:
    void SetUp() override
    {
        if (!setUpShop("QX-12,15,", true))
            return;
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, LB) VALUES ('G1', '可乐', 5, 2, '01')");
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 20, 2)");
        for (const char* code : {"0001", "0002"})
            db().execute("INSERT INTO BM_KH (BM, MC, CKBM, JG, ZK, ZHYE, ZHQK, LJXF, ZJF, DXJF, SYJF) "
                         "VALUES (?, ?, '01', '原价', 1, 10, 20, 0, 100, 0, 100)",
                         {code, QStringLiteral("会员") + code});
        db().execute("UPDATE BM_GSXX SET MR_KH = '0001', MR_KHMC = '会员0001'");
        db().execute("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES ('S2', '二号供货商', 0, 0)");
        db().execute("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES ('J1', '保温杯', '个', 10, 5)");
        // Open amounts for the receipt and the payment, one document for each party.
        for (const char* member : {"0001", "0002"})
            db().execute("INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZJE, SS, QK, HK, SH) "
                         "VALUES (?, ?, ?, '会员', 20, 0, 20, 0, 'T')",
                         {QStringLiteral("S") + member, QDate(2024, 3, 1), member});
        for (const char* supplier : {"S1", "S2"})
            db().execute("INSERT INTO RKD_ZB (ID, RQ, GHSBM, GHSMC, ZJE, SF, QK, HK, SH) "
                         "VALUES (?, ?, ?, '供货商', 30, 0, 30, 0, 'T')",
                         {QStringLiteral("P") + supplier, QDate(2024, 3, 1), supplier});
    }

public:
    template <typename W>
    QWidget* make()
    {
        return open<W>();
    }
};

// A window with a party box: how it is opened and given a document of the first party (as a
// clerk does), the other party's code, the save button, the stored header and its code column;
// the box that shows a stored value of the party, the value changed by another workstation and
// what the box then shows.
struct PartyWindow {
    const char* window;
    std::function<QWidget*(PartyCodeBoxTest&)> open;
    std::function<void(QWidget*)> fill;
    const char* other;
    const char* save;
    const char* table;
    const char* column;
    const char* shown = nullptr;
    const char* change = nullptr;
    const char* shownAfter = nullptr;
};

template <typename W>
std::function<QWidget*(PartyCodeBoxTest&)> window()
{
    return [](PartyCodeBoxTest& t) { return t.make<W>(); };
}

std::vector<PartyWindow> partyWindows()
{
    const char* balance = "UPDATE BM_KH SET ZHYE = 77.5 WHERE BM = '0001'";
    const char* points = "UPDATE BM_KH SET SYJF = 33 WHERE BM = '0001'";
    return {
        {"purchase receipt", window<documents::Trkd>(), test::newWithGoods, "S2", "SpeedButton1", "RKD_ZB", "GHSBM"},
        {"purchase return", window<documents::Tthd>(), test::newWithGoods, "S2", "SpeedButton1", "THD_ZB", "GHSBM"},
        {"sale", window<documents::Txsd>(), test::newWithGoods, "0002", "SpeedButton1", "XSD_ZB", "KHBM", "E_zhye",
         balance, "77.50"},
        {"sales return", window<documents::Txtd>(), test::newWithGoods, "0002", "SpeedButton1", "XTD_ZB", "KHBM"},
        {"points redemption", window<cash::TDXJFD>(),
         [](QWidget* w) {
             test::clickButton(w, "SpeedButton2");
             static_cast<cash::TDXJFD*>(w)->FillSP(QStringLiteral("J1"), true);
         },
         "0002", "SpeedButton1", "DJF_ZB", "KHBM", "TYE", points, "33"},
        {"recharge", window<cash::TCZD>(),
         [](QWidget* w) {
             test::clickButton(w, "SpeedButton1");
             test::typeAndEnter(w, "KHBM", "0001");
             test::typeAndEnter(w, "SRD_JE", "100");
         },
         "0002", "SpeedButton2", "CZD_ZB", "KHBM", "TYE", balance, "77.5"},
        {"receipt", window<cash::Tskd>(), test::newThenType("SpeedButton2", "KHBM", "0001"), "0002", "SpeedButton1",
         "SKD_ZB", "KHBM", "TYE", balance, "77.50"},
        {"payment", window<cash::Tfkd>(), test::newThenType("SpeedButton2", "KHBM", "S1"), "S2", "SpeedButton1", "FKD_ZB",
         "GHSBM"},
    };
}

QLineEdit* numberBox(QWidget* w)
{
    QLineEdit* box = test::lineEdit(w, "Edit_id");
    return box ? box : test::lineEdit(w, "Edit_ID");
}

// The other party's code typed over the first one's and the save clicked at once: the save
// stores the party the box shows.
TEST_P(PartyCodeBoxTest, ACodeTypedAndNotLeftIsThePartyTheSaveStores)
{
    for (const PartyWindow& p : partyWindows()) {
        SCOPED_TRACE(p.window);
        QPointer<QWidget> w = p.open(*this);
        ASSERT_TRUE(w);
        p.fill(w);
        QLineEdit* code = edit(w, "KHBM");
        QTest::mouseClick(code, Qt::LeftButton);
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, QString::fromLatin1(p.other));
        ui.clear();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QLatin1String(p.save)), Qt::LeftButton);
        const QVariant stored =
            db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(QLatin1String(p.column), QLatin1String(p.table)),
                        {numberBox(w)->text()});
        EXPECT_EQ(stored.toString().toStdString(), p.other) << ui.texts().join(" | ").toStdString();
        EXPECT_EQ(code->text().toStdString(), p.other);
        ui.answers = {Answer::Yes};
        w->close();
    }
}

// Another workstation changes what is stored for the party (a recharge, points spent); the
// clerk passes through the party box without changing it: the window shows the value stored now.
TEST_P(PartyCodeBoxTest, LeavingTheBoxUnchangedShowsWhatIsStoredForThePartyNow)
{
    std::unique_ptr<db::Database> other = connect();
    for (const PartyWindow& p : partyWindows()) {
        if (!p.shown)
            continue;
        SCOPED_TRACE(p.window);
        QPointer<QWidget> w = p.open(*this);
        ASSERT_TRUE(w);
        p.fill(w);
        other->execute(QString::fromLatin1(p.change));
        QLineEdit* code = edit(w, "KHBM");
        QTest::mouseClick(code, Qt::LeftButton);
        QTest::mouseClick(edit(w, "DBMemo1"), Qt::LeftButton);
        EXPECT_EQ(code->text(), "0001");
        EXPECT_EQ(edit(w, p.shown)->text().toStdString(), p.shownAfter);
        ui.answers = {Answer::Yes};
        w->close();
        other->execute("UPDATE BM_KH SET ZHYE = 10, SYJF = 100");
    }
}

LANXU_BACKENDS(PartyCodeBoxTest);

}  // namespace
