#pragma once
// Pinyin initials of the characters outside the level-1 table, from the table BM_JP.

#include "db/database.h"
#include "services/pinyin.h"

namespace lanxu {

// A lookup that reads "SELECT JP FROM BM_JP WHERE MC = ?" on 'db'. Answers are cached for the
// life of the process per connection (the table does not change while the program runs).
// The lookup refers to 'db', which must outlive it.
PinyinLookup databasePinyinLookup(db::Database& db);

// PinyinInitials through BM_JP of 'db'.
QString PinyinInitials(const QString& text, db::Database& db);

}  // namespace lanxu
