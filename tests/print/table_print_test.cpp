/*
 * Tests PrintTable, which lays a table data source out as a report and hands it to the print
 * output as a preview job, recorded here by RecordingPrintOutput. The sources are a TableData
 * built in code, an ItemModelData over a table view's visible columns and a RecordSetModelData
 * over a filtered database model. The checks cover the title on the first page only and the page
 * header, headings and numbered footer on every page. They also cover alignment, cell widths
 * measured with the system's fonts, shrinking to the page width, and column order and visibility.
 */
#include "base/decimal.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "print/page_painter.h"
#include "print/recordset_data.h"
#include "print/table_print.h"
#include "ui/shown_columns.h"
#include "support/recording_print_output.h"
#include "support/test_env.h"

#include <QFontMetricsF>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

// Codes are zero-padded to four digits and every name contains square brackets, which must print
// as they stand rather than be read as field references.
TableData goods(int rows)
{
    TableData t({"BM", "MC", "LSJ"});
    t.setCaption(0, QStringLiteral("编码"));
    t.setCaption(1, QStringLiteral("名称"));
    t.setCaption(2, QStringLiteral("零售价"));
    for (int i = 1; i <= rows; ++i)
        t.addRow({QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("商品[%1]").arg(i),
                  Decimal::fromString(u"12.5").toVariant()});
    return t;
}

const Primitive* findText(const Page& page, const QString& text)
{
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Kind::Text && p.text == text)
            return &p;
    }
    return nullptr;
}

}  // namespace

TEST(PrintTable, FooterTitleHeaderAndHeadingsOnEveryPage)
{
    test::RecordingPrintOutput out;
    const TableData data = goods(100);
    // Called with 9, 1, 2, 2 as the trailing numbers, this gives paper 9, a landscape 297 × 210
    // page and a right-aligned page header, while the title stays centred.
    PrintTable(QStringLiteral("商品资料"), QStringLiteral("日期范围:2024-03-01至2024-03-15"), QStringLiteral("合计"),
               data, 9, 1, 2, 2);

    ASSERT_EQ(out.jobs.size(), 1u);
    const test::PrintedJob& job = out.jobs[0];
    EXPECT_EQ(job.kind, test::PrintedJob::Preview);
    EXPECT_EQ(job.title, QStringLiteral("商品资料"));
    const RenderedReport& r = job.report;
    EXPECT_EQ(r.format.paper, 9);
    EXPECT_TRUE(r.format.landscape);
    EXPECT_EQ(r.format.sizeMm, QSizeF(297, 210));
    ASSERT_GE(r.pages.size(), 2u);

    int rowsPrinted = 0;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        const Page& page = r.pages[i];
        const QStringList texts = r.texts(int(i));
        // The title once, centred, whatever the title alignment asks.
        if (i == 0) {
            const Primitive* title = findText(page, QStringLiteral("商品资料"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->font, QStringLiteral("黑体"));
            EXPECT_TRUE(title->bold);
            EXPECT_TRUE(title->align & Qt::AlignHCenter);
        } else {
            EXPECT_FALSE(texts.contains(QStringLiteral("商品资料")));
        }
        const Primitive* header = findText(page, QStringLiteral("日期范围:2024-03-01至2024-03-15"));
        ASSERT_NE(header, nullptr) << "page " << i;
        EXPECT_TRUE(header->align & Qt::AlignRight);
        EXPECT_EQ(texts.count(QStringLiteral("零售价")), 1) << "page " << i;
        // On every page the footer text is followed by four spaces and that page's number.
        EXPECT_TRUE(texts.contains(QStringLiteral("合计    第%1页").arg(i + 1))) << "page " << i;
        for (const QString& t : texts)
            rowsPrinted += t.startsWith(QStringLiteral("商品["));
    }
    // Every row once; brackets in the data print as they stand.
    EXPECT_EQ(rowsPrinted, 100);
    EXPECT_TRUE(r.texts(0).contains(QStringLiteral("商品[1]")));
    // Numbers right-aligned, text left-aligned.
    const Primitive* price = findText(r.pages[0], QStringLiteral("12.5"));
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->align & Qt::AlignRight);
    EXPECT_TRUE(findText(r.pages[0], QStringLiteral("0001"))->align & Qt::AlignLeft);
}

