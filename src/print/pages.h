#pragma once
// Rendered pages as lists of drawing primitives in millimetres from the paper's top left corner.
// The engine builds them without a display; the painter draws them on a printer, a preview or
// a PDF file.

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace lanxu::print {

struct Primitive {
    enum class Kind { Text, Line, Rect, Image, Bars };
    Kind kind = Kind::Text;

    QRectF rect;      // Text, Rect, Image, Bars: the box
    QLineF line;      // Line

    // Text
    QString text;
    QString font;
    double fontSize = 10;  // points
    bool bold = false;
    bool italic = false;
    int align = 0;         // Qt::Alignment flags
    bool wrap = false;

    // Line, Rect
    double penWidth = 0.2;  // mm
    bool fill = false;      // Rect: filled black

    // Image: absolute path of a picture file inside the program folder
    QString imageFile;

    // Bars: filled rectangles (mm, absolute)
    std::vector<QRectF> bars;
};

struct Page {
    std::vector<Primitive> items;
};

// Paper of the rendered pages.
struct PageFormat {
    int paper = 9;                   // system paper number (9 = A4); 0 = custom size
    QSizeF sizeMm = QSizeF(210, 297);  // as printed, landscape already applied
    bool landscape = false;
};

struct RenderedReport {
    PageFormat format;
    std::vector<Page> pages;

    // The texts of one page in drawing order (tests, searching).
    QStringList texts(int page) const;
    // True when no page draws anything: no text, line, frame, picture or barcode.
    bool isBlank() const;
};

}  // namespace lanxu::print
