#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/db/error.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

namespace kv::grid {

namespace {

// The largest row id span a long list is shown with until it is counted: beyond it the grid's
// rows would cost more than counting the table.
constexpr qint64 kLargestSpan = 4'000'000;

// A filtered list's first page is raced against reading the list whole once it has taken an
// eighth as many of SQLite's steps as the table may have rows (at least kRaceStart of kRaceStep
// steps): a hundredth or two of what reading the table takes, more than a filter that leaves one
// row in a hundred needs for its first page. The two reads slow each other down, so the page
// alone goes first; starting the other read early costs no work, as the same read counts a long
// filtered list once its first page is there.
constexpr int kRaceStep = 1000;
constexpr int kRaceStart = 64;
constexpr int kRaceShare = 8;
// When the read whole starts from a joined table by an index (a filter on a seller's name reads
// the sellers first), it reads only the rows the filter leaves: it starts as soon as the page's
// rows come so slowly that the page would take more than kRaceEarly times kRaceStep steps (one
// to two milliseconds), judged from kRaceEarlyLook times kRaceStep steps on (about a tenth of a
// millisecond; a row read through the joins takes a hundred steps or more). Few rows left, it has
// them all long before the page is found; many left, the page comes first, and the other read,
// which slows it down, starts only after it, to count them.
constexpr int kRaceEarly = 48;
constexpr int kRaceEarlyLook = 4;
// Ids kept for an earlier list that are given back at once when a short list is kept: a few pages
// of memory, freed in microseconds.
constexpr size_t kIdsFreedHere = 16384;

// Resets a statement when it goes: a statement left reset holds no read lock.
struct ResetOnExit {
    sqlite3_stmt *stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};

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
    return a.from == b.from && a.joins == b.joins && a.key == b.key && a.keyOrder == b.keyOrder && a.fixed == b.fixed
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

// The order read in a thread of its own: the thread fills `order`, then sets `done`.
struct ListModel::KeptRead {
    KeptOrder order;
    std::atomic<bool> done{false};
    quint32 version = 0;  // the model's data version when the read began
    KeptProgress progress;
};

ListModel::ListModel(db::Database &database, QObject *parent) : QAbstractTableModel(parent), m_database(database) {}

ListModel::~ListModel()
{
    m_exactCount.cancel();
    m_keptReader.cancel();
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
    sqlite3_finalize(m_rowRead);
    m_rowRead = nullptr;
    m_handle = nullptr;
}

sqlite3_stmt *ListModel::readStatement(bool seek, bool backwards, bool skip) const
{
    if (m_handle != m_database.handle())
        finalizeReads();
    ReadStatement &r = m_reads[skip][seek][backwards];
    if (r.stmt && !r.stale) {
        if (r.rebind) {
            // The query's values, then the seek's and LIMIT's and OFFSET's, bound where the page is read.
            db::Params params = m_where.values;
            if (seek)
                params += QVariantList(m_terms.size(), QVariant(qint64(0)));
            params << 1 << 1;
            m_database.bind(r.stmt, params);
            r.rebind = false;
        }
        return r.stmt;
    }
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
    r.stale = false;
    r.rebind = false;
    // A statement of an earlier query with the same text (another value filtered by, the list read
    // again) is bound anew instead of being prepared again.
    if (r.stmt && text == sqlite3_sql(r.stmt)) {
        m_database.bind(r.stmt, params);
        return r.stmt;
    }
    sqlite3_finalize(r.stmt);
    r.stmt = nullptr;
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
    if (!shapeKept) {
        m_shapeHandle = m_database.handle();
        m_texts = {};
        m_startsElsewhere.reset();
        m_keptTerms.clear();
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
        m_skipOnFirstTable = m_rowSeek && m_query.placedByFirstTable();
        // Joins that were counted to leave none of the rows out place them as the first table does.
        ListQuery keepingRows = m_query;
        keepingRows.joinsKeepRows = true;
        m_skipWhenNoneLeftOut =
            m_rowSeek && !m_skipOnFirstTable && m_query.joinsOnlyDrop && keepingRows.placedByFirstTable();
        for (const OrderTerm &t : std::as_const(m_terms)) {
            const std::optional<KeptTerm> kept =
                m_keepable ? keptTerm(m_database.handle(), t.expression, t.descending) : std::nullopt;
            m_keepable = kept.has_value();
            if (kept)
                m_keptTerms << *kept;
        }
    }
    dropPages();
    dropKept();
    m_keptGivenUp = false;
    m_keptScheduled = false;
    m_noneLeftOut = noneLeftOut;
    m_firstTableCount = -1;
    m_queryVersion = version;
    m_count = 0;
    m_countPending = false;
    ++m_queryNumber;
    m_lastError.clear();
    QList<db::BackgroundRow::Query> later;
    try {
        later = countRows();
        m_sorts = false;
        // A filter that reads the rows of a long table: the list is read whole once in the
        // background and kept in order, and counted so. When the first page takes long to find
        // (a filter that leaves few rows walks the list's index far), that read starts at once and
        // races it: the first of the two to have the page gives it.
        m_racing = m_countPending && m_countAfterFirstPage && m_keepable;
        m_keptVersion = m_racing ? m_database.dataVersion() : 0;
        m_raceEarly = m_racing && keptReadStartsElsewhere();
        // A filter on a joined table that leaves no more than a page (a rare seller's documents):
        // the list is read whole here at once, from that table, and kept with its count, instead
        // of walking the list's index through rows the filter leaves out.
        if (m_raceEarly && keepShortHere())
            m_racing = false;
        // A row is to be found in an order no index gives (the current row kept current after a
        // click on a column's header): the rows are kept at once and the first page read from
        // them, instead of sorting the list for the first page and reading it whole again for the
        // row.
        if (m_keepFirst && m_keepable && !m_racing && m_count > m_pageSize && readSorts()) {
            keepHere();
            if (m_kept) {
                m_count = qint64(m_keptRows.size());
                m_countPending = false;
            }
        }
        if (m_count > 0 && !m_pages.contains(0)) {
            readPage(0);
            m_racing = false;
            // The statement that read the first page sorted the rows: no index gives the order.
            sqlite3_stmt *first = m_reads[false][false][false].stmt;
            m_sorts = !m_kept && first && sqlite3_stmt_status(first, SQLITE_STMTSTATUS_SORT, 1) > 0;
        }
        if ((m_countAfterFirstPage || m_countPending) && !m_kept) {
            const auto first = m_pages.constFind(0);
            const int read = first == m_pages.cend() ? 0 : first->rows;
            if (read < m_pageSize && read < m_count) {
                // The first page is the whole list.
                m_count = read;
                m_countPending = false;
                m_keptReader.cancel();
                m_keptRead.reset();
            } else if (m_countAfterFirstPage && !m_countPending) {
                // A table too short to count in the background: counted here, after the page.
                db::Params params;
                const QString sql = countSql(params);
                m_count = m_database.scalar(sql, params).toLongLong();
            }
        }
        m_racing = false;
    } catch (...) {
        m_racing = false;
        m_count = 0;
        m_countPending = false;
        m_keptReader.cancel();
        dropKept();
        dropPages();
        endResetModel();
        throw;
    }
    endResetModel();
    // Once the first screen is there: an order no index gives is read whole and kept, and so is a
    // long filtered list, whose count comes with it (its rows are read once).
    // The count of a long list read on its index alone comes from the background at once.
    if (m_countPending && !m_countAfterFirstPage)
        startCount(later);
    const bool keepLater = !m_kept && !m_keptRead && m_keepable && m_count > m_pageSize
                           && (m_sorts || (m_countPending && m_countAfterFirstPage));
    const bool countLater = m_countPending && m_countAfterFirstPage && !m_keptRead;
    if (!keepLater && !countLater) {
        releaseKept();
        return;
    }
    m_keptScheduled = keepLater;
    // One call from the event loop does all that waits for the first screen: the earlier ids are
    // given back in it too.
    QTimer::singleShot(0, this, [this, number = m_queryNumber, keepLater, countLater, later] {
        if (number != m_queryNumber)
            return;
        m_keptScheduled = false;
        // Kept here meanwhile (a row looked for), or without a second connection kept here when a
        // page past the first is wanted; a filter's count then comes as any other.
        if (!m_kept && !(keepLater && startKeptRead(m_database.dataVersion())) && countLater && m_countPending)
            startCount(later);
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

QString ListModel::countSql(db::Params &params) const
{
    return shapeText(m_texts.count, [this](db::Params &p) { return m_query.countSql(p); }, params);
}

QString ListModel::keptSql(db::Params &params) const
{
    return shapeText(m_texts.kept, [this](db::Params &p) { return m_query.keptSql(p); }, params);
}

bool ListModel::skipsOnFirstTable() const
{
    return m_skipOnFirstTable
           || (m_skipWhenNoneLeftOut && m_noneLeftOut && m_database.dataVersion() == m_noneLeftOutVersion);
}

void ListModel::setNoneLeftOut(bool noneLeftOut)
{
    // Counted on the file as it was when the query was set.
    m_noneLeftOut = noneLeftOut && m_database.handle() && m_database.dataVersion() == m_queryVersion;
    m_noneLeftOutVersion = m_queryVersion;
}

void ListModel::startCount(const QList<db::BackgroundRow::Query> &later)
{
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
        const qint64 count = row.value(0).toLongLong();
        // Without joins that keep every row, the first count is of the first table alone.
        if (index == 0 && last > 0)
            m_firstTableCount = count;
        if (index == last && last > 0)
            setNoneLeftOut(count == m_firstTableCount);
        applyCount(count);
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
    m_countAfterFirstPage = false;
    // The first table's rows under the conditions, counted no further than countLaterFrom; -1
    // when the joins may add rows or a condition names a joined table.
    db::Params params;
    const QString upTo = shapeText(
        m_texts.upTo, [this](db::Params &p) { return m_query.estimateUpToSql(m_countLaterFrom, p); }, params);
    if (!upTo.isEmpty())
        params << m_countLaterFrom;
    const bool indexOnly = !upTo.isEmpty() && readsIndexOnly(upTo, params);
    if (!indexOnly && (m_query.joinsKeepRows || m_query.joinsOnlyDrop)) {
        // A filter on the rows themselves (or on a joined table): counting them would read every
        // row the filter tests before the first screen. The list is shown with an upper bound;
        // a first page that is not full gives the count, else it is counted after it, in the
        // background for a long table.
        m_count = upperBound();
        m_countAfterFirstPage = true;
        m_countPending = m_count >= m_countLaterFrom;
        QList<db::BackgroundRow::Query> later(1);
        later.back().sql = countSql(later.back().params);
        return later;
    }
    // A long table: the list is shown from its first page with the table's bound and counted after
    // it (the count would otherwise walk up to countLaterFrom index entries before the first screen).
    const qint64 span = indexOnly ? tableSpan() : 0;
    if (span < m_countLaterFrom) {
        // A short table, or joins that may add rows: the list is counted exactly here.
        const qint64 first = indexOnly ? m_database.scalar(upTo, params).toLongLong() : -1;
        if (first >= 0 && m_query.joinsKeepRows) {
            m_count = first;
        } else {
            params.clear();
            m_count = m_database.scalar(countSql(params), params).toLongLong();
            setNoneLeftOut(first == m_count);
        }
        return {};
    }
    // Shown at once with an upper bound that the counts in the background close in on.
    m_count = upperBound();
    m_countPending = true;
    QList<db::BackgroundRow::Query> later(1);
    if (!m_query.joinsKeepRows) {
        // The first table's rows under the conditions: a close bound long before the joins are
        // counted.
        later.front().sql =
            shapeText(m_texts.estimate, [this](db::Params &p) { return m_query.estimateSql(p); }, later.front().params);
        later.resize(2);
    }
    later.back().sql = countSql(later.back().params);
    return later;
}

qint64 ListModel::tableSpan()
{
    // Only a write changes it: kept while the file is at the same data version.
    const quint32 version = m_database.dataVersion();
    if (m_bounds.handle != m_database.handle() || m_bounds.version != version || m_bounds.table != m_query.from) {
        m_bounds = {m_database.handle(), version, m_query.from, m_database.scalar(m_query.tableSpanSql()).toLongLong(), -1};
    }
    return m_bounds.span;
}

qint64 ListModel::upperBound()
{
    // The span of the table's row ids or, where rows deleted left that far above the rows there
    // can be shown, the table's rows (counted by SQLite without stepping through them).
    const qint64 span = tableSpan();
    if (span >= m_countLaterFrom && span <= kLargestSpan)
        return span;
    if (m_bounds.rows < 0)
        m_bounds.rows = m_database.scalar(m_query.tableCountSql()).toLongLong();
    return m_bounds.rows;
}

namespace {

// The lines of a statement's query plan.
QStringList planOf(db::Database &database, const QString &sql, const db::Params &params)
{
    QStringList lines;
    database.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params, [&lines](const QVariantList &row) {
        lines << row.value(3).toString();
        return true;
    });
    return lines;
}

}  // namespace

int ListModel::setQueryFinding(const ListQuery &query, const QVariantList &key)
{
    {
        const QScopedValueRollback<bool> keepFirst(m_keepFirst, !key.isEmpty());
        setQuery(query);
    }
    return findRow(key);
}

bool ListModel::keptReadStartsElsewhere() const
{
    // Its plan follows the query's shape, whatever values are bound.
    if (m_startsElsewhere)
        return *m_startsElsewhere;
    db::Params params;
    const QString sql = keptSql(params);
    const QStringList plan = planOf(m_database, sql, params);
    bool elsewhere = false;
    for (const QString &line : plan) {
        const QStringList words = line.split(u' ');
        if (words.size() > 1 && (words.first() == u"SCAN" || words.first() == u"SEARCH")) {
            elsewhere = words.first() == u"SCAN" && words.at(1).compare(m_query.from, Qt::CaseInsensitive) != 0
                        && line.contains(QStringLiteral(" INDEX "));
            break;
        }
    }
    m_startsElsewhere = elsewhere;
    return elsewhere;
}

bool ListModel::readSorts() const
{
    db::Params params;
    const QString sql = m_query.readSql(m_items, ListQuery::Read{false, {}, false, 0, 1}, params);
    return planSays(m_sortsByPlan, sql, params, [](const QStringList &plan) {
        return std::any_of(plan.cbegin(), plan.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("USE TEMP B-TREE FOR")) && line.contains(QStringLiteral("ORDER BY"));
        });
    });
}

bool ListModel::planSays(QHash<QString, bool> &known, const QString &sql, const db::Params &params,
                         const std::function<bool(const QStringList &plan)> &judge) const
{
    // The plan follows the text, whatever values are bound: a filter typed again is not asked again.
    const auto it = known.constFind(sql);
    if (it != known.cend())
        return *it;
    const bool says = judge(planOf(m_database, sql, params));
    if (known.size() > 64)
        known.clear();
    known.insert(sql, says);
    return says;
}

bool ListModel::readsIndexOnly(const QString &sql, const db::Params &params) const
{
    return planSays(m_indexOnly, sql, params, [](const QStringList &plan) {
        return std::all_of(plan.cbegin(), plan.cend(), [](const QString &line) {
            const bool readsTable = (line.startsWith(QStringLiteral("SCAN ")) || line.startsWith(QStringLiteral("SEARCH "))) &&
                                    !line.contains(QStringLiteral("subquery")) && !line.contains(QStringLiteral("COVERING INDEX"));
            return !readsTable;
        });
    });
}

void ListModel::settleCount()
{
    m_countPending = false;
    qint64 exact = 0;
    try {
        db::Params params;
        const QString sql = countSql(params);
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
    // A list in an order no index gives is read whole here once a page past the first is wanted
    // and the list is counted (a long one in the background, taken when it is there).
    if (!m_kept && m_sorts && m_keepable && !m_keptGivenUp && !m_keptRead && !m_countPending && index > 0)
        keepHere();
    if (m_kept)
        return readKeptPage(index);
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
        if (offset >= m_pageSize && skipsOnFirstTable()) {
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
    const ResetOnExit reset{stmt};
    // The first page of a long filtered list: once it has taken a while, the list is read whole in
    // the background as well, and the first of the two to have the page gives it (a filter that
    // leaves few rows walks the whole index here, longer than reading and sorting its rows takes).
    struct Race {
        ListModel *model;
        sqlite3 *handle;
        const int *rows;  // of the page, read so far
        int steps = 0;
        Race(ListModel *m, sqlite3 *h, const int *r) : model(m), handle(h), rows(r)
        {
            if (handle)
                sqlite3_progress_handler(handle, kRaceStep, &Race::step, this);
        }
        ~Race() { stop(); }
        void stop()
        {
            if (handle)
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            handle = nullptr;
        }
        static int step(void *r)
        {
            Race *race = static_cast<Race *>(r);
            ListModel *model = race->model;
            if (!model->m_keptRead) {
                ++race->steps;
                const bool start = model->m_raceEarly
                                       ? race->steps >= kRaceEarlyLook
                                             && qint64(race->steps) * model->m_pageSize > qint64(kRaceEarly) * qMax(1, *race->rows)
                                       : race->steps == qMax<qint64>(kRaceStart, model->m_count / (kRaceStep * kRaceShare));
                if (start && !model->startKeptRead(model->m_keptVersion))
                    model->m_racing = false;
                return 0;
            }
            KeptRead &read = *model->m_keptRead;
            if (read.done.load(std::memory_order_acquire))
                return 1;
            // Once a scan of the table has seen an eighth of it, and its rows found so far promise
            // fewer than two pages in all, this walk would go through most of the list: it gives the
            // processor to the scan and waits for it.
            const qint64 scanned = read.progress.scanned.load(std::memory_order_relaxed);
            const qint64 found = read.progress.found.load(std::memory_order_relaxed);
            if (scanned < model->m_count / 8 || found * model->m_count >= 2 * qint64(model->m_pageSize) * scanned)
                return 0;
            while (!read.done.load(std::memory_order_acquire) && model->m_keptReader.reading())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            return 1;
        }
    };
    Page page = takeSparePage();
    Race race(const_cast<ListModel *>(this), m_racing ? m_database.handle() : nullptr, &page.rows);
    // Every row goes straight to its place: a page read backwards comes newest first, so its rows
    // fill the page from its end, and a short one lacks its first rows (Null), not its last.
    page.cells.resize(size_t(size) * size_t(items));
    page.bytes.reserve(m_bytesHint);
    int rc = SQLITE_DONE;
    while (page.rows < size && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        readRow(stmt, items, page, size_t(backwards ? size - 1 - page.rows : page.rows));
        ++page.rows;
    }
    race.stop();
    if (rc == SQLITE_INTERRUPT && m_racing) {
        // The rows read whole came first (or their read ended without them: the page is read again
        // without the race).
        sqlite3_reset(stmt);
        keepSparePage(std::move(page));
        m_racing = false;
        if (m_keptRead && m_keptRead->done)
            const_cast<ListModel *>(this)->adoptKept(true);
        return readPage(index);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        m_database.fail(rc);
    if (backwards)
        page.rows = size;
    else
        page.cells.resize(size_t(page.rows) * size_t(items));
    return holdPage(index, std::move(page));
}

void ListModel::readRow(sqlite3_stmt *stmt, int items, Page &page, size_t at)
{
    Cell *cell = page.cells.data() + at * size_t(items);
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
}

const ListModel::Page &ListModel::holdPage(int index, Page &&page) const
{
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

bool ListModel::startKeptRead(quint32 version)
{
    db::Params params;
    const QByteArray sql = keptSql(params).toUtf8();
    auto read = std::make_shared<KeptRead>();
    read->version = version;
    // The ids kept for an earlier query are given back by the thread that reads the new ones.
    auto earlier = std::make_shared<std::vector<qint64>>(std::move(m_keptRows));
    m_keptRows = {};
    const auto work = [read, sql, params, terms = m_keptTerms, earlier](sqlite3 *handle, const std::atomic<bool> &cancelled) {
        std::vector<qint64>().swap(*earlier);
        read->order = readKeptOrder(handle, sql, params, terms, cancelled, &read->progress);
        read->done.store(true, std::memory_order_release);
        return read->order.outcome == KeptOrder::Outcome::Failed ? read->order.error : QString();
    };
    const auto done = [this, number = m_queryNumber](const QVariantList &, const QString &) {
        if (number == m_queryNumber && m_keptRead)
            adoptKept(false);
    };
    if (!m_keptReader.start(m_database, work, this, done))
        return false;
    m_keptRead = read;
    return true;
}

void ListModel::keepHere() const
{
    db::Params params;
    const QByteArray sql = keptSql(params).toUtf8();
    const std::atomic<bool> never{false};
    KeptOrder order = readKeptOrder(m_database.handle(), sql, params, m_keptTerms, never);
    if (order.outcome != KeptOrder::Outcome::Kept) {
        m_keptGivenUp = true;
        if (order.outcome == KeptOrder::Outcome::Failed)
            m_lastError = order.error;
        return;
    }
    m_keptRows = std::move(order.rows);
    m_kept = true;
    m_keptVersion = m_database.dataVersion();
    // The count follows from the event loop: a page is read while a cell is drawn.
    if (qint64(m_keptRows.size()) != m_count || m_countPending) {
        auto *self = const_cast<ListModel *>(this);
        QTimer::singleShot(0, self, [self, number = m_queryNumber] {
            if (number == self->m_queryNumber && self->m_kept) {
                self->m_countPending = false;
                self->applyCount(qint64(self->m_keptRows.size()));
            }
        });
    }
}

bool ListModel::keepShortHere()
{
    // First the rows the joined tables alone leave, up to a page and one, found without the first
    // table's rows (an index of its join column holds their ids): most filters end here.
    if (!m_texts.joinedRows)
        m_texts.joinedRows = m_query.joinedRowsSql(m_texts.joinedConditions);
    if (m_texts.joinedRows->isEmpty())
        return false;
    db::Params params;
    for (const qsizetype i : std::as_const(m_texts.joinedConditions))
        params += m_query.conditions.at(i).values;
    params << m_pageSize + 1;
    QStringList ids;
    m_database.forEachRow(*m_texts.joinedRows, params, [&ids](const QVariantList &row) {
        ids << row.value(0).toString();
        return true;
    });
    if (ids.size() > m_pageSize)
        return false;
    std::vector<qint64> rows;
    Page page = takeSparePage();
    if (!ids.isEmpty()) {
        // Those rows under every condition, by their ids, sorted by the list's own ORDER BY: read
        // with their cells as the first page, their ids kept in that order.
        if (!m_texts.pageOfIds) {
            ListQuery ofIds = m_query;
            ofIds.conditions << Condition{m_query.from + QStringLiteral(".rowid IN (SELECT value FROM json_each(?))"), {}};
            db::Params ignored;
            m_texts.pageOfIds = ofIds.readSql(m_items + QStringList{m_query.from + QStringLiteral(".rowid")}, {}, ignored);
        }
        params = m_where.values;
        params << QVariant(QString(u'[' + ids.join(u',') + u']'));
        sqlite3_stmt *stmt = m_database.prepare(*m_texts.pageOfIds);
        const ResetOnExit reset{stmt};
        m_database.bind(stmt, params);
        const int items = int(m_items.size());
        page.cells.resize(size_t(ids.size()) * size_t(items));
        rows.reserve(size_t(ids.size()));
        int rc = SQLITE_DONE;
        while (rows.size() < size_t(ids.size()) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            readRow(stmt, items, page, rows.size());
            rows.push_back(sqlite3_column_int64(stmt, items));
        }
        if (rows.size() < size_t(ids.size()) && rc != SQLITE_DONE) {
            keepSparePage(std::move(page));
            m_database.fail(rc);
        }
        page.cells.resize(rows.size() * size_t(items));
    }
    page.rows = int(rows.size());
    // The ids kept for an earlier query: a few are given back here, many once the first screen is
    // there.
    if (m_keptRows.capacity() > kIdsFreedHere) {
        auto earlier = std::make_shared<std::vector<qint64>>(std::move(m_keptRows));
        QTimer::singleShot(0, this, [earlier] {});
    }
    m_keptRows = std::move(rows);
    m_kept = true;
    m_keptVersion = m_database.dataVersion();
    m_count = qint64(m_keptRows.size());
    m_countPending = false;
    if (m_count > 0)
        holdPage(0, std::move(page));
    else
        keepSparePage(std::move(page));
    return true;
}

void ListModel::adoptKept(bool inReset)
{
    const std::shared_ptr<KeptRead> read = std::exchange(m_keptRead, nullptr);
    if (read && read->done.load(std::memory_order_acquire) && read->order.outcome == KeptOrder::Outcome::Kept) {
        // The kept rows are the list's rows: their number is its count.
        m_keptRows = std::move(read->order.rows);
        m_kept = true;
        m_keptVersion = read->version;
        m_countPending = false;
        if (inReset)
            m_count = qint64(m_keptRows.size());
        else
            applyCount(qint64(m_keptRows.size()));
        return;
    }
    // Too long to keep, or the read stopped: pages are read as any others, and a count that
    // waited for the rows is read in the background.
    m_keptGivenUp = true;
    if (m_countPending && m_countAfterFirstPage && !m_exactCount.pending()) {
        QList<db::BackgroundRow::Query> later(1);
        later.back().sql = countSql(later.back().params);
        startCount(later);
    }
}

void ListModel::dropKept() const
{
    // The ids' memory is given back later, off the way to the next first screen: giving back a
    // million ids takes milliseconds (see releaseKept).
    m_kept = false;
    m_keptRows.clear();
    m_keptRead.reset();
}

void ListModel::releaseKept()
{
    if (m_kept || m_keptRows.capacity() == 0)
        return;
    QTimer::singleShot(0, this, [this, number = m_queryNumber] {
        if (number == m_queryNumber && !m_kept)
            std::vector<qint64>().swap(m_keptRows);
    });
}

sqlite3_stmt *ListModel::rowStatement() const
{
    if (m_handle != m_database.handle())
        finalizeReads();
    if (m_rowRead)
        return m_rowRead;
    if (!m_database.handle())
        throw db::Error(db::ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    const QByteArray text = m_query.rowIdSql(m_items).toUtf8();
    const int rc = sqlite3_prepare_v3(m_database.handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_rowRead, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_rowRead);
        m_rowRead = nullptr;
        m_database.fail(rc);
    }
    m_handle = m_database.handle();
    return m_rowRead;
}

const ListModel::Page &ListModel::readKeptPage(int index) const
{
    const qint64 first = qint64(index) * m_pageSize;
    const int size = int(qMin<qint64>(m_pageSize, m_count - first));
    const int items = int(m_items.size());
    sqlite3_stmt *stmt = rowStatement();
    Page page = takeSparePage();
    page.cells.resize(size_t(size) * size_t(items));
    page.bytes.reserve(m_bytesHint);
    const qint64 end = qMin<qint64>(first + size, qint64(m_keptRows.size()));
    for (qint64 row = first; row < end; ++row) {
        sqlite3_bind_int64(stmt, 1, m_keptRows[size_t(row)]);
        const int rc = sqlite3_step(stmt);
        if (row == first && m_database.dataVersion() != m_keptVersion) {
            // Written since the rows were kept: they are kept again, and the list follows.
            sqlite3_reset(stmt);
            keepSparePage(std::move(page));
            dropKept();
            dropPages();
            keepHere();
            return readPage(index);
        }
        if (rc == SQLITE_ROW)
            readRow(stmt, items, page, size_t(row - first));
        sqlite3_reset(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_database.fail(rc);
    }
    page.rows = size;
    return holdPage(index, std::move(page));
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
    try {
        // In a kept order: the row's place among the kept ids.
        if (!m_kept && m_keptRead && m_keptRead->done.load(std::memory_order_acquire))
            adoptKept(false);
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
        // Where the joins leave out none of the first table's rows, those rows alone give the place
        // (on the order's index, without the joins).
        ListQuery counted = m_query;
        counted.joinsKeepRows = m_query.joinsKeepRows || (m_noneLeftOut && m_database.dataVersion() == m_noneLeftOutVersion);
        db::Params countParams;
        const QString countText = counted.countSql(m_query.seekCondition(order, true), countParams);
        const qint64 before = m_database.scalar(countText, countParams).toLongLong();
        return before < m_count ? int(before) : -1;
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return -1;
    }
}

void ListModel::walk(const std::function<bool(const QVariantList &row)> &visit) const
{
    const qsizetype columns = m_query.columns.size();
    if (m_kept) {
        // The kept order: each row by its id.
        QStringList items;
        for (const ListColumn &c : m_query.columns)
            items << c.expression;
        const QString sql = m_query.rowIdSql(items);
        for (const qint64 id : m_keptRows) {
            bool stopped = false;
            m_database.forEachRow(sql, {id}, [&](const QVariantList &row) {
                stopped = !visit(row);
                return false;
            });
            if (stopped)
                return;
        }
        return;
    }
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
