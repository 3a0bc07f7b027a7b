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

class PrintPipeline : public PrintRun {
public:
    bool RepPrint(rapPrint &dialog, const QString &action, const QString &templateName) override;
    void Export(rapPrint &dialog) override;
    void WyslijPDF(rapPrint &dialog) override;
};

}  // namespace kv::reports
