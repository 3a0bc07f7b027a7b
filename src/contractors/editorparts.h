#pragma once

// Pieces the contractor and representative editors share.

#include "platform/ui/dialogs.h"

#include <QString>

class QGridLayout;
class QPlainTextEdit;
class QWidget;

namespace kv::contractors {

// "Dane zostały zmienione. Zapisać zmiany?" with Yes, No and Cancel, Yes the default.
ui::Button askSaveChanges(ui::DialogService &dialogs);

// Keeps a multi-line box to `characters`: typing or pasting past it is cut off.
void limitText(QPlainTextEdit *box, int characters);

// Puts a label with its buddy box into row `row` of the grid (the box spanning `span` columns).
void addRow(QGridLayout *grid, int row, const QString &label, QWidget *box, int column = 0, int span = 1);

// Makes a top-level window of the editor kind: a title and a close box, no maximise box, no
// taskbar button, kept above its owner.
void makeEditorWindow(QWidget *window, QWidget *owner);

// Shows a hidden editor centred on its owner; a shown one stays where the user put it.
void showEditorWindow(QWidget *window, QWidget *owner);

}  // namespace kv::contractors
