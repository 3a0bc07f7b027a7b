#pragma once

// Another user's short saves while a list is read: a thread of this process with a connection of
// its own writes one row of a table of its own every few milliseconds (BEGIN IMMEDIATE, INSERT,
// COMMIT), as a save in the rollback journal waits for every reader of the file at its commit. It
// times each save and the part of it spent waiting for another connection's lock, so that a list
// read's statements can be told by how long they held other users' saves.

#include "platform/db/database.h"

#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::bench {

// A save's wait for another connection's lock, as the program waits (it looks again every
// half millisecond and gives up after the busy timeout), with the time it waited summed: what of a
// save's time another connection's lock took, told apart from the disk's and the machine's.
struct TimedLockWait {
    int timeoutMs = 5000;
    std::chrono::steady_clock::time_point since;
    qint64 waitedUs = 0;

    static int waitOnce(void *w, int tries)
    {
        auto *wait = static_cast<TimedLockWait *>(w);
        const auto now = std::chrono::steady_clock::now();
        if (tries == 0)
            wait->since = now;
        if (now - wait->since >= std::chrono::milliseconds(wait->timeoutMs))
            return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        wait->waitedUs +=
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - now).count();
        return 1;
    }
};

class TableSaver {
public:
    struct Save {
        std::chrono::steady_clock::time_point start;
        double ms = 0;
        double lockMs = 0;
        bool saved = false;
    };

    // Saves into the file at `path` every `everyMs` until destroyed.
    TableSaver(const QString &path, int everyMs)
    {
        db::Database setup;
        setup.open(path);
        setup.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_saves (n INTEGER PRIMARY KEY, at TEXT)"));
        m_thread = std::thread([this, path, everyMs] { run(path, everyMs); });
    }
    ~TableSaver()
    {
        m_stop = true;
        m_thread.join();
    }
    TableSaver(const TableSaver &) = delete;
    TableSaver &operator=(const TableSaver &) = delete;

    // The saves that started between `from` and `to`, or were waiting at `from`.
    std::vector<Save> during(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const
    {
        std::vector<Save> out;
        const std::lock_guard lock(m_mutex);
        for (const Save &s : m_saves) {
            const auto end = s.start + std::chrono::microseconds(qint64(s.ms * 1000));
            if (s.start < to && end > from)
                out.push_back(s);
        }
        return out;
    }

private:
    void run(const QString &path, int everyMs)
    {
        db::Database d;
        d.open(path);
        TimedLockWait wait{d.busyTimeout(), {}, 0};
        sqlite3_busy_handler(d.handle(), &TimedLockWait::waitOnce, &wait);
        while (!m_stop) {
            wait.waitedUs = 0;
            const auto start = std::chrono::steady_clock::now();
            bool saved = sqlite3_exec(d.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (saved) {
                saved = sqlite3_exec(d.handle(), "INSERT INTO bench_saves (at) VALUES (datetime('now'))", nullptr, nullptr,
                                     nullptr) == SQLITE_OK
                        && sqlite3_exec(d.handle(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (!saved)
                    sqlite3_exec(d.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            }
            const auto end = std::chrono::steady_clock::now();
            {
                const std::lock_guard lock(m_mutex);
                m_saves.push_back({start, std::chrono::duration<double, std::milli>(end - start).count(), double(wait.waitedUs) / 1e3,
                                   saved});
            }
            std::this_thread::sleep_until(start + std::chrono::milliseconds(everyMs));
        }
    }

    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Save> m_saves;
    std::thread m_thread;
};

}  // namespace kv::bench
