#pragma once

// How the card list and the calendar reach the note editor "dokKVTER", the one editor of notes.

#include "scheduler/notes/environment.h"
#include "shell/editors.h"

#include <QString>

#include <functional>

class QWidget;

namespace kv::scheduler {

// The note editor open among the loaded windows, or made (owned by `owner`) and added to them;
// `made` tells which. Null where none can be made.
QWidget *noteEditorWindow(const SchedulerEnvironment &s, QWidget *owner, bool *made = nullptr);

// The note editor opened by `opener` (its window's name) in `mode` on a stored note: `load` loads
// the note into it (PoprawKVTER, copyNote) before it is shown. Where the load gives false (the
// note the opener showed is not stored under its number, and the user was told), an editor made
// for it goes again, one open before keeps what it held, and null is given.
shell::NoteEditor *openNoteEditor(const SchedulerEnvironment &s, QWidget *owner, const QString &opener,
                                  shell::EditorMode mode, const std::function<bool(shell::NoteEditor &editor)> &load);

// Shows the editor in front, not minimised, with the input.
void showNoteEditor(shell::NoteEditor &editor);

}  // namespace kv::scheduler
