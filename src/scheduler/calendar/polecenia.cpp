/*
 * Carries out the calendar's note commands against the table kvter, where a note is found by its
 * register id and number. Moving and pasting take the same path: checks that can refuse come first
 * and return with or without a message, and the write happens inside a transaction whose commit is
 * the last database step, so an early return leaves it uncommitted. Copy and paste share the
 * caller's TerSchowek, in which a register id of 0 means empty. For deletion only the refusal is
 * worked out here.
 */
#include "scheduler/calendar/polecenia.h"

#include "core/okrescheck.h"
#include "platform/db/database.h"
#include "shell/numbering.h"

#include <QTime>

namespace kv::scheduler {

namespace {

using shell::RegisterKind;

const QString kKomunikat = QStringLiteral("Komunikat");

// Needs a valid date, since QDate gives month 0 and year 0 for an invalid one. Both callers ask
// okresZdefiniowany about the date first.
bool miesiacZamkniety(db::Database &baza, qint32 rejestr, const QDate &data)
{
    return shell::ZamknietyRejestr(baza, RegisterKind::Scheduler, rejestr, quint8(data.month()), qint16(data.year()));
}

Komunikat brakOkresu() { return {core::kOkresWarning, QString(), Komunikat::Ikona::Wykrzyknik}; }

}  // namespace

std::optional<Komunikat> odmowaUsunieciaZKalendarza(db::Database &baza, const KluczNotatki &k, const QString &uzytkownik)
{
    // One message serves two cases, a missing row and another owner, so the caller cannot tell
    // them apart.
    const Komunikat obcy{QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki."),
                         kKomunikat, Komunikat::Ikona::Informacja};
    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT Indoso, wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                          {k.indrte, k.numer});
    if (rs.eof())
        return obcy;
    // A note with a NULL owner passes this check for every user; RTWklej stores such notes when it
    // is given no user name. The comparison is exact, case included.
    const QVariant wlasciciel = rs.field(0).value();
    if (!wlasciciel.isNull() && wlasciciel.toString() != uzytkownik)
        return obcy;
    // Checked after the owner, so another user's note in a closed month is refused for its owner,
    // not for its month.
    if (rs.field(1).toLongLong() != 0) {
        return Komunikat{QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                        "Zamknięcie miesiąca) i spróbuj ponownie."),
                         kKomunikat, Komunikat::Ikona::Informacja};
    }
    return std::nullopt;
}

bool zmienStatusZKalendarza(db::Database &baza, const KluczNotatki &k, qint32 indstt, const QDateTime &teraz)
{
    return baza.execute(QStringLiteral("UPDATE kvter SET Indstt = ?, Datazap = ? WHERE Indrte = ? AND Numer = ?"),
                        {indstt, teraz, k.indrte, k.numer}) > 0;
}

// Example: "7:30" gives 450 minutes and so "07:30:00". "24:00" is first turned into 23:59 by
// minutyCzasu and gives "23:59:00".
QVariant godzinaDoZapisu(const QString &godzina)
{
    const std::optional<int> minuty = minutyCzasu(godzina);
    // QTime::addSecs wraps around midnight, so without the upper limit "25:10" (1510 minutes)
    // would be stored as 01:10.
    if (!minuty || *minuty < 0 || *minuty >= 24 * 60)
        return QVariant();
    return QTime(0, 0).addSecs(*minuty * 60).toString(QStringLiteral("HH:mm:ss"));
}

