/*
 * Queues message boxes in m_messages until showAll replays them, in order, on the target service.
 */
#include "scheduler/notes/deferred_messages.h"

#include <utility>

namespace kv::scheduler {

void DeferredMessages::showAll()
{
    // The queue is emptied before the first box opens, so a message raised meanwhile stays queued
    // for the next call.
    const QList<UserMessage> messages = std::exchange(m_messages, {});
    for (const UserMessage &k : messages)
        m_target.message(k.text, k.title, ui::Buttons::Ok, k.icon);
}

QStringList DeferredMessages::texts() const
{
    QStringList durations;
    for (const UserMessage &k : m_messages)
        durations << k.text;
    return durations;
}

ui::Button DeferredMessages::message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                                        std::optional<ui::Button> defaultButton)
{
    m_messages.append({text, title, icon});
    return ui::defaultButtonOf(buttons, defaultButton);
}

}  // namespace kv::scheduler
