/*
 * Holds what the parameter dialogs share: reading the shown row, saving it against changes made by
 * other users, and the window's skeleton. readShownRegister fills the WindowRow that
 * saveShownRegister later works on, so the read comes first. The window is built in two steps: the
 * constructor makes the name box and the tabs, and addButtons follows once the derived class has
 * added its pages.
 */
#include "registers/numberform/register_params.h"

#include "core/locked_retry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tab_keys.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv::registers {

void readShownRegister(lists::WindowRow &row, const lists::VersionedTable &versions, db::Database &database,
                       ui::DialogService &dialogs, const QString &title, qint32 id)
{
    row.command.database = &database;
    row.command.dialogs = &dialogs;
    row.command.title = title;
    row.command.seenIn = lists::SeenIn::Window;
    row.read(versions, lists::RowKind::Register, QStringLiteral("rowid = ?"), {id});
}

bool saveShownRegister(ui::DialogService &dialogs, const QString &title, lists::WindowRow &row,
                       const std::function<void()> &save)
{
    // An agreement from an earlier save must not carry over, as it was given for one version.
    row.agreed = {};
    for (;;) {
        if (!core::retryWhileLocked(dialogs, title, save))
            return false;
        if (!row.notAsShown) {
            row.committed();
            return true;
        }
        if (row.gone()) {
            dialogs.message(row.message(QStringLiteral("Nic nie zostało zmienione.")), title, ui::Buttons::Ok,
                            ui::Icon::Information);
            return false;
        }
        if (dialogs.message(row.message(QStringLiteral("Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?")),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
            != ui::Button::Yes)
            return false;
        // The agreement covers this version alone: if the row is saved by someone else again
        // before the next round, the question is asked again.
        row.agreed = row.notAsShown->version;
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
    // The cast relies on the QVBoxLayout the constructor installed, so a derived class must not
    // replace the dialog's layout.
    const DialogButtons buttons = addDialogButtons(this, static_cast<QVBoxLayout *>(layout()), [this] { return Zapisz(); });
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_apply = buttons.apply;
}

void RegisterParamsWindow::changed()
{
    // m_apply is null until addButtons has run, so a change may arrive earlier only while
    // m_loading is set.
    if (!m_loading)
        m_apply->setEnabled(true);
}

}  // namespace kv::registers
