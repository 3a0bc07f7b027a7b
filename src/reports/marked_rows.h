#pragma once

// A printout of rows its user marked one by one reads them as every report reads its rows, in
// steps (stepped_rows.h), and is checked on what it reads: the identity of each row given to the
// layout is read with it, and once the rows have all been given, a marked row that was not among
// them (deleted, replaced, moved or changed since it was marked) fails the reading with
// MarkedRowsGone. A printout lays its pages out whole before any goes to the printer, the file or
// the preview, so nothing goes out: the user is told which rows are gone and what became of them.

#include "platform/report/row_source.h"
#include "reports/report_sql.h"

#include <QList>
#include <QSet>

#include <memory>
#include <stdexcept>

namespace kv::reports {

// The marked rows a printout did not find among the rows it read.
class MarkedRowsGone : public std::runtime_error {
public:
    explicit MarkedRowsGone(QList<shell::MarkedRow> missing);
    const QList<shell::MarkedRow> &missing() const { return m_missing; }

private:
    QList<shell::MarkedRow> m_missing;
};

class MarkedRowsRead : public report::RowSource {
public:
    // The rows of `statement`, each read with the identity column of `check`, which the rows
    // given leave out.
    MarkedRowsRead(db::Database &database, grid::SteppedStatement statement, MarkedCheck check);
    ~MarkedRowsRead() override;

    QStringList columnNames() const override;
    bool prepare(int milliseconds) override;
    // Fails with MarkedRowsGone at the end of the rows where a marked row was not given.
    QList<QList<QVariant>> next(int count) override;
    void rewind() override;
    bool takeRestart() override;
    void release() override;
    // Whether the statement gives no row.
    bool isEmpty();
    // The marked rows not among the rows given since the last rewind.
    QList<shell::MarkedRow> missing() const;

private:
    std::unique_ptr<SteppedRows> m_rows;
    MarkedCheck m_check;
    QSet<qint64> m_seen;
    bool m_restart = false;
};

}  // namespace kv::reports
