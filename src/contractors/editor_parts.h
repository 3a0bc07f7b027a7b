#pragma once

// Pieces the contractor and representative editors share.

#include "platform/ui/dialogs.h"
#include "shell/editors.h"

#include <QString>

#include <functional>

class QGridLayout;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kv::contractors {

struct ContractorEnvironment;
struct StoreServices;

// "Dane zostały zmienione. Zapisać zmiany?" with Yes, No and Cancel, Yes the default.
ui::Button askSaveChanges(ui::DialogService &dialogs);

// Before the changes in `editor` are left unsaved: asks whether to save them (Yes runs `save`).
// True to go on: saved, or not wanted; false when the user cancelled or the save failed. The
// questions, of the save's too, stand over the editor, also where its list or picker made it ask.
bool settleChanges(QWidget &editor, ui::DialogService &dialogs, const std::function<bool()> &save);

// The save option of the editor's mode: "Popraw" for a record being edited, else "Nowy".
QString saveOption(shell::EditorMode mode);

// What the stores need of an editor: its environment, and its caption for the messages.
StoreServices editorServices(const ContractorEnvironment &env, const QString &caption);

// "&Zapisz" and "Anuluj" at the right end of the editor's bottom row (`leading` at its left when
// given), added under the rest; neither becomes default by focus. They call `save` and `cancel`.
struct EditorButtons {
    QPushButton *saveButton;
    QPushButton *cancelButton;
};
EditorButtons addEditorButtons(QWidget *editor, QVBoxLayout *outer, QWidget *leading, const std::function<void()> &save,
                               const std::function<void()> &cancel);

// The editor's keys: Ctrl+Enter saves, Esc cancels. True when the key was taken.
bool editorKey(const QKeyEvent *key, const std::function<void()> &save, const std::function<void()> &cancel);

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
