/*
 * Turns rows of the note query into CalendarNote values, and those into the text, colours and font
 * styles of calendar cells. noteFromRow reads the first twelve columns by position, so the select
 * list, its indexes and the field count given to forEachNoteWithVersion must change together. The
 * colouring functions write into cells the caller passes in, and where several background colours
 * apply, the last one assigned wins.
 */
#include "scheduler/calendar/cell_look.h"

#include "scheduler/notes/note.h"
#include "scheduler/notes/scheduler_settings.h"

#include <QTime>

#include <cmath>

namespace kv::scheduler {

std::optional<int> CalendarNote::seconds() const
{
    if (godz.isNull())
        return std::nullopt;
    // Parses the first eight characters, so "08:15:00.000" gives 29700; text that does not parse
    // counts as no time.
    const QTime t = QTime::fromString(godz.toString().left(8), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return t.msecsSinceStartOfDay() / 1000;
}

QString noteQuery()
{
    // The LEFT JOIN keeps a note without a kind, its kind name being null. The trailing space lets
    // a caller append its condition directly.
    return QStringLiteral(
        "SELECT kvter.Indrte, kvter.Numer, kvter.Data, kvter.Godz, kvter.Tresc, kvter.Uwagi, kvter.Indstt, swstt.Nazwa, "
        "kvter.Indrnt, swrnt.Nazwa, kvter.Indoso, kvter.CzasTrw, kvter.* "
        "FROM swstt INNER JOIN (kvter LEFT JOIN swrnt ON kvter.Indrnt = swrnt.Indrnt) ON kvter.Indstt = swstt.Indstt ");
}

CalendarNote noteFromRow(const QList<QVariant> &w)
{
    CalendarNote n;
    n.indrte = w.value(0).toInt();
    n.numer = w.value(1).toString();
    n.data = QDate::fromString(w.value(2).toString().left(10), Qt::ISODate);
    n.godz = w.value(3);
    n.tresc = w.value(4);
    n.uwagi = w.value(5);
    n.indstt = w.value(6).toInt();
    n.statusName = w.value(7);
    n.indrnt = w.value(8);
    n.kindName = w.value(9);
    n.indoso = w.value(10);
    n.czasTrw = w.value(11);
    return n;
}

void forEachCalendarNote(db::Database &database, const QString &sql, const db::Params &params,
                         const std::function<void(CalendarNote &&note)> &note)
{
    // The fields noteFromRow reads, before kvter.*.
    constexpr int kFields = 12;
    forEachNoteWithVersion(database, sql, params, kFields, [&note](const QList<QVariant> &row, lists::RowVersion &&version) {
        CalendarNote n = noteFromRow(row);
        n.version = std::move(version);
        note(std::move(n));
    });
}

QString NoteCellText(const CalendarNote &n, const QString &label, const TerminarzUstawienia &u)
{
    const std::optional<int> s = n.seconds();
    const QString time = s ? QTime(0, 0).addSecs(*s).toString(QStringLiteral("HH:mm:ss")) : QString();
    // Brings the label to the form of the time: "8:00" becomes "08:00:00", and "10:30" becomes
    // "10:30:00" by way of "010:30:00". In the row "8:00" a note at 08:15 starts with "08:15 ",
    // while one at 08:00 shows its time only if ZawszeGodzina is "1".
    const QString labelTime = QString(QStringLiteral("0") + label + QStringLiteral(":00")).right(8);
    const bool showTime = u.ZawszeGodzina == u"1" || time != labelTime;
    QString text;
    if (showTime && s)
        text = time.left(5) + u' ';
    text += n.tresc.toString();
    if (!n.uwagi.isNull())
        text += QStringLiteral(" - ") + n.uwagi.toString();
    if (!n.statusName.isNull())
        text += QStringLiteral(" [") + n.statusName.toString() + QStringLiteral("] ");
    return text;
}

std::optional<ColourCode> settingColour(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"0" || t == u"1")
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Negative system colours pass as well: "-2147483643" is system colour 5.
    return ColourCode(std::llround(v));
}

void ColourDayColumns(QList<CellLook> &days, ViewKind view, const TerminarzUstawienia &u, const std::array<bool, 7> &holidays)
{
    for (CellLook &w : days)
        w.alignLeft = true;
    if (view != ViewKind::Week)
        return;
    if (const std::optional<ColourCode> saturday = settingColour(u.KolorSobota); saturday && days.size() >= 6)
        days[5].back = *saturday;
    if (const std::optional<ColourCode> sunday = settingColour(u.KolorNiedziela)) {
        if (days.size() >= 7)
            days[6].back = *sunday;
        // Runs after the weekend colours, so a holiday on a Saturday ends in Sunday's colour.
        // Without a Sunday colour no holiday is marked.
        for (int k = 0; k < 7 && k < days.size(); ++k) {
            if (holidays[size_t(k)])
                days[k].back = *sunday;
        }
    }
}

float FormatNoteCell(CellLook &w, const CalendarNote &n, const LookContext &k)
{
    float czasTrw = 0;
    if (!k.settings)
        return czasTrw;
    const TerminarzUstawienia &u = *k.settings;
    const StatusLook status = statusLook(u.lookOfStatus(n.indstt));
    if (status.hasColour())
        w.text = status.colour;
    // Styles only add up: one already set on the cell stays when the status lacks it.
    w.bold = w.bold || status.bold;
    w.italic = w.italic || status.italic;
    w.underline = w.underline || status.underline;
    w.strikeOut = w.strikeOut || status.strikeOut;
    const StatusLook rodzaj = statusLook(u.lookOfKind(n.indrnt.isNull() ? 0 : n.indrnt.toInt()));
    if (rodzaj.hasColour()) {
        w.back = rodzaj.colour;
        // The duration stands even if a later step replaces the kind's colour.
        czasTrw = n.czasTrw.isNull() ? 0.0f : n.czasTrw.toFloat();
    }
    if (k.backgroundRegister != 0 && n.indrte == k.backgroundRegister && k.backgroundColour > 1)
        w.back = k.backgroundColour;
    bool okForeign = false;
    const qint64 foreign = u.KolorObcy.trimmed().toLongLong(&okForeign);
    // A null owner compares as empty text, so such a note counts as another user's whenever k.user
    // is not empty.
    if (okForeign && foreign > 1 && n.indoso.toString() != k.user)
        w.back = foreign;
    return czasTrw;
}

}  // namespace kv::scheduler
