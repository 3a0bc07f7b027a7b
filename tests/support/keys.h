#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// One key press sent straight to a widget, as the keyboard would give it.
inline void key(QWidget *widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(widget, &press);
}
