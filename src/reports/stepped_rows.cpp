/*
 * Hands a report its rows a run at a time, from an order built in steps or, where that order
 * reports Way::Statement, from one whole read of the statement. Both sources share the position
 * m_next, which rewind and release set back to 0. Calling prepare first is optional for the rows,
 * since next takes the steps it still lacks.
 */
#include "reports/stepped_rows.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace kv::reports {

// The class declares m_statement before m_order, so the statement is copied before the move
// empties the parameter.
SteppedRows::SteppedRows(db::Database &database, grid::SteppedStatement statement)
    : m_db(database), m_statement(statement), m_order(database.handle(), std::move(statement))
{
    db::Params values;
    sqlite3_stmt *stmt = m_db.prepare(m_statement.sql(values));
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        m_names << QString::fromUtf8(sqlite3_column_name(stmt, i));
}

SteppedRows::~SteppedRows() = default;

void SteppedRows::readWhole()
{
    if (m_wholeRead)
        return;
    db::Params values;
    const QString sql = m_statement.sql(values);
    m_db.forEachRow(sql, values, [this](const QList<QVariant> &row) {
        m_whole.append(row);
        return true;
    });
    ++m_wholeStatements;
    m_wholeRead = true;
}

bool SteppedRows::prepare(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The step comes before the clock test, so even 0 milliseconds takes one step.
    while (m_order.step() && timer.elapsed() < milliseconds) {
    }
    if (m_order.way() == Way::Statement)
        readWhole();
    return m_order.ordered();
}

bool SteppedRows::isEmpty()
{
    while (m_order.size() == 0 && m_order.step()) {
    }
    if (m_order.way() == Way::Statement) {
        readWhole();
        return m_whole.isEmpty();
    }
    return m_order.size() == 0;
}

void SteppedRows::rewind()
{
    m_next = 0;
    m_order.rewind();
}

void SteppedRows::release()
{
    m_order.release();
    m_next = 0;
    m_whole.clear();
    m_wholeRead = false;
}

QList<QList<QVariant>> SteppedRows::next(int count)
{
    // As many rows of the order as the run needs: a walk goes on as far, any other way is
    // finished first.
    while (m_order.size() < m_next + count && m_order.step()) {
    }
    if (m_order.way() == Way::Statement) {
        readWhole();
        const QList<QList<QVariant>> rows = m_whole.mid(m_next, count);
        m_next += rows.size();
        return rows;
    }
    QList<QList<QVariant>> rows;
    // The rows left out are made up from those after them.
    while (rows.size() < count && m_next < m_order.size()) {
        const qsizetype take = std::min<qsizetype>(count - rows.size(), m_order.size() - m_next);
        rows += m_order.rows(m_next, take);
        // m_next counts places in the order, not rows given. From place 0 with 50 wanted and 3
        // left out, 47 rows are held at place 50, and the loop below lengthens the order to 53.
        m_next += take;
        while (m_order.size() < m_next + count - rows.size() && m_order.step()) {
        }
    }
    return rows;
}

}  // namespace kv::reports
