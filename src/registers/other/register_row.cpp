/*
 * Reads, creates, changes and deletes register rows in swrup, and supplies the wizard's summary
 * and page flow. The three writing functions open a transaction first, repeat their checks inside
 * it and commit last, so an early return or an exception leaves without a commit. Expected
 * obstacles come back as result values, while database errors reach the caller as exceptions.
 * Creating and saving share upoRegisterFields(), which makes it the one place where a row is
 * turned into column values.
 */
#include "registers/other/register_row.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/ui/held_messages.h"

#include <QList>
#include <QStringList>

namespace kv::registers {

namespace {

// Any value other than 0 counts as true, so both the -1 written by yesNo() and a 1 are understood.
// Null converts to 0 and so reads as false.
bool flag(const QVariant &v) { return v.toLongLong() != 0; }
QVariant yesNo(bool b) { return b ? -1 : 0; }

const QString kSelect = QStringLiteral(
    "SELECT Indrup, nazwa, rodzaj, Roboczy, Przekaz, Dokumenty, Zatwierdzanie, NumAuto, NumEdycja, NumSzablon, "
    "NumMiesieczna, Startszu, StartDotLinie FROM swrup WHERE Indrup = ?");

// Null, empty or blank input becomes null; "12" becomes the number 12. Text that is not a number
// would become 0, as toLongLong() yields 0 when it cannot convert.
QVariant numberOrNull(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    return v.toLongLong();
}

}  // namespace

std::optional<UpoRegisterRow> readUpoRegister(db::Database &database, qint32 id)
{
    std::optional<UpoRegisterRow> out;
    // Columns are taken by position, 0 to 12 in the order of kSelect. A column inserted into the
    // query shifts all those after it. When no row matches, the callback does not run and the
    // result stays empty.
    database.forEachRow(kSelect, {id}, [&out](const QList<QVariant> &r) {
        UpoRegisterRow row;
        row.Indrup = r.at(0).toInt();
        row.nazwa = r.at(1).toString();
        row.rodzaj = r.at(2).toString();
        row.Roboczy = flag(r.at(3));
        row.Przekaz = flag(r.at(4));
        row.Dokumenty = r.at(5).toString();
        row.Zatwierdzanie = flag(r.at(6));
        row.NumAuto = flag(r.at(7));
        row.NumEdycja = flag(r.at(8));
        row.NumSzablon = r.at(9).toString();
        row.NumMiesieczna = flag(r.at(10));
        row.Startszu = r.at(11);
        row.StartDotLinie = r.at(12);
        out = row;
        return false;
    });
    return out;
}

bool upoRegisterNameExists(db::Database &database, const QString &name)
{
    // nazwa compares through the Polish collation, letter case aside.
    return database.scalar(QStringLiteral("SELECT count(*) FROM swrup WHERE nazwa = ?"), {name}).toInt() > 0;
}

// An empty name or kind is passed as null instead of empty text, and an empty number template
// becomes "Numer", so a register is not written without one. The column names go straight into the
// SQL of saveUpoRegister(), so they must remain fixed texts.
lists::FieldValues upoRegisterFields(const UpoRegisterRow &row)
{
    return {
        {QStringLiteral("nazwa"), row.nazwa.isEmpty() ? QVariant() : QVariant(row.nazwa)},
        {QStringLiteral("rodzaj"), row.rodzaj.isEmpty() ? QVariant() : QVariant(row.rodzaj)},
        {QStringLiteral("Roboczy"), yesNo(row.Roboczy)},
        {QStringLiteral("Przekaz"), yesNo(row.Przekaz)},
        {QStringLiteral("Dokumenty"), row.Dokumenty},
        {QStringLiteral("Zatwierdzanie"), yesNo(row.Zatwierdzanie)},
        {QStringLiteral("NumAuto"), yesNo(row.NumAuto)},
        {QStringLiteral("NumEdycja"), yesNo(row.NumEdycja)},
        {QStringLiteral("NumSzablon"), row.NumSzablon.isEmpty() ? QStringLiteral("Numer") : row.NumSzablon},
        {QStringLiteral("NumMiesieczna"), yesNo(row.NumMiesieczna)},
        {QStringLiteral("Startszu"), numberOrNull(row.Startszu)},
        {QStringLiteral("StartDotLinie"), numberOrNull(row.StartDotLinie)},
    };
}

bool upoMonthlyNeedsMonth(const UpoRegisterRow &row)
{
    // Monthly numbering with the template "Numer" gives true, with "Numer/Miesiąc" false. The
    // slash is part of the search, so the month has to follow another part: "Miesiąc/Numer" would
    // still be reported.
    return row.NumMiesieczna && !row.NumSzablon.contains(QStringLiteral("/Miesiąc"));
}

QString upoMonthlyMessage()
{
    return QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze dokumentu "
                          "zawarty był numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.");
}

