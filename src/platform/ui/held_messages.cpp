/*
 * Queues each message with its arguments and answers at once with the button defaultButtonOf
 * picks; showOn later replays the queue on a real service, whose answers are dropped.
 */
#include "platform/ui/held_messages.h"

#include <QLoggingCategory>

#include <utility>

namespace kv::ui {

namespace {
Q_LOGGING_CATEGORY(lcHeld, "korvelin.dialogs.held")
}  // namespace

Button HeldMessages::message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                             std::optional<Button> defaultButton)
{
    m_held.append({text, title, buttons, icon, defaultButton});
    return defaultButtonOf(buttons, defaultButton);
}

void HeldMessages::logCancelled(const QString &title, const QString &prompt) const
{
    qCWarning(lcHeld).noquote() << "a dialog asked for while the write lock is held, cancelled:" << title << prompt;
}

void HeldMessages::showOn(DialogService &target)
{
    // Emptied before the first message is shown, so one added meanwhile lands in a new list and
    // cannot disturb the loop.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        target.message(h.text, h.title, h.buttons, h.icon, h.defaultButton);
}

}  // namespace kv::ui
