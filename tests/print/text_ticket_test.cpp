/*
 * Checks the text ticket path. convertTicketLine replaces bracketed placeholders with document or
 * line values, padded or cut to a width counted in GBK bytes. renderTicket runs a TicketTemplate's
 * title, data and footer lines through it and frames the GBK result. TicketTemplate::load reads
 * those sections from a file of counted keys. Every expected string comes from the values set in
 * sampleDocument.
 */
#include "print/text_ticket.h"

#include "base/gbk_codec.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lanxu::sales {
namespace {

// Builds amounts from decimal text; the strings given here are plain ASCII, so Latin-1 decoding
// keeps them intact.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Two lines: the first has a long name and the fractional quantity 2.5, the second a name that
// itself contains brackets.
TicketDocument sampleDocument()
{
    TicketDocument doc;
    doc.id = QStringLiteral("2024030500100001");
    doc.operatorCode = QStringLiteral("001");
    doc.khbm = QStringLiteral("999");
    doc.khmc = QStringLiteral("散客");
    doc.zje = D("27.5");
    doc.ss = D("30");
    doc.qk = D("0");
    doc.jf = D("27");
    doc.now = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    doc.lines = {{QStringLiteral("0101"), QStringLiteral("可口可乐零度500毫升"), D("2.5"), D("12.5"), D("31.25"),
                  QString()},
                 {QStringLiteral("0102"), QStringLiteral("[特价]奶粉"), D("1"), D("3"), D("3"),
                  QStringLiteral("赠品")}};
    return doc;
}

TEST(TextTicket, PlaceholdersArePaddedOrCutByGbkBytes)
{
    const TicketDocument doc = sampleDocument();
    const TicketLine& first = doc.lines[0];
    // Numbers are padded on the left and text on the right, and a width below the value's length
    // cuts it, so [id,4] keeps four digits. Each Chinese character takes two GBK bytes: width 10
    // keeps five characters of the first name, and width 11 adds one space.
    const struct {
        const char16_t* line;
        const char16_t* expected;
    } cases[] = {
        {u"[sl,6]", u"   2.5"},
        {u"[dj,8]", u"   12.50"},
        {u"[je,5]", u"31.25"},
        {u"[ je , 7 ]|", u"  31.25|"},
        {u"[id,16]", u"2024030500100001"},
        {u"[id,4]", u"2024"},
        {u"[spmc,10]", u"可口可乐零"},
        {u"[spmc,11]", u"可口可乐零 "},
        {u"[spbm,6]|", u"0101  |"},
        {u"[khmc]", u"散客"},
        {u"[abc,5]", u"abc"},
        {u"单号:[id] 收银:[czybm]", u"单号:2024030500100001 收银:001"},
        {u"[zje,8][ss,8][QK,6]", u"   27.50   30.00  0.00"},
        {u"[qk,6]", u"qk"},  // names are compared exactly
        {u"积分[JF]", u"积分27"},
        {u"价格[dj,8", u"价格[dj,8"},       // no closing bracket: the rest stands
        {u"a]b[sl]c", u"a]b2.5c"},          // a ']' before any '[' is text
        {u"[]", u""},
    };
    // An unknown name such as abc gives its own text without brackets or padding, and an empty
    // name gives nothing. Spaces around the name and width are ignored.
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(convertTicketLine(line, doc, &first), QString::fromUtf16(c.expected)) << line.toStdString();
    }
    // [now] follows the test machine's default locale, so it is compared with the same QLocale
    // call rather than a fixed string.
    EXPECT_EQ(convertTicketLine(QStringLiteral("[now]"), doc, &first),
              QLocale().toString(doc.now, QLocale::ShortFormat));
}

TEST(TextTicket, ValuesAreNotScannedAgain)
{
    const TicketDocument doc = sampleDocument();
    // The second line's name carries its own brackets, which stay as text.
    EXPECT_EQ(convertTicketLine(QStringLiteral("[spmc]*[sl]"), doc, &doc.lines[1]), QStringLiteral("[特价]奶粉*1"));
    TicketDocument open = doc;
    open.khmc = QStringLiteral("王[");
    // An unclosed '[' inside a value does not swallow the next placeholder; no line is passed
    // because khmc and khbm come from the document.
    EXPECT_EQ(convertTicketLine(QStringLiteral("[khmc][khbm]"), open, nullptr), QStringLiteral("王[999"));
}

