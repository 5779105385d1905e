// The members window: lists by warehouse, new members, "查询" and the saves.

#include "masterdata/members_window.h"
#include "session/rights.h"
#include "base/date_text.h"
#include "support/code_window_test.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

class MembersWindowTest : public test::AllWarehousesCodeWindowTest {
protected:
    void SetUp() override
    {
        AllWarehousesCodeWindowTest::SetUp();
        if (IsSkipped())
            return;
        db().execute("delete from bm_ck");
        db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"01", QStringLiteral("总店")});
        db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"02", QStringLiteral("分店")});
        addMember("0008", "01", QDate(2024, 3, 1));
        addMember("0009", "01", ui.fixedToday);
        addMember("0005", "02", ui.fixedToday);
    }
    void addMember(const char* bm, const char* ck, const QDate& rq)
    {
        db().execute("insert into bm_kh (bm, mc, ckbm, rq, zhye) values (?, ?, ?, ?, ?)", {bm, bm, ck, rq, dec("0")});
    }
    // The window, shown and active.
    TBM_KH* openShown()
    {
        auto* w = new TBM_KH(nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    static QStringList codes(TBM_KH& w)
    {
        QStringList out;
        grid::DataGrid* g = w.grid();
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->gridModel()->index(r, g->columnOfField(u"BM")).data().toString();
        return out;
    }
};

TEST_P(MembersWindowTest, ANewMemberTakesTheNextCodeAndTheChosenWarehouse)
{
    auto* w = new TBM_KH(nullptr);
    w->show();
    EXPECT_EQ(codes(*w), (QStringList{"0008", "0009"}));  // warehouse 01, "999" never shown
    EXPECT_EQ(w->ComboBox1->currentText(), "2");

    w->findChild<QAbstractButton*>("nbInsert")->click();
    const int row = w->table().currentRow();
    db::RecordSet& list = w->table().list();
    EXPECT_EQ(list.text(row, u"BM"), "0010");
    EXPECT_EQ(list.text(row, u"CKBM"), "01");
    EXPECT_EQ(list.text(row, u"JG"), QStringLiteral("原价"));
    EXPECT_EQ(list.decimal(row, u"ZK"), Decimal(1));
    list.setValue(row, u"MC", QStringLiteral("新会员"));

    // Balances posted elsewhere meanwhile survive the save.
    connect()->execute("update bm_kh set zhye=? where bm=?", {dec("50"), "0008"});
    list.setValue(list.locate(u"BM", "0008"), u"MC", QStringLiteral("改名"));
    connect()->execute("update bm_kh set dh=? where bm=?", {"13900000000", "0008"});
    w->table().setCurrentRow(list.locate(u"BM", "0008"));
    ASSERT_TRUE(w->BitBtn_saveClick());
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zhye from bm_kh where bm='0008'")), Decimal(50));
    // The window shows the rows as stored: the new name with what the other workstation wrote.
    const int renamed = list.locate(u"BM", "0008");
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(list.text(renamed, u"MC"), QStringLiteral("改名"));
    EXPECT_EQ(list.decimal(renamed, u"ZHYE"), Decimal(50));
    EXPECT_EQ(list.text(renamed, u"DH"), "13900000000");
    EXPECT_EQ(w->table().currentRow(), renamed) << "the cursor stays on the member";
    EXPECT_FALSE(list.hasPendingChanges());
    EXPECT_EQ(db().scalar("select ckbm from bm_kh where bm='0010'").toString(), "01");
    EXPECT_EQ(w->ComboBox1->currentText(), db().scalar("select count(bm) from bm_kh").toString());

    // With "全部" a new row gets nothing.
    ui.clear();
    w->DBLookupComboboxEh_CK->setCurrentIndex(w->DBLookupComboboxEh_CK->findData(AllWarehouses));
    EXPECT_EQ(codes(*w).size(), 4);
    w->findChild<QAbstractButton*>("nbInsert")->click();
    EXPECT_EQ(ui.texts(), QStringList{ChooseWarehouseText});
    EXPECT_TRUE(list.text(w->table().currentRow(), u"BM").isEmpty());
    w->table().list().cancelUpdates();
    w->table().setUnsaved(false);
    w->close();
}

// The list shows one warehouse's members; the code proposed for a new member is free among the
// members of every warehouse, and a save refused for a code taken meanwhile names it.
TEST_P(MembersWindowTest, ANewMemberGetsACodeNoWarehouseHoldsAndARefusedSaveNamesTheCode)
{
    addMember("0010", "02", ui.fixedToday);
    addMember("0011", "02", ui.fixedToday);
    TBM_KH* w = openShown();
    ASSERT_EQ(codes(*w), (QStringList{"0008", "0009"}));
    grid::DataGrid* g = w->grid();
    db::RecordSet& list = w->table().list();

    w->findChild<QAbstractButton*>("nbInsert")->click();
    const int row = w->table().currentRow();
    EXPECT_EQ(list.text(row, u"BM"), "0012") << "0010 and 0011 belong to warehouse 02";
    list.setValue(row, u"MC", QStringLiteral("张三"));
    list.setValue(row, u"JG", QStringLiteral("售价二"));
    list.setValue(row, u"ZK", dec("0.9"));

    // Another workstation adds member 0012 before the save.
    connect()->execute("insert into bm_kh (bm, mc, ckbm) values (?, ?, ?)", {"0012", "other", "02"});
    ui.clear();
    EXPECT_FALSE(w->BitBtn_saveClick());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试\n重复的编码：0012")});
    EXPECT_EQ(db().scalar("select mc from bm_kh where bm='0012'").toString(), "other");

    // The clerk types another code; a change of the code puts the level and discount back (as
    // every change of a member's code does), and the save stores the member.
    const QModelIndex bm = g->gridModel()->index(g->gridModel()->gridRow(row), g->columnOfField(u"BM"));
    ASSERT_TRUE(g->gridModel()->setData(bm, "0013"));
    ASSERT_TRUE(w->BitBtn_saveClick());
    EXPECT_EQ(db().scalar("select mc from bm_kh where bm='0013'").toString(), QStringLiteral("张三"));
    EXPECT_EQ(db().scalar("select ckbm from bm_kh where bm='0013'").toString(), "01");
    EXPECT_EQ(db().scalar("select jg from bm_kh where bm='0013'").toString(), QStringLiteral("原价"));
    w->close();
}

// A code typed over one that another member holds is refused where it was typed: Tab or Enter
// leaves the cursor in the code cell, so the code the clerk types next replaces it and the name
// goes into the name cell.
TEST_P(MembersWindowTest, ARefusedTypedCodeKeepsTheCursorInTheCodeCell)
{
    TBM_KH* w = openShown();
    grid::DataGrid* g = w->grid();
    db::RecordSet& list = w->table().list();
    auto type = [](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    const struct {
        const char* name;
        Qt::Key key;
    } cases[] = {{"Tab", Qt::Key_Tab}, {"Enter", Qt::Key_Return}};
    int n = 0;
    for (const auto& c : cases) {
        w->findChild<QAbstractButton*>("nbInsert")->click();
        const int row = w->table().currentRow();
        const QString code = QStringLiteral("002%1").arg(n++);
        g->view()->setFocus();
        g->setCurrentCell(row, g->columnOfField(u"BM"));
        ui.clear();
        type(QStringLiteral("0005"));  // member of warehouse 02
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QCoreApplication::processEvents();
        type(code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        type(QStringLiteral("zhao"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("您输入的编码已存在，请更改编码!")}) << c.name;
        EXPECT_EQ(list.text(row, u"BM"), code) << c.name;
        EXPECT_EQ(list.text(row, u"MC"), QStringLiteral("zhao")) << c.name;
    }
    ASSERT_TRUE(w->BitBtn_saveClick());
    EXPECT_EQ(db().scalar("select mc from bm_kh where bm='0020'").toString(), QStringLiteral("zhao"));
    EXPECT_EQ(db().scalar("select mc from bm_kh where bm='0021'").toString(), QStringLiteral("zhao"));
    EXPECT_EQ(db().scalar("select ckbm from bm_kh where bm='0005'").toString(), "02");
    w->close();
}

TEST_P(MembersWindowTest, RecentCardsAreListedByDaysInTheChosenWarehouse)
{
    auto* w = new TBM_KH(nullptr);
    w->show();
    const struct {
        const char* days;
        QStringList codes;
    } cases[] = {{"0", {}}, {"1", {"0009"}}, {"15", {"0008", "0009"}}, {"abc", {"0008", "0009"}}};
    for (const auto& c : cases) {
        w->Edit2->setText(c.days);
        w->findChild<QAbstractButton*>("BitBtn_cx")->click();
        EXPECT_EQ(codes(*w), c.codes) << c.days;
    }
    // Without right "16" the box stays on the operator's warehouse.
    test::grantOtherRights(QStringLiteral("QX-10,"));
    auto* locked = new TBM_KH(nullptr);
    EXPECT_FALSE(locked->DBLookupComboboxEh_CK->isEnabled());
    ui.clear();
    locked->findChild<QAbstractButton*>("BitBtn_jfxg")->click();
    EXPECT_EQ(ui.texts(), QStringList{NoRightText});
    w->close();
    locked->close();
}

TEST_P(MembersWindowTest, PointsChangeReadsTheRightFromTheEmployeeRowAtTheClick)
{
    int opened = 0;
    TBM_KH::setPointsAdjustmentOpener([&opened](QWidget*) { ++opened; });
    auto* w = new TBM_KH(nullptr);
    w->show();
    const struct {
        const char* what;
        const char* atLogin;
        const char* now;
        bool opens;
    } cases[] = {
        {"taken away during the day", "QX-15,16,", "QX-16,", false},
        {"given during the day", "QX-16,", "QX-15,16,", true},
        {"kept", "QX-15,", "QX-15,", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::grantOtherRights(QString::fromLatin1(c.atLogin));
        db().execute("update bm_yg set qxqt=? where bm=?", {c.now, "001"});
        opened = 0;
        ui.clear();
        w->findChild<QAbstractButton*>("BitBtn_jfxg")->click();
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(ui.texts(), c.opens ? QStringList{} : QStringList{NoRightText});
    }
    TBM_KH::setPointsAdjustmentOpener({});
    w->close();
}

TEST_P(MembersWindowTest, ThePriceLevelIsChosenFromItsPickList)
{
    db().execute("update bm_kh set jg=? where bm=?", {QStringLiteral("原价"), "0008"});
    auto* w = new TBM_KH(nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid::DataGrid* g = w->grid();
    const int row = w->table().list().locate(u"BM", "0008");
    const int jg = g->columnOfField(u"JG");
    g->setCurrentCell(row, jg);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F2);
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr) << "the cell opens a drop-down list";
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("原价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
                                  QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")}));
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->currentText(), QStringLiteral("原价"));
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);

    // Text that is not one of the levels never reaches the row, however it comes.
    const QModelIndex cell = g->gridModel()->index(g->gridModel()->gridRow(row), jg);
    EXPECT_FALSE(g->gridModel()->setData(cell, QStringLiteral("售价1")));
    ASSERT_TRUE(w->BitBtn_saveClick());
    EXPECT_EQ(db().scalar("select jg from bm_kh where bm='0008'").toString(), QStringLiteral("售价二"));
    w->close();
}

// A clerk types members in the grid: Tab leads from the name to the level "会员级别", a click
// on a level cell makes it the current cell, and the count beside "客户数量：" follows the save
// (over every member, the walk-in customer included).
TEST_P(MembersWindowTest, TypedMembersReachTheLevelAndAreCountedAfterTheSave)
{
    TBM_KH* w = openShown();
    grid::DataGrid* g = w->grid();
    QTableView* v = g->view();
    auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    const int mc = g->columnOfField(u"MC");
    const int jb = g->columnOfField(u"JB");
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}) {
        QTest::mouseClick(w->findChild<QAbstractButton*>("nbInsert"), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), v);
        key(Qt::Key_Tab);  // from the code the new row was given
        ASSERT_EQ(g->currentColumn(), mc);
        keys(name);
        for (int tabs = 0; g->currentColumn() < jb && tabs < jb; ++tabs)
            key(Qt::Key_Tab);
        ASSERT_EQ(g->currentColumn(), jb) << name.toStdString();
        keys(QStringLiteral("金卡"));
        key(Qt::Key_Tab);
    }

    const int row = w->table().list().locate(u"BM", "0008");
    const QModelIndex level = g->gridModel()->index(g->gridModel()->gridRow(row), jb);
    g->setCurrentCell(row, mc);
    v->scrollTo(level);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(level).center());
    EXPECT_EQ(g->currentColumn(), jb);
    EXPECT_EQ(w->table().currentRow(), row);

    ui.clear();
    QTest::mouseClick(w->findChild<QAbstractButton*>("BitBtn_save"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar("select count(*) from bm_kh where jb=? and mc in (?, ?, ?)",
                          {QStringLiteral("金卡"), QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")})
                  .toInt(),
              3);
    // Three listed members, the one of warehouse 02, the walk-in customer and the three new ones.
    EXPECT_EQ(w->ComboBox1->currentText(), "7");
    w->close();
}

// The birthday cells take a birthday typed in the forms the quick add-member dialog's box takes,
// and refuse a text that is no date with the same message, the stored birthday kept.
TEST_P(MembersWindowTest, BirthdayCellsTakeATypedDateAndRefuseAnyOtherText)
{
    TBM_KH* w = openShown();
    grid::DataGrid* g = w->grid();
    QTableView* v = g->view();
    const int row = w->table().list().locate(u"BM", "0008");
    const QDate may12(1990, 5, 12);
    const struct {
        const char* field;
        const char* typed;
        QDate stored;
        QStringList said;
    } cases[] = {
        {"SR", "19900512", may12, {}},
        {"SRBAK", "1990-05-12", may12, {}},
        {"SR", "1990/6/1", QDate(1990, 6, 1), {}},
        {"SRBAK", "1990-13-45", may12, {NotADateText}},
        {"SR", "abc", QDate(1990, 6, 1), {NotADateText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g->setCurrentCell(row, g->columnOfField(QString::fromLatin1(c.field)));
        v->setFocus();
        ui.clear();
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);  // the first key opens the editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.texts(), c.said);
        QTest::mouseClick(w->findChild<QAbstractButton*>("BitBtn_save"), Qt::LeftButton);
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from bm_kh where bm='0008'").arg(QString::fromLatin1(c.field)))
                      .toDate(),
                  c.stored);
    }
    w->close();
}

LANXU_BACKENDS(MembersWindowTest);

}  // namespace
