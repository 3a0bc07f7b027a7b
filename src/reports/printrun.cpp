#include "reports/printrun.h"

#include "core/basedb.h"
#include "core/programinfo.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/reportview/reportviewer.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/paramsql.h"
#include "reports/rapprint.h"
#include "reports/reportstyle.h"
#include "shell/numbering.h"
#include "shell/reportservice.h"
#include "shell/workingstate.h"

#include <QDate>
#include <QDialog>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace kv::reports {

using reportview::ReportViewer;

namespace {

// The order of an own statement: code 2 (the number) sorts by year, month and the number's value.
QString ownOrder(const QString &paramOrder, const QString &table)
{
    const QString ascending =
        QStringLiteral("ORDER BY %1.rok, %1.miesiac, val(%1.numer)").arg(table);
    if (paramOrder.isEmpty() || paramOrder == u"ORDER BY 2 ASC" || paramOrder == u"ORDER BY 2")
        return ascending;
    if (paramOrder == u"ORDER BY 2 DESC")
        return QStringLiteral("ORDER BY %1.rok DESC, %1.miesiac DESC, val(%1.numer) DESC").arg(table);
    return paramOrder;
}

std::optional<QString> documentKey(db::Database &database, const ReportParam &p)
{
    const shell::RegisterKind kind = p.DocTable == u"zadok" ? shell::RegisterKind::Purchase : shell::RegisterKind::Correspondence;
    QString key;
    if (!shell::KluczDokumentu(database, kind, qint32(p.Register.toLongLong()), p.Value.toString(), key))
        return std::nullopt;
    return key;
}

void message(const PrintEnvironment &env, const QString &text, const QString &title = QString())
{
    if (env.dialogs)
        env.dialogs->message(text, title, ui::Buttons::Ok, ui::Icon::Critical);
}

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
    ParamSql params;
    if (RepHasParams(dialog.params)) {
        params = RepParamsToSql(dialog.params, [&env](const ReportParam &p) { return documentKey(*env.database, p); });
        q.parameterFailed = params.failed;
    }
    if (t == u"rapRPTER1" || t == u"rapRPTER2") {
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
        const bool byContractor = t.startsWith(u"rapZAKON");
        // Today counts the days past the payment date.
        q.values = {(env.today ? env.today() : QDate::currentDate()).toString(Qt::ISODate)};
        const QString toPay = QStringLiteral("(IFNULL(zadok.WartBrutto, 0) - IFNULL(zadok.Zaplacono, 0))");
        QString sql;
        if (!byContractor) {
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
                sql += QStringLiteral(" AND IFNULL(zadok.WartBrutto, 0) <= IFNULL(zadok.Zaplacono, 0) ");
                q.filterText += QStringLiteral(";Płatność=Zapłacone");
            }
        }
        QString order = params.order;
        if (byContractor) {
            // Code 3 stands for the number here, as code 2 does in the other reports.
            if (order == u"ORDER BY 3 ASC" || order == u"ORDER BY 3")
                order = QStringLiteral("ORDER BY 2 ASC");
            else if (order == u"ORDER BY 3 DESC")
                order = QStringLiteral("ORDER BY 2 DESC");
        }
        q.sql = sql + ownOrder(order, QStringLiteral("zadok"));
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
        q.sql = QStringLiteral("SELECT rejestr, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd FROM rptmp WHERE 1 = 1 ORDER BY lp");
        if (!CalendarGridToTab(env))
            q.sql.clear();
    }
    return q;
}

bool PrintPipeline::RepPrint(rapPrint &dialog, const QString &action, const QString &templateName)
{
    const PrintEnvironment &env = dialog.environment();
    try {
        ui::BusyCursor busy;
        ReportQuery query = RepBuildSql(dialog, templateName);
        if (query.parameterFailed) {
            // A parameter that cannot be a condition stops the run rather than printing everything.
            message(env, query.filterText.isEmpty() ? QStringLiteral("błąd parametru") : query.filterText);
            return false;
        }
        if (query.sql.isEmpty()) {
            message(env, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: ") + templateName);
            return false;
        }
        db::Recordset rows = env.database->openRecordset(query.sql, query.values);
        if (rows.eof()) {
            message(env, QStringLiteral("Brak danych  - nie można utworzyć raportu."), QStringLiteral("Błąd tworzenia raportu"));
            return false;
        }
        const ReportParams &params = dialog.params;
        std::unique_ptr<ReportLayout> layout =
            RepCreateDesigner(templateName, {env.database, [&params](int position) { return params.value(position); }});
        if (!layout) {
            message(env, QStringLiteral("Szablon raportu nie został załadowany. Operacja wydruku zostanie przerwana."));
            return false;
        }
        layout->SetDataSource(rows);
        ReportStyle fallback;
        ReportStyle &style = env.report ? env.report->style : fallback;
        if (style.Standard.isEmpty())
            RepStyleRead(*env.database, style);
        StyleContext styleContext;
        styleContext.printer = env.report ? env.report->printer : QString();
        styleContext.programLine = QStringLiteral("Welkar ") + core::programTitle();
        styleContext.logoPath = env.logoPath;
        styleContext.errorShow = env.errorShow;
        RepSetStyle(*layout, style, query.headerLines, query.filterText, dialog.selectedColumns(), dialog.selectedPaper(),
                    core::BaseParRead(*env.database, templateName, QString()), false, styleContext);
        FinishContext finish;
        finish.params = &dialog.params;
        finish.parRap1 = dialog.parRap(1);
        finish.parRap2 = dialog.parRap(2);
        finish.parRap6 = dialog.parRap(6);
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
        RepFinishReport(finish, *layout, templateName, action);
        if (action == u"Drukuj") {
            layout->PrintOut(false, dialog.copies(), true, 1, 0);
        } else if (action == u"Podglad") {
            // The preview returns when its window is closed.
            QDialog view(&dialog, Qt::Window);
            view.setWindowTitle(QStringLiteral("Podgląd wydruku"));
            auto *viewer = new reportview::ReportViewer(&view);
            viewer->setReportSource(layout.get());
            viewer->Zoom(ReportViewer::PageWidth);
            if (!viewer->ViewReport())
                throw std::runtime_error("preview");
            auto *box = new QVBoxLayout(&view);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(viewer);
            view.resize(900, 700);
            if (env.showPreview)
                env.showPreview(view);
            else
                view.exec();
        }
        return true;
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("RepPrint:") + action);
        return false;
    }
}

void PrintPipeline::Export(rapPrint &) { shell::ReportNotAvailable(); }

void PrintPipeline::WyslijPDF(rapPrint &) { shell::ReportNotAvailable(); }

}  // namespace kv::reports
