#pragma once
// The client area of the main window: the MDI area of the child windows, with the picture label
// Image2 (the company picture) lying behind them and filling it.

#include <QLabel>
#include <QMdiArea>

namespace lanxu {

// A label that draws its picture centred, scaled down to fit when it is larger, and, when
// stretching, also scaled up to fill the label; the proportions are always kept.
class PictureLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setStretch(bool on)
    {
        stretch_ = on;
        update();
    }
    bool stretches() const { return stretch_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool stretch_ = false;
};

class PictureArea : public QMdiArea {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    // The picture behind the child windows; always as large as the visible area.
    PictureLabel* picture() const { return picture_; }
    // Fits the picture to the area again (also before the area is first shown).
    void pinPicture();

protected:
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    PictureLabel* picture_ = nullptr;
};

}  // namespace lanxu
