// The outputs of a loaded report: the export files and the printer.

#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <functional>

namespace kv::report {

namespace {
const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");
}

// The destination and the file name are checked before the document is asked for, so a wrong
// setting fails without the cost of a layout. An unknown format is found only in the switch, after
// it.
void Report::Export(bool prompt)
{
    Q_UNUSED(prompt)
    const ExportOptionSet &o = m_export;
    if (o.DestinationType != 1)
        throw ReportError(QStringLiteral("Nieobsługiwane miejsce eksportu: %1").arg(o.DestinationType));
    if (o.DiskFileName.isEmpty())
        throw ReportError(QStringLiteral("Nie podano nazwy pliku eksportu"));
    // The record formats write the details' records, which a layout keeps only for them.
    static constexpr int kRecordFormats[] = {2, 5, 6, 7, 9, 22, 28, 30};
    // The list has to agree with the cases below that write records: a format missing from it
    // would get a document laid out without rows.
    const bool records = std::find(std::begin(kRecordFormats), std::end(kRecordFormats), o.FormatType) != std::end(kRecordFormats);
    const Document &doc = document(records);
    const QString &path = o.DiskFileName;
    const RecordFormat record{o.UseReportDateFormat, o.UseReportNumberFormat};
    // The long formats go into the file as they are written.
    const auto streamed = [&path](const std::function<void(QIODevice &)> &write) {
        ExportFile file(path);
        write(file.device());
        // Reached only when the writer returned; an exception from it skips the commit.
        file.commit();
    };
    switch (o.FormatType) {
    case 31:
        streamed([&](QIODevice &out) {
            writePdf(out, doc, pageLayout(), pageRange(doc, o.PDFExportAllPages, o.PDFFirstPageNumber, o.PDFLastPageNumber),
                     m_def.title, m_spoolFolder);
        });
        return;
    case 24:
    case 25:
    case 32:
        // This writer gets the path and not an open device, because separated pages need more than
        // one file.
        writeHtmlFiles(doc, path, o.HTMLEnableSeparatedPages, o.HTMLHasPageNavigator, m_def.title);
        return;
    case 8:
        streamed([&](QIODevice &out) { writePlainText(out, doc); });
        return;
    case 5:
    case 6:
    case 7: {
        // A byte order mark tells spreadsheets the text is UTF-8; without it they read the
        // desk's code page and garble every Polish letter.
        QString separator = o.CharFieldDelimiter;
        // A delimiter set by the caller wins; otherwise format 6 gets a tab, and 5 and 7 a comma.
        if (separator.isEmpty())
            separator = o.FormatType == 6 ? QStringLiteral("\t") : QStringLiteral(",");
        streamed([&](QIODevice &out) {
            out.write(kUtf8ByteOrderMark);
            writeDelimitedText(out, doc, separator, o.CharStringDelimiter, o.CharHasColumnHeadings, record);
        });
        return;
    }
    case 9:
        streamed([&](QIODevice &out) { writeTabText(out, doc, o.CharHasColumnHeadings); });
        return;
    case 2:
        streamed([&](QIODevice &out) { writeDifText(out, doc, o.CharHasColumnHeadings, record); });
        return;
    case 35:
        streamed([&](QIODevice &out) {
            writeRtfDocument(out, doc, pageRange(doc, o.RTFExportAllPages, o.RTFFirstPageNumber, o.RTFLastPageNumber));
        });
        return;
    case 22:
    case 28:
    case 30:
        streamed([&](QIODevice &out) { writeXlsx(out, doc, o, m_spoolFolder); });
        return;
    case 14:
        streamed([&](QIODevice &out) { writeOdtDocument(out, doc); });
        return;
    default:
        throw ReportError(QStringLiteral("Nieobsługiwany format eksportu: %1").arg(o.FormatType));
    }
}

void Report::PrintOut(bool prompt, int copies, bool collated, int firstPage, int lastPage)
{
    const Document &doc = document();
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printer.isEmpty())
        printer.setPrinterName(m_printer);
    // The layout places items from the edge of the sheet, with the margins already in their
    // positions, so the painter's origin has to be that edge too.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collated);
    printer.setDocName(m_def.title);
    const int count = doc.pageCount();
    const int first = std::max(1, firstPage);
    // Zero or less means up to the last page. With 12 pages, 0 to 0 prints 1 to 12, and 3 to 20
    // prints 3 to 12.
    const int last = lastPage <= 0 ? count : std::min(lastPage, count);
    // The prompter sees the printer with name, copies and layout already set. Its refusal ends the
    // call quietly, without an exception.
    if (prompt && printPrompter && !printPrompter(printer))
        return;
    // Asking for pages 9 to 10 of a 5-page report gives first 9 and last 5, which would print
    // nothing. The message names the numbers the caller gave, not the clipped ones.
    if (first > last)
        throw ReportError(QStringLiteral("Zakres stron %1 - %2 nie obejmuje żadnej strony raportu").arg(firstPage).arg(lastPage));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Nie można drukować na drukarce %1").arg(printer.printerName()));
    FontCache fonts;
    for (int page = first; page <= last; ++page) {
        // begin() has opened the first page already, so a new one is asked for only between pages;
        // otherwise a blank sheet would come out first.
        if (page > first)
            printer.newPage();
        // Page numbers here start at 1, the document's pages at 0.
        paintPage(painter, doc.page(page - 1), doc.pageSize, QRectF(0, 0, printer.width(), printer.height()), fonts);
    }
    painter.end();
}

}  // namespace kv::report
