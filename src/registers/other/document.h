#pragma once

// An other document as its editor hands it over, and what the editor reads around it: the stored
// row, the template's text and its "@" fields, the register's start values, the departments'
// addresses, the contractor's data, the proposed scan name and the texts of the notice. No
// widgets here.

#include "lists/row_version.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

// One row of kvupo. Texts are as the boxes hold them; the save turns the empty ones of the
// columns that take Null into Null.
struct UpoDocument {
    QString Numer;
    QDate Data;
    QString Numdok;
    QDate Datawaz;  // invalid: none
    QString Dotyczy;
    QVariant Indkom;  // Null: none
    QVariant Indszu;  // Null: none
    qint32 Indkon = 0;  // 0: no contractor chosen
    QString Osokon;
    QString Idekon;
    QString Nazkon;
    QString Adrkon;
    QString Tresc;  // RTF source
    bool Edycja = false;
    QString ZatwMer;
    QString ZatwZap;
    QString Uwagi;
    QString Indoso;
    bool wskzam = false;
};

// The stored document of the register with that number; nothing when there is none. Fails
// (db::Error) on a database error.
std::optional<UpoDocument> readUpoDocument(db::Database &database, qint32 indrup, const QString &number);
// The stored document's version, which the editor keeps when it loads the document for correction
// (before its fields); null when there is none. Fails (db::Error) on a database error.
lists::RowVersion readUpoDocumentVersion(db::Database &database, qint32 indrup, const QString &number);
// How the versions of stored documents are told apart (what readUpoDocumentVersion reads).
const lists::VersionedTable &upoDocumentVersions();
// What became of the document `loaded` was read from, gone since from the register and number it
// was loaded by (lists::findGoneRow): run after the save's transaction. Fails (db::Error) on a
// database error.
lists::GoneRow findGoneUpoDocument(db::Database &database, const lists::RowVersion &loaded, qint32 indrup,
                                   const QString &number);

// The RTF source of a template; empty for an id not above 0, a missing template and a failing read.
QString TemplateText(db::Database &database, const QVariant &indszu);

// The values of the "@" fields of a document's content.
struct PlaceholderValues {
    QDate DataAktualna;  // today
    QDate UpowaznienieDataWaznosci;
    QDate UpowaznienieData;
    QString UpowaznienieNumer;
    QString KontrahentPrzedstawiciel;
    QString KontrahentNazwa;
    QString KontrahentAdres;
    QString KontrahentNIP;
    QString UzytkownikNazwa;
};

// Replaces every "@" field of the RTF source, letter case counting, by its value written as RTF
// text; dates as "dd.MM.yyyy", an empty value removes the field. A field not listed stays.
QString FillPlaceholders(const QString &rtfSource, const PlaceholderValues &values);

// What a new document of a register starts with: the start template (Null for none) and its most
// frequent subjects, as many as the register asks for.
struct UpoStartValues {
    QVariant Startszu;
    QStringList subjects;
};
UpoStartValues LoadStartValues(db::Database &database, qint32 indrup);

// The e-mail address of each department, by its id.
QHash<qint32, QString> LoadDepartmentMail(db::Database &database);

// A contractor as the editor fills its boxes from it.
struct UpoContractor {
    qint32 Indkon = 0;
    QString Nazwa;
    QString identifier;  // SymIde + ": " + NumIde, empty unless both are there
    QString address;     // Kod, Miejscowosc, Ulica and Nrdomu, a blank between them
};
// Null fields count as empty texts. Nothing for a contractor that does not exist.
std::optional<UpoContractor> readUpoContractor(db::Database &database, qint32 indkon);

// The name proposed for a scanned page: "dok" + register + "_" + number, "_" + own number when
// there is one, "_s" + (files + 1), every "/", "\" and "*" made "-".
QString upoScanFileName(qint32 indrup, const QString &number, const QString &numdok, int files);

// An approval stamp: the user's symbol, the date and the time.
QString upoApprovalStamp(const QString &userSymbol, const QDateTime &now);

// The notice of a registered document.
struct UpoNotice {
    QString templateName;
    QString Dotyczy;
    QString Osokon;
    QString Idekon;
    QString Nazkon;
    QString Adrkon;
    QString Uwagi;
    QStringList files;  // absolute paths
};
QString upoNoticeBody(const UpoNotice &n);
// The "mailto:" link of the notice, every value percent-encoded, each file a "file://" URL.
QUrl upoNoticeLink(const QString &recipient, const UpoNotice &n);

}  // namespace kv::registers
