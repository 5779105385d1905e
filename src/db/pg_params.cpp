/*
 * Splits a semicolon-separated text of key=value settings into PgParams; keys match without case,
 * keys and values are trimmed, and parts without '=' or with unknown keys are skipped.
 */
#include "db/pg_params.h"

namespace lanxu::db {

PgParams parsePgParams(const QString& spec)
{
    PgParams p;
    for (const QString& part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = part.left(eq).trimmed().toLower();
        const QString v = part.mid(eq + 1).trimmed();
        // A key given twice keeps its later value, and a port that is not a number becomes 0
        // through QString::toInt.
        if (k == QLatin1String("host"))
            p.host = v;
        else if (k == QLatin1String("port"))
            p.port = v.toInt();
        else if (k == QLatin1String("user"))
            p.user = v;
        else if (k == QLatin1String("password"))
            p.password = v;
        else if (k == QLatin1String("database"))
            p.database = v;
    }
    return p;
}

}  // namespace lanxu::db
