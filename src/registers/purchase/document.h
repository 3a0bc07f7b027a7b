#pragma once

// One purchase document as the editor holds it, and the rules the editor's fields follow while the
// user types: the VAT and gross of each rate row and the totals, the dates and the VAT month, the
// payment form's due date, the notice box, the approval stamps and the close question. No
// widgets here: the editor gathers its boxes into a ZakDocument and shows what comes back.

#include "lists/row_version.h"
#include "platform/db/money.h"
#include "shell/attachments.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

// One row of the rate grid: a VAT rate of the dictionary and the document's amounts at it.
struct ZakRateRow {
    QString indvat;
    Money rate;  // per cent, to four decimals; a rate without a value counts as 0
    std::optional<Money> net;
    std::optional<Money> vat;
    std::optional<Money> gross;  // empty when net + VAT is 0
    QString uwagi;
};

// What the editor shows of a document and what it keeps about it.
struct ZakDocument {
    QString number;
    bool numberEditable = false;  // the number box is open to the user
    QDate data;
    QString inddok;
    QString inddokText;  // the kind as shown
    QString numdok;
    QDate datawyst;
    QDate datasprz;
    bool saleDateShown = true;
    QString subject;
    bool wymwyj = false;
    QVariant indfpl;  // Null: none
    QString indfplText;
    QString dni;  // the days box's text
    QDate terplat;
    QString indwal;
    QVariant indwks;
    QVariant indwks2;
    bool ksiega = false;
    bool rejVat = false;
    QString okresVat;  // "m.yyyy"; empty for none
    QVariant indkom;   // Null: none
    QString uwagi;
    QString zatwMer;
    QString zatwZap;
    std::optional<Money> net;
    std::optional<Money> vat;
    std::optional<Money> gross;
    QList<ZakRateRow> rates;
    shell::AttachmentList attachments;
    bool notify = false;  // "Powiadom odbiorcę (E-Mail)"

    // Kept by the editor.
    QString staryNumer;  // the number of the document under correction; empty for a new one
    qint32 kontrIndkon = 0;
    QString kontrNazkon;
    QString kontrAdrkon;
    QString kontrIdekon;
    QString wlascIndoso;  // the user who saved the document last
    Money stareZaplacono;
    // The remarks as the editor showed them when it loaded the document: a correction that keeps
    // another user's settlement keeps the remarks it wrote unless the user changed them here.
    QString uwagiLoaded;
    // The stored document as the editor loaded it, with the user's Yes to writing over another
    // user's save since where given; the save tells another user's save since by it.
    lists::RowVersion loaded;
};

// The rate rows in the order the grid shows them: highest rate first, then by code.
QList<ZakRateRow> zakRateRows(db::Database &database);

// The user changed a rate row: a changed net computes the VAT (net × rate ÷ 100, once rounded to
// hundredths); a VAT typed by hand stays until the net changes again. The gross is net + VAT,
// empty when 0.
void rateRowChanged(ZakRateRow &row, bool netChanged);
// Net and VAT totals over the rows (an empty cell adds nothing) and the gross total as their sum.
void rateTotals(ZakDocument &doc);
// The gross total typed through its parts: net + VAT, an empty one counting as 0.
Money grossTotal(const std::optional<Money> &net, const std::optional<Money> &vat);

// The number a text begins with ("14 dni" is 14); 0 without one.
qint64 leadingDays(const QString &text);
// The due date: issue date + the days; nothing without an issue date.
std::optional<QDate> dueDateFromDays(const QDate &issue, const QString &days);
// The days from the issue date to a later due date; nothing for a due date on or before it.
std::optional<qint64> daysFromDueDate(const QDate &issue, const QDate &due);
// The VAT month of a date, "3.2024", and as shown, "03.2024".
QString vatPeriodCode(const QDate &date);
QString vatPeriodText(const QString &code);
// Month and year of a "m.yyyy" period; 0 and 0 for none.
std::pair<int, int> vatPeriodSplit(const QString &code);

// The proposed name of a scanned page: "zak" + register + "_" + number [+ "_" + the supplier's
// number] + "_s" + (attachments + 1), every "/", "\" and "*" made "-".
QString zakScanFileName(qint32 indrza, const QString &number, const QString &numdok, int attachments);

// "<symbol> dd.MM.yyyy HH:mm".
QString approvalStamp(const QString &symbol, const QDateTime &now);

// "Dokument: <kind> Nr <number> został zmieniony. Zapisać zmiany?"
QString closeQuestion(const QString &kindText, const QString &number);

// The notice box after the department changed: enabled and ticked for a new document (cleared for
// a correction) when the department's address holds "@"; otherwise disabled and cleared. With no
// department the box is disabled and cleared as well, so no notice goes without an address.
struct NoticeBox {
    bool enabled = false;
    bool ticked = false;
};
NoticeBox noticeBoxFor(bool departmentChosen, const QString &address, bool newDocument);

// The payment form: whether it has no due date, and whether it settles at once. A form that is
// not found has a due date and does not settle. Throws db::Error.
struct PaymentForm {
    bool bezTerminu = false;
    bool autoRozlicz = false;
};
PaymentForm paymentForm(db::Database &database, const QVariant &indfpl);
// A document of this form and days settles at once: the form settles at once and the days are 0.
bool OdczytAutoRozlicz(db::Database &database, qint64 days, const QVariant &indfpl);

// The departments' e-mail addresses by id.
QHash<qint64, QString> departmentMail(db::Database &database);

// The subjects the register's documents are most often about, at most `count`, in alphabetical
// order; none for a count below 1. Throws db::Error.
QStringList subjectHints(db::Database &database, qint32 indrza, int count);

// A stored document for correction: its version, its fields, rate amounts merged into `rates` by
// code, and its links. Nothing when the register has no such document. Throws db::Error.
std::optional<ZakDocument> readDocument(db::Database &database, qint32 indrza, const QString &number, QList<ZakRateRow> rates);
// The stored document's version; null when there is none. Throws db::Error.
lists::RowVersion readDocumentVersion(db::Database &database, qint32 indrza, const QString &number);
// How the versions of stored documents are told apart (what readDocumentVersion reads).
const lists::VersionedTable &zakDocumentVersions();
// The version of the document of that rowid, as its save reads the row it has just inserted.
lists::RowVersion readDocumentVersionAt(db::Database &database, qint64 rowid);
// What became of the document `loaded` was read from, gone since from the register and number it
// was loaded by (lists::findGoneRow): run after the save's transaction. Throws db::Error.
lists::GoneRow findGoneDocument(db::Database &database, const lists::RowVersion &loaded, qint32 indrza, const QString &number);

}  // namespace kv::registers
