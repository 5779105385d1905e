#pragma once
// A table file as an export writes it: the first row names every column of the table.

#include "db/schema.h"
#include "maintenance/table_files.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

namespace lanxu::test {

// Each row gives its fields as the file holds them ("\"G1\"", "1.500000") by column name; every
// other column is NULL.
inline QByteArray wholeTableFile(QStringView table, const QList<QMap<QString, QByteArray>>& rows)
{
    const db::TableDef& def = *db::findTable(table);
    QStringList header;
    for (const db::ColumnDef& c : def.columns)
        header << maintenance::datColumnHeader(c);
    QByteArray out = header.join(QLatin1Char(',')).toUtf8() + '\n';
    for (const auto& row : rows) {
        QList<QByteArray> fields;
        for (const db::ColumnDef& c : def.columns)
            fields << row.value(c.name);
        out += fields.join(',') + '\n';
    }
    return out;
}

}  // namespace lanxu::test
