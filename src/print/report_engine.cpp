/*
 * Lays a parsed ReportTemplate out as pages of drawing primitives. Renderer moves one cursor, y_,
 * down the current page. run sets the printable area; newPage places the title (first page only)
 * and the page header; layoutData places the column header and one data band per row; the summary
 * comes next; finishPage places the footer at a fixed height. evaluate produces the text,
 * resolving fields, variables, sums and counts against ReportData. The page total is known only at
 * the end, so a marker character is written first and replaced once the last page is laid out.
 */
#include "print/report_engine.h"

#include "base/decimal.h"
#include "print/barcode.h"
#include "print/display_format.h"
#include "base/program_folder.h"

#include <QFileInfo>
#include <Qt>

namespace lanxu::print {

namespace {

// Stands for the page count until all pages are laid out.
constexpr char16_t TotalPagesMarker = 0xE000;
// Tolerance for the fit tests, so a band that exactly fills the remaining space is not pushed to
// the next page by rounding.
constexpr double Epsilon = 1e-6;
// A point is 1/72 inch, so 25.4/72 ≈ 0.353 mm. It sizes the human-readable strip under a barcode.
constexpr double MmPerPoint = 25.4 / 72.0;

class Renderer {
public:
    // Holds references to the template and the data, so both must outlive run().
    Renderer(const ReportTemplate& t, const ReportData& data, const RenderOptions& options)
        : t_(t), data_(data), opt_(options)
    {
    }

