#include "platform/grid/stepped_order.h"

#include "platform/db/recordset_impl.h"
#include "platform/grid/stepped_sort.h"

#include <QElapsedTimer>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace kv::grid {

namespace {

// The rows of a step of a walk, more or fewer by how long the last one took.
constexpr int kLeastStep = 64;
constexpr int kMostStep = 65536;
// The first span's row ids.
constexpr qint64 kFirstSpan = 4096;
// The rows one statement reads back by their identities: each row may take a lookup of every
// table joined and the functions of its columns (the names of an entry's copies).
constexpr qsizetype kRowsAStep = 256;

using Clock = std::chrono::steady_clock;
constexpr auto kStep = std::chrono::milliseconds(kStepMs);

int nextStep(int rows, qint64 elapsedMs)
{
    if (elapsedMs < kStepMs / 2)
        return std::min(rows * 2, kMostStep);
    if (elapsedMs > kStepMs * 2)
        return std::max(rows / 2, kLeastStep);
    return rows;
}

QList<SteppedTerm> withoutFixed(const QList<SteppedTerm> &terms, const QStringList &fixed)
{
    QList<SteppedTerm> out;
    for (const SteppedTerm &t : terms) {
        if (std::none_of(fixed.cbegin(), fixed.cend(), [&t](const QString &f) { return f.compare(t.expression, Qt::CaseInsensitive) == 0; }))
            out << t;
    }
    return out;
}

bool oneWay(const QList<SteppedTerm> &terms)
{
    return std::all_of(terms.cbegin(), terms.cend(), [&terms](const SteppedTerm &t) { return t.descending == terms.front().descending; });
}

// A statement prepared with its values bound, finalized when it goes.
class Bound {
public:
    Bound(sqlite3 *handle, const QString &sql, const db::Params &values)
    {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr);
        for (int i = 0; m_rc == SQLITE_OK && i < values.size(); ++i)
            m_rc = db::detail::bindValue(m_stmt, i + 1, values.at(i));
    }
    ~Bound() { sqlite3_finalize(m_stmt); }
    Bound(const Bound &) = delete;
    Bound &operator=(const Bound &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    int rc() const { return m_rc; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};


// A row's terms as SQLite gives them, copied into buffers used again for the next row: a walk
// needs only the terms of its last rows, and a value made for each row it passes cost about as
// much as the step's reading of the index.
class RawKey {
public:
    void take(sqlite3_stmt *stmt, int from, int count, qint64 id)
    {
        m_values.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            Value &v = m_values[size_t(i)];
            v.type = sqlite3_column_type(stmt, from + i);
            if (v.type == SQLITE_INTEGER) {
                v.integer = sqlite3_column_int64(stmt, from + i);
            } else if (v.type == SQLITE_FLOAT) {
                v.real = sqlite3_column_double(stmt, from + i);
            } else if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
                const void *data = v.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(stmt, from + i))
                                                         : sqlite3_column_blob(stmt, from + i);
                v.bytes.assign(static_cast<const char *>(data), size_t(sqlite3_column_bytes(stmt, from + i)));
            }
        }
        m_id = id;
        m_set = true;
    }
    // The terms, then the row id, as the statement's values would read them; empty for no row.
    QVariantList values() const
    {
        QVariantList out;
        if (!m_set)
            return out;
        for (const Value &v : m_values) {
            switch (v.type) {
            case SQLITE_INTEGER: out << QVariant(v.integer); break;
            case SQLITE_FLOAT: out << QVariant(v.real); break;
            case SQLITE_TEXT: out << QVariant(QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size()))); break;
            case SQLITE_BLOB: out << QVariant(QByteArray(v.bytes.data(), qsizetype(v.bytes.size()))); break;
            default: out << QVariant(); break;
            }
        }
        out << QVariant(m_id);
        return out;
    }

private:
    struct Value {
        int type = SQLITE_NULL;
        qint64 integer = 0;
        double real = 0;
        std::string bytes;
    };
    std::vector<Value> m_values;
    qint64 m_id = 0;
    bool m_set = false;
};

}  // namespace

