#pragma once

// What the benchmarks of the pickers share: a picker's first opening, made and shown with its
// first screen painted, beside its asking again, the picker kept loaded with its current row deep
// in the list, with nothing written to the file since and after each of the writes given, each
// the median of runs. After each opening and asking the event loop runs, the picker shown, until
// the list is counted and settled, as it would while the user looks at it: the longest pass of
// the loop meanwhile is how long the window did not answer.

#include "event_loop_bench.h"
#include "lists/list_window.h"
#include "platform/grid/list_model.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace kv::bench {

// A write made to the file before the picker is asked again.
struct PickerWrite {
    QByteArray name;  // "after an UPDATE"
    std::function<void()> write;
};

// One way of asking (the first opening, asking again, asking after a write): the median time to
// the screen painted, and the median and the longest of the runs' longest passes of the event
// loop while the list then settled.
struct PickerCase {
    QByteArray name;
    double ms = 0;
    double passMedianMs = 0;
    double passLongestMs = 0;
};

struct PickerTimes {
    std::vector<PickerCase> cases;  // the first opening, asked again, then one per write
    qint64 listed = 0;
};

// `open` makes the picker and asks it (a request with its current row); `deep` makes a row deep
// in the counted list current; `ask` asks the kept picker again; each of `writes` changes the
// file before it is asked once more.
inline PickerTimes timePicker(int runs, const std::function<std::unique_ptr<lists::ListWindow>()> &open,
                              const std::function<void(lists::ListWindow &)> &deep,
                              const std::function<void(lists::ListWindow &)> &ask,
                              const std::vector<PickerWrite> &writes)
{
    const auto ms = [](const std::function<void()> &f) {
        QElapsedTimer t;
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1e6;
    };
    const auto settle = [](lists::ListWindow &w) {
        return runLoopUntil([&w] {
                   return !w.model()->countPending() && !w.model()->orderPending() && !w.model()->countRunning();
               })
            .longestPauseMs;
    };
    const auto shown = [](lists::ListWindow &w) {
        w.show();
        w.grid()->viewport()->repaint();
    };
    // Per case: each run's time and longest pass.
    std::vector<std::vector<double>> times(2 + writes.size()), passes(2 + writes.size());
    PickerTimes out;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<lists::ListWindow> picker;
        times[0].push_back(ms([&] {
            picker = open();
            shown(*picker);
        }));
        passes[0].push_back(settle(*picker));
        out.listed = picker->model()->totalCount();
        deep(*picker);
        picker->hide();
        settle(*picker);
        for (size_t c = 1; c < times.size(); ++c) {
            if (c > 1)
                writes[c - 2].write();
            times[c].push_back(ms([&] {
                ask(*picker);
                shown(*picker);
            }));
            passes[c].push_back(settle(*picker));
            picker->hide();
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (size_t c = 0; c < times.size(); ++c) {
        const QByteArray name = c == 0   ? QByteArrayLiteral("first opening")
                                : c == 1 ? QByteArrayLiteral("asked again, nothing written")
                                         : QByteArrayLiteral("asked again ") + writes[c - 2].name;
        out.cases.push_back(
            {name, median(times[c]), median(passes[c]), *std::max_element(passes[c].begin(), passes[c].end())});
    }
    return out;
}

inline void printPicker(const QByteArray &name, const PickerTimes &t)
{
    std::printf(
        "%s (%lld listed), its current row deep in the list when asked again; medians, and the longest pass of the "
        "event loop while the list then settles (median, longest of the runs):\n",
        name.constData(), static_cast<long long>(t.listed));
    const double first = t.cases.front().ms;
    for (const PickerCase &c : t.cases)
        std::printf("    %-52s %8.1f ms (%5.2f times the first opening); event loop pass %6.1f ms, at most %6.1f ms\n",
                    c.name.constData(), c.ms, c.ms / first, c.passMedianMs, c.passLongestMs);
}

}  // namespace kv::bench
