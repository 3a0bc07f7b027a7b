/*
 * Changes, copies and adds notes in the kvter table on behalf of the calendar. Delete, status and
 * move go through writeAsShown, which compares the stored note with the key's version and runs the
 * SQL only on a match, in the same transaction. Copy only reads, and paste opens its own
 * transaction, since a new note has no shown version to compare. Refusals come back as messages in
 * the result; nothing here catches an exception, so a database failure reaches the caller.
 */
#include "scheduler/calendar/note_commands.h"

#include "core/period_check.h"
#include "platform/db/database.h"
#include "lists/shown_row_check.h"
#include "scheduler/notes/note.h"
#include "shell/numbering.h"
#include "shell/stored_register.h"

#include <QTime>

#include <functional>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

const QString kMessage = QStringLiteral("Komunikat");

// Month and year are narrowed to the types the register check takes, so the date has to be a real
// one; both callers run periodDefined on it first.
bool monthClosed(db::Database &database, qint32 rejestr, const QDate &data)
{
    return shell::ZamknietyRejestr(database, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()));
}

UserMessage noPeriod() { return {core::kPeriodWarning, QString(), UserMessage::Icon::Exclamation}; }

// The register another user deleted or saved since the calendar showed it.
UserMessage registerNotAsShown(const shell::RegisterCheck &check, const QString &name, QStringView notDone)
{
    return {check.message(name, notDone), kMessage, UserMessage::Icon::Information};
}

const QString kNothingSaved = QStringLiteral("Nic nie zostało zapisane.");
const QString kNothingDeleted = QStringLiteral("Nic nie zostało usunięte.");

// The note as the calendar showed it: its key, identity and version as the calendar read them.
lists::ShownRow shownNote(const NoteKey &k)
{
    lists::ShownRow shown;
    // Only the address is kept, so what noteVersions() refers to must outlive the ShownRow.
    shown.table = &noteVersions();
    shown.kind = lists::RowKind::Note;
    shown.key = {k.indrte, k.numer};
    shown.number = k.numer;
    shown.identity = k.version.identity;
    shown.seen = k.version;
    return shown;
}

// The commands' check and words; the owner and the closed mark are read with the stored note.
lists::ShownRowCommand calendarCommand(db::Database &database, const QString &user, const QString &nothingDone)
{
    lists::ShownRowCommand command;
    command.database = &database;
    command.seenIn = lists::SeenIn::Calendar;
    command.notDone = nothingDone;
    command.userSymbol = user;
    // The order matters: ownerOrClosedRefusal and MoveNote read these by position, the owner as
    // values[0] and the closed mark as values[1]. A null mark is read as 0, which means not
    // closed.
    command.read = {QStringLiteral("Indoso"), QStringLiteral("IFNULL(wskzam, 0)")};
    return command;
}

// What is told of a note not stored as shown.
CommandResult notAsShown(const lists::ShownRowCommand &command, const lists::ShownRow &shown, const lists::StoredRow &stored)
{
    // The closing `true` is `stale`: it marks this result apart from an ordinary refusal, where
    // the note is still as shown.
    return {false, UserMessage{lists::shownRowMessage(command, shown, stored), kMessage, UserMessage::Icon::Information}, true};
}

// The refusals of a delete, judged by the stored note as read with its version.
std::optional<UserMessage> ownerOrClosedRefusal(const lists::StoredRow &stored, const QString &user)
{
    const QVariant owner = stored.values.value(0);
    // A note with a null owner may be deleted by anyone; otherwise the symbols must match exactly.
    // The owner is tested before the closed mark, so another user's note in a closed month is
    // reported as another user's.
    if (!owner.isNull() && owner.toString() != user) {
        return UserMessage{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                           kMessage, UserMessage::Icon::Information};
    }
    if (stored.values.value(1).toLongLong() != 0) {
        return UserMessage{QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                          "Zamknięcie miesiąca) i spróbuj ponownie."),
                           kMessage, UserMessage::Icon::Information};
    }
    return std::nullopt;
}

