// The list model: the query set and its first page, the values and keys asked of it, and a row
// found or every row walked. Its page reads, its kept order and its background reads are in the
// files beside it.
#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/grid/list_model_parts.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

namespace kv::grid {

namespace {

bool isAmount(const QString &format) { return format == u"#,##0.00" || format == u"0"; }

int indexOfExpression(const QStringList &items, const QString &expression)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(expression, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Whether two queries have one shape: the same statements and order terms whatever values they
// bind, so that they read their lists alike. Compared part by part, building nothing: it runs
// before every first page of a filter typed again or a list read again.
bool sameShape(const ListQuery &a, const ListQuery &b)
{
    const auto sameColumn = [](const ListColumn &x, const ListColumn &y) {
        return x.expression == y.expression && x.visible == y.visible && x.notNull == y.notNull && x.orderBy == y.orderBy;
    };
    const auto sameCondition = [](const Condition &x, const Condition &y) { return x.sql == y.sql; };
    return a.from == b.from && a.joins == b.joins && a.key == b.key && a.keyOrder == b.keyOrder && a.carried == b.carried && a.fixed == b.fixed
           && a.defaultOrder == b.defaultOrder && a.order == b.order && a.joinsKeepRows == b.joinsKeepRows
           && a.joinsOnlyDrop == b.joinsOnlyDrop
           && std::equal(a.columns.cbegin(), a.columns.cend(), b.columns.cbegin(), b.columns.cend(), sameColumn)
           && std::equal(a.conditions.cbegin(), a.conditions.cend(), b.conditions.cbegin(), b.conditions.cend(),
                         sameCondition);
}

bool sameKey(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).toString() != b.at(i).toString())
            return false;
    }
    return true;
}

// "a = ? AND b = ?" of the key's columns.
// The rows a walk (walkFrom) reads in one statement: short enough that no other user's save waits
// long for it.
constexpr int kWalkRows = 256;

Condition keyCondition(const QStringList &key, const QVariantList &values)
{
    QStringList parts;
    for (const QString &k : key)
        parts << k + QStringLiteral(" = ?");
    return {parts.join(QStringLiteral(" AND ")), values};
}

}  // namespace

ListModel::ListModel(db::Database &database, QObject *parent) : QAbstractTableModel(parent), m_database(database) {}

ListModel::~ListModel()
{
    m_exactCount.cancel();
    m_keptReader.cancel();
    finalizeReads();
    dropPages();
}

