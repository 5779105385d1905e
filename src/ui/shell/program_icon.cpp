/*
 * Draws the program icon at seven sizes, from 16 to 256 pixels. Each size is a rounded tile with a
 * vertical blue gradient and one bold white character centred on it, and all sizes are added to
 * one QIcon.
 */
#include "ui/shell/program_icon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lanxu {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        // The corner radius is 18 % of the size, 5.76 at 32; the half-pixel inset keeps the
        // antialiased edge inside the pixmap.
        const qreal r = size * 0.18;
        tile.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), r, r);
        QLinearGradient fill(0, 0, 0, size);
        fill.setColorAt(0, QColor(0x2f, 0x8f, 0xc8));
        fill.setColorAt(1, QColor(0x1c, 0x5a, 0x8c));
        p.fillPath(tile, fill);
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});
        // The glyph is 70 % of the size, truncated, so 16 gives 11 pixels.
        font.setPixelSize(int(size * 0.7));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("岚"));
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace lanxu
