// A row of a code table that stock, documents, goods, members, employees, the company record or
// package contents still name is neither deleted nor given another code (a level another name):
// the refusal says what uses the row as stored, whatever was typed over it. A row that nothing
// uses goes, or takes a new code, as before (at once in an immediate window, at the save in a
// batch window).

#include "masterdata/code_table_windows.h"
#include "masterdata/code_uses.h"
#include "masterdata/member_levels.h"
#include "support/code_window_test.h"
#include "support/mdi_host.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

class DeletingCodesInUseTest : public test::CodeWindowTest {
protected:
    // A click on the cell of the row with the code, as the operator would.
    static void clickCell(CodeTableWindow* w, const QString& code, const char* field)
    {
        grid::DataGrid* g = w->grid();
        const int row = w->table().list().locate(u"BM", code);
        ASSERT_GE(row, 0) << code.toStdString();
        const QModelIndex cell =
            g->gridModel()->index(g->gridModel()->gridRow(row), g->columnOfField(QString::fromLatin1(field)));
        QTableView* view = g->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    }
};

struct Case {
    const char* window;
    const char* table;
    std::vector<const char*> rows;  // the two rows of the table, the used one first
    std::vector<const char*> uses;  // what names the first row
    const char* field;              // the column others hold: BM, or a level's MC
    const char* refused;            // the delete's refusal
    const char* changeRefused;      // the refusal of a change of 'field'
    std::function<CodeTableWindow*()> make;
};

