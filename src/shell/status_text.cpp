/*
 * Forwards messages and the filter display to the one status bar registered in g_status. The
 * pointer is not owned, so it must be set back to nullptr before the status bar is destroyed;
 * until one is registered, the writers do nothing.
 */
#include "shell/status_text.h"

#include <QCoreApplication>
#include <QWidget>

namespace kv::shell {

namespace {

MainStatus *g_status = nullptr;

}  // namespace

void setMainStatus(MainStatus *status) { g_status = status; }

MainStatus *mainStatus() { return g_status; }

void StatusText(const QString &text)
{
    if (g_status)
        g_status->setMessage(text);
}

void FilterStatusSet(const QString & /*condition*/, const QString &filterName, QWidget *window)
{
    if (!g_status)
        return;
    if (filterName.isEmpty()) {
        g_status->setMessage(QString());
        g_status->setFilterIndicator(false);
    } else {
        // A window whose updates were already off is left alone, so it does not get switched on at
        // the end.
        const bool frozen = window && window->updatesEnabled();
        if (frozen)
            window->setUpdatesEnabled(false);
        g_status->setFilterIndicator(true);
        g_status->setMessage(QStringLiteral("Filtr: ") + filterName);
        QCoreApplication::processEvents();
        if (frozen)
            window->setUpdatesEnabled(true);
    }
    g_status->refreshSumsCommand();
}

}  // namespace kv::shell
