#pragma once
// The picture area of the main window (Image2): the MDI area of the child windows, with the
// company picture drawn centred on its background.

#include <QMdiArea>
#include <QPixmap>

namespace lanxu {

class PictureArea : public QMdiArea {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& picture);
    QPixmap pixmap() const { return picture_; }
    // Loads a picture file; false (and the area cleared) when it cannot be read.
    bool loadPicture(const QString& file);
    void clear();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
};

}  // namespace lanxu
