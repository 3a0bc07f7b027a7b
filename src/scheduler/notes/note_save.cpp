/*
 * Checks a note and writes it to kvter, as one row or a series, inside one transaction. checkNote
 * is not called by saveNote, so the caller runs it first for the early messages; writeNote asks
 * again, under the lock, about the number, the period and the closed month. saveNote runs
 * writeNote in a loop: when the corrected note is gone from its number, it looks for the note once
 * that transaction has ended, and then reports a move, asks about a deletion or tries again.
 */
#include "scheduler/notes/note_save.h"

#include "core/rights.h"
#include "platform/db/database.h"
#include "schema/table_builders.h"
#include "scheduler/notes/recurrence.h"
#include "shell/stored_register.h"

#include <cmath>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

Refusal info(const QString &text, NoteFocus field = NoteFocus::None)
{
    return {Refusal::Rodzaj::Information, text, {}, field};
}

Refusal warning(const QString &text) { return {Refusal::Rodzaj::Warning, text, {}, NoteFocus::None}; }

Refusal noPeriod(const QDate &data, const QString &then = {})
{
    return {Refusal::Rodzaj::NoPeriod, then, data, NoteFocus::None};
}

bool closed(db::Database &database, qint32 rejestr, const QDate &data, const shell::NumberingReport &report)
{
    return shell::ZamknietyRejestr(database, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()),
                                   report);
}

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

