#pragma once
// Weight frames of a counter scale on a serial port. The scale sends blocks such as "+01234";
// the weight is the frame's second character, a point, and its characters three to six
// ("+01234" weighs 0.1234). Reads may split a frame, so bytes are buffered until a whole frame
// is there: up to a CR or LF, or the fixed frame length when the scale sends no line ends.

#include <QByteArray>
#include <QString>
#include <optional>

namespace lanxu::devices {

class ScaleFrameBuffer {
public:
    static constexpr int FrameLength = 6;

    // Adds received bytes; returns the first whole frame once one is there (its bytes and
    // anything before them are consumed).
    std::optional<QByteArray> feed(const QByteArray& bytes);
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

// The weight text of a frame by the positional rule; it is not checked to be a number
// ("=12.3456" gives "1.2.34").
QString scaleWeightText(const QByteArray& frame);

}  // namespace lanxu::devices
