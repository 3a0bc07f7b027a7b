/*
 * Holds the calendar's rules that need no database: the dates a view covers, header texts,
 * conversions of hour labels, and column widths and row heights. An hour appears as text "h:mm",
 * as a number h.mm or as minutes of the day, and the functions here lead from the text to the
 * other two. The size functions leave out the first column or row, so entry 0 describes column or
 * row 1. No state is kept between calls.
 */
#include "scheduler/calendar/uklad.h"

#include "platform/ui/formats.h"
#include "scheduler/notes/godzinyminuty.h"

#include <cmath>

namespace kv::scheduler {

namespace {

// Halves go to the even number under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int calkowite(double twipy) { return int(std::rint(twipy)); }

// Monday first, to match QDate::dayOfWeek, which counts from 1; hence the - 1 at the lookup.
const char16_t *const kDni[] = {u"poniedziałek", u"wtorek", u"środa", u"czwartek", u"piątek", u"sobota", u"niedziela"};
const char16_t *const kMiesiace[] = {u"stycznia", u"lutego", u"marca", u"kwietnia", u"maja", u"czerwca", u"lipca",
                                     u"sierpnia", u"września", u"października", u"listopada", u"grudnia"};

}  // namespace

// Matches exactly, case included; an unknown name is left for the caller to replace.
std::optional<Widok> widokZNazwy(const QString &nazwa)
{
    if (nazwa == u"dzien")
        return Widok::Dzien;
    if (nazwa == u"tydzien")
        return Widok::Tydzien;
    if (nazwa == u"rejestry")
        return Widok::Rejestry;
    return std::nullopt;
}

QString nazwaWidoku(Widok widok)
{
    switch (widok) {
    case Widok::Dzien:
        return QStringLiteral("dzien");
    case Widok::Rejestry:
        return QStringLiteral("rejestry");
    case Widok::Tydzien:
        break;
    }
    return QStringLiteral("tydzien");
}

ZakresWidoku zakresWidoku(Widok widok, const QDate &data)
{
    if (widok != Widok::Tydzien)
        return {data, data};
    // Goes back to Monday: on Wednesday (3) by two days, on Sunday (7) by six.
    const QDate poniedzialek = data.addDays(1 - data.dayOfWeek());
    return {poniedzialek, poniedzialek.addDays(6)};
}

QDate dataKolumny(Widok widok, const QDate &pierwsza, int kolumna)
{
    return widok == Widok::Tydzien ? pierwsza.addDays(kolumna - 1) : pierwsza;
}

// The two outer groups have no hour of their own, so they stand for one step after the closing
// hour and one step before the opening one. MoveNote relies on other labels, the empty one
// included, coming back unchanged.
QString godzinaEtykiety(const QString &etykieta, const GodzinyKalendarza &g)
{
    if (etykieta == QStringView(kEtykietaPo))
        return CzasNaTekst(DodajCzas(g.do_, g.krok));
    if (etykieta == QStringView(kEtykietaPrzed))
        return CzasNaTekst(DodajCzas(g.od, -g.krok));
    return etykieta;
}

QString zacisnijCzas(QString tekst)
{
    // The full "24:00" must go first; the second rule alone would make it 23:00. Other texts keep
    // their minutes: "24:15" becomes "23:15".
    tekst.replace(QStringLiteral("24:00"), QStringLiteral("23:59"));
    tekst.replace(QStringLiteral("24:"), QStringLiteral("23:"));
    return tekst;
}

std::optional<int> minutyCzasu(const QString &tekst)
{
    const QString t = zacisnijCzas(tekst.trimmed());
    const qsizetype dwukropek = t.indexOf(u':');
    if (dwukropek <= 0)
        return std::nullopt;
    bool okG = false;
    bool okM = false;
    const int g = t.left(dwukropek).toInt(&okG);
    // Two characters are read after the colon, so "07:30:00" gives 450 just like "7:30". There is
    // no upper limit here: "25:10" gives 1510, and godzinaDoZapisu rejects it itself.
    const int m = t.mid(dwukropek + 1, 2).toInt(&okM);
    if (!okG || !okM || g < 0 || m < 0)
        return std::nullopt;
    return g * 60 + m;
}

float liczbaEtykiety(const QString &etykieta)
{
    bool ok = false;
    // "7:30" becomes 7.30, hours and minutes rather than a decimal fraction of an hour. The copy
    // keeps the caller's label intact.
    const float v = QString(etykieta).replace(u':', u'.').toFloat(&ok);
    return ok ? v : 0.0f;
}

QString nazwaDnia(const QDate &data)
{
    // An invalid date has day of week 0, which would read before the table.
    return data.isValid() ? QString::fromUtf16(kDni[data.dayOfWeek() - 1]) : QString();
}

QString dataDluga(const QDate &data)
{
    if (!data.isValid())
        return {};
    return QString::number(data.day()) + u' ' + QString::fromUtf16(kMiesiace[data.month() - 1]) + u' ' +
           QString::number(data.year());
}

QString naglowekTygodnia(const QDate &data)
{
    QString nazwa = nazwaDnia(data);
    if (!nazwa.isEmpty())
        nazwa[0] = nazwa[0].toUpper();
    return nazwa + QStringLiteral(" \r\n") + ui::formatDate(data);
}

QString naglowekDnia(const QDate &data) { return dataDluga(data) + QStringLiteral(" - ") + nazwaDnia(data); }

QString naglowekRejestru(const QString &nazwa, const QDate &data)
{
    return nazwa + QStringLiteral("\r\n") + ui::formatDate(data) + QStringLiteral(" - ") + nazwaDnia(data);
}

QList<int> szerokosciKolumn(Widok widok, int szerokosc, int kolumn, bool zSzerokosciami)
{
    // An entry left at -1 means that no width was worked out for that column.
    QList<int> w(qMax(0, kolumn - 1), -1);
    if (w.isEmpty())
        return w;
    switch (widok) {
    case Widok::Dzien:
        w[0] = szerokosc - 15;
        break;
    case Widok::Tydzien:
        if (zSzerokosciami && w.size() == 7) {
            const int czesc = szerokosc / 7;
            for (int c = 0; c < 6; ++c)
                w[c] = czesc;
            // The last day takes what the division left, less 30: a width of 1000 gives six
            // columns of 142 and a last one of 118.
            w[6] = szerokosc - 6 * czesc - 30;
        }
        break;
    case Widok::Rejestry:
        if (zSzerokosciami) {
            const double czesc = kolumn >= 2 ? double(szerokosc) / (kolumn - 1) - 5 : szerokosc;
            for (int &x : w)
                x = calkowite(czesc);
        }
        break;
    }
    return w;
}

QList<int> wysokosciWierszy(int wysokosc, int wierszy, int najnizszy)
{
    QList<int> h(qMax(0, wierszy - 1), 0);
    if (h.isEmpty())
        return h;
    if (wierszy < 3) {
        h[0] = qMax(wysokosc, najnizszy);
        return h;
    }
    // With height 1000 and 5 rows each gets 1000 / 4 - 2 = 248. The remainder is then 1000 - 3 *
    // 248 - 15 = 241, above 215, so the last row becomes 241.
    const int czesc = qMax(calkowite(double(wysokosc) / (wierszy - 1) - 2), najnizszy);
    for (int &x : h)
        x = czesc;
    const int reszta = wysokosc - (wierszy - 2) * czesc - 15;
    if (reszta > 215)
        h.last() = qMax(reszta, najnizszy);
    return h;
}

UkladZaleglych ukladZaleglych(int wysokosc, int wierszy, bool ostatniPusty)
{
    UkladZaleglych u;
    if (wierszy < 2)
        return u;
    if (wierszy < 3) {
        u.wysokosci = {wysokosc};
        return u;
    }
    u.wysokosci = QList<int>(wierszy - 1, kWierszZaleglych);
    const int reszta = wysokosc - (wierszy - 2) * kWierszZaleglych - 15;
    // Room left over goes to the last row. Without any, an empty last row is dropped and
    // usunOstatni reports it, while a last row with content keeps the standard height.
    if (reszta > 0) {
        u.wysokosci.last() = reszta;
    } else if (ostatniPusty) {
        u.wysokosci.removeLast();
        u.usunOstatni = true;
    }
    return u;
}

}  // namespace kv::scheduler
