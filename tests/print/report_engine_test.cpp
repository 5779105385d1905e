/*
 * Tests the template report pipeline from start to finish. Template text is parsed by
 * ReportTemplate::parse or load and filled from a ReportData that holds named TableData sets and a
 * variable callback. renderReport lays it out into pages of primitives, which are checked through
 * their texts, rectangles, lines and bars. Other tests cover parse and render errors, which must
 * name the template file and line, and the designer mode that draws what it cannot answer instead
 * of throwing. The rest cover value formatting by formatValue and PDF output by writePdf, with the
 * helpers below picking primitives out of one rendered page.
 */
#include "base/decimal.h"
#include "print/display_format.h"
#include "print/page_painter.h"
#include "print/report_engine.h"
#include "support/test_env.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// A4, margins 10: the page footer starts at 297 - 10 - 8 = 279 mm. Page 1 holds the title (30),
// the page header (10) and the column header (8), so rows of 6 mm start at 58: 36 rows fit;
// page 2 starts them at 28: 41 would fit.
const char* const DocumentTemplate = R"(# sales document
[page]
paper=A4
margins=10
font=宋体 size=10

[title height=30]
text x=0 y=0 w=190 h=10 text="[BM_GSXX.GSMC] 销售出库单" font=黑体 size=16 bold align=center
text x=0 y=12 w=90 h=6 text="单号：[XSD_ZB.ID]"
text x=100 y=12 w=90 h=6 text="日期：[XSD_ZB.RQ|yyyy年MM月dd日]"

[pageheader height=10]
text x=0 y=0 w=190 h=6 text="客户：[xsd_zb.khmc]" align=right

[columnheader height=8]
text x=0 y=0 w=20 h=8 text=行号 frame=all
text x=20 y=0 w=100 h=8 text=商品名称 frame=all
text x=120 y=0 w=40 h=8 text=金额 frame=all align=right

[data height=6 dataset=XSD_MX]
text x=0 y=0 w=20 h=6 text="[XSD_MX.DJXH]" frame=all
text x=20 y=0 w=100 h=6 text="[XSD_MX.SPMC]" frame=lrb
text x=120 y=0 w=40 h=6 text="[XSD_MX.JE]" format="#0.00" frame=lrb align=right

[pagefooter height=8]
text x=0 y=0 w=190 h=8 text="第[PAGE#]页/共[TOTALPAGES#]页" align=center

[summary height=20]
text x=0 y=0 w=190 h=6 text="合计：[SUM(XSD_MX.JE)|#,##0.00] 元，共 [COUNT(xsd_mx)] 行"
text x=0 y=8 w=190 h=6 text="大写：[DXJE]"
)";

// Holds the data for DocumentTemplate: one BM_GSXX row, one XSD_ZB row and lineCount detail rows,
// each worth 0.11 as a Decimal, so the expected total is exactly lineCount × 0.11 (60 rows give
// 6.60). The detail set is added as "xsd_mx" while the template asks for XSD_MX, and XSD_ZB is
// asked for as xsd_zb, so the passing tests also show that set and field names match regardless of
// letter case.
struct DocumentData {
    TableData company{{"GSMC", "DH"}, {{QStringLiteral("岚序商店"), QStringLiteral("0571-1234567")}}};
    TableData header{{"ID", "RQ", "KHMC", "ZJE"}};
    TableData lines{{"DJXH", "SPMC", "JE"}};
    // Collects every name the variable callback is asked for, so a test can prove that [DXJE] was
    // answered by the callback and not by a data set.
    QStringList askedVariables;
    ReportData data;

