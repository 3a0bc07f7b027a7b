#include "platform/db/background_row.h"

#include "platform/db/lock_wait.h"
#include "platform/db/reader_pool.h"
#include "platform/db/stepped_count.h"
#include "platform/db/recordset_impl.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <sqlite3.h>

#include <chrono>
#include <mutex>

namespace kv::db {

struct BackgroundRow::Job {
    struct Read {
        QByteArray sql;
        Params params;
        QByteArray spanSql;  // empty: read whole
        Params spanParams;
        QByteArray endsSql;  // the last and first row ids of the spans' table
        QByteArray countTable;  // a count of this table's rows with countJoins, under countWhere
        QByteArray countJoins;
        QByteArray countWhere;
        Params countParams;
    };
    std::shared_ptr<detail::ReaderPool> readers;
    QList<Read> queries;
    qint64 spanRowIds = 0;  // for tests: every count read in spans of so many row ids
    Between between;
    Work work;  // instead of the queries
    int busyTimeoutMs = 0;
    Gate gate;
    QObject *context = nullptr;  // reached only while not cancelled, under `mutex`
    Step step;                   // run on the context's thread
    BackgroundRow *owner = nullptr;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    sqlite3 *handle = nullptr;  // while the read's connection is open, under `mutex`
};

namespace {

using Clock = std::chrono::steady_clock;

// When a statement of the read stops: once the read is cancelled, and for a count tried whole,
// once it has read for a step (another user's lock waited for left out).
struct Stop {
    const std::atomic<bool> *cancelled = nullptr;
    const LockWait *busy = nullptr;
    Clock::time_point until = Clock::time_point::max();
    Clock::duration waitedBefore{};

