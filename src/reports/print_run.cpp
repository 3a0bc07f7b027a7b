#include "reports/print_run.h"

#include "core/base_db.h"
#include "core/program_info.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/db/own_files.h"
#include "platform/mail/desktop_mail.h"
#include "platform/report/memory_ahead.h"
#include "platform/reportview/report_viewer.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/handlers.h"
#include "reports/marked_rows.h"
#include "reports/rapexport.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "reports/report_mail.h"
#include "reports/report_style.h"
#include "reports/stepped_rows.h"
#include "shell/kartoteka.h"
#include "shell/report_service.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QProgressBar>
#include <QToolButton>

#include <exception>
#include <optional>
#include <stdexcept>

namespace kv::reports {

namespace {

void message(const PrintEnvironment &env, const QString &text, const QString &title = QString(),
             ui::Icon icon = ui::Icon::Critical)
{
    if (env.dialogs)
        env.dialogs->message(text, title, ui::Buttons::Ok, icon);
}

}  // namespace

ReportQuery RepBuildSql(rapPrint &dialog, const QString &t)
{
    const PrintEnvironment &env = dialog.environment();
    ReportInput input;
    input.database = env.database;
    input.params = &dialog.params;
    input.parRap = [&dialog](int number) { return dialog.parRap(number); };
    input.currentIdentity = dialog.CurrentIdentity;
    input.list = [&env](const QString &name) -> std::optional<ListSource> {
        const auto *window = env.windows ? env.windows->findAs<shell::Kartoteka>(name) : nullptr;
        const grid::ListQuery *query = window ? window->KarQuery() : nullptr;
        if (query == nullptr)
            return std::nullopt;
        return ListSource{*query, window->FiltrOpis()};
    };
    input.today = env.clock->today();
    ReportQuery q = RepStatement(input, t);
    if ((t == u"rapPRTED1" || t == u"rapPRTER1") && !CalendarGridToTab(env, t, dialog.parRap(2).toDate()))
        q.sql.clear();
    return q;
}

namespace {

void progress(rapPrint &dialog, int value)
{
    if (dialog.barDruk)
        dialog.barDruk->setValue(value);
}

// What a printout of marked rows that found some of them gone leaves undone.
QString notDone(const QString &action)
{
    if (action == u"Podglad")
        return QStringLiteral("Podgląd wydruku nie został otwarty.");
    if (action == u"Export")
        return QStringLiteral("Raport nie został zapisany do pliku.");
    return QStringLiteral("Nic nie zostało wydrukowane.");
}

// Tells the user which of the marked rows the printout did not find, through the list they were
// marked in, which tells what became of each and reads its rows again.
void tellMarkedRowsGone(const PrintEnvironment &env, const MarkedCheck &check, const QList<shell::MarkedRow> &missing,
                        const QString &action)
{
    if (auto *list = env.windows ? env.windows->findAs<shell::Kartoteka>(check.window) : nullptr) {
        list->KarMarkedRowsMissing(missing, notDone(action));
        return;
    }
    QStringList numbers;
    for (const shell::MarkedRow &row : missing)
        numbers << row.text;
    message(env, QStringLiteral("Zaznaczonych wierszy nie ma już na liście: ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(". ")
                     + notDone(action),
            QString(), ui::Icon::Information);
}

}  // namespace

bool PrintPipeline::run(rapPrint &dialog, const QString &action, const QString &templateName, bool bezlogo,
                        int liczba_kopii, bool sortuj, int od_strony, int do_strony)
{
    const PrintEnvironment &env = dialog.environment();
    ReportQuery query;
    try {
        ui::BusyCursor busy;
        progress(dialog, 1);
        ReportStyle fallback;
        ReportStyle &style = env.report ? env.report->style : fallback;
        if (style.Standard.isEmpty()) {
            // Read once a session, storing what is missing; another user's lock offers "Ponów".
            if (!env.dialogs) {
                RepStyleRead(*env.database, style);
            } else if (!RepStyleRead(*env.database, style, *env.dialogs, QString())) {
                progress(dialog, 0);
                return false;
            }
        }
        progress(dialog, 5);
        query = RepBuildSql(dialog, templateName);
        if (query.parameterFailed) {
            // A parameter that cannot be a condition stops the run rather than printing everything.
            progress(dialog, 0);
            message(env, query.filterText.isEmpty() ? QStringLiteral("błąd parametru") : query.filterText);
            return false;
        }
        if (query.sql.isEmpty()) {
            progress(dialog, 0);
            message(env, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: ") + templateName, QString(),
                    ui::Icon::Information);
            return false;
        }
        progress(dialog, 10);
        // The template's identifier, which its first print stores, before the rows are opened: a
        // store waiting for another user's save while this desk holds a read would fail at once,
        // and the read would then hold that user's saves up for as long as the failure is shown.
        // A lock held past the wait offers "Ponów"; giving up prints nothing.
        const std::optional<QString> identifier =
            env.dialogs ? core::BaseParReadAsking(*env.database, *env.dialogs, QString(), templateName, QString())
                        : core::BaseParRead(*env.database, templateName, QString());
        if (!identifier) {
            progress(dialog, 0);
            return false;
        }
        progress(dialog, 20);
        // The report reads its rows in short steps, each a statement of its own, as its pages need
        // them: no read of this desk holds another user's save for long, whatever a preview, a
        // message or a dialog does meanwhile.
        // The rows marked one by one are read with their identities, each checked it was read.
        std::unique_ptr<report::RowSource> rows;
        MarkedRowsRead *marked = nullptr;
        bool empty = false;
        if (query.marked) {
            auto read = std::make_unique<MarkedRowsRead>(*env.database, query.rows, *query.marked);
            marked = read.get();
            empty = read->isEmpty();
            rows = std::move(read);
        } else {
            auto read = std::make_unique<SteppedRows>(*env.database, query.rows);
            read->setStepRows(env.stepRows);
            empty = read->isEmpty();
            rows = std::move(read);
        }
        if (empty) {
            // The report of an earlier run stays for its preview.
            progress(dialog, 0);
            if (marked)
                tellMarkedRowsGone(env, *query.marked, marked->missing(), action);
            else
                message(env, QStringLiteral("Brak danych  - nie można utworzyć raportu."), QStringLiteral("Błąd tworzenia raportu"),
                        ui::Icon::Information);
            return false;
        }
        progress(dialog, 30);
        dialog.objReport.reset();
        const ReportParams &params = dialog.params;
        dialog.objReport =
            RepCreateDesigner(templateName, {env.database, [&params](int position) { return params.value(position); }});
        if (!dialog.objReport) {
            message(env, QStringLiteral("Szablon raportu nie został załadowany. Operacja wydruku zostanie przerwana."),
                    QString(), ui::Icon::Warning);
            return false;
        }
        ReportLayout &layout = *dialog.objReport;
        layout.setSpoolFolder(QDir(core::cacheFolder()).filePath(QStringLiteral("raporty")));
        progress(dialog, 50);
        layout.SetDataSource(std::move(rows));
        progress(dialog, 55);
        progress(dialog, 60);
        StyleContext styleContext;
        styleContext.printer = env.report ? env.report->currentPrinter() : QString();
        styleContext.programLine = QStringLiteral("Welkar ") + core::programTitle();
        styleContext.logoPath = env.logoPath;
        styleContext.errorShow = env.errorShow;
        RepSetStyle(layout, style, query.headerLines, query.filterText, dialog.selectedColumns(), dialog.selectedPaper(),
                    QVariant(*identifier), bezlogo, styleContext);
        progress(dialog, 80);
        FinishContext finish;
        finish.params = &dialog.params;
        finish.parRap1 = dialog.parRap(1);
        finish.parRap2 = dialog.parRap(2);
        finish.parRap6 = dialog.parRap(6);
        if (env.state) {
            finish.correspondenceName = env.state->KorRejestr.nazwa;
            finish.correspondenceKind = env.state->KorRejestr.rodzaj;
            finish.purchaseName = env.state->ZakRejestr.nazwa;
            finish.otherName = env.state->UpoRejestr.nazwa;
            finish.schedulerName = env.state->TerRejestr.nazwa;
        }
        if (templateName == u"rapPRTED1")
            finish.calendarColumns = CalendarColumnHeaders(env);
        finish.database = env.database;
        finish.correspondenceRegisterKind = [&env](qint32 id) { return RepCorrespondenceKind(*env.database, id); };
        finish.dataFolder = core::programFolder();
        finish.message = [&env](const QString &text) {
            if (env.dialogs)
                env.dialogs->message(text, QString(), ui::Buttons::OkCancel, ui::Icon::Information);
        };
        RepFinishReport(finish, layout, templateName, action);
        // The marked rows are all read before anything goes out, to the preview too.
        if (marked)
            layout.document();
        progress(dialog, 100);
        if (action == u"Drukuj") {
            progress(dialog, 0);
            layout.DisplayProgressDialog = false;
            const int copies = liczba_kopii >= 1 ? liczba_kopii : dialog.copies();
            // The envelope of one entry's contractor prints once, whatever his representatives.
            if (query.firstPageOnly) {
                od_strony = 1;
                do_strony = 1;
            }
            const int first = od_strony >= 1 ? od_strony : 1;
            const int last = od_strony >= 1 ? do_strony : 0;
            if (env.printOut)
                env.printOut(layout, copies, sortuj, first, last);
            else
                layout.PrintOut(false, copies, sortuj, first, last);
            reportHandlerFailure(layout, env.errorShow);
        } else if (action == u"Podglad") {
            progress(dialog, 0);
            rapView view(&dialog);
            view.setReportSource(&layout);
            view.oknoParent = &dialog;
            view.showReport();
            busy.restore();
            if (env.showPreview)
                env.showPreview(view);
            else
                view.exec();
            // The report stays, without what only its reading held: the rest of its rows' order,
            // the rows read, the pages half laid out; and the memory they took goes back.
            if (dialog.objReport)
                dialog.objReport->rest();
            report::giveMemoryBack();
        } else if (action == u"Export") {
            progress(dialog, 0);
            layout.ExportOptions().DestinationType = 1;
            layout.DisplayProgressDialog = false;
            RepSetExportOptions(env.report ? env.report->exportSettings : ExportSettings{}, layout);
            layout.Export(false);
            reportHandlerFailure(layout, env.errorShow);
        }
        if (action != u"Podglad") {
            layout.rest();
            report::giveMemoryBack();
        }
        return true;
    } catch (const MarkedRowsGone &gone) {
        progress(dialog, 0);
        dialog.objReport.reset();
        tellMarkedRowsGone(env, *query.marked, gone.missing(), action);
        return false;
    } catch (const std::exception &) {
        progress(dialog, 0);
        // The report goes before the failure is shown, with whatever it still holds.
        dialog.objReport.reset();
        if (env.errorShow)
            env.errorShow(QStringLiteral("RepPrint:") + action);
        return false;
    }
}

core::MailServices mailServices(const PrintEnvironment &env)
{
    return {*env.dialogs, env.desktop ? *env.desktop : mail::desktop()};
}

void PrintPipeline::Export(rapPrint &dialog)
{
    const PrintEnvironment &env = dialog.environment();
    rapExport window(dialog);
    // Nothing names a contractor whose address to preset: the addressee starts empty.
    window.ExpUstawEmail(QString(), 0);
    // A failed export brings the dialog back with its choices.
    do {
        window.clearComeBack();
        if (env.showModal)
            env.showModal(window);
        else
            window.exec();
    } while (window.comesBack());
}

void PrintPipeline::WyslijPDF(rapPrint &dialog)
{
    const PrintEnvironment &env = dialog.environment();
    try {
        const QString fileName =
            dialog.toolRap[0]->isChecked() ? QStringLiteral("Dokument.pdf") : QStringLiteral("Raport.pdf");
        // The working folder when it is the user's alone, else a folder of the program's that only
        // the user may enter; the file keeps its name either way.
        db::OwnFolder folder = db::OwnFolder::preferring(env.workingFolder ? env.workingFolder() : QString(),
                                                         QDir(core::cacheFolder()).filePath(QStringLiteral("poczta")));
        // The file of the name before, or whatever else holds it, goes; the export makes it new.
        if (!folder.isOpen() || !folder.remove(fileName)) {
            const QString refusal = folder.isOpen()
                                        ? QStringLiteral("Nie można zastąpić pliku %1.").arg(folder.filePath(fileName))
                                        : folder.refusal();
            message(env, refusal, QString(), ui::Icon::Warning);
            return;
        }
        const QString path = folder.filePath(fileName);
        ui::BusyCursor busy;
        if (env.report == nullptr)
            throw std::runtime_error("no export settings");
        setPdfExport(env.report->exportSettings, path);
        if (!RepPrint(dialog, QStringLiteral("Export"), dialog.selectedTemplate()))
            return;
        // The file stays where it was written; the next send writes it again.
        RepMailFile(mailServices(env), env.mailRoute ? env.mailRoute() : QString(), QString(), fileName, path);
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("WyslijPDF"));
    }
}

}  // namespace kv::reports
