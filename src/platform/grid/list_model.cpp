#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/db/error.h"

#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace kv::grid {

namespace {

// The largest row id span a long list is shown with until it is counted: beyond it the grid's
// rows would cost more than counting the table.
constexpr qint64 kLargestSpan = 4'000'000;

bool isAmount(const QString &format) { return format == u"#,##0.00" || format == u"0"; }

int indexOfExpression(const QStringList &items, const QString &expression)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(expression, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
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
Condition keyCondition(const QStringList &key, const QVariantList &values)
{
    QStringList parts;
    for (const QString &k : key)
        parts << k + QStringLiteral(" = ?");
    return {parts.join(QStringLiteral(" AND ")), values};
}

// A cell of a page: the type of its value in the low 3 bits; above them an integer of up to 61
// bits, or else the place of the value in the page's bytes (from bit 32) and, for a text or a
// blob, its length (bits 3 to 31). A wider integer and a real are kept in the page's bytes, and
// so is the length of a text or a blob of kLongValue bytes or more, in the 8 bytes before it.
// Null is the cell 0.
enum CellType : quint64 { NullCell, IntegerCell, WideCell, RealCell, TextCell, BlobCell };
constexpr quint64 kTypeBits = 7;
constexpr quint32 kLongValue = (1u << 29) - 1;

CellType typeOf(quint64 cell) { return CellType(cell & kTypeBits); }

quint64 placed(size_t offset, CellType type, quint32 length = 0)
{
    return quint64(offset) << 32 | quint64(length) << 3 | type;
}

// Appends a wider integer, a real or a long length (texts are appended where they are read).
void appendWord(std::vector<char> &bytes, const void *word)
{
    const size_t at = bytes.size();
    bytes.resize(at + 8);
    std::memcpy(bytes.data() + at, word, 8);
}

// A wider integer's or a real's 8 bytes.
template <class T>
T storedValue(quint64 cell, const char *bytes)
{
    T v;
    std::memcpy(&v, bytes + (cell >> 32), sizeof v);
    return v;
}

// The bytes of a text or a blob and their length.
std::pair<const char *, qint64> spanOf(quint64 cell, const char *bytes)
{
    const char *at = bytes + (cell >> 32);
    const quint32 length = quint32(cell) >> 3;
    if (length < kLongValue)
        return {at, length};
    qint64 longLength = 0;
    std::memcpy(&longLength, at, sizeof longLength);
    return {at + sizeof longLength, longLength};
}

}  // namespace

ListModel::ListModel(db::Database &database, QObject *parent) : QAbstractTableModel(parent), m_database(database) {}

ListModel::~ListModel()
{
    m_exactCount.cancel();
    finalizeReads();
    dropPages();
}

namespace {

// How many page buffers the models of a thread keep, and the largest kept (a page holding long
// texts is given back to the system).
constexpr size_t kSparePages = 64;
constexpr size_t kSpareBytes = 1 << 20;

// Set once the thread's spares are gone: a model destroyed after them keeps nothing.
thread_local bool t_sparesGone = false;

}  // namespace

// The spares of this thread's models (a model lives in one thread); null once the thread ends.
std::vector<ListModel::Page> *ListModel::sparePages()
{
    struct Spares {
        std::vector<Page> pages;
        ~Spares() { t_sparesGone = true; }
    };
    if (t_sparesGone)
        return nullptr;
    thread_local Spares spares;
    return &spares.pages;
}

ListModel::Page ListModel::takeSparePage()
{
    std::vector<Page> *spares = sparePages();
    if (!spares || spares->empty())
        return {};
    Page page = std::move(spares->back());
    spares->pop_back();
    return page;
}

void ListModel::keepSparePage(Page &&page)
{
    std::vector<Page> *spares = sparePages();
    if (!spares || spares->size() >= kSparePages ||
        (page.cells.capacity() * sizeof(Cell) + page.bytes.capacity()) > kSpareBytes)
        return;
    page.rows = 0;
    page.used = 0;
    page.cells.clear();
    page.bytes.clear();
    spares->push_back(std::move(page));
}

void ListModel::finalizeReads() const
{
    // A connection closed meanwhile stays until its last statement is finalized.
    for (auto &bySeek : m_reads) {
        for (auto &byDirection : bySeek) {
            for (ReadStatement &r : byDirection) {
                sqlite3_finalize(r.stmt);
                r = {};
            }
        }
    }
    m_handle = nullptr;
}

sqlite3_stmt *ListModel::readStatement(bool seek, bool backwards, bool skip) const
{
    if (m_handle != m_database.handle())
        finalizeReads();
    ReadStatement &r = m_reads[skip][seek][backwards];
    if (r.stmt)
        return r.stmt;
    if (!m_database.handle())
        throw db::Error(db::ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    ListQuery::Read read;
    read.hasAfter = seek;
    read.after = QVariantList(m_terms.size(), QVariant(qint64(0)));
    read.backwards = backwards;
    read.offset = 1;
    read.limit = 1;
    read.firstTableAlone = skip;
    QStringList terms;
    for (const OrderTerm &t : std::as_const(m_terms))
        terms << t.expression;
    db::Params params;
    const QByteArray text = m_query.readSql(skip ? terms : m_items, read, params).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_database.handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        m_database.fail(rc);
    }
    m_handle = m_database.handle();
    r.stmt = stmt;
    r.limitAt = int(params.size()) - 1;
    r.seekAt = r.limitAt - (seek ? int(m_terms.size()) : 0);
    m_database.bind(stmt, params);
    return stmt;
}

void ListModel::setPageSize(int rows)
{
    m_pageSize = qMax(1, rows);
    dropPages();
}

void ListModel::dropPages() const
{
    for (Page &p : m_pages)
        keepSparePage(std::move(p));
    m_pages.clear();
    m_wholeRow = -1;
    m_wholeValues.clear();
}

void ListModel::setQuery(const ListQuery &query)
{
    m_exactCount.cancel();
    beginResetModel();
    m_query = query;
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
    finalizeReads();
    m_terms = m_query.orderTerms();
    m_rowSeek = std::all_of(m_terms.cbegin(), m_terms.cend(), [this](const OrderTerm &t) {
        return t.notNull && t.descending == m_terms.constFirst().descending;
    });
    for (const OrderTerm &t : std::as_const(m_terms))
        m_orderItems << itemOf(t.expression);
    for (const QString &k : m_query.key)
        m_keyItems << itemOf(k);
    m_skipOnFirstTable = m_rowSeek && m_query.placedByFirstTable();
    dropPages();
    m_count = 0;
    m_countPending = false;
    ++m_queryNumber;
    m_lastError.clear();
    QList<db::BackgroundRow::Query> later;
    try {
        later = countRows();
        if (m_count > 0)
            readPage(0);
    } catch (...) {
        m_count = 0;
        m_countPending = false;
        dropPages();
        endResetModel();
        throw;
    }
    endResetModel();
    if (!m_countPending)
        return;
    // Each count read closes in on the list: a closer upper bound, then the exact count.
    const auto counted = [this, number = m_queryNumber, last = int(later.size()) - 1](int index, const QVariantList &row,
                                                                                        const QString &error) {
        if (number != m_queryNumber || !m_countPending)
            return;
        if (!error.isEmpty()) {
            m_countPending = false;
            m_lastError = error;
            return;
        }
        m_countPending = index < last;
        applyCount(row.value(0).toLongLong());
    };
    if (!m_exactCount.start(m_database, later, this, counted)) {
        // No second connection to this file: counted here, once the window has painted its first
        // screen.
        QTimer::singleShot(20, this, [this, number = m_queryNumber] {
            if (number == m_queryNumber && m_countPending)
                settleCount();
        });
    }
}

QList<db::BackgroundRow::Query> ListModel::countRows()
{
    // The first table's rows under the conditions, counted no further than countLaterFrom; -1
    // when the joins may add rows or a condition names a joined table.
    db::Params params;
    const QString upTo = m_query.estimateUpToSql(m_countLaterFrom, params);
    const qint64 first = upTo.isEmpty() ? -1 : m_database.scalar(upTo, params).toLongLong();
    if (first < m_countLaterFrom) {
        // A short list, counted exactly here (a count that stopped short of the limit is exact).
        if (first >= 0 && m_query.joinsKeepRows) {
            m_count = first;
        } else {
            params.clear();
            m_count = m_database.scalar(m_query.countSql(params), params).toLongLong();
        }
        return {};
    }
    // A long list: shown at once with an upper bound that the counts in the background close in
    // on: the span of its table's row ids, or, where rows deleted left that far above the rows
    // there can be shown, the table's rows (counted by SQLite without stepping through them).
    const qint64 span = m_database.scalar(m_query.tableSpanSql()).toLongLong();
    m_count = span >= m_countLaterFrom && span <= kLargestSpan ? span
                                                               : m_database.scalar(m_query.tableCountSql()).toLongLong();
    m_countPending = true;
    QList<db::BackgroundRow::Query> later(1);
    if (!m_query.joinsKeepRows) {
        // The first table's rows under the conditions: a close bound long before the joins are
        // counted.
        later.front().sql = m_query.estimateSql(later.front().params);
        later.resize(2);
    }
    later.back().sql = m_query.countSql(later.back().params);
    return later;
}

void ListModel::settleCount()
{
    m_countPending = false;
    qint64 exact = 0;
    try {
        db::Params params;
        const QString sql = m_query.countSql(params);
        exact = m_database.scalar(sql, params).toLongLong();
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return;
    }
    applyCount(exact);
}

void ListModel::applyCount(qint64 exact)
{
    if (exact == m_count)
        return;
    // The rows past the exact end (or a page read from the top beyond it) are read again.
    if (exact < m_count) {
        beginRemoveRows({}, int(exact), int(m_count - 1));
        m_count = exact;
        dropPages();
        endRemoveRows();
    } else {
        beginInsertRows({}, int(m_count), int(exact - 1));
        m_count = exact;
        dropPages();
        endInsertRows();
    }
    if (m_count > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ListModel::heldRows() const
{
    int rows = 0;
    for (const Page &p : std::as_const(m_pages))
        rows += p.rows;
    return rows;
}

const ListModel::Page *ListModel::pageOf(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int index = row / m_pageSize;
    const auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        it->used = ++m_clock;
        return &*it;
    }
    try {
        return &readPage(index);
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}

const ListModel::Page &ListModel::readPage(int index) const
{
    // The rows of the page: from `first`, `size` of them.
    const qint64 first = qint64(index) * m_pageSize;
    const int size = int(qMin<qint64>(m_pageSize, m_count - first));
    // Where the read starts: the top or the end of the list, or the nearest page held (its last
    // row before the page, its first row after it); the fewest rows passed over wins.
    qint64 offset = first;
    bool backwards = false;
    const Page *from = nullptr;
    int fromRow = 0;
    const qint64 fromEnd = m_count - (first + size);
    // Until a long list is counted exactly, the rows read from its end are shown where its upper
    // bound puts them; the count then reads them again.
    if (fromEnd < offset) {
        backwards = true;
        offset = fromEnd;
    }
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        const Page &p = *it;
        if (p.rows == 0)
            continue;
        const qint64 start = qint64(it.key()) * m_pageSize;
        const bool before = it.key() < index;
        const qint64 between = before ? first - (start + p.rows) : start - (first + size);
        if (between >= 0 && between < offset) {
            offset = between;
            backwards = !before;
            from = &p;
            fromRow = before ? p.rows - 1 : 0;
        }
    }
    const int items = int(m_items.size());
    const auto fromCell = [&](int item) { return from->cells[size_t(fromRow) * size_t(items) + size_t(item)]; };
    const bool direct = !from || (m_rowSeek && std::none_of(m_orderItems.cbegin(), m_orderItems.cend(),
                                                            [&](int item) { return typeOf(fromCell(item)) == NullCell; }));

    sqlite3_stmt *stmt = nullptr;
    if (direct) {
        // The seek values of the row the read starts from: its cells, or the terms `skip` read.
        const auto bindFrom = [&](sqlite3_stmt *s, int at, sqlite3_stmt *skip) {
            for (int i = 0; i < int(m_orderItems.size()); ++i, ++at) {
                int rc = SQLITE_OK;
                if (skip) {
                    rc = sqlite3_bind_value(s, at, sqlite3_column_value(skip, i));
                } else {
                    const Cell c = fromCell(m_orderItems.at(i));
                    const char *bytes = from->bytes.data();
                    switch (typeOf(c)) {
                    case IntegerCell: rc = sqlite3_bind_int64(s, at, qint64(c) >> 3); break;
                    case WideCell: rc = sqlite3_bind_int64(s, at, storedValue<qint64>(c, bytes)); break;
                    case RealCell: rc = sqlite3_bind_double(s, at, storedValue<double>(c, bytes)); break;
                    case TextCell: {
                        const auto [data, length] = spanOf(c, bytes);
                        rc = sqlite3_bind_text64(s, at, data, sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
                        break;
                    }
                    case BlobCell: {
                        const auto [data, length] = spanOf(c, bytes);
                        rc = sqlite3_bind_blob64(s, at, data, sqlite3_uint64(length), SQLITE_TRANSIENT);
                        break;
                    }
                    case NullCell: break;
                    }
                }
                if (rc != SQLITE_OK)
                    m_database.fail(rc);
            }
        };
        // Many rows to pass over where the first table places them: the order terms of the row
        // just before the page are read from the first table alone (an index holding the terms
        // gives them without the rows or their joins), and the page is sought after that row.
        sqlite3_stmt *skip = nullptr;
        if (m_skipOnFirstTable && offset >= m_pageSize) {
            skip = readStatement(from != nullptr, backwards, true);
            const ReadStatement &r = m_reads[true][from != nullptr][backwards];
            if (from)
                bindFrom(skip, r.seekAt, nullptr);
            sqlite3_bind_int(skip, r.limitAt, 1);
            sqlite3_bind_int64(skip, r.limitAt + 1, offset - 1);
            const int rc = sqlite3_step(skip);
            if (rc != SQLITE_ROW) {
                sqlite3_reset(skip);
                skip = nullptr;
                // No such row (a list shown with an upper bound of its count): read as before.
                if (rc != SQLITE_DONE)
                    m_database.fail(rc);
            }
        }
        const bool seek = from || skip;
        stmt = readStatement(seek, backwards);
        const ReadStatement &r = m_reads[false][seek][backwards];
        if (seek)
            bindFrom(stmt, r.seekAt, skip);
        if (skip) {
            sqlite3_reset(skip);
            offset = 0;
        }
        sqlite3_bind_int(stmt, r.limitAt, size);
        sqlite3_bind_int64(stmt, r.limitAt + 1, offset);
    } else {
        // A seek over terms that may be Null: its condition depends on which values are.
        QVariantList after;
        for (int item : std::as_const(m_orderItems))
            after << cellValue(*from, fromRow, item);
        db::Params params;
        const QString sql = m_query.readSql(m_items, ListQuery::Read{true, after, backwards, offset, size}, params);
        stmt = m_database.prepare(sql);
        m_database.bind(stmt, params);
    }
    // Left reset, so the statement holds no read lock between pages.
    struct Reset {
        sqlite3_stmt *s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt};
    Page page = takeSparePage();
    // Every row goes straight to its place: a page read backwards comes newest first, so its rows
    // fill the page from its end, and a short one lacks its first rows (Null), not its last.
    page.cells.resize(size_t(size) * size_t(items));
    page.bytes.reserve(m_bytesHint);
    int rc = SQLITE_DONE;
    while (page.rows < size && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int at = backwards ? size - 1 - page.rows : page.rows;
        Cell *cell = page.cells.data() + size_t(at) * size_t(items);
        for (int i = 0; i < items; ++i, ++cell) {
            const int type = sqlite3_column_type(stmt, i);
            switch (type) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(stmt, i);
                const quint64 shifted = quint64(v) << 3;
                if (qint64(shifted) >> 3 == v) {
                    *cell = shifted | IntegerCell;
                } else {
                    *cell = placed(page.bytes.size(), WideCell);
                    appendWord(page.bytes, &v);
                }
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, i);
                *cell = placed(page.bytes.size(), RealCell);
                appendWord(page.bytes, &v);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool text = type == SQLITE_TEXT;
                const char *data = text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))
                                        : static_cast<const char *>(sqlite3_column_blob(stmt, i));
                const qint64 length = sqlite3_column_bytes(stmt, i);
                const CellType cellType = text ? TextCell : BlobCell;
                if (length < kLongValue) {
                    *cell = placed(page.bytes.size(), cellType, quint32(length));
                } else {
                    *cell = placed(page.bytes.size(), cellType, kLongValue);
                    appendWord(page.bytes, &length);
                }
                page.bytes.insert(page.bytes.end(), data, data + length);
                break;
            }
            default:
                break;
            }
        }
        ++page.rows;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        m_database.fail(rc);
    if (backwards)
        page.rows = size;
    else
        page.cells.resize(size_t(page.rows) * size_t(items));
    page.used = ++m_clock;
    m_bytesHint = page.bytes.size() + page.bytes.size() / 4;
    while (m_pages.size() >= m_pageLimit) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        keepSparePage(std::move(*oldest));
        m_pages.erase(oldest);
    }
    return *m_pages.emplace(index, std::move(page));
}

