#pragma once

// The rules of the dictionary import: reading a delimited text file into the simulation rows,
// the difference test on the contractors' external numbers and the writing of the simulated
// rows as new contractors. No widgets; the window "Import danych słownikowych" calls these.
//
// Neither the simulation nor the import holds the file in memory: the file is read a record at
// a time (import_file.h), the simulated rows wait in a temporary file, and the import streams
// them through one prepared statement, so memory stays the same whatever the file's size.

#include "admin/import_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <stdexcept>
#include <functional>
#include <memory>

class QIODevice;

namespace kv::db {
class Database;
}

namespace kv::admin {

// The columns A to Q of an import file and of the simulation grid.
inline constexpr int kImportColumns = 17;

struct ImportColumn {
    QString header;  // as the grid shows it; the maximum length stands between "[" and "]"
    int width = 0;   // in twips
};

// The contractor columns, A first.
QList<ImportColumn> contractorImportColumns();
// The header and width of the grid's first, unnamed column (the row's number).
inline const QString kImportNumberHeader = QStringLiteral("  ");
inline constexpr int kImportNumberWidth = 450;

// The number between the header's first "[" and its first "]"; 0 when there is none.
int importMaxLength(const QString &header);
// One field as it goes into its cell: a leading double quote dropped, cut to the column's
// maximum length (read from its header), then a trailing double quote dropped.
QString ImportKomorki(const QString &header, const QString &text);

// Lines of the file named in a message: the first few, and how many in all.
struct ListedLines {
    QList<int> first;
    int count = 0;
    void add(int line);
    bool isEmpty() const { return count == 0; }
};

// ---- the simulation ----

// One simulated line.
struct ImportRow {
    int number = 0;   // the row's number in the grid, from 1
    int line = 0;     // the line of the file, from 1
    QStringList cells;  // columns A to Q, each cleaned and cut
    int used = 0;       // the fields the line gave, at most 17
};

// The rows of a simulation, kept in a temporary file beside an index of where each row starts.
// The grid reads them back a page at a time (a few pages stay in memory), the import in order.
// The folder for the simulated rows is not the user's alone; what() says why, in UTF-8.
class FolderRefused : public std::runtime_error {
public:
    explicit FolderRefused(const QString &why) : std::runtime_error(why.toStdString()) {}
    QString why() const { return QString::fromUtf8(what()); }
};

class SimulatedRows {
public:
    // The temporary files go into `folder`, which is made when missing; one that another user
    // could change is refused (FolderRefused).
    explicit SimulatedRows(const QString &folder);
    ~SimulatedRows();
    SimulatedRows(const SimulatedRows &) = delete;
    SimulatedRows &operator=(const SimulatedRows &) = delete;

    // Drops every row.
    void clear();
    // File errors are thrown.
    void append(const ImportRow &row);
    int size() const { return m_count; }
    // The row at `index` (from 0); an empty row when it cannot be read.
    ImportRow at(int index) const;

    // The cells of one row as UTF-8, for the import.
    struct Cells {
        int number = 0;
        int line = 0;
        std::array<QByteArrayView, kImportColumns> cells;
    };
    // Hands every row over in order; `row` returns false to stop. File errors are thrown.
    void forEach(const std::function<bool(const Cells &row)> &row) const;

private:
    struct Page;
    void flush() const;
    qint64 offsetOf(int index) const;

