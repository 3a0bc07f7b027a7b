#pragma once

// The text clipboard of the Edit menu and the list windows' copy commands.

#include <QList>
#include <QString>

class QWidget;

namespace kv::shell {

// The Edit menu's commands on a text control (a line edit, text edit, plain text edit or an
// editable combo). A control of any other kind, or none, is left alone.
// Copy: clears the clipboard, then puts the control's selected text on it.
void editCopy(QWidget *control);
// Cut: puts the control's whole text on the clipboard and empties the control.
void editCut(QWidget *control);
// Paste: replaces the control's whole text with the clipboard's text.
void editPaste(QWidget *control);

// Whether the control is a text control with some text selected.
bool hasSelectedText(const QWidget *control);
// Whether the clipboard holds a non-empty text.
bool clipboardHasText();

}  // namespace kv::shell
