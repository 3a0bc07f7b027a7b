/*
 * Passes print requests to the service held by the given window registry, or tells the user that
 * printing is not available. ReportPrint falls back on ReportNothingToPrint, which finds no
 * service either and shows the message.
 */
#include "shell/report_service.h"

#include "core/program_info.h"
#include "platform/ui/dialogs.h"

namespace kv::shell {

void ReportPrint(const WindowRegistry &windows, QWidget *owner, const ReportRequest &request,
                 ui::DialogService &dialogs)
{
    if (const ReportPrintService &service = windows.reportPrintService())
        service(owner, request);
    else
        ReportNothingToPrint(windows, dialogs);
}

bool ReportNothingToPrint(const WindowRegistry &windows, ui::DialogService &dialogs)
{
    // With a service present nothing is shown, so false means the user has had no message from
    // here.
    if (windows.reportPrintService())
        return false;
    ReportNotAvailable(dialogs);
    return true;
}

void ReportNotAvailable(ui::DialogService &dialogs)
{
    dialogs.message(QStringLiteral("Drukowanie raportów nie jest jeszcze dostępne w tej wersji programu."),
                    core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
}

}  // namespace kv::shell
