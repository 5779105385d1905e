// Every box bound to a text column of a document header or a master record takes no more
// characters than the column holds, so the save never fails on a text that is too long.

#include "cash/income_expense_window.h"
#include "cash/receipts_payments_window.h"
#include "cash/recharge_window.h"
#include "db/schema.h"
#include "documents/purchase_documents.h"
#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "documents/stock_document_windows.h"
#include "masterdata/company_window.h"
#include "masterdata/quick_member_dialog.h"
#include "masterdata/quick_new_goods.h"
#include "support/document_window_test.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace lanxu;

namespace {

// Opens each window under test on the shop that setUpShop prepares, with one goods item G1 and a
// KC_KCDTB row for it, for the document windows that need goods.
class BoundBoxLengthsTest : public test::DocumentWindowTest {
protected:
    void SetUp() override
    {
        // When the shop cannot be prepared, the rows below are not inserted.
        if (!setUpShop("QX-12,15,", true))
            return;
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, LB) VALUES ('G1', '可乐', 5, 2, '01')");
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 20, 2)");
    }

public:
    // These public wrappers let the lambdas in the window table reach the fixture's protected open
    // and db.
    template <typename W>
    QWidget* make()
    {
        return open<W>();
    }
    db::Database& database() { return db(); }
    // Adds a window built outside open to the fixture's windows list and shows it; the
    // master-record windows are opened this way.
    QWidget* keep(QWidget* w)
    {
        windows.emplace_back(w);
        w->show();
        return w;
    }
};

// One row of the table: how to open the window, which button starts a new record, the boxes with
// their bound columns, and the table that holds those columns.
struct Window {
    const char* name;
    std::function<QWidget*(BoundBoxLengthsTest&)> open;
    const char* newButton;  // clicked first when not empty
    std::vector<std::pair<const char*, const char*>> boxes;  // box, column
    const char* table;
};

// Turns a window type into an opener that goes through the fixture's open<W>().
template <typename W>
std::function<QWidget*(BoundBoxLengthsTest&)> window()
{
    return [](BoundBoxLengthsTest& t) { return t.make<W>(); };
}

TEST_P(BoundBoxLengthsTest, ABoxStopsAtItsColumnsLength)
{
    const Window windows[] = {
        {"Txsd", window<documents::Txsd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "KHBM"}}, "XSD_ZB"},
        {"Txtd", window<documents::Txtd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "KHBM"}}, "XTD_ZB"},
        {"Trkd", window<documents::Trkd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "GHSBM"}}, "RKD_ZB"},
        {"Tthd", window<documents::Tthd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "GHSBM"}}, "THD_ZB"},
        {"Tpdd", window<documents::Tpdd>(), "SpeedButton2", {{"DBMemo1", "BZ"}}, "PDD_ZB"},
        {"TDBD", window<documents::TDBD>(), "SpeedButton2", {{"DBMemo1", "BZ"}}, "DBD_ZB"},
        {"Tskd", window<cash::Tskd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "KHBM"}}, "SKD_ZB"},
        {"Tfkd", window<cash::Tfkd>(), "SpeedButton2", {{"DBMemo1", "BZ"}, {"KHBM", "GHSBM"}}, "FKD_ZB"},
        {"TCZD", window<cash::TCZD>(), "SpeedButton1", {{"DBMemo1", "BZ"}, {"KHBM", "KHBM"}}, "CZD_ZB"},
        {"TSRD", window<cash::TSRD>(), "SpeedButton1", {{"DBMemo1", "BZ"}}, "SRD_ZB"},
        {"TZCD", window<cash::TZCD>(), "SpeedButton1", {{"DBMemo1", "BZ"}}, "ZCD_ZB"},
        {"TBM_GSXX", [](BoundBoxLengthsTest& t) { return t.keep(new masterdata::TBM_GSXX(nullptr)); }, "",
         {{"GSMC", "GSMC"}, {"DH", "DH"}, {"DZ", "DZ"}, {"MR_GHS", "MR_GHS"}, {"MR_KH", "MR_KH"},
          {"Edit1", "LOG"}, {"Edit2", "BF"}},
         "BM_GSXX"},
        {"TTJKH", [](BoundBoxLengthsTest& t) { return t.keep(new masterdata::TTJKH(nullptr)); }, "",
         {{"Edit_BM", "BM"}, {"Edit_MC", "MC"}, {"Edit_KH", "KH"}, {"Edit_DH", "DH"}, {"Edit_QTDH", "QTDH"},
          {"Edit_ZJLX", "ZJLX"}, {"Edit_ZJ", "ZJ"}, {"Edit_QQ", "QQ"}, {"Edit_BZ", "BZ"}, {"Edit_DZ", "DZ"}},
         "BM_KH"},
        {"TNEWBM_SP",
         [](BoundBoxLengthsTest& t) { return t.keep(new masterdata::TNEWBM_SP(nullptr, t.database(), {})); }, "",
         {{"TJ_BM", "BM"}, {"TJ_MC", "MC"}, {"TJ_TXM", "TXM"}, {"TJ_XH", "XH"}, {"TJ_DW", "DW"},
          {"TJ_SCCJ", "SCCJ"}, {"TJ_BZ", "BZ"}},
         "BM_SP"},
    };
    for (const Window& c : windows) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.open(*this);
        ASSERT_NE(w, nullptr);
        // Only the first character is tested, so the master windows, given "", click nothing.
        if (*c.newButton)
            test::clickButton(w, c.newButton);
        for (const auto& [name, column] : c.boxes) {
            SCOPED_TRACE(name);
            // The expected limit comes from the schema, not from the box, so a box whose limit
            // differs from its column fails here.
            const db::ColumnDef* def = db::findColumn(QString::fromLatin1(c.table), QString::fromLatin1(column));
            ASSERT_NE(def, nullptr);
            ASSERT_GT(def->length, 0);
            QLineEdit* box = test::lineEdit(w, name);
            ASSERT_NE(box, nullptr);
            box->clear();
            box->setFocus();
            // A long text typed: the box keeps as many characters as the column holds.
            QTest::keyClicks(box, QString(def->length + 12, QLatin1Char('x')));
            EXPECT_EQ(box->text().size(), def->length);
            box->clear();
        }
    }
}

// The remark of a sale typed past its 50 characters is saved with the 50 that the box kept.
TEST_P(BoundBoxLengthsTest, ALongRemarkIsSavedAsTheBoxKeptIt)
{
    QWidget* w = make<documents::Txsd>();
    test::clickButton(w, "SpeedButton2");
    test::enterGoods(w, "G1");
    QLineEdit* remark = test::lineEdit(w, "DBMemo1");
    remark->setFocus();
    const QString typed = QStringLiteral("顾客要求送货上门，周六下午三点以后，电话联系后再出发，地址在幸福路一百二十八号三单元五楼东户，到了请按门铃，谢谢");
    ASSERT_GT(typed.size(), 50);
    // Each character is sent as its own key press that carries it as text, so the box applies its
    // limit one character at a time.
    for (const QChar ch : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(remark, &press);
    }
    // Cleared so that the messages checked next come from the save alone.
    ui.clear();
    test::clickButton(w, "SpeedButton1");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    // Edit_id holds the saved document's number, which is used to read the row back.
    const QString number = test::lineEdit(w, "Edit_id")->text();
    EXPECT_EQ(db().scalar("SELECT BZ FROM XSD_ZB WHERE ID = ?", {number}).toString(), typed.left(50));
}

// The TEST_P cases above run only once this macro instantiates the fixture over its parameters.
LANXU_BACKENDS(BoundBoxLengthsTest);

}  // namespace
