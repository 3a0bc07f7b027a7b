#pragma once

// Esc closes a window through its close button once no control of the window took the key:
// an open drop-down list, calendar or completer takes the first Esc and the window stays. (A
// shortcut on Esc for the whole window fires even while a list is dropped down, closing the
// list and the window with it.)

class QAbstractButton;
class QWidget;

namespace kv::ui {

// The filter belongs to the window; the button is clicked only while it is enabled.
void closeOnEscape(QWidget *window, QAbstractButton *closeButton);

}  // namespace kv::ui