    explicit DocumentData(int lineCount)
    {
        header.addRow({QStringLiteral("XS2024031500001"), QDate(2024, 3, 15), QStringLiteral("张三"),
                       Decimal::fromString(u"6.60").toVariant()});
        for (int i = 1; i <= lineCount; ++i)
            lines.addRow({i, QStringLiteral("商品%1").arg(i), Decimal::fromString(u"0.11").toVariant()});
        data.addDataSet(QStringLiteral("BM_GSXX"), company);
        data.addDataSet(QStringLiteral("XSD_ZB"), header);
        data.addDataSet(QStringLiteral("xsd_mx"), lines);
        // The lambda captures this, so a DocumentData must stay where it was built while its data
        // is rendered; a copy's callback would still write into the original. Only DXJE, in any
        // letter case, gets a value, and every other name gets an invalid QVariant.
        data.setVariables([this](const QString& name) -> QVariant {
            askedVariables << name;
            if (name.compare(QStringLiteral("DXJE"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("陆元陆角");
            return {};
        });
    }
};

// Texts of the data rows' cells "行号" of a page (x 10 mm, 20 x 6 mm).
QStringList lineNumbers(const RenderedReport& r, int page)
{
    QStringList out;
    // r.pages is indexed directly, so page must be below r.pages.size(); callers assert the page
    // count first.
    for (const Primitive& p : r.pages[size_t(page)].items) {
        // x + 1 is compared with 11 so that qFuzzyCompare, which is relative, never compares near
        // zero; this picks cells whose left edge is at the 10 mm margin, and the 20 × 6 size keeps
        // only data-row 行号 cells, not the 8 mm tall heading.
        if (p.kind == Primitive::Kind::Text && qFuzzyCompare(p.rect.x() + 1, 11.0) &&
            qFuzzyCompare(p.rect.width(), 20.0) && qFuzzyCompare(p.rect.height(), 6.0))
            out << p.text;
    }
    return out;
}

// Returns the first text primitive whose text equals the string exactly, or nullptr; the pointer
// points into r and is valid only while r lives.
const Primitive* findText(const RenderedReport& r, int page, const QString& text)
{
    for (const Primitive& p : r.pages[size_t(page)].items) {
        if (p.kind == Primitive::Kind::Text && p.text == text)
            return &p;
    }
    return nullptr;
}

}  // namespace

// 60 rows with 36 fitting on page 1 leave 24 for page 2, which is where the split at 37 and the
// factor 24 in the later position and line checks come from.
TEST(ReportEngine, DocumentOverTwoPagesWithRepeatedHeadingsPageNumbersAndSum)
{
    DocumentData doc(60);
    const RenderedReport r = renderReport(ReportTemplate::parse(QString::fromUtf8(DocumentTemplate), "t.frf"), doc.data);

    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.format.paper, 9);
    EXPECT_EQ(r.format.sizeMm, QSizeF(210, 297));

    const QStringList first = r.texts(0);
    const QStringList second = r.texts(1);
    EXPECT_TRUE(first.contains(QStringLiteral("岚序商店 销售出库单")));
    EXPECT_TRUE(first.contains(QStringLiteral("单号：XS2024031500001")));
    EXPECT_TRUE(first.contains(QStringLiteral("日期：2024年03月15日")));
    // The title only on the first page; page header and column headings on both.
    EXPECT_FALSE(second.contains(QStringLiteral("岚序商店 销售出库单")));
    for (const QStringList& page : {first, second}) {
        EXPECT_EQ(page.count(QStringLiteral("客户：张三")), 1);
        EXPECT_EQ(page.count(QStringLiteral("商品名称")), 1);
    }
    // TOTALPAGES# can only be known after the whole layout, yet page 1 already shows the final
    // count of 2, so page numbers are filled in after pagination.
    EXPECT_TRUE(first.contains(QStringLiteral("第1页/共2页")));
    EXPECT_TRUE(second.contains(QStringLiteral("第2页/共2页")));

    // Rows continue on page 2 where page 1 ended, none lost, none printed twice.
    QStringList expected1, expected2;
    // (279 − 58) / 6 = 36.8, so 36 whole rows fit on page 1, and rows 37 to 60 carry over to page
    // 2.
    for (int i = 1; i <= 36; ++i)
        expected1 << QString::number(i);
    for (int i = 37; i <= 60; ++i)
        expected2 << QString::number(i);
    EXPECT_EQ(lineNumbers(r, 0), expected1);
    EXPECT_EQ(lineNumbers(r, 1), expected2);

    // No row runs into the page footer; the headings on page 2 sit under its page header.
    for (const Page& p : r.pages) {
        for (const Primitive& item : p.items) {
            if (item.kind == Primitive::Kind::Text && item.text.startsWith(QStringLiteral("商品")) &&
                item.text != QStringLiteral("商品名称")) {
                // 279 mm is the top of the page footer (297 − 10 − 8); the 1e-9 allows for
                // floating-point error in the summed row positions.
                EXPECT_LE(item.rect.bottom(), 279.0 + 1e-9) << item.text.toStdString();
            }
        }
    }
    const Primitive* heading2 = findText(r, 1, QStringLiteral("商品名称"));
    ASSERT_NE(heading2, nullptr);
    // Page 2 has no title: the 10 mm top margin plus the 10 mm page header put the heading at 20,
    // and its 8 mm height puts the first row at 28.
    EXPECT_DOUBLE_EQ(heading2->rect.top(), 20.0);
    const Primitive* row37 = findText(r, 1, QStringLiteral("商品37"));
    ASSERT_NE(row37, nullptr);
    EXPECT_DOUBLE_EQ(row37->rect.top(), 28.0);

    // Exact sum of 60 x 0.11 (a double sum would give 6.6000000000000005), summary after the rows.
    const Primitive* total = findText(r, 1, QStringLiteral("合计：6.60 元，共 60 行"));
    ASSERT_NE(total, nullptr);
    // The summary follows page 2's last row directly: 28 + 24 × 6 = 172 mm.
    EXPECT_DOUBLE_EQ(total->rect.top(), 28.0 + 24 * 6);
    EXPECT_TRUE(second.contains(QStringLiteral("大写：陆元陆角")));
    EXPECT_TRUE(doc.askedVariables.contains(QStringLiteral("DXJE")));
    // The detail amount prints through the data cell's own format #0.00.
    EXPECT_TRUE(first.contains(QStringLiteral("0.11")));

    // Frames per side: page 2 has 3 headings framed on all sides (12 lines) and 24 rows of one
    // cell framed on all sides and two framed left, right and bottom (10 lines a row).
    int lines = 0;
    // Only Line primitives are counted; the page header, page footer and summary have no frame and
    // add none, so 12 + 24 × 10 = 252 is the whole count.
    for (const Primitive& p : r.pages[1].items)
        lines += p.kind == Primitive::Kind::Line;
    EXPECT_EQ(lines, 12 + 24 * 10);
}

// With no detail rows the data band prints nothing, but the heading, the summary with a zero sum
// and count, and the footer still make exactly one page.
TEST(ReportEngine, EmptyDataSetPrintsHeadingsAndSummaryOnOnePage)
{
    DocumentData doc(0);
    const RenderedReport r = renderReport(ReportTemplate::parse(QString::fromUtf8(DocumentTemplate), "t.frf"), doc.data);
    ASSERT_EQ(r.pages.size(), 1u);
    const QStringList texts = r.texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("商品名称")));
    EXPECT_TRUE(texts.contains(QStringLiteral("合计：0.00 元，共 0 行")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第1页/共1页")));
}

// The title leaves 269 − 265 = 4 mm, which holds neither the 8 mm heading nor the 30 mm summary,
// so in both renders that content moves to page 2 and page 1 keeps only title and footer.
TEST(ReportEngine, RowsOrSummaryThatDoNotFitUnderATallTitleGoToTheNextPage)
{
    // A4, margins 10, footer 8: 269 mm between the top margin and the footer; the title takes 265.
    const QString head = QStringLiteral(R"([page]
paper=A4
margins=10
[title height=265]
text x=0 y=0 w=190 h=10 text="标题"
[pagefooter height=8]
text x=0 y=0 w=190 h=8 text="第[PAGE#]页"
[summary height=30]
text x=0 y=0 w=190 h=6 text="共 [COUNT(D)] 行"
)");
    // Added to head for the first render only, so the two renders differ only in whether a heading
    // and data band exist.
    const QString rows = QStringLiteral(R"([columnheader height=8]
text x=0 y=0 w=100 h=8 text="名称"
[data height=6 dataset=D]
text x=0 y=0 w=100 h=6 text="[D.MC]"
)");
    TableData d({"MC"}, {{QStringLiteral("甲")}, {QStringLiteral("乙")}});
    ReportData data;
    data.addDataSet(QStringLiteral("D"), d);

    const RenderedReport withRows = renderReport(ReportTemplate::parse(head + rows, QStringLiteral("t.frf")), data);
    ASSERT_EQ(withRows.pages.size(), 2u);
    // texts() lists a page's texts in drawing order, which is why whole lists can be compared
    // here.
    EXPECT_EQ(withRows.texts(0), (QStringList{QStringLiteral("标题"), QStringLiteral("第1页")}));
    EXPECT_EQ(withRows.texts(1), (QStringList{QStringLiteral("名称"), QStringLiteral("甲"), QStringLiteral("乙"),
                                              QStringLiteral("共 2 行"), QStringLiteral("第2页")}));

    // Without a data band, COUNT(D) still counts the set's two rows, and the summary alone moves
    // to page 2.
    const RenderedReport summaryOnly = renderReport(ReportTemplate::parse(head, QStringLiteral("t.frf")), data);
    ASSERT_EQ(summaryOnly.pages.size(), 2u);
    EXPECT_EQ(summaryOnly.texts(1), (QStringList{QStringLiteral("共 2 行"), QStringLiteral("第2页")}));
    const Primitive* summary = findText(summaryOnly, 1, QStringLiteral("共 2 行"));
    ASSERT_NE(summary, nullptr);
    // On a page without title or page header the summary starts at the 10 mm top margin.
    EXPECT_DOUBLE_EQ(summary->rect.top(), 10.0);
}

// Labels fill three columns across before going down a row: the 10 rows of BM_TXM give 9 labels on
// page 1 and the tenth on page 2.
TEST(ReportEngine, LabelsAcrossThenDownWithGapsAndEan13Bars)
{
    const QString text = QStringLiteral(R"([page]
width=100 height=60
margins=5,5,5,5
[data height=15 dataset=BM_TXM columns=3 colgap=2 rowgap=1]
text x=0 y=0 w=28 h=4 text="[BM_TXM.SPMC]" size=7
barcode x=1 y=4 w=26 h=11 type=ean13 value="[BM_TXM.TXM]" size=6
)");
    TableData labels({"SPMC", "TXM"});
    for (int i = 0; i < 10; ++i)
        labels.addRow({QStringLiteral("商品%1").arg(i), QStringLiteral("690123456789")});
    ReportData data;
    data.addDataSet(QStringLiteral("BM_TXM"), labels);
    const RenderedReport r = renderReport(ReportTemplate::parse(text, QStringLiteral("labels.frf")), data);

    EXPECT_EQ(r.format.paper, 0);
    EXPECT_EQ(r.format.sizeMm, QSizeF(100, 60));
    // 50 mm of height: rows at 5, 21, 37 (15 high, 1 apart); the next (at 53) would end at 68.
    ASSERT_EQ(r.pages.size(), 2u);
    // Column width (90 - 2 * 2) / 3.
    const double step = (90.0 - 4.0) / 3.0 + 2.0;
    // Top-left corners of the name texts in order: left to right across a row, then the next row
    // 16 mm lower (15 high plus the 1 mm row gap).
    const std::vector<QPointF> expected = {{5, 5},  {5 + step, 5},  {5 + 2 * step, 5}, {5, 21}, {5 + step, 21},
                                           {5 + 2 * step, 21}, {5, 37}, {5 + step, 37}, {5 + 2 * step, 37}};
    std::vector<QPointF> names;
    int barsFound = 0;
    for (const Primitive& p : r.pages[0].items) {
        if (p.kind == Primitive::Kind::Text && p.text.startsWith(QStringLiteral("商品")))
            names.push_back(p.rect.topLeft());
        if (p.kind == Primitive::Kind::Bars) {
            ++barsFound;
            // EAN-13: 95 modules, 30 bars, starting with the guard bar at the left edge.
            EXPECT_EQ(p.bars.size(), 30u);
            // The first and last bars touch the barcode rect's edges, so the code is stretched to
            // the full w=26; every bar must also lie inside the rect, give or take 1e-9.
            EXPECT_NEAR(p.bars.front().left(), p.rect.left(), 1e-9);
            EXPECT_NEAR(p.bars.back().right(), p.rect.right(), 1e-9);
            for (const QRectF& b : p.bars)
                EXPECT_TRUE(p.rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(b));
        }
    }
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_NEAR(names[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(names[i].y(), expected[i].y(), 1e-9) << i;
    }
    // One barcode per label on page 1.
    EXPECT_EQ(barsFound, 9);
    // The human-readable text carries the check digit.
    EXPECT_EQ(r.texts(0).count(QStringLiteral("6901234567892")), 9);
    // Page 2 holds only the tenth label's name and barcode text.
    EXPECT_EQ(r.texts(1), (QStringList{QStringLiteral("商品9"), QStringLiteral("6901234567892")}));
}

TEST(ReportEngine, UnanswerableItemsNameTheTemplateAndLine)
{
    TableData lines({"SPMC"}, {{QStringLiteral("a")}});
    ReportData data;
    data.addDataSet(QStringLiteral("XSD_MX"), lines);
    // This callback answers no name, so [DXJE] is unknown here, unlike with DocumentData.
    data.setVariables([](const QString&) { return QVariant(); });
    struct Case {
        const char* object;
        const char* message;
    } cases[] = {
        {"text x=0 y=0 w=10 h=5 text=\"[XSD_MX.NOPE]\"", "打印模板“d.frf”第 4 行有误：数据集“XSD_MX”没有字段“NOPE”"},
        {"text x=0 y=0 w=10 h=5 text=\"[XSD_ZB.ID]\"", "打印模板“d.frf”第 4 行有误：数据集“XSD_ZB”不存在"},
        {"text x=0 y=0 w=10 h=5 text=\"[DXJE]\"", "打印模板“d.frf”第 4 行有误：未知的变量“DXJE”"},
        {"text x=0 y=0 w=10 h=5 text=\"[SUM(XSD_MX.SPMC)]\"", "打印模板“d.frf”第 4 行有误：字段“SPMC”的值“a”不是数字，不能求和"},
        {"barcode x=0 y=0 w=30 h=10 value=\"[XSD_MX.SPMC]\"", "打印模板“d.frf”第 4 行有误：条码“a”不能按 EAN-13 编码"},
        {"picture x=0 y=0 w=30 h=10 file=nothere.png", "打印模板“d.frf”第 4 行有误：图片文件“nothere.png”不存在"},
    };
    test::TempProgramFolder folder;
    for (const Case& c : cases) {
        const QString text = QStringLiteral("[page]\npaper=A4\n[data height=6 dataset=XSD_MX]\n") + QString::fromUtf8(c.object);
        const ReportTemplate t = ReportTemplate::parse(text, QStringLiteral("d.frf"));
        // A render that returns instead of throwing counts as a failure.
        try {
            renderReport(t, data);
            ADD_FAILURE() << "no error for " << c.object;
        } catch (const TemplateError& e) {
            // Messages are compared by prefix, so the engine may add more text after the reason.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        // The designer's preview shows what it cannot answer instead of failing.
        RenderOptions design;
        design.design = true;
        EXPECT_NO_THROW(renderReport(t, data, design)) << c.object;
    }

    // A picture the preview cannot find is a framed box that names the file, not an image.
    const ReportTemplate t = ReportTemplate::parse(
        QStringLiteral("[page]\npaper=A4\n[data height=40 dataset=XSD_MX]\npicture x=5 y=2 w=30 h=10 file=nothere.png"),
        QStringLiteral("d.frf"));
    RenderOptions design;
    design.design = true;
    // The design render of the missing picture is checked for a text naming the file and exactly
    // one Rect of the picture's 30 × 10 size, with no Image primitive at all.
    const RenderedReport r = renderReport(t, data, design);
    ASSERT_FALSE(r.pages.empty());
    EXPECT_TRUE(r.texts(0).contains(QStringLiteral("nothere.png"))) << r.texts(0).join('|').toStdString();
    int frames = 0;
    for (const Primitive& p : r.pages[0].items) {
        EXPECT_NE(p.kind, Primitive::Kind::Image);
        if (p.kind == Primitive::Kind::Rect && qFuzzyCompare(p.rect.width(), 30.0) && qFuzzyCompare(p.rect.height(), 10.0))
            ++frames;
    }
    EXPECT_EQ(frames, 1);
}

TEST(TemplateParser, DamagedTextIsReportedWithFileAndLine)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[page]\npaper=A4\n[title height=10]\ntxet x=0 y=0 w=1 h=1", "第 4 行有误：未知的对象“txet”"},
        {"[title height=10]\ntext x=0 y=0 w=10 h=5 text=\"[XSD_ZB.ID\"", "第 2 行有误：“[XSD_ZB.ID”中的“[”缺少对应的“]”"},
        {"[title height=10]\ntext x=abc y=0 w=10 h=5", "第 2 行有误：“x”的值“abc”不是数字"},
        {"[title height=10]\ntext x=0 y=0 w=10 h=5 text=\"abc", "第 2 行有误：“text”的值缺少结尾的引号"},
        {"text x=0 y=0 w=10 h=5", "第 1 行有误：内容前面缺少段名"},
        {"# comment\n\n[data height=6]", "第 3 行有误：数据段缺少数据集"},
        {"[title height=10]\n[title height=5]", "第 2 行有误：段“title”重复"},
        {"[footer height=10]", "第 1 行有误：未知的段“footer”"},
        {"[title height=10]\npicture x=0 y=0 w=10 h=5 file=../secret.png", "第 2 行有误：图片文件“../secret.png”必须是程序文件夹中的相对路径"},
        {"[title height=10]\npicture x=0 y=0 w=10 h=5 file=/etc/passwd", "第 2 行有误：图片文件“/etc/passwd”必须是程序文件夹中的相对路径"},
        {"[title height=10]\ntext x=0 y=0 w=10 h=5 colour=red", "第 2 行有误：未知的设置“colour”"},
        {"[page]\npaper=A9", "第 2 行有误：未知的纸张“A9”"},
        {"[title height=10]\nbarcode x=0 y=0 w=10 h=5 type=qr value=1", "第 2 行有误：条码类型“qr”"},
        {"[title height=10]\ntext x=0 y=0 text=a", "第 2 行有误：对象缺少宽度或高度"},
        {"[title]", "第 1 行有误：段缺少高度"},
    };
    for (const Case& c : cases) {
        try {
            ReportTemplate::parse(QString::fromUtf8(c.text), QStringLiteral("坏.frf"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TemplateMissing&) {
            ADD_FAILURE() << "reported as missing: " << c.text;
        } catch (const TemplateError& e) {
            const QString expected = QStringLiteral("打印模板“坏.frf”") + QString::fromUtf8(c.message);
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        }
    }
}

// load must throw TemplateMissing, with a message that gives only the file name, for a file that
// does not exist. For a file that exists but is not template text it must throw TemplateError
// naming the file.
TEST(TemplateParser, MissingFileIsToldApartFromDamagedFile)
{
    QTemporaryDir dir;
    try {
        ReportTemplate::load(dir.filePath(QStringLiteral("无.frf")));
        ADD_FAILURE() << "no error";
    } catch (const TemplateMissing& e) {
        EXPECT_EQ(e.message(), QStringLiteral("打印模板文件“无.frf”不存在。"));
    }

    QFile binary(dir.filePath(QStringLiteral("old.frf")));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // Six bytes that are not template text; the explicit length keeps the embedded zero byte that
    // would otherwise end the literal.
    binary.write(QByteArray("FRF\0\x01\x02", 6));
    binary.close();
    try {
        ReportTemplate::load(binary.fileName());
        ADD_FAILURE() << "no error";
    } catch (const TemplateMissing&) {
        ADD_FAILURE() << "a damaged file was reported as missing";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("old.frf"))) << e.message().toStdString();
    }

    // A good file with a byte-order mark and Windows line ends reads.
    QFile good(dir.filePath(QStringLiteral("ok.frf")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte-order mark and uses CRLF line ends; inside the quoted text
    // value each doubled quote stands for one literal quote.
    good.write(QByteArray("\xEF\xBB\xBF[page]\r\norientation=landscape\r\n[title height=10]\r\ntext x=0 y=0 w=10 h=5 "
                          "text=\"a \"\"b\"\"\" bold\r\n"));
    good.close();
    const ReportTemplate t = ReportTemplate::load(good.fileName());
    EXPECT_TRUE(t.page.landscape);
    ASSERT_NE(t.band(BandKind::Title), nullptr);
    const TemplateObject& o = t.band(BandKind::Title)->objects.at(0);
    EXPECT_TRUE(o.bold);
    ASSERT_EQ(o.text.parts.size(), 1u);
    // The whole value, quotes included, comes out as one literal part with no field references.
    EXPECT_EQ(o.text.parts[0].text, QStringLiteral("a \"b\""));
}

// Ties round away from zero (2.675 → 2.68, −1.005 → −1.01, 0.5 → 1), and a negative that rounds to
// zero prints without a sign. A string that reads as a number or date is formatted as one, while
// other strings pass through. An empty format gives a plain form that drops trailing zeros and
// midnight times.
TEST(DisplayFormat, NumbersDatesAndText)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    } cases[] = {
        {Decimal::fromString(u"1234.5").toVariant(), "#,##0.00", "1,234.50"},
        {Decimal::fromString(u"1234567.891").toVariant(), "#,##0.00", "1,234,567.89"},
        {Decimal::fromString(u"2.675").toVariant(), "#0.00", "2.68"},
        {2.675, "#0.00", "2.68"},  // the double's shortest text, not its binary value
        {Decimal::fromString(u"-1.005").toVariant(), "#0.00", "-1.01"},
        {Decimal::fromString(u"-0.004").toVariant(), "#0.00", "0.00"},
        {Decimal::fromString(u"3.10").toVariant(), "#0.##", "3.1"},
        {Decimal::fromString(u"3").toVariant(), "¥#0.00元", "¥3.00元"},
        {Decimal::fromString(u"0.5").toVariant(), "0", "1"},
        {42, "000", "042"},
        {QStringLiteral("12.5"), "#0.00", "12.50"},
        {QStringLiteral("abc"), "#0.00", "abc"},
        {QDate(2024, 3, 5), "yyyy-MM-dd", "2024-03-05"},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "yyyy-MM-dd hh:mm", "2024-03-05 09:07"},
        {QStringLiteral("2024-03-05"), "yyyy年M月d日", "2024年3月5日"},
        {QVariant(), "#0.00", ""},
        {Decimal::fromString(u"12.50").toVariant(), "", "12.5"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "", "2024-03-05"},
    };
    // On failure the message shows the format and plainText of the input.
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format << " " << plainText(c.value).toStdString();
}

