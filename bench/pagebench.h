#pragma once

// What the list benchmarks share: the median of repeated timings and a page stepped through the
// plain SQLite API on the statement the database layer keeps.

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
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

}  // namespace kv::bench
