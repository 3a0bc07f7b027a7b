/*
 * Builds the calendar grid from the database in a fixed order. KarRefreshCalendar settles the
 * columns, adds the header row, reads the notes into one list per column and then lets Budowa
 * append the groups from top to bottom: before the day, the bands, after the day. Shading runs
 * last, because it reads the durations that placing the notes left in the cells and colours the
 * rows below them. Beside this stand the register list, the holiday flags and the grid's clipboard
 * text.
 */
#include "scheduler/calendar/siatka.h"

#include "platform/db/database.h"
#include "scheduler/notes/godzinyminuty.h"
#include "scheduler/notes/terminarzustawienia.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

namespace kv::scheduler {

namespace {

// Turns an h.mm number into minutes: 7.30 gives 7 * 60 + 30 = 450. Rounding is needed because a
// float seldom holds the fraction exactly; 8.20 is stored slightly below its value and cutting it
// off would give 19 minutes.
int minutyGodzin(float wartosc)
{
    const double v = wartosc;
    const double godziny = std::floor(v);
    return int(godziny) * 60 + int(std::lround((v - godziny) * 100.0));
}

// The minutes of a time text after the clamp; a text that is no time (a negative hour) counts as
// before the day.
int granica(float czas)
{
    // The text passes through zacisnijCzas, so "24:00" gives 1439 and not 1440. The value 1440 is
    // left for a number that is not negative but whose text cannot be read.
    return minutyCzasu(CzasNaTekst(czas)).value_or(czas < 0 ? -1 : 24 * 60);
}

// Finds a symbol in a semicolon list, ignoring case and surrounding blanks: "jan; ANNA;" contains
// "anna".
bool symbolNaLiscie(const QString &lista, const QString &symbol)
{
    const QString szukany = symbol.trimmed();
    // Without this an empty symbol would match a piece made of blanks only, since SkipEmptyParts
    // drops just the pieces of no length.
    if (szukany.isEmpty())
        return false;
    for (const QString &s : lista.split(u';', Qt::SkipEmptyParts)) {
        if (s.trimmed().compare(szukany, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One group of rows: its label and which notes it takes (a note's seconds, none without a time).
struct Grupa {
    QString etykieta;
    // Asked for every note of every column, so each group picks its own notes from the same lists.
    std::function<bool(std::optional<int>)> bierze;
    // Which row of the group gets the current-hour look in its label cell, if any.
    enum class Znacznik { Brak, OstatniWiersz, PierwszyWiersz } znacznik = Znacznik::Brak;
};

// Appends rows to the grid it is given. It keeps references to the parameters and the grid, so
// both must outlive it, and the grid's column count must be set before the first call. Rows are
// only added at the end, so row numbers stay valid, but a cell reference taken before dodajWiersz
// may not. The calls go naglowki, then grupa for each group, then cieniuj.
class Budowa {
public:
    Budowa(const ParametryKalendarza &p, SiatkaKalendarza &s) : m_p(p), m_s(s) {}

    void naglowki(const QDate &dzis);
    void grupa(const Grupa &g, const QList<QList<NotatkaKalendarza>> &kolumny);
    void cieniuj();

private:
    int dodajWiersz(const QString &etykieta);
    void umiesc(int wiersz, int kolumna, const NotatkaKalendarza &n, const QString &etykieta);

    const ParametryKalendarza &m_p;
    SiatkaKalendarza &m_s;
};

void Budowa::naglowki(const QDate &dzis)
{
    QList<KomorkaKalendarza> wiersz(m_s.kolumn);
    // Settings may be absent; then no header is marked as today.
    const bool znacz = m_p.wyglad.ustawienia && m_p.wyglad.ustawienia->AktualnyDzien == u"1";
    for (int c = 1; c < m_s.kolumn; ++c) {
        const QDate dzien = dataKolumny(m_p.widok, m_p.pierwsza, c);
        KomorkaKalendarza &k = wiersz[c];
        k.wyglad = znacz && dzien == dzis ? wygladDzisiaj() : wygladPrzycisku();
        switch (m_p.widok) {
        case Widok::Dzien:
            k.tekst = u' ' + naglowekDnia(dzien);
            break;
        case Widok::Tydzien:
            k.tekst = naglowekTygodnia(dzien);
            break;
        case Widok::Rejestry:
            // Column c shows register c - 1, because column 0 holds the labels.
            k.tekst = naglowekRejestru(m_p.rejestry.at(c - 1).nazwa, dzien);
            break;
        }
    }
    wiersz[0].wyglad = wygladPrzycisku();
    m_s.wiersze.append(wiersz);
}

int Budowa::dodajWiersz(const QString &etykieta)
{
    QList<KomorkaKalendarza> wiersz(m_s.kolumn);
    wiersz[0].tekst = etykieta;
    wiersz[0].wyglad = wygladPrzycisku();
    // One look per day column without the label column, hence the c - 1 when they are copied back.
    QList<WygladKomorki> dni;
    for (int c = 1; c < m_s.kolumn; ++c)
        dni.append(WygladKomorki{kKolorTekstuOkna, std::nullopt});
    // The day colours go in before any note, so umiesc hands FormatNoteCell a cell that already
    // has its column's look.
    if (m_p.wyglad.ustawienia)
        ColourDayColumns(dni, m_p.widok, *m_p.wyglad.ustawienia, m_p.swieta);
    for (int c = 1; c < m_s.kolumn; ++c)
        wiersz[c].wyglad = dni.at(c - 1);
    m_s.wiersze.append(wiersz);
    return m_s.wierszy() - 1;
}

void Budowa::umiesc(int wiersz, int kolumna, const NotatkaKalendarza &n, const QString &etykieta)
{
    KomorkaKalendarza &k = m_s.at(wiersz, kolumna);
    // Without settings the text stays empty, yet the key and status below are still set, so the
    // cell still identifies its note.
    if (m_p.wyglad.ustawienia)
        k.tekst = NoteCellText(n, etykieta, *m_p.wyglad.ustawienia);
    k.klucz = {n.indrte, n.numer};
    k.status = n.statusNazwa.toString();
    // The returned duration is what cieniuj later spreads over the rows below.
    k.czasTrw = FormatNoteCell(k.wyglad, n, m_p.wyglad);
}

void Budowa::grupa(const Grupa &g, const QList<QList<NotatkaKalendarza>> &kolumny)
{
    // A group has at least this one row, even when no note falls in it, so every band stays
    // visible.
    const int pierwszy = dodajWiersz(g.etykieta);
    if (m_p.widok == Widok::Rejestry) {
        // The columns fill in a staircase: each starts in the row the previous one ended in.
        int wiersz = pierwszy;
        for (int c = 1; c < kolumny.size(); ++c) {
            // The first note of a column reuses the current row and only further ones add a row.
            // Two columns with two notes each take three rows: the second column starts beside the
            // last note of the first.
            bool pierwsza = true;
            for (const NotatkaKalendarza &n : kolumny.at(c)) {
                if (!g.bierze(n.sekundy()))
                    continue;
                if (!pierwsza)
                    wiersz = dodajWiersz(g.etykieta);
                pierwsza = false;
                umiesc(wiersz, c, n, g.etykieta);
            }
        }
    } else {
        for (int c = 1; c < kolumny.size(); ++c) {
            // Each column starts again at the top of the group, so columns with 3 and 1 notes need
            // 3 rows.
            int wiersz = pierwszy;
            for (const NotatkaKalendarza &n : kolumny.at(c)) {
                if (!g.bierze(n.sekundy()))
                    continue;
                // The group being filled is the last one in the grid, so reaching the row count
                // means that the group itself is too short.
                if (wiersz >= m_s.wierszy())
                    dodajWiersz(g.etykieta);
                umiesc(wiersz++, c, n, g.etykieta);
            }
        }
    }
    // Done after the notes are placed, because the group's last row is not known earlier.
    if (g.znacznik == Grupa::Znacznik::PierwszyWiersz)
        m_s.at(pierwszy, 0).wyglad = wygladDzisiaj();
    else if (g.znacznik == Grupa::Znacznik::OstatniWiersz)
        m_s.at(m_s.wierszy() - 1, 0).wyglad = wygladDzisiaj();
}

// Spreads the background of a note with a duration over the rows below it. With label 8:00,
// duration 1.30 and step 0.30 the end is 9:30, or 570 minutes; 8:30 (510) and 9:00 (540) lie
// before it, so two rows below are coloured.
void Budowa::cieniuj()
{
    const float krok = m_p.godziny.krok;
    const int ostatni = m_s.wierszy() - 1;
    const TerminarzUstawienia *u = m_p.wyglad.ustawienia;
    const std::optional<KodKoloru> sobota = u ? kolorUstawienia(u->KolorSobota) : std::nullopt;
    const std::optional<KodKoloru> niedziela = u ? kolorUstawienia(u->KolorNiedziela) : std::nullopt;
    for (int r = 1; r <= ostatni; ++r) {
        for (int c = 1; c < m_s.kolumn; ++c) {
            const float czas = m_s.at(r, c).czasTrw;
            if (!(czas > 0) || !(krok > 0))
                continue;
            // Labels that are no number, such as those of the first and last group, give 0 and
            // their notes spread no colour; neither do notes in a band labelled 0:00.
            float s = liczbaEtykiety(m_s.etykieta(r));
            if (!(s > 0))
                continue;
            const int koniec = minutyGodzin(DodajCzas(s, czas));
            const std::optional<KodKoloru> kolor = m_s.at(r, c).wyglad.tlo;
            int biezacy = r;
            for (;;) {
                s = DodajCzas(s, krok);
                // The end itself is excluded, and the test for the last row must precede the
                // increment below, which would otherwise leave the grid.
                if (!(minutyGodzin(s) < koniec) || biezacy == ostatni)
                    break;
                WygladKomorki &w = m_s.at(++biezacy, c).wyglad;
                // Only a cell without a background, or one that merely has the weekend colour of
                // column 6 or 7, is painted. A colour set by another note, or spread there earlier
                // from a row above, stays.
                if (!w.tlo || (c == 6 && w.tlo == sobota) || (c == 7 && w.tlo == niedziela))
                    w.tlo = kolor;
            }
        }
    }
}

// Gives for example "[3,7]", so that json_each can take a list of any length through a single
// placeholder.
QString jsonIdentyfikatorow(const QList<RejestrKolumny> &rejestry)
{
    QJsonArray a;
    for (const RejestrKolumny &r : rejestry)
        a.append(r.indrte);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

QList<RejestrKolumny> rejestryKalendarza(db::Database &baza, const QString &uzytkownik)
{
    QList<RejestrKolumny> rejestry;
    baza.forEachRow(QStringLiteral("SELECT Indrte, Nazwa, Rodzaj, Indoso FROM swrte ORDER BY Nazwa"), {},
                    [&](const QList<QVariant> &w) {
                        // Kind "P" opens a register to everyone; otherwise the user must stand in
                        // its Indoso list.
                        const bool publiczny = w.value(2).toString().trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
                        if (publiczny || symbolNaLiscie(w.value(3).toString(), uzytkownik))
                            rejestry.append({w.value(0).toInt(), w.value(1).toString()});
                        return true;
                    });
    return rejestry;
}

std::array<bool, 7> swietaOkresu(db::Database &baza, const QDate &pierwsza, const QDate &ostatnia)
{
    std::array<bool, 7> swieta{};
    baza.forEachRow(QStringLiteral("SELECT Data FROM swdns WHERE Data >= ? AND Data <= ?"), {pierwsza, ostatnia},
                    [&](const QList<QVariant> &w) {
                        // The first ten characters hold the date even if a time follows. The
                        // flag's index is the distance from the first day: a holiday two days
                        // after it sets flag 2.
                        const qint64 k = pierwsza.daysTo(QDate::fromString(w.value(0).toString().left(10), Qt::ISODate));
                        if (k >= 0 && k < 7)
                            swieta[size_t(k)] = true;
                        return true;
                    });
    return swieta;
}

SiatkaKalendarza KarRefreshCalendar(db::Database &baza, const ParametryKalendarza &p)
{
    SiatkaKalendarza s;
    const QDate ostatnia = p.widok == Widok::Tydzien ? p.pierwsza.addDays(6) : p.pierwsza;
    // Column 0 holds the labels; the rest is one day, seven days or one column per register.
    s.kolumn = p.widok == Widok::Dzien ? 2 : p.widok == Widok::Tydzien ? 8 : 1 + int(p.rejestry.size());
    // The leading 0 makes a register's position in this list equal to its column number, which the
    // note loop below relies on.
    s.rejestryKolumn.append(0);
    for (const RejestrKolumny &r : p.rejestry)
        s.rejestryKolumn.append(p.widok == Widok::Rejestry ? r.indrte : 0);
    if (p.widok != Widok::Rejestry)
        s.rejestryKolumn.resize(s.kolumn, 0);

    Budowa b(p, s);
    const QDate dzis = p.teraz.date();
    b.naglowki(dzis);

    // The notes of every shown column, each column in the order of time and number.
    QList<QList<NotatkaKalendarza>> kolumny(s.kolumn);
    // Without an active register, or with no registers to show, the query is skipped but the
    // groups are still built, empty.
    if (p.indrte >= 1 && !(p.widok == Widok::Rejestry && p.rejestry.isEmpty())) {
        QString warunek;
        db::Params wartosci{p.pierwsza, ostatnia};
        if (p.widok == Widok::Rejestry) {
            warunek = QStringLiteral("kvter.Indrte IN (SELECT value FROM json_each(?))");
            wartosci << jsonIdentyfikatorow(p.rejestry);
        } else if (p.wyglad.podRejestr < 1) {
            warunek = QStringLiteral("kvter.Indrte = ?");
            wartosci << p.indrte;
        } else {
            warunek = QStringLiteral("(kvter.Indrte = ? OR kvter.Indrte = ?)");
            wartosci << p.indrte << p.wyglad.podRejestr;
        }
        // This order is the order of notes within a column, since the groups take them as they
        // come.
        const QString sql = zapytanieNotatek() + QStringLiteral("WHERE kvter.Data >= ? AND kvter.Data <= ? AND ") + warunek +
                            QStringLiteral(" ORDER BY kvter.Data, kvter.Godz, val(kvter.Numer)");
        ++s.zapytanNotatek;
        baza.forEachRow(sql, wartosci, [&](const QList<QVariant> &w) {
            const NotatkaKalendarza n = notatkaZWiersza(w);
            int c = 1;
            if (p.widok == Widok::Tydzien)
                c = int(p.pierwsza.daysTo(n.data)) + 1;
            else if (p.widok == Widok::Rejestry)
                c = int(s.rejestryKolumn.indexOf(n.indrte));
            // Drops what has no column: indexOf gives -1 for a register that is not shown, and
            // column 0 must stay free for labels.
            if (c >= 1 && c < s.kolumn)
                kolumny[c].append(n);
            return true;
        });
    }

    const GodzinyKalendarza &g = p.godziny;
    // The current hour is marked only when today is among the shown days.
    const bool znaczGodzine = p.wyglad.ustawienia && p.wyglad.ustawienia->AktualnaGodzina == u"1" && dzis >= p.pierwsza &&
                              dzis <= ostatnia;
    const int teraz = p.teraz.time().msecsSinceStartOfDay() / 1000;
    auto przed = [teraz](int minuty) { return teraz < minuty * 60; };

    const int start = granica(g.od);
    // Notes without a time land here and in no other group, as the other conditions require one.
    Grupa pierwsza{QString::fromUtf16(kEtykietaPrzed), [start](std::optional<int> sek) { return !sek || *sek < start * 60; }};
    if (znaczGodzine && g.od > 0 && przed(start))
        pierwsza.znacznik = Grupa::Znacznik::OstatniWiersz;
    b.grupa(pierwsza, kolumny);

    const int koniecDnia = minutyGodzin(g.do_);
    // A step of 0 or less gives no bands, as the loop would not end. The closing hour starts a
    // band too: from 7 to 9 with step 1 the bands are 7:00, 8:00 and 9:00, and the last group
    // begins at 10:00.
    for (float t = g.od; g.krok > 0 && minutyGodzin(t) <= koniecDnia && minutyGodzin(t) < 23 * 60 + 59; t = DodajCzas(t, g.krok)) {
        const int od = granica(t);
        const int do_ = granica(DodajCzas(t, g.krok));
        // The start belongs to the band and the end to the next one: 8:00 to 8:30 takes seconds
        // 28800 to 30599.
        Grupa pasmo{CzasNaTekst(t), [od, do_](std::optional<int> sek) { return sek && *sek >= od * 60 && *sek < do_ * 60; }};
        if (znaczGodzine && t > 0 && !przed(od) && przed(do_))
            pasmo.znacznik = Grupa::Znacznik::PierwszyWiersz;
        b.grupa(pasmo, kolumny);
    }

    const int po = granica(DodajCzas(g.do_, g.krok));
    Grupa ostatniaGrupa{QString::fromUtf16(kEtykietaPo), [po](std::optional<int> sek) { return sek && *sek >= po * 60; }};
    if (znaczGodzine && g.do_ > 0 && !przed(po))
        ostatniaGrupa.znacznik = Grupa::Znacznik::PierwszyWiersz;
    b.grupa(ostatniaGrupa, kolumny);

    b.cieniuj();
    return s;
}

QString tekstSiatki(const QList<QList<QString>> &komorki)
{
    QString tekst;
    for (const QList<QString> &wiersz : komorki) {
        // Taken by value because the text is changed. CR LF inside a cell becomes one blank, so a
        // cell's line breaks do not split the row.
        for (QString k : wiersz) {
            k.replace(u'\r', u' ');
            k.remove(u'\n');
            tekst += k + u'\t';
        }
        tekst += QStringLiteral("\r\n");
    }
    return tekst;
}

}  // namespace kv::scheduler
