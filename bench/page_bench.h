#pragma once

// What the list benchmarks share: the median of repeated timings.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace kv::bench {

template <class F>
double medianMs(int repeats, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace kv::bench
