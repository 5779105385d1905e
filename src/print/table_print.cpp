/*
 * Builds a template that prints any dataset as a framed table and shows it in the print preview.
 * tableTemplate sizes each column to its widest heading or cell text. When the table is wider than
 * the page it shrinks widths, font and row height by one factor, then stacks a title, an optional
 * page header, the headings, one data band and a page-number footer. The data band reads fields
 * F0, F1, ... of the set named TableDataSetName, which PrintTable fills with a DisplayTextView of
 * the same dataset.
 */
#include "print/table_print.h"

#include "print/display_format.h"
#include "print/print_output.h"
#include "print/report_engine.h"

#include <Qt>
#include <algorithm>

namespace lanxu::print {

namespace {

// Pixel sizes of the table printer's fonts, as points.
constexpr double TitlePt = 20 * 0.75;
constexpr double BodyPt = 14 * 0.75;
constexpr double FooterPt = 13 * 0.75;
constexpr double MarginMm = 10;
constexpr double RowMm = 6;
// Millimetres per point: n ems in a p-point font are n × p × MmPerPoint mm wide.
constexpr double MmPerPoint = 25.4 / 72.0;
constexpr double CellPaddingMm = 2;

// Width of a text in ems of its font. The print fonts give Chinese one em, capitals at most 0.7
// on average and digits and other Latin characters 0.56; a little more is counted, so that
// a cell does not cut its text.
double textEms(const QString& s)
{
    double w = 0;
    for (QChar c : s) {
        // Code points from U+1100 up count as wide. Example: "单号A1" counts 1.03 + 1.03 + 0.75 +
        // 0.6 = 3.41 ems.
        if (c.unicode() >= 0x1100)
            w += 1.03;
        else if (c >= u'A' && c <= u'Z')
            w += 0.75;
        else
            w += 0.6;
    }
    return w;
}

// Doubles every "[" of a literal that is later parsed together with the "[PAGE#]" placeholder, so
// "A[1]" becomes "A[[1]"; the placeholder itself stays single.
QString escaped(const QString& literal)
{
    QString s = literal;
    return s.replace(QStringLiteral("["), QStringLiteral("[["));
}

TemplateObject textObject(const QRectF& rect, const Expression& text, const QString& font, double size,
                          int align)
{
    TemplateObject o;
    o.kind = TemplateObject::Kind::Text;
    o.rect = rect;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.align = align;
    return o;
}

// The first non-null value among the first 50 rows decides; an empty or all-null column counts as
// text and is left-aligned.
bool numericColumn(const DataSet& data, int field)
{
    const int rows = std::min(data.rowCount(), 50);
    for (int r = 0; r < rows; ++r) {
        const QVariant v = data.value(r, field);
        if (v.isValid() && !v.isNull())
            return isNumber(v);
    }
    return false;
}

}  // namespace

ReportTemplate tableTemplate(const DataSet& data, const TableLayout& layout)
{
    ReportTemplate t;
    t.bands.reserve(6);  // the band references below stay valid
    t.page.paper = layout.paper;
    const QSizeF paper = paperSizeMm(layout.paper);
    // An unknown paper code falls back to paper 9, and the code is set to 9 as well, so size and
    // code agree.
    t.page.sizeMm = paper.isEmpty() ? paperSizeMm(9) : paper;
    if (paper.isEmpty())
        t.page.paper = 9;
    t.page.landscape = layout.landscape;
    t.page.marginsMm = QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm);
    t.page.font = QStringLiteral("宋体");
    t.page.fontSize = BodyPt;
    const double width = t.page.orientedSize().width() - 2 * MarginMm;