// While a statement of the read runs, every thousand of its steps: stops it once the read is
// cancelled or its time has passed, and tells how many rows of the table its scan has passed.
class SteppedOrder::Watch {
public:
    Watch(sqlite3 *handle, const std::atomic<bool> *cancelled, KeptProgress *progress,
          std::optional<Clock::time_point> deadline, sqlite3_stmt *scanning = nullptr)
        : m_handle(handle), m_cancelled(cancelled), m_progress(progress), m_deadline(deadline), m_scanning(scanning),
          m_installed(m_cancelled || m_deadline || (m_progress && m_scanning))
    {
        if (m_installed)
            sqlite3_progress_handler(m_handle, 1000, &Watch::step, this);
    }
    ~Watch()
    {
        if (m_installed)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

private:
    static int step(void *w)
    {
        Watch *watch = static_cast<Watch *>(w);
        if (watch->m_scanning && watch->m_progress)
            watch->m_progress->scanned.store(sqlite3_stmt_status(watch->m_scanning, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0),
                                             std::memory_order_relaxed);
        if (watch->m_deadline && Clock::now() >= *watch->m_deadline)
            watch->m_timedOut = true;
        return watch->m_timedOut || (watch->m_cancelled && watch->m_cancelled->load(std::memory_order_relaxed)) ? 1 : 0;
    }

    sqlite3 *m_handle;
    const std::atomic<bool> *m_cancelled;
    KeptProgress *m_progress;
    std::optional<Clock::time_point> m_deadline;
    sqlite3_stmt *m_scanning;
    bool m_installed;
    bool m_timedOut = false;
};

SteppedOrder::SteppedOrder(sqlite3 *handle, SteppedStatement statement) : m_handle(handle), m_s(std::move(statement)) {}

SteppedOrder::~SteppedOrder() = default;

void SteppedOrder::setLimits(size_t rows, size_t bytes)
{
    m_rowsLimit = rows;
    m_bytesLimit = bytes;
}

void SteppedOrder::watch(const std::atomic<bool> *cancelled, KeptProgress *progress)
{
    m_cancelled = cancelled;
    m_progress = progress;
}

void SteppedOrder::setStepRows(int rows)
{
    m_stepRows = rows;
    if (rows > 0) {
        m_walkRows = rows;
        m_spanWidth = rows;
    }
}

bool SteppedOrder::cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

void SteppedOrder::fail(int rc) const { db::failOn(m_handle, rc); }

bool SteppedOrder::step()
{
    if (m_way == Way::NotYet)
        start();
    else if (!m_ordered && m_stop == Stop::None)
        m_spans ? spanStep() : walkStep();
    return !m_ordered && m_stop == Stop::None;
}

void SteppedOrder::start()
{
    if (m_s.table.isEmpty()) {
        m_way = Way::Statement;
        m_ordered = true;
        return;
    }
    m_hasSub = !m_s.subIdentity.isEmpty();
    const QByteArray table = m_s.table.toUtf8();
    m_identColumn = m_rowIdsOnly || sqlite3_table_column_metadata(m_handle, "main", table.constData(), "Ident", nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr) != SQLITE_OK
                        ? QString()
                        : m_s.table + QStringLiteral(".Ident");
    {
        // Each end looked up on its own: min() and max() asked together are found by a pass over
        // every row of the table.
        const Bound ends(m_handle, QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(m_s.table), {});
        if (ends.rc() != SQLITE_OK)
            fail(ends.rc());
        const int rc = sqlite3_step(ends.get());
        ++m_statements;
        if (rc != SQLITE_ROW)
            fail(rc);
        m_firstRowId = sqlite3_column_int64(ends.get(), 0);
        m_lastRowId = sqlite3_column_int64(ends.get(), 1);
        if (sqlite3_column_type(ends.get(), 1) == SQLITE_NULL) {
            m_way = Way::Whole;
            m_ordered = true;
            return;
        }
    }
    m_sortTerms = withoutFixed(m_s.order, m_s.fixed);
    // A walk takes an order whose terms go one way (and, going down, never give Null: a walk down
    // an order passes every Null last, which no seek of a row's values finds), which an index
    // gives and seeks in; the row ids that end it go the way the index has them.
    const auto walkable = [this](const QList<SteppedTerm> &terms) {
        m_walkTerms = terms;
        const bool descending = !terms.isEmpty() && terms.front().descending;
        const bool nullsFirst = !descending || std::all_of(terms.cbegin(), terms.cend(), [this](const SteppedTerm &t) { return neverNull(t); });
        return oneWay(terms) && nullsFirst && (walkServed(descending) || walkServed(!descending));
    };
    // A filter over most of the table: its rows are read in spans rather than along any index.
    std::optional<bool> spansKnown;
    const auto spansFirst = [this, &spansKnown] {
        if (!spansKnown)
            spansKnown = m_s.indexed && indexedHoldsMost();
        return *spansKnown;
    };
    m_walkGivesOrder = true;
    if (walkable(m_sortTerms)) {
        const auto sortable = [this](const SteppedTerm &t) {
            return !t.values.isEmpty() || keptTerm(m_handle, t.expression, t.descending).has_value();
        };
        if (spansFirst() && std::all_of(m_sortTerms.cbegin(), m_sortTerms.cend(), sortable)) {
            // Sorted as the walk would give them, ties by the row ids the way the index has them.
            startSpans();
            return;
        }
        // The few rows a filter on a joined table leaves, read from that table's side: whole and
        // sorted here where that ends within a step, rather than along the index, which passes
        // every row the filter leaves out.
        if (m_s.wholeFirst && m_tryWhole) {
            m_walkGivesOrder = false;
            if (collectSorted(m_walkIdsDescending) && readAtOnce())
                return;
            m_walkGivesOrder = true;
            m_collected.reset();
            m_kept.clear();
            if (m_progress) {
                m_progress->scanned.store(0, std::memory_order_relaxed);
                m_progress->found.store(0, std::memory_order_relaxed);
                m_progress->wholeGivenUp.store(true, std::memory_order_release);
            }
        }
        m_way = Way::Walk;
        m_walkVersion = dataVersion();
        return;
    }
    m_walkGivesOrder = false;
    if (!collectSorted(oneWay(m_sortTerms) && !m_sortTerms.isEmpty() && m_sortTerms.front().descending)) {
        // An order whose comparison cannot be told here: the statement is read whole.
        m_way = Way::Statement;
        m_ordered = true;
        return;
    }
    if (m_tryWhole && readAtOnce())
        return;
    if (!m_s.walk.isEmpty() && !spansFirst() && walkable(withoutFixed(m_s.walk, m_s.fixed))) {
        m_way = Way::Walk;
        m_walkVersion = dataVersion();
        return;
    }
    startSpans();
}

bool SteppedOrder::collectSorted(bool idsDescending)
{
    for (const SteppedTerm &t : std::as_const(m_sortTerms)) {
        // A term of bound values compares as its values do.
        const std::optional<KeptTerm> kept = t.values.isEmpty() ? keptTerm(m_handle, t.expression, t.descending) : KeptTerm{t.descending, false};
        if (!kept) {
            m_kept.clear();
            return false;
        }
        m_kept << *kept;
    }
    m_idsDescending = idsDescending;
    m_collected = std::make_unique<SortedRows>(m_kept, m_hasSub, !m_identColumn.isEmpty(), m_rowsLimit, m_bytesLimit, m_progress);
    m_collected->setOnGrow(m_onGrow);
    return true;
}

bool SteppedOrder::walkServed(bool descending)
{
    m_walkIdsDescending = descending;
    m_after = QVariantList(m_walkTerms.size() + 1, QVariant(0));
    db::Params values;
    const Bound plan(m_handle, QStringLiteral("EXPLAIN QUERY PLAN ") + walkSql(Seek::PastTerms, 1, values), values);
    m_after.clear();
    if (plan.rc() != SQLITE_OK)
        fail(plan.rc());
    QStringList steps;
    int rc;
    while ((rc = sqlite3_step(plan.get())) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan.get(), 3)));
    if (rc != SQLITE_DONE)
        fail(rc);
    const bool sorted = std::any_of(steps.cbegin(), steps.cend(), [](const QString &s) { return s.contains(QStringLiteral("TEMP B-TREE")); });
    const bool first = !steps.isEmpty() && (steps.front().startsWith(QStringLiteral("SEARCH ") + m_s.table + u' ')
                                            || steps.front().startsWith(QStringLiteral("SCAN ") + m_s.table));
    // Without a range to seek to, a step would pass every row before its own: one step, which
    // finds every row of a short statement (one document), and no more.
    m_walkSeeks = !steps.isEmpty() && (steps.front().contains(u'>') || steps.front().contains(u'<'));
    return !sorted && first;
}

