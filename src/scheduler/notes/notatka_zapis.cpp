/*
 * Checks a note and writes it to kvter. sprawdzNotatke tests the user's input and only reads;
 * zapiszNotatke does not call it, so the caller runs it first. The save then works inside one
 * transaction: it looks up the stored row, deletes it for a correction, settles the dates and
 * numbers, and checks and inserts one row per date. Both report a refusal as an Odmowa, and a
 * refused save returns before the commit.
 */
#include "scheduler/notes/notatka_zapis.h"

#include "platform/db/database.h"
#include "scheduler/notes/seria.h"

#include <cmath>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

Odmowa informacja(const QString &tekst, PoleNotatki pole = PoleNotatki::Brak)
{
    return {Odmowa::Rodzaj::Informacja, tekst, {}, pole};
}

Odmowa ostrzezenie(const QString &tekst) { return {Odmowa::Rodzaj::Ostrzezenie, tekst, {}, PoleNotatki::Brak}; }

Odmowa brakOkresu(const QDate &data, const QString &potem = {})
{
    return {Odmowa::Rodzaj::BrakOkresu, potem, data, PoleNotatki::Brak};
}

bool zamkniety(db::Database &baza, qint32 rejestr, const QDate &data, const shell::NumberingReport &raport)
{
    return shell::ZamknietyRejestr(baza, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()),
                                   raport);
}

// An empty box is stored as NULL, not as an empty string.
QVariant tekstLubNull(const QString &tekst) { return tekst.isEmpty() ? QVariant() : QVariant(tekst); }

template <class T>
QVariant wartosc(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Hours and durations are stored as the two-decimal numbers they stand for (1.3, not 1.2999999).
QVariant liczbaGodzin(const std::optional<float> &v)
{
    // The float 1.3 widens to about 1.29999995; times 100 it rounds to 130, and divided by 100 it
    // gives the double nearest 1.3.
    return v ? QVariant(std::round(double(*v) * 100.0) / 100.0) : QVariant();
}

// A text that is no valid time, such as "25:00", is stored as NULL just like an empty one; no
// refusal is raised here.
QVariant godzina(const QString &tekst)
{
    if (tekst.isEmpty())
        return {};
    const QTime t = QTime::fromString(tekst, QStringLiteral("HH:mm"));
    return t.isValid() ? QVariant(t) : QVariant();
}

// Month and year come from the row's own date, which in a series can differ from n.data, so they
// agree with the Data column of each row.
Wiersz wiersz(const Notatka &n, const QString &numer, const QDate &data, const QDateTime &teraz)
{
    return {
        {QStringLiteral("Indrte"), n.indrte},
        {QStringLiteral("Numer"), numer},
        {QStringLiteral("Data"), data},
        {QStringLiteral("Godz"), godzina(n.godz)},
        {QStringLiteral("CzasTrw"), liczbaGodzin(n.czasTrw)},
        {QStringLiteral("Indstt"), wartosc(n.indstt)},
        {QStringLiteral("Indrnt"), wartosc(n.indrnt)},
        {QStringLiteral("Tresc"), tekstLubNull(n.tresc)},
        {QStringLiteral("Uwagi"), tekstLubNull(n.uwagi)},
        {QStringLiteral("Opis"), tekstLubNull(n.opis)},
        {QStringLiteral("Miesiac"), data.month()},
        {QStringLiteral("Rok"), data.year()},
        {QStringLiteral("Indoso"), n.wlasciciel},
        {QStringLiteral("Datazap"), teraz},
    };
}

// Names, marks and values are gathered in one pass, so each mark binds the value of the field at
// its position. The values are bound as parameters; only the field names enter the SQL text.
void wstaw(db::Database &baza, const Wiersz &w)
{
    QStringList pola;
    QStringList znaki;
    db::Params wartosci;
    for (const auto &[pole, v] : w) {
        pola << pole;
        znaki << QStringLiteral("?");
        wartosci << v;
    }
    baza.execute(QStringLiteral("INSERT INTO kvter (%1) VALUES (%2)").arg(pola.join(u", "), znaki.join(u", ")),
                 wartosci);
}

QString komunikatBrakNumeru() { return QStringLiteral("Wprowadź numer notatki i spróbuj ponownie."); }

}  // namespace

QString komunikatZamknietyMiesiac()
{
    return QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
}

QString pytanieOStatus()
{
    return QStringLiteral("Notatka nie ma określonego statusu. Chcesz zdefiniować teraz statusy notatek terminarza?");
}

bool okresZdefiniowany(db::Database &baza, const QDate &data)
{
    // An invalid date stops here, before its year and month reach the query.
    return data.isValid() &&
           !baza.scalar(QStringLiteral("SELECT 1 FROM dboko WHERE Rok = ? AND Miesiac = ?"), {data.year(), data.month()})
                .isNull();
}