void ListModel::setQuery(const ListQuery &query)
{
    m_exactCount.cancel();
    m_keptReader.cancel();
    // The same rows in another order (a click on a column's header): what was counted of them
    // still holds while nothing was written.
    const quint32 version = m_database.handle() ? m_database.dataVersion() : 0;
    Condition now = query.where();
    const bool noneLeftOut = m_noneLeftOut && version == m_noneLeftOutVersion && query.from == m_query.from
                             && query.joins == m_query.joins && m_where.sql == now.sql && m_where.values == now.values;
    // What the query's shape gives (the items read, the order's terms and ways, the texts of its
    // statements) is worked out again only when the shape changes: a filter typed again or a list
    // read again keeps it, and only binds its values anew.
    const bool shapeKept = m_shapeHandle && m_shapeHandle == m_database.handle() && sameShape(query, m_query);
    beginResetModel();
    m_query = query;
    m_where = std::move(now);
    for (auto &bySeek : m_reads)
        for (auto &byDirection : bySeek)
            for (ReadStatement &r : byDirection)
                (shapeKept ? r.rebind : r.stale) = true;
    m_rowReadRebind = true;
    if (!shapeKept) {
        m_shapeHandle = m_database.handle();
        m_texts = {};
        m_startsElsewhere.reset();
        m_keepable = m_query.rowsAreFirstTableRows() && m_database.handle();
        m_items.clear();
        m_columnItem.clear();
        m_orderItems.clear();
        m_keyItems.clear();
        for (const ListColumn &c : m_query.columns) {
            if (c.visible) {
                m_columnItem << int(m_items.size());
                m_items << c.expression;
            } else {
                m_columnItem << -1;
            }
        }
        const auto itemOf = [this](const QString &expression) {
            int i = indexOfExpression(m_items, expression);
            if (i < 0) {
                i = int(m_items.size());
                m_items << expression;
            }
            return i;
        };
        sqlite3_finalize(m_rowRead);
        m_rowRead = nullptr;
        m_terms = m_query.orderTerms();
        m_rowSeek = std::all_of(m_terms.cbegin(), m_terms.cend(), [this](const OrderTerm &t) {
            return t.notNull && t.descending == m_terms.constFirst().descending;
        });
        for (const OrderTerm &t : std::as_const(m_terms))
            m_orderItems << itemOf(t.expression);
        for (const QString &k : m_query.key)
            m_keyItems << itemOf(k);
        m_carriedItems.clear();
        for (const QString &c : m_query.carried)
            m_carriedItems << itemOf(c);
        m_skipOnFirstTable = m_rowSeek && m_query.placedByFirstTable();
        // Joins that were counted to leave none of the rows out place them as the first table does.
        ListQuery keepingRows = m_query;
        keepingRows.joinsKeepRows = true;
        m_skipWhenNoneLeftOut =
            m_rowSeek && !m_skipOnFirstTable && m_query.joinsOnlyDrop && keepingRows.placedByFirstTable();
        for (const OrderTerm &t : std::as_const(m_terms))
            m_keepable = m_keepable && keptTerm(m_database.handle(), t.expression, t.descending).has_value();
    }
    dropPages();
    dropKept();
    m_keptGivenUp = false;
    m_keptScheduled = false;
    m_ordering.reset();
    m_noneLeftOut = noneLeftOut;
    m_firstTableCount = -1;
    m_queryVersion = version;
    m_queryCountLaterFrom = m_countLaterFrom;
    m_queryLastRowId = -1;
    m_count = 0;
    m_countPending = false;
    m_countExact = false;
    m_countVersion.reset();
    m_placed.reset();
    ++m_queryNumber;
    m_lastError.clear();
    QList<db::BackgroundRow::Query> later;
    // A list of a short table that its first page does not give whole: counted here once the first
    // screen is painted.
    bool countHereLater = false;
    try {
        later = countRows();
        // The first table's last row id, where the count looked at it on the file as it is.
        if (boundsHeld(m_database.dataVersion()))
            m_queryLastRowId = m_bounds.last;
        m_sorts = false;
        // A filter that reads the rows of a long table: the list is read whole once in the
        // background and kept in order, and counted so. When the first page takes long to find
        // (a filter that leaves few rows walks the list's index far), that read starts at once and
        // races it: the first of the two to have the page gives it.
        const bool readsRows = m_countAfterFirstPage && m_keepable;
        m_racing = m_countPending && readsRows;
        const bool startsElsewhere = readsRows && keptReadStartsElsewhere();
        m_raceEarly = m_racing && startsElsewhere;
        // A filter on a joined table that leaves no more than a page (a rare seller's documents):
        // the list is read whole here at once, from that table, and kept with its count, instead
        // of walking the list's index through rows the filter leaves out; in a short table too.
        if (startsElsewhere && keepShortHere())
            m_racing = false;
        m_scanShort = readsRows && !m_countPending && !startsElsewhere && m_count > m_pageSize;
        // An order no index gives (a click on a column's header, a filter in such an order): the
        // rows are kept at once, in short steps, and the first page read from them, instead of one
        // statement sorting the whole list for the first page while every other user's save waits
        // for it (a filter's first page raced the rows read whole till they were all there), and
        // the list read whole again for the next pages (or for the current row kept current).
        // A list longer than one step's read is kept in the background instead, and shows no row
        // until its order is there (keepBehind), so that the window answers meanwhile.
        if (m_keepable && !m_kept && m_count > m_pageSize && readSorts()) {
            if (keepBehind(later)) {
                m_racing = false;
            } else {
                keepHere();
                if (m_kept) {
                    m_count = qint64(m_keptRows.size());
                    m_countPending = false;
                    m_racing = false;
                }
            }
        }
        if (m_count > 0 && !m_pages.contains(0)) {
            readPage(0);
            m_racing = false;
            m_scanShort = false;
            // The statement that read the first page sorted the rows: no index gives the order.
            sqlite3_stmt *first = m_reads[false][false][false].stmt;
            m_sorts = !m_kept && first && sqlite3_stmt_status(first, SQLITE_STMTSTATUS_SORT, 1) > 0;
        }
        if ((m_countAfterFirstPage || m_countPending) && !m_kept && !m_ordering) {
            const auto first = m_pages.constFind(0);
            const int read = first == m_pages.cend() ? 0 : first->rows;
            if (read < m_pageSize && read < m_count) {
                // The first page is the whole list.
                m_count = read;
                m_countPending = false;
                countedNow();
                m_keptReader.cancel();
                m_keptRead.reset();
            } else if (m_countAfterFirstPage && !m_countPending) {
                // A table too short to count in the background: counted here, but once the first
                // screen is painted (the count reads every row the filter tests, a few
                // milliseconds at ten thousand rows, the first page a fraction of that); shown
                // with the table's bound meanwhile, as a long list is.
                m_countPending = true;
                countHereLater = true;
            }
        }
        m_racing = false;
        m_scanShort = false;
    } catch (...) {
        m_racing = false;
        m_scanShort = false;
        m_count = 0;
        m_countPending = false;
        m_ordering.reset();
        m_keptReader.cancel();
        dropKept();
        dropPages();
        endResetModel();
        throw;
    }
    endResetModel();
    // What waits for the first screen runs in one call once the screen is painted (a read in the
    // background started before would take the processor from its drawing on a busy machine): the
    // count of a long list read on its index alone; an order no index gives read whole and kept,
    // and so a long filtered list, whose count comes with it (its rows are read once); and the ids
    // kept for the list before given back.
    const bool countOnIndex = m_countPending && !m_countAfterFirstPage;
    const bool keepLater = !m_kept && !m_keptRead && m_keepable && m_count > m_pageSize
                           && (m_sorts || (m_countPending && m_countAfterFirstPage && !countHereLater));
    const bool countLater = m_countPending && m_countAfterFirstPage && !m_keptRead && !countHereLater;
    if (!countOnIndex && !keepLater && !countLater && !countHereLater) {
        releaseKept();
        return;
    }
    m_keptScheduled = keepLater;
    afterFirstScreen([this, number = m_queryNumber, countOnIndex, keepLater, countLater, countHereLater, later] {
        if (number != m_queryNumber)
            return;
        if (countOnIndex && m_countPending)
            startCount(later);
        m_keptScheduled = false;
        // Kept here meanwhile (a row looked for), or without a second connection kept here when a
        // page past the first is wanted; a filter's count then comes as any other.
        if (!m_kept && !(keepLater && startKeptRead()) && m_countPending) {
            if (countHereLater)
                settleCount();
            else if (countLater)
                startCount(later);
        }
        if (!m_kept)
            std::vector<qint64>().swap(m_keptRows);
    });
}