TEST(TextTicket, TicketIsFramedGbkWithCrLfLinesPerSection)
{
    const TicketDocument doc = sampleDocument();
    TicketTemplate t;
    t.title = {QStringLiteral("欢迎光临"), QStringLiteral("单号[id]")};
    t.data = {QStringLiteral("[spmc]"), QStringLiteral("[sl,4][je,8]")};
    t.footer = {QStringLiteral("合计[zje,8]")};
    const QByteArray out = renderTicket(t, doc);
    // Two opening bytes, then each title line, then the data lines once per document line (four
    // here), then the footer, each ending in CR LF, then two closing bytes. Width 4 of 2.5 gives
    // one leading space; width 8 of 31.25 gives three.
    const QByteArray expected = QByteArray("\x1C\x26", 2) + toGbk(u"欢迎光临") + "\r\n" +
                                toGbk(u"单号2024030500100001") + "\r\n" + toGbk(u"可口可乐零度500毫升") + "\r\n" +
                                " 2.5   31.25\r\n" + toGbk(u"[特价]奶粉") + "\r\n" + "   1    3.00\r\n" +
                                toGbk(u"合计   27.50") + "\r\n" + QByteArray("\x1C\x2E", 2);
    EXPECT_EQ(out.toHex(' '), expected.toHex(' '));

    // No footer section: the closing bytes all the same.
    t.footer.clear();
    // The last data line ends in 3.00, so the closing bytes follow its CR LF directly.
    EXPECT_TRUE(renderTicket(t, doc).endsWith(QByteArray("00\r\n\x1C\x2E", 6)));
    // An empty template still writes the four framing bytes.
    EXPECT_EQ(renderTicket(TicketTemplate{}, doc), QByteArray("\x1C\x26\x1C\x2E", 4));
}

TEST(TextTicket, TemplateFileGivesCountedLinesAndEmptyMissingKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xpjlt.piv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Count=3 with T1 absent: the missing key becomes an empty line, so the title keeps three
    // entries in key order.
    f.write("[Title]\r\nCount=3\r\nT0=head\r\nT2=[id]\r\n[Data]\r\nCount=1\r\nD0=[spmc,8]\r\n");
    f.close();
    const TicketTemplate t = TicketTemplate::load(path);
    EXPECT_EQ(t.title, (QStringList{QStringLiteral("head"), QString(), QStringLiteral("[id]")}));
    EXPECT_EQ(t.data, QStringList{QStringLiteral("[spmc,8]")});
    EXPECT_TRUE(t.footer.isEmpty());
    // A file that does not exist gives empty sections rather than an error.
    EXPECT_TRUE(TicketTemplate::load(dir.filePath(QStringLiteral("none.piv"))).title.isEmpty());
}

TEST(TextTicket, DeliveredTemplateFitsFiftyEightMillimetrePaper)
{
    const TicketTemplate t =
        TicketTemplate::load(QStringLiteral(LANXU_SOURCE_DIR "/resources/program/PrintFormat/xpjlt.piv"));
    ASSERT_FALSE(t.title.isEmpty());
    ASSERT_FALSE(t.data.isEmpty());
    ASSERT_FALSE(t.footer.isEmpty());
    TicketDocument doc = sampleDocument();
    // A long customer name, a long item name and a six-digit amount force every field of the
    // delivered template to be fitted or cut.
    doc.khmc = QStringLiteral("一位名字很长很长的会员客户");
    doc.lines[0].spmc = QStringLiteral("一种名字非常非常长的进口商品大包装特价");
    doc.lines[0].je = Decimal::fromString(u"123456.78");
    const QByteArray out = renderTicket(t, doc);
    ASSERT_TRUE(out.startsWith("\x1C\x26"));
    ASSERT_TRUE(out.endsWith("\r\n\x1C\x2E"));
    // Drops the two opening bytes and the last four (CR LF plus the two closing bytes), then
    // splits on LF.
    const QList<QByteArray> lines = out.mid(2, out.size() - 6).split('\n');
    // Title and footer lines appear once and data lines once per document line, and the sample has
    // two lines.
    EXPECT_EQ(lines.size(), t.title.size() + 2 * t.data.size() + t.footer.size());
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Each line, without its CR, must fit in 32 GBK bytes, the width this test allows for the
        // paper.
        EXPECT_LE(line.size(), 32) << fromGbk(line).toStdString();
    }
    EXPECT_TRUE(fromGbk(out).contains(doc.id));
    EXPECT_TRUE(fromGbk(out).contains(QStringLiteral("123456.78")));
    EXPECT_TRUE(fromGbk(out).contains(QStringLiteral("27.50")));
}

}  // namespace
}  // namespace lanxu::sales
