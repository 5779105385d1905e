#pragma once
// The check of a code typed into a master-data grid.

#include "db/database.h"

#include <QString>

class QWidget;

namespace lanxu {

// True when 'table' already holds a row with this code (BM); then the operator is told
// "您输入的编码已存在，请更改编码!" in a warning box owned by 'parent'. The table must be one of the
// master tables keyed by BM (BM_SP, BM_KH, BM_GHS, ...); any other name throws
// std::invalid_argument.
bool CodeAlreadyUsed(db::Database& db, QWidget* parent, const QString& table, const QString& code);

}  // namespace lanxu