TEST(PrintTable, FooterAndHeaderDefaults)
{
    // An empty footer leaves only the page number; header alignment 0 or 1 centres the page header
    // and 2 right-aligns it, and a footer in brackets prints as typed.
    struct Case {
        const char* header;
        int headerAlign;
        const char* footer;
        const char* footerText;
        int align;
    } cases[] = {
        {"", 0, "", "第1页", 0},
        {"页眉", 0, "合计", "合计    第1页", Qt::AlignHCenter},
        {"页眉", 1, "---2024-03-15", "---2024-03-15    第1页", Qt::AlignHCenter},
        {"页眉", 2, "[x]", "[x]    第1页", Qt::AlignRight},
    };
    const TableData data = goods(3);
    for (const Case& c : cases) {
        test::RecordingPrintOutput out;
        PrintTable(QStringLiteral("标题"), QString::fromUtf8(c.header), QString::fromUtf8(c.footer), data, 9, 0, 0,
                   c.headerAlign);
        ASSERT_EQ(out.jobs.size(), 1u);
        const RenderedReport& r = out.jobs[0].report;
        EXPECT_FALSE(r.format.landscape);
        ASSERT_EQ(r.pages.size(), 1u);
        const QStringList texts = r.texts(0);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.footerText))) << c.footerText;
        // align 0 marks the case without a header text.
        if (c.align) {
            const Primitive* h = findText(r.pages[0], QStringLiteral("页眉"));
            ASSERT_NE(h, nullptr);
            EXPECT_TRUE(h->align & c.align);
        } else {
            // No page header: the headings follow the title directly.
            EXPECT_EQ(texts.mid(0, 2), (QStringList{QStringLiteral("标题"), QStringLiteral("编码")}));
        }
    }
}

TEST(PrintTable, CellsAreWideEnoughForTheirText)
{
    // Digits, capitals and Chinese as the fonts of this system print them; the painter keeps
    // half a millimetre free on either side of a cell.
    TableData data({"TXM", "BM", "MC", "JE"});
    data.addRow({QStringLiteral("6921168509256"), QStringLiteral("ABCDEFGHKM"), QStringLiteral("康师傅Cup面ABC123"),
                 Decimal::fromString(u"-1234567.89").toVariant()});
    data.addRow({QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("面"), Decimal::fromString(u"1").toVariant()});
    test::RecordingPrintOutput out;
    PrintTable(QStringLiteral("标题"), {}, {}, data, 9, 0, 0, 0);
    ASSERT_EQ(out.jobs.size(), 1u);
    const Page& page = out.jobs[0].report.pages.at(0);
    // printFont scales the primitive's font to 100 dots per millimetre, so dividing
    // QFontMetricsF's advance by 100 gives the text width in mm.
    constexpr double DotsPerMm = 100;
    int cells = 0;
    for (const Primitive& p : page.items) {
        if (p.kind != Primitive::Kind::Text || p.rect.top() < 20)
            continue;  // the title
        if (p.text.isEmpty() || p.text.startsWith(QStringLiteral("第")))
            continue;
        ++cells;
        const double textMm = QFontMetricsF(printFont(p, DotsPerMm)).horizontalAdvance(p.text) / DotsPerMm;
        EXPECT_LE(textMm, p.rect.width() - 1.0) << p.text.toStdString();
    }
    // Four headings plus two rows of four values make 12 cells.
    EXPECT_EQ(cells, 12);
}

