#pragma once

// The rows of a list window: a table model over the list's query that reads its rows a page at
// a time as the grid shows them, each page sought from the last row read on the whole list
// order. A whole register is never read to paint one screen.

#include "platform/grid/listquery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kv::db {
class Database;
}

namespace kv::grid {

class ListModel : public QAbstractTableModel {
public:
    // Holds the value of a cell as read (EditRole gives it too).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit ListModel(db::Database &database, QObject *parent = nullptr);

    const ListQuery &query() const { return m_query; }
    // Takes the query and reads its first page. Throws db::Error when the query fails; the
    // model is then empty.
    void setQuery(const ListQuery &query);
    // Reads the list again from its first page.
    void requery() { setQuery(m_query); }

    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    // Whether every row of the list has been read.
    bool atEnd() const { return m_atEnd; }
    // The error that stopped the last page; empty when none did.
    QString lastError() const { return m_lastError; }

    // The value of item `column` of the row as read; invalid outside the rows read.
    QVariant value(int row, int column) const;
    // The key of a row (the values of the query's key); empty outside the rows read.
    QVariantList rowKey(int row) const;
    // The row of that key, reading further pages until it is found or the list ends; -1 when
    // the list has no such row.
    int findRow(const QVariantList &key);

    // Every row of the list in order, read in pages of its own whatever the grid has read: the
    // values of the columns of each row. `visit` returns false to stop. Throws db::Error.
    void walk(const std::function<bool(const QVariantList &row)> &visit) const;
    // The number of the listed rows (one count query).
    qint64 totalCount() const;

private:
    // The page after the last row held; empty when nothing more came.
    QList<QVariantList> readPage();
    QVariantList orderValues(const QVariantList &row) const;

    db::Database &m_database;
    ListQuery m_query;
    int m_pageSize = 100;
    int m_termCount = 0;
    QList<QVariantList> m_rows;
    bool m_atEnd = true;
    QString m_lastError;
};

// The selected rows of a grid: their keys in the order in which they were selected, or every
// row of the list at once (selecting all needs no walk over the rows).
class RowSelection {
public:
    void add(const QVariantList &key);
    void remove(const QVariantList &key);
    bool contains(const QVariantList &key) const;
    void selectAll() { m_all = true; }
    void clear();

    bool all() const { return m_all; }
    bool isEmpty() const { return !m_all && m_keys.isEmpty(); }
    const QList<QVariantList> &keys() const { return m_keys; }

private:
    QList<QVariantList> m_keys;
    bool m_all = false;
};

}  // namespace kv::grid
