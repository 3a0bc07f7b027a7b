/*
 * Works out the dates of a repeated note from one numeric code. The daily constant is tested
 * first; then codes between 100 and 1000 mean a weekday, those above 1000 a step of several
 * months, and the rest a day of each month. A series comes from repeating the single step, each
 * date found being the base of the next, until no further date fits before or on the end.
 */
#include "scheduler/notes/seria.h"

#include <algorithm>

namespace kv::scheduler {

namespace {

// The date of day `dzien` in the month, or the month's last day when the month is shorter.
QDate dzienMiesiaca(int rok, int miesiac, int dzien)
{
    const QDate pierwszy(rok, miesiac, 1);
    return QDate(rok, miesiac, std::min(dzien, pierwszy.daysInMonth()));
}

QDate dzienMiesiaca(const QDate &wMiesiacu, int dzien)
{
    return dzienMiesiaca(wMiesiacu.year(), wMiesiacu.month(), dzien);
}

QDate poMiesiacach(const QDate &d, int miesiace, int dzien)
{
    // Counting from the first of the month keeps the wanted day: day 31 is cut to the last day of
    // February but is 31 again in March.
    return dzienMiesiaca(QDate(d.year(), d.month(), 1).addMonths(miesiace), dzien);
}

bool coKilkaMiesiecy(int kod) { return kod > 1000; }
bool dzienTygodnia(int kod) { return kod > 100 && kod < 1000; }

}  // namespace

QList<KodPowtarzania> kodyPowtarzania()
{
    QList<KodPowtarzania> lista{{QStringLiteral("codziennie"), kCodziennie}};
    const char16_t *dni[] = {u"Poniedziałek", u"Wtorek", u"Środa", u"Czwartek", u"Piątek", u"Sobota", u"Niedziela"};
    // Codes 101 to 107 follow QDate::dayOfWeek, where Monday is 1; NextOccurrence compares kod -
    // 100 with it.
    for (int i = 0; i < 7; ++i)
        lista.append({QString::fromUtf16(dni[i]), 101 + i});
    for (int d = 1; d <= 31; ++d)
        lista.append({QString::number(d) + QStringLiteral(" dzień miesiąca"), d});
    for (int n = 2; n <= 12; ++n)
        lista.append({QStringLiteral("co %1 %2").arg(n).arg(n <= 4 ? u"miesiące" : u"miesięcy"), 1000 + n});
    return lista;
}

bool NextOccurrence(QDate &d, const QDate &base, const QDate &poczatek, const QDate &koniec, int kod, int dzien)
{
    // Here d stays untouched, while a step past koniec returns false with d already moved, so use
    // d only after true.
    if (!(base < koniec))
        return false;
    if (kod == kCodziennie) {
        d = d.addDays(1);
    } else if (dzienTygodnia(kod)) {
        const int w = kod - 100;
        if (base.dayOfWeek() == w) {
            d = base.addDays(7);
        } else {
            d = base.addDays(1);
            while (d.dayOfWeek() != w)
                d = d.addDays(1);
        }
    } else if (coKilkaMiesiecy(kod)) {
        d = poMiesiacach(d, kod - 1000, dzien);
    } else {
        // One date in every month: the day itself, or the month's last day.
        const QDate wTymMiesiacu = dzienMiesiaca(base, kod);
        // With code 31 and base 30 April the two match, and the next date is 31 May, as the code
        // is passed on and not the shortened day.
        if (wTymMiesiacu == base) {
            d = poMiesiacach(base, 1, kod);
        } else {
            d = wTymMiesiacu;
            if (d < poczatek || d < base)
                d = poMiesiacach(d, 1, kod);
        }
    }
    return d <= koniec;
}

QList<QDate> terminySerii(const QDate &dataNotatki, const QDate &poczatek, const QDate &koniec, int kod)
{
    QList<QDate> daty;
    if (!dataNotatki.isValid() || !poczatek.isValid() || !koniec.isValid())
        return daty;
    const int dzien = dataNotatki.day();
    QDate d = poczatek < dataNotatki ? poczatek : dataNotatki;
    // The daily and several-month steps move on from d, not from base, so d first goes one step
    // back. With code 1002 and a note and start on 31 January, d becomes 30 November and the first
    // call returns it to 31 January.
    if (kod == kCodziennie)
        d = d.addDays(-1);
    else if (coKilkaMiesiecy(kod))
        d = poMiesiacach(d, -(kod - 1000), dzien);
    if (!NextOccurrence(d, d.addDays(-1), poczatek, koniec, kod, dzien))
        return daty;
    daty.append(d);
    QDate nastepna = d;
    // Both arguments are one object, so a branch must finish with base before it changes d. The d
    // < base test matters only in the first call, since later bases already lie on the code's day.
    while (NextOccurrence(nastepna, nastepna, poczatek, koniec, kod, dzien))
        daty.append(nastepna);
    return daty;
}

}  // namespace kv::scheduler
