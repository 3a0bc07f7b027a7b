#pragma once

// What the benchmarks of the pickers share: a picker's first opening, made and shown with its
// first screen painted, beside its asking again, the picker kept loaded with its current row deep
// in the list, with nothing written to the file since and after a write, each the median of runs;
// before each asking again the event loop runs until the list is counted, as it would while the
// picker waits hidden.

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

struct PickerTimes {
    double firstMs = 0;
    double againMs = 0;
    double afterWriteMs = 0;
    qint64 listed = 0;
};

// `open` makes the picker and asks it (a request with its current row); `deep` makes a row deep
// in the counted list current; `ask` asks the kept picker again; `write` changes the file.
inline PickerTimes timePicker(int runs, const std::function<std::unique_ptr<lists::ListWindow>()> &open,
                              const std::function<void(lists::ListWindow &)> &deep,
                              const std::function<void(lists::ListWindow &)> &ask, const std::function<void()> &write)
{
    const auto ms = [](const std::function<void()> &f) {
        QElapsedTimer t;
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1e6;
    };
    const auto settle = [](lists::ListWindow &w) {
        while (w.model()->countPending() || w.model()->orderPending() || w.model()->countRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const auto shown = [](lists::ListWindow &w) {
        w.show();
        w.grid()->viewport()->repaint();
    };
    std::vector<double> first, again, afterWrite;
    PickerTimes out;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<lists::ListWindow> picker;
        first.push_back(ms([&] {
            picker = open();
            shown(*picker);
        }));
        settle(*picker);
        out.listed = picker->model()->totalCount();
        deep(*picker);
        picker->hide();
        settle(*picker);
        again.push_back(ms([&] {
            ask(*picker);
            shown(*picker);
        }));
        settle(*picker);
        picker->hide();
        write();
        afterWrite.push_back(ms([&] {
            ask(*picker);
            shown(*picker);
        }));
        settle(*picker);
    }
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    out.firstMs = first[first.size() / 2];
    out.againMs = again[again.size() / 2];
    std::sort(afterWrite.begin(), afterWrite.end());
    out.afterWriteMs = afterWrite[afterWrite.size() / 2];
    return out;
}

inline void printPicker(const QByteArray &name, const PickerTimes &t)
{
    std::printf("%s (%lld listed): first opening median %.1f ms; asked again with its current row deep: median %.1f ms "
                "(%.2f times), after a write to the file %.1f ms (%.2f times)\n",
                name.constData(), static_cast<long long>(t.listed), t.firstMs, t.againMs, t.againMs / t.firstMs,
                t.afterWriteMs, t.afterWriteMs / t.firstMs);
}

}  // namespace kv::bench