template <class T>
QVariant value(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Hours and durations are stored as the two-decimal numbers they stand for (1.3, not 1.2999999).
QVariant hourCount(const std::optional<float> &v)
{
    // The float 1.3 widens to about 1.29999995; times 100 that is about 129.999995, which rounds
    // to 130 and divides back to the double 1.3. No value stays null rather than 0.
    return v ? QVariant(std::round(double(*v) * 100.0) / 100.0) : QVariant();
}

QVariant hour(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Text that is no valid time, such as "24:00", becomes null just as an empty text does; no
    // refusal is raised here.
    const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
    return t.isValid() ? QVariant(t) : QVariant();
}

// The number and date come beside the note because a series writes the same note under several of
// them. Miesiac and Rok are taken from `data`, never from the editor, so the three columns agree.
Row row(const Note &n, const QString &numer, const QDate &data, const QDateTime &now)
{
    return {
        {QStringLiteral("Indrte"), n.indrte},
        {QStringLiteral("Numer"), numer},
        {QStringLiteral("Data"), data},
        {QStringLiteral("Godz"), hour(n.godz)},
        {QStringLiteral("CzasTrw"), hourCount(n.czasTrw)},
        {QStringLiteral("Indstt"), value(n.indstt)},
        {QStringLiteral("Indrnt"), value(n.indrnt)},
        {QStringLiteral("Tresc"), textOrNull(n.tresc)},
        {QStringLiteral("Uwagi"), textOrNull(n.uwagi)},
        {QStringLiteral("Opis"), textOrNull(n.opis)},
        {QStringLiteral("Miesiac"), data.month()},
        {QStringLiteral("Rok"), data.year()},
        {QStringLiteral("Indoso"), n.owner},
        {QStringLiteral("Datazap"), now},
    };
}

// Names and placeholders are gathered in one pass, so the n-th value belongs to the n-th column.
// The names go into the SQL text itself and must come from code, never from what a user typed; the
// values are bound.
void insert(db::Database &database, const Row &w)
{
    QStringList fields;
    QStringList chars;
    db::Params values;
    for (const auto &[field, v] : w) {
        fields << field;
        chars << QStringLiteral("?");
        values << v;
    }
    database.execute(QStringLiteral("INSERT INTO kvter (%1) VALUES (%2)").arg(fields.join(u", "), chars.join(u", ")),
                 values);
}

QString noNumberMessage() { return QStringLiteral("Wprowadź numer notatki i spróbuj ponownie."); }

bool numberTaken(db::Database &database, qint32 rejestr, const QString &numer)
{
    // Selecting the constant 1 makes a null answer mean that no row matched, whatever the row's
    // columns hold.
    return !database.scalar(QStringLiteral("SELECT 1 FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, numer})
                .isNull();
}

}  // namespace

QString takenNumberMessage(const QString &numer)
{
    return QStringLiteral("Notatka nr ") + numer +
           QStringLiteral(" jest już zapisana w rejestrze. Popraw numer notatki i spróbuj ponownie.");
}

QString statusQuestion()
{
    return QStringLiteral("Notatka nie ma określonego statusu. Chcesz zdefiniować teraz statusy notatek terminarza?");
}

bool periodDefined(db::Database &database, const QDate &data)
{
    // An invalid date answers false without a query.
    return data.isValid() &&
           !database.scalar(QStringLiteral("SELECT 1 FROM dboko WHERE Rok = ? AND Miesiac = ?"), {data.year(), data.month()})
                .isNull();
}

// The order carries meaning: the date must be valid before its month and year are used, and the
// status comes last, so its question is put only for a note that passed the rest. For a series
// only the end's period is asked here; writeNote asks for each date it writes.
std::optional<Refusal> checkNote(db::Database &database, const Note &n, const shell::NumberingReport &report)
{
    if (n.numer.trimmed().isEmpty())
        return info(noNumberMessage(), NoteFocus::Number);
    if (!n.data.isValid())
        return info(QStringLiteral("Wprowadź datę notatki i spróbuj ponownie."), NoteFocus::Date);
    if (!periodDefined(database, n.data))
        return noPeriod(n.data);
    if (closed(database, n.indrte, n.data, report))
        return warning(shell::closedPeriodMessage(database, RegisterKind::Scheduler, n.indrte, n.data));
    if (n.recurring) {
        if (!n.dateFrom.isValid())
            return info(QStringLiteral("Wprowadź datę początkową cyklu i spróbuj ponownie."), NoteFocus::DateFrom);
        if (!n.dateTo.isValid())
            return info(QStringLiteral("Wprowadź datę końcową cyklu i spróbuj ponownie."), NoteFocus::DateTo);
        // Equal dates are refused too: a series from 5 March to 5 March has to be entered as a
        // single note.
        if (!(n.dateFrom < n.dateTo))
            return info(QStringLiteral("Data końcowa cyklu musi być większa od daty początkowej. Popraw datę i "
                                             "spróbuj ponownie."),
                              NoteFocus::DateTo);
        if (!periodDefined(database, n.dateTo))
            return noPeriod(n.dateTo, QStringLiteral("Data końcowa cyklu przekracza zdefiniowane okresy "
                                                       "obliczeniowe. Zdefiniuj okresy obliczeniowe do podanej daty "
                                                       "i spróbuj ponownie."));
        if (!n.dayCode)
            return info(QStringLiteral("Wprowadź dzień powtarzania wpisu. Uzupełnij dane i spróbuj ponownie."),
                              NoteFocus::Day);
    }
    if (!n.indstt)
        return Refusal{Refusal::Rodzaj::AskForStatus, statusQuestion(), {}, NoteFocus::None};
    return std::nullopt;
}

namespace {

// The number the corrected note was loaded under.
QString loadedNumberOf(const Note &n) { return n.loadedNumber.isEmpty() ? n.numer : n.loadedNumber; }

// One try under the write lock. `gone`: set when the corrected note is no longer stored under its
// loaded number (moved or deleted since); nothing is written then.
SaveResult writeNote(db::Database &database, const Note &n, const SaveRights &rights, const QDateTime &now,
                     const RowCheck &check, const shell::NumberingReport &report, bool &gone)
{
    SaveResult result;
    result.numberInBox = n.numer;
    // A refusal leaves without a commit, so the delete and any series rows already inserted are
    // undone; the count and number are cleared to match. `mode` and `numberInBox` keep what was
    // set before.
    auto refusal = [&result](const Refusal &o) {
        result.refusal = o;
        result.rows = 0;
        result.numer.clear();
        return result;
    };
    if (rights.viewOnly)
        return refusal({Refusal::Rodzaj::Information, core::viewOnlySaveMessage(), {}, NoteFocus::None});

    // Opened before the first read, so that the register, the version and the numbers read below
    // still hold when the rows are written.
    db::Transaction transaction(database);
    if (const shell::RegisterCheck stored = shell::checkRegister(database, RegisterKind::Scheduler, n.indrte, n.registerStored);
        !stored.holds())
        return refusal({Refusal::Rodzaj::RegisterDeleted, stored.atSaveMessage(n.registerName), {}, NoteFocus::None});

    // The stored note: a copy or a new note has none, nor a deleted note the user agreed to save
    // again as a new one. Another note stored under its number since it was deleted is none of
    // this save's.
    const QString loaded = n.mode == NoteMode::Correction && !n.loaded.againAsNew ? loadedNumberOf(n) : QString();
    lists::RowVersion version = loaded.isEmpty() ? lists::RowVersion() : readNoteVersion(database, n.indrte, loaded);
    if (lists::anotherRow(n.loaded, version))
        version = {};
    // Decides the path below: null means there is no row to correct and the note is written as a
    // new one, while a non-zero value refuses the correction as closed.
    const QVariant closedNote =
        version.isNull() ? QVariant()
                         : database.scalar(QStringLiteral("SELECT wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                           {n.indrte, loaded});
    shell::NumerSzablon numbering;
    shell::NumerSzablonOdczyt(database, RegisterKind::Scheduler, n.indrte, numbering, report);
    // A register that does not number automatically keeps the number typed by the user.
    auto numberForDay = [&](const QDate &data) {
        const QString numer = shell::NumerNastepny(database, RegisterKind::Scheduler, n.indrte, data, report);
        // With automatic numbering the answer is used even when empty and is left to the number
        // check in the loop; without it, an empty answer gives way to the typed number.
        return numbering.NumAuto || !numer.isEmpty() ? numer : n.numer;
    };

    // The columns of another user's note that only its owner or an administrator changes, with
    // their stored values.
    Row locked;
    if (!closedNote.isNull()) {
        // Read now because the delete below takes the row away. The column order matters: Indoso
        // has to stay at index 7 for noteLocked, and Data has to stay first, since the date list
        // takes `locked.first()`.
        db::Recordset stored = database.openRecordset(
            QStringLiteral("SELECT Data, Godz, CzasTrw, Tresc, Opis, Miesiac, Rok, Indoso FROM kvter WHERE Indrte = ? AND Numer = ?"),
            {n.indrte, loaded});
        if (noteLocked(n.mode, stored.field(7).value(), rights.user, rights.administrator)) {
            for (int i = 0; i < 8; ++i)
                locked.append({stored.fieldName(i), stored.field(i).value()});
        }
    }

    QString numer = n.numer;
    if (closedNote.isNull()) {
        // Looked up by its identity once the transaction has ended.
        if (!loaded.isEmpty() && lists::deletedSince(n.loaded, version)) {
            gone = true;
            return result;
        }
        result.mode = QStringLiteral("Nowy");
        numer = numberForDay(n.data);
        result.numberInBox = numer;
    } else {
        if (closedNote.toLongLong() != 0)
            return refusal(warning(
                shell::closedDocumentMessage(database, RegisterKind::Scheduler, n.indrte, loaded, QStringLiteral("Notatka"))));
        // Has to stand before the delete: it returns with nothing written and hands over the
        // stored version that the question is about.
        if (lists::mustAskWriteOver(lists::RowKind::Note, n.loadedNumber, n.loaded, version, rights.user)) {
            result.askWriteOver = version;
            return result;
        }
        // The old row goes before the loop tests the number. A correction that keeps its number 12
        // would otherwise find itself in numberTaken and be refused.
        database.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {n.indrte, loaded});
        result.mode = QStringLiteral("Popraw");
    }

    // A locked note is checked and written on its stored date, not the editor's, and is never
    // spread into a series, even when `recurring` is set.
    QList<QDate> dates{locked.isEmpty() ? n.data : locked.first().second.toDate()};
    if (n.recurring && locked.isEmpty()) {
        // Each date needs a number of its own; one typed number would already be taken at the
        // second date.
        if (!numbering.NumAuto)
            return refusal(info(QStringLiteral("Rejestr nie numeruje notatek automatycznie. Wpis cykliczny "
                                                    "wymaga automatycznej numeracji notatek."),
                                     NoteFocus::Day));
        // checkNote refuses a series without a day code, so the fallback matters only to a caller
        // that skipped it.
        dates = seriesDates(n.data, n.dateFrom, n.dateTo, n.dayCode.value_or(0));
        if (dates.isEmpty())
            return refusal({Refusal::Rodzaj::Silent, {}, {}, NoteFocus::None});
    }

    for (const QDate &data : dates) {
        // Asked anew for each date, after the earlier rows of the series are in the table, so that
        // the next number is sought with them present. A single correction skips this and keeps
        // the number in the box.
        if (n.recurring && locked.isEmpty())
            numer = numberForDay(data);
        if (!shell::isValidNumber(numer))
            return refusal(info(noNumberMessage(), NoteFocus::Number));
        if (!periodDefined(database, data))
            return refusal(noPeriod(data));
        if (closed(database, n.indrte, data, report))
            return refusal(warning(shell::closedPeriodMessage(database, RegisterKind::Scheduler, n.indrte, data)));
        // A number typed by the user (a correction, or a register that does not number by itself)
        // may belong to another note: the user corrects it, nothing is written.
        if (numberTaken(database, n.indrte, numer))
            return refusal(info(takenNumberMessage(numer), NoteFocus::Number));
        Row w = row(n, numer, data, now);
        // The corrected note stays the row it was (the first row written; a series adds new ones).
        if (!version.isNull() && version.identity && result.rows == 0)
            w.append({QString::fromUtf16(schema::kRowIdentity), *version.identity});
        // Stored values win over whatever the editor sent. For a locked note this covers the eight
        // columns read above, while the number, status, kind, remarks and Datazap stay as built.
        // Names are compared without case because one side comes from the recordset. With `locked`
        // empty nothing changes.
        for (auto &column : w) {
            for (const auto &stored : std::as_const(locked)) {
                if (column.first.compare(stored.first, Qt::CaseInsensitive) == 0)
                    column.second = stored.second;
            }
        }
        // Placed after the identity and the locked values are in, so the check sees the row
        // exactly as it will be inserted. A failure at the third date of a series also undoes the
        // first two.
        if (check) {
            if (std::optional<QString> failure = check(QStringLiteral("kvter"), w))
                return refusal(info(*failure));
        }
        insert(database, w);
        // The count is compared before it grows, so only the first insert sets the number: a
        // series of three dates ends with `rows` 3 and the number of its first note.
        if (result.rows++ == 0)
            result.numer = numer;
    }
    // Read before the commit, while the lock is still held, so it is the version this save wrote
    // and not one that a later save left.
    result.version = readNoteVersion(database, n.indrte, result.numer);
    transaction.commit();
    result.saved = true;
    return result;
}

}  // namespace

SaveResult saveNote(db::Database &database, const Note &n, const SaveRights &rights, const QDateTime &now,
                    const RowCheck &check, const shell::NumberingReport &report)
{
    // Each round is a full attempt with its own transaction, which has ended by the time writeNote
    // returns; the lookup below therefore runs outside it.
    for (;;) {
        bool goneFromNumber = false;
        SaveResult result = writeNote(database, n, rights, now, check, report, goneFromNumber);
        if (!goneFromNumber)
            return result;
        // A corrected note moved since it was loaded (into another register from the calendar) is
        // not saved here again; one deleted is saved again only when the user agrees.
        const lists::GoneRow gone = findGoneNote(database, n.loaded, n.indrte, loadedNumberOf(n));
        // What the ended transaction saw no longer holds, so everything is read again in a new
        // attempt.
        if (gone.fate == lists::GoneRow::Fate::Back)
            continue;
        if (gone.fate == lists::GoneRow::Fate::Moved)
            result.movedTo = gone.place;
        // Either `movedTo` or `askDeleted` is set, never both. Whether another note now has the
        // number is looked up only for a deleted note, as only that question mentions it.
        result.askDeleted = !result.movedTo;
        result.numberTaken = result.askDeleted && !readNoteVersion(database, n.indrte, loadedNumberOf(n)).isNull();
        return result;
    }
}

}  // namespace kv::scheduler
