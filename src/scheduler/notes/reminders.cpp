/*
 * Selects the day's notes whose hour has come and passes on a new status for one of them. The
 * query text and its bound values grow side by side, so a condition added to the text needs its
 * value appended to params at the same point. A note read here carries its identity and version,
 * and the status change hands both back so that the card list's code can tell whether the stored
 * note is still the one shown.
 */
#include "scheduler/notes/reminders.h"

#include "platform/db/database.h"
#include "scheduler/notes/note.h"

#include <QStringList>

namespace kv::scheduler {

namespace {

// "1;2;" as "?, ?" with the ids bound; nothing when the list holds no id.
QString durations(const QString &ids, db::Params &params)
{
    QStringList chars;
    for (const QString &id : ids.split(u';', Qt::SkipEmptyParts)) {
        // The id is bound in the same pass that makes its mark, so the values of all earlier
        // placeholders must already be in params. Text that is no number is bound as 0.
        params << id.trimmed().toLongLong();
        chars << QStringLiteral("?");
    }
    return chars.join(QStringLiteral(", "));
}

}  // namespace

QList<Reminder> OdczytPrzypomnien(db::Database &database, const ReminderRules &rules, const QDateTime &now)
{
    db::Params params{now.date(), rules.indrte};
    // Each note with its identity and version, as the card list reads them with its page.
    QString sql =
        QStringLiteral(
            "SELECT kvter.Indrte, kvter.Numer, kvter.Godz, kvter.Tresc, kvter.Uwagi, swstt.Nazwa, kvter.Ident, ")
        + lists::shownVersionExpression(noteVersions(), QStringLiteral("kvter"))
        + QStringLiteral(
            " FROM kvter INNER JOIN swstt ON kvter.Indstt = swstt.Indstt LEFT JOIN swrnt ON kvter.Indrnt = swrnt.Indrnt "
            "WHERE kvter.Data = ? AND (kvter.Indrte = ?");
    if (rules.backgroundRegister >= 1) {
        sql += QStringLiteral(" OR kvter.Indrte = ?");
        params << rules.backgroundRegister;
    }
    sql += QStringLiteral(") AND kvter.Godz <= ?");
    // The seconds are cut off: at 10:15:42 the bound is 10:15:00, so a note for 10:15 is due and
    // one for 10:16 is not.
    params << now.time().toString(QStringLiteral("HH:mm:00"));
    if (!rules.statuses.isEmpty()) {
        const QString ids = durations(rules.statuses, params);
        // A list such as ";" is not empty yet holds no id; AND 0 then selects nothing, where
        // leaving the condition out would let any status through.
        sql += ids.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND kvter.Indstt IN (") + ids + u')';
    }
    if (!rules.kinds.isEmpty()) {
        const QString ids = durations(rules.kinds, params);
        sql += ids.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND kvter.Indrnt IN (") + ids + u')';
    }
    sql += QStringLiteral(" ORDER BY kvter.Godz, kvter.Indrte, kvter.Numer");

    QList<Reminder> due;
    database.forEachRow(sql, params, [&due](const QVariantList &row) {
        Reminder p;
        p.rejestr = row.at(0).toInt();
        p.numer = row.at(1).toString();
        p.godz = row.at(2).toString().left(5);
        p.tresc = p.godz + u' ' + row.at(3).toString();
        const QString uwagi = row.at(4).toString();
        if (!uwagi.isEmpty())
            p.tresc += QStringLiteral(" - ") + uwagi;
        p.status = row.at(5).toString();
        // A null stays unset here, because toLongLong would turn it into the identity 0.
        if (!row.at(6).isNull())
            p.identity = row.at(6).toLongLong();
        p.version = row.at(7);
        due << p;
        return true;
    });
    return due;
}

NoteChange ZapiszStatus(const lists::ShownRowCommand &command, const Reminder &note, qint32 indstt,
                        const QDateTime &now)
{
    const lists::ShownRow shown = lists::shownInRegister(noteVersions(), lists::RowKind::Note, note.rejestr, note.numer,
                                                         note.identity, note.version);
    return setShownNoteStatus(command, shown, indstt, now);
}

}  // namespace kv::scheduler
