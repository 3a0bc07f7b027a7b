/*
 * Reads, creates, saves and deletes rows of swrko together with what depends on them in kvkor and
 * dblnk. Each write opens a transaction, repeats under its lock the checks that other users could
 * have upset, and commits only at the end, so an early return leaves the database as it was.
 * createKorRegister and saveKorRegister share korRegisterFields for turning a record into column
 * values, and hold back messages until the transaction is over. The last two functions supply the
 * wizard's summary text and its first steps.
 */
#include "registers/correspondence/register_row.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/held_messages.h"

namespace kv::registers {

namespace {

// NULL converts to 0 and so reads as false; any other nonzero number, 1 as well as -1, reads as
// true.
bool flag(const QVariant &v) { return v.toLongLong() != 0; }
// True is stored as -1, so a query on these columns should compare with 0 rather than with 1.
QVariant yesNo(bool b) { return b ? -1 : 0; }

// The column order is bound to the indexes 0 to 13 in readKorRegister; a column added in the
// middle shifts all that follow.
const QString kSelect = QStringLiteral(
    "SELECT Indrko, nazwa, rodzaj, Roboczy, Poczta, Akceptacja, Sprawa, Odpowiedz, NumAuto, NumEdycja, NumSzablon, "
    "NumMiesieczna, Startkom, StartDotLinie FROM swrko WHERE Indrko = ?");

qint32 entryCount(db::Database &database, qint32 id)
{
    return database.scalar(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = ?"), {id}).toInt();
}

}  // namespace

std::optional<KorRegisterRow> readKorRegister(db::Database &database, qint32 id)
{
    std::optional<KorRegisterRow> out;
    database.forEachRow(kSelect, {id}, [&out](const QList<QVariant> &r) {
        KorRegisterRow row;
        row.Indrko = r.at(0).toInt();
        row.nazwa = r.at(1).toString();
        row.rodzaj = r.at(2).toString();
        row.Roboczy = flag(r.at(3));
        row.Poczta = flag(r.at(4));
        row.Akceptacja = flag(r.at(5));
        row.Sprawa = flag(r.at(6));
        row.Odpowiedz = flag(r.at(7));
        row.NumAuto = flag(r.at(8));
        row.NumEdycja = flag(r.at(9));
        row.NumSzablon = r.at(10).toString();
        row.NumMiesieczna = flag(r.at(11));
        // Startkom and StartDotLinie stay QVariants so that NULL remains distinct from 0.
        row.Startkom = r.at(12);
        row.StartDotLinie = r.at(13);
        out = row;
        // Returning false ends the iteration after the first row. Without a row the callback does
        // not run and the result stays empty.
        return false;
    });
    return out;
}

bool korRegisterNameExists(db::Database &database, const QString &name)
{
    // nazwa compares through the Polish collation, letter case aside.
    return database.scalar(QStringLiteral("SELECT count(*) FROM swrko WHERE nazwa = ?"), {name}).toInt() > 0;
}

// Empty texts become NULL, except the template, which falls back to "Numer". An empty Startkom
// becomes NULL too, since toLongLong() would turn it into department 0; a StartDotLinie of 0 is
// kept as 0.
lists::FieldValues korRegisterFields(const KorRegisterRow &row, bool withSprawa)
{
    lists::FieldValues f = {
        {QStringLiteral("nazwa"), row.nazwa.isEmpty() ? QVariant() : QVariant(row.nazwa)},
        {QStringLiteral("rodzaj"), row.rodzaj.isEmpty() ? QVariant() : QVariant(row.rodzaj)},
        {QStringLiteral("Roboczy"), yesNo(row.Roboczy)},
        {QStringLiteral("Poczta"), yesNo(row.Poczta)},
        {QStringLiteral("Akceptacja"), yesNo(row.Akceptacja)},
    };
    if (withSprawa)
        f << std::pair{QStringLiteral("Sprawa"), yesNo(row.Sprawa)};
    f << std::pair{QStringLiteral("Odpowiedz"), yesNo(row.Odpowiedz)}
      << std::pair{QStringLiteral("NumAuto"), yesNo(row.NumAuto)}
      << std::pair{QStringLiteral("NumEdycja"), yesNo(row.NumEdycja)}
      << std::pair{QStringLiteral("NumSzablon"), row.NumSzablon.isEmpty() ? QStringLiteral("Numer") : row.NumSzablon}
      << std::pair{QStringLiteral("NumMiesieczna"), yesNo(row.NumMiesieczna)}
      << std::pair{QStringLiteral("Startkom"),
                   row.Startkom.isNull() || row.Startkom.toString().isEmpty() ? QVariant() : QVariant(row.Startkom.toLongLong())}
      << std::pair{QStringLiteral("StartDotLinie"), row.StartDotLinie.isNull() ? QVariant() : QVariant(row.StartDotLinie.toLongLong())};
    return f;
}

// True means the combination is not acceptable: monthly numbering with the template "Numer" gives
// true, with "Numer/Miesiąc" false. Without monthly numbering the template does not matter. The
// search is case-sensitive.
bool monthlyNeedsMonth(const KorRegisterRow &row)
{
    return row.NumMiesieczna && !row.NumSzablon.contains(QStringLiteral("/Miesiąc"));
}

KorWrite createKorRegister(db::Database &database, const KorRegisterRow &row, ui::DialogService &dialogs, qint32 *createdId)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        // The transaction opens before the name is looked up, so no other writer can add the same
        // name between the check and the insert.
        db::Transaction t(database);
        if (korRegisterNameExists(database, row.nazwa))
            return KorWrite::NameTaken;
        // The wizard has no control for Sprawa: the table's default stands.
        const qint32 id = insertCheckedRow(database, QStringLiteral("swrko"), korRegisterFields(row, false), held);
        // An id of 0 means that the insert was refused; returning without commit drops the
        // transaction.
        if (id == 0)
            return KorWrite::Refused;
        t.commit();
        // Set only after the commit, so a caller never receives the id of a row that was not kept.
        if (createdId)
            *createdId = id;
        return KorWrite::Done;
    });
}

