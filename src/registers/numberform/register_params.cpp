#include "registers/numberform/register_params.h"

#include "platform/ui/tab_keys.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv::registers {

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
