#pragma once

// The event loop run as a window's thread would run it, timed: how long until something holds,
// and how long the window would not have answered meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kv::bench {

// Runs the event loop, as a window's thread would, until `done`, with a timer ticking every
// millisecond: how long it took and the longest pause between two ticks (how long the window
// would not have answered).
struct LoopRun {
    double ms = 0;
    double longestPauseMs = 0;
};
inline LoopRun runLoopUntil(const std::function<bool()> &done)
{
    QElapsedTimer total, sinceTick;
    total.start();
    sinceTick.start();
    LoopRun run;
    const auto tick = [&] {
        run.longestPauseMs = std::max(run.longestPauseMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick();
    run.ms = double(total.nsecsElapsed()) / 1e6;
    return run;
}

}  // namespace kv::bench