TEST(PrintTable, WideTableIsShrunkToThePageWidth)
{
    // 30 columns of long headings are far wider than the page; hiding column 5 and moving column 0
    // to the end leaves 29 visible columns in view order.
    QStandardItemModel model(3, 30);
    for (int c = 0; c < 30; ++c) {
        model.setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("很长的列标题第%1列").arg(c)));
        for (int r = 0; r < 3; ++r)
            model.setItem(r, c, new QStandardItem(QStringLiteral("值%1-%2").arg(r).arg(c)));
    }
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hideSection(5);
    view.horizontalHeader()->moveSection(0, 29);
    const ItemModelData data(model, shownColumns(*view.horizontalHeader()));
    EXPECT_EQ(data.fieldCount(), 29);

    test::RecordingPrintOutput out;
    PrintTable(QStringLiteral("宽表"), {}, {}, data, 9, 0, 0, 0);
    ASSERT_EQ(out.jobs.size(), 1u);
    const RenderedReport& r = out.jobs[0].report;
    double right = 0;
    double left = 1000;
    // The grid lines give the table's horizontal extent, which must stay within the printable span
    // from 10 to 200 mm and reach past 190 mm, so the table is scaled to fit that width.
    for (const Primitive& p : r.pages[0].items) {
        if (p.kind == Primitive::Kind::Line) {
            right = std::max({right, p.line.x1(), p.line.x2()});
            left = std::min({left, p.line.x1(), p.line.x2()});
        }
    }
    EXPECT_GE(left, 10.0 - 1e-9);
    EXPECT_LE(right, 200.0 + 1e-9);
    EXPECT_GT(right, 190.0);
    const QStringList texts = r.texts(0);
    // Visible columns in the view's order: the hidden one left out, the moved one last.
    EXPECT_FALSE(texts.contains(QStringLiteral("很长的列标题第5列")));
    EXPECT_EQ(texts.at(1), QStringLiteral("很长的列标题第1列"));
    EXPECT_EQ(texts.at(29), QStringLiteral("很长的列标题第0列"));
    const Primitive* cell = findText(r.pages[0], QStringLiteral("值0-1"));
    ASSERT_NE(cell, nullptr);
    // Shrinking also lowers the cells' font size below 10.5.
    EXPECT_LT(cell->fontSize, 10.5);
}

// Opens GG_DJ on the migrated schema, titles MC as 名称, filters DM on bb_x and hides DZ. The
// printout must then hold exactly the filtered rows, use the title as heading and leave the hidden
// column out.
TEST(PrintTable, GridRowsAsShownWithTitlesAndWithoutHiddenColumns)
{
    test::BackendDb backend = test::openBackend(test::Backend::SQLite);
    db::migrate(*backend.db);
    db::RecordSet rs(*backend.db);
    rs.open(QStringLiteral("GG_DJ"), QStringLiteral("SELECT DM, MC, DZ FROM GG_DJ ORDER BY DM"));
    ASSERT_GT(rs.rowCount(), 3);
    db::RecordSetModel model(&rs);
    db::ColumnFormat title;
    title.title = QStringLiteral("名称");
    model.setFormat(u"MC", title);
    model.setContainsFilter({QStringLiteral("DM")}, QStringLiteral("bb_x"));
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(rs.columnIndex(u"DZ"), true);

    const RecordSetModelData data(model, shownColumns(*view.horizontalHeader()));
    ASSERT_EQ(data.fieldCount(), 2);
    EXPECT_EQ(data.fieldName(1), QStringLiteral("MC"));
    EXPECT_EQ(data.fieldCaption(1), QStringLiteral("名称"));
    test::RecordingPrintOutput out;
    PrintTable(QStringLiteral("打印格式"), {}, {}, data, 9, 1, 0, 0);
    ASSERT_EQ(out.jobs.size(), 1u);
    const QStringList texts = out.jobs[0].report.texts(0);
    // Only the rows the filter shows ("bb_xsd", "bb_xsd_HZ", "bb_xsdmx", "bb_xtd", "bb_xtdmx").
    QStringList codes;
    for (const QString& t : texts) {
        // Codes are matched regardless of case, and their count must equal the filtered model's
        // row count, not the record set's.
        if (t.startsWith(QStringLiteral("bb_"), Qt::CaseInsensitive))
            codes << t;
    }
    EXPECT_EQ(codes.size(), model.rowCount());
    EXPECT_EQ(codes.size(), 5);
    EXPECT_TRUE(texts.contains(QStringLiteral("名称")));
    EXPECT_FALSE(texts.contains(QStringLiteral("DZ")));
    for (const QString& t : texts)
        EXPECT_FALSE(t.endsWith(QStringLiteral(".frf"))) << t.toStdString();
}
