// The caller-tag registry and the picker list without widgets.

#include "services/caller_tags.h"
#include "services/picker.h"

#include "support/backend_fixture.h"

using namespace lanxu;

namespace {

// Row fields are found regardless of case (u"bm" finds BM), while tags must match exactly.
// handBack returns true only after calling the callback registered for that tag.
TEST(CallerTags, OnlyARegisteredTagHandsBack)
{
    CallerTagRegistry registry;
    QStringList written;
    registry.set("TXSD", [&](const PickedRow& row) { written << "sale " + row.text(u"bm"); });
    registry.set("TGSXX", [&](const PickedRow& row) { written << "company " + row.text(u"MC"); });

    PickedRow row;
    row.set("BM", "0001");
    row.set("MC", QStringLiteral("张三"));
    row.set("ZHYE", QVariant::fromValue(Decimal::fromString(u"12.50")));
    EXPECT_TRUE(registry.handBack("TGSXX", row));
    EXPECT_FALSE(registry.handBack("txsd", row));  // tags are compared exactly
    EXPECT_FALSE(registry.handBack("", row));
    EXPECT_TRUE(registry.handBack("TXSD", row));
    EXPECT_EQ(written, (QStringList{QStringLiteral("company 张三"), "sale 0001"}));
    // The stored Decimal 12.50 reads back as text "12.5" with the trailing zero dropped, and
    // decimal() compares equal to 12.5.
    EXPECT_EQ(row.text(u"zhye"), "12.5");
    EXPECT_EQ(row.decimal(u"ZHYE"), Decimal::fromString(u"12.5"));
    // A column that was never set yields an invalid QVariant, not a default value.
    EXPECT_FALSE(row.value(u"SYJF").isValid());

    // Setting an empty callback unregisters the tag, so handBack fails and written keeps its two
    // entries.
    registry.set("TXSD", {});
    EXPECT_FALSE(registry.handBack("TXSD", row));
    EXPECT_EQ(written.size(), 2);
}

TEST(CallerTags, APickerIsShownOnlyWhenInstalled)
{
    PickerCall seen;
    // With no show function installed under the name, showPicker returns false. setPickerShow
    // returns the function it replaces, so the test can restore it, and while a function is
    // installed showPicker returns what that function returns.
    EXPECT_FALSE(showPicker("TestPicker", {"TXSD", "01", "13", nullptr}));
    const PickerShow previous = setPickerShow("TestPicker", [&](const PickerCall& call) {
        seen = call;
        return call.tag == "TXSD";
    });
    EXPECT_TRUE(showPicker("TestPicker", {"TXSD", "01", "13", nullptr}));
    // The installed function receives the warehouse and filter text exactly as passed to
    // showPicker.
    EXPECT_EQ(seen.warehouse, "01");
    EXPECT_EQ(seen.filterText, "13");
    EXPECT_FALSE(showPicker("TestPicker", {"TXTD", {}, {}, nullptr}));
    setPickerShow("TestPicker", previous);
    EXPECT_FALSE(showPicker("TestPicker", {"TXSD", {}, {}, nullptr}));
}

class PickerControllerTest : public test::BackendTest {};

TEST_P(PickerControllerTest, TheChoiceIsTheRowUnderTheCursorWithACode)
{
    db().execute("insert into bm_ghs (bm, mc, ljje) values (?, ?, ?)", {"", QStringLiteral("空"), dec("1")});
    db().execute("insert into bm_ghs (bm, mc, ljje) values (?, ?, ?)", {"G01", QStringLiteral("华联"), dec("2.5")});
    db().execute("insert into bm_ghs (bm, mc, ljje) values (?, ?, ?)", {"G02", QStringLiteral("联华"), dec("3")});
    // The picker lists BM and MC. Ordered by code, the empty-code row comes first, so the cursor
    // starts on a row that choice() refuses and handBack cannot pass on.
    PickerController picker(db(), {"BM", "MC"});
    CallerTagRegistry registry;
    QStringList handed;
    registry.set("TGSXX", [&](const PickedRow& row) { handed << row.text(u"BM") + "=" + row.text(u"LJJE"); });

    EXPECT_FALSE(picker.choice());  // not open
    picker.open("BM_GHS", "select * from bm_ghs order by bm");
    EXPECT_EQ(picker.currentRow(), 0);
    EXPECT_FALSE(picker.choice());  // empty code
    EXPECT_FALSE(picker.handBack(registry, "TGSXX"));

    // 联 occurs in the names of G01 and G02 but not in the empty row's name, so only those two rows
    // stay shown.
    picker.setFilterText(QStringLiteral("联"));  // the cursor goes to the first row shown
    EXPECT_EQ(picker.list().text(picker.currentRow(), u"BM"), "G01");
    picker.setCurrentRow(picker.list().locate(u"BM", ""));  // filtered out: no row
    EXPECT_EQ(picker.currentRow(), -1);
    picker.setCurrentRow(picker.list().locate(u"BM", "G02"));
    EXPECT_TRUE(picker.handBack(registry, "TGSXX"));
    // TXSD has no callback in this registry, so the same row hands back nothing, and handed keeps
    // the single G02 entry with LJJE 3 written as "3".
    EXPECT_FALSE(picker.handBack(registry, "TXSD"));
    EXPECT_EQ(handed, QStringList{"G02=3"});

    picker.setFilterText("nothing");
    EXPECT_EQ(picker.currentRow(), -1);
    EXPECT_FALSE(picker.choice());
    // Reopening keeps the filter.
    db().execute("insert into bm_ghs (bm, mc) values (?, ?)", {"G03", "nothing here"});
    picker.open("BM_GHS", "select * from bm_ghs order by bm");
    // Only G03, whose name contains "nothing", passes the kept filter, so the model holds one row
    // and the cursor lands on it.
    EXPECT_EQ(picker.model().rowCount(), 1);
    EXPECT_EQ(picker.choice()->text(u"BM"), "G03");
}

LANXU_BACKENDS(PickerControllerTest);

}  // namespace