TEST_P(DeletingCodesInUseTest, ARowStillNamedElsewhereKeepsItsCodeAndStaysAndAnUnusedOneGoes)
{
    const Case cases[] = {
        {"TBMCK", "bm_ck",
         {"(bm, mc) values ('W2', '分店')", "(bm, mc) values ('W3', '空仓')"},
         {"kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('W2', '010001', ' ', 38, 18319.42)",
          "kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('W2', '010002', ' ', 0, 0)",
          "xsd_zb (id, ckbm) values ('XS0001', 'W2')", "dbd_zb (id, ckbm, drckbm) values ('DB0001', '01', 'W2')",
          "bm_kh (bm, mc, ckbm) values ('K1', 'K1', 'W2')", "bm_yg (bm, mc, mrck) values ('005', '店员', 'W2')"},
         "BM",
         "不能删除仓库“W2”：它还有库存记录2条、销售出库单1张、调拨单1张、会员1个、以它为默认仓库的员工1名。",
         "不能修改仓库“W2”的编码：它还有库存记录2条、销售出库单1张、调拨单1张、会员1个、以它为默认仓库的员工1名。"
         "要用新编码请新增一个仓库。",
         [] { return new TBMCK(nullptr); }},
        {"TBM_GHS", "bm_ghs",
         {"(bm, mc, zhqk) values ('S2', '华联', 24870.44)", "(bm, mc) values ('S3', '没用过')"},
         {"rkd_zb (id, ghsbm) values ('RK0001', 'S2')", "rkd_zb (id, ghsbm) values ('RK0002', 'S2')",
          "fkd_zb (id, ghsbm) values ('FK0001', 'S2')"},
         "BM",
         "不能删除供货商“S2”：它还有采购入库单2张、付款单1张、欠款24870.44。",
         "不能修改供货商“S2”的编码：它还有采购入库单2张、付款单1张。要用新编码请新增一个供货商。",
         [] { return new TBM_GHS(nullptr); }},
        {"TBM_SPLB", "bm_splb",
         {"(bm, mc) values ('C1', '食品')", "(bm, mc) values ('C2', '空类')"},
         {"bm_sp (bm, mc, lb) values ('C10001', '苹果', 'C1')"},
         "BM",
         "不能删除商品类别“C1”：它还有商品1个。",
         "不能修改商品类别“C1”的编码：它还有商品1个。要用新编码请新增一个商品类别。",
         [] { return new TBM_SPLB(nullptr); }},
        {"TBM_KHJB", "bm_khjb",
         {"(bm, mc) values ('L1', '金卡')", "(bm, mc) values ('L2', '银卡')"},
         {"bm_kh (bm, mc, jb) values ('K2', 'K2', '金卡')", "bm_kh (bm, mc, jb) values ('K3', 'K3', '金卡')"},
         "MC",
         "不能删除会员级别“L1”：它还有会员2个。",
         "不能修改会员级别“金卡”的名称：它还有会员2个。要用新名称请新增一个会员级别。",
         [] { return new TBM_KHJB(nullptr); }},
        {"TBM_TXLB", "bm_txlb",
         {"(bm, mc) values ('T1', '套一')", "(bm, mc) values ('T2', '套二')"},
         {"bm_tx (bm, mc, lb) values ('010001', '苹果', 'T1')", "bm_tx (bm, mc, lb) values ('010002', '香蕉', 'T1')"},
         "BM",
         "不能删除套系“T1”：它还有套系明细2条。",
         "不能修改套系“T1”的编码：它还有套系明细2条。要用新编码请新增一个套系。",
         [] { return new TBM_TXLB(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        for (const char* row : c.rows)
            db().execute(QStringLiteral("insert into ") + table + QLatin1Char(' ') + QString::fromUtf8(row));
        for (const char* use : c.uses)
            db().execute(QStringLiteral("insert into ") + QString::fromUtf8(use));
        auto quoted = [](const char* row, int n) { return QString::fromUtf8(row).section(QLatin1Char('\''), n, n); };
        const QString used = quoted(c.rows[0], 1);
        const QString usedName = quoted(c.rows[0], 3);
        const QString unused = quoted(c.rows[1], 1);
        const QString field = QString::fromLatin1(c.field);
        // The used row as stored, and every row that names it.
        auto usedStored = [&] {
            return db().scalar(QStringLiteral("select count(*) from %1 where bm=? and mc=?").arg(table), {used, usedName})
                .toInt();
        };
        auto usesStored = [&] {
            QStringList counts;
            for (const char* use : c.uses) {
                const QString u = QString::fromUtf8(use);
                const QString other = u.section(QLatin1Char(' '), 0, 0);
                counts << db().scalar(QStringLiteral("select count(*) from ") + other).toString();
            }
            return counts;
        };
        const QStringList usesBefore = usesStored();
        auto stored = [&](const QString& code) {
            return db().scalar(QStringLiteral("select count(*) from %1 where bm=?").arg(table), {code}).toInt();
        };

        QPointer<CodeTableWindow> w = c.make();
        test::MdiHost host(w);
        ASSERT_TRUE(host.active());
        auto click = [&](const char* name) { w->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
        db::RecordSet& list = w->table().list();
        auto saveAndCheck = [&](const char* step) {
            SCOPED_TRACE(step);
            click("BitBtn_save");
            EXPECT_EQ(usedStored(), 1);
            EXPECT_EQ(usesStored(), usesBefore);
        };

        // A plain delete: refused with the uses named; the row stays in the list and in the table.
        clickCell(w, used, "MC");
        ui.clear();
        click("nbDelete");
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.refused)});
        EXPECT_GE(list.locate(u"BM", used), 0);
        saveAndCheck("plain delete");

        // "−" at once after typing over the stored value: the typed text is refused for what
        // uses the stored row, the cell keeps it, nothing is deleted; "−" again is refused too.
        clickCell(w, used, c.field);
        keys(QStringLiteral("ZZ"));
        ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "an editor is open";
        ui.clear();
        click("nbDelete");
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.changeRefused)});
        ASSERT_GE(list.locate(u"BM", used), 0);
        EXPECT_EQ(list.text(list.locate(u"BM", used), field), c.field == QStringLiteral("BM") ? used : usedName);
        ui.clear();
        click("nbDelete");
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.refused)});
        saveAndCheck("delete after overtyping");
        if (field != QStringLiteral("BM")) {
            // A level's code is named by nothing and may change; a delete after it is judged
            // by the level as stored all the same.
            clickCell(w, used, "BM");
            keys(QStringLiteral("ZZ"));
            ui.clear();
            click("nbDelete");
            EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.refused)});
            ASSERT_GE(list.locate(u"BM", QStringLiteral("ZZ")), 0);
            clickCell(w, QStringLiteral("ZZ"), "BM");
            keys(used);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            saveAndCheck("delete after a new code of a level");
        }

        // A new value with Enter: refused, the cursor stays in the cell, nothing changes.
        clickCell(w, used, c.field);
        keys(QStringLiteral("ZZ"));
        ui.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.changeRefused)});
        EXPECT_EQ(w->grid()->currentRow(), list.locate(u"BM", used));
        EXPECT_EQ(w->grid()->currentField(), field);
        clickCell(w, unused, "MC");  // an immediate window writes the row it leaves
        saveAndCheck("change");

        // Unused: a new code is taken, then the row is deleted, as before.
        clickCell(w, unused, "BM");
        keys(QStringLiteral("X9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ui.clear();
        click("BitBtn_save");
        const QString renamed = QStringLiteral("X9");
        EXPECT_EQ(stored(renamed), 1) << ui.texts().join('|').toStdString();
        clickCell(w, renamed, "MC");
        ui.clear();
        click("nbDelete");
        EXPECT_EQ(ui.texts(), QStringList{});
        EXPECT_LT(list.locate(u"BM", renamed), 0);
        click("BitBtn_save");
        EXPECT_EQ(stored(renamed), 0);
        EXPECT_EQ(usedStored(), 1);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

// Between the typing and the write another workstation starts using the stored row: the write
// judges the row again inside its transaction, is refused with the codes-in-use message, and
// writes nothing of the batch, so the new use is not left naming a code that is gone.
TEST_P(DeletingCodesInUseTest, AUseAddedElsewhereAfterTheTypingRefusesTheWrite)
{
    struct Race {
        const char* window;
        const char* table;
        const char* row;    // "(bm, mc) values (...)" of a row nothing uses yet
        const char* field;  // the column others hold
        const char* use;        // what the other workstation adds, naming the row as stored
        const char* useColumn;  // its column that names the row
        const char* changeRefused;
        const char* deleteRefused;
        std::function<CodeTableWindow*()> make;
    };
    const Race cases[] = {
        {"TBMCK", "bm_ck", "(bm, mc) values ('W7', '新仓')", "BM",
         "kc_kcdtb (ckbm, spbm, scph, kcsl, kcje) values ('W7', '010001', ' ', 5, 10)", "ckbm",
         "不能修改仓库“W7”的编码：它还有库存记录1条。要用新编码请新增一个仓库。", nullptr,
         [] { return new TBMCK(nullptr); }},
        {"TBM_GHS", "bm_ghs", "(bm, mc) values ('S7', '新供货商')", "BM", "rkd_zb (id, ghsbm) values ('RK0007', 'S7')",
         "ghsbm", "不能修改供货商“S7”的编码：它还有采购入库单1张。要用新编码请新增一个供货商。",
         "不能删除供货商“S7”：它还有采购入库单1张。", [] { return new TBM_GHS(nullptr); }},
        {"TBM_SPLB", "bm_splb", "(bm, mc) values ('C7', '新类')", "BM", "bm_sp (bm, mc, lb) values ('C70001', '梨', 'C7')",
         "lb", "不能修改商品类别“C7”的编码：它还有商品1个。要用新编码请新增一个商品类别。", nullptr,
         [] { return new TBM_SPLB(nullptr); }},
        {"TBM_KHJB", "bm_khjb", "(bm, mc) values ('L7', '钻石卡')", "MC", "bm_kh (bm, mc, jb) values ('K7', 'K7', '钻石卡')",
         "jb", "不能修改会员级别“钻石卡”的名称：它还有会员1个。要用新名称请新增一个会员级别。",
         "不能删除会员级别“L7”：它还有会员1个。", [] { return new TBM_KHJB(nullptr); }},
        {"TBM_TXLB", "bm_txlb", "(bm, mc) values ('T7', '新套')", "BM", "bm_tx (bm, mc, lb) values ('010001', '苹果', 'T7')",
         "lb", "不能修改套系“T7”的编码：它还有套系明细1条。要用新编码请新增一个套系。", nullptr,
         [] { return new TBM_TXLB(nullptr); }},
    };
    auto other = connect();
    for (const Race& c : cases) {
        SCOPED_TRACE(c.window);
        const QString table = QString::fromLatin1(c.table);
        const QString row = QString::fromUtf8(c.row);
        const QString code = row.section(QLatin1Char('\''), 1, 1);
        const QString name = row.section(QLatin1Char('\''), 3, 3);
        const QString field = QString::fromLatin1(c.field);
        db().execute(QStringLiteral("insert into ") + table + QLatin1Char(' ') + row);
        auto storedAsBefore = [&] {
            return db().scalar(QStringLiteral("select count(*) from %1 where bm=? and mc=?").arg(table), {code, name})
                .toInt();
        };

        QPointer<CodeTableWindow> w = c.make();
        test::MdiHost host(w);
        ASSERT_TRUE(host.active());
        auto click = [&](const char* n) { w->findChild<QAbstractButton*>(QLatin1String(n))->click(); };
        db::RecordSet& list = w->table().list();

        // A new value typed while nothing uses the row is taken; the use arrives before 保存.
        clickCell(w, code, c.field);
        keys(QStringLiteral("ZZ"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(list.text(list.locate(u"BM", field == u"BM" ? QStringLiteral("ZZ") : code), field),
                  QStringLiteral("ZZ"));
        other->execute(QStringLiteral("insert into ") + QString::fromUtf8(c.use));
        ui.clear();
        click("BitBtn_save");
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.changeRefused)});
        EXPECT_EQ(storedAsBefore(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where %2='ZZ'").arg(table, field)).toInt(), 0);

        // The use goes again; closing drops the refused change. In a batch window, a delete
        // made before the use arrived is refused at the save in the same way.
        auto useGoes = [&] {
            const QString use = QString::fromUtf8(c.use);
            other->execute(QStringLiteral("delete from %1 where %2='%3'")
                               .arg(use.section(QLatin1Char(' '), 0, 0), QString::fromLatin1(c.useColumn), field == u"BM" ? code : name));
        };
        useGoes();
        ui.answers = {Answer::No};
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w.isNull());
        if (c.deleteRefused) {
            QPointer<CodeTableWindow> w2 = c.make();
            test::MdiHost again(w2);
            ASSERT_TRUE(again.active());
            clickCell(w2, code, "MC");
            ui.clear();
            w2->findChild<QAbstractButton*>(QStringLiteral("nbDelete"))->click();
            EXPECT_EQ(ui.texts(), QStringList{});
            other->execute(QStringLiteral("insert into ") + QString::fromUtf8(c.use));
            w2->findChild<QAbstractButton*>(QStringLiteral("BitBtn_save"))->click();
            EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.deleteRefused)});
            EXPECT_EQ(storedAsBefore(), 1);
            useGoes();
            ui.answers = {Answer::No};
            w2->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w2.isNull());
        }
        EXPECT_EQ(storedAsBefore(), 1);
    }
}

