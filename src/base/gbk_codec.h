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
// Saved text, read as UTF-8 or as GBK. Many GBK texts are valid UTF-8 as well ("魏强" reads as
// "κǿ"), and a damaged UTF-8 text may pass as GBK; so each reading is charged for what a person
// would not have written, and the cheaper one wins (UTF-8 on a tie):
// - 2 for each byte sequence it cannot read;
// - the GBK reading 1 for each character outside GB2312 (rare characters, user-defined codes);
// - the UTF-8 reading 1 for each character from U+0080 to U+07FF that is neither a letter of a
//   word of one European alphabet (a Latin word holds an ASCII letter as well, or the text holds
//   a European word, accented letters among two ASCII letters or more: "Caffè è buono"; a Greek
//   or Cyrillic word has two letters or more) nor a Latin-1 sign (°, £, ×) beside an ASCII
//   letter, digit or space. Chinese, other characters from U+0800 and ASCII cost nothing.
struct DecodedText {
    QString text;           // a byte sequence that cannot be read becomes U+FFFD
    qsizetype badAt = -1;   // the offset of the first such byte in the reading chosen; -1: none
};
DecodedText decodeText(QByteArrayView bytes);

// Whether the bytes start with the UTF-8 byte order mark.
bool startsWithUtf8Mark(QByteArrayView bytes);

// A text file as the operator saved it: a file that starts with the UTF-8 byte order mark is
// UTF-8 (the mark is left out, a sequence that is not UTF-8 becomes U+FFFD); any other file is
// read as decodeText() reads it.
QString decodeTextFile(QByteArrayView bytes);
// The same, exact: nothing when a byte sequence cannot be read in the reading chosen, and
// 'badAt' then gets its offset in 'bytes'.
std::optional<QString> decodeTextFileExact(QByteArrayView bytes, qsizetype* badAt = nullptr);

// The width of the text in GBK bytes: one per ASCII character, two per Chinese character,
// one per character GBK cannot hold (it is printed as '?').
int gbkWidth(QStringView text);

}  // namespace lanxu
