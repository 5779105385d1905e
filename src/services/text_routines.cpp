/*
 * Checks typed numbers and pads text to a fixed width counted in GBK bytes. The padding first
 * splits the text into characters with their byte widths, then keeps whole characters from the
 * front or the back and fills the rest with blanks.
 */
#include "services/text_routines.h"

#include "base/gbk_codec.h"

#include <QList>

namespace lanxu {

bool IsPlainDecimal(QStringView text)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Counting the points is what rejects "1.2.3", which IsNumericText accepts.
    return points <= 1;
}

bool IsNumericText(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

namespace {

// The text split into characters (surrogate pairs kept together) with their GBK widths.
struct Piece {
    QStringView text;
    int width;
};

QList<Piece> pieces(QStringView text)
{
    QList<Piece> out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
        // A surrogate pair is one character, so it is never measured or cut in halves.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            len = 2;
        const QStringView ch = text.mid(i, len);
        out.append({ch, gbkWidth(ch)});
        i += len;
    }
    return out;
}

}  // namespace

QString PadToWidth(const QString& text, int width, const QString& align)
{
    if (width == 0)
        return text;
    if (width < 0)
        return QString();
    const QList<Piece> parts = pieces(text);
    int used = 0;
    if (align == QLatin1String("L")) {
        QString out;
        for (const Piece& p : parts) {
            if (used + p.width > width)
                break;
            out += p.text;
            used += p.width;
        }
        // Example: width 5 and "ab中文": a, b and 中 use 4 bytes, and 文 would make 6, so the result
        // is "ab中" plus one blank.
        return out + QString(width - used, QLatin1Char(' '));
    }
    qsizetype first = parts.size();
    // Walks from the end and takes characters while they fit, so the text keeps its last bytes.
    while (first > 0 && used + parts[first - 1].width <= width) {
        --first;
        used += parts[first].width;
    }
    QString out(width - used, QLatin1Char(' '));
    for (qsizetype i = first; i < parts.size(); ++i)
        out += parts[i].text;
    return out;
}

}  // namespace lanxu