QString ListModel::shapeText(std::optional<QString> &text, const std::function<QString(db::Params &)> &make,
                             db::Params &params) const
{
    if (!text) {
        db::Params ignored;
        text = make(ignored);
    }
    // A statement of no text binds nothing.
    if (!text->isEmpty())
        params += m_where.values;
    return *text;
}

int ListModel::setQueryFinding(const ListQuery &query, const QVariantList &key)
{
    // The same list of a file nobody has written to since it was read (a picker asked again, a
    // list refreshed with nothing new): its count, its order and its pages stand, and the row is
    // found among them instead of being counted again on a list read anew.
    // The views are reset as after a reading.
    if (sameList(query) && unwritten()) {
        beginResetModel();
        endResetModel();
        return findRow(key);
    }
    // The same list of a file written to since: where the row stood among the pages held, and the
    // first table's last row id then, after which the rows added since come.
    const int stood = sameList(query) ? heldRow(key) : -1;
    const qint64 lastRowId = m_queryLastRowId;
    setQuery(query);
    const int placed = stood >= 0 ? placeWhereItStood(stood, key, lastRowId) : -1;
    return placed >= 0 ? placed : findRow(key);
}

bool ListModel::sameList(const ListQuery &query) const
{
    // An empty condition (no saved filter kept) adds nothing to the statements.
    const auto stated = [](ListQuery q) {
        q.conditions.removeIf([](const Condition &c) { return c.isEmpty(); });
        return q;
    };
    if (!m_shapeHandle || m_shapeHandle != m_database.handle() || !m_lastError.isEmpty()
        || m_queryCountLaterFrom != m_countLaterFrom || !sameShape(stated(query), stated(m_query)))
        return false;
    const Condition now = query.where();
    return now.sql == m_where.sql && now.values == m_where.values;
}

