// The member and supplier pickers: the hand-back by caller tag, the lists of each showing, and
// the member levels.

#include "masterdata/member_levels.h"
#include "masterdata/party_pickers.h"
#include "services/caller_tags.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// The tags the member picker can hand back to. TearDown clears each of them in both the member and
// the supplier registries, so a hand-back set by one test never fires in the next.
const char* const MemberTags[] = {"TXSD", "TXTD", "TSKD", "TCZD", "TDXD", "TTJKH", "TGSXX"};

class PartyPickersTest : public test::BackendTest {
protected:
    // Gives 0001 a balance of 12.5 and 30 points, which the hand-back test expects to read back as
    // "12.5,30". It also gives the two members different warehouses, 01 and 02, for the warehouse
    // filter.
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has no database to seed, so nothing below may run.
        if (IsSkipped())
            return;
        // With warehouse 01, the walk-in customer's showing under warehouse 02 later in this file
        // cannot come from its warehouse.
        db().execute("update bm_kh set ckbm=? where bm=?", {"01", "999"});  // the walk-in customer
        addMember("0001", "张三", "01");
        addMember("0002", "李四", "02");
        db().execute("update bm_kh set zhye=?, syjf=? where bm=?", {dec("12.5"), dec("30"), "0001"});
    }
    void TearDown() override
    {
        // Setting an empty function takes the hand-back off that tag.
        for (const char* tag : MemberTags) {
            callerTags("Txzkh").set(tag, {});
            callerTags("Txzghs").set(tag, {});
        }
        // Widgets queued with deleteLater are destroyed here, while the backend the base TearDown
        // closes is still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    void addMember(const char* bm, const char* mc, const char* ck)
    {
        db().execute("insert into bm_kh (bm, mc, ckbm, jp) values (?, ?, ?, ?)", {bm, QString::fromUtf8(mc), ck, bm});
    }
    // Reads the BM column of the grid model in row order, so the result shows what the filter left
    // on screen rather than the whole record set.
    static QStringList shownCodes(PickerWindow& w)
    {
        QStringList out;
        const int bm = w.grid()->columnOfField(u"BM");
        for (int r = 0; r < w.grid()->gridModel()->rowCount(); ++r)
            out << w.grid()->gridModel()->index(r, bm).data().toString();
        return out;
    }
};

TEST_P(PartyPickersTest, EachMemberTagHandsBackToItsOwnWindowOnly)
{
    QStringList written;
    // Each hand-back writes its own tag in front of the picked fields. A row handed to the wrong
    // tag therefore shows up with that tag's prefix.
    for (const char* tag : MemberTags)
        callerTags("Txzkh").set(tag, [&written, tag](const PickedRow& row) {
            written << QString::fromLatin1(tag) + ":" + row.text(u"BM") + "," + row.text(u"MC") + "," +
                           row.text(u"ZHYE") + "," + row.text(u"SYJF");
        });
    // One picker serves every tag, so each pass also checks that the previous close left no filter
    // text or state behind.
    Txzkh picker(nullptr);
    for (const char* tag : MemberTags) {
        written.clear();
        picker.CallerTag = tag;
        picker.filterBox()->setText(QStringLiteral("张"));  // the caller's search text
        picker.show();
        EXPECT_EQ(shownCodes(picker), QStringList{"0001"});
        QTest::keyClick(picker.filterBox(), Qt::Key_Return);  // Enter takes the first row shown
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(written, QStringList{QString::fromLatin1(tag) + QStringLiteral(":0001,张三,12.5,30")});
        EXPECT_TRUE(picker.filterBox()->text().isEmpty());  // closing empties it
    }

    // A tag without a hand-back writes nothing and closes.
    written.clear();
    // TQTD is not in MemberTags, so no hand-back is registered for it.
    picker.CallerTag = "TQTD";
    picker.show();
    picker.grid()->setCurrentRow(picker.list()->list().locate(u"BM", "0002"));
    // Plus picks the current row, 0002. Because no hand-back exists, the window closes as Rejected
    // and nothing is written.
    QTest::keyClick(picker.grid()->view(), Qt::Key_Plus);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_TRUE(written.isEmpty());
}

