/*
 * Sets up the shared data and helpers for calendar tests. SetUp fills the database after the base
 * fixture has prepared it, add() puts single notes into the kvter table, and params() builds
 * calendar input that points at the settings member, so the fixture must still exist while that
 * input is in use.
 */
#pragma once

#include "../notes/notes_fixture.h"

#include "scheduler/calendar/grid.h"
#include "scheduler/notes/scheduler_settings.h"

namespace kv::test {

// The notes fixture with the periods of 2025, two note kinds and the calendar's settings.
class CalendarFixture : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        for (int m = 1; m <= 6; ++m)
            addPeriod(2025, m);
        database.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon')"));
        settings.ZawszeGodzina = QStringLiteral("0");
        settings.KolorObcy = QStringLiteral("1");
        settings.KolorSobota = QStringLiteral("0");
        settings.KolorNiedziela = QStringLiteral("0");
    }

    // An indrte of 0 means the fixture's own register, rejestr. Miesiac and Rok are derived from
    // the date, so 2025-03-06 stores 3 and 2025, and Indstt is 1 for every note.
    void add(const QString &numer, const QDate &data, const QVariant &godz, const QString &tresc, const QVariant &indrnt = {},
               const QVariant &czasTrw = {}, qint32 indrte = 0, const QString &owner = QStringLiteral("AB"))
    {
        database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Miesiac, Rok, "
                                    "Indoso) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
                     {indrte ? indrte : rejestr, numer, data, godz, czasTrw, indrnt, tresc, data.month(), data.year(), owner});
    }

    scheduler::CalendarParams params(scheduler::ViewKind view, const QDate &first)
    {
        scheduler::CalendarParams p;
        p.view = view;
        p.first = first;
        p.indrte = rejestr;
        p.hours = {8, 16.3f, 1};
        p.look = {&settings, 0, 1, QStringLiteral("AB")};
        // A fixed moment, so results don't depend on the day the tests run.
        p.now = QDateTime(QDate(2025, 3, 12), QTime(12, 0));
        return p;
    }

    scheduler::TerminarzUstawienia settings;
};

}  // namespace kv::test
