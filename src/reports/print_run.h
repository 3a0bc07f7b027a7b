#pragma once

// The print run behind the print dialog's buttons: the template's statement from the chosen
// parameters, the layout bound to its rows, styled and finished, then printed or previewed.

#include "reports/print_environment.h"
#include "reports/report_sql.h"

#include <QString>

namespace kv::reports {

class rapPrint;

// The statement of the template chosen in the dialog, from its parameters, its opener's ParRap
// values and the open list window it was printed from; the calendar's grid copied for its
// printouts.
ReportQuery RepBuildSql(rapPrint &dialog, const QString &templateName);

// The steps of a run: query, data check, layout, style, finishing, output; the print dialog's
// progress bar shows where it is. A failing run reports itself and drops the report it built.
class PrintPipeline : public PrintRun {
public:
    // "Zapisz, wyślij raport" over the print dialog.
    void Export(rapPrint &dialog) override;
    // The chosen template as a PDF in the working folder ("Dokument.pdf" for a document
    // template, "Raport.pdf" otherwise), handed to the mail program. Without a working folder,
    // or with one others may write into, the file goes into a folder of the user's own.
    void WyslijPDF(rapPrint &dialog) override;

protected:
    bool run(rapPrint &dialog, const QString &action, const QString &szablon, bool bezlogo, int liczba_kopii,
             bool sortuj, int od_strony, int do_strony) override;
};

}  // namespace kv::reports