bool ListModel::unwritten() const
{
    const std::optional<quint32> version = freshDataVersion();
    return version && *version == m_queryVersion;
}

std::optional<quint32> ListModel::freshDataVersion() const
{
    // A statement begun on the file sees what other programs wrote since; the data version then
    // tells.
    try {
        m_database.scalar(QStringLiteral("PRAGMA schema_version"));
        return m_database.dataVersion();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int ListModel::placeWhereItStood(int stood, const QVariantList &key, qint64 lastRowId)
{
    // Only a list counted on its index in the background: its count settles the row's place.
    if (!m_countPending || m_countAfterFirstPage || m_sorts || m_kept || m_keptRead || m_keptScheduled
        || stood >= m_count)
        return -1;
    const int held = heldRow(key);
    if (held >= 0)
        return held;
    try {
        const std::optional<QVariantList> order = orderOf(key);
        if (!order)
            return -1;
        // Rows added since (a new document, the write users make most) come before the row or after
        // it: the row moves down by those before it, the rows before it as they were counted.
        const qint64 row = stood + addedBefore(*order, lastRowId);
        if (row >= m_count || m_pages.contains(int(row / m_pageSize)))
            return -1;
        readPageAround(int(row), key, *order);
        if (!m_pages.contains(int(row / m_pageSize)))
            return -1;
        m_placed = Placed{key, *order, int(row)};
        return int(row);
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return -1;
    }
}

qint64 ListModel::addedBefore(const QVariantList &order, qint64 lastRowId) const
{
    // Rows added beyond this many (an import) are left to the count in the background: looking at
    // each of them would keep the window waiting.
    constexpr qint64 kAddedLooked = 10000;
    if (lastRowId < 0 || !boundsHeld(m_database.dataVersion()) || m_bounds.last <= lastRowId
        || m_bounds.last - lastRowId > kAddedLooked)
        return 0;
    db::Params params;
    const QString sql = m_query.countAddedSql(m_query.seekCondition(order, true), lastRowId, params);
    return m_database.scalar(sql, params).toLongLong();
}

void ListModel::settlePlaced(qint64 row)
{
    if (!m_placed)
        return;
    const Placed placed = *std::exchange(m_placed, std::nullopt);
    if (row == placed.row || row >= m_count)
        return;
    // The views' current row and selection go with the row to its place, where its page is read
    // around it: the pages read around where it stood are not where they show.
    Q_EMIT layoutAboutToBeChanged();
    QModelIndexList from;
    QModelIndexList to;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &i : persistent) {
        if (i.row() == placed.row) {
            from << i;
            to << index(int(row), i.column());
        }
    }
    changePersistentIndexList(from, to);
    dropPages();
    try {
        readPageAround(int(row), placed.key, placed.order);
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
    }
    Q_EMIT layoutChanged();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(qMin<qint64>(m_count, std::numeric_limits<int>::max()));
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_query.columns.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_query.columns.size())
        return {};
    const ListColumn &column = m_query.columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return formatValue(value(index.row(), index.column()), column.format);
    case Qt::EditRole:
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return isAmount(column.format) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                       : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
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

QModelIndexList ListModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                 Qt::MatchFlags flags) const
{
    QList<int> rows;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        for (int r = 0; r < it->rows; ++r)
            rows << it.key() * m_pageSize + r;
    }
    std::sort(rows.begin(), rows.end());
    // From the start row on, then (wrapping) the rows held before it.
    const qsizetype before = std::lower_bound(rows.begin(), rows.end(), start.row()) - rows.begin();
    std::rotate(rows.begin(), rows.begin() + before, rows.end());
    if (!flags.testFlag(Qt::MatchWrap))
        rows.resize(rows.size() - before);
    const QString text = value.toString();
    const Qt::CaseSensitivity cs = flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QModelIndexList out;
    for (int row : std::as_const(rows)) {
        const QString shown = data(index(row, start.column()), role).toString();
        const bool hit =
            (flags & Qt::MatchTypeMask) == Qt::MatchExactly ? shown.compare(text, cs) == 0 : shown.startsWith(text, cs);
        if (hit) {
            out << index(row, start.column());
            if (hits > 0 && out.size() >= hits)
                break;
        }
    }
    return out;
}

