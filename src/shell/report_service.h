#pragma once

// The print service that the main window hands its reports to. The report subsystem installs
// the real one in the window registry the start procedure makes; until then a stand-in tells the
// user that printing is not available yet. Tests install a recorder.

#include "shell/report_request.h"
#include "shell/window_registry.h"

namespace kv::ui {
class DialogService;
}

namespace kv::shell {

// Hands the request to the service installed in `windows`; without one, shows the stand-in
// message.
void ReportPrint(const WindowRegistry &windows, QWidget *owner, const ReportRequest &request,
                 ui::DialogService &dialogs);

// A print command that found nothing to print: without a service the user gets the stand-in
// message all the same, so that no print command ends without a word. True when it was shown.
bool ReportNothingToPrint(const WindowRegistry &windows, ui::DialogService &dialogs);

// The stand-in message of a report service that is not available in this build.
void ReportNotAvailable(ui::DialogService &dialogs);

}  // namespace kv::shell
