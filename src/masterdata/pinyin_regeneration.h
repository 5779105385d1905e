#pragma once
// "简拼[&J]" of the goods, member and goods-picker windows: JP := the pinyin initials of MC for
// every row of the list shown, with the progress window.

#include "db/recordset_model.h"
#include "masterdata/code_table.h"

#include <functional>

class QWidget;

namespace lanxu::masterdata {

inline const QString RegeneratePinyinQuestion = QStringLiteral("您确定要重新生成简拼吗？");

// Nothing when no row is shown. Otherwise asks "您确定要重新生成简拼吗？" (No preselected);
// on Yes sets JP of each shown row, in order, to PinyinInitials(MC), moving the progress window
// along, and calls 'leaveRow' after each row (an immediate list writes the row there; false
// stops the run). Returns true when the run went through every row.
bool RegeneratePinyinInitials(db::RecordSetModel& shown, QWidget* parent,
                              const std::function<bool(int recordRow)>& leaveRow = {});

// The same over a code-table window's list: the cursor moves from row to row, so an immediate
// window writes each row as it moves on, and ends on the first row.
bool RegeneratePinyinInitials(CodeTableController& table, QWidget* parent);

}  // namespace lanxu::masterdata
