#pragma once

// A report's rows in their order as the layout reaches them, a run at a time, read in short steps
// (platform/grid/stepped_order.h), so that no read of a report holds another user's save for long
// and only the rows of the page being laid out are held.
//
// The rows of a report are those its statement gives when the report starts, each printed once
// as it stands when its run is read and only while it still meets the statement's conditions: a
// row deleted, moved to another register, re-dated or renumbered out of the parameters, or
// replaced by another under its freed row id since is left out; a row added since is not among
// them. Where another user's save moved rows into the rows given, the layout starts again.

#include "platform/db/database.h"
#include "platform/grid/stepped_order.h"
#include "platform/report/row_source.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv::reports {

class SteppedRows : public report::RowSource {
public:
    SteppedRows(db::Database &database, grid::SteppedStatement statement);
    ~SteppedRows() override;

    QStringList columnNames() const override { return m_names; }
    bool prepare(int milliseconds) override;
    QList<QList<QVariant>> next(int count) override;
    void rewind() override;
    bool takeRestart() override { return m_order.takeRestart(); }
    void release() override;
    // Whether the statement gives no row.
    bool isEmpty();

    // For tests: the rows one step finds, and the row ids one span covers, at most.
    void setStepRows(int rows) { m_order.setStepRows(rows); }
    // The statements the read has run so far.
    int statementsRun() const { return m_order.statementsRun() + m_wholeStatements; }
    using Way = grid::SteppedOrder::Way;
    Way way() const { return m_order.way(); }

private:
    // The statement's rows read whole where the order cannot be taken in steps.
    void readWhole();

    db::Database &m_db;
    grid::SteppedStatement m_statement;
    QStringList m_names;
    grid::SteppedOrder m_order;
    qsizetype m_next = 0;
    bool m_wholeRead = false;
    QList<QList<QVariant>> m_whole;
    int m_wholeStatements = 0;
};

}  // namespace kv::reports
