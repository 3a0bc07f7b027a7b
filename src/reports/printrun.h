#pragma once

// The print run behind the print dialog's buttons: the template's statement from the chosen
// parameters, the layout bound to its rows, styled and finished, then printed or previewed.

#include "reports/printenvironment.h"

#include <QString>

namespace kv::reports {

class rapPrint;

// The statement of a template with its bound values, the header lines and the filter text;
// an empty statement for a template this run cannot build.
struct ReportQuery {
    QString sql;
    db::Params values;
    QStringList headerLines;
    QString filterText;
    bool parameterFailed = false;
};
ReportQuery RepBuildSql(rapPrint &dialog, const QString &templateName);

// The steps of a run: query, data check, layout, style, finishing, output; the print dialog's
// progress bar shows where it is. A failing run reports itself and drops the report it built.
class PrintPipeline : public PrintRun {
public:
    // "Zapisz, wyślij raport" over the print dialog.
    void Export(rapPrint &dialog) override;
    // The chosen template as a PDF in the working folder ("Dokument.pdf" for a document
    // template, "Raport.pdf" otherwise), handed to the mail program.
    void WyslijPDF(rapPrint &dialog) override;

protected:
    bool run(rapPrint &dialog, const QString &action, const QString &szablon, bool bezlogo, int liczba_kopii,
             bool sortuj, int od_strony, int do_strony) override;
};

}  // namespace kv::reports
