/*
 * Carries a purchase register between ZakRegisterRow and the swrza table, deletes one with its
 * dependent rows, and holds the rules and texts of the wizard. Create, save and delete each run in
 * one transaction: they test their conditions first, return a result code without committing when
 * one fails, and commit after the last step. Create and save share one mapping of fields, in which
 * switches are stored as -1 or 0 and empty values as NULL. The wizard functions at the end touch
 * no database; they only return queries, texts and steps.
 */
#include "registers/purchase/register_row.h"

#include "platform/db/database.h"
#include "platform/ui/held_messages.h"

#include <QStringList>

namespace kv::registers {

namespace {

// Anything but zero counts as set, so both -1 and 1 read as true, while NULL converts to 0 and
// reads as false.
bool flag(const QVariant &v) { return v.toLongLong() != 0; }
// A set switch is stored as -1, so SQL conditions on such columns should compare with <> 0 and not
// with = 1.
QVariant yesNo(bool b) { return b ? -1 : 0; }
// Empty text and NULL are both written as NULL, so a cleared field does not leave an empty string
// in the table.
QVariant textOrNull(const QVariant &v) { return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(v.toString()); }
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// The text "12" becomes the number 12 and an empty text becomes NULL, but 0 stays 0 and is not
// taken for a missing id.
QVariant idOrNull(const QVariant &v) { return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(v.toLongLong()); }

const QString kTable = QStringLiteral("swrza");
const QString kKey = QStringLiteral("Indrza");

// readZakRegister() takes the columns by position, 0 to 24. A column added in the middle shifts
// every index after it, so a new one belongs at the end.
const QString kSelect = QStringLiteral(
    "SELECT Indrza, nazwa, rodzaj, Dokumenty, Roboczy, StawkiVAT, termin, wyroznik, wyroznik2, Zatwierdzanie, Indwal, "
    "NumAuto, NumEdycja, NumSzablon, NumMiesieczna, StartDok, Startfpl, Startkom, Startwal, Startwks, StartDotLinie, "
    "KasaIndrka, KasaKPIndopk, KasaKWIndopk, KasaAutoMod FROM swrza WHERE Indrza = ?");

}  // namespace

// Returns an empty optional when no register has this id, which saveZakRegister() uses as its test
// of existence.
std::optional<ZakRegisterRow> readZakRegister(db::Database &database, qint32 id)
{
    std::optional<ZakRegisterRow> out;
    database.forEachRow(kSelect, {id}, [&out](const QList<QVariant> &r) {
        ZakRegisterRow row;
        row.Indrza = r.at(0).toInt();
        row.nazwa = r.at(1).toString();
        row.rodzaj = r.at(2).toString();
        row.Dokumenty = r.at(3).toString();
        row.Roboczy = flag(r.at(4));
        row.StawkiVAT = flag(r.at(5));
        row.termin = flag(r.at(6));
        row.wyroznik = flag(r.at(7));
        row.wyroznik2 = flag(r.at(8));
        row.Zatwierdzanie = flag(r.at(9));
        // Optional columns stay QVariant, so a NULL is kept apart from 0 or an empty text until
        // the row is written back.
        row.Indwal = r.at(10);
        row.NumAuto = flag(r.at(11));
        row.NumEdycja = flag(r.at(12));
        row.NumSzablon = r.at(13).toString();
        row.NumMiesieczna = flag(r.at(14));
        row.StartDok = r.at(15);
        row.Startfpl = r.at(16);
        row.Startkom = r.at(17);
        row.Startwal = r.at(18);
        row.Startwks = r.at(19);
        row.StartDotLinie = r.at(20);
        row.KasaIndrka = r.at(21);
        row.KasaKPIndopk = r.at(22);
        row.KasaKWIndopk = r.at(23);
        row.KasaAutoMod = flag(r.at(24));
        out = row;
        // The query is by key, so the first row is all that is needed.
        return false;
    });
    return out;
}

// The register with exceptId is left out of the count, so saving register 5 under its unchanged
// name finds no conflict, while the same name on register 7 does.
bool zakRegisterNameTaken(db::Database &database, const QString &name, qint32 exceptId)
{
    // nazwa compares through the Polish collation, letter case aside.
    return database.scalar(QStringLiteral("SELECT count(*) FROM swrza WHERE nazwa = ? AND Indrza <> ?"), {name, exceptId})
               .toInt() > 0;
}

// The 17 fields the wizard sets. Startkom, Startwal, Startwks and the Kasa fields are absent, so
// an insert leaves them to the table, and an empty number template is stored as "Numer".
lists::FieldValues zakRegisterNewFields(const ZakRegisterRow &row)
{
    return {
        {QStringLiteral("nazwa"), textOrNull(row.nazwa)},
        {QStringLiteral("Dokumenty"), textOrNull(row.Dokumenty)},
        {QStringLiteral("NumAuto"), yesNo(row.NumAuto)},
        {QStringLiteral("NumEdycja"), yesNo(row.NumEdycja)},
        {QStringLiteral("rodzaj"), textOrNull(row.rodzaj)},
        {QStringLiteral("Roboczy"), yesNo(row.Roboczy)},
        {QStringLiteral("StartDok"), textOrNull(row.StartDok)},
        {QStringLiteral("Startfpl"), idOrNull(row.Startfpl)},
        {QStringLiteral("StartDotLinie"), idOrNull(row.StartDotLinie)},
        {QStringLiteral("StawkiVAT"), yesNo(row.StawkiVAT)},
        {QStringLiteral("termin"), yesNo(row.termin)},
        {QStringLiteral("wyroznik"), yesNo(row.wyroznik)},
        {QStringLiteral("wyroznik2"), yesNo(row.wyroznik2)},
        {QStringLiteral("Indwal"), textOrNull(row.Indwal)},
        {QStringLiteral("Zatwierdzanie"), yesNo(row.Zatwierdzanie)},
        {QStringLiteral("NumSzablon"), row.NumSzablon.isEmpty() ? QStringLiteral("Numer") : row.NumSzablon},
        {QStringLiteral("NumMiesieczna"), yesNo(row.NumMiesieczna)},
    };
}

// The full set for saving: the 17 fields of a new register and 7 more, which makes every column of
// kSelect except the key. A column missing here would be read but never saved.
lists::FieldValues zakRegisterFields(const ZakRegisterRow &row)
{
    lists::FieldValues f = zakRegisterNewFields(row);
    f << std::pair{QStringLiteral("Startkom"), idOrNull(row.Startkom)}
      << std::pair{QStringLiteral("Startwal"), textOrNull(row.Startwal)}
      << std::pair{QStringLiteral("Startwks"), textOrNull(row.Startwks)}
      << std::pair{QStringLiteral("KasaIndrka"), idOrNull(row.KasaIndrka)}
      << std::pair{QStringLiteral("KasaKPIndopk"), idOrNull(row.KasaKPIndopk)}
      << std::pair{QStringLiteral("KasaKWIndopk"), idOrNull(row.KasaKWIndopk)}
      << std::pair{QStringLiteral("KasaAutoMod"), yesNo(row.KasaAutoMod)};
    return f;
}

ZakWrite createZakRegister(db::Database &database, const ZakRegisterRow &row, ui::DialogService &dialogs, qint32 *createdId)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        // The name check and the insert share one transaction, so the answer of the check still
        // applies when the row is written.
        db::Transaction t(database);
        if (zakRegisterNameTaken(database, row.nazwa))
            return ZakWrite::NameTaken;
        const qint32 id = insertCheckedRow(database, kTable, zakRegisterNewFields(row), held);
        // An id of 0 means that the checked insert wrote no row.
        if (id == 0)
            return ZakWrite::Refused;
        t.commit();
        // Set only after the commit, so the caller never receives the id of a register that was
        // not kept.
        if (createdId)
            *createdId = id;
        return ZakWrite::Done;
    });
}

