#pragma once

// How SQLite runs a statement: whether its rows come in the order of an index, sought on it, or
// are sorted after they were all read.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kv::test {

// The lines of the statement's query plan.
inline QStringList queryPlan(db::Database &d, const QString &sql, const db::Params &params)
{
    QStringList lines;
    d.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params, [&lines](const QVariantList &row) {
        lines << row.value(3).toString();
        return true;
    });
    return lines;
}

// Whether the plan reads the first table through an index on the statement's whole order: no
// sort of the rows read ("USE TEMP B-TREE") and a search, not a scan, of that table.
inline bool seeksOnAnIndex(const QStringList &plan, const QString &table)
{
    bool searched = false;
    for (const QString &line : plan) {
        if (line.contains(QStringLiteral("TEMP B-TREE")))
            return false;
        if (line.startsWith(QStringLiteral("SEARCH ") + table + u' ') && line.contains(QStringLiteral("INDEX")))
            searched = true;
    }
    return searched;
}

}  // namespace kv::test