// Checks in order that the row is as shown, that it exists, and whether it is still empty, then
// updates it. NowLocked is a success with restrictions: the remaining fields are committed.
KorWrite saveKorRegister(db::Database &database, const KorRegisterRow &row, bool sawEmpty, ui::DialogService &dialogs,
                         lists::WindowRow *shown)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        db::Transaction t(database);
        if (shown && !shown->holds())
            return KorWrite::NotAsShown;
        const std::optional<KorRegisterRow> stored = readKorRegister(database, row.Indrko);
        if (!stored)
            return KorWrite::Missing;
        // A copy, because the caller's record is const and some fields may have to return to their
        // stored values.
        KorRegisterRow written = row;
        bool nowLocked = false;
        // Whether the register is empty is decided again under the write lock: entries saved since
        // the dialog loaded lock the fields that their numbers depend on.
        if (sawEmpty && entryCount(database, row.Indrko) > 0) {
            // Example: the dialog loaded an empty register and the user changed O to W and the
            // name; meanwhile a colleague saved one entry. The kind is written as O again, the new
            // name is stored and the result is NowLocked.
            nowLocked = true;
            written.rodzaj = stored->rodzaj;
            written.NumMiesieczna = stored->NumMiesieczna;
            written.NumSzablon = stored->NumSzablon;
            written.Roboczy = stored->Roboczy;
        }
        if (!updateCheckedRow(database, QStringLiteral("swrko"), QStringLiteral("Indrko"), row.Indrko,
                              korRegisterFields(written, true), held))
            return KorWrite::Refused;
        if (shown)
            shown->wrote();
        t.commit();
        return nowLocked ? KorWrite::NowLocked : KorWrite::Done;
    });
}

// Both checks come before the first change. A null `counted` skips the comparison with what the
// user was shown.
KorDelete deleteKorRegister(db::Database &database, qint32 id, CountedRegister *counted)
{
    db::Transaction t(database);
    if (counted && !counted->holds())
        return KorDelete::NotAsCounted;
    if (database.scalar(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = ? AND wskzam <> 0"), {id}).toInt() > 0)
        return KorDelete::ClosedMonth;
    // The table name is part of the condition because rejestr alone could also match attachments
    // of another table.
    database.execute(QStringLiteral("DELETE FROM dblnk WHERE tablica = 'KVKOR' AND rejestr = ?"), {id});
    // Letters of other registers forget the links to the entries that go.
    database.execute(QStringLiteral("UPDATE kvkor SET OdpIndrko = NULL, OdpNumer = NULL WHERE OdpIndrko = ? AND Indrko <> ?"),
                     {id, id});
    database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = NULL, WymNumer = NULL WHERE WymIndrko = ? AND Indrko <> ?"),
                     {id, id});
    // Entries go before the register row, so that no entry names a missing register at any point.
    database.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ?"), {id});
    database.execute(QStringLiteral("DELETE FROM swrko WHERE Indrko = ?"), {id});
    t.commit();
    return KorDelete::Done;
}

// Lines follow the order of the pages: name, kind, numbering, department. An empty choice still
// gets its line, with nothing after the colon.
QString BuildSummary(const KorWizardSummary &s)
{
    return (QStringList{QStringLiteral("Nazwa rejestru: ") + s.nazwa, QStringLiteral("Rodzaj rejestru: ") + s.kindText} +
            numberingSummaryLines(s, QStringLiteral("Numer")) +
            QStringList{QStringLiteral("Przekazano do /Otrzymano od: ") + s.departmentText})
        .join(QStringLiteral("\r\n"));
}

// The page names must match those in kreRejkor's list, and a focus such as "cmbRodzaj" is the
// object name given to the control there. The shared numbering steps follow the two steps defined
// here.
WizardFlow korWizardFlow()
{
    const QString hint = wizardNextHint();
    WizardStep name;
    name.page = QStringLiteral("Nowy");
    name.title = QStringLiteral("Wprowadź nazwę nowego rejestru korespondencji.") + hint;
    name.focus = QStringLiteral("txtNazwa");
    WizardStep kind;
    kind.page = QStringLiteral("Dokumenty");
    kind.title = QStringLiteral("Określ rodzaj rejestru.") + hint;
    kind.focus = QStringLiteral("cmbRodzaj");
    // Coming back to this page shows a different title from the first arrival but puts the focus
    // on the same control.
    kind.backTitle = QStringLiteral("Wybierz rodzaj rejestru.") + hint;
    kind.backFocus = kind.focus;
    return {QList<WizardStep>{name, kind} + wizardNumberingSteps(), QStringLiteral("korespondencji")};
}

}  // namespace kv::registers
