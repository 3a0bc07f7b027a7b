#pragma once

#include "shell/window_registry.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kv::shell {

// What a command of the main window does when it runs.
enum class CommandTarget {
    Own,         // the main window carries it out itself
    List,        // opens a list window through KarOpen
    Calendar,    // opens or raises the calendar view
    Dictionary,  // opens a dictionary window, non-modal, normal state
    Modal,       // opens a window modally over the main window
    Modeless,    // opens a window non-modal, owned by the main window
    Report,      // prints a report of the report menu
    Later,       // its window comes with a later part of the program: shown, disabled
};

// One entry of the menu tree. A separator has the name "-"; a submenu is an entry whose name is
// the `menu` of later entries.
struct MenuEntry {
    QString name;      // control name: "mnuBazaOtworz"
    QString menu;      // the menu it belongs to: "mnuBaza", "mnuBazaUstaw"
    QString caption;   // "&Otwórz..."
    QString shortcut;  // "Ctrl+P", or empty
    CommandTarget target = CommandTarget::Own;
    QString window;    // the window it opens (List, Dictionary, Modal, Modeless) or the report
    bool enabledAtStart = true;
    bool visible = true;
    bool checkable = false;
};

// A top-level menu of the menu bar (or a hidden pop-up menu when not visible).
struct MenuBarEntry {
    QString name;
    QString caption;
    bool visible = true;
};

enum class ToolKind { Button, Separator, DropDown, Check };

// One toolbar button, found by its tool tip; `command` is the menu entry it runs.
struct ToolButtonEntry {
    QString key;
    QString toolTip;
    ToolKind kind = ToolKind::Button;
    bool enabledAtStart = true;
    QString command;
};

// The menus in their order on the menu bar, the hidden pop-up menus after them.
const QList<MenuBarEntry> &menuBarEntries();
// Every entry of every menu, in menu order.
const QList<MenuEntry> &menuEntries();
// The entry of that control name, or nullptr.
const MenuEntry *findMenuEntry(const QString &name);
// The toolbar, first button to last.
const QList<ToolButtonEntry> &toolButtonEntries();
// The menu entry a toolbar button runs, chosen by its tool tip; empty when none matches.
QString toolButtonCommand(const QString &toolTip);
// The entry of the "Terminarz" button's drop-down chosen by its tag ("Kalendarz", "Kartoteka").
QString calendarDropDownCommand(const QString &tag);

// Whether a command can be carried out in this build: an entry of its own or a window
// registered in `windows`. Unknown names give false.
bool commandAvailable(const WindowRegistry &windows, const QString &name);

}  // namespace kv::shell
