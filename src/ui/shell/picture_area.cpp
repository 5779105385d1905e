/*
 * Keeps a picture behind the MDI child windows. PictureLabel paints its pixmap centred and fitted
 * with its proportions kept. PictureArea holds one such label as a mouse-transparent child of its
 * viewport, and fits it again and lowers it under the child windows whenever the viewport is
 * resized or scrolled.
 */
#include "ui/shell/picture_area.h"

#include <QEvent>
#include <QPainter>

namespace lanxu {

void PictureLabel::paintEvent(QPaintEvent* e)
{
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(e);
        return;
    }
    const QRect area = contentsRect();
    QSize size = picture.deviceIndependentSize().toSize();
    // Example: an 800x400 picture in a 600x600 area scales to 600x300 and is centred with its top
    // at 150; a smaller picture keeps its size unless stretching is on.
    if (stretch_ || size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture);
}

PictureArea::PictureArea(QWidget* parent) : QMdiArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setBackground(QColor(0xE8, 0xEE, 0xF5));
    picture_ = new PictureLabel(viewport());
    picture_->setObjectName(QStringLiteral("Image2"));
    // Clicks pass through the picture to the MDI area beneath it.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->lower();
    pinPicture();
}

void PictureArea::pinPicture()
{
    // Before the first show the viewport has not been laid out yet; it fills the area then.
    picture_->setGeometry(isVisible() ? viewport()->rect() : rect());
    picture_->lower();
}

bool PictureArea::viewportEvent(QEvent* e)
{
    const bool result = QMdiArea::viewportEvent(e);
    if (e->type() == QEvent::Resize)
        pinPicture();
    return result;
}

void PictureArea::scrollContentsBy(int dx, int dy)
{
    // Scrolling can move the viewport's children, the picture among them; pinning again puts it
    // back over the visible area.
    QMdiArea::scrollContentsBy(dx, dy);
    pinPicture();
}

}  // namespace lanxu
