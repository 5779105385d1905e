/*
 * An MDI area with a fixed background colour that also paints one stored picture over it, centred
 * in the viewport. setPixmap, loadPicture and clear all replace that picture and repaint the
 * viewport.
 */
#include "core/mainwindow/picture_area.h"

#include <QPainter>

namespace lanxu {

PictureArea::PictureArea(QWidget* parent) : QMdiArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setBackground(QColor(0xE8, 0xEE, 0xF5));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PictureArea::setPixmap(const QPixmap& picture)
{
    picture_ = picture;
    viewport()->update();
}

bool PictureArea::loadPicture(const QString& file)
{
    QPixmap p;
    if (!p.load(file)) {
        clear();
        return false;
    }
    setPixmap(p);
    return true;
}

void PictureArea::clear()
{
    setPixmap(QPixmap());
}

void PictureArea::paintEvent(QPaintEvent* e)
{
    QMdiArea::paintEvent(e);
    if (picture_.isNull())
        return;
    const QRect area = viewport()->rect();
    QSize size = picture_.size();
    // The picture is only ever scaled down: 800x600 in a 400x400 viewport is drawn at 400x300,
    // while a smaller picture keeps its own size.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture_);
}

}  // namespace lanxu
