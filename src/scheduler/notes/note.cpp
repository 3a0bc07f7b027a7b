/*
 * Ties the notes' table to the row-version helpers of lists and holds note rules that need no
 * window. kNoteVersions describes the table once, and reading a version, finding a gone row and
 * walking a query all pass it on. The lock decision of noteLocked is the first argument of
 * ownerToSave. The texts read from the database are meant for appendToRemarks, with
 * remarksQuestion and appendToRemarksCut for the case where they do not fit.
 */
#include "scheduler/notes/note.h"

#include "platform/db/database.h"

#include <QDateTime>

namespace kv::scheduler {

namespace {

// The line break of the text boxes.
const QString kNewLine = QStringLiteral("\n");

QString join(const QString &uwagi, const QString &data) { return uwagi + kNewLine + data; }

// A note's Indoso is its owner, whom a save by another user keeps: the row holds the moment of
// the last save, not who made it. The closing of a day or month marks the note (wskzam), which
// the save checks on its own: no save of it.
const lists::VersionedTable kNoteVersions{QStringLiteral("kvter"),
                                          {QStringLiteral("Indrte"), QStringLiteral("Numer")},
                                          QString(),
                                          QStringLiteral("Datazap"),
                                          {QStringLiteral("wskzam")},
                                          {},
                                          {},
                                          QStringLiteral("swrte")};

}  // namespace

const lists::VersionedTable &noteVersions() { return kNoteVersions; }

// The key values stand in the order of the key columns in kNoteVersions, the register first and
// then the number; swapping them would look for another row.
lists::RowVersion readNoteVersion(db::Database &database, qint32 indrte, const QString &numer)
{
    return lists::readRowVersion(database, kNoteVersions, {indrte, numer});
}

lists::GoneRow findGoneNote(db::Database &database, const lists::RowVersion &loaded, qint32 indrte, const QString &numer)
{
    return lists::findGoneRow(database, kNoteVersions, loaded, {indrte, numer});
}

// The query is the caller's, while the table description is added here, so the versions handed to
// `note` rest on the same columns as those of readNoteVersion.
void forEachNoteWithVersion(db::Database &database, const QString &sql, const db::Params &params, int values,
                            const std::function<void(const QList<QVariant> &values, lists::RowVersion &&version)> &note)
{
    lists::forEachRowWithVersion(database, kNoteVersions, sql, params, values, note);
}

bool noteLocked(NoteMode mode, const QVariant &owner, const QString &userSymbol,
                        bool administrator)
{
    if (mode != NoteMode::Correction || administrator)
        return false;
    // A null owner reads as an empty string, so it differs from a user symbol that is not empty
    // and the note counts as locked.
    return owner.toString() != userSymbol;
}

QVariant ownerToSave(bool locked, const QVariant &storedOwner, const QString &userSymbol)
{
    // A locked note without an owner keeps its null, where toString alone would give an empty
    // string.
    if (locked)
        return storedOwner.isNull() ? QVariant() : QVariant(storedOwner.toString());
    return userSymbol;
}

QString authorLabel(const QDateTime &datazap, const QVariant &owner)
{
    return datazap.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + u' ' + owner.toString();
}

std::optional<QString> contractorData(db::Database &database, qint32 indkon)
{
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Telefon FROM swkon WHERE Indkon = ?"), {indkon});
    // No row gives nothing at all, which differs from a row with empty fields: that still gives
    // the spaces and line breaks.
    if (rs.eof())
        return std::nullopt;
    QString text = rs.field(0).toString() + kNewLine + rs.field(1).toString() + u' ' + rs.field(2).toString() +
                    u' ' + rs.field(3).toString() + u' ' + rs.field(4).toString() + kNewLine;
    if (const QString phone = rs.field(5).toString(); !phone.isEmpty())
        text += QStringLiteral(", tel. ") + phone;
    return text;
}

std::optional<QString> representativeData(db::Database &database, qint32 indpko)
{
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Imie, Nazwisko, Telefon, Email FROM swpko WHERE Indpko = ?"), {indpko});
    if (rs.eof())
        return std::nullopt;
    QString text = rs.field(0).toString() + u' ' + rs.field(1).toString() + kNewLine;
    // Without a phone its whole line is left out, and the e-mail follows on the line after the
    // name.
    if (const QString phone = rs.field(2).toString(); !phone.isEmpty())
        text += QStringLiteral("tel. ") + phone + kNewLine;
    text += rs.field(3).toString();
    return text;
}

std::optional<QString> appendToRemarks(const QString &uwagi, const QString &data)
{
    // Empty remarks take the data alone, without a leading line break.
    if (uwagi.isEmpty())
        return data;
    const QString together = join(uwagi, data);
    // The line break uses up one character of the limit, and a text of exactly kLongestRemarks
    // characters still fits.
    if (together.size() <= kLongestRemarks)
        return together;
    return std::nullopt;
}

QString appendToRemarksCut(const QString &uwagi, const QString &data)
{
    // The cut falls at the end, so the data lose their tail before the remarks lose anything.
    return join(uwagi, data).left(kLongestRemarks);
}

QString remarksQuestion(bool contractor)
{
    return contractor ? QStringLiteral("Pole uwagi nie może pomieścić wszystkich danych. Wyczyścić zawartość pola "
                                       "przed wpisaniem danych kontrahenta?")
                      : QStringLiteral("Pole uwagi nie może pomieścić wszystkich danych. Wyczyścić zawartość pola "
                                       "przed wpisaniem danych?");
}

}  // namespace kv::scheduler
