#pragma once

// The numbering service of the registers: a register's numbering settings, the last number of
// a numbering period, the next free number, numbers formatted from a template, the template's
// parts for the register dialogs, the closed-month and empty-register checks and the sort key
// of a document.
//
// Every routine takes the open database and, where a date matters, the date from its caller.
// A register kind is one of a fixed list: the table and column names in the SQL come only from
// that list, and every value is bound.
//
// Failures come back as the failure value each routine documents. Routines that report a
// failure call NumberingReport::error with the procedure's name as the error reporter shows
// it ("NumerOstatni:kvkor:swrko:data"); the main window wires it to ErrorShow. Without a
// callback nothing is reported.

#include "platform/db/error.h"
#include "shell/number_template.h"
#include "shell/register_kind.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kv::db {
class Database;
}

namespace kv::shell {

struct RegisterTables {
    QString document;    // "kvkor"
    QString registers;   // "swrko"
    QString key;         // "Indrko": "Ind" + the register table's last three letters
    QString dateColumn;  // "data"
    QString numberValue; // the number's value for ordering: "NumerVal", or val(Numer)
};
const RegisterTables &registerTables(RegisterKind kind);

// Where failures and warnings go. Both callbacks may be empty.
struct NumberingReport {
    // A failed procedure and its error; meant for ErrorShow.
    std::function<void(const QString &procedure, const db::Error &error)> error;
    // A message for the user, shown with the warning icon.
    std::function<void(const QString &message)> warning;
};

// Holds what the numbering routines report while a save holds the write lock, to be said once
// the lock is given back: nobody waits for a person while others wait for the lock.
class HeldNumberingReport {
public:
    explicit HeldNumberingReport(const NumberingReport &target);
    HeldNumberingReport(const HeldNumberingReport &) = delete;
    HeldNumberingReport &operator=(const HeldNumberingReport &) = delete;

    // The report to hand to the routines: it only collects.
    const NumberingReport &report() const { return m_holding; }
    // Says what was collected, in order, through the target, and forgets it.
    void release();

private:
    NumberingReport m_target;
    NumberingReport m_holding;
    QList<std::function<void()>> m_held;
};

// The texts that stand for "no number". NumerNastepny gives kNoNumber when it cannot propose a
// number; NumberUtworz gives kNumberFormatError when it cannot format one. Neither may ever be
// stored as a document's number: a save checks isValidNumber first.
inline constexpr QStringView kNoNumber = u"?";
inline constexpr QStringView kNumberFormatError = u"? - błąd";

// False for an empty or blank text and for the two texts above.
bool isValidNumber(QStringView number);

// The message of NumerOstatni for a register without a numbering definition.
QString missingDefinitionMessage();

// Reads the numbering settings of a register into `settings`. True when the register's row
// exists and its template is not empty. No id gives False at once; a missing row sets the
// template to "Numer" and gives False. An error is reported as "NumerSzablonOdczyt:" + the
// register table and gives False.
bool NumerSzablonOdczyt(db::Database &db, RegisterKind kind, std::optional<qint32> registerId,
                        NumerSzablon &settings, const NumberingReport &report = {});

namespace detail {
// The document with the highest number value of a numbering period, as the numbering reads it.
struct LastDocument {
    bool found = false;
    QString number;  // as stored
    qint32 sequence = 0;
    QDate date = QDate(2000, 12, 31);  // of a period without documents
    QVariant value;  // the number's value as stored (NumerVal)
};
}  // namespace detail

// A register's numbering settings kept between one editor's saves. They are read again only when
// the database file may have changed since: a commit here (another window), another user's
// commit, or another register asked for. The editor's own saves write no settings: `saved`,
// called right after such a commit, keeps what they rest on.
//
// With them it keeps the last document of the period the editor's last new document went into,
// on the same terms, and only where that document is surely the period's last: its number's value
// a whole number above every other in the period (a tie, or a value that is not whole, is read
// again next time).
class NumberingMemo {
public:
    // NumerSzablonOdczyt through the memo; meant inside a transaction that holds the write lock,
    // so that what it finds stays so until the commit.
    bool read(db::Database &db, RegisterKind kind, qint32 registerId, NumerSzablon &settings,
              const NumberingReport &report = {});
    // The last document of the month (`monthly`) or the year of `date`, kept or read; meant for the
    // numbering routines, after `read` in the same transaction. Raises db::Error.
    detail::LastDocument lastInPeriod(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                                      bool monthly);
    // Right after the commit of a save that wrote no numbering settings: what was kept stays
    // good when that commit was the only change since it was read. The period's last document is
    // dropped: the save may have moved or renumbered a document.
    void saved(const db::Database &db);
    // The same after the commit of a save that wrote, of the register's documents, only a new one
    // of `number` dated `date` (its date column given `storedDate`), numbered in that transaction
    // through this memo: that document is kept as its period's last where it surely is.
    void saved(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, const QString &number,
               const QVariant &storedDate);

private:
    struct Period {
        const db::Database *db = nullptr;
        RegisterKind kind = RegisterKind::Correspondence;
        qint32 registerId = 0;
        bool monthly = false;
        int year = 0;
        int month = 0;  // 0 for yearly numbering
        bool operator==(const Period &) const = default;
    };
    static Period periodOf(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, bool monthly);