bool SteppedOrder::indexedHoldsMost()
{
    if (m_s.indexed->isEmpty())
        return true;
    // Eight spans of 256 row ids, spread evenly from the first row id to the last: about two
    // thousand rows read by their row ids, a millisecond or two.
    constexpr qint64 kSamples = 8;
    constexpr qint64 kSampleIds = 256;
    const qint64 span = m_lastRowId - m_firstRowId + 1;
    // A short table is read whole.
    const bool whole = span <= kSamples * kSampleIds;
    db::Params values = m_s.indexed->values;
    values << 0 << 0;
    const Bound stmt(m_handle,
                     QStringLiteral("SELECT count(*), count(CASE WHEN (%2) THEN 1 END) FROM %1 NOT INDEXED WHERE %1.rowid > ? AND %1.rowid <= ?")
                         .arg(m_s.table, m_s.indexed->sql),
                     values);
    if (stmt.rc() != SQLITE_OK)
        fail(stmt.rc());
    const int fromAt = int(m_s.indexed->values.size()) + 1;
    qint64 all = 0, held = 0;
    for (qint64 i = 0; i < (whole ? 1 : kSamples); ++i) {
        const qint64 from = m_firstRowId - 1 + span / kSamples * i;
        sqlite3_bind_int64(stmt.get(), fromAt, from);
        sqlite3_bind_int64(stmt.get(), fromAt + 1, whole ? m_lastRowId : from + kSampleIds);
        const int rc = sqlite3_step(stmt.get());
        ++m_statements;
        if (rc != SQLITE_ROW)
            fail(rc);
        all += sqlite3_column_int64(stmt.get(), 0);
        held += sqlite3_column_int64(stmt.get(), 1);
        sqlite3_reset(stmt.get());
    }
    return 2 * held >= all;
}

