#include "base/gbk_codec.h"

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

namespace {

// Where the byte sequences that a reading cannot read are.
struct Damage {
    qsizetype count = 0;
    qsizetype first = -1;
    void add(qsizetype at)
    {
        if (first < 0)
            first = at;
        ++count;
    }
};

// GBK bytes with each sequence that is not GBK as U+FFFD.
QString gbkReading(QByteArrayView bytes, Damage& damage)
{
    Converter conv("UTF-8", "GBK");
    const QByteArray utf8 = conv.run(bytes, [&](QByteArray& out, QByteArrayView, qsizetype pos) {
        damage.add(pos);
        out.append("\xEF\xBF\xBD");
        return qsizetype(1);
    });
    return QString::fromUtf8(utf8);
}

}  // namespace

QString fromGbk(QByteArrayView bytes)
{
    Damage ignored;
    return gbkReading(bytes, ignored);
}

namespace {

// The ill-formed sequences of UTF-8 bytes, each maximal part of a sequence counted once.
Damage utf8Damage(QByteArrayView bytes)
{
    Damage damage;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int trail = 0;
        unsigned low = 0x80, high = 0xBF;  // the range of the first trail byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;    // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;   // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;   // nothing beyond U+10FFFF
        } else {
            damage.add(i++);
            continue;
        }
        qsizetype j = i + 1;
        int got = 0;
        while (got < trail && j < n && p[j] >= low && p[j] <= high) {
            ++got;
            ++j;
            low = 0x80;
            high = 0xBF;
        }
        if (got < trail)
            damage.add(i);
        i = j;
    }
    return damage;
}

// GBK characters outside GB2312 (rows A1-A9 of signs, B0-F7 of characters): rare characters and
// user-defined codes.
qsizetype rareGbkCharacters(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype rare = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const bool gb2312Row = (p[i] >= 0xA1 && p[i] <= 0xA9) || (p[i] >= 0xB0 && p[i] <= 0xF7);
        if (i + 1 < n && !(gb2312Row && p[i + 1] >= 0xA1 && p[i + 1] <= 0xFE))
            ++rare;
        i += 2;
    }
    return rare;
}

enum class Alphabet { None, Latin, Greek, Cyrillic };

// The European alphabet of a letter as words are written in it today.
Alphabet alphabetOf(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0x17F) || (c >= 0x1CD && c <= 0x1DC)
        || (c >= 0x218 && c <= 0x21B) || (c >= 0x1E00 && c <= 0x1EFF))
        return Alphabet::Latin;
    if (c == 0x386 || (c >= 0x388 && c <= 0x38A) || c == 0x38C || (c >= 0x38E && c <= 0x3CE && c != 0x3A2)
        || (c >= 0x1F00 && c <= 0x1FFF))
        return Alphabet::Greek;
    if (c >= 0x400 && c <= 0x45F)
        return Alphabet::Cyrillic;
    return Alphabet::None;
}

// The signs of Latin-1 (no-break space, "°", "£", "©", "½", "×", "÷", ...).
bool isLatin1Sign(char16_t c)
{
    return (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7;
}

// A character of a word: a letter or a mark below U+0800, or of the Latin and Greek extensions.
bool inWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x800 || (u >= 0x1E00 && u <= 0x1FFF)) && !isLatin1Sign(u) && (c.isLetter() || c.isMark());
}

// The letters of a word: how many of each alphabet (marks left out), and of ASCII.
struct WordLetters {
    qsizetype end = 0;      // the offset after the word
    qsizetype counted = 0;  // characters from U+0080 to U+07FF
    int ascii = 0;
    int of[4] = {};

