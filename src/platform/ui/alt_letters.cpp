/*
 * Swallows a press of Alt plus a plain letter or digit before a text-editing widget can insert it.
 * Each press passes tests of event type, modifiers, typed character and receiver; true ends its
 * delivery, false lets it go on.
 */
#include "platform/ui/alt_letters.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv::ui {

namespace {

bool typesText(const QObject *target)
{
    // The parent test also covers a direct child of a text edit, such as its viewport.
    return qobject_cast<const QLineEdit *>(target) || qobject_cast<const QTextEdit *>(target) ||
           qobject_cast<const QPlainTextEdit *>(target) || qobject_cast<const QAbstractSpinBox *>(target) ||
           qobject_cast<const QComboBox *>(target) ||
           (target->parent() && (qobject_cast<const QTextEdit *>(target->parent()) ||
                                 qobject_cast<const QPlainTextEdit *>(target->parent())));
}

}  // namespace

bool AltLetterGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is masked out, so Alt+Shift+M is still dropped, while Ctrl+Alt+M passes.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier || key->text().size() != 1)
        return false;
    // The plain letter or digit of the key itself: what AltGr types is another character.
    const QChar typed = key->text().at(0).toUpper();
    const bool plain = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) || (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
    // Qt::Key_M equals 'M', so 'm' matches once upper-cased; 'ą' typed on the A key does not.
    if (!plain || typed.unicode() != char16_t(key->key()))
        return false;
    return typesText(watched);
}

void guardAltLetters(QCoreApplication &app) { app.installEventFilter(new AltLetterGuard(&app)); }

}  // namespace kv::ui
