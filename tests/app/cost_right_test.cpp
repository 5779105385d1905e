// Other right "10": every window that shows purchase prices, average costs, stock and cost
// values, margins or profit shows them to an operator with the right and to no one else.

#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "masterdata/goods_picker_windows.h"
#include "reports/document_lists.h"
#include "reports/line_queries.h"
#include "reports/money_windows.h"
#include "reports/sales_ranking_windows.h"
#include "reports/stock_windows.h"
#include "session/cost_figures.h"
#include "support/document_window_test.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace lanxu::test {
namespace {

// Fixture with two priced goods, G1 and G2, each stocked in KC_KCDTB with its cost, so the cost
// columns have values to show; db and open are made public for the case lambdas.
class CostRightTest : public DocumentWindowTest {
public:
    using DocumentWindowTest::db;
    using DocumentWindowTest::open;

protected:
    void SetUp() override
    {
        // When setUpShop fails, the data below is not inserted.
        if (!setUpShop("QX-16,", true))
            return;
        login().MoneyFormat = QStringLiteral("#0.00");
        db().execute("UPDATE BM_GSXX SET MR_KH = '999'");
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '食品')");
        // The JJ values go through dec so they are bound as decimals.
        for (const auto& [code, name, jj] : {std::tuple{"G1", "可乐", "2"}, std::tuple{"G2", "大米", "60"}})
            db().execute("INSERT INTO BM_SP (BM, MC, LSJ, JJ, LB) VALUES (?, ?, 10, ?, '01')", {code, name, dec(jj)});
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G1', ' ', 10, 20, 2)");
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ) VALUES ('01', 'G2', ' ', 5, 300, 60)");
    }

    // The cost fields among the grid's shown columns.
    static QStringList shownCosts(const grid::DataGrid* g)
    {
        QStringList out;
        // Field names are upper-cased so the comparison does not depend on how a grid spells them;
        // the order follows the grid's columns.
        for (int c = 0; c < g->columnCount(); ++c)
            if (isCostField(g->column(c).field) && g->isColumnVisible(c))
                out << g->column(c).field.toUpper();
        return out;
    }
    static grid::DataGrid* gridOf(QWidget* w)
    {
        return w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"));
    }
public:
    // The titles of the goods chooser that typing "G" into the sales window's entry box opens.
    QStringList salesChooserTitles()
    {
        // An empty chooser replaces the scripted one so the real dialog opens; the scripted one is
        // put back after the key press.
        const MatchChooser scripted = setMatchChooser({});  // the real dialog
        auto* w = open<documents::Txsd>();
        click(w, "SpeedButton2");
        QLineEdit* box = edit(w, "TXMXZ");
        box->setFocus();
        box->setText("G");
        QStringList titles;
        // Runs inside the dialog's modal loop once it is open: it reads every header title and
        // rejects the dialog so the key click returns.
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            auto* table = dialog ? dialog->findChild<QTableWidget*>("DBGridEh1") : nullptr;
            if (!table)
                return;
            for (int c = 0; c < table->columnCount(); ++c)
                titles << table->horizontalHeaderItem(c)->text();
            static_cast<QDialog*>(dialog.data())->reject();
        });
        QTest::keyClick(box, Qt::Key_Return);
        setMatchChooser(scripted);
        EXPECT_FALSE(titles.isEmpty()) << "the chooser did not open";
        QStringList costs;
        // Only titles equal to 成本均价 or containing 进价 are kept, so the result lists just the cost
        // columns.
        for (const QString& t : titles)
            if (t == QStringLiteral("成本均价") || t.contains(QStringLiteral("进价")))
                costs << t;
        return costs;
    }
};

