#pragma once

// A loaded report: a fresh copy of a layout's definition, its rows, the page and printer it goes
// to, and its output. The rows come from their source a run at a time as the layout reaches them
// and are checked then; only those of the page being laid out are held. Pages are laid out once,
// on first need, into a document kept out of memory (document.h), and every output (printer, PDF,
// viewer, export files) draws from that layout.

#include "platform/report/definition.h"
#include "platform/report/document.h"
#include "platform/report/formula.h"
#include "platform/report/row_source.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace kv::db {
class Recordset;
}

class QPrinter;

namespace kv::report {

// What the writers of the export formats need; the field names follow the export options of a
// loaded report.
struct ExportOptionSet {
    int DestinationType = 1;  // 1 a disk file
    int FormatType = 31;
    QString DiskFileName;
    // The field separator of CSV, TSV and the character-separated text; empty: the format's own
    // (a comma, for TSV a tab).
    QString CharFieldDelimiter = QStringLiteral(",");
    QString CharStringDelimiter = QStringLiteral("\"");
    bool CharHasColumnHeadings = false;  // the record formats write the column headings first
    int ExcelConstantColumnWidth = 10;
    bool ExcelTabHasColumnHeadings = false;
    bool ExcelUseConstantColumnWidth = false;
    bool ExcelUseTabularFormat = true;
    bool ExcelUseWorksheetFunctions = false;
    bool HTMLEnableSeparatedPages = false;
    QString HTMLFileName;
    bool HTMLHasPageNavigator = false;
    bool PDFExportAllPages = true;
    int PDFFirstPageNumber = 1;
    int PDFLastPageNumber = 1;
    bool RTFExportAllPages = true;
    int RTFFirstPageNumber = 1;
    int RTFLastPageNumber = 1;
    // The record formats (CSV, TSV, character-separated, DIF) write dates and numbers as the
    // report prints them; otherwise dates as 'YYYY-MM-DD' and numbers plainly.
    bool UseReportDateFormat = true;
    bool UseReportNumberFormat = true;
    // Accepted and kept; the writers here have no use for them.
    int NumberOfLinesPerPage = 0;
    bool XMLAllowMultipleFiles = false;
    QString XMLFileName;
};

// What a format handler learns about the instance being formatted.
struct FormatInfo {
    QString section;
    int pageNumber = 0;    // from 1
    int recordNumber = 0;  // from 1; 0 outside the details
};

class Report {
public:
    explicit Report(ReportDefinition definition);
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const ReportDefinition &design() const { return m_design; }
    QString name() const { return m_def.name; }
    QString title() const { return m_def.title; }
    QString ReportComments;
    // The date a print-date field shows; none when not set.
    QDate printDate;

    // ---- data ----
    // Reads every row of the record set into the report. The n-th declared field takes the
    // n-th column; a column whose values do not suit the field's type, or a missing column
    // for a field that is not optional, throws ReportError and leaves the report without rows.
    void SetDataSource(db::Recordset &records);
    // The same, except that a forward-only record set is taken over: all its rows are read and it
    // is closed before this returns, so that no read of the report holds other users' commits up;
    // the values of the first rows are checked now, the others as the layout reaches them. A later
    // row that does not suit throws ReportError when it is reached.
    void SetDataSource(db::Recordset &&records);
    // The rows come from `source`, a run at a time as the layout reaches them, and only the rows
    // of the page being laid out are held; the first rows are checked now.
    void SetDataSource(std::unique_ptr<RowSource> source);
    // Does a part of what the source does before its rows (row_source.h) for about
    // `milliseconds`; true once nothing of it is left.
    bool prepareRows(int milliseconds);
    // The number of rows, which the whole layout places.
    int recordCount();
    // Whether row `index` (from 0) exists, reading rows up to it.
    bool hasRow(int index);
    // Lets go of what only the reading of the rows holds (their order, the rows read, the pages of
    // a layout not finished); the pages laid out stay. A later layout reads the rows again.
    void rest();
    // Whether the source has given its last row.
    bool rowsComplete() const { return m_sourceEnded; }
    // The rows taken from the source so far.
    int rowsRead() const { return int(m_windowStart + m_window.size()); }
    const QList<FieldDef> &fields() const { return m_def.fields; }
    // The value of field n (from 1) of the record being formatted; Null outside the details.
    QVariant fieldValue(int n) const;
    QVariant fieldValue(const QString &name) const;
    // The value a field object shows for the instance being formatted.
    QVariant currentValue(const QString &objectName);

    // ---- page ----
    void SelectPrinter(const QString &driver, const QString &device, const QString &port);
    QString printerName() const { return m_printer; }
    Orientation PaperOrientation() const { return m_def.orientation; }
    void setPaperOrientation(Orientation orientation);
    int PaperSize() const { return m_def.paperSize; }
    void setPaperSize(int code);
    double LeftMargin() const { return m_def.leftMargin; }
    double RightMargin() const { return m_def.rightMargin; }
    double TopMargin() const { return m_def.topMargin; }
    double BottomMargin() const { return m_def.bottomMargin; }
    void setLeftMargin(double twips);
    void setRightMargin(double twips);
    void setTopMargin(double twips);
    void setBottomMargin(double twips);
    // The page in twips, with the orientation applied.
    QSizeF pageSizeTwips() const;
    QPageLayout pageLayout() const;

