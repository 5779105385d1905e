/*
 * Tests ChooseGoods, which calls the chooser installed through setGoodsChooser and returns its
 * answer. The code argument keeps its old value unless the chooser confirms. ChooserScope puts
 * back the previous chooser when it is destroyed, so each test leaves the global setting as it
 * found it.
 */
#include "services/goods_chooser.h"

#include <gtest/gtest.h>

using namespace lanxu;

namespace {

// Installs a chooser for one test and removes it afterwards.
struct ChooserScope {
    explicit ChooserScope(GoodsChooser c) : previous(setGoodsChooser(std::move(c))) {}
    ~ChooserScope() { setGoodsChooser(std::move(previous)); }
    GoodsChooser previous;
};

TEST(ChooseGoods, WithoutAPickerNothingIsChosen)
{
    // An empty GoodsChooser means no picker: ChooseGoods returns false and leaves the code alone.
    ChooserScope none{GoodsChooser()};
    QString code = "0101";
    EXPECT_FALSE(ChooseGoods(code, "RKD"));
    EXPECT_EQ(code.toStdString(), "0101");
}

TEST(ChooseGoods, TheCodeChangesOnlyWhenThePickerConfirms)
{
    QString seenParam;
    bool confirm = false;
    ChooserScope picker{[&](QString& code, const QString& param) {
        seenParam = param;
        code = "0202";  // what the picker's current row shows, confirmed or not
        return confirm;
    }};

    QString code = "0101";
    // The picker wrote 0202 but refused, so the caller still sees 0101; the parameter reached the
    // picker anyway.
    EXPECT_FALSE(ChooseGoods(code, "XTD"));
    EXPECT_EQ(code.toStdString(), "0101");
    EXPECT_EQ(seenParam.toStdString(), "XTD");

    confirm = true;
    EXPECT_TRUE(ChooseGoods(code, "RKD"));
    EXPECT_EQ(code.toStdString(), "0202");
    EXPECT_EQ(seenParam.toStdString(), "RKD");
}

}  // namespace
