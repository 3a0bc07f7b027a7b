#pragma once

// Where a top-level window first appears: over the window it belongs to, and whole on the screen.
// A desktop without a window manager places nothing itself, so the program does it.

#include <QRect>

class QWidget;

namespace kv::ui {

// The frame moved (and, when larger, shrunk) so that it lies wholly inside `available`.
QRect fitInside(const QRect &frame, const QRect &available);

// The frame of a window designed at `designed` for a screen whose free area is `available`: as
// large as `share` of that area (never smaller than designed, never larger than the area),
// centred in it.
QRect spreadOn(const QSize &designed, const QRect &available, double share);

// Gives the window, about to be shown for the first time, its frame of spreadOn on the screen of
// its owner's window (the primary screen without one).
void spreadOver(QWidget &window, const QWidget *owner, double share);

// Centres the window over its owner's window (over the available area of its screen without
// one), kept whole on that screen. For a window about to be shown for the first time.
void centreOver(QWidget &window, const QWidget *owner);

}  // namespace kv::ui
