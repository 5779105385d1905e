#pragma once
// The code-table pattern (ui/code_table/code_table.h), under the master data's names.

#include "ui/code_table/code_table.h"

namespace lanxu::masterdata {
using codetable::CodeColumn;
using codetable::CodeTableController;
using codetable::CodeTableSpec;
using codetable::DuplicateCodeText;
using codetable::EmptyCodeReason;
using codetable::NavigatorButtons;
using codetable::Placement;
using codetable::Posting;
using codetable::SavedText;
using codetable::SaveFailedReasonLabel;
using codetable::SaveFailedText;
using codetable::saveFailureMessage;
using codetable::TooLongReason;
using codetable::UnsavedQuestion;
using codetable::UnsavedRules;
}  // namespace lanxu::masterdata