// Renders one A5 landscape page and writes it with writePdf. The file is checked only for the PDF
// header, a media box about 595 points wide and one page object.
TEST(PagePainter, WritesPdfWithChineseTextAndBarcode)
{
    const QString text = QStringLiteral(R"([page]
paper=A5
orientation=landscape
[title height=40]
text x=0 y=0 w=190 h=10 text="岚序商店 条码标签" font=黑体 size=18 bold align=center
text x=0 y=12 w=60 h=6 text="商品：[G.SPMC]  售价：[G.LSJ|#0.00]" frame=all
barcode x=0 y=20 w=40 h=18 type=ean13 value="[G.TXM]" size=8
line x1=0 y1=39 x2=190 y2=39 width=0.3
)");
    TableData goods({"SPMC", "LSJ", "TXM"},
                    {{QStringLiteral("农夫山泉550ml"), Decimal::fromString(u"2.5").toVariant(), QStringLiteral("6921168509256")}});
    ReportData data;
    data.addDataSet(QStringLiteral("G"), goods);
    const RenderedReport r = renderReport(ReportTemplate::parse(text, QStringLiteral("pdf.frf")), data);
    // Landscape swaps A5's sides to give 210 × 148 mm.
    EXPECT_EQ(r.format.sizeMm, QSizeF(210, 148));

    QTemporaryDir dir;
    // When LANXU_PRINT_PDF_OUT is set the PDF goes to that path so it can be kept and inspected;
    // otherwise it goes into the temporary folder, which is removed along with dir.
    const QString out = qEnvironmentVariable("LANXU_PRINT_PDF_OUT", dir.filePath(QStringLiteral("label.pdf")));
    writePdf(r, out, QStringLiteral("条码标签"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // One A5 landscape page: 595 x 420 points.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595") || pdf.contains("/MediaBox [0 0 596")) << pdf.left(2000).toStdString();
    // Counting /Type /Page followed by a newline or a space leaves /Type /Pages out of the count.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1);
}
