#pragma once
// Paints rendered pages with QPainter: on a printer (also inside the print preview), into a PDF
// file or onto an image.

#include "print/pages.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace lanxu::print {

// The Chinese print fonts (Debian packages fonts-arphic-uming and fonts-wqy-zenhei).
inline const QString PrintSerifFont = QStringLiteral("AR PL UMing CN");
inline const QString PrintSansFont = QStringLiteral("WenQuanYi Zen Hei");

// The font a text primitive is painted in at 'dotsPerMm': the template's (Windows) font name
// first, then the print font of its kind (宋体 and 楷体 serif, others sans).
QFont printFont(const Primitive& p, double dotsPerMm);

// Paints one page; the painter's origin is the paper's top left corner and 'dotsPerMm' the
// device's resolution.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Paper, orientation and no margins, so that the painter's origin is the paper's corner.
QPageLayout pageLayoutOf(const PageFormat& format);

// Paints every page on a printer or PDF writer that is set up for the report's paper;
// 'underlay' paints under each page's items (the preview's mark of a found text).
// Throws std::runtime_error when painting cannot begin.
using PageUnderlay = std::function<void(QPainter& painter, int page, double dotsPerMm)>;
void paintReport(QPagedPaintDevice& device, const RenderedReport& report, const PageUnderlay& underlay = {});

// Writes the pages into a PDF file; throws std::runtime_error when it cannot be written.
void writePdf(const RenderedReport& report, const QString& file, const QString& title = {});

// One page on a white image of 'dotsPerMm' dots per millimetre (designer preview).
QImage pageImage(const RenderedReport& report, int page, double dotsPerMm);

}  // namespace lanxu::print
