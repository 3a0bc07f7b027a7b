#include "scheduler/calendar/note_commands.h"

#include "core/period_check.h"
#include "platform/db/database.h"
#include "shell/numbering.h"

#include <QTime>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

const QString kMessage = QStringLiteral("Komunikat");

bool monthClosed(db::Database &database, qint32 rejestr, const QDate &data)
{
    return shell::ZamknietyRejestr(database, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()));
}

UserMessage noPeriod() { return {core::kPeriodWarning, QString(), UserMessage::Icon::Exclamation}; }

}  // namespace

std::optional<UserMessage> calendarDeleteRefusal(db::Database &database, const NoteKey &k, const QString &user)
{
    const UserMessage foreign{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                         kMessage, UserMessage::Icon::Information};
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT Indoso, wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                          {k.indrte, k.numer});
    if (rs.eof())
        return foreign;
    const QVariant owner = rs.field(0).value();
    if (!owner.isNull() && owner.toString() != user)
        return foreign;
    if (rs.field(1).toLongLong() != 0) {
        return UserMessage{QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                        "Zamknięcie miesiąca) i spróbuj ponownie."),
                         kMessage, UserMessage::Icon::Information};
    }
    return std::nullopt;
}

bool setStatusFromCalendar(db::Database &database, const NoteKey &k, qint32 indstt, const QDateTime &now)
{
    return database.execute(QStringLiteral("UPDATE kvter SET Indstt = ?, Datazap = ? WHERE Indrte = ? AND Numer = ?"),
                        {indstt, now, k.indrte, k.numer}) > 0;
}

QVariant hourToStore(const QString &hour)
{
    const std::optional<int> minutes = timeMinutes(hour);
    if (!minutes || *minutes < 0 || *minutes >= 24 * 60)
        return QVariant();
    return QTime(0, 0).addSecs(*minutes * 60).toString(QStringLiteral("HH:mm:ss"));
}

MoveResult MoveNote(db::Database &database, const NoteMove &p, const CalendarHours &hours)
{
    MoveResult result;
    if (p.key.isEmpty() || !p.data.isValid())
        return result;
    const QString hour = labelHour(p.label, hours);
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                          {p.key.indrte, p.key.numer});
    if (rs.eof())
        return result;
    if (rs.field(0).toLongLong() != 0) {
        rs.close();
        result.message = UserMessage{shell::closedDocumentMessage(database, RegisterKind::Scheduler, p.key.indrte,
                                                                  p.key.numer, QStringLiteral("Notatka")),
                                     QString(), UserMessage::Icon::Warning};
        return result;
    }
    if (!periodDefined(database, p.data)) {
        result.message = noPeriod();
        return result;
    }
    const qint32 rejestr = p.rejestr > 0 ? p.rejestr : p.key.indrte;
    if (monthClosed(database, rejestr, p.data)) {
        result.message = UserMessage{shell::closedPeriodMessage(database, RegisterKind::Scheduler, rejestr, p.data),
                                     QString(), UserMessage::Icon::Warning};
        return result;
    }
    db::Transaction t(database);
    if (rejestr != p.key.indrte &&
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, p.key.numer}).toInt() > 0)
        return result;
    const QVariant godz = hour.isEmpty() ? QVariant() : hourToStore(hour);
    const int saved = database.execute(
        QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ?, Indrte = ?, Godz = CASE WHEN ? IS NULL THEN Godz ELSE ? END "
                       "WHERE Indrte = ? AND Numer = ?"),
        {p.data, p.data.month(), p.data.year(), rejestr, godz, godz, p.key.indrte, p.key.numer});
    t.commit();
    result.moved = saved > 0;
    return result;
}

void RTKopiuj(db::Database &database, const NoteKey &k, TerSchowek &clipboard)
{
    if (k.isEmpty())
        return;
    clipboard.Indrte = 0;
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Indrte, CzasTrw, Indstt, Indrnt, Tresc, Uwagi FROM kvter WHERE Indrte = ? AND Numer = ?"),
        {k.indrte, k.numer});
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
