#pragma once

// What the next report export writes: the format, the file and the options of each format
// family. One record lives for the whole run of the program; each export fills the fields of its
// own format and leaves the others as the previous export left them.

#include <QString>

#include <optional>

namespace kv::report {
class Report;
}

namespace kv::reports {

struct ExportSettings {
    QString CharFieldDelimiter;
    QString CharStringDelimiter;
    // The record formats (CSV, TSV, character-separated text, TTX, DIF) begin with the column
    // headings.
    bool CharHasColumnHeadings = false;
    int DestinationType = 0;  // 1 a disk file
    QString DiskFileName;
    qint32 ExcelConstantColumnWidth = 0;
    bool ExcelTabHasColumnHeadings = false;
    bool ExcelUseConstantColumnWidth = false;
    bool ExcelUseTabularFormat = false;
    bool ExcelUseWorksheetFunctions = false;
    int FormatType = 0;
    bool HTMLEnableSeparatedPages = false;
    QString HTMLFileName;
    bool HTMLHasPageNavigator = false;
    bool PDFExportAllPages = false;
    qint32 PDFFirstPageNumber = 0;
    qint32 PDFLastPageNumber = 0;
    bool RTFExportAllPages = false;
    qint32 RTFFirstPageNumber = 0;
    qint32 RTFLastPageNumber = 0;
    // The record formats write dates and numbers as the report prints them; otherwise dates as
    // 'YYYY-MM-DD' and numbers plainly, with a decimal point.
    bool UseReportDateFormat = false;
    bool UseReportNumberFormat = false;
};

// What the format parameters window holds, as it starts.
struct ExportParameters {
    // "Strony"
    bool allPages = true;
    int firstPage = 1;
    int lastPage = 1;
    // "Format"
    QString separator = QStringLiteral(",");
    // The separator the window showed for the format it was opened for: while the box holds it,
    // none was typed and each format writes its own (a tab for TSV, a comma for the others).
    QString shownSeparator = QStringLiteral(",");
    QString delimiter = QStringLiteral("\"");
    bool formatNumbers = false;
    bool formatDates = false;
    bool textHeadings = false;
    // "Excel"
    bool columnHeadings = false;
    bool worksheetFunctions = false;
    bool constantWidth = false;
    double columnWidth = 10;
    bool tabularRows = true;
    // "HTML"
    bool htmlPages = false;
    bool htmlNavigator = false;
};

// Fills the record for the format `code` from the parameters window when it is loaded, from the
// fixed defaults otherwise. `filePath` is the export file (the HTML formats name it again).
void ExpUstawOpcje(ExportSettings &settings, int code, const std::optional<ExportParameters> &window,
                   const QString &filePath);

// The field separator a record format writes when none is typed: a tab for TSV (code 6), a
// comma for the others.
QString ownSeparator(int code);

// A PDF of every page into `path`, as the mailing of a report writes it.
void setPdfExport(ExportSettings &settings, const QString &path);

// Copies the record into the report's export options; the HTML options only for the HTML
// formats, the page splitting not for DHTML.
void RepSetExportOptions(const ExportSettings &settings, report::Report &report);

}  // namespace kv::reports