// Changes an existing register. sawEmpty says that the caller found no documents in it; shown,
// when given, lets the function refuse a row that has changed since it was displayed. When
// sawEmpty is false nothing is counted and the row is written as the caller filled it.
UpoWrite saveUpoRegister(db::Database &database, const UpoRegisterRow &row, bool sawEmpty, ui::DialogService &dialogs,
                         lists::WindowRow *shown)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        db::Transaction t(database);
        if (shown && !shown->holds())
            return UpoWrite::NotAsShown;
        // The stored row serves two purposes: it shows that the register still exists, and it
        // provides the old values for fields that turn out to be locked.
        const std::optional<UpoRegisterRow> stored = readUpoRegister(database, row.Indrup);
        if (!stored)
            return UpoWrite::Missing;
        UpoRegisterRow written = row;
        bool nowLocked = false;
        // Whether the register is empty is decided again under the write lock: documents saved since
        // the dialog loaded lock the fields their numbers depend on.
        if (sawEmpty &&
            database.scalar(QStringLiteral("SELECT count(*) FROM kvupo WHERE Indrup = ?"), {row.Indrup}).toInt() > 0) {
            // If the caller saw no documents and one has been saved since, the count is 1: these
            // four fields keep their stored values, the others are still written, and the caller
            // receives NowLocked instead of Done.
            nowLocked = true;
            written.rodzaj = stored->rodzaj;
            written.NumMiesieczna = stored->NumMiesieczna;
            written.NumSzablon = stored->NumSzablon;
            written.Roboczy = stored->Roboczy;
        }
        // Built after the locked fields were put back, so the record check judges exactly what
        // will be written. Without a catalog nothing can be checked and the write is refused.
        const lists::FieldValues fields = upoRegisterFields(written);
        if (!database.catalog() || !lists::RstCheck(*database.catalog(), QStringLiteral("swrup"), fields, held))
            return UpoWrite::Refused;
        QStringList sets;
        db::Params values;
        // Names and values are collected in the same loop so that each placeholder meets its own
        // value. The id is added after the loop because its placeholder, in the WHERE clause, is
        // the last.
        for (const auto &[name, value] : fields) {
            sets << name + QStringLiteral(" = ?");  // the program's own column names
            values << value;
        }
        values << row.Indrup;
        database.execute(QStringLiteral("UPDATE swrup SET ") + sets.join(u", ") + QStringLiteral(" WHERE Indrup = ?"), values);
        if (shown)
            shown->wrote();
        t.commit();
        return nowLocked ? UpoWrite::NowLocked : UpoWrite::Done;
    });
}

QString upoNameTakenMessage(const QString &name)
{
    return QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
}

