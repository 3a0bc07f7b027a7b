#pragma once

#include <QString>

class QWidget;

namespace kv::shell {

// The main window's status bar as the helpers below use it: panel 1 holds free text, panel 4
// the text "FILTR", enabled while a saved filter is active.
class MainStatus {
public:
    virtual ~MainStatus() = default;
    virtual void setMessage(const QString &text) = 0;
    virtual void setFilterIndicator(bool enabled) = 0;
    // Sets the main window's sums command from the active list window.
    virtual void refreshSumsCommand() = 0;
};

// The main window registers its status bar here while it stands; nullptr when it goes.
void setMainStatus(MainStatus *status);
MainStatus *mainStatus();

// Sets the message panel; "" clears it. Nothing happens without a main window.
void StatusText(const QString &text);

// Shows the saved filter of a list window: "Filtr: " + name and "FILTR" enabled, or both cleared
// when the name is empty. The calling window's drawing is frozen while the panels change. The
// filter's condition is accepted and not used.
void FilterStatusSet(const QString &condition, const QString &filterName, QWidget *window);

}  // namespace kv::shell
