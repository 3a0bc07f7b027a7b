#include "platform/grid/kept_order.h"

#include "platform/db/functions.h"
#include "platform/db/recordset_impl.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>

namespace kv::grid {

namespace {

// A term's value in a row's record: its kind, then 8 bytes of a number, or the length (4 bytes)
// and bytes of a text or a blob. Null has no bytes.
enum Kind : char { NullKind, IntegerKind, RealKind, TextKind, BlobKind };

// The classes SQLite sorts values in: Null, numbers, texts, blobs.
int classOf(char kind) { return kind == NullKind ? 0 : kind == TextKind ? 2 : kind == BlobKind ? 3 : 1; }

template <class T>
T load(const char *at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// An integer against a real, exactly (a real beyond the integers' range lies past all of them).
int compareIntegerReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const qint64 whole = qint64(r);
    if (i != whole)
        return i < whole ? -1 : 1;
    const double fraction = r - double(whole);
    return fraction > 0 ? -1 : fraction < 0 ? 1 : 0;
}

// Compares the values at `a` and `b` and moves both past them.
int compareValue(const char *&a, const char *&b)
{
    const char ka = *a++, kb = *b++;
    const auto skip = [](const char *&p, char kind) {
        if (kind == IntegerKind || kind == RealKind)
            p += 8;
        else if (kind == TextKind || kind == BlobKind)
            p += 4 + load<quint32>(p);
    };
    const int ca = classOf(ka), cb = classOf(kb);
    if (ca != cb) {
        skip(a, ka), skip(b, kb);
        return ca < cb ? -1 : 1;
    }
    switch (ca) {
    case 0:
        return 0;
    case 1: {
        int c = 0;
        if (ka == IntegerKind && kb == IntegerKind) {
            const qint64 x = load<qint64>(a), y = load<qint64>(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else if (ka == RealKind && kb == RealKind) {
            const double x = load<double>(a), y = load<double>(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else if (ka == IntegerKind) {
            c = compareIntegerReal(load<qint64>(a), load<double>(b));
        } else {
            c = -compareIntegerReal(load<qint64>(b), load<double>(a));
        }
        a += 8, b += 8;
        return c;
    }
    default: {
        const quint32 la = load<quint32>(a), lb = load<quint32>(b);
        a += 4, b += 4;
        int c = std::memcmp(a, b, std::min(la, lb));
        if (c == 0 && la != lb)
            c = la < lb ? -1 : 1;
        a += la, b += lb;
        return c;
    }
    }
}

struct KeptRow {
    qint64 id;
    size_t at;  // the row's record in the bytes read
};

struct Stopped {};

void appendLength(std::vector<char> &bytes, size_t at, quint32 length) { std::memcpy(bytes.data() + at, &length, sizeof length); }

using Clock = std::chrono::steady_clock;

// While a statement of the read runs, every thousand of its steps: stops it once the read is
// cancelled or (a deadline set) once its time has passed, and tells how many rows of the table its
// scan has passed (`scans`).
class Watch {
public:
    Watch(sqlite3 *handle, KeptProgress *progress, const std::atomic<bool> &cancelled, bool always)
        : m_handle(handle), m_progress(progress), m_cancelled(&cancelled), m_installed(progress || always)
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

    void scans(sqlite3_stmt *stmt) { m_scanning = stmt; }
    void setDeadline(std::optional<Clock::time_point> deadline)
    {
        m_deadline = deadline;
        m_timedOut = false;
    }
    // The statement was stopped because its time had passed.
    bool timedOut() const { return m_timedOut; }

private:
    static int step(void *w)
    {
        Watch *watch = static_cast<Watch *>(w);
        if (watch->m_scanning && watch->m_progress)
            watch->m_progress->scanned.store(sqlite3_stmt_status(watch->m_scanning, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0),
                                             std::memory_order_relaxed);
        if (watch->m_deadline && Clock::now() >= *watch->m_deadline)
            watch->m_timedOut = true;
        return watch->m_timedOut || watch->m_cancelled->load(std::memory_order_relaxed) ? 1 : 0;
    }

    sqlite3 *m_handle;
    KeptProgress *m_progress;
    const std::atomic<bool> *m_cancelled;
    bool m_installed;
    sqlite3_stmt *m_scanning = nullptr;
    std::optional<Clock::time_point> m_deadline;
    bool m_timedOut = false;
};

// The rows of a kept order as its statements give them, with their terms' values, and their sort.
class Collector {
public:
    Collector(const QList<KeptTerm> &terms, const std::atomic<bool> &cancelled, KeptProgress *progress)
        : m_terms(terms), m_cancelled(cancelled), m_progress(progress)
    {
    }

    // How a statement's read ended: at its end, after a row once the time given had passed (the
    // statement stays on that row), stopped by the watch's deadline, or otherwise.
    enum class End { Done, Deadline, TimedOut, TooLong, Cancelled, Failed };

    // Steps `stmt` (bound) and adds its rows; a statement that does not stop at a deadline is
    // left reset.
    End read(sqlite3_stmt *stmt, const Watch &watch, std::optional<Clock::time_point> deadline = std::nullopt)
    {
        int rc = SQLITE_OK;
        const size_t before = m_rows.size();
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (m_rows.size() >= kKeptRowsLimit || m_bytes.size() >= kKeptBytesLimit) {
                sqlite3_reset(stmt);
                return End::TooLong;
            }
            if ((m_rows.size() & 0xfff) == 0 && m_cancelled) {
                sqlite3_reset(stmt);
                return End::Cancelled;
            }
            add(stmt);
            if (deadline && (Clock::now() >= *deadline || (m_stepRows > 0 && m_rows.size() - before >= size_t(m_stepRows))))
                return End::Deadline;
        }
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE)
            return End::Done;
        if (rc == SQLITE_INTERRUPT && watch.timedOut() && !m_cancelled)
            return End::TimedOut;
        return rc == SQLITE_INTERRUPT || m_cancelled ? End::Cancelled : End::Failed;
    }

    size_t size() const { return m_rows.size(); }
    void setStepRows(int rows) { m_stepRows = rows; }
    // The row id of the last row read.
    qint64 lastId() const { return m_rows.empty() ? 0 : m_rows.back().id; }

    void clear()
    {
        m_rows.clear();
        m_bytes.clear();
    }

    // Keeps one row of each row id, the one read last: a row that another user moved further along
    // a walk while it was read comes again.
    void dropRepeats()
    {
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const KeptRow &a, const KeptRow &b) { return a.id < b.id; });
        auto kept = m_rows.begin();
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (std::next(it) != m_rows.end() && std::next(it)->id == it->id)
                continue;
            *kept++ = *it;
        }
        m_rows.erase(kept, m_rows.end());
    }