QVariant ListModel::value(int row, int column) const
{
    if (column < 0 || column >= m_columnItem.size())
        return {};
    const int item = m_columnItem.at(column);
    if (item >= 0) {
        const Page *page = pageOf(row);
        return page ? cellValue(*page, row % m_pageSize, item) : QVariant();
    }
    if (row < 0 || row >= m_count)
        return {};
    if (m_wholeRow != row) {
        m_wholeValues = rowByKey(rowKey(row));
        m_wholeRow = row;
    }
    return m_wholeValues.value(column);
}

QVariantList ListModel::rowKey(int row) const { return values(row, m_keyItems); }

QVariantList ListModel::carriedValues(int row) const { return values(row, m_carriedItems); }

QVariantList ListModel::orderValues(int row) const { return values(row, m_orderItems); }

QVariantList ListModel::rowByKey(const QVariantList &key) const
{
    if (key.isEmpty() || key.size() != m_query.key.size())
        return {};
    QStringList items;
    for (const ListColumn &c : m_query.columns)
        items << c.expression;
    ListQuery q = m_query;
    q.conditions << keyCondition(m_query.key, key);
    db::Params params;
    const QString sql = q.readSql(items, ListQuery::Read{false, {}, false, 0, 1}, params);
    QVariantList out;
    try {
        m_database.forEachRow(sql, params, [&out](const QVariantList &row) {
            out = row;
            return false;
        });
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
    }
    return out;
}

int ListModel::heldRow(const QVariantList &key) const
{
    if (key.isEmpty() || key.size() != m_query.key.size())
        return -1;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        for (int r = 0; r < it->rows; ++r) {
            QVariantList k;
            for (int item : std::as_const(m_keyItems))
                k << cellValue(*it, r, item);
            if (sameKey(k, key))
                return it.key() * m_pageSize + r;
        }
    }
    return -1;
}

std::optional<QVariantList> ListModel::orderOf(const QVariantList &key) const
{
    ListQuery q = m_query;
    q.conditions << keyCondition(m_query.key, key);
    QStringList terms;
    for (const OrderTerm &t : m_query.orderTerms())
        terms << t.expression;
    db::Params params;
    const QString sql = q.readSql(terms, ListQuery::Read{false, {}, false, 0, 1}, params);
    std::optional<QVariantList> order;
    m_database.forEachRow(sql, params, [&](const QVariantList &row) {
        order = row;
        return false;
    });
    return order;
}

qint64 ListModel::rowsBefore(const QVariantList &order) const
{
    db::Params params;
    const QString sql = rowsBeforeSql(order, params);
    return m_database.scalar(sql, params).toLongLong();
}

