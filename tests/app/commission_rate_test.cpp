// The commission on the amount: the goods window shows and takes it in per cent, the goods
// table keeps the rate, and the performance summary and its detail pay the rate times the amount.

#include "masterdata/goods_window.h"
#include "reports/sales_ranking_windows.h"
#include "support/document_windows.h"
#include "support/report_window_fixture.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace lanxu::test {
namespace {

const QDate Day(2024, 3, 15);

class CommissionRateTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        if (IsSkipped())
            return;
        login().MoneyFormat = QStringLiteral("#0.00");
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '食品')");
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, LB, TJE) VALUES ('010001', '牛奶', 18.8, '01', NULL)");
        db().execute("INSERT INTO BM_SP (BM, MC, LSJ, LB, TJE) VALUES ('010002', '面包', 5, '01', 0.05)");
    }
    void TearDown() override
    {
        delete goods.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LedgerWindowTest::TearDown();
    }
    grid::DataGrid* openGoods()
    {
        goods = new masterdata::TFormSP(&mainWindow);
        mainWindow.show();
        goods->show();
        goods->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(goods));
        return goods->grid();
    }
    static QString cell(grid::DataGrid* g, int row, const char* field, int role = Qt::DisplayRole)
    {
        return g->gridModel()->index(row, g->columnOfField(QString::fromLatin1(field))).data(role).toString();
    }
    Decimal storedRate(const char* code)
    {
        return Decimal::fromVariant(db().scalar("SELECT TJE FROM BM_SP WHERE BM = ?", {code}), 4);
    }

    // What the performance summary pays 张三 for one approved sale of 010001 at 18.80, and what
    // its detail pays and shows as the rate.
    struct Paid {
        Decimal summary = Decimal(-1);
        Decimal detail = Decimal(-1);
        QString rateShown;
    };
    Paid paidForOneSale()
    {
        Paid paid;
        addApproved(db(), {{"XSD", "S1", Day, {{"010001", "1", "18.80", "8.80", "10", {}, "18.80"}}, "01", {}, 1, "张三"}});
        reports::Tbbxsdhz summary(nullptr, db());
        choose(summary, "DBLookupComboboxEh_CK", "01");
        summary.SpeedButton1Click();
        db::RecordSet& rows = summary.query().rows();
        const int row = rows.locate(u"MC", QStringLiteral("张三"));
        EXPECT_GE(row, 0);
        if (row < 0)
            return paid;
        paid.summary = rows.decimal(row, u"TC_JE");
        summary.grid()->setCurrentRow(row);
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<reports::TBBTCMX*>(QApplication::activeModalWidget());
            if (!d)
                return;
            const int line = d->rows().locate(u"ID", QStringLiteral("S1"));
            if (line >= 0) {
                paid.detail = d->rows().decimal(line, u"ZTJE");
                const int shownRow = d->grid()->gridModel()->gridRow(line);
                paid.rateShown = d->grid()->gridModel()
                                     ->index(shownRow, d->grid()->columnOfField(u"TJE"))
                                     .data(Qt::DisplayRole)
                                     .toString();
            }
            d->reject();
        });
        summary.Button1Click();
        return paid;
    }

    QWidget mainWindow;
    QPointer<masterdata::TFormSP> goods;
};

TEST_P(CommissionRateTest, FivePerCentTypedInTheGoodsWindowPaysFivePerCent)
{
    grid::DataGrid* g = openGoods();
    // A stored rate shows in per cent, for the eye and for the cell editor and the export alike.
    EXPECT_EQ(cell(g, 1, "TJE"), "5");
    EXPECT_EQ(cell(g, 1, "TJE", Qt::EditRole), "5");
    EXPECT_EQ(cell(g, 0, "TJE"), "");

    keyIntoCell(goods, 0, "TJE", "5");
    g->setCurrentRow(1);  // leaving the row writes it
    EXPECT_EQ(storedRate("010001"), Decimal::fromString(u"0.05"));
    EXPECT_EQ(cell(g, 0, "TJE"), "5");
    keyIntoCell(goods, 1, "TJE", "12.5");
    g->setCurrentRow(0);
    EXPECT_EQ(storedRate("010002"), Decimal::fromString(u"0.125"));
    EXPECT_EQ(ui.texts(), QStringList{});

    const Paid paid = paidForOneSale();
    EXPECT_EQ(paid.summary, Decimal::fromString(u"0.94"));
    EXPECT_EQ(paid.detail, Decimal::fromString(u"0.94"));
}

// A per cent typed with up to two decimals, or with its sign, is stored and paid as typed; more
// decimals, or no number, are refused with a message and the stored rate stays.
TEST_P(CommissionRateTest, APerCentIsStoredAndPaidAsTypedOrRefusedWithAMessage)
{
    struct Case {
        const char* typed;
        const char* stored;   // BM_SP.TJE afterwards
        const char* shown;    // the goods window's cell afterwards
        const char* refusal;  // the message, empty when taken
    };
    const Case cases[] = {
        {"5.25", "0.0525", "5.25", ""},
        {"5%", "0.05", "5", ""},
        {"0.01", "0.0001", "0.01", ""},
        {"7.5%", "0.075", "7.5", ""},
        {"5.255", "0.075", "7.5", "百分数最多保留两位小数（例如 5.25），请重新输入！"},
        {"12.125%", "0.075", "7.5", "百分数最多保留两位小数（例如 5.25），请重新输入！"},
        {"abc", "0.075", "7.5", "请输入数字！"},
        {"5.25", "0.0525", "5.25", ""},
    };
    grid::DataGrid* g = openGoods();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        keyIntoCell(goods, 0, "TJE", c.typed);
        g->setCurrentRow(1);  // leaving the row writes it
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), *c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        EXPECT_EQ(storedRate("010001"), Decimal::fromString(QString::fromLatin1(c.stored)));
        EXPECT_EQ(cell(g, 0, "TJE"), QString::fromLatin1(c.shown));
    }

    // Paid at 5.25 %: 18.80 x 5.25 % = 0.987, in the summary and in the detail, which shows the
    // rate in per cent as the goods window does.
    const Paid paid = paidForOneSale();
    EXPECT_EQ(paid.summary, Decimal::fromString(u"0.987"));
    EXPECT_EQ(paid.detail, Decimal::fromString(u"0.987"));
    EXPECT_EQ(paid.rateShown, "5.25");
}

LANXU_BACKENDS(CommissionRateTest);

}  // namespace
}  // namespace lanxu::test
