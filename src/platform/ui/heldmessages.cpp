/*
 * Stands in for real dialogs at a time when none may open. A message is put in m_held and answered
 * at once with its default button, and showOn later replays the stored boxes in order on another
 * service. Requests for typed text, a file or a folder cannot be put off like this, so they are
 * logged and returned as cancelled.
 */
#include "platform/ui/heldmessages.h"

#include <QLoggingCategory>

#include <utility>

namespace kv::ui {

namespace {
Q_LOGGING_CATEGORY(lcHeld, "korvelin.dialogs.held")

std::optional<QString> refused(const QString &what, const QString &title)
{
    qCWarning(lcHeld).noquote() << "a dialog asked for while the write lock is held, cancelled:" << title << what;
    return std::nullopt;
}
}  // namespace

Button HeldMessages::message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                             std::optional<Button> defaultButton)
{
    m_held.append({text, title, buttons, icon, defaultButton});
    return defaultButtonOf(buttons, defaultButton);
}

std::optional<QString> HeldMessages::inputText(const QString &prompt, const QString &title, const QString &)
{
    return refused(prompt, title);
}

std::optional<QString> HeldMessages::inputPassword(const QString &prompt, const QString &title)
{
    return refused(prompt, title);
}

std::optional<QString> HeldMessages::openFileName(const QString &title, const QString &, const QString &, const QString &)
{
    return refused(QString(), title);
}

std::optional<QString> HeldMessages::saveFileName(const QString &title, const QString &, const QString &, const QString &)
{
    return refused(QString(), title);
}

std::optional<QString> HeldMessages::folder(const QString &title, const QString &) { return refused(QString(), title); }

void HeldMessages::showOn(DialogService &target)
{
    // Emptying m_held before the first box opens keeps this loop's list fixed even if another
    // message is held meanwhile. The replayed answers are dropped, since message() has already
    // answered its callers.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        target.message(h.text, h.title, h.buttons, h.icon, h.defaultButton);
}

}  // namespace kv::ui
