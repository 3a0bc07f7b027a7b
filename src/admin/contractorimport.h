#pragma once

// The rules of the dictionary import: reading a delimited text file into the simulation rows,
// the difference test on the contractors' external numbers and the writing of the simulated
// rows as new contractors. No widgets; the window "Import danych słownikowych" calls these.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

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

// The text of an import file: UTF-8 (with or without a byte-order mark) when the bytes are valid
// UTF-8, else Windows-1250. The lines end with CR LF or LF alone.
QStringList importFileLines(const QByteArray &bytes);

// One simulated line.
struct ImportRow {
    int number = 0;   // the row's number in the grid, from 1
    int line = 0;     // the line of the file, from 1
    QStringList cells;  // columns A to Q, each cleaned and cut
    int used = 0;       // the fields the line gave, at most 17
};

// What the simulation is told and asked while it runs.
struct SimulationHooks {
    // The difference test: false skips the line (its external number, cleaned, is given).
    std::function<bool(const QString &number)> SprawdzRoznice;
    // A row was simulated.
    std::function<void(const ImportRow &row)> rowAdded;
    // Called after every line (from 1) of `lines`; true stops the simulation after that line.
    std::function<bool(int line, int lines)> afterLine;
};

struct SimulationResult {
    bool complete = false;  // the file was read to its end
    int rows = 0;           // rows simulated
    // Non-empty lines without a single separator, which were skipped.
    QList<int> linesWithoutSeparator;
};

// Splits the lines at `separator` (every occurrence separates, a separator of several characters
// as a whole, empty fields count) and hands each line of at least two fields that passes the
// difference test over as a row; fields after column Q are ignored.
SimulationResult Symulacja(const QStringList &lines, const QString &separator, const SimulationHooks &hooks);

// The message listing skipped lines without a separator; empty when there are none.
QString linesWithoutSeparatorMessage(const QList<int> &lines);

// True when the line is to be simulated: an empty number, no difference test asked for, or no
// contractor whose external number (NumZew) is `number`. Database errors are thrown.
bool SprawdzRoznice(db::Database &database, const QString &number);

// The import parameters and what the writing needs of the program.
struct ImportParameters {
    QVariant indgko;  // "Grupa kontrahentów"; required
    QVariant indfpl;  // "Preferowana forma płatności"; Null for none
    QVariant symIde;  // "Identyfikator"; Null for none
    bool usun = false;  // delete every contractor first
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
    QList<ImportRefusal> refused;  // rows left out by the field checks
};

// The texts the window shows.
QString importNoGroupMessage();
QString importSuccessMessage();
// Rows stored and rows refused by the field checks, with the file's line of each.
QString importRefusedMessage(int stored, const QList<ImportRefusal> &refused);

// Writes the simulated rows as new contractors. Every row is checked against the table's rules
// first and a refused row is left out; the deletion (when asked for) and every other row are
// written in one transaction, so an error leaves the contractors as they were. Without a group
// nothing is written. An error is reported as "Błąd importu danych, rekord: " + the grid row in
// hand (0 before the first) and its line in the file.
ImportResult ImportKontrahentow(db::Database &database, const QList<ImportRow> &rows, const ImportParameters &params);

}  // namespace kv::admin
