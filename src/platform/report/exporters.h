#pragma once

// The writers of the export formats, by format code: 31 PDF; 24, 25, 32 HTML; 8 plain text;
// 5 CSV, 6 TSV, 7 character-separated, 9 TTX (tab-separated text), 2 DIF; 35 RTF (as the
// rich-text writer writes it); 22, 28, 30
// Excel (written as .xlsx); 14 a word-processor document (written as .odt). The record formats
// write one line per record: the details' field and text objects left to right, after the
// "kol..." column headings when asked. CSV, TSV and the character-separated text are UTF-8
// behind a byte order mark; DIF is Windows-1250, the code page its readers take on Polish desks.
// In a sheet, dates are date cells with a date format.

#include "platform/report/document.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

namespace kv::report {

struct ExportOptionSet;

// Which pages of a document an export writes, from 0; throws ReportError for an empty range.
QList<int> pageRange(const Document &doc, bool all, int first, int last);

// How the record formats write a value: as the report prints it, or dates as 'YYYY-MM-DD' and
// numbers plainly with a decimal point.
struct RecordFormat {
    bool reportDates = true;
    bool reportNumbers = true;
};

// The writers of the long formats write into `out` as they go: a record, a page at a time.
void writeDelimitedText(QIODevice &out, const Document &doc, const QString &separator, const QString &delimiter,
                        bool headings, RecordFormat format = {});
void writeTabText(QIODevice &out, const Document &doc, bool headings);
void writeDifText(QIODevice &out, const Document &doc, bool headings, RecordFormat format = {});
void writePlainText(QIODevice &out, const Document &doc);
// The PDF of the pages: parts of it written by threads of their own into files of `spoolFolder`
// (spool.h), then joined into `out`.
void writePdf(QIODevice &out, const Document &doc, const QPageLayout &layout, const QList<int> &pages,
              const QString &title, const QString &spoolFolder);
// The same in memory.
QByteArray delimitedText(const Document &doc, const QString &separator, const QString &delimiter, bool headings,
                         RecordFormat format = {});
QByteArray tabText(const Document &doc, bool headings);
QByteArray difText(const Document &doc, bool headings, RecordFormat format = {});
// The HTML of the pages into `fileName`, or one file per page (the first at the given name, the
// others at name_2.html, name_3.html, ...), each replacing its file only once it is written.
void writeHtmlFiles(const Document &doc, const QString &fileName, bool separatePages, bool navigator, const QString &title);
// The pages as RTF, written a page at a time: a paragraph a line (the texts of a line apart by
// tabs), each page but the first on a new page, and the pictures (the company logo among them),
// each in a paragraph of its own on the side of the page it stands on, at the size the printout
// gives it, as PNG.
void writeRtfDocument(QIODevice &out, const Document &doc, const QList<int> &pages);
// The word-processor document (.odt) of every page, written a page at a time: its texts and
// pictures as above; the package holds one file of each picture, however many pages show it.
void writeOdtDocument(QIODevice &out, const Document &doc);
// The sheet of the records, written a row at a time through files of `spoolFolder`, then into `out`
// a piece at a time.
void writeXlsx(QIODevice &out, const Document &doc, const ExportOptionSet &options, const QString &spoolFolder = defaultSpoolFolder());

// A file written as an export goes: into a new file that takes the file's name only once the
// whole is written, so that a failure leaves no partial file and an existing file as it was. A
// file of an open database is refused; any failure throws ReportError.
class ExportFile {
public:
    explicit ExportFile(const QString &path);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;
    QIODevice &device();
    void commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// Writes data to path as ExportFile does.
void writeFileAtomically(const QString &path, const QByteArray &data);

}  // namespace kv::report
