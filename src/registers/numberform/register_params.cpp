#include "registers/numberform/register_params.h"

#include "core/locked_retry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tab_keys.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv::registers {

bool saveShownRegister(ui::DialogService &dialogs, const QString &title, const QString &name, lists::ShownCheck &check,
                       const std::function<void()> &save)
{
    const QString subject = QStringLiteral("Rejestr ") + name;
    check.agreed = {};
    for (;;) {
        if (!core::retryWhileLocked(dialogs, title, save))
            return false;
        if (!check.fate) {
            check.committed();
            return true;
        }
        if (*check.fate == lists::ShownFate::Gone) {
            dialogs.message(lists::shownDeletedMessage(subject), title, ui::Buttons::Ok, ui::Icon::Information);
            return false;
        }
        if (dialogs.message(lists::shownSavedQuestion(subject), title, ui::Buttons::YesNo, ui::Icon::Question,
                            ui::Button::No)
            != ui::Button::Yes)
            return false;
        check.agreed = check.stored;
    }
}

RegisterParamsWindow::RegisterParamsWindow(const QString &name, const QString &caption, QWidget *parent) : QDialog(parent)
{
    makeRegisterDialog(this, name, caption);
    auto *layout = new QVBoxLayout(this);
    const RegisterDialogTop top = addRegisterDialogTop(this, layout);
    m_name = top.name;
    m_tabs = top.tabs;
    // The pages turn also from the name box above them.
    ui::turnTabsFromAnywhere(this, m_tabs);
}

void RegisterParamsWindow::addButtons()
{
    const DialogButtons buttons = addDialogButtons(this, static_cast<QVBoxLayout *>(layout()), [this] { return Zapisz(); });
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_apply = buttons.apply;
}

void RegisterParamsWindow::changed()
{
    if (!m_loading)
        m_apply->setEnabled(true);
}

}  // namespace kv::registers
