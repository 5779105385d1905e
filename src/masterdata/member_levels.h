#pragma once
// "会员级别": the member levels BM_KHJB, a batch code table; a change of a level's code sets its
// discount to 1.

#include "masterdata/code_table_window.h"
#include "session/app_context.h"

namespace lanxu::masterdata {

CodeTableSpec memberLevelSpec();

class TBM_KHJB : public CodeTableWindow {
    Q_OBJECT
public:
    explicit TBM_KHJB(QWidget* owner, db::Database& db = app().db());
};

}  // namespace lanxu::masterdata