    QString m_folder;
    std::unique_ptr<QFile> m_data;
    std::unique_ptr<QFile> m_index;
    int m_count = 0;
    qint64 m_dataSize = 0;
    QByteArray m_record;
    mutable std::vector<std::shared_ptr<const Page>> m_pages;  // the pages read last, newest last
};

// What the simulation is told and asked while it runs.
struct SimulationHooks {
    // The difference test: false skips the line (its external number, cleaned, is given).
    std::function<bool(const QString &number)> SprawdzRoznice;
    // A row was simulated.
    std::function<void(const ImportRow &row)> rowAdded;
    // Called after every line read (from 1), or after the last of the lines a row joins, with
    // the bytes read so far; true stops the simulation after that line.
    std::function<bool(int line, qint64 bytesRead)> afterLine;
};

struct SimulationResult {
    bool complete = false;  // the file was read to its end
    int rows = 0;           // rows simulated
    // Lines left out: non-empty lines without a single separator; lines longer than kMaxImportLine;
    // lines of UTF-16 with a unit the encoding does not read or out of step with their line end;
    // lines of UTF-16 read in the order the file was found in whose letters read as CJK and the
    // like, as where a byte of the file was lost or added before them; lines holding a control
    // character (NUL and the like).
    ListedLines withoutSeparator;
    ListedLines tooLong;
    ListedLines unreadable;
    ListedLines otherOrder;
    ListedLines control;
    // Some of those hold zero bytes in a quarter of their bytes at least: UTF-16 read as 8-bit text.
    bool zeroBytes = false;
    // Lines read and named. Read as UTF-8, lines that are not, read in `page`.
    ListedLines notUtf8;
    ImportEncoding page = ImportEncoding::Windows1250;
    // Read in a single-byte page: lines that are UTF-8; lines that read as no text where the other
    // page reads letters; lines with bytes the page has no character for (read as "\uFFFD").
    ListedLines looksUtf8;
    ListedLines otherPage;
    ListedLines noCharacter;
    // Lines with a DOS end-of-file mark amid them (read as "\uFFFD").
    ListedLines substituted;
    // The line of the DOS end-of-file mark that ended the file (0 for none) and the lines of text
    // after it, which were not read.
    int markLine = 0;
    int afterMark = 0;
    // The file was not read: it has no line ends of the UTF-16 it was to be read in, and line ends
    // of 8-bit text.
    bool notUtf16 = false;
    // A UTF-16 byte-order mark stood before the 8-bit text of the file and was dropped.
    bool strayMark = false;
    // A zero byte stood before the file's UTF-16 byte-order mark and was passed over.
    bool strayByte = false;
    // The file holds no line of any text: it is empty, or holds only a byte-order mark, line ends
    // or blank lines.
    bool noData = false;
    // Lines with a quoted field that no later line closes: each was read as it stands, its
    // quote quoting nothing, and the lines after it on their own.
    ListedLines unclosedQuote;
};

// Reads `file` line by line in `encoding`, splits the lines at `separator` (a separator of
// several characters as a whole, empty fields count; a field in double quotes keeps the
// separators in it, and a doubled quote in it stands for one) and hands each line of at least
// two fields that passes the difference test over as a row; fields after column Q are ignored.
// A byte-order mark before the first line is dropped, and so is a UTF-16 mark before 8-bit text.
// A file to be read in UTF-16 that has no line ends of UTF-16 but those of 8-bit text is not
// read (`notUtf16`). Every line is read in `encoding`, whatever another encoding would make of it;
// read as UTF-8, a line that is not is read in the single-byte page found for the file (`found`;
// judged from the file where none is given). Only where `encoding` is the one found (or none is
// given) is a line of UTF-16 that reads as the other byte order left out as damaged.
// A quoted field runs over line ends to its closing quote, as spreadsheets write a cell of
// several lines: the lines it joins make one row, named by its first line, and the cell keeps
// its line breaks as "\n". A quote that finds no closing quote within kMaxImportLine bytes, or
// whose closing quote on a later line is followed by anything but a separator or the line end,
// quotes nothing: its line is read as it stands and named in `unclosedQuote`.
SimulationResult Symulacja(QIODevice &file, ImportEncoding encoding, const QString &separator,
                           const SimulationHooks &hooks, const ImportEncodingFound *found = nullptr);

// The message on the lines the simulation skipped, named or read without their quotes, on the end
// of the file at a DOS end-of-file mark, and on a file that holds no data; empty when there were
// none.
QString skippedLinesMessage(const SimulationResult &result, ImportEncoding encoding);
// What the window says of the encoding a file is read in: why it was found, where that is not
// plain UTF-8, or that it was chosen by hand. Empty for plain UTF-8 found.
QString encodingNote(const ImportEncodingFound &found, ImportEncoding readAs, bool chosen);
// The message on a file read in an encoding chosen by hand where the file tells another; empty
// where it does not.
QString otherEncodingMessage(const ImportEncodingFound &found, ImportEncoding readAs);
// The message on a file whose page the simulation could not tell: the words that read otherwise
// in Windows-1250 and in ISO-8859-2, and where to choose the page.
QString doubtfulPageMessage(const ImportEncodingFound &found);

// True when the line is to be simulated: an empty number, no difference test asked for, or no
// contractor whose external number (NumZew) is `number`. Database errors are thrown.
bool SprawdzRoznice(db::Database &database, const QString &number);

// ---- the import ----

// The import parameters and what the writing needs of the program.
struct ImportParameters {
    QVariant indgko;  // "Grupa kontrahentów"; required
    QVariant indfpl;  // "Preferowana forma płatności"; Null for none
    QVariant symIde;  // "Identyfikator"; Null for none
    bool usun = false;  // delete the contractors first (those in use stay)
    QString userSymbol;
    QDate today;
    // Called now and then with the rows written so far.
    std::function<void(int done, int total)> progress;
};

struct ImportRefusal {
    int line = 0;
    QString field;  // the field the table's rules refused, as RstCheck names it
};

struct ImportResult {
    enum class Outcome { Stored, NoGroup, Failed };
    Outcome outcome = Outcome::Failed;
    int stored = 0;
    QList<ImportRefusal> refused;  // the first rows left out by the field checks
    int refusedCount = 0;          // every row left out by them
    // Contractors the deletion kept because a document or a representative refers to them.
    int kept = 0;
};

// The texts the window shows.
QString importNoGroupMessage();
QString importSuccessMessage();
// Rows stored and rows refused by the field checks, with the file's line of each.
QString importRefusedMessage(int stored, const QList<ImportRefusal> &refused, int refusedCount);
// The closing message of a stored import: success, or the rows stored with the lines of the
// file that `simulation` (read in `encoding`) left out and the rows refused; and the
// contractors kept.
QString importResultMessage(const ImportResult &result, const SimulationResult &simulation, ImportEncoding encoding);

// Writes the simulated rows as new contractors. Every row is checked against the table's rules
// and a refused row is left out; the deletion (when asked for) and every other row are written
// in one transaction, so an error leaves the contractors as they were. The deletion keeps every
// contractor that a document or a representative refers to. Without a group nothing is written.
// An error is reported as "Błąd importu danych, rekord: " + the grid row in hand (0 before the
// first) and its line in the file.
ImportResult ImportKontrahentow(db::Database &database, const SimulatedRows &rows, const ImportParameters &params);

}  // namespace kv::admin