TEST_P(PartyPickersTest, TheMemberListIsReadAtEveryShowingAndByWarehouse)
{
    Txzkh picker(nullptr);
    // With the list split by warehouse, only warehouse 02's member 0002 is shown, plus the walk-in
    // customer 999.
    login().MembersByWarehouse = "T";
    picker.Warehouse = "02";
    picker.show();
    EXPECT_EQ(shownCodes(picker), (QStringList{"0002", "999"}));  // the walk-in customer too
    picker.hide();

    // These changes go through a second connection after the first showing. The next show must
    // read the table again to see 0003 and 0001's points of 0.
    login().MembersByWarehouse = "F";
    connect()->execute("insert into bm_kh (bm, mc, ckbm, syjf) values (?, ?, ?, ?)", {"0003", "王五", "01", dec("7")});
    connect()->execute("update bm_kh set syjf=? where bm=?", {dec("0"), "0001"});  // spent elsewhere
    picker.show();
    EXPECT_EQ(shownCodes(picker), (QStringList{"0001", "0002", "0003", "999"}));
    const db::RecordSet& list = picker.list()->list();
    EXPECT_EQ(list.decimal(list.locate(u"BM", "0001"), u"SYJF"), Decimal(0));
    // The exit button closes the picker as a cancel.
    picker.findChild<QAbstractButton*>("BitBtn_exit")->click();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
}

TEST_P(PartyPickersTest, TheSupplierPickerHasTagsOfItsOwn)
{
    db().execute("insert into bm_ghs (bm, mc) values (?, ?)", {"G01", QStringLiteral("华联")});
    QStringList written;
    // The same tag TXSD is registered in both registries. Only the supplier one may fire for the
    // supplier picker.
    callerTags("Txzghs").set("TXSD", [&](const PickedRow& row) { written << "receipt " + row.text(u"BM"); });
    callerTags("Txzkh").set("TXSD", [&](const PickedRow& row) { written << "sale " + row.text(u"BM"); });
    Txzghs picker(nullptr);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("供货商选择"));
    picker.CallerTag = "TXSD";
    picker.show();
    picker.filterBox()->setText(QStringLiteral("华联"));
    // After the filter leaves only G01, Return in the grid picks it.
    QTest::keyClick(picker.grid()->view(), Qt::Key_Return);
    EXPECT_EQ(written, QStringList{"receipt G01"});
}

TEST_P(PartyPickersTest, ANewMemberLevelIsNotDroppedSilentlyAndACodeChangeResetsTheDiscount)
{
    // The table is emptied so that row 0 is the gold card with discount 0.8.
    db().execute("delete from bm_khjb");
    db().execute("insert into bm_khjb (bm, mc, zk) values (?, ?, ?)", {"01", QStringLiteral("金卡"), dec("0.8")});
    auto* w = new TBM_KHJB(nullptr);
    w->show();
    EXPECT_EQ(w->size(), QSize(500, 300));
    grid::DataGrid* g = w->grid();
    auto* m = g->gridModel();
    // Changing the code of a stored level resets its discount from 0.8 to 1.
    ASSERT_TRUE(m->setData(m->index(0, g->columnOfField(u"BM")), "09"));
    EXPECT_EQ(w->table().list().decimal(0, u"ZK"), Decimal(1));
    // The change is undone and the unsaved flag cleared, so the close below asks only about the
    // new row.
    w->table().list().cancelUpdates();
    w->table().setUnsaved(false);

    w->findChild<QAbstractButton*>("nbInsert")->click();
    const int row = g->currentRow();
    ASSERT_TRUE(m->setData(m->index(m->gridRow(row), g->columnOfField(u"BM")), "02"));
    ASSERT_TRUE(m->setData(m->index(m->gridRow(row), g->columnOfField(u"MC")), QStringLiteral("银卡")));
    // The preset Yes answers the save prompt. The new level 02 must then be written, with discount
    // 1, rather than dropped on close.
    ui.answers = {Answer::Yes};
    w->close();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
    EXPECT_EQ(db().scalar("select mc from bm_khjb where bm=?", {"02"}).toString(), QStringLiteral("银卡"));
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select zk from bm_khjb where bm=?", {"02"}), 2), Decimal(1));
}

LANXU_BACKENDS(PartyPickersTest);

}  // namespace
