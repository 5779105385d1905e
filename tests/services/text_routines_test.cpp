/*
 * Tests the text helpers. IsPlainDecimal and IsNumericText are checked against a table of strings,
 * and PadToWidth is checked for measuring width in GBK bytes. Pinyin initials come from a built-in
 * table by GBK code for GB2312 level-one characters; all other characters go through a lookup the
 * caller passes.
 */
#include "services/pinyin.h"
#include "services/text_routines.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

using namespace lanxu;

namespace {

TEST(TextRoutines, IsPlainDecimalAndIsNumericText)
{
    const struct {
        const char16_t* text;
        bool plain;
        bool numeric;
    } cases[] = {
        {u"", false, false},      {u"12.5", true, true},   {u"007", true, true},
        {u"100.5", true, true},   {u"200.00", true, true}, {u"00.5", true, true},
        {u"5.", true, true},      {u".5", true, true},     {u"1.2.3", false, true},
        {u"..", false, true},     {u"+5", false, false},   {u"-1", false, false},
        {u"1e3", false, false},   {u" 1", false, false},   {u"１２", false, false},  // full-width digits
        {u"12a", false, false},
    };
    // IsNumericText accepts any run of ASCII digits and dots, such as "1.2.3" and "..".
    // IsPlainDecimal also needs at most one dot and a digit, so "5." and ".5" pass but ".." does
    // not. The empty string, signs, exponents, spaces and full-width digits fail both.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IsPlainDecimal(text), c.plain) << text.toStdString();
        EXPECT_EQ(IsNumericText(text), c.numeric) << text.toStdString();
    }
}

TEST(TextRoutines, PadToWidthCountsGbkBytes)
{
    const struct {
        const char16_t* text;
        int width;
        const char16_t* align;
        const char16_t* expected;
    } cases[] = {
        {u"ab", 4, u"L", u"ab  "},
        {u"abcdef", 4, u"R", u"cdef"},
        {u"abcdef", 4, u"L", u"abcd"},
        {u"ab", 4, u"R", u"  ab"},
        {u"ab", 4, u"l", u"  ab"},  // only "L" aligns left
        {u"ab", 0, u"L", u"ab"},
        {u"ab", -2, u"L", u""},
        {u"可乐", 6, u"L", u"可乐  "},
        {u"可乐", 6, u"C", u"  可乐"},
        {u"可口可乐", 4, u"L", u"可口"},
        {u"可口可乐", 4, u"R", u"可乐"},
        // A cut through a Chinese character leaves a blank in its place.
        {u"可口可乐", 5, u"L", u"可口 "},
        {u"可口可乐", 5, u"R", u" 可乐"},
        {u"a可乐", 4, u"L", u"a可 "},
        {u"可乐b", 4, u"R", u" 乐b"},
    };
    // Each Chinese character counts 2. With "可口可乐" at width 5 and "L", 可口 fills 4 bytes and a
    // blank fills the fifth. Any other alignment keeps the end and pads on the left. Width 0
    // returns the text unchanged, and a negative width returns it empty.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PadToWidth(text, c.width, QString::fromUtf16(c.align)), QString::fromUtf16(c.expected))
            << text.toStdString() << " " << c.width;
    }
}

TEST(Pinyin, LevelOneCharactersUseTheTableOnly)
{
    QStringList asked;
    const PinyinLookup lookup = [&](const QString& ch) {
        asked << ch;
        return QStringLiteral("?");
    };
    // ASCII letters, digits and spaces pass through unchanged, and each level-one character gives
    // a capital initial without calling the lookup.
    EXPECT_EQ(PinyinInitials(QStringLiteral("可口可乐 500ml"), lookup), QStringLiteral("KKKL 500ml"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("蓝序超市Mart"), lookup), QStringLiteral("LXCSMart"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(',').toStdString();

    // Both ends of the table and the edges of the gap between X and Y.
    const struct {
        int code;
        char initial;
    } edges[] = {{45217, 'A'}, {45252, 'A'}, {45253, 'B'}, {53640, 'X'}, {53689, 'Y'}, {55289, 'Z'}};
    // Each code is split into its high and low byte; 45217 gives 0xB0 and 0xA1. The pairs
    // 45252/45253 and 53640/53689 are the last and first codes on each side of a boundary.
    for (const auto& e : edges) {
        const auto got = PinyinInitial(static_cast<unsigned char>(e.code >> 8),
                                       static_cast<unsigned char>(e.code & 0xFF), lookup);
        ASSERT_TRUE(got) << e.code;
        EXPECT_EQ(*got, QLatin1Char(e.initial)) << e.code;
    }
    EXPECT_TRUE(asked.isEmpty());
}

TEST(Pinyin, OtherCharactersGoThroughTheLookup)
{
    // 迅 is code 53688 (the gap between X and Y), 亍 a GB2312 level-2 character, 齄 level-2
    // without a pinyin row; 😀 is not GBK at all.
    const QMap<QString, QString> table = {{QStringLiteral("迅"), QStringLiteral("xun")},
                                          {QStringLiteral("亍"), QStringLiteral("Chu")},
                                          {QStringLiteral("齄"), QString()}};
    QStringList asked;
    const PinyinLookup lookup = [&](const QString& ch) {
        asked << ch;
        return table.value(ch);
    };
    // The first letter of the lookup result is kept in its own case ("xun" gives x, "Chu" gives
    // C). An empty result gives nothing. Non-GBK 😀 and level-one 可 never reach the lookup.
    EXPECT_EQ(PinyinInitials(QStringLiteral("迅亍齄😀可a"), lookup), QStringLiteral("xCKa"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("迅"), QStringLiteral("亍"), QStringLiteral("齄")}));

    // 0xD1 × 256 + 0x89 = 53641, the first code of the gap. Its character is looked up, and the
    // empty answer gives no initial.
    const auto gapStart = PinyinInitial(0xD1, 0x89, lookup);  // 53641
    EXPECT_EQ(asked.last(), QStringLiteral("褖"));
    EXPECT_FALSE(gapStart);

    // Without a lookup those characters have no initial.
    EXPECT_EQ(PinyinInitials(QStringLiteral("迅亍可")), QStringLiteral("K"));
}

}  // namespace