    RenderedReport run()
    {
        // A landscape page swaps width and height before the margins are taken off.
        const QSizeF size = t_.page.orientedSize();
        out_.format.paper = t_.page.paper;
        out_.format.sizeMm = size;
        out_.format.landscape = t_.page.landscape;
        const QMarginsF& m = t_.page.marginsMm;
        left_ = m.left();
        top_ = m.top();
        // Example: A4 portrait 210×297 with 10 mm margins and an 8 mm footer gives a width of 190
        // and a footerTop of 297−10−8 = 279, leaving body space from 10 to 279.
        width_ = size.width() - m.left() - m.right();
        footer_ = t_.band(BandKind::PageFooter);
        footerTop_ = size.height() - m.bottom() - (footer_ ? footer_->height : 0);
        // Rejected up front, because no band could ever fit on such a page.
        if (width_ <= 0 || footerTop_ <= top_)
            throw TemplateError(QStringLiteral("%1的页边距或页脚太大，页面上没有可打印的地方。")
                                    .arg(templateLabel(t_.fileName)));

        // The first page is opened before the data so the title and page header come first. The
        // summary follows the last data row and may start a page of its own.
        newPage();
        layoutData();
        if (const Band* summary = t_.band(BandKind::Summary)) {
            ensureSpace(summary->height, *summary);
            placeBand(*summary, left_, y_);
            y_ += summary->height;
        }
        // The last page gets its footer here; every earlier page got its footer when newPage
        // opened the next one.
        finishPage();

        // Each Text primitive gets the final count in place of the marker, e.g. "3" for a
        // three-page report, on every page including the first.
        const QString total = QString::number(out_.pages.size());
        for (Page& p : out_.pages) {
            for (Primitive& item : p.items) {
                if (item.kind == Primitive::Kind::Text)
                    item.text.replace(QChar(TotalPagesMarker), total);
            }
        }
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(int line, const QString& what) const { throwTemplateError(t_.fileName, line, what); }

    // Closes the previous page with its footer, then resets the cursor and the per-page flags.
    void newPage()
    {
        if (!out_.pages.empty())
            finishPage();
        out_.pages.emplace_back();
        ++pageNo_;
        y_ = top_;
        bodyOnPage_ = false;
        columnHeaderOnPage_ = false;
        // The title appears only on page 1, above the page header.
        if (pageNo_ == 1) {
            if (const Band* title = t_.band(BandKind::Title)) {
                checkFitsEmptyPage(title->height, *title);
                placeBand(*title, left_, y_);
                y_ += title->height;
                // What does not fit under the title goes to the next page.
                bodyOnPage_ = true;
            }
        }
        if (const Band* header = t_.band(BandKind::PageHeader)) {
            checkFitsEmptyPage(header->height, *header);
            placeBand(*header, left_, y_);
            y_ += header->height;
        }
    }

    void finishPage()
    {
        if (footer_)
            placeBand(*footer_, left_, footerTop_);
    }

    // Used for bands placed on a page that was just opened: if a band does not fit there, no page
    // break could help.
    void checkFitsEmptyPage(double height, const Band& band) const
    {
        if (y_ + height > footerTop_ + Epsilon)
            fail(band.line, QStringLiteral("段的高度超过了页面上可打印的高度"));
    }

    // Starts a new page when 'height' does not fit below the current position.
    void ensureSpace(double height, const Band& band)
    {
        // If bodyOnPage_ is false, the page holds only headers, so a new page would give no more
        // room and the band is simply too tall.
        if (y_ + height <= footerTop_ + Epsilon)
            return;
        if (!bodyOnPage_)
            fail(band.line, QStringLiteral("段的高度超过了页面上可打印的高度"));
        // After the break the band must fit on the fresh page, or it can never fit.
        newPage();
        if (y_ + height > footerTop_ + Epsilon)
            fail(band.line, QStringLiteral("段的高度超过了页面上可打印的高度"));
    }

    // Marks the page as holding body content, so a following band may break to a new page instead
    // of failing.
    void placeColumnHeader(const Band& header)
    {
        placeBand(header, left_, y_);
        y_ += header.height;
        columnHeaderOnPage_ = true;
        bodyOnPage_ = true;
    }

    void layoutData()
    {
        const Band* columnHeader = t_.band(BandKind::ColumnHeader);
        const Band* band = t_.band(BandKind::Data);
        // Without a data band, only the column header is placed, once.
        if (!band) {
            if (columnHeader) {
                ensureSpace(columnHeader->height, *columnHeader);
                placeColumnHeader(*columnHeader);
            }
            return;
        }
        // The band names its dataset. In design mode a missing dataset still lays out designRows
        // sample rows.
        dataSet_ = data_.dataSet(band->dataset);
        int rows = 0;
        if (dataSet_)
            rows = dataSet_->rowCount();
        else if (opt_.design)
            rows = opt_.designRows;
        else
            fail(band->line, QStringLiteral("数据集“%1”不存在").arg(band->dataset));
        dataBand_ = band;

        // A columns value of 0 counts as 1. Column width example: width 190, 3 columns and a gap
        // of 2 give (190−2×2)/3 = 62 mm each.
        const int columns = std::max(1, band->columns);
        const double columnWidth = band->columnWidth > 0
                                       ? band->columnWidth
                                       : (width_ - (columns - 1) * band->columnGap) / columns;
        int column = 0;
        int rowsOnPage = 0;
        int pageOfRows = pageNo_;
        double rowTop = y_;
        // A new line of labels starts at column 0, and the later columns of the same line reuse
        // its rowTop. rowsOnPage resets when another band broke the page, so no row gap is added
        // at the top of a page.
        for (int r = 0; r < rows; ++r) {
            if (column == 0) {
                if (pageOfRows != pageNo_) {
                    rowsOnPage = 0;
                    pageOfRows = pageNo_;
                }
                double gap = rowsOnPage > 0 ? band->rowGap : 0;
                const double headerHeight = (columnHeader && !columnHeaderOnPage_) ? columnHeader->height : 0;
                // A line of labels needs its gap, the column header if this page has none yet, and
                // the band height. If that overflows while the page holds only headers, no page
                // could take the band.
                if (y_ + gap + headerHeight + band->height > footerTop_ + Epsilon) {
                    if (!bodyOnPage_ && y_ + headerHeight + band->height > footerTop_ + Epsilon)
                        fail(band->line, QStringLiteral("段的高度超过了页面上可打印的高度"));
                    // On the new page the gap is dropped and the column header counts in full,
                    // because newPage cleared columnHeaderOnPage_.
                    newPage();
                    rowsOnPage = 0;
                    pageOfRows = pageNo_;
                    gap = 0;
                    const double h = columnHeader ? columnHeader->height : 0;
                    if (y_ + h + band->height > footerTop_ + Epsilon)
                        fail(band->line, QStringLiteral("段的高度超过了页面上可打印的高度"));
                }
                if (columnHeader && !columnHeaderOnPage_)
                    placeColumnHeader(*columnHeader);
                rowTop = y_ + gap;
                y_ = rowTop + band->height;
                ++rowsOnPage;
                bodyOnPage_ = true;
            }
            // row_ tells evaluate which row the fields of this dataset read while the band is
            // placed.
            row_ = r;
            // Example: a column width of 62 and a gap of 2 put the columns at left_, left_+64 and
            // left_+128.
            placeBand(*band, left_ + column * (columnWidth + band->columnGap), rowTop);
            if (++column == columns)
                column = 0;
        }
        // Cleared so that later placeBand calls are not taken for the data band.
        row_ = -1;
        dataBand_ = nullptr;
        // An empty dataset still shows the column header once.
        if (rows == 0 && columnHeader) {
            ensureSpace(columnHeader->height, *columnHeader);
            placeColumnHeader(*columnHeader);
        }
    }

    void placeBand(const Band& band, double x, double y)
    {
        // Only placements of the data band itself read row_; every other band reads the first row.
        const bool inData = &band == dataBand_;
        inDataBand_ = inData;
        for (const TemplateObject& o : band.objects)
            placeObject(o, QPointF(x, y));
        inDataBand_ = false;
    }

    Page& page() { return out_.pages.back(); }

    QString font(const TemplateObject& o) const { return o.font.isEmpty() ? t_.page.font : o.font; }
    double fontSize(const TemplateObject& o, double fallback) const
    {
        return o.fontSize > 0 ? o.fontSize : fallback;
    }

    void placeObject(const TemplateObject& o, QPointF origin)
    {
        using K = TemplateObject::Kind;
        // Object coordinates are relative to the band, so translating them by the band origin
        // gives page millimetres.
        const QRectF box = o.rect.translated(origin);
        switch (o.kind) {
        case K::Text: {
            Primitive p;
            p.kind = Primitive::Kind::Text;
            p.rect = box;
            // The object's own format is the default for items that carry no |FORMAT.
            p.text = evaluate(o.text, o.format, o.line);
            p.font = font(o);
            p.fontSize = fontSize(o, t_.page.fontSize);
            p.bold = o.bold;
            p.italic = o.italic;
            p.align = o.align;
            p.wrap = o.wrap;
            page().items.push_back(p);
            addFrames(o, box);
            break;
        }
        case K::Line: {
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.line = o.segment.translated(origin);
            p.penWidth = o.penWidth;
            page().items.push_back(p);
            break;
        }
        case K::Rect: {
            Primitive p;
            p.kind = Primitive::Kind::Rect;
            p.rect = box;
            p.penWidth = o.penWidth;
            p.fill = o.fill;
            page().items.push_back(p);
            break;
        }
        case K::Picture: {
            // The path is resolved against the program folder; the parser only accepts relative
            // names without "..".
            const QString path = programPath(o.file);
            if (!QFileInfo(path).isFile()) {
                if (opt_.design) {
                    placeDesignPlaceholder(box, o.file);
                    break;
                }
                fail(o.line, QStringLiteral("图片文件“%1”不存在").arg(o.file));
            }
            Primitive p;
            p.kind = Primitive::Kind::Image;
            p.rect = box;
            p.imageFile = QFileInfo(path).absoluteFilePath();
            page().items.push_back(p);
            break;
        }
        case K::Barcode:
            placeBarcode(o, box);
            break;
        }
    }

    void addFrames(const TemplateObject& o, const QRectF& box)
    {
        // frames is a bit set, and each set side adds one Line primitive drawn with frameWidth.
        if (!o.frames)
            return;
        auto line = [&](QPointF a, QPointF b) {
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.line = QLineF(a, b);
            p.penWidth = o.frameWidth;
            page().items.push_back(p);
        };
        if (o.frames & FrameTop)
            line(box.topLeft(), box.topRight());
        if (o.frames & FrameBottom)
            line(box.bottomLeft(), box.bottomRight());
        if (o.frames & FrameLeft)
            line(box.topLeft(), box.bottomLeft());
        if (o.frames & FrameRight)
            line(box.topRight(), box.bottomRight());
    }

    void placeDesignPlaceholder(const QRectF& box, const QString& text)
    {
        Primitive r;
        r.kind = Primitive::Kind::Rect;
        r.rect = box;
        r.penWidth = 0.1;
        page().items.push_back(r);
        Primitive p;
        p.kind = Primitive::Kind::Text;
        p.rect = box;
        p.text = text;
        p.font = t_.page.font;
        p.fontSize = 7;
        p.align = Qt::AlignCenter;
        p.wrap = true;
        page().items.push_back(p);
    }

    void placeBarcode(const TemplateObject& o, const QRectF& box)
    {
        // An empty value draws nothing at all, not even the placeholder.
        const QString value = evaluate(o.value, {}, o.line).trimmed();
        if (value.isEmpty())
            return;
        BarcodeBars bars;
        // An encoding failure becomes a template error at the object's line, or a placeholder in
        // design mode.
        try {
            bars = encodeBarcode(o.barcode, value);
        } catch (const std::invalid_argument& e) {
            if (opt_.design) {
                placeDesignPlaceholder(box, value);
                return;
            }
            fail(o.line, QString::fromUtf8(e.what()));
        }
        const double size = fontSize(o, 8);
        // Text strip example: 8 pt gives 8×0.353×1.25 ≈ 3.53 mm. The strip is capped at 40% of the
        // box height, so a 15 mm box keeps about 11.5 mm for the bars.
        double textHeight = o.humanReadable ? size * MmPerPoint * 1.25 : 0;
        textHeight = std::min(textHeight, box.height() * 0.4);
        const double barHeight = box.height() - textHeight;
        // Bar positions come in module units, and one module is the box width divided by the
        // code's module count, so the code stretches to fill w.
        const double module = box.width() / bars.modules;

        Primitive p;
        p.kind = Primitive::Kind::Bars;
        p.rect = QRectF(box.left(), box.top(), box.width(), barHeight);
        for (const QRectF& b : bars.bars)
            p.bars.emplace_back(box.left() + b.x() * module, box.top(), b.width() * module, barHeight);
        page().items.push_back(p);
        if (o.humanReadable) {
            Primitive t;
            t.kind = Primitive::Kind::Text;
            t.rect = QRectF(box.left(), box.top() + barHeight, box.width(), textHeight);
            t.text = bars.text;
            t.font = font(o);
            t.fontSize = size;
            t.align = Qt::AlignHCenter | Qt::AlignTop;
            page().items.push_back(t);
        }
    }

    // In design mode a missing dataset returns null, and the caller prints the item's source text
    // instead.
    const DataSet* dataSetFor(const ExprPart& part, int line) const
    {
        const DataSet* ds = data_.dataSet(part.dataset);
        if (!ds && !opt_.design)
            fail(line, QStringLiteral("数据集“%1”不存在").arg(part.dataset));
        return ds;
    }

    // In design mode an unknown field returns −1, and the caller prints the item's source text
    // instead.
    int fieldOf(const DataSet& ds, const ExprPart& part, int line) const
    {
        const int f = ds.fieldIndex(part.field);
        if (f < 0 && !opt_.design)
            fail(line, QStringLiteral("数据集“%1”没有字段“%2”").arg(part.dataset, part.field));
        return f;
    }

    QString evaluate(const Expression& e, const QString& defaultFormat, int line) const
    {
        QString out;
        for (const ExprPart& part : e.parts) {
            const QString format = part.format.isEmpty() ? defaultFormat : part.format;
            switch (part.kind) {
            case ExprPart::Kind::Literal:
                out += part.text;
                break;
            case ExprPart::Kind::Page:
                out += QString::number(pageNo_);
                break;
            case ExprPart::Kind::TotalPages:
                out += QChar(TotalPagesMarker);
                break;
            case ExprPart::Kind::Field: {
                const DataSet* ds = dataSetFor(part, line);
                if (!ds) {
                    out += part.text;
                    break;
                }
                const int f = fieldOf(*ds, part, line);
                if (f < 0) {
                    out += part.text;
                    break;
                }
                // Inside the data band, a field of the band's own dataset reads the current row;
                // anywhere else, or for another dataset, it reads row 0. A row out of range, as in
                // an empty dataset, adds nothing.
                const int row = (inDataBand_ && ds == dataSet_) ? row_ : 0;
                if (row >= 0 && row < ds->rowCount())
                    out += formatValue(ds->value(row, f), format);
                break;
            }
            case ExprPart::Kind::Variable: {
                const QVariant v = data_.variable(part.name);
                // An invalid QVariant means the window does not answer this name.
                if (!v.isValid()) {
                    if (!opt_.design)
                        fail(line, QStringLiteral("未知的变量“%1”").arg(part.name));
                    out += part.text;
                    break;
                }
                out += formatValue(v, format);
                break;
            }
            case ExprPart::Kind::Sum: {
                const DataSet* ds = dataSetFor(part, line);
                const int f = ds ? fieldOf(*ds, part, line) : -1;
                if (!ds || f < 0) {
                    out += part.text;
                    break;
                }
                // The sum is kept as a Decimal. In design mode a non-numeric value is skipped;
                // otherwise it stops the render, naming the field and the value.
                Decimal sum;
                for (int r = 0; r < ds->rowCount(); ++r) {
                    try {
                        sum += Decimal::fromVariant(ds->value(r, f));
                    } catch (const std::exception&) {
                        if (opt_.design)
                            continue;
                        fail(line, QStringLiteral("字段“%1”的值“%2”不是数字，不能求和")
                                       .arg(part.field, plainText(ds->value(r, f))));
                    }
                }
                out += formatValue(sum.toVariant(), format);
                break;
            }
            case ExprPart::Kind::Count: {
                const DataSet* ds = dataSetFor(part, line);
                if (!ds) {
                    out += part.text;
                    break;
                }
                out += formatValue(ds->rowCount(), format);
                break;
            }
            }
        }
        return out;
    }

    const ReportTemplate& t_;
    const ReportData& data_;
    RenderOptions opt_;
    RenderedReport out_;

    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double footerTop_ = 0;
    const Band* footer_ = nullptr;

    int pageNo_ = 0;
    double y_ = 0;
    bool bodyOnPage_ = false;
    bool columnHeaderOnPage_ = false;

    const Band* dataBand_ = nullptr;
    const DataSet* dataSet_ = nullptr;
    int row_ = -1;
    bool inDataBand_ = false;
};

}  // namespace

// Each call uses a fresh Renderer, so no layout state carries over between reports.
RenderedReport renderReport(const ReportTemplate& tmpl, const ReportData& data, const RenderOptions& options)
{
    return Renderer(tmpl, data, options).run();
}

}  // namespace lanxu::print
