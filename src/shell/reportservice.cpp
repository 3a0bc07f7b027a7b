/*
 * Keeps one print service for the whole process and passes print requests to it. While it is
 * empty, ReportPrint goes through ReportNothingToPrint to the message that printing is not
 * available.
 */
#include "shell/reportservice.h"

#include "core/programinfo.h"
#include "platform/ui/dialogs.h"

namespace kv::shell {

namespace {

ReportPrintService &service()
{
    // Built on first use, so a service can be installed even while other static objects are being
    // initialised.
    static ReportPrintService installed;
    return installed;
}

}  // namespace

void setReportPrintService(ReportPrintService s) { service() = std::move(s); }

void ReportPrint(QWidget *owner, const ReportRequest &request, ui::DialogService &dialogs)
{
    if (service())
        service()(owner, request);
    else
        ReportNothingToPrint(dialogs);
}

bool ReportNothingToPrint(ui::DialogService &dialogs)
{
    if (service())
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
