#pragma once
// Linear barcodes through libzint: the bars of the symbol's row as rectangles in module units.

#include "print/report_template.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace lanxu::print {

struct BarcodeBars {
    int modules = 0;            // width of the symbol in modules
    std::vector<QRectF> bars;   // x and width in modules, y 0, height 1
    QString text;               // human-readable text (EAN with its check digit)
};

// Encodes the data; throws std::invalid_argument with a Chinese text naming the data when it
// cannot be encoded in the symbology (EAN-13 takes 12 or 13 digits, EAN-8 7 or 8, Code 128
// printable ASCII, Code 39 its character set).
BarcodeBars encodeBarcode(BarcodeType type, const QString& data);

QString barcodeTypeName(BarcodeType type);

}  // namespace lanxu::print
