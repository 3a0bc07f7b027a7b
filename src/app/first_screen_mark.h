#pragma once

#include <QObject>

class QEvent;

namespace kv::app {

// The start benchmark's mark (bench/start_bench.cpp), made only when the environment variable
// KORVELIN_FIRST_SCREEN_MARK is set: once a list window's grid has painted its rows, the program
// writes "first-screen <ns>" (the monotonic clock, which the benchmark reads too) to its standard
// output and leaves its event loop. Without the variable nothing is made or watched.
class FirstScreenMark final : public QObject {
public:
    // Watches the program's paint events when the variable is set; otherwise does nothing.
    static void installWhenAsked(QObject &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_seen = false;
};

}  // namespace kv::app
