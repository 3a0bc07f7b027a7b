#pragma once

// How a connection waits for another user's lock. On the rollback journal another desk's save
// keeps every reader out while it writes its commit, a few milliseconds, and a desk saving one
// document after another takes the file again at once: the engine's own wait looks again after
// ever longer pauses (up to a tenth of a second), mostly finds the next save's lock, and gives up
// after its time while that desk saves on. This wait looks again every half millisecond, so that
// a read or a save gets its turn in the moment between two saves, and gives up only after its
// time.

#include <atomic>
#include <chrono>

struct sqlite3;

namespace kv::db {

struct LockWait {
    int timeoutMs = 5000;
    // Gives up at once once set (a read no longer wanted).
    const std::atomic<bool> *cancelled = nullptr;
    // When the wait for the lock now wanted began.
    std::chrono::steady_clock::time_point since;
    // The time spent waiting in all, so that a read in steps can tell its own time from another
    // user's save's.
    std::chrono::steady_clock::duration waited{};
};

// Makes `wait` (which must outlive its use) the connection's wait for other users' locks.
void waitForLocks(sqlite3 *handle, LockWait *wait);

}  // namespace kv::db
