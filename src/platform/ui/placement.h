#pragma once

// Where a top-level window first appears: over the window it belongs to, and whole on the screen.
// A desktop without a window manager places nothing itself, so the program does it.

#include <QRect>

class QWidget;

namespace kv::ui {

// The frame moved (and, when larger, shrunk) so that it lies wholly inside `available`.
QRect fitInside(const QRect &frame, const QRect &available);

// Centres the window over its owner's window (over the available area of its screen without
// one), kept whole on that screen. For a window about to be shown for the first time.
void centreOver(QWidget &window, const QWidget *owner);

}  // namespace kv::ui