QString ListModel::rowsBeforeSql(const QVariantList &order, db::Params &params) const
{
    return placingQuery().countSql(m_query.seekCondition(order, true), params);
}

ListQuery ListModel::placingQuery() const
{
    // Where the joins leave out none of the first table's rows, those rows alone give the place
    // (on the order's index, without the joins).
    ListQuery counted = m_query;
    counted.joinsKeepRows = m_query.joinsKeepRows || (m_noneLeftOut && m_database.dataVersion() == m_noneLeftOutVersion);
    return counted;
}

int ListModel::findRow(const QVariantList &key)
{
    if (key.isEmpty() || key.size() != m_query.key.size())
        return -1;
    const int held = heldRow(key);
    if (held >= 0)
        return held;
    try {
        // In a kept order: the row's place among the kept ids.
        if (!m_kept && m_keptRead && m_keptRead->done.load(std::memory_order_acquire))
            adoptKept(false);
        // No row is shown until the order read in the background is there.
        if (m_ordering)
            return -1;
        // An order no index gives, not kept yet: kept here at once, in one read of the rows, rather
        // than the rows before this one counted and the pages around it sorted again.
        if (!m_kept && !m_keptRead && !m_keptGivenUp && m_sorts && m_keepable && m_count > m_pageSize)
            keepHere();
        if (m_kept) {
            ListQuery q = m_query;
            q.conditions << keyCondition(m_query.key, key);
            db::Params params;
            const QString sql = q.readSql({m_query.from + QStringLiteral(".rowid")}, ListQuery::Read{false, {}, false, 0, 1}, params);
            const QVariant id = m_database.scalar(sql, params);
            if (id.isNull())
                return -1;
            const auto at = std::find(m_keptRows.cbegin(), m_keptRows.cend(), id.toLongLong());
            const qint64 row = at - m_keptRows.cbegin();
            return at != m_keptRows.cend() && row < m_count ? int(row) : -1;
        }
        // Elsewhere: the row's order values, then the rows before it counted on the list's order.
        const std::optional<QVariantList> order = orderOf(key);
        if (!order)
            return -1;
        const qint64 before = rowsBefore(*order);
        if (before >= m_count)
            return -1;
        // Until the list is counted, a page read from its end stands where the upper bound puts it,
        // not where the rows before this one do: the row's page is read around the row itself.
        if (m_countPending && !m_pages.contains(int(before / m_pageSize)))
            readPageAround(int(before), key, *order);
        return int(before);
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return -1;
    }
}

