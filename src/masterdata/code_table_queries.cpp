/*
 * Runs the two code-table statements that go beyond the lists and returns what the database
 * reports for each.
 */
#include "masterdata/code_table_queries.h"

namespace lanxu::masterdata {

int applyCategoryPointsRules(db::Database& db)
{
    // PostgreSQL uses an UPDATE…FROM join. Other databases use a correlated subquery guarded by
    // EXISTS, so goods whose LB matches no category keep their JFGZ instead of having it set to
    // NULL.
    if (db.isPostgres())
        return db.execute(QStringLiteral("UPDATE bm_sp b SET jfgz = l.jfgz FROM bm_splb l WHERE b.lb = l.bm"));
    return db.execute(QStringLiteral(
        "UPDATE bm_sp SET jfgz = (SELECT l.jfgz FROM bm_splb l WHERE l.bm = bm_sp.lb) "
        "WHERE EXISTS (SELECT 1 FROM bm_splb l WHERE l.bm = bm_sp.lb)"));
}

int supplierCount(db::Database& db)
{
    // count(bm) counts only the rows whose BM is not NULL.
    return db.scalar(QStringLiteral("select count(bm) as s from bm_ghs")).toInt();
}

}  // namespace lanxu::masterdata
