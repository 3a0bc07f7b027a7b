/*
 * Builds the overdue list by adding conditions to the calendar's shared note query and formatting
 * each row it gives. The settings' id lists become JSON arrays bound as single parameters, so the
 * SQL has the same form however many ids there are. Text and look come from the same functions as
 * the calendar's own cells.
 */
#include "scheduler/calendar/zalegle.h"

#include "platform/db/database.h"
#include "platform/ui/formats.h"
#include "scheduler/notes/terminarzustawienia.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kv::scheduler {

namespace {

QString json(const QList<qint32> &id)
{
    QJsonArray a;
    for (const qint32 i : id)
        a.append(i);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

QList<qint32> identyfikatoryUstawienia(const QString &lista)
{
    QList<qint32> id;
    // Order and duplicates are kept: "3; x;7;3" gives 3, 7, 3.
    for (const QString &s : lista.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 v = s.trimmed().toInt(&ok);
        if (ok)
            id.append(v);
    }
    return id;
}

ListaZaleglych KarRefreshZal(db::Database &baza, qint32 indrte, const KontekstWygladu &k, const QDate &dzis)
{
    ListaZaleglych lista;
    // The null test must stand first, since the rest of the condition reads through the pointer.
    if (!k.ustawienia || (k.ustawienia->ZalegleStatus.isEmpty() && k.ustawienia->ZalegleRodzaj.isEmpty())) {
        lista.wylaczona = true;
        return lista;
    }
    const TerminarzUstawienia &u = *k.ustawienia;
    QString warunek = QStringLiteral("WHERE kvter.Data < ? ");
    // Values are bound by position, so each condition below must add its values in the order of
    // its question marks.
    db::Params wartosci{dzis};
    if (k.podRejestr >= 1) {
        // The brackets are needed because AND binds tighter than OR: without them the background
        // register's notes would escape the conditions that follow.
        warunek += QStringLiteral("AND (kvter.Indrte = ? OR kvter.Indrte = ?) ");
        wartosci << indrte << k.podRejestr;
    } else {
        warunek += QStringLiteral("AND kvter.Indrte = ? ");
        wartosci << indrte;
    }
    if (!u.ZalegleStatus.isEmpty()) {
        warunek += QStringLiteral("AND kvter.Indstt IN (SELECT value FROM json_each(?)) ");
        wartosci << json(identyfikatoryUstawienia(u.ZalegleStatus));
    }
    if (!u.ZalegleRodzaj.isEmpty()) {
        // A note without a kind fails this test, as NULL is in no list. A setting with no readable
        // id gives "[]", which matches nothing.
        warunek += QStringLiteral("AND kvter.Indrnt IN (SELECT value FROM json_each(?)) ");
        wartosci << json(identyfikatoryUstawienia(u.ZalegleRodzaj));
    }
    baza.forEachRow(zapytanieNotatek() + warunek + QStringLiteral("ORDER BY kvter.Data DESC, kvter.Godz"), wartosci,
                    [&](const QList<QVariant> &w) {
                        const NotatkaKalendarza n = notatkaZWiersza(w);
                        WierszZaleglych z;
                        z.dni = QString::number(qAbs(n.data.daysTo(dzis)));
                        // The empty label equals no time, so a note that has a time shows it after
                        // the date.
                        z.tekst = ui::formatDate(n.data) + u' ' + NoteCellText(n, QString(), u);
                        z.wyglad = WygladKomorki{kKolorTekstuOkna, std::nullopt};
                        z.wyglad.doLewej = true;
                        // Goes over the defaults set above, so a status colour replaces the window
                        // text colour. The returned duration is dropped, as this list has no hour
                        // bands.
                        FormatNoteCell(z.wyglad, n, k);
                        z.klucz = {n.indrte, n.numer};
                        z.status = n.statusNazwa.toString();
                        z.data = n.data;
                        lista.wiersze.append(z);
                        return true;
                    });
    return lista;
}

}  // namespace kv::scheduler
