/*
 * Works out window frames as plain rectangles first and applies them to widgets last. spreadOver
 * and centreOver find the screen of the owner's window, or else the primary one, and pass its free
 * area through fitInside. An invalid area means no screen is known, and the frame is then not
 * fitted.
 */
#include "platform/ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

QRect fitInside(const QRect &frame, const QRect &available)
{
    if (!available.isValid())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // QRect::right() is left + width - 1, hence the + 1: with an area 1920 wide from 0 and a frame
    // 800 wide, left may reach 1919 - 800 + 1 = 1120. The size bound above keeps the upper limit
    // from falling below the lower one, as std::clamp requires.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

QRect spreadOn(const QSize &designed, const QRect &available, double share)
{
    if (!available.isValid())
        return QRect(QPoint(), designed);
    const QSize wanted(int(available.width() * share), int(available.height() * share));
    QRect frame(QPoint(), designed.expandedTo(wanted).boundedTo(available.size()));
    frame.moveCenter(available.center());
    return fitInside(frame, available);
}

namespace {

QRect availableFor(const QWidget *owner)
{
    const QWidget *ownerWindow = owner ? owner->window() : nullptr;
    QScreen *screen = ownerWindow && ownerWindow->screen() ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void spreadOver(QWidget &window, const QWidget *owner, double share)
{
    // The current size counts as the designed one, so a second call would start from the enlarged
    // size.
    const QRect frame = spreadOn(window.size(), availableFor(owner), share);
    window.resize(frame.size());
    window.move(frame.topLeft());
}

void centreOver(QWidget &window, const QWidget *owner)
{
    const QWidget *ownerWindow = owner ? owner->window() : nullptr;
    QScreen *screen = ownerWindow && ownerWindow->screen() ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect over = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : available;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(over.center());
    frame = fitInside(frame, available);
    if (frame.size() != window.size())
        window.resize(frame.size());
    window.move(frame.topLeft());
}

}  // namespace kv::ui