    bool timedOut() const
    {
        return until != Clock::time_point::max() && Clock::now() - (busy->waited - waitedBefore) >= until;
    }
};

// Every thousand steps of a statement: stops it once the read is cancelled or its time is over.
int stopWhen(void *stop)
{
    const auto *s = static_cast<const Stop *>(stop);
    return s->cancelled->load() || s->timedOut() ? 1 : 0;
}

QString readError(sqlite3 *handle, int rc)
{
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("Dane są zablokowane przez innego użytkownika. Spróbuj ponownie za chwilę.");
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
}

}  // namespace

BackgroundRow::~BackgroundRow()
{
    cancel();
    reap(true);
}

bool BackgroundRow::start(const Database &database, const QString &sql, const Params &params, QObject *context, Done done)
{
    Query query;
    query.sql = sql;
    query.params = params;
    return start(database, {query}, context,
                 [done = std::move(done)](int, const QVariantList &row, const QString &error) { done(row, error); });
}

bool BackgroundRow::start(const Database &database, Work work, QObject *context, Done done)
{
    return startJob(database, {}, std::move(work), context,
                    [done = std::move(done)](int, const QVariantList &row, const QString &error) { done(row, error); });
}

bool BackgroundRow::start(const Database &database, const QList<Query> &queries, QObject *context, Step step)
{
    return queries.isEmpty() ? false : startJob(database, queries, {}, context, std::move(step));
}

bool BackgroundRow::startJob(const Database &database, const QList<Query> &queries, Work work, QObject *context, Step step)
{
    cancel();
    reap(false);
    // Another connection of this program cannot read a file held exclusively, and one in memory
    // is no file at all.
    if (!database.isOpen() || database.isExclusive() || !QFileInfo(database.path()).isFile())
        return false;
    auto job = std::make_shared<Job>();
    job->readers = database.readers();
    for (const Query &q : queries) {
        job->queries.push_back({q.sql.toUtf8(), q.params, q.spanSql.toUtf8(), q.spanParams, q.endsSql.toUtf8(),
                                q.countTable.toUtf8(), q.countJoins.toUtf8(), q.countWhere.toUtf8(), q.countParams});
    }
    job->spanRowIds = m_spanRowIds;
    job->between = m_between;
    job->work = std::move(work);
    job->busyTimeoutMs = database.busyTimeout();
    job->gate = m_gate;
    job->context = context;
    job->step = std::move(step);
    job->owner = this;
    m_jobs.push_back(job);
    database.readThreads().post([job] { run(job); });
    m_current = std::move(job);
    return true;
}

void BackgroundRow::run(const std::shared_ptr<Job> &job)
{
    if (job->gate)
        job->gate(job->cancelled);
    detail::ReaderPool::Reader reader;
    // Waits for another user's lock as long as the window's connection would, and no longer than
    // the read is wanted.
    LockWait busy{job->busyTimeoutMs, &job->cancelled, {}};
    Stop stop{&job->cancelled, &busy};
    int rc = job->cancelled ? SQLITE_INTERRUPT : job->readers->take(reader);
    sqlite3 *const handle = reader.handle;
    if (rc == SQLITE_OK) {
        waitForLocks(handle, &busy);
        // SQLite forgets an interrupt that comes while none of the connection's statements runs
        // (between taking the connection and starting a statement): a statement also stops by
        // itself once the read is cancelled.
        sqlite3_progress_handler(handle, 1000, stopWhen, &stop);
        {
            const std::lock_guard lock(job->mutex);
            job->handle = handle;
        }
        // A cancel before the handle was there found nothing to interrupt.
        if (job->cancelled)
            sqlite3_interrupt(handle);
    }
    if (job->work) {
        QString error;
        if (rc == SQLITE_OK && !job->cancelled)
            error = job->work(handle, job->cancelled);
        else
            error = readError(handle, rc == SQLITE_OK ? SQLITE_INTERRUPT : rc);
        handBack(job, 0, true, {}, error);
    }
    const int count = int(job->queries.size());
    for (int index = 0; index < count; ++index) {
        QVariantList row;
        if (rc == SQLITE_OK && job->cancelled)
            rc = SQLITE_INTERRUPT;
        if (rc == SQLITE_OK) {
            const Job::Read &read = job->queries.at(index);
            const bool spans = !read.spanSql.isEmpty() && read.spanParams.size() >= 2 && !read.endsSql.isEmpty();
            // A count is tried whole for one step; one that takes longer is read in spans.
            if (!spans || job->spanRowIds <= 0) {
                stop.until = spans ? Clock::now() + detail::kCountStep : Clock::time_point::max();
                stop.waitedBefore = busy.waited;
                rc = detail::firstValue(handle, read.sql, read.params, row);
                stop.until = Clock::time_point::max();
            }
            if (spans && (job->spanRowIds > 0 || ((rc & 0xff) == SQLITE_INTERRUPT && !job->cancelled))) {
                // Along an index of the first table that holds what the count reads of it; else in spans.
                qint64 counted = 0;
                bool served = false;
                detail::StepWidth width(job->spanRowIds, busy);
                rc = SQLITE_OK;
                if (!read.countTable.isEmpty())
                    rc = detail::countAlongIndex(handle, read.countTable, read.countJoins, read.countWhere, read.countParams,
                                                 width, job->between, counted, served);
                if (rc == SQLITE_OK && !served)
                    rc = detail::countInSpans(handle, read.spanSql, read.spanParams, read.endsSql, width, job->between, counted);
                row = {counted};
            }
        }
        const QString error = rc == SQLITE_OK ? QString() : readError(handle, rc);
        const bool last = index == count - 1 || rc != SQLITE_OK;
        handBack(job, index, last, std::move(row), error);
        if (last)
            break;
    }
    if (handle) {
        bool interrupted = false;
        {
            // No cancel reaches the connection after this.
            const std::lock_guard lock(job->mutex);
            job->handle = nullptr;
            interrupted = job->cancelled;
        }
        job->readers->giveBack(reader, interrupted);
    }
    job->finished = true;
    job->finished.notify_all();
}

void BackgroundRow::handBack(const std::shared_ptr<Job> &job, int index, bool last, QVariantList row, const QString &error)
{
    // The context lives while the read is not cancelled: its owner cancels before it goes.
    const std::lock_guard lock(job->mutex);
    if (job->cancelled)
        return;
    QMetaObject::invokeMethod(
        job->context,
        [job, index, last, row = std::move(row), error] {
            // Cancelled on this thread after the row was sent: its owner may be gone.
            if (job->cancelled || job->owner->m_current != job)
                return;
            if (last)
                job->owner->m_current.reset();
            // The step may start another read, which drops this one.
            const Step step = job->step;
            step(index, row, error);
        },
        Qt::QueuedConnection);
}

void BackgroundRow::cancel()
{
    if (!m_current)
        return;
    {
        const std::lock_guard lock(m_current->mutex);
        m_current->cancelled = true;
        if (m_current->handle)
            sqlite3_interrupt(m_current->handle);
    }
    m_current->cancelled.notify_all();
    m_current.reset();
}

bool BackgroundRow::reading() const
{
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const std::shared_ptr<Job> &job) { return !job->finished; });
}

void BackgroundRow::reap(bool all)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (all)
            (*it)->finished.wait(false);
        if ((*it)->finished)
            it = m_jobs.erase(it);
        else
            ++it;
    }
}

}  // namespace kv::db