UpoWrite createUpoRegister(db::Database &database, const UpoRegisterRow &row, ui::DialogService &dialogs, qint32 *createdId)
{
    // What the record check says waits until the write lock is given back.
    return ui::withHeldMessages(dialogs, [&](ui::DialogService &held) {
        db::Transaction t(database);
        // Checked before the insert to give a clear answer instead of a database error.
        if (upoRegisterNameExists(database, row.nazwa))
            return UpoWrite::NameTaken;
        lists::FieldValues fields = upoRegisterFields(row);
        // The wizard leaves the approvals and the hint lines to the table's defaults.
        fields.removeIf([](const std::pair<QString, QVariant> &f) {
            return f.first == u"Zatwierdzanie" || f.first == u"StartDotLinie";
        });
        // upoRegisterFields() turns a missing start template into null, but a new register stores
        // 0 for it. Saving an existing register does not make this replacement.
        for (auto &[name, value] : fields)
            if (name == u"Startszu" && value.isNull())
                value = 0;
        if (!database.catalog() || !lists::RstCheck(*database.catalog(), QStringLiteral("swrup"), fields, held))
            return UpoWrite::Refused;
        qint32 id = 0;
        try {
            // If the insert fails, the name is looked up again: when it now exists, the failure is
            // reported as NameTaken, and any other error is passed on unchanged.
            id = insertRow(database, QStringLiteral("swrup"), fields);
        } catch (const db::Error &) {
            // A register of that name saved meanwhile by another program.
            if (upoRegisterNameExists(database, row.nazwa))
                return UpoWrite::NameTaken;
            throw;
        }
        t.commit();
        // Set only after the commit, so the caller does not receive the id of a register that was
        // not kept. The pointer may be null.
        if (createdId)
            *createdId = id;
        return UpoWrite::Done;
    });
}

// Removes a register with its documents and their dblnk rows in one transaction. Nothing is
// deleted until both checks have passed: the register must still match what was counted, if a
// count is given, and none of its documents may have a wskzam other than 0.
UpoDelete deleteUpoRegister(db::Database &database, qint32 id, qint32 *deleted, CountedRegister *counted)
{
    db::Transaction t(database);
    if (counted && !counted->holds())
        return UpoDelete::NotAsCounted;
    if (database.scalar(QStringLiteral("SELECT count(*) FROM kvupo WHERE Indrup = ? AND wskzam <> 0"), {id}).toInt() > 0)
        return UpoDelete::ClosedMonth;
    // The dependent rows go first and the register last, so that no step leaves rows pointing to a
    // register already removed.
    database.execute(QStringLiteral("DELETE FROM dblnk WHERE tablica = 'KVUPO' AND rejestr = ?"), {id});
    // Only this result is reported as the number deleted; the dblnk rows and the register itself
    // are not included.
    const int count = database.execute(QStringLiteral("DELETE FROM kvupo WHERE Indrup = ?"), {id});
    database.execute(QStringLiteral("DELETE FROM swrup WHERE Indrup = ?"), {id});
    t.commit();
    if (deleted)
        *deleted = count;
    return UpoDelete::Done;
}

QString BuildUpoSummary(const UpoWizardSummary &s)
{
    // The lists are joined into one before join() runs, so the numbering lines get the same line
    // breaks as the first three.
    return (QStringList{QStringLiteral("Nazwa rejestru: ") + s.nazwa, QStringLiteral("Rodzaj rejestru: ") + s.kindText,
                        QStringLiteral("Dokumenty: ") + s.templateNames} +
            numberingSummaryLines(s, QStringLiteral("Numer")))
        .join(QStringLiteral("\r\n"));
}

// Describes the steps for creating a register: name, kind with templates, then the shared
// numbering steps. The page names must match kPages, and the focus names the object names given to
// the wizard's fields.
WizardFlow upoWizardFlow()
{
    const QString hint = wizardNextHint();
    WizardStep name;
    name.page = QStringLiteral("Nowy");
    name.title = QStringLiteral("Wprowadź nazwę nowego rejestru dokumentów innych.") + hint;
    name.focus = QStringLiteral("txtNazwa");
    name.backTitle = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr dokumentów innych. Wprowadź nazwę rejestru.") + hint;
    // The name page is the first of the steps, so it offers no way back.
    name.backShown = false;
    WizardStep kinds;
    kinds.page = QStringLiteral("Dokumenty");
    kinds.title = QStringLiteral("Zaznacz dokumenty, które będzie zawierał rejestr.") + hint;
    kinds.focus = QStringLiteral("cmbRodzaj");
    kinds.backTitle = QStringLiteral("Wybierz rodzaj rejestru oraz zaznacz dokumenty, które będzie zawierał rejestr.") + hint;
    kinds.backFocus = kinds.focus;
    return {QList<WizardStep>{name, kinds} + wizardNumberingSteps(), QStringLiteral("dokumentów innych")};
}

}  // namespace kv::registers
