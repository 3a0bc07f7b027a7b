#pragma once

// An editor's attachment list on screen: a tree of two columns (the name and the location) that
// shows the editor's AttachmentList, follows its selection and lets the user change a name in
// place. Its pop-up menu is the main window's hidden menu "mnuZrodlo", whose commands ("Dodaj...",
// "Usuń", "Zmień nazwę", "Zmień łącze") the main window hands to the active editor.

#include "shell/attachments.h"

#include <functional>

class QMenu;
class QPoint;
class QTreeWidget;

namespace kv::shell {

// How an editor reaches the attachment pop-up.
struct AttachmentMenu {
    // The menu "mnuZrodlo"; no function, or null: the list has no pop-up.
    std::function<QMenu *()> menu;
    // Opens the menu at a place on the screen and returns when it has closed and its command has
    // run; no function: the menu's own exec.
    std::function<void(QMenu *menu, const QPoint &where)> show;
};

// Sets up `view` for `list`, which must outlive it: the captions, the current item kept in
// list.current, a name edited in place (F2, or "Zmień nazwę") written into the list with
// `changed` called after it, and the pop-up on a right click or the menu key, with "Usuń"
// offered only while the list holds a link.
void setUpAttachmentView(QTreeWidget &view, AttachmentList &list, AttachmentMenu menu, std::function<void()> changed);

// Shows the list's links (names editable) and selects its current one.
void showAttachmentView(QTreeWidget &view, const AttachmentList &list);

// "Zmień nazwę": starts editing the name of the selected link.
void editAttachmentName(QTreeWidget &view);

}  // namespace kv::shell
