/*
 * Builds the list of notes dated before today for one register, narrowed by the status and kind
 * lists in the settings. KarRefreshZal assembles the condition and its parameters side by side,
 * reads the notes through forEachCalendarNote and turns each into a row with its text, look and
 * key. The id lists travel as JSON arrays, so one parameter serves a list of any length.
 */
#include "scheduler/calendar/overdue.h"

#include "platform/db/database.h"
#include "platform/ui/formats.h"
#include "scheduler/notes/note.h"
#include "scheduler/notes/scheduler_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kv::scheduler {

namespace {

// The ids 3 and 7 become "[3,7]"; an empty list becomes "[]", which json_each expands to no rows.
QString json(const QList<qint32> &id)
{
    QJsonArray a;
    for (const qint32 i : id)
        a.append(i);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

QList<qint32> settingIds(const QString &durations)
{
    QList<qint32> id;
    // Parts that are not whole numbers are dropped without notice and duplicates are kept: "3;
    // 7;x" gives 3 and 7.
    for (const QString &s : durations.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 v = s.trimmed().toInt(&ok);
        if (ok)
            id.append(v);
    }
    return id;
}

OverdueList KarRefreshZal(db::Database &database, qint32 indrte, const LookContext &k, const QDate &today)
{
    OverdueList durations;
    if (!k.settings || (k.settings->ZalegleStatus.isEmpty() && k.settings->ZalegleRodzaj.isEmpty())) {
        durations.disabled = true;
        return durations;
    }
    const TerminarzUstawienia &u = *k.settings;
    // Strictly before today, so a note dated today is not listed. Each later clause must add its
    // values in the order of its question marks.
    QString condition = QStringLiteral("kvter.Data < ? ");
    db::Params values{today};
    if (k.backgroundRegister >= 1) {
        condition += QStringLiteral("AND (kvter.Indrte = ? OR kvter.Indrte = ?) ");
        values << indrte << k.backgroundRegister;
    } else {
        condition += QStringLiteral("AND kvter.Indrte = ? ");
        values << indrte;
    }
    // The test is on the setting's text, not on the parsed ids: a text with no usable number still
    // adds the clause, and the empty array then matches no note.
    if (!u.ZalegleStatus.isEmpty()) {
        condition += QStringLiteral("AND kvter.Indstt IN (SELECT value FROM json_each(?)) ");
        values << json(settingIds(u.ZalegleStatus));
    }
    if (!u.ZalegleRodzaj.isEmpty()) {
        condition += QStringLiteral("AND kvter.Indrnt IN (SELECT value FROM json_each(?)) ");
        values << json(settingIds(u.ZalegleRodzaj));
    }
    forEachCalendarNote(database, noteQuery() + QStringLiteral("WHERE ") + condition + QStringLiteral("ORDER BY kvter.Data DESC, kvter.Godz"), values,
                    [&](CalendarNote &&n) {
                        OverdueRow z;
                        z.days = QString::number(qAbs(n.data.daysTo(today)));
                        z.text = ui::formatDate(n.data) + u' ' + NoteCellText(n, QString(), u);
                        z.look = CellLook{kWindowTextColour, std::nullopt};
                        z.look.alignLeft = true;
                        FormatNoteCell(z.look, n, k);
                        // The version is moved out of the note, so this has to come after the
                        // calls that read the whole note; the lines below use only its other
                        // fields.
                        z.key = {n.indrte, n.numer, std::move(n.version)};
                        z.status = n.statusName.toString();
                        z.data = n.data;
                        durations.rows.append(std::move(z));
                    });
    return durations;
}

}  // namespace kv::scheduler
