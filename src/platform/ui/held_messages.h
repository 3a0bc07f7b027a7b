#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QString>

namespace kv::ui {

// Holds the messages of a step that runs while the database's write lock is taken (a record
// check inside a save), so that they are shown once the lock is given back: nobody waits for a
// person while others wait for the lock. Each message is answered as Enter would answer it; a
// question that needs a real answer must be asked before the step. Choosers and input boxes
// are cancelled.
class HeldMessages final : public CancellingDialogs {
public:
    Button message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                   std::optional<Button> defaultButton) override;

    bool isEmpty() const { return m_held.isEmpty(); }
    // Shows the held messages on `target`, in order, and forgets them.
    void showOn(DialogService &target);

protected:
    void logCancelled(const QString &title, const QString &prompt) const override;

private:
    struct Held {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
        std::optional<Button> defaultButton;
    };
    QList<Held> m_held;
};

// Runs `step` with a HeldMessages service and shows what it held on `target` once the step has
// returned (and the transaction it opened has ended); gives what the step gave.
template <typename Step>
auto withHeldMessages(DialogService &target, Step &&step)
{
    HeldMessages held;
    auto result = step(static_cast<DialogService &>(held));
    held.showOn(target);
    return result;
}

}  // namespace kv::ui