// Returns at the first check that fails, so later checks rely on earlier ones: the date is known
// to be valid before its period and closed month are looked up.
std::optional<Odmowa> sprawdzNotatke(db::Database &baza, const Notatka &n, const shell::NumberingReport &raport)
{
    if (n.numer.trimmed().isEmpty())
        return informacja(komunikatBrakNumeru(), PoleNotatki::Numer);
    if (!n.data.isValid())
        return informacja(QStringLiteral("Wprowadź datę notatki i spróbuj ponownie."), PoleNotatki::Data);
    if (!okresZdefiniowany(baza, n.data))
        return brakOkresu(n.data);
    if (zamkniety(baza, n.indrte, n.data, raport))
        return ostrzezenie(komunikatZamknietyMiesiac());
    if (n.cykl) {
        if (!n.dataOd.isValid())
            return informacja(QStringLiteral("Wprowadź datę początkową cyklu i spróbuj ponownie."), PoleNotatki::DataOd);
        if (!n.dataDo.isValid())
            return informacja(QStringLiteral("Wprowadź datę końcową cyklu i spróbuj ponownie."), PoleNotatki::DataDo);
        // Equal dates are refused too: a series needs an end at least one day after its start.
        if (!(n.dataOd < n.dataDo))
            return informacja(QStringLiteral("Data końcowa cyklu musi być większa od daty początkowej. Popraw datę i "
                                             "spróbuj ponownie."),
                              PoleNotatki::DataDo);
        if (!okresZdefiniowany(baza, n.dataDo))
            return brakOkresu(n.dataDo, QStringLiteral("Data końcowa cyklu przekracza zdefiniowane okresy "
                                                       "obliczeniowe. Zdefiniuj okresy obliczeniowe do podanej daty "
                                                       "i spróbuj ponownie."));
        if (!n.kodDnia)
            return informacja(QStringLiteral("Wprowadź dzień powtarzania wpisu. Uzupełnij dane i spróbuj ponownie."),
                              PoleNotatki::Dzien);
    }
    if (!n.indstt)
        return Odmowa{Odmowa::Rodzaj::PytanieOStatus, pytanieOStatus(), {}, PoleNotatki::Brak};
    return std::nullopt;
}

WynikZapisu zapiszNotatke(db::Database &baza, const Notatka &n, const QDateTime &teraz, const SprawdzWiersz &sprawdz,
                          const shell::NumberingReport &raport)
{
    WynikZapisu wynik;
    wynik.numerWPolu = n.numer;
    // Clears the row count and the number of a refused save but leaves numerWPolu and tryb as they
    // are. Returning through it skips the commit, so an earlier deletion or insert is undone as
    // well.
    auto odmowa = [&wynik](const Odmowa &o) {
        wynik.odmowa = o;
        wynik.wierszy = 0;
        wynik.numer.clear();
        return wynik;
    };

    // Opened before the first read, so the number lookup, the deletion and the inserts belong to
    // one unit.
    db::Transaction transakcja(baza);

    // The stored note: a copy or a new note has none.
    const QString wczytany = n.tryb == TrybNotatki::Poprawa ? (n.wczytanyNumer.isEmpty() ? n.numer : n.wczytanyNumer)
                                                            : QString();
    // A null answer sends the note down the path of one without a stored row. A correction whose
    // row has gone in the meantime is therefore written as a new note.
    const QVariant zamknietaNotatka =
        wczytany.isEmpty() ? QVariant()
                           : baza.scalar(QStringLiteral("SELECT wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                         {n.indrte, wczytany});
    shell::NumerSzablon numeracja;
    shell::NumerSzablonOdczyt(baza, RegisterKind::Scheduler, n.indrte, numeracja, raport);
    // A register that does not number automatically keeps the number typed by the user.
    auto numerNaDzien = [&](const QDate &data) {
        // The typed number is used only when numbering is not automatic and no next number came
        // back. With automatic numbering an empty result is passed on and left to the
        // isValidNumber check.
        const QString numer = shell::NumerNastepny(baza, RegisterKind::Scheduler, n.indrte, data, raport);
        return numeracja.NumAuto || !numer.isEmpty() ? numer : n.numer;
    };

    QString numer = n.numer;
    if (zamknietaNotatka.isNull()) {
        wynik.tryb = QStringLiteral("Nowy");
        numer = numerNaDzien(n.data);
        wynik.numerWPolu = numer;
    } else {
        if (zamknietaNotatka.toLongLong() != 0)
            return odmowa(ostrzezenie(QStringLiteral("Notatka nr ") + wczytany +
                                      QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.")));
        // Deleting before inserting frees the old number, so the corrected note can go in under it
        // again or under a changed one.
        baza.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {n.indrte, wczytany});
        wynik.tryb = QStringLiteral("Popraw");
    }

    // A single note runs through the same loop as a series, as a list of one date.
    QList<QDate> daty{n.data};
    if (n.cykl) {
        if (!numeracja.NumAuto)
            return odmowa(informacja(QStringLiteral("Rejestr nie numeruje notatek automatycznie. Wpis cykliczny "
                                                    "wymaga automatycznej numeracji notatek."),
                                     PoleNotatki::Dzien));
        daty = terminySerii(n.data, n.dataOd, n.dataDo, n.kodDnia.value_or(0));
        if (daty.isEmpty())
            return odmowa({Odmowa::Rodzaj::BezKomunikatu, {}, {}, PoleNotatki::Brak});
    }

    for (const QDate &data : daty) {
        // A series asks for a number per date, after the previous row is in; this replaces the
        // number settled above for n.data.
        if (n.cykl)
            numer = numerNaDzien(data);
        if (!shell::isValidNumber(numer))
            return odmowa(informacja(komunikatBrakNumeru(), PoleNotatki::Numer));
        // Repeated for each date because sprawdzNotatke looks at n.data and the end of the series,
        // while the dates between can fall in an undefined period or a closed month.
        if (!okresZdefiniowany(baza, data))
            return odmowa(brakOkresu(data));
        if (zamkniety(baza, n.indrte, data, raport))
            return odmowa(ostrzezenie(komunikatZamknietyMiesiac()));
        const Wiersz w = wiersz(n, numer, data, teraz);
        if (sprawdz) {
            if (std::optional<QString> blad = sprawdz(QStringLiteral("kvter"), w))
                return odmowa(informacja(*blad));
        }
        wstaw(baza, w);
        // The counter is compared before it is raised, so three dates end with wierszy 3 and numer
        // holding the number of the first row.
        if (wynik.wierszy++ == 0)
            wynik.numer = numer;
    }
    transakcja.commit();
    wynik.zapisano = true;
    return wynik;
}

}  // namespace kv::scheduler
