/*
 * Prepares the database and the refresh parameters for calendar tests: SetUp runs before each
 * test, dodaj then writes notes directly with SQL, and parametry returns parameters tied to the
 * settings object the test can change.
 */
#pragma once

#include "../notes/notesfixture.h"

#include "scheduler/calendar/siatka.h"
#include "scheduler/notes/terminarzustawienia.h"

namespace kv::test {

// The notes fixture with the periods of 2025, two note kinds and the calendar's settings.
class KalendarzFixture : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        // January to June get a period; a date from July on belongs to none.
        for (int m = 1; m <= 6; ++m)
            addPeriod(2025, m);
        baza.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon')"));
        ustawienia.ZawszeGodzina = QStringLiteral("0");
        ustawienia.KolorObcy = QStringLiteral("1");
        ustawienia.KolorSobota = QStringLiteral("0");
        ustawienia.KolorNiedziela = QStringLiteral("0");
    }

    void dodaj(const QString &numer, const QDate &data, const QVariant &godz, const QString &tresc, const QVariant &indrnt = {},
               const QVariant &czasTrw = {}, qint32 indrte = 0, const QString &wlasciciel = QStringLiteral("AB"))
    {
        // The status is fixed at 1, the month and year are taken from the date, and an indrte of 0
        // selects the fixture's own register.
        baza.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Miesiac, Rok, "
                                    "Indoso) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
                     {indrte ? indrte : rejestr, numer, data, godz, czasTrw, indrnt, tresc, data.month(), data.year(), wlasciciel});
    }

    scheduler::ParametryKalendarza parametry(scheduler::Widok widok, const QDate &pierwsza)
    {
        scheduler::ParametryKalendarza p;
        p.widok = widok;
        p.pierwsza = pierwsza;
        p.indrte = rejestr;
        p.godziny = {8, 16.3f, 1};
        // The address of ustawienia is passed, so a setting changed after this call still counts.
        p.wyglad = {&ustawienia, 0, 1, QStringLiteral("AB")};
        p.teraz = QDateTime(QDate(2025, 3, 12), QTime(12, 0));
        return p;
    }

    scheduler::TerminarzUstawienia ustawienia;
};

}  // namespace kv::test
