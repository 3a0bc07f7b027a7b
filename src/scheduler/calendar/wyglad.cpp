/*
 * Turns a row of the shared note query into a NotatkaKalendarza, then into the text and look of
 * its cell. A caller appends its own conditions to zapytanieNotatek and passes each result row to
 * notatkaZWiersza. NoteCellText and FormatNoteCell then work on that note with the user's
 * settings.
 */
#include "scheduler/calendar/wyglad.h"

#include "scheduler/notes/terminarzustawienia.h"

#include <QTime>

#include <cmath>

namespace kv::scheduler {

std::optional<int> NotatkaKalendarza::sekundy() const
{
    if (godz.isNull())
        return std::nullopt;
    // Cutting to eight characters drops any fraction of a second, which the format would not
    // match. "08:30:00" gives 30600 seconds.
    const QTime t = QTime::fromString(godz.toString().left(8), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return t.msecsSinceStartOfDay() / 1000;
}

QString zapytanieNotatek()
{
    // notatkaZWiersza reads these columns by position, so both must change together. The left join
    // keeps notes without a kind, and the closing blank lets a WHERE follow directly.
    return QStringLiteral(
        "SELECT kvter.Indrte, kvter.Numer, kvter.Data, kvter.Godz, kvter.Tresc, kvter.Uwagi, kvter.Indstt, swstt.Nazwa, "
        "kvter.Indrnt, swrnt.Nazwa, kvter.Indoso, kvter.CzasTrw "
        "FROM swstt INNER JOIN (kvter LEFT JOIN swrnt ON kvter.Indrnt = swrnt.Indrnt) ON kvter.Indstt = swstt.Indstt ");
}

NotatkaKalendarza notatkaZWiersza(const QList<QVariant> &w)
{
    NotatkaKalendarza n;
    n.indrte = w.value(0).toInt();
    n.numer = w.value(1).toString();
    n.data = QDate::fromString(w.value(2).toString().left(10), Qt::ISODate);
    // Fields that may be null stay variants, so that later code can tell a null from an empty text
    // or a zero.
    n.godz = w.value(3);
    n.tresc = w.value(4);
    n.uwagi = w.value(5);
    n.indstt = w.value(6).toInt();
    n.statusNazwa = w.value(7);
    n.indrnt = w.value(8);
    n.rodzajNazwa = w.value(9);
    n.indoso = w.value(10);
    n.czasTrw = w.value(11);
    return n;
}

QString NoteCellText(const NotatkaKalendarza &n, const QString &etykieta, const TerminarzUstawienia &u)
{
    const std::optional<int> s = n.sekundy();
    const QString czas = s ? QTime(0, 0).addSecs(*s).toString(QStringLiteral("HH:mm:ss")) : QString();
    // Pads the label to the form of the time: "8:00" becomes "08:00:00", and "12:30" becomes
    // "012:30:00", cut to "12:30:00". An empty label or "...<" matches no time, so the note's time
    // is shown.
    const QString czasEtykiety = QString(QStringLiteral("0") + etykieta + QStringLiteral(":00")).right(8);
    const bool pokazCzas = u.ZawszeGodzina == u"1" || czas != czasEtykiety;
    QString tekst;
    if (pokazCzas && s)
        tekst = czas.left(5) + u' ';
    tekst += n.tresc.toString();
    if (!n.uwagi.isNull())
        tekst += QStringLiteral(" - ") + n.uwagi.toString();
    if (!n.statusNazwa.isNull())
        tekst += QStringLiteral(" [") + n.statusNazwa.toString() + QStringLiteral("] ");
    return tekst;
}

std::optional<KodKoloru> kolorUstawienia(const QString &tekst)
{
    const QString t = tekst.trimmed();
    if (t == u"0" || t == u"1")
        return std::nullopt;
    bool ok = false;
    // Read as a double, so "1.6E7" counts as 16000000. System colours are negative: -2147483643 is
    // kKolorOkna.
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return KodKoloru(std::llround(v));
}

void ColourDayColumns(QList<WygladKomorki> &dni, Widok widok, const TerminarzUstawienia &u, const std::array<bool, 7> &swieta)
{
    for (WygladKomorki &w : dni)
        w.doLewej = true;
    if (widok != Widok::Tydzien)
        return;
    if (const std::optional<KodKoloru> sobota = kolorUstawienia(u.KolorSobota); sobota && dni.size() >= 6)
        dni[5].tlo = *sobota;
    if (const std::optional<KodKoloru> niedziela = kolorUstawienia(u.KolorNiedziela)) {
        if (dni.size() >= 7)
            dni[6].tlo = *niedziela;
        // Runs after the weekend colours, so a holiday on a Saturday ends up in Sunday's colour.
        // Without a Sunday colour holidays stay unmarked too.
        for (int k = 0; k < 7 && k < dni.size(); ++k) {
            if (swieta[size_t(k)])
                dni[k].tlo = *niedziela;
        }
    }
}

float FormatNoteCell(WygladKomorki &w, const NotatkaKalendarza &n, const KontekstWygladu &k)
{
    float czasTrw = 0;
    if (!k.ustawienia)
        return czasTrw;
    const TerminarzUstawienia &u = *k.ustawienia;
    const WygladStatusu status = wygladStatusu(u.statusWyglad(n.indstt));
    if (status.maKolor())
        w.tekst = status.kolor;
    // Styles are only added: one the cell already has survives a status without it.
    w.pogrubienie = w.pogrubienie || status.pogrubienie;
    w.kursywa = w.kursywa || status.kursywa;
    w.podkreslenie = w.podkreslenie || status.podkreslenie;
    w.przekreslenie = w.przekreslenie || status.przekreslenie;
    const WygladStatusu rodzaj = wygladStatusu(u.rodzajWyglad(n.indrnt.isNull() ? 0 : n.indrnt.toInt()));
    if (rodzaj.maKolor()) {
        // The back colour is set up to three times and the last one wins: kind, background
        // register, another user. The duration taken here stays even if a later step replaces the
        // colour.
        w.tlo = rodzaj.kolor;
        czasTrw = n.czasTrw.isNull() ? 0.0f : n.czasTrw.toFloat();
    }
    if (k.podRejestr != 0 && n.indrte == k.podRejestr && k.podKolor > 1)
        w.tlo = k.podKolor;
    bool okObcy = false;
    const qint64 obcy = u.KolorObcy.trimmed().toLongLong(&okObcy);
    if (okObcy && obcy > 1 && n.indoso.toString() != k.uzytkownik)
        w.tlo = obcy;
    return czasTrw;
}

}  // namespace kv::scheduler