// Runs `write` in one transaction on the note shown, where it is stored as shown; the write's
// outcome is kept where it is done. Else nothing is written and the user is told why.
CommandResult writeAsShown(db::Database &database, const NoteKey &k, const QString &user, const QString &nothingDone,
                           const std::function<CommandResult(const lists::StoredRow &)> &write)
{
    const lists::ShownRowCommand command = calendarCommand(database, user, nothingDone);
    const lists::ShownRow shown = shownNote(k);
    CommandResult result;
    // tryShownRow gets back only whether the write was done, so the full result, with its message
    // and flags, is kept in the captured variable. A rule that refuses inside `write` leaves the
    // fate AsSeen, and its own message is then returned below.
    const lists::ShownRowTry tried = lists::tryShownRow(command, shown, [&](const lists::StoredRow &stored) {
        result = write(stored);
        return result.done;
    });
    if (tried.stored.fate.kind != lists::RowFate::Kind::AsSeen)
        return notAsShown(command, shown, tried.stored);
    return result;
}

}  // namespace

CommandResult calendarDeleteRefusal(db::Database &database, const NoteKey &k, const QString &user)
{
    const lists::ShownRowCommand command = calendarCommand(database, user, kNothingDeleted);
    const lists::ShownRow shown = shownNote(k);
    // When the row does not match, a second lookup finds out what became of it. If that lookup
    // gives no fate, the note is read afresh and judged again, so the loop ends only with a
    // verdict.
    for (;;) {
        // The note and its owner and closed mark in one read: a note deleted meanwhile is told as
        // deleted, not as another user's.
        lists::StoredRow stored = lists::readShownRow(command, shown);
        if (stored.fate.kind == lists::RowFate::Kind::AsSeen) {
            if (std::optional<UserMessage> refusal = ownerOrClosedRefusal(stored, user))
                return {false, refusal, false};
            // Done means here that the delete may go ahead; nothing has been written yet.
            return {true, std::nullopt, false};
        }
        if (const std::optional<lists::RowFate> fate = lists::lookUpShownRow(database, shown, stored)) {
            stored.fate = *fate;
            return notAsShown(command, shown, stored);
        }
    }
}

CommandResult deleteFromCalendar(db::Database &database, const NoteKey &k, const QString &user)
{
    return writeAsShown(database, k, user, kNothingDeleted, [&](const lists::StoredRow &stored) -> CommandResult {
        // The refusals are judged again although calendarDeleteRefusal has passed: the note's
        // owner or closed mark is taken from the row as stored now, not as it was before the user
        // answered.
        if (std::optional<UserMessage> refusal = ownerOrClosedRefusal(stored, user))
            return {false, refusal, false};
        // Register and number are enough to address the row, because its identity and version were
        // compared just before in this transaction.
        database.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {k.indrte, k.numer});
        return {true, std::nullopt, false};
    });
}

CommandResult setStatusFromCalendar(db::Database &database, const NoteKey &k, qint32 indstt, const QDateTime &now,
                                    const QString &user)
{
    // The stored row goes unused: unlike a delete, a status change does not depend on the note's
    // owner or closed mark.
    return writeAsShown(database, k, user, kNothingSaved, [&](const lists::StoredRow &) -> CommandResult {
        database.execute(QStringLiteral("UPDATE kvter SET Indstt = ?, Datazap = ? WHERE Indrte = ? AND Numer = ?"),
                         {indstt, now, k.indrte, k.numer});
        return {true, std::nullopt, false};
    });
}

QVariant hourToStore(const QString &hour)
{
    const std::optional<int> minutes = timeMinutes(hour);
    // Valid minutes run from 0 to 1439. "7:30" is 450 minutes, or 27000 seconds, and becomes
    // "07:30:00"; "24:00" would be 1440 and gives null, as does a text with no time in it.
    if (!minutes || *minutes < 0 || *minutes >= 24 * 60)
        return QVariant();
    return QTime(0, 0).addSecs(*minutes * 60).toString(QStringLiteral("HH:mm:ss"));
}

