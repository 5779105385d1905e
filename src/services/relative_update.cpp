/*
 * Turns a schema column into the right side of a relative update, using the schema's spelling of
 * its name and rounding to its scale except on PostgreSQL.
 */
#include "services/relative_update.h"

#include "db/schema.h"

#include <stdexcept>

namespace lanxu {

QString movedColumn(db::Database& db, QStringView table, QStringView column, char op)
{
    const db::ColumnDef* def = db::findColumn(table, column);
    if (!def)
        throw std::invalid_argument("unknown column " + table.toString().toStdString() + "." +
                                    column.toString().toStdString());
    const QString expr = QStringLiteral("COALESCE(%1, 0) %2 ?").arg(def->name, QChar::fromLatin1(op));
    if (db.isPostgres())
        return expr;
    // Example: '+' on a scale-2 column gives "ROUND(COALESCE(C, 0) + ?, 2)".
    return QStringLiteral("ROUND(%1, %2)").arg(expr).arg(def->scale);
}

}  // namespace lanxu
