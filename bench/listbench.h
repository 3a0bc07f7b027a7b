#pragma once

// What the list benchmarks over a list query share: the timings and plain page of pagebench.h, and
// a page sought from the middle of the list on the list's order.

#include "pagebench.h"

#include "platform/grid/listquery.h"

namespace kv::bench {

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
