/*
 * Waits for another connection's lock by sleeping half a millisecond between tries, until the
 * LockWait is cancelled or its time runs out.
 */
#include "platform/db/lock_wait.h"

#include <sqlite3.h>

#include <thread>

namespace kv::db {

namespace {

constexpr auto kLookAgain = std::chrono::microseconds(500);

int waitOnce(void *w, int tries)
{
    auto *wait = static_cast<LockWait *>(w);
    const auto now = std::chrono::steady_clock::now();
    // The engine counts tries from 0 for each new lock, so the time limit starts afresh.
    if (tries == 0)
        wait->since = now;
    if ((wait->cancelled && wait->cancelled->load(std::memory_order_relaxed))
        || now - wait->since >= std::chrono::milliseconds(wait->timeoutMs))
        return 0;
    std::this_thread::sleep_for(kLookAgain);
    wait->waited += std::chrono::steady_clock::now() - now;
    return 1;
}

}  // namespace

void waitForLocks(sqlite3 *handle, LockWait *wait) { sqlite3_busy_handler(handle, &waitOnce, wait); }

}  // namespace kv::db