    // Sorts the rows read into `out`; false when cancelled meanwhile.
    bool sortInto(KeptOrder &out)
    {
        const int termCount = int(m_terms.size());
        const char *base = m_bytes.data();
        size_t compared = 0;
        try {
            std::sort(m_rows.begin(), m_rows.end(), [&](const KeptRow &x, const KeptRow &y) {
                if ((++compared & 0xffff) == 0 && m_cancelled)
                    throw Stopped();
                const char *a = base + x.at;
                const char *b = base + y.at;
                for (int t = 0; t < termCount; ++t) {
                    const int c = compareValue(a, b);
                    if (c != 0)
                        return m_terms.at(t).descending ? c > 0 : c < 0;
                }
                return false;
            });
        } catch (const Stopped &) {
            return false;
        }
        std::vector<char>().swap(m_bytes);
        out.rows.reserve(m_rows.size());
        for (const KeptRow &r : m_rows)
            out.rows.push_back(r.id);
        return true;
    }

private:
    void add(sqlite3_stmt *stmt)
    {
        m_rows.push_back({sqlite3_column_int64(stmt, 0), m_bytes.size()});
        if (m_progress)
            m_progress->found.store(qint64(m_rows.size()), std::memory_order_relaxed);
        std::vector<char> &bytes = m_bytes;
        for (int t = 0; t < int(m_terms.size()); ++t) {
            const int column = t + 1;
            switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(stmt, column);
                bytes.push_back(IntegerKind);
                bytes.insert(bytes.end(), reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + 8);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, column);
                bytes.push_back(RealKind);
                bytes.insert(bytes.end(), reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + 8);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // A text of the Polish order by its sort key; any other by its bytes.
                const bool text = sqlite3_column_type(stmt, column) == SQLITE_TEXT;
                const char *data = text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))
                                        : static_cast<const char *>(sqlite3_column_blob(stmt, column));
                const int length = sqlite3_column_bytes(stmt, column);
                bytes.push_back(text ? TextKind : BlobKind);
                const size_t lengthAt = bytes.size();
                bytes.resize(lengthAt + 4);
                if (text && m_terms.at(t).polish) {
                    m_key.clear();
                    db::appendPolishSortKey(data, length, m_key);
                    bytes.insert(bytes.end(), m_key.cbegin(), m_key.cend());
                    appendLength(bytes, lengthAt, quint32(m_key.size()));
                } else {
                    bytes.insert(bytes.end(), data, data + length);
                    appendLength(bytes, lengthAt, quint32(length));
                }
                break;
            }
            default:
                bytes.push_back(NullKind);
                break;
            }
        }
    }

    const QList<KeptTerm> &m_terms;
    const std::atomic<bool> &m_cancelled;
    KeptProgress *m_progress;
    std::vector<KeptRow> m_rows;
    std::vector<char> m_bytes;
    QByteArray m_key;
    int m_stepRows = 0;
};