qint64 SteppedOrder::dataVersion()
{
    const Bound version(m_handle, QStringLiteral("PRAGMA data_version"), {});
    const int rc = version.rc() == SQLITE_OK ? sqlite3_step(version.get()) : version.rc();
    if (rc != SQLITE_ROW)
        fail(rc);
    return sqlite3_column_int64(version.get(), 0);
}

bool SteppedOrder::walkStep()
{
    const int rows = m_walkRows;
    const int limit = 2 * rows + 1;
    const int subAt = 1, identAt = m_hasSub ? 2 : 1;
    const int termAt = 1 + (m_hasSub ? 1 : 0) + (m_identColumn.isEmpty() ? 0 : 1);
    const int walkAt = termAt + (m_walkGivesOrder ? 0 : int(m_sortTerms.size()));
    const int walkCount = int(m_walkTerms.size());
    QElapsedTimer timer;
    timer.start();
    const Clock::time_point deadline = Clock::now() + kStep;
    // The rows of the order itself as the walk finds them, or the rows collected to be sorted.
    std::vector<qint64> ids, subs, idents;
    const size_t collectedBefore = m_collected ? m_collected->size() : 0;
    const auto found = [&] { return m_collected ? m_collected->size() - collectedBefore : ids.size(); };
    // The walk's terms and row id of the last row, and of the last row before the rows of its row
    // id: a step ends after all the rows of one row id, so that the next goes on after them.
    RawKey keys[2];
    int last = 0;  // keys[last] is the last row's, the other the last before its row id's rows'
    const auto lastKey = [&]() -> RawKey & { return keys[last]; };
    size_t groupStart = 0;
    qint64 lastId = 0;
    bool cut = false;
    bool late = false;
    int read = 0;
    int rc = SQLITE_DONE;
    {
        // A step that runs on long without a row ends: the index does not serve the conditions.
        const Watch watch(m_handle, m_cancelled, nullptr, deadline + 2 * kStep);
        for (const Seek seek : seeks()) {
            db::Params values;
            const Bound stmt(m_handle, walkSql(seek, limit - read, values), values);
            if (stmt.rc() != SQLITE_OK)
                fail(stmt.rc());
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(stmt.get(), 0);
                // The clock looked at every sixteenth row: a step's rows take a fraction of a
                // microsecond each.
                late = late || ((read & 15) == 0 && Clock::now() >= deadline);
                if (read > 0 && id != lastId && (int(found()) >= rows || late)) {
                    cut = true;
                    break;
                }
                if (read == 0 || id != lastId) {
                    last ^= 1;
                    groupStart = found();
                    lastId = id;
                }
                if (m_collected) {
                    if (!m_collected->add(stmt.get(), subAt, identAt, termAt)) {
                        m_stop = Stop::TooLong;
                        return false;
                    }
                } else {
                    ids.push_back(id);
                    if (m_hasSub)
                        subs.push_back(identityValue(stmt.get(), subAt));
                    if (!m_identColumn.isEmpty())
                        idents.push_back(identityValue(stmt.get(), identAt));
                }
                lastKey().take(stmt.get(), walkAt, walkCount, id);
                ++read;
            }
            ++m_statements;
            // The rows past the last one's terms only after every row of its own terms.
            if (cut || rc != SQLITE_DONE || read == limit)
                break;
        }
    }
    // The step's statements have ended: its rows join those found before.
    if (m_collected)
        m_collected->keep();
    const auto dropLastGroup = [&] {
        if (m_collected)
            m_collected->truncate(collectedBefore + groupStart);
        ids.resize(std::min(ids.size(), groupStart));
        subs.resize(std::min(subs.size(), groupStart));
        idents.resize(std::min(idents.size(), groupStart));
        last ^= 1;
    };
    bool more = cut;
    if (rc == SQLITE_DONE && read == limit) {
        // The limit may have cut the rows of the last row id: they go to the next step.
        dropLastGroup();
        more = true;
    } else if (rc == SQLITE_INTERRUPT && cancelled()) {
        m_stop = Stop::Cancelled;
        return false;
    } else if (rc == SQLITE_INTERRUPT) {
        // Stopped for its time: the rows of its last row id may go on past it. With no row before
        // them, the index does not serve the conditions, and the spans take the order.
        dropLastGroup();
        if (found() == 0) {
            startSpans();
            return true;
        }
        more = true;
    } else if (rc != SQLITE_DONE && !cut) {
        fail(rc);
    }
    if (more && found() == 0) {
        // One row id's rows beyond a step: the next one reads more.
        m_walkRows = std::min(rows * 2, kMostStep * 16);
        return true;
    }
    // The rows of one first-table row, their sub-identities in order.
    if (m_hasSub && !m_collected) {
        std::vector<size_t> at(ids.size());
        for (size_t i = 0; i < at.size(); ++i)
            at[i] = i;
        for (size_t from = 0; from < at.size();) {
            size_t to = from + 1;
            while (to < at.size() && ids[to] == ids[from])
                ++to;
            std::sort(at.begin() + qsizetype(from), at.begin() + qsizetype(to), [&subs](size_t a, size_t b) { return subs[a] < subs[b]; });
            from = to;
        }
        std::vector<qint64> sortedSubs(subs.size()), sortedIdents(idents.size());
        for (size_t i = 0; i < at.size(); ++i) {
            sortedSubs[i] = subs[at[i]];
            if (!idents.empty())
                sortedIdents[i] = idents[at[i]];
        }
        subs.swap(sortedSubs);
        idents.swap(sortedIdents);
    }
    if (!m_collected) {
        const size_t held = m_rows.capacity();
        m_rows.insert(m_rows.end(), ids.begin(), ids.end());
        m_subs.insert(m_subs.end(), subs.begin(), subs.end());
        m_idents.insert(m_idents.end(), idents.begin(), idents.end());
        if (m_onGrow && m_rows.capacity() != held)
            m_onGrow();
    }
    if (m_progress)
        m_progress->scanned.store(qint64(m_collected ? m_collected->size() : m_rows.size()), std::memory_order_relaxed);
    if (m_stepRows <= 0)
        m_walkRows = nextStep(rows, timer.elapsed());
    const bool saved = dataVersion() != m_walkVersion;
    if (more && !m_walkSeeks) {
        // A walk that cannot seek goes no further: the order comes from the spans.
        startSpans();
        return true;
    }
    if (more) {
        m_after = lastKey().values();
        return true;
    }
    m_after.clear();
    if (saved) {
        // Another user saved while the walk went on: a row moved meanwhile from ahead of its place
        // to behind it would be missing. The order is taken again from the spans, which find each
        // row once.
        startSpans();
        return true;
    }
    if (m_collected)
        sorted();
    else
        m_ordered = true;
    return false;
}