// A new value refused while the cell is still being typed, then at once a key or button that
// writes or leaves the rows: the refusal is the one thing said, and the action does not go on
// (no "保存成功！", no new row, the window stays); the cursor is back in the cell.
TEST_P(DeletingCodesInUseTest, TheActionRightAfterARefusedValueWaitsForTheNextPress)
{
    struct Action {
        const char* name;
        std::function<void(CodeTableWindow*)> press;
    };
    const Action actions[] = {
        {"Alt+S", [](CodeTableWindow*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); }},
        {"Alt+E", [](CodeTableWindow*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier); }},
        {"+", [](CodeTableWindow* w) { w->findChild<QAbstractButton*>(QStringLiteral("nbInsert"))->click(); }},
        {"-", [](CodeTableWindow* w) { w->findChild<QAbstractButton*>(QStringLiteral("nbDelete"))->click(); }},
    };
    db().execute("insert into bm_ck (bm, mc) values ('W2', '分店')");
    db().execute("insert into xsd_zb (id, ckbm) values ('XS0001', 'W2')");
    db().execute("insert into bm_khjb (bm, mc) values ('L1', '金卡')");
    db().execute("insert into bm_kh (bm, mc, jb) values ('K2', 'K2', '金卡')");
    struct Window {
        const char* name;
        const char* code;
        const char* field;
        const char* refused;
        std::function<CodeTableWindow*()> make;
    };
    const Window windows[] = {
        {"TBMCK", "W2", "BM", "不能修改仓库“W2”的编码：它还有销售出库单1张。要用新编码请新增一个仓库。",
         [] { return new TBMCK(nullptr); }},
        {"TBM_KHJB", "L1", "MC", "不能修改会员级别“金卡”的名称：它还有会员1个。要用新名称请新增一个会员级别。",
         [] { return new TBM_KHJB(nullptr); }},
    };
    for (const Window& win : windows) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(win.name) + " " + a.name);
            QPointer<CodeTableWindow> w = win.make();
            test::MdiHost host(w);
            ASSERT_TRUE(host.active());
            db::RecordSet& list = w->table().list();
            const int rows = list.rowCount();
            clickCell(w, QString::fromLatin1(win.code), win.field);
            keys(QStringLiteral("ZZ"));
            ui.clear();
            a.press(w);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(w.isNull());
            EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(win.refused)});
            EXPECT_EQ(list.rowCount(), rows);
            EXPECT_EQ(w->grid()->currentRow(), list.locate(u"BM", QString::fromLatin1(win.code)));
            EXPECT_EQ(w->grid()->currentField(), QString::fromLatin1(win.field));
            ui.clear();
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w.isNull()) << ui.texts().join('|').toStdString();
        }
    }
    EXPECT_EQ(db().scalar("select count(*) from bm_ck where bm='W2'").toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from bm_khjb where mc=?", {QStringLiteral("金卡")}).toInt(), 1);
}

// What refers to a supplier beyond its documents: the company record's default supplier.
TEST_P(DeletingCodesInUseTest, TheCompanysDefaultSupplierIsAUse)
{
    db().execute("insert into bm_ghs (bm, mc) values ('S5', '默认')");
    db().execute("update bm_gsxx set mr_ghs='S5'");
    EXPECT_EQ(codeUses(db(), "BM_GHS", "S5", QString()), QStringList{QStringLiteral("公司资料的默认供货商")});
    EXPECT_EQ(columnUses(db(), "BM_GHS", u"BM", "S5"), QStringList{QStringLiteral("公司资料的默认供货商")});
    EXPECT_EQ(columnUses(db(), "BM_GHS", u"MC", QStringLiteral("默认")), QStringList{});
}

LANXU_BACKENDS(DeletingCodesInUseTest);

}  // namespace