// A statement prepared with `params` bound, finalized when it goes.
class Bound {
public:
    Bound(sqlite3 *handle, const QByteArray &sql, const db::Params &params)
    {
        m_rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr);
        for (int i = 0; m_rc == SQLITE_OK && i < params.size(); ++i)
            m_rc = db::detail::bindValue(m_stmt, i + 1, params.at(i));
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

KeptOrder ended(Collector::End end, sqlite3 *handle)
{
    KeptOrder out;
    switch (end) {
    case Collector::End::TooLong:
        out.outcome = KeptOrder::Outcome::TooLong;
        break;
    case Collector::End::Cancelled:
        out.outcome = KeptOrder::Outcome::Cancelled;
        break;
    default:
        out.outcome = KeptOrder::Outcome::Failed;
        out.error = QString::fromUtf8(sqlite3_errmsg(handle));
        break;
    }
    return out;
}

KeptOrder failed(int rc, sqlite3 *handle, const std::atomic<bool> &cancelled)
{
    return ended(rc == SQLITE_INTERRUPT || cancelled ? Collector::End::Cancelled : Collector::End::Failed, handle);
}

KeptOrder sorted(Collector &rows)
{
    KeptOrder out;
    if (!rows.sortInto(out))
        out.outcome = KeptOrder::Outcome::Cancelled;
    return out;
}

// The values of a statement's row from item `from` on, kept past the statement's next step.
class RowValues {
public:
    RowValues() = default;
    ~RowValues() { clear(); }
    RowValues(const RowValues &) = delete;
    RowValues &operator=(const RowValues &) = delete;

    void take(sqlite3_stmt *stmt, int from, int count)
    {
        clear();
        for (int i = 0; i < count; ++i)
            m_values.push_back(sqlite3_value_dup(sqlite3_column_value(stmt, from + i)));
    }
    // Binds them from parameter `at` on.
    int bind(sqlite3_stmt *stmt, int at) const
    {
        int rc = SQLITE_OK;
        for (size_t i = 0; rc == SQLITE_OK && i < m_values.size(); ++i)
            rc = sqlite3_bind_value(stmt, at + int(i), m_values[i]);
        return rc;
    }

private:
    void clear()
    {
        for (sqlite3_value *v : m_values)
            sqlite3_value_free(v);
        m_values.clear();
    }
    std::vector<sqlite3_value *> m_values;
};

}  // namespace