void SteppedOrder::statementEnded(sqlite3_stmt *stmt)
{
    // A statement cut before its end holds its read until it is reset; what follows grows with
    // every row found so far (a million rows moved to a larger store take a tenth of a second
    // and more on a busy machine), and another user's save is not to wait for it.
    sqlite3_reset(stmt);
    ++m_statements;
    if (m_collected)
        m_collected->keep();
}

void SteppedOrder::startSpans()
{
    m_way = Way::Spans;
    m_spans = true;
    m_after.clear();
    if (!m_collected) {
        // After a walk of the order's own index: the spans' rows sorted as the walk gave them.
        for (const SteppedTerm &t : std::as_const(m_sortTerms)) {
            const std::optional<KeptTerm> kept =
                t.values.isEmpty() ? keptTerm(m_handle, t.expression, t.descending) : KeptTerm{t.descending, false};
            if (!kept) {
                // Nothing to sort them by: the walk's order stands.
                m_spans = false;
                m_ordered = true;
                return;
            }
            m_kept << *kept;
        }
        m_idsDescending = m_walkIdsDescending;
        m_collected = std::make_unique<SortedRows>(m_kept, m_hasSub, !m_identColumn.isEmpty(), m_rowsLimit, m_bytesLimit, m_progress);
        m_collected->setOnGrow(m_onGrow);
    }
    m_collected->clear();
    m_spanFrom = m_firstRowId - 1;
    m_spanWidth = m_stepRows > 0 ? m_stepRows : kFirstSpan;
}

