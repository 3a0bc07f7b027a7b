#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

// One key press sent straight to a widget, as the keyboard would give it.
inline void key(QWidget *widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(widget, &press);
}

// Text typed into a widget key by key, as the keyboard gives it (a line edit then tells of a
// user's edit).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Esc pressed in the pop-up that is open (a list dropped down, a calendar): the pop-up closes and
// the window under it stays shown.
inline ::testing::AssertionResult escapeClosesOnlyThePopUp(QWidget *window)
{
    const QPointer<QWidget> under(window);
    QWidget *popup = QApplication::activePopupWidget();
    if (popup == nullptr)
        return ::testing::AssertionFailure() << "no pop-up is open";
    key(popup->focusWidget() != nullptr ? popup->focusWidget() : popup, Qt::Key_Escape);
    if (QApplication::activePopupWidget() != nullptr)
        return ::testing::AssertionFailure() << "the pop-up stays open";
    if (under.isNull() || !under->isVisible())
        return ::testing::AssertionFailure() << "the window closed with the pop-up";
    return ::testing::AssertionSuccess();
}
