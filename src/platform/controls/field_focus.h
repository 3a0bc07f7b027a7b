#pragma once

#include <QWidget>

namespace kv::controls {

// Whether a field that lost the input is still the one the user is in: another window took the
// input (the main window minimised, another program, Alt+Tab) or a pop-up did, and the field gets
// it back as it was, with its text, selection and cursor. Its leaving steps (settling the text,
// the steps a window runs when a field is left) wait until the user really leaves it: a field
// left by Tab or by a click on another field is no longer its window's focus field.
inline bool stillInField(const QWidget &field)
{
    return !field.hasFocus() && field.window()->focusWidget() == &field;
}

}  // namespace kv::controls
