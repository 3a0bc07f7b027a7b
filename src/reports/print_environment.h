#pragma once

// What the print dialog works with: the open database, the settings, the dialog service, the
// active registers, the windows it reaches by name, and the program's current printer.

#include "core/clock.h"
#include "core/email.h"
#include "reports/export_settings.h"
#include "reports/report_params.h"
#include "reports/report_style.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QDate;
class QDialog;
class QWidget;

namespace kv::db {
class Database;
}
namespace kv::mail {
class Desktop;
}
namespace kv::report {
class Report;
}
namespace kv::settings {
class Registry;
}
namespace kv::ui {
class DialogService;
}
namespace kv::shell {
class WorkingState;
class WindowRegistry;
}

namespace kv::reports {

class rapPrint;

// The print, preview, export and mailing runs the dialog's buttons start. Without one, the
// buttons show the stand-in message of a report service not available in this build.
class PrintRun {
public:
    virtual ~PrintRun() = default;
    // Builds the template's report and prints ("Drukuj"), previews ("Podglad") or exports
    // ("Export") it; false when it failed (the run reports its own failures). `bezlogo` leaves
    // the company logo off; copies below 1 take the dialog's count; a first page below 1 prints
    // every page.
    bool RepPrint(rapPrint &dialog, const QString &action, const QString &szablon, bool bezlogo = false,
                  int liczba_kopii = 0, bool sortuj = true, int od_strony = 0, int do_strony = 0)
    {
        return run(dialog, action, szablon, bezlogo, liczba_kopii, sortuj, od_strony, do_strony);
    }
    // The export dialog, shown modally over the print dialog.
    virtual void Export(rapPrint &dialog) = 0;
    // Sends the report as a PDF attachment.
    virtual void WyslijPDF(rapPrint &dialog) = 0;

protected:
    virtual bool run(rapPrint &dialog, const QString &action, const QString &szablon, bool bezlogo, int liczba_kopii,
                     bool sortuj, int od_strony, int do_strony) = 0;
};

// A printer's page in twips: its size and the strips it cannot print on.
struct PrinterPage {
    double width = 0;
    double height = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// What the program shares with its printouts for as long as it runs.
struct ReportState {
    QString printer;  // the program's current printer (device name); empty for the system's default
    // Asks the print system for its default printer: the first printout that wants the program's
    // printer while none is chosen asks it, once (with printers on the network that takes a
    // while, which the start does not wait for).
    std::function<QString()> systemDefault;
    ReportStyle style;  // read from the open database before the first printout; Standard "" until then
    ExportSettings exportSettings;  // the next export

    // The program's current printer, the system's default until one is chosen.
    const QString &currentPrinter()
    {
        if (printer.isEmpty() && systemDefault)
            printer = std::exchange(systemDefault, nullptr)();
        return printer;
    }
};

struct PrintEnvironment;
// The dialogs and the desktop a mail goes through: the environment's, else the process's.
core::MailServices mailServices(const PrintEnvironment &env);

struct PrintEnvironment {
    db::Database *database = nullptr;
    settings::Registry *registry = nullptr;
    ui::DialogService *dialogs = nullptr;
    shell::WorkingState *state = nullptr;       // the active registers
    shell::WindowRegistry *windows = nullptr;   // the open windows (the calendar)
    ReportState *report = nullptr;
    PrintRun *run = nullptr;
    std::function<QString()> userSymbol;
    // The installed printers by device name, in the system's order.
    std::function<QStringList()> printers;
    // A printer's page; nothing when its settings cannot be read.
    std::function<std::optional<PrinterPage>(const QString &printer)> printerPage;
    // A window made by its registered name, owned by `owner`; null when none is registered.
    std::function<QWidget *(const QString &name, QWidget *owner)> createWindow;
    std::function<void(const QString &procedure)> errorShow;
    // The company logo written to a file; empty for none.
    std::function<QString()> logoPath;
    // Today, for the days past a payment date.
    const core::Clock *clock = &core::kSystemClock;
    // Shows the preview window modally; tests look at it instead.
    std::function<void(QDialog &preview)> showPreview;
    // For tests: the rows one step of a report's read finds at most (0: as many as its time allows).
    int stepRows = 0;
    // Prints pages first..last (0 for the last page) of a built report; tests record it.
    std::function<void(report::Report &report, int copies, bool collate, int first, int last)> printOut;
    // The working folder (temporary files, the mailed PDF) and the setting "Folder raport".
    std::function<QString()> workingFolder;
    std::function<QString()> reportFolder;
    // The setting "Folder dokumenty".
    std::function<QString()> documentsFolder;
    // The mail route ("Bez MAPI") and the desktop that hands a message to the mail program.
    std::function<QString()> mailRoute;
    mail::Desktop *desktop = nullptr;
    // Shows a modal dialog over the print dialog (the export dialog, its parameters); tests
    // work it instead and return its result.
    std::function<int(QDialog &dialog)> showModal;
};

// The identifiers dialog as the print dialog fills it: one row per template.
class ReportIdentifiers {
public:
    virtual ~ReportIdentifiers() = default;
    virtual void OdczytIdent(const QString &description, const QString &templateName) = 0;
};

}  // namespace kv::reports
