/*
 * Finds or makes the single note editor window, has the caller load a note into it and brings it
 * forward only after a load that succeeded. openNoteEditor takes the window from noteEditorWindow,
 * whose `made` flag decides whether a failed load may drop it.
 */
#include "scheduler/notes/note_editor_open.h"

#include "platform/ui/busy_cursor.h"
#include "shell/window_registry.h"

#include <QWidget>

namespace kv::scheduler {

namespace {

const QString kEditor = QStringLiteral("dokKVTER");

}  // namespace

QWidget *noteEditorWindow(const SchedulerEnvironment &s, QWidget *owner, bool *made)
{
    QWidget *window = s.windows ? s.windows->find(kEditor) : nullptr;
    // Tells only that no window was found: it is true also when the making below gives null, so a
    // caller has to test the window as well.
    if (made)
        *made = !window;
    if (window)
        return window;
    ui::BusyCursor busy;
    window = s.createWindow ? s.createWindow(kEditor, owner) : nullptr;
    if (window && s.windows)
        s.windows->add(kEditor, window);
    return window;
}

shell::NoteEditor *openNoteEditor(const SchedulerEnvironment &s, QWidget *owner, const QString &opener,
                                  shell::EditorMode mode, const std::function<bool(shell::NoteEditor &editor)> &load)
{
    bool made = false;
    QWidget *window = noteEditorWindow(s, owner, &made);
    auto *editor = dynamic_cast<shell::NoteEditor *>(window);
    if (!editor)
        return nullptr;
    bool loaded = false;
    // A throw leaves `loaded` false and so takes the same way out as a load that answered false.
    try {
        loaded = load(*editor);
    } catch (const std::exception &) {
        // The editor reports its own failures.
    }
    if (!loaded) {
        if (made)
            shell::dropWindow(s.windows, *window);
        return nullptr;
    }
    editor->setKarParent(opener);
    editor->setMode(mode);
    showNoteEditor(*editor);
    return editor;
}

void showNoteEditor(shell::NoteEditor &editor)
{
    if (auto *window = dynamic_cast<QWidget *>(&editor)) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

}  // namespace kv::scheduler