KeptOrder readKeptOrder(sqlite3 *handle, const QByteArray &sql, const db::Params &params, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress)
{
    const Bound stmt(handle, sql, params);
    if (stmt.rc() != SQLITE_OK)
        return failed(stmt.rc(), handle, cancelled);
    Watch watch(handle, progress, cancelled, false);
    watch.scans(stmt.get());
    Collector rows(terms, cancelled, progress);
    const Collector::End end = rows.read(stmt.get(), watch);
    return end == Collector::End::Done ? sorted(rows) : ended(end, handle);
}

KeptOrder readKeptOrder(sqlite3 *handle, const KeptSource &source, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress, int *steps)
{
    const auto budget = std::chrono::milliseconds(kKeptStepMs);
    const auto counted = [steps] {
        if (steps)
            ++*steps;
    };
    Watch watch(handle, progress, cancelled, true);
    Collector rows(terms, cancelled, progress);
    rows.setStepRows(source.stepRows);
    const int bindAt = int(source.params.size()) + 1;

    if (!source.wholeSql.isEmpty()) {
        // The plan's own read, when it ends within a step.
        const Bound whole(handle, source.wholeSql, source.params);
        if (whole.rc() != SQLITE_OK)
            return failed(whole.rc(), handle, cancelled);
        watch.scans(whole.get());
        watch.setDeadline(Clock::now() + budget);
        counted();
        const Collector::End end = rows.read(whole.get(), watch, Clock::now() + budget);
        watch.scans(nullptr);
        watch.setDeadline(std::nullopt);
        if (end == Collector::End::Done)
            return sorted(rows);
        if (end != Collector::End::Deadline && end != Collector::End::TimedOut)
            return ended(end, handle);
        rows.clear();
    }

    if (!source.walkSql.isEmpty()) {
        // Along the index, each step after the last row of the one before; a step that finds no row
        // in its time (an index that does not serve the conditions) gives the walk up for the spans.
        const Bound first(handle, source.walkSql, source.params);
        const Bound after(handle, source.walkAfterSql, source.params);
        if (first.rc() != SQLITE_OK || after.rc() != SQLITE_OK)
            return failed(first.rc() != SQLITE_OK ? first.rc() : after.rc(), handle, cancelled);
        const int walkFrom = 1 + int(terms.size());
        RowValues last;
        bool walked = false;
        for (bool firstStep = true;; firstStep = false) {
            sqlite3_stmt *stmt = firstStep ? first.get() : after.get();
            if (!firstStep) {
                const int rc = last.bind(stmt, bindAt);
                if (rc != SQLITE_OK)
                    return failed(rc, handle, cancelled);
            }
            // Stopped after a row once its time has passed; given up when it finds none for half as
            // long again.
            const Clock::time_point deadline = Clock::now() + budget;
            watch.setDeadline(deadline + budget / 2);
            counted();
            const Collector::End end = rows.read(stmt, watch, deadline);
            watch.setDeadline(std::nullopt);
            if (end == Collector::End::Done) {
                walked = true;
                break;
            }
            if (end == Collector::End::TimedOut)
                break;
            if (end != Collector::End::Deadline)
                return ended(end, handle);
            last.take(stmt, walkFrom, source.walkTerms);
            sqlite3_reset(stmt);
            if (progress)
                progress->scanned.store(qint64(rows.size()), std::memory_order_relaxed);
        }
        if (walked) {
            rows.dropRepeats();
            return sorted(rows);
        }
        // Stopped by its time inside a step: the index does not serve the conditions, and the
        // spans read the rows again.
        rows.clear();
    }

    // The table's row ids, from its first to its last as they are now: each step reads the rows of
    // the next span of them, one that fits a step's time as the steps before it did, and stops
    // after a row once its time has passed (or, having found no row, is read again in a shorter
    // span); the last one reads on past the end, to the rows added meanwhile.
    qint64 firstId = 0, lastId = -1;
    {
        const Bound ends(handle, source.endsSql, {});
        if (ends.rc() != SQLITE_OK)
            return failed(ends.rc(), handle, cancelled);
        counted();
        const int rc = sqlite3_step(ends.get());
        if (rc == SQLITE_ROW && sqlite3_column_type(ends.get(), 0) != SQLITE_NULL) {
            lastId = sqlite3_column_int64(ends.get(), 0);
            firstId = sqlite3_column_int64(ends.get(), 1);
        } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return failed(rc, handle, cancelled);
        }
    }
    const Bound span(handle, source.spanSql, source.params);
    if (span.rc() != SQLITE_OK)
        return failed(span.rc(), handle, cancelled);
    constexpr qint64 kFirstSpan = 4096;
    qint64 low = firstId - 1;  // the rows above it are still to be read
    qint64 width = kFirstSpan;
    while (low < lastId) {
        if (cancelled)
            return ended(Collector::End::Cancelled, handle);
        const bool final = width >= lastId - low;
        const qint64 high = final ? std::numeric_limits<qint64>::max() : low + width;
        sqlite3_bind_int64(span.get(), bindAt, low);
        sqlite3_bind_int64(span.get(), bindAt + 1, high);
        const size_t before = rows.size();
        const Clock::time_point start = Clock::now();
        // A span of one row id is read whatever it takes.
        watch.setDeadline(width > 1 ? std::optional(start + budget) : std::nullopt);
        counted();
        const Collector::End end = rows.read(span.get(), watch, start + budget);
        watch.setDeadline(std::nullopt);
        sqlite3_reset(span.get());
        if (end == Collector::End::Deadline || (end == Collector::End::TimedOut && rows.size() > before)) {
            // Stopped inside the span: the next one is what this step read in its time.
            const qint64 reached = rows.lastId();
            width = std::max<qint64>(reached - low, 1);
            low = reached;
        } else if (end == Collector::End::TimedOut) {
            width = std::max<qint64>(width / 4, 1);
        } else if (end == Collector::End::Done) {
            if (final)
                break;
            // The next span is to take about most of a step's time, at most four times this one.
            const double ms = std::max(0.05, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const double grow = std::min(4.0, double(kKeptStepMs) * 0.7 / ms);
            width = std::max<qint64>(qint64(double(width) * grow), width / 4 + 1);
            low = high;
        } else {
            return ended(end, handle);
        }
        if (progress)
            progress->scanned.store(low - firstId + 1, std::memory_order_relaxed);
    }
    return sorted(rows);
}

std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending)
{
    static const QRegularExpression column(QStringLiteral("^\\(?\\s*(\\w+)\\.(\\w+)\\s*\\)?$"));
    const QRegularExpressionMatch m = column.match(expression);
    if (m.hasMatch()) {
        const char *collation = nullptr;
        const QByteArray table = m.captured(1).toUtf8(), name = m.captured(2).toUtf8();
        if (sqlite3_table_column_metadata(handle, "main", table.constData(), name.constData(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) != SQLITE_OK ||
            !collation)
            return std::nullopt;
        if (qstricmp(collation, "PL") == 0)
            return KeptTerm{descending, true};
        if (qstricmp(collation, "BINARY") == 0)
            return KeptTerm{descending, false};
        return std::nullopt;
    }
    // An expression compares in the byte order unless it names a collation, or is a column merely
    // signed or cast, which keeps the column's.
    const QString text = expression.trimmed();
    if (text.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive) || text.startsWith(u'+') ||
        text.startsWith(QStringLiteral("CAST"), Qt::CaseInsensitive))
        return std::nullopt;
    return KeptTerm{descending, false};
}

}  // namespace kv::grid
