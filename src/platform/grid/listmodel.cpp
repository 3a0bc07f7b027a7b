/*
 * Serves a list query to Qt views as a table that grows page by page. setQuery() reads the first
 * page inside a model reset; after that fetchMore(), called by the view or by findRow(), appends
 * the next page, which readPage() finds by seeking past the order values of the last row held. A
 * held row carries the columns, then the order terms, then the key, so seeking and row keys need
 * no further query. RowSelection keeps keys, not row numbers, so reading more rows does not
 * disturb it.
 */
#include "platform/grid/listmodel.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/money.h"

namespace kv::grid {

namespace {

bool isAmount(const QString &format) { return format == u"#,##0.00" || format == u"0"; }

}  // namespace

ListModel::ListModel(db::Database &database, QObject *parent) : QAbstractTableModel(parent), m_database(database) {}

void ListModel::setQuery(const ListQuery &query)
{
    beginResetModel();
    // requery() passes m_query itself, so nothing may clear m_query before this assignment.
    m_query = query;
    m_termCount = int(m_query.orderTerms().size());
    m_rows.clear();
    m_atEnd = false;
    m_lastError.clear();
    try {
        m_rows = readPage();
    } catch (...) {
        // With no rows and the end marked, the view does not ask for more of a failed query. The
        // reset has to be closed before the exception leaves.
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

// Leaves m_rows alone: the caller appends the page, since fetchMore() must announce the rows
// first.
QList<QVariantList> ListModel::readPage()
{
    if (m_atEnd)
        return {};
    db::Params params;
    const bool hasAfter = !m_rows.isEmpty();
    const QString sql =
        m_query.pageSql(hasAfter, hasAfter ? orderValues(m_rows.constLast()) : QVariantList(), m_pageSize, params);
    QList<QVariantList> page;
    page.reserve(m_pageSize);
    m_database.forEachRow(sql, params, [&page](const QVariantList &row) {
        page << row;
        return true;
    });
    // Only a short page marks the end. With pages of 100, a list of 250 rows ends on the page of
    // 50, while one of 200 takes a third, empty page to find out.
    if (page.size() < m_pageSize)
        m_atEnd = true;
    return page;
}

QVariantList ListModel::orderValues(const QVariantList &row) const
{
    // With 5 columns and 2 order terms these are items 5 and 6; the key starts at item 7.
    return row.mid(m_query.orderItemStart(), m_termCount);
}

int ListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_query.columns.size()); }

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_query.columns.size())
        return {};
    const QVariant &v = m_rows.at(index.row()).at(index.column());
    const ListColumn &column = m_query.columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: return formatValue(v, column.format);
    case Qt::EditRole:
    case ValueRole: return v;
    case Qt::TextAlignmentRole:
        return isAmount(column.format) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();  // the rows' selectors carry no numbers
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_query.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_query.columns.at(section).caption;
}

bool ListModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && !m_atEnd; }

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    // A page is read first and then announced, so the view never sees rows that are not there.
    QList<QVariantList> page;
    try {
        page = readPage();
    } catch (const std::exception &e) {
        // Stops the view from asking for the failing page again. The end is then marked though
        // rows may remain, and lastError() tells the two cases apart.
        m_atEnd = true;
        m_lastError = QString::fromLocal8Bit(e.what());
        return;
    }
    // An empty page would announce a range whose last row lies before its first, such as 100 to
    // 99.
    if (page.isEmpty())
        return;
    const int before = int(m_rows.size());
    beginInsertRows({}, before, before + int(page.size()) - 1);
    m_rows += page;
    endInsertRows();
}

QVariant ListModel::value(int row, int column) const
{
    // The bound is the row's own size, not the column count, so order terms and key items can be
    // read too.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

QVariantList ListModel::rowKey(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).mid(m_query.keyItemStart(), m_query.key.size());
}

// Pages read during the search stay in the model. A page that fails also ends it with -1.
int ListModel::findRow(const QVariantList &key)
{
    if (key.isEmpty())
        return -1;
    for (int row = 0;; ++row) {
        while (row >= m_rows.size()) {
            if (!canFetchMore())
                return -1;
            const int before = int(m_rows.size());
            fetchMore();
            if (m_rows.size() == before)
                return -1;
        }
        const QVariantList k = rowKey(row);
        bool same = k.size() == key.size();
        // Compared as text, so a key holding the number 5 matches one holding "5".
        for (qsizetype i = 0; same && i < k.size(); ++i)
            same = k.at(i).toString() == key.at(i).toString();
        if (same)
            return row;
    }
}

void ListModel::walk(const std::function<bool(const QVariantList &row)> &visit) const
{
    const qsizetype columns = m_query.columns.size();
    bool hasAfter = false;
    QVariantList after;
    while (true) {
        db::Params params;
        const QString sql = m_query.pageSql(hasAfter, after, m_pageSize, params);
        int read = 0;
        bool stopped = false;
        m_database.forEachRow(sql, params, [&](const QVariantList &row) {
            ++read;
            // Taken from the full row, since the visitor gets the columns alone.
            after = row.mid(m_query.orderItemStart(), m_termCount);
            stopped = !visit(row.mid(0, columns));
            return !stopped;
        });
        if (stopped || read < m_pageSize)
            return;
        hasAfter = true;
    }
}

qint64 ListModel::totalCount() const
{
    db::Params params;
    const QString sql = m_query.countSql(params);
    return m_database.scalar(sql, params).toLongLong();
}

void RowSelection::add(const QVariantList &key)
{
    // A key added twice keeps its first place.
    if (!contains(key))
        m_keys << key;
}

void RowSelection::remove(const QVariantList &key) { m_keys.removeAll(key); }

bool RowSelection::contains(const QVariantList &key) const { return m_keys.contains(key); }

void RowSelection::clear()
{
    m_keys.clear();
    m_all = false;
}

}  // namespace kv::grid
