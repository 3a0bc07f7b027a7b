/*
 * Turns the template chosen in the print dialog into a finished report and sends it to a printer,
 * a preview or an export. RepBuildSql supplies the statement with its bound values, and
 * PrintPipeline::run opens the rows, creates the layout, binds, styles and finishes it, then acts
 * on the requested action. The layout is held by the dialog, so it outlives the run that built it.
 * Style and export settings sit in env.report and are shared between runs, which is why WyslijPDF
 * stores its settings there before it starts an export. Export only shows the export window, again
 * and again while an export fails.
 */
#include "reports/printrun.h"

#include "core/basedb.h"
#include "core/programinfo.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/mail/desktopmail.h"
#include "platform/reportview/reportviewer.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/paramsql.h"
#include "reports/rapexport.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "reports/reportmail.h"
#include "reports/reportstyle.h"
#include "shell/numbering.h"
#include "shell/reportservice.h"
#include "shell/workingstate.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QProgressBar>
#include <QToolButton>

#include <exception>
#include <stdexcept>

namespace kv::reports {


namespace {

// The order of an own statement: code 2 (the number) sorts by year, month and the number's value.
QString ownOrder(const QString &paramOrder, const QString &table)
{
    // val() sorts the number by its value, so 9 comes before 10; as text it would come after.
    const QString ascending =
        QStringLiteral("ORDER BY %1.rok, %1.miesiac, val(%1.numer)").arg(table);
    // No order at all sorts the same way as an ascending code 2. The text is compared whole, so a
    // code 2 combined with anything else passes through unchanged.
    if (paramOrder.isEmpty() || paramOrder == u"ORDER BY 2 ASC" || paramOrder == u"ORDER BY 2")
        return ascending;
    if (paramOrder == u"ORDER BY 2 DESC")
        return QStringLiteral("ORDER BY %1.rok DESC, %1.miesiac DESC, val(%1.numer) DESC").arg(table);
    // Other codes stay positions in the SELECT list: "ORDER BY 3" over kvupo sorts by its third
    // column, Data. Moving a column in those statements therefore changes what an order code sorts
    // by.
    return paramOrder;
}

// Finds the key of the document a parameter points to; a failed lookup gives nullopt instead of an
// empty key, so the two can be told apart.
std::optional<QString> documentKey(db::Database &database, const ReportParam &p)
{
    // Every table name other than zadok is looked up as correspondence.
    const shell::RegisterKind kind = p.DocTable == u"zadok" ? shell::RegisterKind::Purchase : shell::RegisterKind::Correspondence;
    QString key;
    // A register that holds no number converts to 0 and is looked up as such.
    if (!shell::KluczDokumentu(database, kind, qint32(p.Register.toLongLong()), p.Value.toString(), key))
        return std::nullopt;
    return key;
}

// Without a dialog service the text is dropped; callers signal the failure through their return
// value as well.
void message(const PrintEnvironment &env, const QString &text, const QString &title = QString(),
             ui::Icon icon = ui::Icon::Critical)
{
    if (env.dialogs)
        env.dialogs->message(text, title, ui::Buttons::Ok, icon);
}

// Names are compared whole, not by prefix: "rapRPZAK1" must not take in "rapRPZAK12", which is not
// listed and so gets no statement. A new purchase template has to be added here.
bool purchaseReport(const QString &t)
{
    for (const char *name : {"rapRPZAK1", "rapRPZAK2", "rapRPZAK3", "rapRPZAK4", "rapRPZAK7", "rapRPZAK8", "rapRPZAK9",
                             "rapRPZAK10", "rapRPZAK11", "rapRPZAK13", "rapRPZAK14", "rapRPZAK15"}) {
        if (t == QLatin1String(name))
            return true;
    }
    return false;
}

}  // namespace

// Each branch joins conditions into the text as SQL with placeholders and keeps their values apart
// in q.values, which must follow the order of the placeholders. A template that no branch knows,
// or a missing database, leaves q.sql empty, and run() takes that as "cannot build".
ReportQuery RepBuildSql(rapPrint &dialog, const QString &t)
{
    const PrintEnvironment &env = dialog.environment();
    ReportQuery q;
    if (env.database == nullptr)
        return q;
    q.headerLines = RepHeaderRead(*env.database);
    // The contractor's name is a prefix: what was typed, then anything.
    if (t.startsWith(u"rapRPUPO") && dialog.params.count() >= 5 && !dialog.params.at(5).ValueText.isEmpty())
        dialog.params.at(5).Value = QString(dialog.params.at(5).ValueText + u'*');
    // Stays empty when the dialog has no parameters; the branches then add no condition and
    // ownOrder falls back to the ascending number.
    ParamSql params;
    if (RepHasParams(dialog.params)) {
        params = RepParamsToSql(dialog.params, [&env](const ReportParam &p) { return documentKey(*env.database, p); });
        // The statement is still built after a failure. run() looks at this flag first and shows
        // filterText, set from the description below, as the error message.
        q.parameterFailed = params.failed;
    }
    if (t == u"rapRPTER1" || t == u"rapRPTER2") {
        // "WHERE 1 = 1" lets every condition be appended with AND, whether or not there is one
        // before it.
        QString sql = QStringLiteral(
            "SELECT kvter.Indrte, kvter.Numer, swstt.Nazwa, kvter.Data, kvter.Data AS Dzien, kvter.Godz, kvter.CzasTrw, "
            "kvter.Tresc, kvter.Indoso, kvter.Uwagi, kvter.Wskzam FROM kvter INNER JOIN swstt ON kvter.Indstt = swstt.Indstt "
            "WHERE 1 = 1 ");
        if (!params.conditions.isEmpty())
            sql += QStringLiteral(" AND ") + params.conditions + u' ';
        q.sql = sql + ownOrder(params.order, QStringLiteral("kvter"));
        q.values = params.values;
        q.filterText = params.description;
    } else if (purchaseReport(t) || t.startsWith(u"rapZAKON")) {
        // The two statements differ in their placeholders: the purchase reports have one for
        // today's date ahead of the conditions, the rapZAKON ones have none.
        const bool byContractor = t.startsWith(u"rapZAKON");
        // Today counts the days past the payment date.
        q.values = {(env.today ? env.today() : QDate::currentDate()).toString(Qt::ISODate)};
        // A missing amount counts as 0: gross 100 with nothing recorded as paid leaves 100 to pay.
        // The expression is pasted in as text, so the column and the payment filter below use the
        // same sum.
        const QString toPay = QStringLiteral("(IFNULL(zadok.WartBrutto, 0) - IFNULL(zadok.Zaplacono, 0))");
        QString sql;
        if (!byContractor) {
            // Poter counts days from the payment date to today: due on the 10th, seen on the 15th,
            // it is 5, and a date still ahead gives a negative number. With nothing left to pay
            // the CASE has no ELSE and yields NULL. Both %1 are filled by the single arg() call.
            sql = QStringLiteral(
                      "SELECT zadok.Indrza, zadok.Numer, zadok.Data, zadok.Ksiega, zadok.RejVAT, "
                      "CASE WHEN zadok.RejVAT <> 0 THEN zadok.MiesVAT || '.' || zadok.RokVAT ELSE '' END AS okresVAT, "
                      "zadok.Indwks, zadok.Indwks2, zadok.Inddok, zadok.Numdok, zadok.Datawyst, zadok.Datasprz, "
                      "CASE WHEN zadok.Wymwyj <> 0 THEN '(?) ' ELSE '' END || CASE WHEN zadok.Zalacznik > 0 THEN '(&) ' "
                      "ELSE '' END || IFNULL(zadok.Dotyczy, '') AS Dotyczy, zadok.WartNetto, zadok.WartVAT, zadok.WartBrutto, "
                      "zadok.Indwal, zadok.Indkon, swkon.Symbol, zadok.Nazkon, zadok.Zaplacono, %1 AS DoZaplaty, zadok.TerPlat, "
                      "CASE WHEN %1 > 0 THEN CAST(julianday(?) - julianday(zadok.TerPlat) AS INTEGER) END AS Poter, "
                      "swfpl.Nazwa, zadok.Datazaplaty, swkom.Nazwa, zadok.ZatwMer, zadok.ZatwZap, zadok.Uwagi, "
                      "zadok.Miesiac, zadok.Rok, zadok.Indoso, CASE WHEN zadok.Wskzam <> 0 THEN 1 ELSE 0 END "
                      "FROM zadok INNER JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = "
                      "swfpl.Indfpl LEFT JOIN swkom ON swkom.Indkom = zadok.Indkom WHERE 1 = 1 ")
                      .arg(toPay);
        } else {
            // This statement has no placeholder for today, so the date set above must go, or each
            // condition would get the value meant for the one before it.
            q.values.clear();
            sql = QStringLiteral(
                      "SELECT zadok.Indrza, zadok.Numer, zadok.Data, zadok.Ksiega, zadok.RejVAT, "
                      "zadok.MiesVAT || '.' || zadok.RokVAT AS okresVAT, zadok.Indwks, zadok.Inddok, zadok.Numdok, "
                      "zadok.Datawyst, zadok.Datasprz, zadok.Dotyczy, zadok.WartNetto, zadok.WartVAT, zadok.WartBrutto, "
                      "zadok.Indkon, swkon.Symbol, zadok.Nazkon, zadok.Zaplacono, %1 AS DoZaplaty, zadok.TerPlat, "
                      "swfpl.Nazwa, zadok.Datazaplaty, zadok.ZatwMer, zadok.ZatwZap, zadok.Uwagi, zadok.Miesiac, zadok.Rok, "
                      "zadok.Indoso, CASE WHEN zadok.Wskzam <> 0 THEN 1 ELSE 0 END, zadok.Indwal "
                      "FROM zadok INNER JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = "
                      "swfpl.Indfpl WHERE 1 = 1 ")
                      .arg(toPay);
        }
        if (!params.conditions.isEmpty())
            sql += QStringLiteral(" AND ") + params.conditions + u' ';
        q.filterText = params.description;
        if (byContractor) {
            // "Płatność": unpaid or paid documents.
            const QString payment = dialog.params.value(5).isNull() ? QString() : dialog.params.value(5).toString();
            if (payment == u"0") {
                sql += QStringLiteral(" AND ") + toPay + QStringLiteral(" > 0 ");
                q.filterText += QStringLiteral(";Płatność=Niezapłacone");
            } else if (payment == u"1") {
                // The exact opposite of the unpaid condition, so each document falls in one group
                // only; gross 100 with 120 paid counts as paid.
                sql += QStringLiteral(" AND IFNULL(zadok.WartBrutto, 0) <= IFNULL(zadok.Zaplacono, 0) ");
                q.filterText += QStringLiteral(";Płatność=Zapłacone");
            }
        }
        // The codes are translated before ownOrder sees them: "ORDER BY 3 DESC" becomes "ORDER BY
        // 2 DESC" and ends as year, month and number, all descending.
        QString order = params.order;
        if (byContractor) {
            // Code 3 stands for the number here, as code 2 does in the other reports.
            if (order == u"ORDER BY 3 ASC" || order == u"ORDER BY 3")
                order = QStringLiteral("ORDER BY 2 ASC");
            else if (order == u"ORDER BY 3 DESC")
                order = QStringLiteral("ORDER BY 2 DESC");
        }
        q.sql = sql + ownOrder(order, QStringLiteral("zadok"));
        // Appended, not assigned: today's placeholder stands in the SELECT list, ahead of those in
        // WHERE, so its value has to stay first.
        q.values += params.values;
    } else if (t == u"rapRPUPO1" || t == u"rapRPUPO2" || t == u"rapRPUPO3") {
        // The twenty columns of the other-documents layouts, in their order.
        QString sql = QStringLiteral(
            "SELECT kvupo.Indrup, kvupo.Numer, kvupo.Data, kvupo.Indszu, swszu.Nazwa, kvupo.Numdok, kvupo.Datawaz, "
            "kvupo.Dotyczy, kvupo.Indkon, kvupo.Osokon, kvupo.Nazkon, kvupo.Adrkon, kvupo.Indkom, swkom.Nazwa, "
            "kvupo.ZatwMer, kvupo.ZatwZap, kvupo.Uwagi, kvupo.Indoso, kvupo.wskzam, kvupo.Edycja "
            "FROM kvupo INNER JOIN swszu ON kvupo.Indszu = swszu.Indszu LEFT JOIN swkom ON kvupo.Indkom = swkom.Indkom "
            "WHERE 1 = 1 ");
        if (!params.conditions.isEmpty())
            sql += QStringLiteral(" AND ") + params.conditions + u' ';
        q.sql = sql + ownOrder(params.order, QStringLiteral("kvupo"));
        q.values = params.values;
        q.filterText = params.description;
    } else if (t == u"rapPRTED1" || t == u"rapPRTER1") {
        // Reads the rptmp table rather than the registers; lp keeps the rows in their order.
        q.sql = QStringLiteral("SELECT rejestr, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd FROM rptmp WHERE 1 = 1 ORDER BY lp");
        // If the grid could not be copied, clearing the statement makes run() stop instead of
        // printing whatever rptmp holds.
        if (!CalendarGridToTab(env))
            q.sql.clear();
    }
    return q;
}

namespace {

void progress(rapPrint &dialog, int value)
{
    if (dialog.barDruk)
        dialog.barDruk->setValue(value);
}

}  // namespace

// Returns true once the output step has come back, and false for every early stop and for any
// standard exception. An action other than the three handled below still builds the report, leaves
// it in the dialog and returns true.
bool PrintPipeline::run(rapPrint &dialog, const QString &action, const QString &templateName, bool bezlogo,
                        int liczba_kopii, bool sortuj, int od_strony, int do_strony)
{
    const PrintEnvironment &env = dialog.environment();
    try {
        ui::BusyCursor busy;
        progress(dialog, 1);
        ReportStyle fallback;
        // With env.report the style is filled in there and kept; without it a local one serves
        // this run alone.
        ReportStyle &style = env.report ? env.report->style : fallback;
        // An empty Standard counts as not read yet, so the database is asked once and later runs
        // reuse the kept style.
        if (style.Standard.isEmpty())
            RepStyleRead(*env.database, style);
        progress(dialog, 5);
        ReportQuery query = RepBuildSql(dialog, templateName);
        if (query.parameterFailed) {
            // A parameter that cannot be a condition stops the run rather than printing everything.
            progress(dialog, 0);
            message(env, query.filterText.isEmpty() ? QStringLiteral("błąd parametru") : query.filterText);
            return false;
        }
        // Covers unknown templates as well as a calendar grid that could not be copied.
        if (query.sql.isEmpty()) {
            progress(dialog, 0);
            message(env, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: ") + templateName, QString(),
                    ui::Icon::Information);
            return false;
        }
        progress(dialog, 10);
        db::Recordset rows = env.database->openRecordset(query.sql, query.values);
        if (rows.eof()) {
            // The report of an earlier run stays for its preview.
            progress(dialog, 0);
            message(env, QStringLiteral("Brak danych  - nie można utworzyć raportu."), QStringLiteral("Błąd tworzenia raportu"),
                    ui::Icon::Information);
            return false;
        }
        progress(dialog, 20);
        const QVariant identifier = core::BaseParRead(*env.database, templateName, QString());
        progress(dialog, 30);
        // The earlier report is given up only now, after the query and the data check have passed;
        // from here on a failure leaves the dialog without a report.
        dialog.objReport.reset();
        const ReportParams &params = dialog.params;
        // The callback reads dialog.params by reference, so it sees the current values and must
        // not be used after the dialog is gone.
        dialog.objReport =
            RepCreateDesigner(templateName, {env.database, [&params](int position) { return params.value(position); }});
        if (!dialog.objReport) {
            message(env, QStringLiteral("Szablon raportu nie został załadowany. Operacja wydruku zostanie przerwana."),
                    QString(), ui::Icon::Warning);
            return false;
        }
        ReportLayout &layout = *dialog.objReport;
        progress(dialog, 50);
        layout.SetDataSource(rows);
        progress(dialog, 55);
        progress(dialog, 60);
        StyleContext styleContext;
        styleContext.printer = env.report ? env.report->printer : QString();
        styleContext.programLine = QStringLiteral("Welkar ") + core::programTitle();
        styleContext.logoPath = env.logoPath;
        styleContext.errorShow = env.errorShow;
        RepSetStyle(layout, style, query.headerLines, query.filterText, dialog.selectedColumns(), dialog.selectedPaper(),
                    identifier, bezlogo, styleContext);
        progress(dialog, 80);
        FinishContext finish;
        finish.params = &dialog.params;
        finish.parRap1 = dialog.parRap(1);
        finish.parRap2 = dialog.parRap(2);
        finish.parRap6 = dialog.parRap(6);
        // Without a working state the register names keep their defaults.
        if (env.state) {
            finish.korNazwa = env.state->KorRejestr.nazwa;
            finish.korRodzaj = env.state->KorRejestr.rodzaj;
            finish.zakNazwa = env.state->ZakRejestr.nazwa;
            finish.upoNazwa = env.state->UpoRejestr.nazwa;
            finish.terNazwa = env.state->TerRejestr.nazwa;
        }
        finish.database = env.database;
        finish.dataFolder = core::programFolder();
        finish.message = [&env](const QString &text) {
            if (env.dialogs)
                env.dialogs->message(text, QString(), ui::Buttons::OkCancel, ui::Icon::Information);
        };
        RepFinishReport(finish, layout, templateName, action);
        progress(dialog, 100);
        if (action == u"Drukuj") {
            progress(dialog, 0);
            layout.DisplayProgressDialog = false;
            // A count below 1 means the caller gave none: 0 takes the number set in the dialog, 3
            // stays 3.
            const int copies = liczba_kopii >= 1 ? liczba_kopii : dialog.copies();
            // A document form prints its first page only.
            if (templateName.contains(u"rapKVDOK")) {
                od_strony = 1;
                do_strony = 1;
            }
            // The end page counts only along with a start page: 3 and 5 pass unchanged, while 0
            // and 5 become 1 and 0.
            const int first = od_strony >= 1 ? od_strony : 1;
            const int last = od_strony >= 1 ? do_strony : 0;
            if (env.printOut)
                env.printOut(layout, copies, sortuj, first, last);
            else
                layout.PrintOut(false, copies, sortuj, first, last);
        } else if (action == u"Podglad") {
            progress(dialog, 0);
            rapView view(&dialog);
            view.setReportSource(&layout);
            view.oknoParent = &dialog;
            view.showReport();
            // The preview waits for the user; without this the busy cursor would stay until the
            // window is closed, as the object lives to the end of the try block.
            busy.restore();
            if (env.showPreview)
                env.showPreview(view);
            else
                view.exec();
        } else if (action == u"Export") {
            progress(dialog, 0);
            layout.ExportOptions().DestinationType = 1;
            layout.DisplayProgressDialog = false;
            // The target file and format come from env.report, where WyslijPDF or the export
            // window put them before starting the run.
            RepSetExportOptions(env.report ? env.report->exportSettings : ExportSettings{}, layout);
            layout.Export(false);
        }
        return true;
    } catch (const std::exception &) {
        progress(dialog, 0);
        if (env.errorShow)
            env.errorShow(QStringLiteral("RepPrint:") + action);
        // The layout may be half finished at this point, so it is dropped rather than left for a
        // later preview.
        dialog.objReport.reset();
        return false;
    }
}

// Uses the environment's own services where it has them and the program-wide ones otherwise, so a
// caller need not check for null.
core::MailServices mailServices(const PrintEnvironment &env)
{
    return {env.dialogs ? *env.dialogs : ui::dialogs(), env.desktop ? *env.desktop : mail::desktop()};
}

void PrintPipeline::Export(rapPrint &dialog)
{
    const PrintEnvironment &env = dialog.environment();
    // One window object serves all passes of the loop, so the format, path and addressee survive a
    // failed export.
    rapExport window(dialog);
    // Nothing names a contractor whose address to preset: the addressee starts empty.
    window.ExpUstawEmail(QString(), 0);
    // A failed export brings the dialog back with its choices.
    do {
        // Cleared before each showing, so the loop repeats only when the export of this very pass
        // fails. Closing the window by OK or Cancel clears it too.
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
        // The first tool button decides between the document and the report name.
        const QString fileName =
            dialog.toolRap[0]->isChecked() ? QStringLiteral("Dokument.pdf") : QStringLiteral("Raport.pdf");
        const QString folder = env.workingFolder ? env.workingFolder() : QDir::tempPath();
        const QString path = QDir(folder).filePath(fileName);
        ui::BusyCursor busy;
        // Ends in the handler below, so the missing settings are reported before any report is
        // built.
        if (env.report == nullptr)
            throw std::runtime_error("no export settings");
        // Must come before RepPrint, because the Export action reads its path and format from
        // these settings.
        setPdfExport(env.report->exportSettings, path);
        // A failed run has already shown its own message, so nothing is added here and nothing is
        // mailed.
        if (!RepPrint(dialog, QStringLiteral("Export"), dialog.selectedTemplate()))
            return;
        // The file stays in the working folder; the next send writes it again.
        RepMailFile(mailServices(env), env.mailRoute ? env.mailRoute() : QString(), QString(), fileName, path);
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("WyslijPDF"));
    }
}

}  // namespace kv::reports
