#include "base/gbk_codec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace lanxu {

namespace {

// One iconv conversion; the handle is reset before each run.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts 'in'; at a sequence that cannot be converted, calls onBad(position) which returns
    // how many input bytes to skip and appends its replacement to the output itself.
    template <typename OnBad>
    QByteArray run(QByteArrayView in, OnBad onBad)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.reserve(in.size() * 2 + 8);
        char buf[512];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = size_t(in.size());
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buf, qsizetype(dst - buf));
            if (rc != size_t(-1))
                continue;
            if (err == E2BIG)
                continue;
            // EILSEQ or EINVAL (a cut sequence at the end)
            const qsizetype pos = qsizetype(src - in.data());
            qsizetype skip = onBad(out, in, pos);
            if (skip < 1)
                skip = 1;
            if (size_t(skip) > srcLeft)
                skip = qsizetype(srcLeft);
            src += skip;
            srcLeft -= size_t(skip);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with 'lead'.
qsizetype utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

QByteArray encode(Converter& conv, QStringView text, std::optional<char> substitute)
{
    const QByteArray utf8 = text.toUtf8();
    return conv.run(utf8, [&](QByteArray& out, QByteArrayView in, qsizetype pos) {
        if (substitute)
            out.append(*substitute);
        return utf8Length(static_cast<unsigned char>(in[pos]));
    });
}

}  // namespace

QByteArray toGbk(QStringView text, std::optional<char> substitute)
{
    Converter conv("GBK", "UTF-8");
    return encode(conv, text, substitute);
}

QString fromGbk(QByteArrayView bytes)
{
    Converter conv("UTF-8", "GBK");
    const QByteArray utf8 = conv.run(bytes, [](QByteArray& out, QByteArrayView, qsizetype) {
        out.append("\xEF\xBF\xBD");
        return qsizetype(1);
    });
    return QString::fromUtf8(utf8);
}

std::optional<QString> fromGbkExact(QByteArrayView bytes, qsizetype* badAt)
{
    Converter conv("UTF-8", "GBK");
    qsizetype bad = -1;
    const QByteArray utf8 = conv.run(bytes, [&](QByteArray&, QByteArrayView in, qsizetype pos) {
        bad = pos;
        return in.size();  // stops at the first
    });
    if (bad >= 0) {
        if (badAt)
            *badAt = bad;
        return std::nullopt;
    }
    return QString::fromUtf8(utf8);
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    Q_UNUSED(ignored);
    return !decoder.hasError();
}

namespace {

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

}  // namespace

QString decodeTextFile(QByteArrayView bytes)
{
    const QByteArrayView body = withoutByteOrderMark(bytes);
    return isValidUtf8(body) ? QString::fromUtf8(body) : fromGbk(body);
}

std::optional<QString> decodeTextFileExact(QByteArrayView bytes, qsizetype* badAt)
{
    const QByteArrayView body = withoutByteOrderMark(bytes);
    if (isValidUtf8(body))
        return QString::fromUtf8(body);
    qsizetype bad = 0;
    std::optional<QString> text = fromGbkExact(body, &bad);
    if (!text && badAt)
        *badAt = bad + (bytes.size() - body.size());
    return text;
}

int gbkWidth(QStringView text)
{
    std::optional<Converter> conv;
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            ++width;
            continue;
        }
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            len = 2;
        if (!conv)
            conv.emplace("GBK", "UTF-8");
        width += int(encode(*conv, text.mid(i, len), '?').size());
        i += len - 1;
    }
    return width;
}

}  // namespace lanxu
