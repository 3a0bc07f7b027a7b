#include "shell/reportservice.h"

#include "core/programinfo.h"
#include "platform/ui/dialogs.h"

namespace kv::shell {

namespace {

ReportPrintService &service()
{
    static ReportPrintService installed;
    return installed;
}

}  // namespace

void setReportPrintService(ReportPrintService s) { service() = std::move(s); }

void ReportPrint(QWidget *owner, const ReportRequest &request)
{
    if (service())
        service()(owner, request);
    else
        ReportNothingToPrint();
}

bool ReportNothingToPrint()
{
    if (service())
        return false;
    ReportNotAvailable();
    return true;
}

void ReportNotAvailable()
{
    ui::dialogs().message(QStringLiteral("Drukowanie raportów nie jest jeszcze dostępne w tej wersji programu."),
                          core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
}

}  // namespace kv::shell