MoveResult MoveNote(db::Database &database, const NoteMove &p, const CalendarHours &hours, const QString &user)
{
    MoveResult result;
    // An empty key or invalid date ends the move with no message, so the caller sees only `moved`
    // false.
    if (p.key.isEmpty() || !p.data.isValid())
        return result;
    const QString hour = labelHour(p.label, hours);
    // The rules read the note as it is stored, under the write lock.
    const CommandResult written = writeAsShown(database, p.key, user, kNothingSaved, [&](const lists::StoredRow &stored) -> CommandResult {
        const auto refused = [](const UserMessage &message) { return CommandResult{false, message, false}; };
        if (stored.values.value(1).toLongLong() != 0) {
            return refused({shell::closedDocumentMessage(database, RegisterKind::Scheduler, p.key.indrte, p.key.numer,
                                                         QStringLiteral("Notatka")),
                            QString(), UserMessage::Icon::Warning});
        }
        if (!periodDefined(database, p.data))
            return refused(noPeriod());
        // The target falls back to the note's own register: for a note of register 3, `rejestr` 0
        // stays in 3 and 5 moves it to 5. The register and number checks below run only in the
        // second case.
        const qint32 rejestr = p.rejestr > 0 ? p.rejestr : p.key.indrte;
        if (rejestr != p.key.indrte) {
            if (const shell::RegisterCheck target = shell::checkRegister(database, RegisterKind::Scheduler, rejestr, p.registerStored);
                !target.holds())
                return {false, registerNotAsShown(target, p.registerName, u"Notatki nie przeniesiono."), false, true};
        }
        // The closed month is looked up for the target register and the new date; the closed mark
        // tested above concerned the note where it lies now.
        if (monthClosed(database, rejestr, p.data)) {
            return refused({shell::closedPeriodMessage(database, RegisterKind::Scheduler, rejestr, p.data), QString(),
                            UserMessage::Icon::Warning});
        }
        // The note keeps its number in the new register, and commands address notes by register
        // and number, so a number already taken there stops the move. This refusal carries no
        // message.
        if (rejestr != p.key.indrte
            && database.scalar(QStringLiteral("SELECT COUNT(*) FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, p.key.numer})
                       .toInt()
                   > 0)
            return {false, std::nullopt, false};
        // Null means keep the stored hour, through the CASE in the update. That covers an empty
        // band label and also an hour text hourToStore cannot turn into a time. The value is bound
        // twice because each question mark takes its own parameter.
        const QVariant godz = hour.isEmpty() ? QVariant() : hourToStore(hour);
        // SET writes the new register while WHERE still names the old one. Month and year are
        // stored beside the date and must change with it. If no row was touched, the move counts
        // as not done.
        const int saved = database.execute(
            QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ?, Indrte = ?, Godz = CASE WHEN ? IS NULL THEN Godz "
                           "ELSE ? END WHERE Indrte = ? AND Numer = ?"),
            {p.data, p.data.month(), p.data.year(), rejestr, godz, godz, p.key.indrte, p.key.numer});
        return {saved > 0, std::nullopt, false};
    });
    result.moved = written.done;
    result.message = written.message;
    result.stale = written.stale;
    result.registerGone = written.registerGone;
    return result;
}

void RTKopiuj(db::Database &database, const NoteKey &k, TerSchowek &clipboard)
{
    if (k.isEmpty())
        return;
    // Marked empty before the read, so a missing note or a failing query cannot leave the previous
    // note ready to paste. The other fields may keep old values, since RTWklej looks at Indrte
    // first.
    clipboard.Indrte = 0;
    // The note shown, by its identity where the calendar read it: not another one stored under its
    // number since.
    const QVariant identity = k.version.identity ? QVariant(*k.version.identity) : QVariant();
    // With no identity in the key the first half of the condition is true and register and number
    // alone decide; with one, the row must carry that same identity.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Indrte, CzasTrw, Indstt, Indrnt, Tresc, Uwagi FROM kvter WHERE Indrte = ? AND Numer = ? "
                       "AND (? IS NULL OR Ident = ?)"),
        {k.indrte, k.numer, identity, identity});
    if (rs.eof())
        return;
    TerSchowek s;
    // CzasTrw and Indrnt stay variants so that a null is pasted back as null, whereas a null
    // Indstt would turn into 0.
    s.CzasTrw = rs.field(1).value();
    s.Indstt = rs.field(2).toInt();
    s.Indrnt = rs.field(3).value();
    s.Tresc = rs.field(4).toString();
    s.Uwagi = rs.field(5).toString();
    s.Indrte = rs.field(0).toInt();
    clipboard = s;
}

