#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QStringList>

namespace kv::scheduler {

// Keeps the message boxes raised while a transaction is open and shows them afterwards, so that
// nobody waits on a box while the database is locked. Each kept box is answered with its
// default button.
class DeferredMessages final : public ui::DialogService {
public:
    explicit DeferredMessages(ui::DialogService &target) : m_target(target) {}

    // Shows the kept boxes on the real service, in order, and forgets them.
    void showAll();
    bool isEmpty() const { return m_messages.isEmpty(); }
    // The texts kept so far.
    QStringList texts() const;

    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override;
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> inputPassword(const QString &, const QString &) override { return {}; }
    std::optional<QString> openFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QString> folder(const QString &, const QString &) override { return {}; }

private:
    struct UserMessage {
        QString text;
        QString title;
        ui::Icon icon;
    };
    ui::DialogService &m_target;
    QList<UserMessage> m_messages;
};

}  // namespace kv::scheduler
