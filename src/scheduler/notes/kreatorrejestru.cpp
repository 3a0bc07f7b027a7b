/*
 * Turns the wizard's typed values into refusals, texts and SQL. The functions share no state: each
 * works from its arguments, a refusal travels back as a value and a database error goes through as
 * an exception. Creation and deletion each open their own transaction. The closed month query is
 * not part of the deletion, so odmowaUsunieciaRejestru() has to be asked before usunRejestrTer().
 */
#include "scheduler/notes/kreatorrejestru.h"

#include "platform/db/database.h"
#include "scheduler/notes/godzinyminuty.h"
#include "shell/numbering.h"

#include <QStringList>

namespace kv::scheduler {

std::optional<OdmowaRejestru> sprawdzGodzinyKreatora(const QString &od, const QString &do_, const QString &krok)
{
    const float poczatek = tekstNaGodziny(od);
    const float koniec = tekstNaGodziny(do_);
    const float odstep = tekstNaGodziny(krok);
    // The negated comparison refuses zero, a negative number and NaN in one test.
    if (!(poczatek > 0))
        return OdmowaRejestru{QStringLiteral("Wprowadź godzinę początkową siatki."), PoleRejestru::GodzOd};
    // Zero gets past this test but not past the last one: the start is above zero by now, so an
    // end of 0 is not later than it.
    if (koniec < 0)
        return OdmowaRejestru{QStringLiteral("Wprowadź godzinę końcową siatki."), PoleRejestru::GodzDo};
    if (!(odstep > 0))
        return OdmowaRejestru{QStringLiteral("Wprowadź odstęp godzinowy siatki."), PoleRejestru::GodzKrok};
    if (!(koniec > poczatek))
        return OdmowaRejestru{QStringLiteral("Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza "
                                             "od godziny początkowej."),
                              PoleRejestru::GodzDo};
    return std::nullopt;
}

QString przykladoweNumery(const QString &szablon, bool miesieczna, const QDate &dzis)
{
    // From 15 March the later date is 12 April: monthly numbering starts again at 1 there, while
    // yearly numbering goes on with 3.
    const QDate pozniej = dzis.addDays(28);
    const QStringList numery = {
        shell::NumberUtworz(1, dzis, szablon),
        shell::NumberUtworz(2, dzis, szablon),
        shell::NumberUtworz(miesieczna ? 1 : 3, pozniej, szablon),
        shell::NumberUtworz(miesieczna ? 2 : 4, pozniej, szablon),
    };
    return QStringLiteral("Przykładowe numery:\r\n") + numery.join(QStringLiteral("; "));
}

QString podsumowanieTworzenia(const PodsumowanieKreatora &p)
{
    const auto takNie = [](bool v) { return v ? QStringLiteral("Tak") : QStringLiteral("Nie"); };
    QString postac = QStringLiteral("Postać numeru: Numer");
    // The code decides whether a part is written, and the text is what gets written. With only the
    // second part chosen, shown as "Rok", the line ends in Numer/Rok.
    if (!p.czesc2Kod.isEmpty())
        postac += u'/' + p.czesc2Tekst;
    if (!p.czesc3Kod.isEmpty())
        postac += u'/' + p.czesc3Tekst;
    if (!p.tekstNumeru.isEmpty())
        postac += u'/' + p.tekstNumeru;
    return QStringList{
        QStringLiteral("Nazwa rejestru: ") + p.nazwa,
        QStringLiteral("Rodzaj rejestru: ") + p.rodzajTekst,
        QStringLiteral("Użytkownicy: ") + p.indoso,
        QStringLiteral("Od godziny: ") + p.godzOd + QStringLiteral(" do godziny ") + p.godzDo + QStringLiteral(" co ")
            + p.godzKrok,
        QStringLiteral("Numeruj automatycznie: ") + takNie(p.numAuto),
        QStringLiteral("Edycja numeru: ") + takNie(p.numEdycja),
        postac,
        QStringLiteral("Status notatki: ") + p.statusTekst,
    }
        .join(QStringLiteral("\r\n"));
}

QString podsumowanieUsuwania(const QString &nazwa, qint32 liczbaNotatek)
{
    return QStringLiteral("Rejestr: ") + nazwa + QStringLiteral("\r\nLiczba notatek: ") + QString::number(liczbaNotatek)
           + QStringLiteral("\r\nOperacja: Usunięcie rejestru.");
}

WynikUtworzenia utworzRejestrTer(db::Database &baza, const ParametryRejestruTer &p, const SprawdzWiersz &sprawdz)
{
    const Wiersz w = wierszRejestruTer(p);
    // The name lookup and the insert run inside one transaction; the early returns below leave it
    // before commit().
    db::Transaction transakcja(baza);
    // The names compare as the table's key does: without regard to case.
    if (!baza.scalar(QStringLiteral("SELECT 1 FROM swrte WHERE nazwa = ?"), {p.nazwa}).isNull())
        return {Utworzenie::NazwaZajeta, {}, 0};
    if (sprawdz) {
        if (std::optional<QString> blad = sprawdz(QStringLiteral("swrte"), w))
            return {Utworzenie::Odmowa, *blad, 0};
    }
    QStringList pola;
    QStringList znaki;
    db::Params wartosci;
    // The three lists grow in step, so the n-th question mark belongs to the n-th column. Two
    // fields a and b give "(a, b) VALUES (?, ?)".
    for (const auto &[pole, wartosc] : w) {
        pola << pole;
        znaki << QStringLiteral("?");
        wartosci << wartosc;
    }
    baza.execute(QStringLiteral("INSERT INTO swrte (%1) VALUES (%2)").arg(pola.join(u", "), znaki.join(u", ")), wartosci);
    const qint32 id = qint32(baza.lastInsertId());
    transakcja.commit();
    return {Utworzenie::Utworzono, {}, id};
}

std::optional<QString> odmowaUsunieciaRejestru(db::Database &baza, qint32 indrte)
{
    // A null scalar means that no row was found; one closed note is enough, hence LIMIT 1.
    if (baza.scalar(QStringLiteral("SELECT 1 FROM kvter WHERE Indrte = ? AND wskzam <> 0 LIMIT 1"), {indrte}).isNull())
        return std::nullopt;
    return QStringLiteral("Rejestr zawiera notatki należące do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, "
                          "polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
}

void usunRejestrTer(db::Database &baza, qint32 indrte)
{
    db::Transaction transakcja(baza);
    // The notes go before the register row they refer to; an error in either statement skips
    // commit().
    baza.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ?"), {indrte});
    baza.execute(QStringLiteral("DELETE FROM swrte WHERE Indrte = ?"), {indrte});
    transakcja.commit();
}

}  // namespace kv::scheduler