void ListModel::readPageAround(int row, const QVariantList &key, const QVariantList &order) const
{
    const int index = row / m_pageSize;
    const qint64 first = qint64(index) * m_pageSize;
    const int size = int(qMin<qint64>(m_pageSize, m_count - first));
    const int at = row - int(first);
    const int items = int(m_items.size());
    Page page = takeSparePage();
    page.cells.assign(size_t(size) * size_t(items), 0);  // Null until read
    page.bytes.reserve(m_bytesHint);
    page.fromEnd = false;
    // Reads up to `limit` rows of `q` into the page from `start` on, `step` apart; gives how many.
    const auto read = [&](const ListQuery &q, const ListQuery::Read &how, int start, int step) {
        if (how.limit <= 0)
            return 0;
        db::Params params;
        sqlite3_stmt *stmt = m_database.prepare(q.readSql(m_items, how, params));
        const ResetOnExit reset{stmt};
        m_database.bind(stmt, params);
        int n = 0;
        int rc = SQLITE_DONE;
        while (n < how.limit && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            readRow(stmt, items, page, size_t(start + step * n++));
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            m_database.fail(rc);
        return n;
    };
    // The row itself by its key, the rows before it in the page read backwards from it, nearest
    // first, and those after it.
    ListQuery byKey = m_query;
    byKey.conditions << keyCondition(m_query.key, key);
    if (read(byKey, ListQuery::Read{false, {}, false, 0, 1}, at, 1) == 0)
        return;
    read(m_query, ListQuery::Read{true, order, true, 0, at}, at - 1, -1);
    const int after = read(m_query, ListQuery::Read{true, order, false, 0, size - at - 1}, at + 1, 1);
    page.rows = at + 1 + after;
    page.cells.resize(size_t(page.rows) * size_t(items));
    holdPage(index, std::move(page));
}

bool ListModel::inOwnOrder() const
{
    const QString order = m_query.acceptedOrder().trimmed();
    return order == u"1" || (!m_query.defaultOrder.isEmpty() && order == m_query.defaultOrder.trimmed());
}

bool ListModel::walksKept()
{
    // Any order but the list's own (an order no index gives, or one whose steps would seek term
    // by term, each passing the rows before it) is kept: the walk then goes down its rows' ids.
    if (!m_kept && m_keptRead) {
        while (!m_keptRead->done.load(std::memory_order_acquire) && m_keptReader.reading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        adoptKept(false);
    }
    if (!m_kept && !m_keptGivenUp && m_keepable && m_count > m_pageSize && (m_sorts || !inOwnOrder())) {
        m_keptScheduled = false;
        keepHere();
        if (m_kept && qint64(m_keptRows.size()) != m_count)
            applyCount(qint64(m_keptRows.size()));
    }
    return m_kept;
}

void ListModel::walkFrom(int row, const std::function<bool(const QVariantList &row, const QVariantList &key)> &visit)
{
    // What the walk reads, kept: a visit may let events run, and the list be read anew meanwhile.
    const ListQuery query = m_query;
    const db::Params where = m_where.values;
    const int columns = int(query.columns.size());
    const int keyStart = query.keyItemStart();
    const int keyCount = int(query.key.size());
    if (walksKept()) {
        if (!m_texts.walkRows)
            m_texts.walkRows = query.rowIdsSql(query.allItems() + QStringList{query.from + QStringLiteral(".rowid")});
        const QString sql = *m_texts.walkRows;
        const std::vector<qint64> ids(m_keptRows.begin() + qMin<qint64>(qMax(0, row), qint64(m_keptRows.size())),
                                      m_keptRows.end());
        for (size_t from = 0; from < ids.size(); from += kWalkRows) {
            const size_t to = qMin(ids.size(), from + size_t(kWalkRows));
            QStringList batch;
            for (size_t i = from; i < to; ++i)
                batch << QString::number(ids[i]);
            db::Params params = where;
            params << QVariant(QString(u'[' + batch.join(u',') + u']'));
            QHash<qint64, QVariantList> read;
            m_database.forEachRow(sql, params, [&read](const QVariantList &r) {
                read.insert(r.constLast().toLongLong(), r);
                return true;
            });
            // In the kept order; a row no longer listed is passed over.
            for (size_t i = from; i < to; ++i) {
                const auto it = read.constFind(ids[i]);
                if (it != read.cend() && !visit(it->mid(0, columns), it->mid(keyStart, keyCount)))
                    return;
            }
        }
        return;
    }
    const int termCount = int(m_terms.size());
    bool hasAfter = row > 0;
    QVariantList after = hasAfter ? orderValues(row - 1) : QVariantList();
    if (hasAfter && after.size() != termCount)
        return;
    while (true) {
        db::Params params;
        const QString sql = query.pageSql(hasAfter, after, kWalkRows, params);
        QList<QVariantList> rows;
        m_database.forEachRow(sql, params, [&rows](const QVariantList &r) {
            rows << r;
            return true;
        });
        for (const QVariantList &r : std::as_const(rows)) {
            if (!visit(r.mid(0, columns), r.mid(keyStart, keyCount)))
                return;
        }
        if (rows.size() < kWalkRows)
            return;
        after = rows.constLast().mid(query.orderItemStart(), termCount);
        hasAfter = true;
    }
}

void RowSelection::add(const QVariantList &key)
{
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
