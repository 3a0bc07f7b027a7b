// The outputs of a loaded report: the export files and the printer.

#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QPainter>
#include <QPrinter>

namespace kv::report {

namespace {
const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");
}

void Report::Export(bool prompt)
{
    Q_UNUSED(prompt)
    const ExportOptionSet &o = m_export;
    if (o.DestinationType != 1)
        throw ReportError(QStringLiteral("Nieobsługiwane miejsce eksportu: %1").arg(o.DestinationType));
    if (o.DiskFileName.isEmpty())
        throw ReportError(QStringLiteral("Nie podano nazwy pliku eksportu"));
    const Document &doc = document();
    const QString &path = o.DiskFileName;
    const RecordFormat record{o.UseReportDateFormat, o.UseReportNumberFormat};
    switch (o.FormatType) {
    case 31:
        writeFileAtomically(path, pdfData(doc, pageLayout(), pageRange(doc, o.PDFExportAllPages, o.PDFFirstPageNumber,
                                                                        o.PDFLastPageNumber),
                                          m_def.title));
        return;
    case 24:
    case 25:
    case 32: {
        const auto files = htmlFiles(doc, path, o.HTMLEnableSeparatedPages, o.HTMLHasPageNavigator, m_def.title);
        for (const auto &[name, data] : files)
            writeFileAtomically(name, data);
        return;
    }
    case 8:
        writeFileAtomically(path, plainText(doc));
        return;
    case 5:
    case 6:
    case 7: {
        // A byte order mark tells spreadsheets the text is UTF-8; without it they read the
        // desk's code page and garble every Polish letter.
        QString separator = o.CharFieldDelimiter;
        if (separator.isEmpty())
            separator = o.FormatType == 6 ? QStringLiteral("\t") : QStringLiteral(",");
        writeFileAtomically(path, kUtf8ByteOrderMark + delimitedText(doc, separator, o.CharStringDelimiter,
                                                                     o.CharHasColumnHeadings, record));
        return;
    }
    case 9:
        writeFileAtomically(path, tabText(doc, o.CharHasColumnHeadings));
        return;
    case 2:
        writeFileAtomically(path, difText(doc, o.CharHasColumnHeadings, record));
        return;
    case 35:
        writeFileAtomically(path, rtfData(doc, pageRange(doc, o.RTFExportAllPages, o.RTFFirstPageNumber, o.RTFLastPageNumber)));
        return;
    case 22:
    case 28:
    case 30:
        writeFileAtomically(path, xlsxData(doc, o));
        return;
    case 14:
        writeFileAtomically(path, odtData(doc));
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
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collated);
    printer.setDocName(m_def.title);
    const int count = int(doc.pages.size());
    const int first = std::max(1, firstPage);
    const int last = lastPage <= 0 ? count : std::min(lastPage, count);
    if (prompt && printPrompter && !printPrompter(printer))
        return;
    if (first > last)
        throw ReportError(QStringLiteral("Zakres stron %1 - %2 nie obejmuje żadnej strony raportu").arg(firstPage).arg(lastPage));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Nie można drukować na drukarce %1").arg(printer.printerName()));
    FontCache fonts;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        paintPage(painter, doc.pages.at(page - 1), doc.pageSize, QRectF(0, 0, printer.width(), printer.height()), fonts);
    }
    painter.end();
}

}  // namespace kv::report
