// The list model's background reads: the counts of a long list (an upper bound at once, then
// closer ones and the exact count in a thread of their own), the kept order read in a thread of
// its own, and the questions to the query plans that decide them.
#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/grid/list_model_parts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kv::grid {

namespace {

// The largest row id span a long list is shown with until it is counted: beyond it the grid's
// rows would cost more than counting the table.
constexpr qint64 kLargestSpan = 4'000'000;

// A call that waits for the first screen. A grid's paint is posted at Qt::LowEventPriority and
// the events of a lower priority come after it: posted so, the call runs once the screen shown
// meanwhile is drawn.
class AfterFirstScreen final : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1);
    explicit AfterFirstScreen(std::function<void()> call) : QEvent(kType), work(std::move(call)) {}
    const std::function<void()> work;
};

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

void ListModel::afterFirstScreen(std::function<void()> work)
{
    QCoreApplication::postEvent(this, new AfterFirstScreen(std::move(work)), Qt::LowEventPriority - 1);
}

void ListModel::customEvent(QEvent *event)
{
    if (event->type() == AfterFirstScreen::kType)
        static_cast<AfterFirstScreen *>(event)->work();
    else
        QAbstractTableModel::customEvent(event);
}

QString ListModel::countSql(db::Params &params) const
{
    return shapeText(m_texts.count, [this](db::Params &p) { return m_query.countSql(p); }, params);
}

void ListModel::setNoneLeftOut(bool noneLeftOut)
{
    // Counted on the file as it was when the query was set.
    m_noneLeftOut = noneLeftOut && m_database.handle() && m_database.dataVersion() == m_queryVersion;
    m_noneLeftOutVersion = m_queryVersion;
}

void ListModel::startCount(QList<db::BackgroundRow::Query> later)
{
    // Each count read closes in on the list: a closer upper bound, then the exact count; then, for
    // a row held where it stood, the rows before it, which place it.
    const int exactAt = int(later.size()) - 1;
    // Each read also in steps, for a count too long for one: along an index of the first table that
    // holds what the count reads of it, or else in spans of its row ids.
    const auto stepped = [this](db::BackgroundRow::Query &count, const ListQuery &query, const Condition &extra,
                                bool firstTableAlone) {
        count.spanSql = query.countSpanSql(extra, firstTableAlone, count.spanParams);
        count.endsSql = m_query.tableEndsSql();
        QStringList joins;
        if (const std::optional<Condition> w = query.countCondition(extra, firstTableAlone, joins)) {
            count.countTable = query.from;
            count.countJoins = joins.join(u' ');
            count.countWhere = w->sql;
            count.countParams = w->values;
        }
    };
    for (int i = 0; i <= exactAt; ++i) {
        if (!later[i].sql.isEmpty())
            stepped(later[i], m_query, {}, i < exactAt);
    }
    if (m_placed) {
        later.append(db::BackgroundRow::Query{});
        later.back().sql = rowsBeforeSql(m_placed->order, later.back().params);
        stepped(later.back(), placingQuery(), m_query.seekCondition(m_placed->order, true), false);
    }
    const auto counted = [this, number = m_queryNumber, exactAt,
                          last = int(later.size()) - 1](int index, const QVariantList &row, const QString &error) {
        if (number != m_queryNumber || !m_countPending)
            return;
        if (!error.isEmpty()) {
            m_countPending = false;
            m_placed.reset();
            m_lastError = error;
            return;
        }
        m_countPending = index < last;
        const qint64 count = row.value(0).toLongLong();
        if (index > exactAt) {
            settlePlaced(count);
            return;
        }
        // Without joins that keep every row, the first count is of the first table alone.
        if (index == 0 && exactAt > 0)
            m_firstTableCount = count;
        if (index == exactAt && exactAt > 0)
            setNoneLeftOut(count == m_firstTableCount);
        if (index == exactAt) {
            // Counted on another connection: as of the file this one sees where nothing was written
            // since the count started.
            m_countExact = true;
            const std::optional<quint32> now = freshDataVersion();
            m_countVersion = now == m_countStartVersion ? now : std::nullopt;
        }
        applyCount(count);
    };
    m_countStartVersion = freshDataVersion();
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
        countedNow();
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
    if (!boundsHeld(version)) {
        qint64 last = 0;
        qint64 span = 0;
        m_database.forEachRow(m_query.tableEndsSql(), {}, [&](const QVariantList &ends) {
            if (!ends.value(0).isNull()) {
                last = ends.value(0).toLongLong();
                span = last - ends.value(1).toLongLong() + 1;
            }
            return false;
        });
        m_bounds = {m_database.handle(), version, m_query.from, span, last, -1};
    }
    return m_bounds.span;
}

bool ListModel::boundsHeld(quint32 version) const
{
    return m_bounds.handle == m_database.handle() && m_bounds.table == m_query.from && m_bounds.version == version;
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
    // Its plan follows the query's shape: a filter typed again does not make its text again.
    if (m_texts.sorts)
        return *m_texts.sorts;
    db::Params params;
    const QString sql = m_query.readSql(m_items, ListQuery::Read{false, {}, false, 0, 1}, params);
    m_texts.sorts = planSays(m_sortsByPlan, sql, params, [](const QStringList &plan) {
        return std::any_of(plan.cbegin(), plan.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("USE TEMP B-TREE FOR")) && line.contains(QStringLiteral("ORDER BY"));
        });
    });
    return *m_texts.sorts;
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

