#pragma once

// The print service that the main window hands its reports to. The report subsystem installs
// the real one; until then a stand-in tells the user that printing is not available yet. Tests
// install a recorder.

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace kv::ui {
class DialogService;
}

namespace kv::shell {

// One call of the print dialog: the catalogue codes, the dialog's caption and the report
// parameters. A parameter left out is passed as missing (nullopt), not as an empty value.
struct ReportRequest {
    QString documentCode;  // selects the document templates; empty: none
    QString reportCode;    // selects the report and list templates
    QString caption;       // the print dialog's caption
    std::array<std::optional<QVariant>, 8> parRap;  // ParRap1 to ParRap8
    int noShow = 0;        // 0: show the dialog
};

// Opens the print dialog non-modally over `owner` and returns at once.
using ReportPrintService = std::function<void(QWidget *owner, const ReportRequest &request)>;

// Installs the service; an empty one puts back the stand-in.
void setReportPrintService(ReportPrintService service);

// Hands the request to the installed service; without one, shows the stand-in message.
void ReportPrint(QWidget *owner, const ReportRequest &request, ui::DialogService &dialogs);

// A print command that found nothing to print: without a service the user gets the stand-in
// message all the same, so that no print command ends without a word. True when it was shown.
bool ReportNothingToPrint(ui::DialogService &dialogs);

// The stand-in message of a report service that is not available in this build.
void ReportNotAvailable(ui::DialogService &dialogs);

}  // namespace kv::shell