    const db::Database *m_db = nullptr;
    RegisterKind m_kind = RegisterKind::Correspondence;
    qint32 m_registerId = 0;
    NumerSzablon m_settings;
    quint32 m_version = 0;
    bool m_held = false;

    // The period's last document, kept while m_lastHeld.
    Period m_period;
    detail::LastDocument m_last;
    quint32 m_lastVersion = 0;
    bool m_lastHeld = false;
    // What the transaction under way found (m_looked): the period and its last document before
    // the new one is written, and the data version inside the transaction.
    Period m_lookedPeriod;
    detail::LastDocument m_lookedLast;
    quint32 m_lookedVersion = 0;
    bool m_looked = false;
};

// That a month is a defined accounting period and open in a register, as a save found it under
// the write lock, kept between one editor's saves on the terms of NumberingMemo: it stands while
// nothing but those saves has been written (a commit in another window or by another user drops
// it). A refusal is never kept: it is looked up again each time.
class OpenMonthMemo {
public:
    // True when the month of `date` was kept for this register and still stands; meant inside a
    // transaction that holds the write lock.
    bool open(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date) const;
    // The month of `date` was just found defined and open, inside that transaction.
    void keep(const db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date);
    // Right after the commit of a save that defined no period and closed nothing.
    void saved(const db::Database &db);

private:
    const db::Database *m_db = nullptr;
    RegisterKind m_kind = RegisterKind::Correspondence;
    qint32 m_registerId = 0;
    int m_year = 0;
    int m_month = 0;
    quint32 m_version = 0;
    bool m_held = false;
};

// The number of sequence number `sequence` in a template: every "Numer" becomes the sequence
// number, and when the template has "/Miesiąc", "/Rok[4]" or "/Rok[2]", every "Miesiąc",
// "Rok[4]", "Rok[2]" becomes the date's two-digit month, four-digit year or its last two digits.
// A null template (a Null field) or an invalid date that a date part needs is reported as
// "NumberUtworz" and gives kNumberFormatError.
QString NumberUtworz(qint32 sequence, const QDate &date, const QString &numberTemplate,
                     const NumberingReport &report = {});

// The last number of the numbering period (the month or the year, by the register's settings)
// that contains `date`, formatted with that document's date; through the out arguments its
// sequence number (the numeric value of its leading digits) and its date. An empty period
// gives sequence 0, 31 December 2000 and the template formatted with 0 and `date`.
// A register without a numbering definition gives missingDefinitionMessage() as a warning and
// an empty text; an error is reported as "NumerOstatni:" + document table + ":" + register
// table + ":data" and gives an empty text.
QString NumerOstatni(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                     qint32 &lastSequence, QDate &lastDate, const NumberingReport &report = {});
// The same with the register's settings read through `memo`.
QString NumerOstatni(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                     qint32 &lastSequence, QDate &lastDate, NumberingMemo &memo, const NumberingReport &report = {});

// The next free number for a document of `date`: the last sequence number of its period + 1
// when no document of the register carries that number. When one does (a template that leaves
// out the period repeats the numbers of other periods), the number after the highest one the
// template can repeat: of the same year for a template with the year, of the whole register
// otherwise; then raised while taken. Gives an empty text when the register does not number
// automatically, and kNoNumber when its settings cannot be read, on any error, and when a
// template without "Numer" yields a number that is taken already (every sequence number
// formats alike there). Only reads: the number is free at this moment, and the document's own
// save decides.
QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                      const NumberingReport &report = {});
// The same, reading the register's settings and its last document once for a save that needs
// both: the period's last document comes back as from NumerOstatni (its sequence number and
// date; 0 and 31 December 2000 for an empty period, left as they were when the settings cannot
// be read).
QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                      QDate &lastDate, const NumberingReport &report = {});
// How NumerNastepny makes sure that the number it gives is free.
enum class FreeNumber {
    LookedUp,  // every number it gives was looked up among the register's documents
    // The first number after the period's last is given without the lookup, for a caller whose
    // write of the document a unique key on the number refuses when it is taken; that caller asks
    // again with LookedUp.
    ByKey,
};
// The same with the register's settings read through `memo`.
QString NumerNastepny(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date, qint32 &lastSequence,
                      QDate &lastDate, NumberingMemo &memo, const NumberingReport &report = {},
                      FreeNumber check = FreeNumber::LookedUp);

