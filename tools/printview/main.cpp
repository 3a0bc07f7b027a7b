// A look at the print dialog on a company database:
//   kv_printview <database> <document code> <report code> <caption> [register id]
// e.g. kv_printview firma.kvb KVDOK KVKOR "Wydruk - Korespondencja" 1
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/qt_dialogs.h"
#include "reports/print_run.h"
#include "reports/rapprint.h"
#include "reports/report_dialogs.h"
#include "shell/mdi_menu_commands.h"
#include "schema/schema.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPrinterInfo>

using namespace kv;

// Wires up by hand what the print dialog works with. The environment holds plain pointers to
// locals of this function, so those locals must live until the event loop ends. Exit code 1 means
// too few arguments, 2 that no dialog came back.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so 5 means the four required ones are there.
    if (args.size() < 5)
        return 1;
    ui::QtDialogService dialogService;
    db::Database d;
    d.open(args.at(1));
    d.setCatalog(&schema::catalog());
    settings::Registry registry(QDir::temp().filePath(QStringLiteral("kv_printview.json")));
    shell::WorkingState state;
    shell::WindowRegistry windows;
    state.setDatabase(&d);
    state.setWindows(&windows);
    // Text that is not a number also gives 0, and then the register in the working state keeps its
    // defaults.
    const qint32 id = args.size() > 5 ? args.at(5).toInt() : 0;
    if (id != 0) {
        state.KorRejestr.Indrko = id;
        state.KorRejestr.rodzaj = d.scalar(QStringLiteral("SELECT rodzaj FROM swrko WHERE Indrko = ?"), {id}).toString();
        state.KorRejestr.Poczta = d.scalar(QStringLiteral("SELECT Poczta FROM swrko WHERE Indrko = ?"), {id}).toInt() != 0;
    }

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Korvelin"));
    main.resize(900, 650);
    main.show();

    reports::ReportState report;
    report.printer = QPrinterInfo::defaultPrinterName();
    reports::PrintEnvironment env;
    env.database = &d;
    env.registry = &registry;
    env.dialogs = &dialogService;
    env.state = &state;
    env.windows = &windows;
    env.report = &report;
    env.userSymbol = [] { return QStringLiteral("AD"); };
    // A machine without printers still gets two names, so the list is not empty.
    env.printers = [] {
        QStringList names = QPrinterInfo::availablePrinterNames();
        return names.isEmpty() ? QStringList{QStringLiteral("Drukarka biurowa"), QStringLiteral("PDF")} : names;
    };
    env.errorShow = [](const QString &procedure) { qWarning("error: %s", qPrintable(procedure)); };
    // When the system reports no page for the printer, a fixed page size with equal margins stands
    // in, so the result always holds a value.
    env.printerPage = [](const QString &printer) {
        const std::optional<reports::PrinterPage> page = reports::systemPrinterPage(printer);
        return page ? page : std::optional<reports::PrinterPage>(reports::PrinterPage{11906, 16838, 340, 340, 340, 340});
    };
    env.createWindow = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    reports::PrintPipeline run;
    env.run = &run;
    reports::registerReportWindows(env);
    shell::ReportRequest request;
    // Arguments go by position, so "-" marks an empty code. The caption is taken literally.
    request.documentCode = args.at(2) == u"-" ? QString() : args.at(2);
    request.reportCode = args.at(3) == u"-" ? QString() : args.at(3);
    request.caption = args.at(4);
    request.parRap[0] = id;
    reports::rapPrint *dialog = reports::ReportPrint(env, &main, request);
    if (dialog == nullptr)
        return 2;
    // The main window stays open after the dialog goes, so closing the dialog would not end the
    // program by itself; its destruction does.
    QObject::connect(dialog, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
