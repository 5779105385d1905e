/*
 * Turns text into the bar pattern of a one-row barcode with libzint. encodeBarcode checks the data
 * against the rules of the chosen type, lets zint encode it, and reads the symbol's first row as
 * runs of dark modules, one rectangle per run. Every rejection, whether found here or reported by
 * zint, goes through refuse, so callers see one std::invalid_argument carrying the data, the type
 * name and the reason.
 */
#include "print/barcode.h"

#include <zint.h>

#include <memory>

namespace lanxu::print {

namespace {

// Lets unique_ptr free the zint symbol on every path, including the throws from refuse.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool allDigits(const QString& s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // The loop accepts an empty string, so emptiness is rejected here.
    return !s.isEmpty();
}

[[noreturn]] void refuse(BarcodeType type, const QString& data, const QString& why)
{
    throw std::invalid_argument(QStringLiteral("条码“%1”不能按 %2 编码：%3")
                                    .arg(data, barcodeTypeName(type), why)
                                    .toStdString());
}

}  // namespace

QString barcodeTypeName(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Ean13: return QStringLiteral("EAN-13");
    case BarcodeType::Ean8: return QStringLiteral("EAN-8");
    case BarcodeType::Code128: return QStringLiteral("Code 128");
    case BarcodeType::Code39: return QStringLiteral("Code 39");
    }
    return {};
}

BarcodeBars encodeBarcode(BarcodeType type, const QString& data)
{
    int symbology = BARCODE_CODE128;
    switch (type) {
    case BarcodeType::Ean13:
        if (!allDigits(data) || (data.size() != 12 && data.size() != 13))
            refuse(type, data, QStringLiteral("应为 12 或 13 位数字"));
        // Both EAN types use BARCODE_EANX, which tells them apart by the length of the data.
        symbology = BARCODE_EANX;
        break;
    case BarcodeType::Ean8:
        if (!allDigits(data) || (data.size() != 7 && data.size() != 8))
            refuse(type, data, QStringLiteral("应为 7 或 8 位数字"));
        symbology = BARCODE_EANX;
        break;
    case BarcodeType::Code128:
        for (QChar c : data) {
            if (c.unicode() < 32 || c.unicode() > 126)
                refuse(type, data, QStringLiteral("只能包含英文字母、数字和符号"));
        }
        symbology = BARCODE_CODE128;
        break;
    // Code 39 is not checked here; characters outside its set come back as a zint error.
    case BarcodeType::Code39:
        symbology = BARCODE_CODE39;
        break;
    }
    // Catches empty data for Code 128 and Code 39; for the EAN types allDigits has already failed.
    if (data.isEmpty())
        refuse(type, data, QStringLiteral("内容为空"));

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw std::runtime_error("zint: out of memory");
    symbol->symbology = symbology;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    // Return codes below ZINT_ERROR are warnings that still give a symbol; a symbol without rows
    // or width is refused as well.
    if (rc >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1) {
        QString why = QString::fromLatin1(symbol->errtxt);
        // Drops everything up to the first ": ", so "A: B" becomes "B".
        const int colon = why.indexOf(QStringLiteral(": "));
        if (colon >= 0)
            why = why.mid(colon + 2);
        refuse(type, data, why);
    }

    BarcodeBars out;
    out.modules = symbol->width;
    out.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    // The bits of row 0, least significant bit first in each byte.
    const unsigned char* row = symbol->encoded_data[0];
    // Module x lives in byte x / 8 at bit x % 8; module 10 is bit 2 of byte 1.
    auto isSet = [&](int x) { return (row[x >> 3] >> (x & 7)) & 1; };
    int x = 0;
    while (x < symbol->width) {
        if (!isSet(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < symbol->width && isSet(x))
            ++x;
        // Each run of set modules becomes one bar; with modules 3 to 5 set, the bar is the
        // rectangle (3, 0, 3, 1).
        out.bars.emplace_back(start, 0, x - start, 1);
    }
    return out;
}

}  // namespace lanxu::print
