#pragma once

#include "core/progress_display.h"

#include <QPointer>

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kv::core {

class Session;

// The progress display of the program: a small window owned by the session's main window, with
// the line saying what the work is, the line of its step and a bar.
class ProgressWindow final : public ProgressDisplay {
public:
    explicit ProgressWindow(Session &session);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    void begin(const QString &title, const QString &text) override;
    void step(const QString &text, qint64 done, qint64 total) override;
    void end() override;

    // The window while it is shown; null otherwise.
    QDialog *window() const { return m_window.data(); }
    QLabel *stepLabel() const { return m_step; }
    QProgressBar *bar() const { return m_bar; }

private:
    Session &m_session;
    QPointer<QDialog> m_window;  // goes with the main window, should that close first
    QLabel *m_text = nullptr;
    QLabel *m_step = nullptr;
    QProgressBar *m_bar = nullptr;
};

}  // namespace kv::core
