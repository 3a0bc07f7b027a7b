#include "scheduler/calendar/note_commands.h"

#include "core/period_check.h"
#include "platform/db/database.h"
#include "scheduler/notes/note.h"
#include "shell/numbering.h"

#include <QTime>

#include <functional>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

const QString kMessage = QStringLiteral("Komunikat");

bool monthClosed(db::Database &database, qint32 rejestr, const QDate &data)
{
    return shell::ZamknietyRejestr(database, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()));
}

UserMessage noPeriod() { return {core::kPeriodWarning, QString(), UserMessage::Icon::Exclamation}; }

const QString kNothingSaved = QStringLiteral("Nic nie zostało zapisane.");
const QString kNothingDeleted = QStringLiteral("Nic nie zostało usunięte.");

// The stored note (`stored`, read under the key shown) against the note shown.
enum class Seen { AsShown, Changed, Gone };

Seen compareSeen(const lists::RowVersion &shown, const lists::RowVersion &stored)
{
    if (shown.isNull())
        return stored.isNull() ? Seen::Gone : Seen::Changed;  // a note read between the calendar's two reads
    if (lists::deletedSince(shown, stored))
        return Seen::Gone;
    return lists::savedSince(shown, stored) ? Seen::Changed : Seen::AsShown;
}

// What is told of a note not stored as shown, once the command's transaction has ended: the note
// gone is looked up by its identity (a seek on its index), where it may have been moved.
CommandResult notAsShown(db::Database &database, const NoteKey &k, const lists::RowVersion &stored, Seen seen,
                         const QString &user, const QString &nothingDone)
{
    QString text;
    if (seen == Seen::Gone) {
        const lists::GoneRow gone = k.version.isNull() ? lists::GoneRow{} : findGoneNote(database, k.version, k.indrte, k.numer);
        if (gone.fate == lists::GoneRow::Fate::Moved)
            text = lists::movedSinceStatement(lists::RowKind::Note, k.numer, gone.place);
        else if (gone.fate == lists::GoneRow::Fate::Deleted)
            text = lists::deletedSinceStatement(lists::RowKind::Note, k.numer);
    }
    if (text.isEmpty())
        text = lists::savedSinceStatement(lists::RowKind::Note, k.numer, k.version, stored, user, u"została zapisana");
    return {false, UserMessage{text + nothingDone, kMessage, UserMessage::Icon::Information}, true};
}

// The refusals of a delete read from the stored note.
std::optional<UserMessage> ownerOrClosedRefusal(db::Database &database, const NoteKey &k, const QString &user)
{
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT Indoso, wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                              {k.indrte, k.numer});
    const QVariant owner = rs.eof() ? QVariant() : rs.field(0).value();
    if (rs.eof() || (!owner.isNull() && owner.toString() != user)) {
        return UserMessage{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                           kMessage, UserMessage::Icon::Information};
    }
    if (rs.field(1).toLongLong() != 0) {
        return UserMessage{QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                          "Zamknięcie miesiąca) i spróbuj ponownie."),
                           kMessage, UserMessage::Icon::Information};
    }
    return std::nullopt;
}

// Runs `write` in one transaction on the note shown, where it is stored as shown; the write's
// outcome is kept where it is done. Else nothing is written and the user is told why.
CommandResult writeAsShown(db::Database &database, const NoteKey &k, const QString &user, const QString &nothingDone,
                           const std::function<CommandResult()> &write)
{
    lists::RowVersion stored;
    Seen seen = Seen::AsShown;
    {
        db::Transaction t(database);
        stored = readNoteVersion(database, k.indrte, k.numer);
        seen = compareSeen(k.version, stored);
        if (seen == Seen::AsShown) {
            CommandResult result = write();
            if (result.done)
                t.commit();
            return result;
        }
    }
    return notAsShown(database, k, stored, seen, user, nothingDone);
}

}  // namespace

CommandResult calendarDeleteRefusal(db::Database &database, const NoteKey &k, const QString &user)
{
    const lists::RowVersion stored = readNoteVersion(database, k.indrte, k.numer);
    if (const Seen seen = compareSeen(k.version, stored); seen != Seen::AsShown)
        return notAsShown(database, k, stored, seen, user, kNothingDeleted);
    if (std::optional<UserMessage> refusal = ownerOrClosedRefusal(database, k, user))
        return {false, refusal, false};
    return {true, std::nullopt, false};
}