PasteResult RTWklej(db::Database &database, const TerSchowek &clipboard, const Paste &w, const RowCheck &check)
{
    PasteResult result;
    // An empty clipboard gives neither a paste nor a message.
    if (clipboard.Indrte <= 0)
        return result;
    if (!periodDefined(database, w.data)) {
        result.message = noPeriod();
        return result;
    }
    if (monthClosed(database, w.rejestr, w.data)) {
        result.message = UserMessage{shell::closedPeriodMessage(database, RegisterKind::Scheduler, w.rejestr, w.data),
                                     QString(), UserMessage::Icon::Warning};
        return result;
    }
    // The early returns below leave without commit; only the path through the insert reaches it.
    db::Transaction t(database);
    if (const shell::RegisterCheck target = shell::checkRegister(database, RegisterKind::Scheduler, w.rejestr, w.registerStored);
        !target.holds()) {
        result.message = registerNotAsShown(target, w.registerName, u"Notatki nie wklejono.");
        result.registerGone = true;
        return result;
    }
    // The number is taken in the same transaction as the insert, after the register is confirmed,
    // so it belongs to the state the new row is written into.
    const QString numer = shell::NumerNastepny(database, RegisterKind::Scheduler, w.rejestr, w.data);
    if (!shell::isValidNumber(numer)) {
        result.message = UserMessage{shell::missingDefinitionMessage(), QString(), UserMessage::Icon::Warning};
        return result;
    }
    // Content comes from the clipboard, while register, date, hour, owner and stamp come from the
    // paste. An empty user is stored as a null owner, which ownerOrClosedRefusal lets anyone
    // delete.
    const Row row{
        {QStringLiteral("Indrte"), w.rejestr},
        {QStringLiteral("Numer"), numer},
        {QStringLiteral("Data"), w.data},
        {QStringLiteral("Godz"), hourToStore(w.hour)},
        {QStringLiteral("CzasTrw"), clipboard.CzasTrw},
        {QStringLiteral("Indstt"), clipboard.Indstt},
        {QStringLiteral("Indrnt"), clipboard.Indrnt},
        {QStringLiteral("Tresc"), clipboard.Tresc},
        {QStringLiteral("Uwagi"), clipboard.Uwagi},
        {QStringLiteral("Miesiac"), w.data.month()},
        {QStringLiteral("Rok"), w.data.year()},
        {QStringLiteral("Indoso"), w.user.isEmpty() ? QVariant() : QVariant(w.user)},
        {QStringLiteral("Datazap"), w.now.isValid() ? QVariant(w.now) : QVariant()},
    };
    // The check is optional and sees the complete row before any SQL is built; a returned text
    // refuses the paste and becomes the message.
    if (check) {
        if (std::optional<QString> failure = check(QStringLiteral("kvter"), row)) {
            result.message = UserMessage{*failure, QString(), UserMessage::Icon::Information};
            return result;
        }
    }
    QStringList fields;
    QStringList chars;
    db::Params values;
    // Names, placeholders and values grow together in one pass, so the n-th question mark always
    // belongs to the n-th field; a field added to `row` needs no other change.
    for (const auto &[field, value] : row) {
        fields << field;
        chars << QStringLiteral("?");
        values << value;
    }
    database.execute(QStringLiteral("INSERT INTO kvter (") + fields.join(u", ") + QStringLiteral(") VALUES (") + chars.join(u", ") + u')',
                 values);
    t.commit();
    result.pasted = true;
    result.numer = numer;
    return result;
}

}  // namespace kv::scheduler
