#pragma once

// The register guards: New, Edit and "Parametry rejestru..." go on only while a register of
// their kind is active; otherwise the user is offered the register wizard of that kind. And the
// opener of the settlement window of a purchase document.
//
// The wizards and the settlement window belong to later parts of the program and to the main
// window; they are reached through the hooks of the window registry the working state is given,
// which the main window and the program set at start. Without a hook the user is told that the
// window is not available yet.

#include "shell/editors.h"
#include "shell/register_kind.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace kv::ui {
class DialogService;
}

namespace kv::shell {

// The caption of the main window's wizard command of the kind, without "&" and "...".
QString registerWizardCaption(RegisterKind kind);

// Whether a user of that rights level may create, change and delete registers: a level with
// neither "P" (view only) nor "D" (no set-up).
bool mayDefineRegisters(const QString &level);

// True at once, silently, while the kind's active register has an id above 0 and is stored.
// Where another user deleted it since it was chosen, the user is told, the register choosers
// are filled with the registers as stored (the kind's chooses another, which becomes the active
// register) and the result is false. With no active register, for a user who may define
// registers, asks whether to define a register now and on Yes runs the kind's wizard; any other
// user is asked nothing. The result is then false, so the operation that asked does not go on
// even when the wizard created a register: the user gives the command again. The question goes
// through `dialogs`.
bool CheckRegister(RegisterKind kind, WorkingState &state, ui::DialogService &dialogs);
bool SprawdzKorRejestr(WorkingState &state, ui::DialogService &dialogs);
bool SprawdzZakRejestr(WorkingState &state, ui::DialogService &dialogs);
bool SprawdzUpoRejestr(WorkingState &state, ui::DialogService &dialogs);
bool SprawdzTerRejestr(WorkingState &state, ui::DialogService &dialogs);

// ---- settling a purchase document ----

// The captions of the purchase list's columns that settle a document.
inline constexpr const char16_t *kColumnPaid = u"Zapłacono";
inline constexpr const char16_t *kColumnToPay = u"Do zapłaty";

// Opens the settlement window for a document of the active purchase register when the column
// caption is "Zapłacono" or "Do zapłaty"; any other column does nothing. The hourglass shows while
// the window loads. True when the window was shown. Nothing is reported: a window that fails to
// load is simply not shown. `identity`: the document's as the list showed it, where the window
// opens on that document alone.
bool RozliczDokZak(const QString &column, const QString &inddok, const QString &numer, const QDate &data,
                   const WorkingState &state, ui::DialogService &dialogs, std::optional<qint64> identity = {});

}  // namespace kv::shell
