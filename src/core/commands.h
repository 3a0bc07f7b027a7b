#pragma once

#include <QString>

namespace kv::core {

// The main window's commands as the switches of the program see them: menu entries, whole
// menus and cool-bar combos by their control names ("mnuBazaDrukuj", "mnuKartoteka",
// "cmbBaza"), toolbar buttons by their tool tips ("Drukuj...", "Filtr...", "Sumuj"). The main
// window implements it; before it exists (and in tests) CommandStates keeps the states.
// Names a window does not have are skipped.
class CommandSet {
public:
    virtual ~CommandSet() = default;

    virtual void setEnabled(const QString &name, bool enabled) = 0;
    virtual bool isEnabled(const QString &name) const = 0;
    virtual void setChecked(const QString &name, bool checked) = 0;
    virtual bool isChecked(const QString &name) const = 0;

    // Every toolbar button, first to last.
    virtual void setAllToolButtonsEnabled(bool enabled) = 0;
    // The toolbar buttons whose tool tip is exactly the text.
    virtual void setToolButtonsEnabled(const QString &toolTip, bool enabled) = 0;
    virtual bool toolButtonEnabled(const QString &toolTip) const = 0;
    virtual void setToolButtonsPressed(const QString &toolTip, bool pressed) = 0;
    virtual bool toolButtonPressed(const QString &toolTip) const = 0;
};

// The command set of the main window; a CommandStates of its own until a window registers.
CommandSet &mainCommands();
// The main window registers itself here (and unregisters with nullptr when it closes).
void setMainCommands(CommandSet *commands);

}  // namespace kv::core
