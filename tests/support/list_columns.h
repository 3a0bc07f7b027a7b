#pragma once

// What a list's columns say about the table they read, checked against the table's definition.

#include "platform/db/table_def.h"
#include "platform/grid/list_query.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv::test {

// The columns of the list that show one column of its first table and are marked as never Null
// when the table allows Null there, or are not so marked when the table requires a value: a seek
// on the first kind misses rows, on the second it reads an index from its start.
inline QStringList notNullMarksAgainstTheTable(const grid::ListQuery &q, const db::Catalog &catalog)
{
    static const QRegularExpression plainColumn(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    QStringList out;
    for (const grid::ListColumn &c : q.columns) {
        const QRegularExpressionMatch m = plainColumn.match(c.expression);
        if (!m.hasMatch() || m.captured(1).compare(q.from, Qt::CaseInsensitive) != 0)
            continue;
        const db::ColumnDef *column = catalog.column(q.from, m.captured(2));
        if (column && column->required != c.notNull)
            out << c.expression + (column->required ? QStringLiteral(" is required") : QStringLiteral(" may be Null"));
    }
    return out;
}

}  // namespace kv::test