    // ---- sections and objects ----
    QList<Section> &Sections();
    Section &section(const QString &name);        // throws ReportError when missing
    ReportObject &object(const QString &name);    // in any section; throws when missing
    bool hasObject(const QString &name) const;
    int formulaCount() const { return int(m_def.formulas.size()); }
    QString formulaText(int index) const;         // from 1; throws when out of range
    void setFormulaText(int index, const QString &text);  // throws on a syntax error

    // ---- events ----
    using FormatHandler = std::function<void(Report &, const FormatInfo &)>;
    // Called each time an instance of the section is laid out: the page header once per page,
    // the details once per record. A handler that throws leaves the instance as it stood.
    void onFormat(const QString &sectionName, FormatHandler handler);

    // ---- output ----
    bool DisplayProgressDialog = true;
    ExportOptionSet &ExportOptions() { return m_export; }
    // Writes DiskFileName in FormatType; throws ReportError on failure, leaving no partial file.
    // prompt is accepted for the callers' sake: the export never shows a dialog.
    void Export(bool prompt = false);
    // Prints pages first..last (from 1; 0 for the last page) on the selected printer. A
    // prompt asks the prompter, when one is set, which may change the printer or cancel.
    void PrintOut(bool prompt = false, int copies = 1, bool collated = true, int firstPage = 1,
                  int lastPage = 0);
    std::function<bool(QPrinter &)> printPrompter;

    // Where the laid-out pages of a long report are kept (spool.h); the application's cache
    // folder unless set.
    void setSpoolFolder(const QString &folder) { m_spoolFolder = folder; }
    // The laid-out pages, every one; laid out on first call. Changes made through the
    // accessors above lay them out again on the next call. With `records` the details' records
    // are kept too (the record formats of the export), laid out again when they were not.
    const Document &document(bool records = false);
    int pageCount() { return document().pageCount(); }
    void invalidate();
    // Lays pages out, going on from the pages already laid out, until `count` are complete or
    // the report ends; returns the number complete. Page texts that show the page count stay
    // empty until the last page is laid out.
    int layOutPages(int count);
    int pagesLaidOut() const;
    bool isLaidOut() const { return m_document != nullptr; }
    // Page `index` (from 0), laid out when it is not yet; throws ReportError past the last page.
    Page page(int index);
    // The first failure of a format handler since the last call, or none. A failing handler
    // leaves its instance as it stood and the layout goes on; the caller reports the failure.
    std::exception_ptr takeHandlerFailure() { return std::exchange(m_handlerFailure, nullptr); }

private:
    friend class Paginator;
    struct CompiledFormula {
        QString name;
        Formula formula;
    };
    void syncSectionWidths();
    void touch();
    int fieldIndex(const QString &name) const;  // -1 when missing
    QVariant formulaValue(const QString &name) const;
    QVariant resolveField(const QString &name) const;
    void checkObjects() const;
    // Drops the rows and checks that the source has a column for each field that needs one.
    void startBinding(int columns);
    QList<QVariant> normalizedRow(const QList<QVariant> &values, int columns);
    // Takes the next run of rows from the source; false at its end.
    bool takeRows();
    // The rows from the first again, for a new layout.
    void rewindRows();
    // Lets go of the rows before `row`: the layout asks for none of them any more.
    void keepRowsFrom(int row);
    // When the source has taken its rows' order again, drops the layout made of the rows given
    // before and reads them from the first again; whether it did.
    bool startAgainIfReordered();
    int layOutPagesOnce(int count);

    ReportDefinition m_design;  // as designed, for the colours kept by the value 1
    ReportDefinition m_def;
    QString m_printer;
    std::unique_ptr<RowSource> m_source;
    // The rows taken from the source and not let go yet, the first of them row m_windowStart.
    QList<QList<QVariant>> m_window;
    qint64 m_windowStart = 0;
    int m_run = 0;  // the rows taken last
    bool m_sourceEnded = true;
    int m_sourceColumns = 0;
    QStringList m_sourceNames;  // the columns of the record set bound, for the messages
    std::exception_ptr m_readFailure;  // a row of the record set that did not suit
    // The last date text converted per field: neighbouring rows often share a date.
    QList<std::pair<QString, QVariant>> m_lastDates;
    QHash<QString, int> m_fieldIndex;  // lower-case name -> position
    // The names as the layout and its formulas write them -> position: asked for every value.
    mutable QHash<QString, int> m_fieldIndexAsWritten;
    QList<CompiledFormula> m_formulas;
    QHash<QString, QList<FormatHandler>> m_handlers;
    ExportOptionSet m_export;
    QString m_spoolFolder = defaultSpoolFolder();
    bool m_keepRecords = false;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<class Paginator> m_paginator;  // a layout in progress
    std::exception_ptr m_handlerFailure;
    bool m_paginating = false;
    int m_currentRow = -1;
    int m_rowsPlaced = 0;
    class Paginator *m_active = nullptr;
};

// Paper size codes to page sizes: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, 13 B5, 20 envelope #10,
// 27 DL, 28 C5, 31 C6, 34 B5 envelope, 35 B6 envelope. An unknown code gives an invalid size.
QPageSize pageSizeForCode(int code);

}  // namespace kv::report
