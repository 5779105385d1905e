/*
 * Describes the member-level code table BM_KHJB as a CodeTableSpec: batch posting, a full
 * navigator, an export button, a fixed 500×300 placement, and code, name, discount and a points
 * range as columns. The window registers the codes-in-use guard on its table and then watches
 * value changes. Any change to a level's code BM, found by a case-insensitive name check, writes 1
 * into its discount ZK.
 */
#include "masterdata/member_levels.h"

#include "masterdata/code_uses.h"

namespace lanxu::masterdata {

CodeTableSpec memberLevelSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_KHJB");
    s.caption = QStringLiteral("会员级别");
    s.table = QStringLiteral("BM_KHJB");
    s.sql = QStringLiteral("select * from BM_KHJB order by bm asc");
    // Batch posting: edits are kept in the list and written together on save.
    s.posting = Posting::Batch;
    const QString range = QStringLiteral("积分区间|");
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 70},
        {QStringLiteral("MC"), QStringLiteral("名称"), 100},
        {QStringLiteral("ZK"), QStringLiteral("折扣率（%）"), 80, true, false, false, 2},
        {QStringLiteral("QJF"), range + QStringLiteral("最低积分"), 80},
        {QStringLiteral("ZJF"), range + QStringLiteral("最高积分"), 80},
    };
    s.navigator = NavigatorButtons::Full;
    s.exportButton = true;
    // A new level counts as a change too, so closing asks before dropping it.
    s.unsaved = {true, true, true};
    s.placement = Placement::fixed(500, 300);
    return s;
}

TBM_KHJB::TBM_KHJB(QWidget* owner, db::Database& db) : CodeTableWindow(owner, memberLevelSpec(), db)
{
    // The guard is set up before the value-change handler below is connected.
    guardCodesInUse(table(), this);
    db::RecordSet& list = table().list();
    // A new row's code is set through this same path, so it gets ZK=1 too; a typed discount is
    // overwritten whenever the code changes later.
    connect(&list, &db::RecordSet::valueChanged, this, [&list](int row, int column) {
        if (list.columnNames().value(column).compare(u"BM", Qt::CaseInsensitive) == 0)
            list.setValue(row, u"ZK", 1);
    });
}

}  // namespace lanxu::masterdata
