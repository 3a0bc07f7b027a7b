#pragma once

// Which window of the main window's area is the active one, as the windows that switch the main
// window's commands need it told.

#include <functional>

class QWidget;

namespace kv::shell {

// Tells `window`, shown in a frame of a main window's area, when it becomes the area's active
// child window (true) and when it stops being it (false). Between two windows the one that stops
// being active is told first, whatever order they were opened in, so the commands both switch
// end as the active one set them. A window already active is told at once. Calling it again
// for the same window replaces what it is told through; it does nothing for a window outside
// such an area.
void followActivation(QWidget *window, std::function<void(bool active)> changed);

// Stops telling `window` (a window that goes away); nothing more is told to it.
void stopFollowingActivation(QWidget *window);

}  // namespace kv::shell
