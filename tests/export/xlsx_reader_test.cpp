// The workbook reader with files that other programs write, damaged files and hostile ones.

#include "export/xlsx_reader.h"
#include "support/memory_limit.h"
#include "support/test_env.h"
#include "support/workbook_files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>

namespace lanxu::test {
namespace {

QByteArray inlineCell(const char* ref, const char* text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QList<ZipPart> withPart(QList<ZipPart> parts, const QString& name, const QByteArray& data)
{
    parts.removeIf([&](const ZipPart& p) { return p.name == name; });
    parts.append({name, data});
    return parts;
}

QByteArray sharedStrings(const QByteArray& items)
{
    return spreadsheetXml("sst", items);
}

const QByteArray header = "<row r=\"1\">" + inlineCell("A1", "BM") + "</row>";

// The parts of a sheet with a header row and then 'rows'.
QList<ZipPart> sheet(const QByteArray& rows)
{
    return workbookParts("<sheetData>" + header + rows + "</sheetData>");
}

// A workbook the reader refuses, and what the reason says.
struct RefusedWorkbook {
    const char* name;
    QList<ZipPart> parts;
    QString expected;
};

// The reason the reader gives for refusing the file, or "accepted".
QString refusal(const QString& path)
{
    try {
        xlsx::readSheet(path, QStringLiteral("Sheet1"));
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("accepted");
}

// A part that no reader opens, of 3 MB of random bytes stored as they are: the file grows by as
// much, and what the parts read may unpack to must not.
const ZipPart padding = [] {
    QByteArray bytes(3 << 20, Qt::Uninitialized);
    QRandomGenerator(66).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return ZipPart{QStringLiteral("xl/media/image1.png"), bytes};
}();

class XlsxReaderTest : public ::testing::Test {
protected:
    // Writes the parts with plain styles, unless they are told to leave them out; with the
    // padding part when told.
    QString write(QList<ZipPart> parts, bool styles = true, bool padded = false)
    {
        if (styles)
            parts.append(plainStyles());
        if (padded)
            parts.append(padding);
        const QString path = folder.file(QStringLiteral("book%1.xlsx").arg(++count_));
        writeZip(path, parts, {padding.name});
        return path;
    }

    TempProgramFolder folder;

private:
    int count_ = 0;
};

// Each workbook is a few KB, and again with the padding; the reader refuses it before its address
// space grows by 32 MB.
TEST_F(XlsxReaderTest, HostileWorkbooksAreRefusedWithinAFewMegabytes)
{
    const RefusedWorkbook cases[] = {
        {"a column range to 2147483647",
         workbookParts("<cols><col min=\"1\" max=\"2147483647\" width=\"9\"/></cols><sheetData>" + header + "</sheetData>"),
         QStringLiteral("超出了工作表的范围")},
        {"a cell in column ZZZZZZ",
         sheet("<row r=\"2\"><c r=\"ZZZZZZ2\"><v>1</v></c></row>"),
         QStringLiteral("单元格 ZZZZZZ2 超出了工作表的范围（最多 16384 列、1048576 行）")},
        {"a column that overflows int",
         sheet("<row r=\"2\"><c r=\"ZZZZZZZZ2\"><v>1</v></c></row>"),
         QStringLiteral("单元格 ZZZZZZZZ2 超出了工作表的范围")},
        {"a cell below the last row",
         sheet("<row r=\"2\"><c r=\"A1048577\"><v>1</v></c></row>"),
         QStringLiteral("单元格 A1048577 超出了工作表的范围")},
        {"a row that overflows int",
         sheet("<row r=\"4294967298\"><c><v>1</v></c></row>"),
         QStringLiteral("第 4294967298 行超出了工作表的范围")},
        {"a sheet that unpacks to a thousand times its part",
         sheet(QByteArray(4 << 20, ' ')),
         QStringLiteral("工作簿中的 xl/worksheets/sheet1.xml 解压后超过")},
        {"shared strings that unpack to a thousand times their part",
         withPart(workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"),
                  QStringLiteral("xl/sharedStrings.xml"), sharedStrings("<si><t>" + QByteArray(4 << 20, 'a') + "</t></si>")),
         QStringLiteral("工作簿中的 xl/sharedStrings.xml 解压后超过")},
        {"200,000 empty shared strings for a sheet of one cell",
         withPart(workbookParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"),
                  QStringLiteral("xl/sharedStrings.xml"), sharedStrings(QByteArray("<si/>").repeated(200'000))),
         QStringLiteral("工作簿中的共享文字超过 ")},
    };
    for (const auto& c : cases) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(padded ? "padded" : "not padded");
            const QString path = write(c.parts, true, padded);
            ASSERT_LT(QFileInfo(path).size(), (padded ? padding.data.size() : 0) + 8 * 1024) << c.name;
            const int code = runWithMemoryLimit(32LL << 20, [&] {
                const QString reason = refusal(path);
                if (reason.contains(c.expected))
                    return 0;
                std::fprintf(stderr, "%s: %s\n", c.name, reason.toUtf8().constData());
                return 1;
            });
            EXPECT_EQ(code, 0) << c.name;
        }
    }
}

// The last column and row of a sheet are read, the next ones refused, however the file names them:
// a cell's reference, a cell after the last column without one, a row's number, a column range.
TEST_F(XlsxReaderTest, TheLastColumnAndRowAreReadAndTheNextRefused)
{
    const struct {
        const char* name;
        QByteArray rows;  // after the header row
        int row, column;  // of the cell read; 0 when the sheet is refused
    } cases[] = {
        {"column 16384 by reference", "<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>", 2, 16384},
        {"column 16385 by reference", "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>", 0, 0},
        {"column 16384 after the one before it", "<row r=\"2\"><c r=\"XFC2\"><v>0</v></c><c><v>1</v></c></row>", 2, 16384},
        {"column 16385 after the last one", "<row r=\"2\"><c r=\"XFD2\"><v>0</v></c><c><v>1</v></c></row>", 0, 0},
        {"row 1048576 by number", "<row r=\"1048576\"><c><v>1</v></c></row>", 1048576, 1},
        {"row 1048577 by number", "<row r=\"1048577\"><c><v>1</v></c></row>", 0, 0},
        {"row 1048576 by a cell's reference", "<row r=\"2\"><c r=\"B1048576\"><v>1</v></c></row>", 2, 2},
        {"row 1048577 by a cell's reference", "<row r=\"2\"><c r=\"B1048577\"><v>1</v></c></row>", 0, 0},
        {"row 1048576 after the one before it", "<row r=\"1048575\"><c><v>0</v></c></row><row><c><v>1</v></c></row>",
         1048576, 1},
        {"row 1048577 after the last one", "<row r=\"1048576\"><c><v>0</v></c></row><row><c><v>1</v></c></row>", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(sheet(c.rows));
        if (c.row == 0) {
            EXPECT_TRUE(refusal(path).contains(QStringLiteral("超出了工作表的范围（最多 16384 列、1048576 行）")))
                << refusal(path).toStdString();
            continue;
        }
        const xlsx::XlsxSheet read = xlsx::readSheet(path, QStringLiteral("Sheet1"));
        const xlsx::XlsxCell* cell = read.cell(c.row, c.column);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->value, QStringLiteral("1"));
    }
    const struct {
        const char* min;
        const char* max;
        bool read;
    } ranges[] = {{"16384", "16384", true}, {"16385", "16385", false}, {"1", "16385", false}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::string(r.min) + "-" + r.max);
        const QString path = write(workbookParts(QByteArray("<cols><col min=\"") + r.min + "\" max=\"" + r.max
                                                 + "\" width=\"9\"/></cols><sheetData>" + header + "</sheetData>"));
        if (r.read)
            EXPECT_EQ(xlsx::readSheet(path, QStringLiteral("Sheet1")).columnWidth(16384), 9);
        else
            EXPECT_TRUE(refusal(path).contains(QStringLiteral("超出了工作表的范围"))) << refusal(path).toStdString();
    }
}

// No cell holds more than 32,767 characters: a longer text, shared or inline, in one run or in
// several, is refused as it is read; one of 32,767 Chinese characters is read. The reader's
// address space may grow by 32 MB.
TEST_F(XlsxReaderTest, ACellTextLongerThanACellHoldsIsRefused)
{
    const QByteArray most = QString(xlsx::MaxCellCharacters, QChar(u'商')).toUtf8();
    const QByteArray over = QByteArray(xlsx::MaxCellCharacters + 1, 'a');
    const QByteArray half = QByteArray(xlsx::MaxCellCharacters / 2 + 1, 'a');
    const auto shared = [](const QByteArray& items) {
        return withPart(sheet("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>"), QStringLiteral("xl/sharedStrings.xml"),
                        sharedStrings(items));
    };
    const auto inlineText = [](const QByteArray& runs) {
        return sheet("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is>" + runs + "</is></c></row>");
    };
    const struct {
        const char* name;
        QList<ZipPart> parts;
        QString expected;  // empty: read
    } cases[] = {
        {"a shared string of 32,767", shared("<si><t>" + most + "</t></si>"), {}},
        {"a shared string of 32,768", shared("<si><t>" + over + "</t></si>"),
         QStringLiteral("工作簿的共享文字第 0 项超过 32767 个字符")},
        {"a shared string of two runs", shared("<si><r><t>" + half + "</t></r><r><t>" + half + "</t></r></si>"),
         QStringLiteral("工作簿的共享文字第 0 项超过 32767 个字符")},
        {"an inline string of 32,767", inlineText("<t>" + most + "</t>"), {}},
        {"an inline string of 32,768", inlineText("<t>" + over + "</t>"), QStringLiteral("单元格 B2 的文字超过 32767 个字符")},
        {"an inline string of two runs", inlineText("<r><t>" + half + "</t></r><r><t>" + half + "</t></r>"),
         QStringLiteral("单元格 B2 的文字超过 32767 个字符")},
        {"a formula's text of 32,768", sheet("<row r=\"2\"><c r=\"B2\" t=\"str\"><f>A1</f><v>" + over + "</v></c></row>"),
         QStringLiteral("单元格 B2 的内容超过 32767 个字符")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.parts);
        const int code = runWithMemoryLimit(32LL << 20, [&] {
            QString reason;
            try {
                const xlsx::XlsxSheet read = xlsx::readSheet(path, QStringLiteral("Sheet1"));
                const xlsx::XlsxCell* cell = read.cell(2, 2);
                reason = !cell ? QStringLiteral("no cell")
                               : cell->value == QString::fromUtf8(most) ? QStringLiteral("read")
                                                                       : QStringLiteral("read %1 characters").arg(cell->value.size());
            } catch (const std::runtime_error& e) {
                reason = QString::fromUtf8(e.what());
            }
            if (c.expected.isEmpty() ? reason == u"read" : reason.contains(c.expected))
                return 0;
            std::fprintf(stderr, "%s: %s\n", c.name, reason.left(300).toUtf8().constData());
            return 1;
        });
        EXPECT_EQ(code, 0);
    }
}

// A workbook of 200 KB whose shared strings hold one piece of 16 million characters (80 to 1,
// inside what a part may unpack to) is refused before the reader's address space grows by 32 MB:
// a text, a CDATA section or a comment (with '<' inside), an attribute value (with '>').
TEST_F(XlsxReaderTest, AHugeStringInASmallWorkbookIsRefusedWithoutTheMemory)
{
    // 'a' and one 'other' in 128 on average.
    const auto huge = [](char other) {
        QByteArray text(16'000'000, 'a');
        QRandomGenerator letters(73);
        for (char& c : text)
            if (letters.bounded(128) == 0)
                c = other;
        return text;
    };
    const struct {
        const char* name;
        QByteArray before;
        char other;
        QByteArray after;
    } cases[] = {
        {"a text", "<si><t>", 'b', "</t></si>"},
        {"a CDATA section", "<si><t><![CDATA[", '<', "]]></t></si>"},
        {"a comment", "<si><t>x</t></si><!--", '<', "-->"},
        {"an attribute", "<si><t a=\"", '>', "\">x</t></si>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(withPart(sheet("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"),
                                            QStringLiteral("xl/sharedStrings.xml"), sharedStrings(c.before + huge(c.other) + c.after)));
        const qint64 size = QFileInfo(path).size();
        ASSERT_LT(size, 400 * 1024);
        ASSERT_LT(16'000'000, xlsx::UnpackedFloor + xlsx::UnpackedRatio * size) << "the part unpacks beyond its allowance";
        const int code = runWithMemoryLimit(32LL << 20, [&] {
            const QString reason = refusal(path);
            if (reason.contains(QStringLiteral("多于一个单元格所能存放的")))
                return 0;
            std::fprintf(stderr, "%s: %s\n", c.name, reason.left(300).toUtf8().constData());
            return 1;
        });
        EXPECT_EQ(code, 0);
    }
}

TEST_F(XlsxReaderTest, DamagedWorkbooksAreRefusedNamingTheCell)
{
    const RefusedWorkbook cases[] = {
        {"a formula without its result", sheet("<row r=\"2\"><c r=\"B2\"><f>SUM(A1:A2)</f></c></row>"),
         QStringLiteral("单元格 B2 是公式，文件中没有保存它的计算结果")},
        {"a formula with an empty result", sheet("<row r=\"3\"><c r=\"C3\"><f>A1*2</f><v></v></c></row>"),
         QStringLiteral("单元格 C3 是公式")},
        {"a shared string that is not there",
         withPart(sheet("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c></row>"),
                  QStringLiteral("xl/sharedStrings.xml"), sharedStrings("<si><t>x</t></si>")),
         QStringLiteral("单元格 A2 引用的共享文字（第 7 项）不存在")},
        {"rows out of order",
         workbookParts("<sheetData><row r=\"3\">" + inlineCell("A3", "x") + "</row><row r=\"2\">" + inlineCell("A2", "y")
                       + "</row></sheetData>"),
         QStringLiteral("第 2 行排在第 3 行之后")},
        {"no sheet of that name", workbookParts("<sheetData>" + header + "</sheetData>", QStringLiteral("数据")),
         QStringLiteral("工作簿中没有名为“Sheet1”的工作表：请把要导入的工作表改名为“Sheet1”后再导入\n工作簿中的工作表：“数据”")},
        {"no workbook part", workbookParts("<sheetData/>").mid(2), QStringLiteral("工作簿中缺少 xl/workbook.xml")},
        {"a sheet without its part",
         withPart(workbookParts("<sheetData/>"), QStringLiteral("xl/workbook.xml"),
                  spreadsheetXml("workbook", "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId9\"/></sheets>")),
         QStringLiteral("工作簿中找不到工作表的内容")},
        {"a broken sheet", workbookParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"),
         QStringLiteral("工作簿中的 xl/worksheets/sheet1.xml 已经损坏，无法读取")},
    };
    for (const auto& c : cases) {
        const QString reason = refusal(write(c.parts));
        EXPECT_TRUE(reason.contains(c.expected)) << c.name << ": " << reason.toStdString();
        // The first line is the sentence for the operator; technical detail at most on a second.
        EXPECT_LE(reason.count(QLatin1Char('\n')), 1) << c.name;
        EXPECT_FALSE(reason.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("std::"))) << c.name;
    }
}

// What other programs write: no styles part, inline strings, cells and rows without their
// position, formulas with their results, cells at the very end of the sheet.
TEST_F(XlsxReaderTest, WorkbooksOfOtherProgramsAreRead)
{
    const QString path = write(workbookParts(
        "<cols><col min=\"1\" max=\"16384\" width=\"12.5\"/></cols><sheetData>"
        "<row>" + inlineCell("A1", "BM") + "<c t=\"inlineStr\"><is><t>MC</t></is></c><c><v>2.5</v></c></row>"
        "<row><c><f>1+1</f><v>2</v></c><c t=\"str\"><f>\"\"</f><v></v></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v></c></row>"
        "</sheetData>"),
        false);
    const xlsx::XlsxSheet sheet = xlsx::readSheet(path, QStringLiteral("SHEET1"));
    const struct {
        int row, column;
        const char* type;
        const char* value;
    } cells[] = {
        {1, 1, "inlineStr", "BM"}, {1, 2, "inlineStr", "MC"}, {1, 3, "n", "2.5"},
        {2, 1, "n", "2"},          {2, 2, "str", ""},         {1048576, 16384, "n", "9"},
    };
    for (const auto& e : cells) {
        const xlsx::XlsxCell* c = sheet.cell(e.row, e.column);
        ASSERT_TRUE(c) << e.row << "," << e.column;
        EXPECT_EQ(c->type, QLatin1String(e.type)) << e.row << "," << e.column;
        EXPECT_EQ(c->value, QString::fromUtf8(e.value)) << e.row << "," << e.column;
        EXPECT_EQ(c->numFmt, QLatin1String("General")) << e.row << "," << e.column;
    }
    EXPECT_EQ(sheet.cells.size(), 6);
    EXPECT_EQ(sheet.columnWidth(16384), 12.5);
    EXPECT_EQ(xlsx::cellName(1048576, 16384), QLatin1String("XFD1048576"));
}

}  // namespace
}  // namespace lanxu::test
