#pragma once

class QIcon;
class QSystemTrayIcon;
class QWidget;

namespace kv::core {

// Puts the program's icon, with its title as tip, into the desktop's notification area.
// False when the desktop has none: the caller then minimises the window as usual. The icon's
// signals go to `window`'s owner through trayIcon().
bool TrayIconAdd(QWidget *window, const QIcon &icon);
// Removes the icon; nothing happens when none is shown.
void TrayIconRemove();
// The icon shown, or nullptr.
QSystemTrayIcon *trayIcon();

}  // namespace kv::core
