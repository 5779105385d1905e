#include "services/pinyin.h"

#include "base/gbk_codec.h"

#include <array>

namespace lanxu {

namespace {

struct Range {
    char initial;
    int from;
    int to;
};

// GB2312 level-1 characters are ordered by pinyin; the ranges of each initial (both ends
// included). The codes 53641..53688 between X and Y and everything outside are not covered.
constexpr std::array<Range, 23> Level1 = {{
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825},
    {'E', 46826, 47009}, {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118},
    {'J', 48119, 49061}, {'K', 49062, 49323}, {'L', 49324, 49895}, {'M', 49896, 50370},
    {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905}, {'Q', 50906, 51386},
    {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53640}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
}};

}  // namespace

std::optional<QChar> PinyinInitial(unsigned char first, unsigned char second, const PinyinLookup& lookup)
{
    const int code = first * 256 + second;
    for (const Range& r : Level1) {
        if (code >= r.from && code <= r.to)
            return QChar::fromLatin1(r.initial);
    }
    if (!lookup)
        return std::nullopt;
    const char bytes[2] = {char(first), char(second)};
    const QString answer = lookup(fromGbk(QByteArrayView(bytes, 2)));
    if (answer.isEmpty())
        return std::nullopt;
    return answer.front();
}

QString PinyinInitials(const QString& text, const PinyinLookup& lookup)
{
    // Characters GBK cannot hold have no initial and are left out here.
    const QByteArray bytes = toGbk(text, std::nullopt);
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b != 0 && b < 128) {
            out += QChar::fromLatin1(char(b));
            ++i;
            continue;
        }
        const auto second = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (const auto initial = PinyinInitial(b, second, lookup))
            out += *initial;
        i += 2;
    }
    return out;
}

}  // namespace lanxu