void ListModel::countedNow()
{
    m_countExact = true;
    m_countVersion = m_database.dataVersion();
}

void ListModel::placeAgainLater() const
{
    if (m_placeAgainDue)
        return;
    m_placeAgainDue = true;
    auto *self = const_cast<ListModel *>(this);
    QTimer::singleShot(0, self, [self, number = m_queryNumber] {
        self->m_placeAgainDue = false;
        if (number == self->m_queryNumber && !self->m_kept && !self->m_countPending)
            self->placeAgain();
    });
}

void ListModel::placeAgain()
{
    // Every page held was placed by the count before the write: each is read again where the new
    // count places it, as the views ask for its rows.
    m_placed.reset();
    dropPages();
    const qint64 before = m_count;
    if (m_count >= m_countLaterFrom) {
        // A long list is counted in the background, as when it was opened.
        m_countExact = false;
        m_countPending = true;
        QList<db::BackgroundRow::Query> later(1);
        later.back().sql = countSql(later.back().params);
        startCount(later);
    } else {
        settleCount();
    }
    if (m_count == before && m_count > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ListModel::settleCount()
{
    m_countPending = false;
    qint64 exact = 0;
    std::optional<qint64> placedAt;
    try {
        db::Params params;
        const QString sql = countSql(params);
        exact = m_database.scalar(sql, params).toLongLong();
        countedNow();
        if (m_placed)
            placedAt = rowsBefore(m_placed->order);
    } catch (const std::exception &e) {
        m_placed.reset();
        m_lastError = QString::fromLocal8Bit(e.what());
        return;
    }
    applyCount(exact);
    if (placedAt)
        settlePlaced(*placedAt);
}

void ListModel::applyCount(qint64 exact)
{
    if (exact == m_count)
        return;
    // The rows past the exact end, and the pages placed from the old end, are read again.
    if (exact < m_count) {
        beginRemoveRows({}, int(exact), int(m_count - 1));
        m_count = exact;
        dropPagesOffCount();
        endRemoveRows();
    } else {
        beginInsertRows({}, int(m_count), int(exact - 1));
        m_count = exact;
        dropPagesOffCount();
        endInsertRows();
    }
    if (m_count > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool ListModel::startKeptRead()
{
    const SteppedStatement statement = keptStatement();
    const bool whole = keptReadWhole();
    auto read = std::make_shared<KeptRead>();
    // The ids kept for an earlier query are given back by the thread that reads the new ones.
    auto earlier = std::make_shared<std::vector<qint64>>(std::move(m_keptRows));
    m_keptRows = {};
    const auto work = [read, statement, whole, earlier, opened = m_keptOpened](sqlite3 *handle,
                                                                              const std::atomic<bool> &cancelled) {
        std::vector<qint64>().swap(*earlier);
        if (opened)
            opened(handle);
        read->order = readKeptOrder(handle, statement, cancelled, &read->progress, whole);
        if (opened)
            opened(nullptr);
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

void ListModel::adoptKept(bool inReset)
{
    const std::shared_ptr<KeptRead> read = std::exchange(m_keptRead, nullptr);
    const std::optional<Unordered> ordering = std::exchange(m_ordering, std::nullopt);
    if (read && read->done.load(std::memory_order_acquire) && read->order.outcome == KeptOrder::Outcome::Kept) {
        // The kept rows are the list's rows: their number is its count.
        m_keptRows = std::move(read->order.rows);
        m_kept = true;
        m_countPending = false;
        if (inReset) {
            m_count = qint64(m_keptRows.size());
        } else {
            // A page read before another desk's save that the rows read whole have seen is read
            // again from them: as it stood, it would show a row moved up by the save a second time
            // below it, and not the row saved.
            const std::optional<quint32> now = freshDataVersion();
            bool dropped = false;
            dropPagesWhere([&](int, const Page &page) {
                const bool stale = !now || page.version != *now;
                dropped = dropped || stale;
                return stale;
            });
            const qint64 before = m_count;
            applyCount(qint64(m_keptRows.size()));
            if (dropped && m_count == before && m_count > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
        if (ordering && m_onOrdered)
            m_onOrdered();
        return;
    }
    // Too long to keep, or the read stopped: pages are read as any others, and a count that
    // waited for the rows is read in the background.
    m_keptGivenUp = true;
    if (ordering) {
        // The rows come as the query counted them, each page sorted by its own statement.
        m_countPending = ordering->countPending;
        applyCount(ordering->count);
        if (read && read->order.outcome == KeptOrder::Outcome::Failed)
            m_lastError = read->order.error;
        if (m_countPending)
            startCount(ordering->later);
        else if (m_countAfterFirstPage)
            settleCount();
        if (m_onOrdered)
            m_onOrdered();
        return;
    }
    if (m_countPending && m_countAfterFirstPage && !m_exactCount.pending()) {
        QList<db::BackgroundRow::Query> later(1);
        later.back().sql = countSql(later.back().params);
        startCount(later);
    }
}

}  // namespace kv::grid
