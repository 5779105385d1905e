// The goods category tree.

#include "ui/category_tree.h"

#include "db/migrations.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace lanxu;

namespace {

// Each test gets a fresh database in a temporary program folder, migrated and holding three
// categories.
class CategoryTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = db::Database::openSqlite(folder_.file(QStringLiteral("data/data.db")));
        db::migrate(*db_);
        // The codes are inserted out of order (02, then 01, then 011), so the tests can see the
        // tree ordering its children by code.
        db_->execute("insert into bm_splb (bm, mc) values (?, ?)", {"02", QStringLiteral("饮料")});
        db_->execute("insert into bm_splb (bm, mc) values (?, ?)", {"01", QStringLiteral("食品")});
        db_->execute("insert into bm_splb (bm, mc) values (?, ?)", {"011", QStringLiteral("糖果")});
    }
    test::TempProgramFolder folder_;
    std::unique_ptr<db::Database> db_;
};

// The spy is connected before rebuild, so the single emission with an empty code comes from the
// root being chosen by the build itself.
TEST_F(CategoryTreeTest, TheRootHoldsEveryCategoryAndIsChosenWhenBuilt)
{
    CategoryTree tree;
    EXPECT_EQ(tree.objectName(), "TV_LB");
    QSignalSpy chosen(&tree, &CategoryTree::categoryChosen);
    tree.rebuild(*db_);

    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("商品类别"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("01.食品"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("011.糖果"));  // a child of the root, not of 01
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("02.饮料"));
    // Codes are not nested by prefix: 011 has no children and sits beside 01.
    EXPECT_EQ(root->child(1)->childCount(), 0);

    EXPECT_TRUE(tree.isRootChosen());
    // The root stands for every category and reports an empty code.
    EXPECT_EQ(tree.category(), QString());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString());
}

// The spy is attached after the first rebuild, so only the click and the later calls are counted.
TEST_F(CategoryTreeTest, ChoosingANodeNamesItsCodeAndARebuildReturnsToTheRoot)
{
    CategoryTree tree;
    tree.rebuild(*db_);
    QSignalSpy chosen(&tree, &CategoryTree::categoryChosen);

    tree.setCurrentItem(tree.topLevelItem(0)->child(1));  // as a click does
    EXPECT_EQ(tree.category(), "011");
    EXPECT_FALSE(tree.isRootChosen());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "011");

    // choose returns false for a code with no node and leaves the current choice (02) in place.
    EXPECT_TRUE(tree.choose("02"));
    EXPECT_EQ(chosen.last().at(0).toString(), "02");
    EXPECT_FALSE(tree.choose("09"));
    EXPECT_EQ(tree.category(), "02");

    db_->execute("insert into bm_splb (bm, mc) values (?, ?)", {"03", QStringLiteral("日用")});
    // A rebuild picks up the new row (four children) and goes back to the root, telling listeners
    // with an empty code.
    tree.rebuild(*db_);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 4);
    EXPECT_TRUE(tree.isRootChosen());
    EXPECT_EQ(chosen.last().at(0).toString(), QString());
}

// After the table is dropped, the rebuild throws DbError yet still leaves an empty root chosen. It
// signals the return to the root exactly once.
TEST_F(CategoryTreeTest, AnUnreadableCategoryTableLeavesTheRootChosen)
{
    CategoryTree tree;
    tree.rebuild(*db_);
    tree.choose("01");
    db_->execute("drop table bm_splb");
    QSignalSpy chosen(&tree, &CategoryTree::categoryChosen);
    EXPECT_THROW(tree.rebuild(*db_), db::DbError);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(tree.isRootChosen());
    EXPECT_EQ(chosen.count(), 1);
}

}  // namespace