bool SteppedOrder::spanStep()
{
    const bool final = m_spanWidth >= m_lastRowId - m_spanFrom;
    const qint64 high = final ? m_lastRowId : m_spanFrom + m_spanWidth;
    db::Params values;
    QString sql = QStringLiteral("SELECT ") + identityItems() + termItems(m_sortTerms, values) + fromSql(true);
    values << m_spanFrom << high;
    sql += whereSql(QStringLiteral("%1.rowid > ? AND %1.rowid <= ?").arg(m_s.table), values);
    sql += QStringLiteral(" ORDER BY ") + m_s.table + QStringLiteral(".rowid");
    const Bound stmt(m_handle, sql, values);
    if (stmt.rc() != SQLITE_OK)
        fail(stmt.rc());
    const int subAt = 1, identAt = m_hasSub ? 2 : 1;
    const int termAt = 1 + (m_hasSub ? 1 : 0) + (m_identColumn.isEmpty() ? 0 : 1);
    const size_t before = m_collected->size();
    const Clock::time_point start = Clock::now();
    // A span of one row id is read whatever it takes; a step otherwise ends after the rows of a
    // row id once its time has passed (or, in tests, once it has its rows). A span without such a
    // row (a filter that leaves few) runs on to twice its time rather than being stopped with
    // nothing to go on from (its rows would all be read again, a quarter of them at a time), and
    // no longer: another user's save waits for it.
    bool cut = false;
    int rc;
    {
        const Watch watch(m_handle, m_cancelled, nullptr, m_spanWidth > 1 ? std::optional(start + 2 * kStep) : std::nullopt);
        qint64 lastId = 0;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(stmt.get(), 0);
            const size_t found = m_collected->size() - before;
            if (found > 0 && id != lastId && (Clock::now() >= start + kStep || (m_stepRows > 0 && int(found) >= m_stepRows))) {
                cut = true;
                break;
            }
            lastId = id;
            if (!m_collected->add(stmt.get(), subAt, identAt, termAt)) {
                m_stop = Stop::TooLong;
                return false;
            }
        }
    }
    statementEnded(stmt.get());
    if (!cut && rc == SQLITE_INTERRUPT && cancelled()) {
        m_stop = Stop::Cancelled;
        return false;
    }
    if (!cut && rc == SQLITE_INTERRUPT) {
        // Stopped for its time: the rows of its last row id may go on past it.
        const qint64 last = m_collected->lastId();
        size_t kept = m_collected->size();
        while (kept > before && m_collected->idAt(kept - 1) == last)
            --kept;
        m_collected->truncate(kept);
        cut = kept > before;
        if (!cut)
            m_spanWidth = std::max<qint64>(m_spanWidth / 4, 1);
    } else if (!cut && rc != SQLITE_DONE) {
        fail(rc);
    }
    if (cut) {
        // The next span is what this step read in its time.
        const qint64 reached = m_collected->lastId();
        m_spanWidth = std::max<qint64>(reached - m_spanFrom, 1);
        m_spanFrom = reached;
    } else if (rc == SQLITE_DONE) {
        if (final) {
            sorted();
            return false;
        }
        if (m_stepRows <= 0) {
            // The next span is to take most of a step's time, at most four times this one.
            const double ms = std::max(0.05, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const double grow = std::min(4.0, double(kStepMs) * 0.7 / ms);
            m_spanWidth = std::max<qint64>(qint64(double(m_spanWidth) * grow), m_spanWidth / 4 + 1);
        }
        m_spanFrom = high;
    }
    if (m_progress)
        m_progress->scanned.store(m_spanFrom - m_firstRowId + 1, std::memory_order_relaxed);
    return true;
}

