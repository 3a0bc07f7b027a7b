/*
 * Turns a format code and the choices of the parameters window into an export record, then copies
 * that record into a report. ExpUstawOpcje or setPdfExport has to fill the record before
 * RepSetExportOptions hands it over. ExpUstawOpcje sets neither DestinationType nor DiskFileName,
 * so those two must come from its caller, while setPdfExport sets them itself. Options that a
 * format does not set keep their earlier values in the record.
 */
#include "reports/export_settings.h"

#include "platform/report/report.h"

#include <cmath>

namespace kv::reports {

namespace {

// These codes must match the HTML case of ExpUstawOpcje: a code listed only there would have its
// options filled in but not copied to the report.
bool isHtml(int code) { return code == 24 || code == 25 || code == 32; }

// The field separator of a record format: the one typed in the window, else the format's own.
QString fieldSeparator(int code, const std::optional<ExportParameters> &window)
{
    // With "," shown and still in the box, code 6 gets a tab; with ";" typed it gets ";". An
    // emptied box also falls back to the format's own separator.
    if (window && !window->separator.isEmpty() && window->separator != window->shownSeparator)
        return window->separator;
    return ownSeparator(code);
}

}  // namespace

void ExpUstawOpcje(ExportSettings &s, int code, const std::optional<ExportParameters> &window, const QString &filePath)
{
    // Supplies the string delimiter when the window is not loaded, so that value is kept in one
    // place, the ExportParameters initialisers.
    const ExportParameters defaults;
    s.FormatType = code;
    switch (code) {
    case 2:
    case 5:
    case 6:
        s.CharFieldDelimiter = fieldSeparator(code, window);
        s.CharStringDelimiter = window ? window->delimiter : defaults.delimiter;
        s.UseReportDateFormat = window && window->formatDates;
        s.UseReportNumberFormat = window && window->formatNumbers;
        s.CharHasColumnHeadings = window && window->textHeadings;
        break;
    // Leaves the date and number flags alone, so they keep whatever the record held.
    case 7:
        s.CharFieldDelimiter = fieldSeparator(code, window);
        s.CharStringDelimiter = window ? window->delimiter : defaults.delimiter;
        s.CharHasColumnHeadings = window && window->textHeadings;
        break;
    case 9:
        s.CharHasColumnHeadings = window && window->textHeadings;
        break;
    case 22:
    case 28:
    case 30:
        if (window) {
            // A width of 0 or less keeps the width of the previous export.
            if (window->columnWidth > 0)
                s.ExcelConstantColumnWidth = qint32(std::lround(window->columnWidth));
            s.ExcelTabHasColumnHeadings = window->columnHeadings;
            s.ExcelUseConstantColumnWidth = window->constantWidth;
            s.ExcelUseTabularFormat = window->tabularRows;
            s.ExcelUseWorksheetFunctions = window->worksheetFunctions;
        } else {
            // The same values that a fresh ExportParameters holds; change both together.
            s.ExcelConstantColumnWidth = 10;
            s.ExcelTabHasColumnHeadings = false;
            s.ExcelUseConstantColumnWidth = false;
            s.ExcelUseTabularFormat = true;
            s.ExcelUseWorksheetFunctions = false;
        }
        break;
    case 24:
    case 25:
    case 32:
        s.HTMLFileName = filePath;
        s.HTMLEnableSeparatedPages = window && window->htmlPages;
        s.HTMLHasPageNavigator = window && window->htmlNavigator;
        break;
    case 31:
        // The page range is filled in even when all pages are exported.
        s.PDFFirstPageNumber = window ? window->firstPage : 1;
        s.PDFLastPageNumber = window ? window->lastPage : 100;
        s.PDFExportAllPages = window ? window->allPages : true;
        break;
    case 35:
        s.RTFFirstPageNumber = window ? window->firstPage : 1;
        s.RTFLastPageNumber = window ? window->lastPage : 1;
        s.RTFExportAllPages = window ? window->allPages : true;
        break;
    default:
        break;
    }
}

QString ownSeparator(int code) { return code == 6 ? QStringLiteral("\t") : QStringLiteral(","); }

void setPdfExport(ExportSettings &s, const QString &path)
{
    // The code of the PDF case above. The parameters window plays no part here, so an earlier page
    // range in the record cannot carry over.
    s.FormatType = 31;
    s.PDFFirstPageNumber = 1;
    s.PDFLastPageNumber = 1;
    s.PDFExportAllPages = true;
    s.DestinationType = 1;
    s.DiskFileName = path;
}

void RepSetExportOptions(const ExportSettings &s, report::Report &report)
{
    // Has to be a reference: the assignments must reach the report's own option set, not a copy.
    report::ExportOptionSet &o = report.ExportOptions();
    o.CharFieldDelimiter = s.CharFieldDelimiter;
    o.CharStringDelimiter = s.CharStringDelimiter;
    o.CharHasColumnHeadings = s.CharHasColumnHeadings;
    o.DestinationType = s.DestinationType;
    o.DiskFileName = s.DiskFileName;
    o.ExcelConstantColumnWidth = s.ExcelConstantColumnWidth;
    o.ExcelTabHasColumnHeadings = s.ExcelTabHasColumnHeadings;
    o.ExcelUseConstantColumnWidth = s.ExcelUseConstantColumnWidth;
    o.ExcelUseTabularFormat = s.ExcelUseTabularFormat;
    o.ExcelUseWorksheetFunctions = s.ExcelUseWorksheetFunctions;
    o.FormatType = s.FormatType;
    // For the other formats the report keeps the HTML options it already had.
    if (isHtml(s.FormatType)) {
        o.HTMLFileName = s.HTMLFileName;
        if (s.FormatType != 32)
            o.HTMLEnableSeparatedPages = s.HTMLEnableSeparatedPages;
        o.HTMLHasPageNavigator = s.HTMLHasPageNavigator;
    }
    // The line count and the two XML options have no field in the record, so they get the same
    // fixed values on each call.
    o.NumberOfLinesPerPage = 0;
    o.PDFExportAllPages = s.PDFExportAllPages;
    o.PDFFirstPageNumber = s.PDFFirstPageNumber;
    o.PDFLastPageNumber = s.PDFLastPageNumber;
    o.RTFExportAllPages = s.RTFExportAllPages;
    o.RTFFirstPageNumber = s.RTFFirstPageNumber;
    o.RTFLastPageNumber = s.RTFLastPageNumber;
    o.UseReportDateFormat = s.UseReportDateFormat;
    o.UseReportNumberFormat = s.UseReportNumberFormat;
    o.XMLAllowMultipleFiles = false;
    o.XMLFileName.clear();
}

}  // namespace kv::reports
