#pragma once
// GBK text through glibc iconv: old settings files, pinyin ranges and ticket widths.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace lanxu {

// Encodes text as GBK. A character GBK cannot hold becomes 'substitute', or is left out when
// 'substitute' is empty.
QByteArray toGbk(QStringView text, std::optional<char> substitute = '?');

// Decodes GBK bytes; a byte sequence that is not GBK becomes U+FFFD.
QString fromGbk(QByteArrayView bytes);
// Decodes GBK bytes exactly: nothing when a byte sequence is not GBK, and 'badAt' then gets the
// offset of its first byte.
std::optional<QString> fromGbkExact(QByteArrayView bytes, qsizetype* badAt = nullptr);

// True when the bytes are valid UTF-8 (an empty array is).
bool isValidUtf8(QByteArrayView bytes);

// A text file as the operator saved it: UTF-8 (a leading byte order mark skipped), else GBK,
// where a byte sequence that is not GBK becomes U+FFFD.
QString decodeTextFile(QByteArrayView bytes);
// The same, exact: nothing when the bytes are neither UTF-8 nor GBK, and 'badAt' then gets the
// offset in 'bytes' of the first byte GBK cannot read.
std::optional<QString> decodeTextFileExact(QByteArrayView bytes, qsizetype* badAt = nullptr);

// The width of the text in GBK bytes: one per ASCII character, two per Chinese character,
// one per character GBK cannot hold (it is printed as '?').
int gbkWidth(QStringView text);

}  // namespace lanxu
