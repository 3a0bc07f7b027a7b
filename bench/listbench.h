#pragma once

// What the list benchmarks share: a median of repeated timings, and a page stepped through the
// plain SQLite API on the statement the database layer keeps, as the baseline of the layer.

#include "platform/db/database.h"
#include "platform/grid/listquery.h"

#include <QElapsedTimer>
#include <QList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace kv::bench {

template <class F>
double medianMs(int repeats, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Steps the statement the layer keeps through the plain API, every field read into a value.
inline int rawPage(db::Database &d, const QString &sql, const db::Params &params)
{
    sqlite3_stmt *stmt = d.prepare(sql);
    d.bind(stmt, params);
    QList<QVariantList> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_TEXT:
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                break;
            case SQLITE_INTEGER: row << qint64(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: row << sqlite3_column_double(stmt, c); break;
            default: row << QVariant(); break;
            }
        }
        rows << row;
    }
    sqlite3_reset(stmt);
    return int(rows.size());
}

// A page of `pageRows` rows from the middle of the list, sought on the list's order: through the
// database layer and through the plain API on the same statement.
struct PageFigures {
    double layerMs = 0;
    double plainMs = 0;
    int layerRows = 0;
    int plainRows = 0;
};

inline PageFigures pageFromTheMiddle(db::Database &d, const grid::ListQuery &q, qint64 listed, int pageRows)
{
    // The order values of the row in the middle of the list open the sought page.
    db::Params params;
    const QString sql = q.pageSql(false, {}, 1, params);
    params.removeLast();
    QVariantList after;
    d.forEachRow(sql + QStringLiteral(" OFFSET ?"), params + db::Params{1, listed / 2}, [&](const QVariantList &row) {
        after = row.mid(q.orderItemStart(), int(q.orderTerms().size()));
        return false;
    });
    db::Params seekParams;
    const QString seekSql = q.pageSql(true, after, pageRows, seekParams);
    PageFigures f;
    f.layerMs = medianMs(200, [&] {
        QList<QVariantList> page;
        d.forEachRow(seekSql, seekParams, [&page](const QVariantList &row) {
            page << row;
            return true;
        });
        f.layerRows = int(page.size());
    });
    f.plainMs = medianMs(200, [&] { f.plainRows = rawPage(d, seekSql, seekParams); });
    return f;
}

}  // namespace kv::bench
