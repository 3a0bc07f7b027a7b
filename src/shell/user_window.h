#pragma once

// Which of the program's windows the user works in. The window manager makes a window active on
// a press on its frame (its title bar, the minimise button) before the release acts: a window
// minimised by its own button was active for that moment only, and the user was working in the
// window active before it.

#include <QtGlobal>

class QWidget;

namespace kv::shell {

// Starts following the program's active windows and the user's keys and clicks in them; once for
// the application (the main window does it), further calls do nothing.
void followUserWindow();

// The window the user works in as `going` is taken away by the window manager (minimised): the
// active window, unless that is `going` and it has had no key or click of the user since it
// became active; then the window active before it, where that one is still open. Null where
// nothing is followed or no window of the program was active.
QWidget *windowUserWorksIn(const QWidget *going);

// How often the user has pressed a key or a mouse button in the program's windows, or a mouse
// button anywhere on the screen where the window system tells (on the window manager's title
// bars, which the program's windows never see, on X), since the following began: where it
// changed, the user acted meanwhile.
quint64 userInputs();

// A mouse button is held down on the screen now, as the window system has it (on X): a press
// the program may not have taken in yet. False off X.
bool userPressing();

}  // namespace kv::shell