CommandResult deleteFromCalendar(db::Database &database, const NoteKey &k, const QString &user)
{
    return writeAsShown(database, k, user, kNothingDeleted, [&]() -> CommandResult {
        if (std::optional<UserMessage> refusal = ownerOrClosedRefusal(database, k, user))
            return {false, refusal, false};
        database.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {k.indrte, k.numer});
        return {true, std::nullopt, false};
    });
}

CommandResult setStatusFromCalendar(db::Database &database, const NoteKey &k, qint32 indstt, const QDateTime &now,
                                    const QString &user)
{
    return writeAsShown(database, k, user, kNothingSaved, [&]() -> CommandResult {
        database.execute(QStringLiteral("UPDATE kvter SET Indstt = ?, Datazap = ? WHERE Indrte = ? AND Numer = ?"),
                         {indstt, now, k.indrte, k.numer});
        return {true, std::nullopt, false};
    });
}

QVariant hourToStore(const QString &hour)
{
    const std::optional<int> minutes = timeMinutes(hour);
    if (!minutes || *minutes < 0 || *minutes >= 24 * 60)
        return QVariant();
    return QTime(0, 0).addSecs(*minutes * 60).toString(QStringLiteral("HH:mm:ss"));
}

MoveResult MoveNote(db::Database &database, const NoteMove &p, const CalendarHours &hours, const QString &user)
{
    MoveResult result;
    if (p.key.isEmpty() || !p.data.isValid())
        return result;
    const QString hour = labelHour(p.label, hours);
    // The rules read the note as it is stored, under the write lock.
    const CommandResult written = writeAsShown(database, p.key, user, kNothingSaved, [&]() -> CommandResult {
        const auto refused = [](const UserMessage &message) { return CommandResult{false, message, false}; };
        if (database.scalar(QStringLiteral("SELECT wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"), {p.key.indrte, p.key.numer})
                .toLongLong() != 0) {
            return refused({shell::closedDocumentMessage(database, RegisterKind::Scheduler, p.key.indrte, p.key.numer,
                                                         QStringLiteral("Notatka")),
                            QString(), UserMessage::Icon::Warning});
        }
        if (!periodDefined(database, p.data))
            return refused(noPeriod());
        const qint32 rejestr = p.rejestr > 0 ? p.rejestr : p.key.indrte;
        if (monthClosed(database, rejestr, p.data)) {
            return refused({shell::closedPeriodMessage(database, RegisterKind::Scheduler, rejestr, p.data), QString(),
                            UserMessage::Icon::Warning});
        }
        if (rejestr != p.key.indrte
            && database.scalar(QStringLiteral("SELECT COUNT(*) FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, p.key.numer})
                       .toInt()
                   > 0)
            return {false, std::nullopt, false};
        const QVariant godz = hour.isEmpty() ? QVariant() : hourToStore(hour);
        const int saved = database.execute(
            QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ?, Indrte = ?, Godz = CASE WHEN ? IS NULL THEN Godz "
                           "ELSE ? END WHERE Indrte = ? AND Numer = ?"),
            {p.data, p.data.month(), p.data.year(), rejestr, godz, godz, p.key.indrte, p.key.numer});
        return {saved > 0, std::nullopt, false};
    });
    result.moved = written.done;
    result.message = written.message;
    result.stale = written.stale;
    return result;
}

void RTKopiuj(db::Database &database, const NoteKey &k, TerSchowek &clipboard)
{
    if (k.isEmpty())
        return;
    clipboard.Indrte = 0;
    // The note shown, by its identity where the calendar read it: not another one stored under its
    // number since.
    const QVariant identity = k.version.identity ? QVariant(*k.version.identity) : QVariant();
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Indrte, CzasTrw, Indstt, Indrnt, Tresc, Uwagi FROM kvter WHERE Indrte = ? AND Numer = ? "
                       "AND (? IS NULL OR Ident = ?)"),
        {k.indrte, k.numer, identity, identity});
    if (rs.eof())
        return;
    TerSchowek s;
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
    db::Transaction t(database);
    const QString numer = shell::NumerNastepny(database, RegisterKind::Scheduler, w.rejestr, w.data);
    if (!shell::isValidNumber(numer)) {
        result.message = UserMessage{shell::missingDefinitionMessage(), QString(), UserMessage::Icon::Warning};
        return result;
    }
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
    };
    if (check) {
        if (std::optional<QString> failure = check(QStringLiteral("kvter"), row)) {
            result.message = UserMessage{*failure, QString(), UserMessage::Icon::Information};
            return result;
        }
    }
    QStringList fields;
    QStringList chars;
    db::Params values;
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