    // One European alphabet only.
    bool oneAlphabet() const
    {
        return of[int(Alphabet::None)] == 0
            && (of[int(Alphabet::Latin)] > 0) + (of[int(Alphabet::Greek)] > 0) + (of[int(Alphabet::Cyrillic)] > 0) == 1;
    }
    // A Latin word of a European language: letters beyond ASCII among two ASCII letters or more
    // ("Caffè", "Müller"; a GBK character after one letter, "A毛", reads as "Aë").
    bool european() const { return oneAlphabet() && of[int(Alphabet::Latin)] > ascii && ascii >= 2; }
};

WordLetters wordAt(QStringView text, qsizetype i)
{
    WordLetters w;
    for (w.end = i; w.end < text.size() && inWord(text[w.end]); ++w.end) {
        const char16_t c = text[w.end].unicode();
        w.counted += c >= 0x80 && c < 0x800;
        w.ascii += c < 0x80;
        if (!text[w.end].isMark())
            ++w.of[int(alphabetOf(c))];
    }
    return w;
}

// What the UTF-8 reading costs for its characters from U+0080 to U+07FF (see decodeText).
qsizetype unlikelyCharacters(QStringView text)
{
    const qsizetype n = text.size();
    const auto asciiBeside = [&](qsizetype at) {
        return at >= 0 && at < n && text[at].unicode() < 0x80 && (text[at].isLetterOrNumber() || text[at] == u' ');
    };
    // A European word makes the other Latin words of the text ("è") words of its language.
    bool european = false;
    for (qsizetype i = 0; i < n && !european;) {
        if (!inWord(text[i])) {
            ++i;
            continue;
        }
        const WordLetters w = wordAt(text, i);
        european = w.european();
        i = w.end;
    }
    qsizetype cost = 0;
    for (qsizetype i = 0; i < n;) {
        if (inWord(text[i])) {
            const WordLetters w = wordAt(text, i);
            const bool latin = w.of[int(Alphabet::Latin)] > 0;
            if (!(w.oneAlphabet() && (w.ascii > 0 || (latin && european) || w.of[int(Alphabet::Greek)] >= 2
                                      || w.of[int(Alphabet::Cyrillic)] >= 2)))
                cost += w.counted;
            i = w.end;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c >= 0x80 && c < 0x800 && !(isLatin1Sign(c) && (asciiBeside(i - 1) || asciiBeside(i + 1))))
            ++cost;
        ++i;
    }
    return cost;
}

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF");

// The text of a file: UTF-8 after the mark, else as decodeText() reads it; 'badAt' is an offset
// in 'bytes'.
DecodedText fileText(QByteArrayView bytes)
{
    if (!startsWithUtf8Mark(bytes))
        return decodeText(bytes);
    const QByteArrayView body = bytes.sliced(Utf8Mark.size());
    const Damage damage = utf8Damage(body);
    return {QString::fromUtf8(body), damage.first < 0 ? -1 : damage.first + Utf8Mark.size()};
}

}  // namespace

DecodedText decodeText(QByteArrayView bytes)
{
    const Damage utf8Damaged = utf8Damage(bytes);
    QString utf8 = QString::fromUtf8(bytes);
    const qsizetype utf8Cost = 2 * utf8Damaged.count + unlikelyCharacters(utf8);
    if (utf8Cost == 0)
        return {std::move(utf8), -1};
    Damage gbkDamaged;
    QString gbk = gbkReading(bytes, gbkDamaged);
    const qsizetype gbkCost = 2 * gbkDamaged.count + rareGbkCharacters(bytes);
    if (gbkCost < utf8Cost)
        return {std::move(gbk), gbkDamaged.first};
    return {std::move(utf8), utf8Damaged.first};
}

bool startsWithUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith(Utf8Mark);
}

QString decodeTextFile(QByteArrayView bytes)
{
    return fileText(bytes).text;
}

std::optional<QString> decodeTextFileExact(QByteArrayView bytes, qsizetype* badAt)
{
    DecodedText decoded = fileText(bytes);
    if (decoded.badAt < 0)
        return std::move(decoded.text);
    if (badAt)
        *badAt = decoded.badAt;
    return std::nullopt;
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