// The rows the conditions leave, read in one statement the way the engine finds best for them (an
// index of a narrow date range): when that ends within a step's time, no other step is needed.
bool SteppedOrder::readAtOnce()
{
    db::Params values;
    QString sql = QStringLiteral("SELECT ") + identityItems() + termItems(m_sortTerms, values) + fromSql(false);
    values << m_lastRowId;
    sql += whereSql(QStringLiteral("+%1.rowid <= ?").arg(m_s.table), values);
    const Bound stmt(m_handle, sql, values);
    if (stmt.rc() != SQLITE_OK)
        fail(stmt.rc());
    const int subAt = 1, identAt = m_hasSub ? 2 : 1;
    const int termAt = 1 + (m_hasSub ? 1 : 0) + (m_identColumn.isEmpty() ? 0 : 1);
    const Clock::time_point deadline = Clock::now() + kStep;
    bool late = false;
    int rc;
    {
        const Watch watch(m_handle, m_cancelled, m_progress, deadline, stmt.get());
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            if (!m_collected->add(stmt.get(), subAt, identAt, termAt)) {
                m_stop = Stop::TooLong;
                return true;
            }
            if (Clock::now() >= deadline || (m_stepRows > 0 && int(m_collected->size()) >= m_stepRows)) {
                late = true;
                break;
            }
        }
    }
    statementEnded(stmt.get());
    if (rc == SQLITE_DONE) {
        m_way = Way::Whole;
        sorted();
        return true;
    }
    if (rc == SQLITE_INTERRUPT && cancelled()) {
        m_stop = Stop::Cancelled;
        return true;
    }
    if (!late && rc != SQLITE_INTERRUPT)
        fail(rc);
    // Too long for one step.
    m_collected->clear();
    return false;
}

void SteppedOrder::sorted()
{
    std::vector<qint64> ids, subs, idents;
    if (!m_collected->sortInto(m_idsDescending, m_cancelled, ids, subs, idents)) {
        m_stop = Stop::Cancelled;
        return;
    }
    m_collected.reset();
    m_spans = false;
    settle(std::move(ids), std::move(subs), std::move(idents));
}

void SteppedOrder::settle(std::vector<qint64> ids, std::vector<qint64> subs, std::vector<qint64> idents)
{
    // Taken again after a walk: the rows given stand unless the order found now puts others in
    // their place, and what was made of them is made again.
    const size_t given = size_t(std::min<qsizetype>(m_given, size()));
    const auto samePrefix = [given](const std::vector<qint64> &was, const std::vector<qint64> &now) {
        return was.size() < given || (now.size() >= given && std::equal(was.begin(), was.begin() + qsizetype(given), now.begin()));
    };
    const bool same = samePrefix(m_rows, ids) && samePrefix(m_subs, subs) && samePrefix(m_idents, idents);
    m_restart = m_restart || !same;
    m_rows = std::move(ids);
    m_subs = std::move(subs);
    m_idents = std::move(idents);
    m_ordered = true;
}

std::vector<qint64> SteppedOrder::takeRowIds()
{
    std::vector<qint64> ids = std::move(m_rows);
    m_rows.clear();
    std::vector<qint64>().swap(m_subs);
    std::vector<qint64>().swap(m_idents);
    return ids;
}

bool SteppedOrder::takeRestart() { return std::exchange(m_restart, false); }

void SteppedOrder::release()
{
    m_way = Way::NotYet;
    m_stop = Stop::None;
    m_ordered = false;
    std::vector<qint64>().swap(m_rows);
    std::vector<qint64>().swap(m_subs);
    std::vector<qint64>().swap(m_idents);
    m_given = 0;
    m_restart = false;
    m_sortTerms.clear();
    m_kept.clear();
    m_walkTerms.clear();
    m_after.clear();
    m_walkRows = m_stepRows > 0 ? m_stepRows : 64;
    m_collected.reset();
    m_spans = false;
}

