#pragma once
// Pinyin initials of Chinese text, for the JP columns of the master data.

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

namespace lanxu {

// Looks up the pinyin of one character that the built-in table does not cover (the table of
// BM_JP); an empty result means the character has no initial.
using PinyinLookup = std::function<QString(const QString& character)>;

// The initial of one double-byte GBK character given by its two bytes: the GB2312 level-1 ranges
// in the code; any other character goes to 'lookup' (the first character of its answer).
// Nothing when the character has no initial.
std::optional<QChar> PinyinInitial(unsigned char first, unsigned char second, const PinyinLookup& lookup = {});

// The initials of a text: ASCII characters are copied unchanged (letters keep their case),
// each Chinese character gives its initial or is dropped. "可口可乐 500ml" gives "KKKL 500ml".
// Without a lookup, characters outside the level-1 table are dropped.
QString PinyinInitials(const QString& text, const PinyinLookup& lookup);

// The same, looking the characters outside the level-1 table up in BM_JP of the main
// connection (pinyin_db.cpp); without an open main connection they are dropped.
QString PinyinInitials(const QString& text);

}  // namespace lanxu