// True when the month of the register is closed: some document of that month is marked closed
// (closing one day marks its rows). A month without documents is open. No id gives True; an
// error is reported as "ZamknietyRejestr:" + the document table and gives True.
bool ZamknietyRejestr(db::Database &db, RegisterKind kind, std::optional<qint32> registerId,
                      quint8 month, qint16 year, const NumberingReport &report = {});

// The refusal of a save dated `date` into a month that ZamknietyRejestr found closed. Closing
// a month marks every document of the group's month, closing a day only that day's: while the
// group's month still holds an open document, what refuses the save is a closed day, and the
// text names it (the document's own day when that is closed, else the register's closed days of
// the month, all of which keep the month from new documents). Otherwise, and on any error, the
// closed-month text ("... należy do zamkniętego miesiąca. Zapis zabroniony."). `subject` begins
// the text: "Dokument" or "Notatka".
QString closedPeriodMessage(db::Database &db, RegisterKind kind, qint32 registerId, const QDate &date,
                            const QString &subject = QStringLiteral("Dokument"));
// The refusal of a correction whose stored document is marked closed: "<subject> nr <number>"
// followed by the closed day when only its day was closed, else by the closed-month text.
// `subject` is "Dokument" or "Notatka".
QString closedDocumentMessage(db::Database &db, RegisterKind kind, qint32 registerId, const QString &number,
                              const QString &subject = QStringLiteral("Dokument"));

// True when the stored document of that number is marked closed (its day or month was closed).
// A document that is not stored is not closed. Raises db::Error; meant for the saves and
// deletes, inside their transaction, since the period may have been closed after a list or an
// editor read the row.
bool documentClosed(db::Database &db, RegisterKind kind, qint32 registerId, const QString &number);

// True when the register has no document (and `count` becomes 0); otherwise False with the
// number of its documents in `count`. No id gives True and leaves `count`. An error is
// reported as "ModPrgFun:PustaKartoteka:" + the document table and gives False.
bool PustaKartoteka(db::Database &db, RegisterKind kind, std::optional<qint32> registerId,
                    qint32 &count, const NumberingReport &report = {});

// Column = value conditions of IstniejaRekordy, all of which must hold.
using Conditions = QList<std::pair<QString, QVariant>>;

// True when `table` has a row that meets every condition. The table and the columns must be
// ones of the company database's definition; anything else, and any error, gives False
// without a report.
bool IstniejaRekordy(db::Database &db, const QString &table, const Conditions &conditions = {});

// The sort key of a document for report ranges: its year, its month as two digits and the
// number's sequence number as five digits (20240300012). True when the document exists and the
// key has 11 characters; a sequence number that is not a whole number from 0 to 99999 gives
// no key. Errors give False without a report.
bool KluczDokumentu(db::Database &db, RegisterKind kind, std::optional<qint32> registerId,
                    const QString &number, QString &key);

// The parts of a template as a register dialog edits them: the second and third part (each one
// of "/Miesiąc", "/Rok[4]", "/Rok[2]") and the free text. A part without a value was not
// found, and its control keeps what the dialog put there.
struct NumberTemplateParts {
    std::optional<QString> second;
    std::optional<QString> third;
    std::optional<QString> text;
};
NumberTemplateParts NumerSzablonPodziel(const QString &numberTemplate);

// The template made of the four parts: first + second + third + "/" + text, with doubled
// slashes made single and one trailing slash dropped ("Numer", "/Rok[2]", "", "KOR" give
// "Numer/Rok[2]/KOR").
QString NumerSzablonZloz(const QString &first, const QString &second, const QString &third,
                         const QString &text);

// The last number of the whole register as stored (by year, month and sequence number) and
// its date; an empty text and 31 December 2000 when the register has no document. An error is
// reported as "NumerOstatniKartoteki:" + document table + ":" + register table + ":data" and
// gives an empty text.
QString NumerOstatniKartoteki(db::Database &db, RegisterKind kind, qint32 registerId,
                              QDate &lastDate, const NumberingReport &report = {});

}  // namespace kv::shell
