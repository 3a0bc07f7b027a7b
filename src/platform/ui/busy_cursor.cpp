/*
 * Pushes a wait cursor on Qt's override stack and pops it once: m_active makes a second restore()
 * do nothing.
 */
#include "platform/ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kv::ui {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_active = true;
}

BusyCursor::~BusyCursor() { restore(); }

void BusyCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace kv::ui