WynikPrzeniesienia MoveNote(db::Database &baza, const Przeniesienie &p, const GodzinyKalendarza &godziny)
{
    WynikPrzeniesienia wynik;
    // An empty key or an invalid date ends the move silently: przeniesiono stays false and there
    // is no message to show. A note that is no longer stored ends the same way below.
    if (p.klucz.pusty() || !p.data.isValid())
        return wynik;
    const QString godzina = godzinaEtykiety(p.etykieta, godziny);
    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                                          {p.klucz.indrte, p.klucz.numer});
    if (rs.eof())
        return wynik;
    // This flag belongs to the note where it stands now. The target month is checked separately
    // below, against the target register.
    if (rs.field(0).toLongLong() != 0) {
        wynik.komunikat = Komunikat{QStringLiteral("Notatka nr ") + p.klucz.numer +
                                        QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony."),
                                    QString(), Komunikat::Ikona::Ostrzezenie};
        return wynik;
    }
    if (!okresZdefiniowany(baza, p.data)) {
        wynik.komunikat = brakOkresu();
        return wynik;
    }
    // A register of 0 or less keeps the note in its own register.
    const qint32 rejestr = p.rejestr > 0 ? p.rejestr : p.klucz.indrte;
    if (miesiacZamkniety(baza, rejestr, p.data)) {
        wynik.komunikat = Komunikat{komunikatZamknietyMiesiac(), QString(), Komunikat::Ikona::Ostrzezenie};
        return wynik;
    }
    db::Transaction t(baza);
    // Asked only when the register changes, because within the same register the count would find
    // the moved note itself and refuse every move.
    if (rejestr != p.klucz.indrte &&
        baza.scalar(QStringLiteral("SELECT COUNT(*) FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, p.klucz.numer}).toInt() > 0)
        return wynik;
    // A null here, from an empty label or a text that gives no hour of the day, makes the CASE
    // below keep the stored Godz. The value is bound twice, once for the test and once for the
    // result.
    const QVariant godz = godzina.isEmpty() ? QVariant() : godzinaDoZapisu(godzina);
    const int zapisane = baza.execute(
        QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ?, Indrte = ?, Godz = CASE WHEN ? IS NULL THEN Godz ELSE ? END "
                       "WHERE Indrte = ? AND Numer = ?"),
        {p.data, p.data.month(), p.data.year(), rejestr, godz, godz, p.klucz.indrte, p.klucz.numer});
    t.commit();
    wynik.przeniesiono = zapisane > 0;
    return wynik;
}

void RTKopiuj(db::Database &baza, const KluczNotatki &k, TerSchowek &schowek)
{
    if (k.pusty())
        return;
    // Emptied before the query, so a note that is gone, or a failing query, does not leave the
    // previous note ready to paste.
    schowek.Indrte = 0;
    db::Recordset rs = baza.openRecordset(
        QStringLiteral("SELECT Indrte, CzasTrw, Indstt, Indrnt, Tresc, Uwagi FROM kvter WHERE Indrte = ? AND Numer = ?"),
        {k.indrte, k.numer});
    if (rs.eof())
        return;
    // Filled aside and assigned whole. CzasTrw and Indrnt stay QVariant, so a NULL reaches the
    // pasted row as NULL, while a NULL Indstt becomes 0.
    TerSchowek s;
    s.CzasTrw = rs.field(1).value();
    s.Indstt = rs.field(2).toInt();
    s.Indrnt = rs.field(3).value();
    s.Tresc = rs.field(4).toString();
    s.Uwagi = rs.field(5).toString();
    s.Indrte = rs.field(0).toInt();
    schowek = s;
}

WynikWklejenia RTWklej(db::Database &baza, const TerSchowek &schowek, const Wklejenie &w, const SprawdzWiersz &sprawdz)
{
    WynikWklejenia wynik;
    if (schowek.Indrte <= 0)
        return wynik;
    if (!okresZdefiniowany(baza, w.data)) {
        wynik.komunikat = brakOkresu();
        return wynik;
    }
    if (miesiacZamkniety(baza, w.rejestr, w.data)) {
        wynik.komunikat = Komunikat{komunikatZamknietyMiesiac(), QString(), Komunikat::Ikona::Ostrzezenie};
        return wynik;
    }
    // The number is taken inside the same transaction as the INSERT, so a row refused below
    // returns with neither committed.
    db::Transaction t(baza);
    const QString numer = shell::NumerNastepny(baza, RegisterKind::Scheduler, w.rejestr, w.data);
    if (!shell::isValidNumber(numer)) {
        wynik.komunikat = Komunikat{shell::missingDefinitionMessage(), QString(), Komunikat::Ikona::Ostrzezenie};
        return wynik;
    }
    // Content comes from the clipboard; register, date, hour and owner come from the paste target.
    // The new note therefore belongs to the user who pastes, not to the author of the copied one.
    const Wiersz wiersz{
        {QStringLiteral("Indrte"), w.rejestr},
        {QStringLiteral("Numer"), numer},
        {QStringLiteral("Data"), w.data},
        {QStringLiteral("Godz"), godzinaDoZapisu(w.godzina)},
        {QStringLiteral("CzasTrw"), schowek.CzasTrw},
        {QStringLiteral("Indstt"), schowek.Indstt},
        {QStringLiteral("Indrnt"), schowek.Indrnt},
        {QStringLiteral("Tresc"), schowek.Tresc},
        {QStringLiteral("Uwagi"), schowek.Uwagi},
        {QStringLiteral("Miesiac"), w.data.month()},
        {QStringLiteral("Rok"), w.data.year()},
        {QStringLiteral("Indoso"), w.uzytkownik.isEmpty() ? QVariant() : QVariant(w.uzytkownik)},
    };
    // An empty function skips the check; otherwise the text it returns becomes the message and
    // nothing is inserted.
    if (sprawdz) {
        if (std::optional<QString> blad = sprawdz(QStringLiteral("kvter"), wiersz)) {
            wynik.komunikat = Komunikat{*blad, QString(), Komunikat::Ikona::Informacja};
            return wynik;
        }
    }
    // Names, placeholders and values are collected in one pass over the row, which keeps the three
    // lists in the same order for the INSERT.
    QStringList pola;
    QStringList znaki;
    db::Params wartosci;
    for (const auto &[pole, wartosc] : wiersz) {
        pola << pole;
        znaki << QStringLiteral("?");
        wartosci << wartosc;
    }
    baza.execute(QStringLiteral("INSERT INTO kvter (") + pola.join(u", ") + QStringLiteral(") VALUES (") + znaki.join(u", ") + u')',
                 wartosci);
    t.commit();
    wynik.wklejono = true;
    wynik.numer = numer;
    return wynik;
}

}  // namespace kv::scheduler