QVariant ListModel::cellValue(const Page &page, int rowInPage, int item) const
{
    if (rowInPage >= page.rows)
        return {};
    const Cell c = page.cells[size_t(rowInPage) * size_t(m_items.size()) + size_t(item)];
    const char *bytes = page.bytes.data();
    switch (typeOf(c)) {
    case IntegerCell:
        return QVariant(qint64(c) >> 3);
    case WideCell:
        return QVariant(storedValue<qint64>(c, bytes));
    case RealCell:
        return QVariant(storedValue<double>(c, bytes));
    case TextCell: {
        const auto [data, length] = spanOf(c, bytes);
        return QVariant(QString::fromUtf8(data, qsizetype(length)));
    }
    case BlobCell: {
        const auto [data, length] = spanOf(c, bytes);
        return QVariant(QByteArray(data, qsizetype(length)));
    }
    case NullCell:
        break;
    }
    return {};
}

QVariantList ListModel::values(int row, const QList<int> &items) const
{
    const Page *page = pageOf(row);
    if (!page)
        return {};
    QVariantList out;
    out.reserve(items.size());
    for (int item : items)
        out << cellValue(*page, row % m_pageSize, item);
    return out;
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

int ListModel::findRow(const QVariantList &key)
{
    if (key.isEmpty() || key.size() != m_query.key.size())
        return -1;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        for (int r = 0; r < it->rows; ++r) {
            const int row = it.key() * m_pageSize + r;
            QVariantList k;
            for (int item : std::as_const(m_keyItems))
                k << cellValue(*it, r, item);
            if (sameKey(k, key))
                return row;
        }
    }
    // Elsewhere: the row's order values, then the rows before it counted on the list's order.
    try {
        ListQuery q = m_query;
        q.conditions << keyCondition(m_query.key, key);
        QStringList terms;
        for (const OrderTerm &t : m_query.orderTerms())
            terms << t.expression;
        db::Params params;
        const QString sql = q.readSql(terms, ListQuery::Read{false, {}, false, 0, 1}, params);
        QVariantList order;
        bool found = false;
        m_database.forEachRow(sql, params, [&](const QVariantList &row) {
            order = row;
            found = true;
            return false;
        });
        if (!found)
            return -1;
        db::Params countParams;
        const QString countSql = m_query.countSql(m_query.seekCondition(order, true), countParams);
        const qint64 before = m_database.scalar(countSql, countParams).toLongLong();
        return before < m_count ? int(before) : -1;
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return -1;
    }
}

void ListModel::walk(const std::function<bool(const QVariantList &row)> &visit) const
{
    const qsizetype columns = m_query.columns.size();
    const int termCount = int(m_query.orderTerms().size());
    bool hasAfter = false;
    QVariantList after;
    while (true) {
        db::Params params;
        const QString sql = m_query.pageSql(hasAfter, after, m_pageSize, params);
        int read = 0;
        bool stopped = false;
        m_database.forEachRow(sql, params, [&](const QVariantList &row) {
            ++read;
            after = row.mid(m_query.orderItemStart(), termCount);
            stopped = !visit(row.mid(0, columns));
            return !stopped;
        });
        if (stopped || read < m_pageSize)
            return;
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
