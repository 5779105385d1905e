/*
 * Draws rendered pages onto Qt paint devices. paintPage scales each primitive from millimetres by
 * a dots-per-millimetre factor and paints it. paintReport opens one painter for all pages of a
 * paged device and calls the optional underlay before each page. writePdf and pageImage prepare a
 * PDF writer or a white image and reuse the same drawing. pageLayoutOf maps the report's paper
 * number or custom size onto a margin-free Qt page layout.
 */
#include "print/page_painter.h"

#include "db/database_file.h"

#include <QFont>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace lanxu::print {

namespace {

QPageSize pageSizeOf(const PageFormat& format)
{
    // The paper numbers listed here map to Qt's standard sizes; any other number, 0 included, uses
    // the size in millimetres.
    switch (format.paper) {
    case 1: return QPageSize(QPageSize::Letter);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 11: return QPageSize(QPageSize::A5);
    case 13: return QPageSize(QPageSize::B5);
    default: break;
    }
    // sizeMm already has landscape applied, and the layout applies the orientation again, so a
    // landscape custom size is turned back to portrait first.
    const QSizeF portrait = format.landscape ? format.sizeMm.transposed() : format.sizeMm;
    return QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}


}  // namespace

QFont printFont(const Primitive& p, double dotsPerMm)
{
    QFont f;
    const QString family = p.font.isEmpty() ? QStringLiteral("宋体") : p.font;
    const QString lower = family.toLower();
    // A family counts as serif when its name holds a Song, Ming or Kai marker, in Chinese or in
    // Latin letters; the fallbacks then start with the matching print font.
    const bool serif = family.contains(QStringLiteral("宋")) || lower.contains(QStringLiteral("simsun")) ||
                       lower.contains(QStringLiteral("song")) || lower.contains(QStringLiteral("ming")) ||
                       family.contains(QStringLiteral("楷")) || lower.contains(QStringLiteral("kai"));
    // The Chinese text comes from fonts with one glyph per character. The Noto CJK fonts draw
    // many ideographs with the glyph of their Kangxi radical, and a PDF's text layer then names
    // the radical: copying "日期" gave "⽇期". They stay as the last resort.
    QStringList families{family};
    if (serif)
        families << PrintSerifFont << PrintSansFont << QStringLiteral("Noto Serif CJK SC");
    else
        families << PrintSansFont << PrintSerifFont << QStringLiteral("Noto Sans CJK SC");
    f.setFamilies(families);
    // Pixel size from the device resolution, so that every device shows the same millimetres.
    f.setPixelSize(std::max(1, int(std::lround(p.fontSize * 25.4 / 72.0 * dotsPerMm))));
    f.setBold(p.bold);
    f.setItalic(p.italic);
    return f;
}

void paintPage(QPainter& painter, const Page& page, double k)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    auto mm = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    // Pens are never thinner than one device pixel, so hairlines stay visible at low resolution.
    auto pen = [k](double widthMm) {
        QPen p(Qt::black);
        p.setWidthF(std::max(1.0, widthMm * k));
        p.setCapStyle(Qt::SquareCap);
        return p;
    };
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Text: {
            if (p.text.isEmpty())
                break;
            painter.setFont(printFont(p, k));
            painter.setPen(Qt::black);
            // Half a millimetre inside the box, as in framed cells.
            QRectF r = mm(p.rect).adjusted(0.5 * k, 0, -0.5 * k, 0);
            // A box narrower than one millimetre leaves no room after the inset, so the text uses
            // the whole box.
            if (r.width() <= 0)
                r = mm(p.rect);
            int flags = p.align;
            if (p.wrap)
                flags |= Qt::TextWordWrap;
            painter.save();
            // Clipping to the box keeps long text inside it; the inner save and restore drop the
            // clip afterwards.
            painter.setClipRect(mm(p.rect));
            painter.drawText(r, flags, p.text);
            painter.restore();
            break;
        }
        case Primitive::Kind::Line:
            painter.setPen(pen(p.penWidth));
            painter.drawLine(QLineF(p.line.p1() * k, p.line.p2() * k));
            break;
        case Primitive::Kind::Rect:
            painter.setPen(p.penWidth > 0 ? pen(p.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(p.fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(mm(p.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Kind::Image: {
            // The picture is read from disk on every paint, with its stored orientation applied; a
            // file that cannot be read draws nothing.
            QImageReader reader(p.imageFile);
            reader.setAutoTransform(true);
            const QImage img = reader.read();
            if (img.isNull())
                break;
            const QRectF box = mm(p.rect);
            // The picture is scaled to fit the box with its aspect ratio kept, then centred in it.
            QSizeF s = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(),
                                s.height());
            painter.drawImage(target, img);
            break;
        }
        case Primitive::Kind::Bars:
            // Antialiasing is off for the bars so their edges are not blended into grey.
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const QRectF& b : p.bars)
                painter.fillRect(mm(b), Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
    }
    painter.restore();
}

QPageLayout pageLayoutOf(const PageFormat& format)
{
    return QPageLayout(pageSizeOf(format), format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintReport(QPagedPaintDevice& device, const RenderedReport& report, const PageUnderlay& underlay)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error(QStringLiteral("无法开始打印。").toStdString());
    // Dots per millimetre of the device; 600 dpi gives about 23.6.
    const double k = device.logicalDpiX() / 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        // Each page after the first needs newPage; on failure the painter is ended before the
        // throw.
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error(QStringLiteral("打印时无法开始新的一页。").toStdString());
        }
        // The underlay is painted first, so the page's items lie over it.
        if (underlay)
            underlay(painter, int(i), k);
        paintPage(painter, report.pages[i], k);
    }
    painter.end();
}

void writePdf(const RenderedReport& report, const QString& file, const QString& title)
{
    // The pages hold the shop's data: the file is the owner's alone from its first byte (the
    // writer keeps the mode of the file it overwrites).
    db::createOwnerOnlyFile(file);
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("岚序超市管理系统"));
    if (!writer.setPageLayout(pageLayoutOf(report.format)))
        throw std::runtime_error(QStringLiteral("无法设置 PDF 的纸张。").toStdString());
    paintReport(writer, report);
}

QImage pageImage(const RenderedReport& report, int page, double dotsPerMm)
{
    // The image takes its size from the format as printed, at least one pixel each way; a page
    // number outside the report leaves it white.
    const QSizeF size = report.format.sizeMm * dotsPerMm;
    QImage img(std::max(1, int(size.width())), std::max(1, int(size.height())), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dotsPerMm * 1000));
    img.setDotsPerMeterY(int(dotsPerMm * 1000));
    img.fill(Qt::white);
    if (page >= 0 && page < int(report.pages.size())) {
        QPainter painter(&img);
        paintPage(painter, report.pages[size_t(page)], dotsPerMm);
    }
    return img;
}

}  // namespace lanxu::print
