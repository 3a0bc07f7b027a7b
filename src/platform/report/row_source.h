#pragma once

// Where a report takes its rows from: in their order, a run at a time as the layout reaches them,
// so that a long report holds only the rows of the page it lays out.

#include <QList>
#include <QStringList>
#include <QVariant>

namespace kv::report {

class RowSource {
public:
    virtual ~RowSource() = default;

    // The names of the columns, for the messages about a value that does not suit.
    virtual QStringList columnNames() const = 0;
    // Does a part of the work that comes before the rows (such as finding their order), for
    // about `milliseconds`; true once none is left. Rows may be asked for at any time: what is
    // left is then done first.
    virtual bool prepare(int milliseconds) = 0;
    // Up to `count` rows after those given since the last rewind; fewer only at the end.
    virtual QList<QList<QVariant>> next(int count) = 0;
    // The rows from the first again.
    virtual void rewind() = 0;
    // Whether the rows given since the last rewind are no longer the source's first rows (it has
    // taken their order again meanwhile): a layout made of them starts again. Asked once.
    virtual bool takeRestart() { return false; }
    // Lets go of what the source holds for its reading (such as its rows' order): the rows are
    // read from the first again, as at the start.
    virtual void release() { rewind(); }
};

// Rows held in memory.
class HeldRows : public RowSource {
public:
    HeldRows(QStringList names, QList<QList<QVariant>> rows) : m_names(std::move(names)), m_rows(std::move(rows)) {}

    QStringList columnNames() const override { return m_names; }
    bool prepare(int) override { return true; }
    QList<QList<QVariant>> next(int count) override
    {
        const QList<QList<QVariant>> rows = m_rows.mid(m_next, count);
        m_next += rows.size();
        return rows;
    }
    void rewind() override { m_next = 0; }

private:
    QStringList m_names;
    QList<QList<QVariant>> m_rows;
    qsizetype m_next = 0;
};

}  // namespace kv::report
