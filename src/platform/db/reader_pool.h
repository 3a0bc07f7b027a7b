#pragma once

// Read-only connections to one open database file for reads in other threads (background_row.h),
// kept open between reads: opening a connection and reading the file's structure takes
// milliseconds, more than many of those reads. A connection is taken by one thread at a time and
// given back when its read is done. The database shuts its pool when it closes the file, so no
// connection outlives the file it was opened on: each one given back later is closed.

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::db::detail {

class ReaderPool {
public:
    struct Reader {
        sqlite3 *handle = nullptr;
        sqlite3_stmt *probe = nullptr;  // "SELECT 1", stepped before a reader interrupted is kept
    };

    explicit ReaderPool(QByteArray file) : m_file(std::move(file)) {}
    ~ReaderPool();
    ReaderPool(const ReaderPool &) = delete;
    ReaderPool &operator=(const ReaderPool &) = delete;

    // A kept connection, or a new one (with the program's functions); the engine's result code of
    // a failed opening, with an empty reader (its handle, if any, only tells the error). Once the
    // pool is shut, none.
    int take(Reader &reader);
    // The connection back once its read is done, with no statement of its own left and no
    // transaction open; `interrupted` when it may have been interrupted meanwhile. Closed instead
    // when the pool is shut, holds enough or the connection is not left clean.
    void giveBack(Reader reader, bool interrupted);
    // Closes the kept connections; those given back later are closed.
    void shut();

    // Connections kept at most.
    static constexpr size_t kKept = 2;

    size_t keptCount();

private:
    static void close(Reader &reader);

    const QByteArray m_file;
    std::mutex m_mutex;
    std::vector<Reader> m_kept;
    bool m_shut = false;
};

// The threads such reads run in, kept waiting for the next read once they are done. A thread
// started while the window's thread is busy (reading the page the read races) may wait for the
// system's next tick, milliseconds, before it runs at all; a thread kept waiting starts at once.
// The database keeps them while it lives, whatever file it has open.
class ReadThreads {
public:
    ReadThreads() = default;
    // Waits for the reads still running; their owners have cancelled them.
    ~ReadThreads();
    ReadThreads(const ReadThreads &) = delete;
    ReadThreads &operator=(const ReadThreads &) = delete;

    // Runs `task` in a thread waiting for work, or in a new one when none is.
    void post(std::function<void()> task);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_waiting = 0;
    bool m_stop = false;
};

}  // namespace kv::db::detail
