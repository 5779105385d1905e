/*
 * Splits a serial byte stream into scale frames and reads a weight from one; feed keeps unfinished
 * bytes in buffer_ across calls and returns at most one frame per call.
 */
#include "devices/scale_frame.h"

namespace lanxu::devices {

namespace {
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
}  // namespace

std::optional<QByteArray> ScaleFrameBuffer::feed(const QByteArray& bytes)
{
    buffer_ += bytes;
    qsizetype start = 0;
    while (start < buffer_.size() && isLineEnd(buffer_[start]))
        ++start;
    // Line ends left over from the previous frame are dropped, so a "\r\n" ending never yields an
    // empty frame.
    buffer_.remove(0, start);
    for (qsizetype i = 0; i < buffer_.size(); ++i) {
        if (isLineEnd(buffer_[i])) {
            QByteArray frame = buffer_.left(i);
            buffer_.remove(0, i + 1);
            return frame;
        }
    }
    // With no line end, six bytes make a frame: "+01234+0" gives "+01234" and keeps "+0".
    if (buffer_.size() >= FrameLength) {
        QByteArray frame = buffer_.left(FrameLength);
        buffer_.remove(0, FrameLength);
        return frame;
    }
    return std::nullopt;
}

QString scaleWeightText(const QByteArray& frame)
{
    const QString text = QString::fromLatin1(frame);
    return text.mid(1, 1) + QLatin1Char('.') + text.mid(2, 4);
}

}  // namespace lanxu::devices