    // Columns sized to the widest text of their heading and cells.
    const int fields = data.fieldCount();
    std::vector<double> widths;
    double total = 0;
    for (int f = 0; f < fields; ++f) {
        double ems = textEms(data.fieldCaption(f));
        for (int r = 0; r < data.rowCount(); ++r)
            ems = std::max(ems, textEms(data.displayText(r, f)));
        ems = std::clamp(ems, 2.0, 20.0);
        // Example: 4 ems at 10.5 pt give about 14.82 mm, plus 2 mm padding, 16.82 mm.
        widths.push_back(ems * BodyPt * MmPerPoint + CellPaddingMm);
        total += widths.back();
    }
    // Example: 380 mm of columns on a 277 mm width give scale 0.729, font 7.65 pt and rows 4.37
    // mm. At scale 0.3 the font stops at 5 pt, and the rows follow the font to 2.86 mm and then
    // rise to the 3.5 mm floor.
    const double scale = total > width ? width / total : 1.0;
    const double bodyPt = std::max(5.0, BodyPt * scale);
    const double rowMm = std::max(3.5, RowMm * std::max(scale, bodyPt / BodyPt));
    const double tableWidth = total * scale;
    // A shrunk table fills the width exactly, so x0 is then 0.
    const double x0 = (width - tableWidth) / 2;

    Band& title = t.addBand(BandKind::Title, 12);
    TemplateObject titleText = textObject(QRectF(0, 0, width, 12), Expression::literal(layout.title),
                                          QStringLiteral("黑体"), TitlePt, Qt::AlignCenter);
    titleText.bold = true;
    title.objects.push_back(titleText);

    if (!layout.header.isEmpty()) {
        Band& header = t.addBand(BandKind::PageHeader, 7);
        const int align = (layout.headerAlign == 0 || layout.headerAlign == 1) ? Qt::AlignHCenter : Qt::AlignRight;
        header.objects.push_back(textObject(QRectF(0, 0, width, 7), Expression::literal(layout.header),
                                            QStringLiteral("宋体"), BodyPt, align | Qt::AlignVCenter));
    }

    Band& headings = t.addBand(BandKind::ColumnHeader, rowMm);
    Band& body = t.addBand(BandKind::Data, rowMm);
    body.dataset = QString::fromLatin1(TableDataSetName);
    double x = x0;
    for (int f = 0; f < fields; ++f) {
        const double w = widths[size_t(f)] * scale;
        TemplateObject h = textObject(QRectF(x, 0, w, rowMm), Expression::literal(data.fieldCaption(f)),
                                      QStringLiteral("宋体"), bodyPt, Qt::AlignCenter);
        h.frames = FrameAll;
        headings.objects.push_back(h);

        ExprPart cell;
        cell.kind = ExprPart::Kind::Field;
        cell.dataset = body.dataset;
        // Matches the name DisplayTextView gives field f; the first column reads "[TABLE.F0]".
        cell.field = QStringLiteral("F%1").arg(f);
        cell.text = QStringLiteral("[%1.%2]").arg(cell.dataset, cell.field);
        Expression e;
        e.parts.push_back(cell);
        // Judged on the source values, not on the view's display text.
        const int align = (numericColumn(data, f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        TemplateObject c = textObject(QRectF(x, 0, w, rowMm), e, QStringLiteral("宋体"), bodyPt, align);
        c.frames = FrameAll;
        body.objects.push_back(c);
        x += w;
    }

    Band& footer = t.addBand(BandKind::PageFooter, 7);
    // Example: footer "合计[A]" gives "合计[[A]    第[PAGE#]页".
    const QString footerText =
        (layout.footer.isEmpty() ? QString() : escaped(layout.footer) + QStringLiteral("    ")) +
        QStringLiteral("第[PAGE#]页");
    footer.objects.push_back(textObject(QRectF(0, 0, width, 7), Expression::parse(footerText),
                                        QStringLiteral("Arial"), FooterPt, Qt::AlignCenter));
    return t;
}

void PrintTable(const QString& title, const QString& header, const QString& footer, const DataSet& dataSet,
                int pageSize, int landscape, int /*titleAlign*/, int headerAlign, QWidget* parent)
{
    TableLayout layout;
    layout.title = title;
    layout.header = header;
    layout.headerAlign = headerAlign;
    layout.footer = footer;
    layout.paper = pageSize;
    layout.landscape = landscape != 0;
    const DisplayTextView view(dataSet);
    ReportData data;
    data.addDataSet(QString::fromLatin1(TableDataSetName), view);
    // Measured on the original dataset and rendered from the view, which holds a reference to
    // dataSet and lives until the preview returns.
    const RenderedReport pages = renderReport(tableTemplate(dataSet, layout), data);
    printOutput().preview(pages, title, parent);
}

}  // namespace lanxu::print
