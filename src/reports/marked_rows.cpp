#include "reports/marked_rows.h"

#include <utility>

namespace kv::reports {

namespace {

// The statement with the identity column last.
grid::SteppedStatement withIdentity(grid::SteppedStatement statement, const QString &identityColumn)
{
    statement.columns << identityColumn;
    return statement;
}

}  // namespace

MarkedRowsGone::MarkedRowsGone(QList<shell::MarkedRow> missing)
    : std::runtime_error("marked rows gone"), m_missing(std::move(missing))
{
}

MarkedRowsRead::MarkedRowsRead(db::Database &database, grid::SteppedStatement statement, MarkedCheck check)
    : m_rows(std::make_unique<SteppedRows>(database, withIdentity(std::move(statement), check.identityColumn))),
      m_check(std::move(check))
{
}

MarkedRowsRead::~MarkedRowsRead() = default;

QStringList MarkedRowsRead::columnNames() const
{
    QStringList names = m_rows->columnNames();
    names.removeLast();
    return names;
}

bool MarkedRowsRead::prepare(int milliseconds) { return m_rows->prepare(milliseconds); }

QList<QList<QVariant>> MarkedRowsRead::next(int count)
{
    QList<QList<QVariant>> rows = m_rows->next(count);
    for (QList<QVariant> &row : rows) {
        const QVariant identity = row.takeLast();
        if (!identity.isNull())
            m_seen.insert(identity.toLongLong());
    }
    if (rows.size() < count) {
        // The rows given are not the first any more where their order was taken again: the
        // layout starts again from the first, and the rows are checked at the end of that.
        if (m_rows->takeRestart()) {
            m_restart = true;
        } else if (QList<shell::MarkedRow> gone = missing(); !gone.isEmpty()) {
            throw MarkedRowsGone(std::move(gone));
        }
    }
    return rows;
}

void MarkedRowsRead::rewind()
{
    m_seen.clear();
    m_rows->rewind();
}

bool MarkedRowsRead::takeRestart() { return std::exchange(m_restart, false) || m_rows->takeRestart(); }

void MarkedRowsRead::release()
{
    m_seen.clear();
    m_rows->release();
}

bool MarkedRowsRead::isEmpty() { return m_rows->isEmpty(); }

QList<shell::MarkedRow> MarkedRowsRead::missing() const
{
    QList<shell::MarkedRow> gone;
    for (const shell::MarkedRow &row : m_check.rows) {
        if (row.identity && !m_seen.contains(*row.identity))
            gone << row;
    }
    return gone;
}

}  // namespace kv::reports
