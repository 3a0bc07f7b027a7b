#pragma once

// Holding a list's background count where a test wants it: each count read waits at its gate
// until the test opens it, and the test waits for events, never for a fixed time.

#include "platform/db/background_row.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kv::test {

// Where the count thread waits: the n-th count read waits until the test opens its gate.
class CountGates {
public:
    db::BackgroundRow::Gate gate()
    {
        return [this](const std::atomic<bool> &) {
            std::unique_lock lock(m_mutex);
            const int n = m_entered++;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open.contains(n); });
        };
    }
    // Runs the events until `reads` count reads have reached their gates (a list starts its
    // counts from the events, once its first screen is painted), at most 30 seconds.
    bool entered(int reads)
    {
        QElapsedTimer waited;
        waited.start();
        std::unique_lock lock(m_mutex);
        while (m_entered < reads && waited.elapsed() < 30000) {
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
            m_changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return m_entered >= reads; });
        }
        return m_entered >= reads;
    }
    void open(int n)
    {
        const std::lock_guard lock(m_mutex);
        m_open.insert(n);
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    QSet<int> m_open;
};

// Runs the event loop until `event` holds, at most 30 seconds; whether it holds.
template <typename Event>
bool waitFor(Event &&event)
{
    QElapsedTimer waited;
    waited.start();
    while (!event() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return event();
}

}  // namespace kv::test