ZakWrite saveZakRegister(db::Database &database, const ZakRegisterRow &row, ui::DialogService &dialogs,
                         lists::WindowRow *shown)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        db::Transaction t(database);
        // The comparison with the row the window showed comes first, so a register changed
        // meanwhile is reported as such before its existence or name is looked at. Without a shown
        // row the step is skipped.
        if (shown && !shown->holds())
            return ZakWrite::NotAsShown;
        if (!readZakRegister(database, row.Indrza))
            return ZakWrite::Missing;
        // The register's own id is passed, otherwise its present name would count as taken.
        if (zakRegisterNameTaken(database, row.nazwa, row.Indrza))
            return ZakWrite::NameTaken;
        if (!updateCheckedRow(database, kTable, kKey, row.Indrza, zakRegisterFields(row), held))
            return ZakWrite::Refused;
        if (shown)
            shown->wrote();
        t.commit();
        return ZakWrite::Done;
    });
}

ZakDelete deleteZakRegister(db::Database &database, qint32 id, qint32 *deleted, CountedRegister *counted)
{
    db::Transaction t(database);
    // Tested inside the transaction, so the delete applies to the state that was just compared
    // with the user's confirmation.
    if (counted && !counted->holds())
        return ZakDelete::NotAsCounted;
    // One document with wskzam set blocks the whole delete: with 200 documents and a single marked
    // one, nothing is removed.
    if (database.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = ? AND wskzam <> 0"), {id}).toInt() > 0)
        return ZakDelete::ClosedMonth;
    // Dependent rows go first: the links recorded for the register's documents, then the rows of
    // zapoz, the documents and finally the register. The links are found by table name and
    // register, so they need no join with the documents.
    database.execute(QStringLiteral("DELETE FROM dblnk WHERE tablica = 'ZADOK' AND rejestr = ?"), {id});
    database.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ?"), {id});
    // The number of rows removed here is what the caller gets back as the count of deleted
    // documents.
    const int documents = database.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = ?"), {id});
    database.execute(QStringLiteral("DELETE FROM swrza WHERE Indrza = ?"), {id});
    t.commit();
    if (deleted)
        *deleted = documents;
    return ZakDelete::Done;
}

// Gives the query for the document kinds a register may contain, with two flags: V takes kinds
// with DokVAT set, R those without it, and O all of them. The codes are compared exactly, and any
// other code returns an empty rule.
ZakKindRule zakKindRule(const QString &kind)
{
    if (kind == u"V")
        return {QStringLiteral("SELECT inddok, nazwa FROM swdza WHERE DokVAT <> 0 ORDER BY nazwa"), true, false};
    if (kind == u"R")
        return {QStringLiteral("SELECT inddok, nazwa FROM swdza WHERE DokVAT = 0 ORDER BY nazwa"), false, true};
    if (kind == u"O")
        return {QStringLiteral("SELECT inddok, nazwa FROM swdza ORDER BY nazwa"), false, false};
    return {};
}

// Lines are joined with CR LF, with the numbering lines between the documents and the register
// kind. The kind appears as its code, so a VAT register reads "Rodzaj rejestru: V".
QString BuildSummary(const ZakWizardSummary &s)
{
    return (QStringList{QStringLiteral("Nazwa rejestru: ") + s.nazwa, QStringLiteral("Dokumenty: ") + s.dokumenty} +
            numberingSummaryLines(s, QStringLiteral("Numer")) +
            QStringList{QStringLiteral("Rodzaj rejestru: ") + s.rodzaj, QStringLiteral("Stawki VAT: ") + yesNoText(s.stawkiVAT),
                        QStringLiteral("Termin płatności: ") + yesNoText(s.termin),
                        QStringLiteral("Wstępna dekretacja: ") + yesNoText(s.wyroznik),
                        QStringLiteral("Zatwierdzanie: ") + yesNoText(s.zatwierdzanie)})
        .join(QStringLiteral("\r\n"));
}

QString zakWizardStartTitle() { return wizardStartTitle(); }

// The order of the creation steps: name, document kinds, register kind, then the numbering steps.
// Page names must match kPages in the window, and the focus names must match the object names of
// its controls, such as lstDokumenty.
WizardFlow zakWizardFlow()
{
    const QString hint = wizardNextHint();
    const QString documents = QStringLiteral("Zaznacz dokumenty, które będzie zawierał rejestr.") + hint;
    WizardStep name;
    name.page = QStringLiteral("Nowy");
    name.title = QStringLiteral("Wprowadź nazwę nowego rejestru dokumentu zakupu.") + hint;
    name.focus = QStringLiteral("txtNazwa");
    name.backTitle = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr dokumentów zakupu. Wprowadź nazwę rejestru.") + hint;
    name.backShown = false;
    WizardStep kinds;
    kinds.page = QStringLiteral("Dokumenty");
    kinds.title = documents;
    kinds.focus = QStringLiteral("lstDokumenty");
    kinds.backFocus = kinds.focus;
    WizardStep kind;
    kind.page = QStringLiteral("Rodzaj");
    kind.title = QStringLiteral("Wybierz walutę, określ rodzaj rejestru.") + hint;
    kind.backTitle = QStringLiteral("Określ rodzaj rejestru.") + hint;
    kind.backNextCaption = QStringLiteral("Dalej >");
    return {QList<WizardStep>{name, kinds, kind} + wizardNumberingSteps(), QStringLiteral("dokumentów zakupu")};
}

// The flow is built anew for each call and no position is kept, so the result depends only on the
// page and the choice passed in.
ZakWizardMove zakWizardNext(const QString &page, ZakStartChoice choice) { return wizardNext(zakWizardFlow(), page, choice); }

ZakWizardMove zakWizardBack(const QString &page) { return wizardBack(zakWizardFlow(), page); }

}  // namespace kv::registers
