/*
 * Passes a main window area's activation changes on to per-window callbacks, telling the window
 * that loses activation before the one that gains it. Each area has one tracker, a QObject child
 * that goes away with it, and the tracker remembers the last window told true. Two static maps tie
 * things together: one finds the tracker by area, the other by window, so following can stop after
 * the window has left its frame.
 */
#include "shell/child_activation.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QHash>
#include <QPointer>

#include <utility>

namespace kv::shell {

namespace {

// One per area: the windows followed and the one told it is active.
class ActivationTracker final : public QObject {
public:
    explicit ActivationTracker(QMdiArea *area) : QObject(area), m_area(area)
    {
        connect(area, &QMdiArea::subWindowActivated, this, &ActivationTracker::follow);
    }

    static ActivationTracker *of(QMdiArea *area)
    {
        static QHash<const QMdiArea *, QPointer<ActivationTracker>> trackers;
        // Indexing inserts a null pointer for a new area. It is also null again once the old
        // tracker died with its area, so an area that reuses the address gets a tracker of its
        // own.
        QPointer<ActivationTracker> &tracker = trackers[area];
        if (tracker.isNull())
            tracker = new ActivationTracker(area);
        return tracker.data();
    }

    void add(QWidget *window, QMdiSubWindow *frame, std::function<void(bool)> changed)
    {
        // Keeps one entry per window and forgets that it was told, so follow() below calls the new
        // callback with true if the window is already active.
        remove(window);
        m_entries.append({window, frame, std::move(changed)});
        follow(m_area->activeSubWindow());
    }

    void remove(QWidget *window)
    {
        // The window is forgotten without a call of false, because a removed window must hear
        // nothing more.
        if (m_told == window)
            m_told = nullptr;
        m_entries.removeIf([window](const Entry &e) { return e.window == window || e.window.isNull(); });
    }

    void follow(QMdiSubWindow *active)
    {
        const Entry *now = nullptr;
        for (const Entry &e : std::as_const(m_entries)) {
            // The null test on the frame matters when no window is active: a destroyed frame would
            // otherwise compare equal to the null `active`.
            if (!e.window.isNull() && !e.frame.isNull() && e.frame == active)
                now = &e;
        }
        QWidget *nowWindow = now != nullptr ? now->window.data() : nullptr;
        if (m_told == nowWindow)
            return;
        // Told off first, then on; each call may change the list, so the entries are copied.
        if (QWidget *before = m_told.data()) {
            // Cleared before the call, so a callback that leads back into follow() does not get
            // this window told off twice.
            m_told = nullptr;
            if (const std::function<void(bool)> changed = changedOf(before))
                changed(false);
        }
        if (nowWindow != nullptr) {
            m_told = nowWindow;
            if (const std::function<void(bool)> changed = changedOf(nowWindow))
                changed(true);
        }
    }

private:
    struct Entry {
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> frame;
        std::function<void(bool)> changed;
    };

    std::function<void(bool)> changedOf(const QWidget *window) const
    {
        for (const Entry &e : m_entries) {
            if (e.window == window)
                return e.changed;
        }
        return {};
    }

    QMdiArea *m_area;
    QList<Entry> m_entries;
    QPointer<QWidget> m_told;
};

// The tracker each followed window is in: a window that goes away no longer knows its frame.
QHash<const QWidget *, QPointer<ActivationTracker>> &trackerOfWindow()
{
    static QHash<const QWidget *, QPointer<ActivationTracker>> trackers;
    return trackers;
}

}  // namespace

void followActivation(QWidget *window, std::function<void(bool active)> changed)
{
    auto *frame = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    if (area == nullptr)
        return;
    // Needed even though add() removes duplicates: the window may have been in another area's
    // tracker, which add() does not touch.
    stopFollowingActivation(window);
    ActivationTracker *tracker = ActivationTracker::of(area);
    trackerOfWindow().insert(window, tracker);
    tracker->add(window, frame, std::move(changed));
}

void stopFollowingActivation(QWidget *window)
{
    // take() yields a null pointer for a window that was not followed, so a second stop does
    // nothing.
    const QPointer<ActivationTracker> tracker = trackerOfWindow().take(window);
    if (!tracker.isNull())
        tracker->remove(window);
}

}  // namespace kv::shell
