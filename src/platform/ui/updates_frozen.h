#pragma once

#include <QPointer>
#include <QWidget>

namespace kv::ui {

// Stops a window's drawing for the lifetime of the object and puts it back afterwards (only when
// the window drew before), so that a window changing many controls at once does not flicker.
class UpdatesFrozen {
public:
    explicit UpdatesFrozen(QWidget &window) : m_window(&window), m_wasEnabled(window.updatesEnabled())
    {
        window.setUpdatesEnabled(false);
    }
    ~UpdatesFrozen()
    {
        if (m_wasEnabled && !m_window.isNull())
            m_window->setUpdatesEnabled(true);
    }
    UpdatesFrozen(const UpdatesFrozen &) = delete;
    UpdatesFrozen &operator=(const UpdatesFrozen &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled;
};

}  // namespace kv::ui