TEST_P(CostRightTest, EveryWindowShowsCostsAndProfitOnlyWithRight10)
{
    // Each case opens one window and returns the cost figures it shows, and names those expected
    // with right 10; without that right, nothing may show.
    struct Case {
        const char* window;
        std::function<QStringList(CostRightTest&)> shown;  // the cost figures the window shows
        QStringList withRight;                             // what it shows with right "10"
    };
    const Case cases[] = {
        {"库存商品选择",
         [](CostRightTest&) {
             // Windows built on the stack are destroyed when the lambda returns, so each case
             // starts fresh.
             masterdata::TFormChoiceKcSP w(nullptr);
             return shownCosts(w.grid());
         },
         {"CBJJ", "KCJE", "JJ"}},
        {"商品选择 (all goods)",
         [](CostRightTest&) {
             masterdata::TFormChoiceSP w(nullptr);
             return shownCosts(w.grid());
         },
         {"JJ"}},
        {"商品选择 (tree)",
         [](CostRightTest&) {
             masterdata::TXZSP w(nullptr);
             w.show();
             return shownCosts(w.grid());
         },
         {"JJ"}},
        {"销售出库单 lines",
         [](CostRightTest& t) {
             auto* w = t.open<documents::Txsd>();
             click(w, "SpeedButton2");
             return shownCosts(gridOf(w));
         },
         {"JJ", "ML"}},
        {"销售出库单 goods chooser", [](CostRightTest& t) { return t.salesChooserTitles(); },
         {QStringLiteral("成本均价"), QStringLiteral("基础资料进价")}},
        {"销售退货单 lines",
         [](CostRightTest& t) {
             auto* w = t.open<documents::Txtd>();
             click(w, "SpeedButton2");
             return shownCosts(gridOf(w));
         },
         {"JJ", "ML"}},
        {"销售出库单查询",
         [](CostRightTest& t) {
             reports::DocumentListWindow w(nullptr, QStringLiteral("Tbbxsd"), t.db());
             return shownCosts(w.grid());
         },
         {"ZML"}},
        {"销售出库单明细查询",
         [](CostRightTest& t) {
             reports::LineQueryWindow w(nullptr, QStringLiteral("Tbbxsdmx"), t.db());
             return shownCosts(w.grid());
         },
         {"JJ", "JJZE", "ML"}},
        {"库存查询",
         [](CostRightTest& t) {
             reports::TKC_KCDTB w(nullptr, t.db());
             QStringList out = shownCosts(w.grid());
             out.removeAll("KCJE");  // the stock amount is right "11"'s here
             // The HSFS control counts as a cost figure when it is visible, with its object name
             // standing for it in the list.
             if (auto* b = w.findChild<QWidget*>("HSFS"); b && !b->isHidden())
                 out << b->objectName();
             return out;
         },
         {"CBJJ", "HSFS"}},
        {"商品销售排行",
         [](CostRightTest& t) {
             reports::Tbbxsdmxtj w(nullptr, t.db());
             QStringList out = shownCosts(w.grid());
             // The third radio button counts, by its text, when it is visible.
             if (auto* b = w.findChild<QRadioButton*>("RadioButton3"); b && !b->isHidden())
                 out << b->text();
             return out;
         },
         {"SXML", QStringLiteral("销售利润排行")}},
        {"明细查询 (commission detail)",
         [](CostRightTest& t) {
             reports::SalesRangeOptions range;
             range.from = range.to = QDate(2024, 3, 15);
             reports::TBBTCMX w(nullptr, range, QStringLiteral("张三"), t.db());
             return shownCosts(w.grid());
         },
         {"LR"}},
        {"利润、现金查询",
         [](CostRightTest& t) {
             reports::Tbblr w(nullptr, t.db());
             // The query runs first, because a box counts only when it is visible and filled.
             w.SpeedButton1Click();
             QStringList out;
             for (const char* name : {"Edit17", "Edit18", "Edit22"}) {
                 auto* box = w.findChild<QLineEdit*>(QLatin1String(name));
                 if (box && !box->isHidden() && !box->text().isEmpty())
                     out << box->objectName();
             }
             return out;
         },
         {"Edit17", "Edit18", "Edit22"}},
    };
    // Every case runs without right 10 first, then with it; the grant without it still lists 11,
    // which is why KCJE is dropped in the 库存查询 case.
    for (const bool withRight : {false, true}) {
        grantOtherRights(withRight ? QStringLiteral("QX-10,16,") : QStringLiteral("QX-11,16,21,"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.window) + (withRight ? " with right 10" : " without right 10"));
            // The lists are compared joined, so both the order and the exact set matter; without
            // the right the expected list is empty.
            EXPECT_EQ(c.shown(*this).join(','), (withRight ? c.withRight : QStringList{}).join(','));
            // The fixture's windows are dropped and their deferred deletions run before the next
            // case, so no window from an earlier case is still open.
            windows.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

LANXU_BACKENDS(CostRightTest);

}  // namespace
}  // namespace lanxu::test
