/*
 * Lends read-only connections to reading threads and runs their tasks in threads that are reused.
 * A connection goes out by take() and comes back by giveBack(), which keeps it only when nothing
 * of the last read remains on it. Each class guards its state with one mutex, released while a
 * connection is opened or closed and while a task runs.
 */
#include "platform/db/reader_pool.h"

#include "platform/db/functions.h"

#include <sqlite3.h>

namespace kv::db::detail {

ReaderPool::~ReaderPool() { shut(); }

int ReaderPool::take(Reader &reader)
{
    {
        const std::lock_guard lock(m_mutex);
        // The file is closed and may be being replaced: a read that comes late does not open it.
        if (m_shut) {
            reader = {};
            return SQLITE_CANTOPEN;
        }
        if (!m_kept.empty()) {
            reader = m_kept.back();
            m_kept.pop_back();
            return SQLITE_OK;
        }
    }
    reader = {};
    // NOMUTEX leaves out the engine's own locking, so a connection must be used by one thread at a
    // time.
    int rc = sqlite3_open_v2(m_file.constData(), &reader.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(reader.handle, 1);
        registerFunctions(reader.handle);
        rc = sqlite3_prepare_v2(reader.handle, "SELECT 1", -1, &reader.probe, nullptr);
    }
    return rc;
}

void ReaderPool::giveBack(Reader reader, bool interrupted)
{
    if (!reader.handle)
        return;
    // What the read set on the connection points into the read's own memory.
    sqlite3_busy_handler(reader.handle, nullptr, nullptr);
    sqlite3_progress_handler(reader.handle, 0, nullptr, nullptr);
    bool clean = reader.probe && sqlite3_get_autocommit(reader.handle) != 0;
    // Any statement besides the probe was left behind by the read and makes the connection unfit
    // to keep.
    for (sqlite3_stmt *s = sqlite3_next_stmt(reader.handle, nullptr); clean && s; s = sqlite3_next_stmt(reader.handle, s))
        clean = s == reader.probe;
    // An interrupt that came between two statements may still stand: the engine drops it when a
    // statement starts while none runs, which the probe shows.
    if (clean && interrupted) {
        clean = sqlite3_step(reader.probe) == SQLITE_ROW;
        sqlite3_reset(reader.probe);
    }
    if (clean) {
        const std::lock_guard lock(m_mutex);
        if (!m_shut && m_kept.size() < kKept) {
            m_kept.push_back(reader);
            return;
        }
    }
    close(reader);
}

void ReaderPool::shut()
{
    std::vector<Reader> kept;
    {
        const std::lock_guard lock(m_mutex);
        m_shut = true;
        kept.swap(m_kept);
    }
    for (Reader &r : kept)
        close(r);
}

size_t ReaderPool::keptCount()
{
    const std::lock_guard lock(m_mutex);
    return m_kept.size();
}

void ReaderPool::close(Reader &reader)
{
    // Both calls accept null, so a reader whose opening failed halfway can be closed too.
    sqlite3_finalize(reader.probe);
    sqlite3_close_v2(reader.handle);
    reader = {};
}

ReadThreads::~ReadThreads()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void ReadThreads::post(std::function<void()> task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // A notified thread counts as waiting until it wakes. With one waiting, a first task notifies
    // it (1 >= 1); a second posted before it wakes starts a thread (1 < 2).
    if (m_waiting >= m_tasks.size())
        m_wake.notify_one();
    else
        m_threads.emplace_back([this] { work(); });
}

void ReadThreads::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        --m_waiting;
        // Stopping ends a thread only once the queue is empty, so tasks already posted still run.
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        // What the task holds is destroyed before the lock is taken again, so its destructors may
        // call post().
        task = nullptr;
        lock.lock();
    }
}

}  // namespace kv::db::detail
