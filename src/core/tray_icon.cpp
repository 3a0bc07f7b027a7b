/*
 * Holds the one tray icon of the process. The window owns it as its parent, and the QPointer turns
 * null when the icon is deleted, whether by that window or by TrayIconRemove.
 */
#include "core/tray_icon.h"

#include "core/program_info.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kv::core {

namespace {

QPointer<QSystemTrayIcon> g_icon;

}  // namespace

bool TrayIconAdd(QWidget *window, const QIcon &icon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // A repeated call keeps the icon and its first parent.
    if (!g_icon)
        g_icon = new QSystemTrayIcon(window);
    g_icon->setIcon(icon);
    g_icon->setToolTip(programTitle());
    g_icon->show();
    return true;
}

void TrayIconRemove()
{
    if (!g_icon)
        return;
    g_icon->hide();
    delete g_icon.data();
}

QSystemTrayIcon *trayIcon() { return g_icon.data(); }

}  // namespace kv::core