QList<QList<QVariant>> SteppedOrder::rows(qsizetype from, qsizetype count)
{
    QList<QList<QVariant>> out;
    count = std::min(count, size() - from);
    if (count <= 0)
        return out;
    out.reserve(count);
    const qsizetype columns = m_s.columns.size();
    for (qsizetype at = from; at < from + count; at += kRowsAStep) {
        const qsizetype end = std::min(from + count, at + kRowsAStep);
        // The first-table rows of the identities, as a JSON array bound to one value.
        QByteArray ids("[");
        for (qsizetype i = at; i < end; ++i) {
            if (ids.size() > 1)
                ids += ',';
            ids += QByteArray::number(m_rows[size_t(i)]);
        }
        ids += ']';
        db::Params values = m_s.columnValues;
        const QString sql = QStringLiteral("SELECT ") + m_s.columns.join(QStringLiteral(", ")) + QStringLiteral(", ")
                            + identityItems() + fromSql(true)
                            + whereSql(m_s.table + QStringLiteral(".rowid IN (SELECT value FROM json_each(?))"), values);
        values.insert(m_s.columnValues.size(), QString::fromLatin1(ids));
        const Bound stmt(m_handle, sql, values);
        if (stmt.rc() != SQLITE_OK)
            fail(stmt.rc());
        // Each row as it stands, by its row id and sub-identity, with its identity.
        QHash<std::pair<qint64, qint64>, std::pair<qint64, QList<QVariant>>> byIdentity;
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            QList<QVariant> row;
            row.reserve(columns);
            for (int c = 0; c < int(columns); ++c)
                row << db::detail::columnValue(stmt.get(), c);
            const qint64 id = sqlite3_column_int64(stmt.get(), int(columns));
            const qint64 sub = m_hasSub ? identityValue(stmt.get(), int(columns) + 1) : kNullIdentity;
            const qint64 ident = m_identColumn.isEmpty() ? kNullIdentity : identityValue(stmt.get(), int(columns) + (m_hasSub ? 2 : 1));
            byIdentity.insert({id, sub}, {ident, std::move(row)});
        }
        if (rc != SQLITE_DONE)
            fail(rc);
        ++m_statements;
        for (qsizetype i = at; i < end; ++i) {
            // A row deleted or replaced since, or one the statement no longer gives, is left out.
            const auto it = byIdentity.constFind({m_rows[size_t(i)], m_hasSub ? m_subs[size_t(i)] : kNullIdentity});
            if (it != byIdentity.constEnd() && (m_identColumn.isEmpty() || it->first == m_idents[size_t(i)]))
                out.append(it->second);
        }
    }
    m_given = from + count;
    return out;
}

KeptOrder readKeptOrder(sqlite3 *handle, const SteppedStatement &statement, const std::atomic<bool> &cancelled,
                        KeptProgress *progress, bool tryWhole, int stepRows, int *steps)
{
    KeptOrder out;
    try {
        SteppedOrder order(handle, statement);
        order.setLimits(kKeptRowsLimit, kKeptBytesLimit);
        order.watch(&cancelled, progress);
        order.setTryWhole(tryWhole);
        order.setRowIdsOnly();
        order.setStepRows(stepRows);
        while (order.step()) {
            if (progress)
                progress->steps.fetch_add(1, std::memory_order_relaxed);
        }
        if (steps)
            *steps = order.statementsRun();
        if (order.stopped() == SteppedOrder::Stop::TooLong)
            out.outcome = KeptOrder::Outcome::TooLong;
        else if (order.stopped() == SteppedOrder::Stop::Cancelled || cancelled)
            out.outcome = KeptOrder::Outcome::Cancelled;
        else if (order.way() == SteppedOrder::Way::Statement)
            out.outcome = KeptOrder::Outcome::TooLong;
        else
            out.rows = order.takeRowIds();
    } catch (const db::Error &e) {
        out.outcome = cancelled ? KeptOrder::Outcome::Cancelled : KeptOrder::Outcome::Failed;
        out.error = e.message();
    }
    return out;
}

}  // namespace kv::grid
