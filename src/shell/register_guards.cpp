/*
 * Decides whether a command may go on with the active register, and opens the settlement window.
 * The four Sprawdz functions pass their kind to CheckRegister, which takes the id and name out of
 * the working state and asks that state what became of the register. A register that is gone or
 * altered has the choosers refreshed before the user is told; having none leads to the wizard
 * hook. RozliczDokZak gets its window from another hook of the same registry, and both paths fall
 * back on one shared "not available" message when their hook is empty.
 */
#include "shell/register_guards.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/stored_register.h"

#include <exception>
#include <utility>

namespace kv::shell {

namespace {

void tellNotAvailable(ui::DialogService &dialogs, const QString &window)
{
    dialogs.message(QStringLiteral("Okno „") + window + QStringLiteral("” nie jest jeszcze dostępne w tej wersji programu."),
                    core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
}

// The kind's active register: its id (0 for none) and its name.
std::pair<qint32, QString> activeRegister(RegisterKind kind, const WorkingState &state)
{
    switch (kind) {
    case RegisterKind::Correspondence:
        return {state.KorRejestr.Indrko, state.KorRejestr.nazwa};
    case RegisterKind::Purchase:
        return {state.ZakRejestr.Indrza, state.ZakRejestr.nazwa};
    case RegisterKind::OtherDocuments:
        return {state.UpoRejestr.Indrup, state.UpoRejestr.nazwa};
    case RegisterKind::Scheduler:
        return {state.TerRejestr.Indrte, state.TerRejestr.nazwa};
    case RegisterKind::Cash:
        // Nothing is read for Cash: it ends at id 0, which CheckRegister treats as no active
        // register.
        break;
    }
    return {0, QString()};
}

}  // namespace

QString registerWizardCaption(RegisterKind kind)
{
    switch (kind) {
    case RegisterKind::Correspondence:
        return QStringLiteral("Zudidov rejestrów korespondencji");
    case RegisterKind::Purchase:
        return QStringLiteral("Zudidov rejestrów dokumentów zakupu");
    case RegisterKind::OtherDocuments:
        return QStringLiteral("Zudidov rejestrów dokumentów innych");
    case RegisterKind::Scheduler:
        return QStringLiteral("Zudidov rejestrów terminarzy");
    case RegisterKind::Cash:
        break;
    }
    return {};
}

// The letters are looked for anywhere in the level and in upper case only, so an empty level
// passes.
bool mayDefineRegisters(const QString &level) { return !level.contains(u'P') && !level.contains(u'D'); }

bool CheckRegister(RegisterKind kind, WorkingState &state, ui::DialogService &dialogs)
{
    // The pair holds copies, so `name` keeps the old name after the refresh below and the message
    // can set it against the new one.
    if (const auto [id, name] = activeRegister(kind, state); id > 0) {
        const RegisterFate fate = state.activeRegisterFate(kind);
        if (fate == RegisterFate::AsTaken)
            return true;
        // Has to come before the second read and the message, whose closing sentence says the list
        // already shows the registers as stored.
        state.refreshRegisterChoosers();
        // Changed: the register as the chooser shows it now.
        const auto [idNow, nameNow] = activeRegister(kind, state);
        const QStringView notDone = u"Nic nie zostało otwarte.";
        // The changed text needs the same id after the refresh. If register 5 was taken and the
        // chooser now stands on 7, `nameNow` belongs to another register, so the deleted text is
        // used.
        dialogs.message(fate == RegisterFate::Changed && idNow == id ? registerChangedMessage(name, nameNow, notDone)
                                                                     : registerDeletedMessage(name, notDone),
                        core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    if (!mayDefineRegisters(state.user().Poziom))
        return false;
    const ui::Button answer = dialogs.message(
        QStringLiteral("Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego rejestru. "
                       "Chcesz zdefiniować rejestr teraz?"),
        core::programTitle(), ui::Buttons::YesNo, ui::Icon::Information);
    if (answer == ui::Button::Yes) {
        if (const RegisterWizardRunner &runner = state.windows().registerWizardRunner())
            runner(kind);
        else
            tellNotAvailable(dialogs, registerWizardCaption(kind));
    }
    return false;
}

bool SprawdzKorRejestr(WorkingState &state, ui::DialogService &dialogs)
{
    return CheckRegister(RegisterKind::Correspondence, state, dialogs);
}
bool SprawdzZakRejestr(WorkingState &state, ui::DialogService &dialogs)
{
    return CheckRegister(RegisterKind::Purchase, state, dialogs);
}
bool SprawdzUpoRejestr(WorkingState &state, ui::DialogService &dialogs)
{
    return CheckRegister(RegisterKind::OtherDocuments, state, dialogs);
}
bool SprawdzTerRejestr(WorkingState &state, ui::DialogService &dialogs)
{
    return CheckRegister(RegisterKind::Scheduler, state, dialogs);
}

bool RozliczDokZak(const QString &column, const QString &inddok, const QString &numer, const QDate &data,
                   const WorkingState &state, ui::DialogService &dialogs, std::optional<qint64> identity)
{
    // The whole caption is compared, so a list column given another caption no longer opens the
    // window until the constants follow.
    if (column != QStringView(kColumnPaid) && column != QStringView(kColumnToPay))
        return false;
    const SettlementWindowFactory &factory = state.windows().settlementWindowFactory();
    if (!factory) {
        tellNotAvailable(dialogs, QStringLiteral("Rozliczenie zakupu"));
        return false;
    }

    ui::BusyCursor busy;
    // Declared outside the try block so that it outlives loading and is still owned here while
    // shown.
    std::unique_ptr<SettlementWindow> window;
    try {
        window = factory();
        // A factory may also return null; that ends in false below, without an entry through
        // ErrorSkipped.
        if (window)
            window->setParameters({state.ZakRejestr.Indrza, inddok, numer, data, identity});
    } catch (const std::exception &) {
        // A window that cannot be loaded is not shown; the list stays as it was.
        window.reset();
        core::ErrorSkipped(QStringLiteral("RozliczenieOtworz"));
    }
    // Restored before the modal call, which returns only when the window closes; the hourglass
    // would otherwise stay over it.
    busy.restore();
    if (!window)
        return false;
    window->showModal();
    // Says that the window was shown, not that anything was settled in it.
    return true;
}

}  // namespace kv::shell
