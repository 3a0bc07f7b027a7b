// The scheduler calendar's week view on a register of many notes, a tenth of them in the shown
// week: the whole grid built (note query, groups, texts, looks, shading) and the overdue list.
//   bench_calendar [notes] [folder]      (default 10000 notes, the system's temporary folder)
#include "platform/db/database.h"
#include "scheduler/calendar/grid.h"
#include "scheduler/calendar/overdue.h"
#include "scheduler/notes/scheduler_settings.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;
using namespace kv::scheduler;

namespace {

constexpr int kRepeats = 50;
// A Monday. generate() repeats the date as text in its SQL, and main() takes Wednesday 5 March
// 2025 as the present day, so all of them have to move together.
const QDate kPoniedzialek(2025, 3, 3);

// A tenth of the notes in the week from kPoniedzialek, the rest spread over the two years before.
void generate(db::Database &d, int notes)
{
    d.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione')"));
    d.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon')"));
    d.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Biuro', 'P', '--;')"));
    db::Transaction t(d);
    // Every tenth note lands in the week, on day i / 10 % 7, the others on one of 700 days from 1
    // January 2023, so up to 30 November 2024. Note 120 gets 12 % 7 = 5, Saturday 8 March 2025 at
    // 14:00, number 121/25; note 123 gets 4 May 2023. The week's notes have an even i and so
    // status 1.
    d.execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < ?1), "
                             "p AS (SELECT i, CASE WHEN i % 10 = 0 THEN date('2025-03-03', '+' || (i / 10 % 7) || ' days') "
                             "ELSE date('2023-01-01', '+' || (i % 700) || ' days') END AS d FROM s) "
                             "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok, Indoso) "
                             "SELECT 1, (i + 1) || '/' || substr(d, 3, 2), d, printf('%02d:%02d:00', 6 + i % 14, (i * 15) % 60), 1.3, "
                             "1 + i % 2, 1 + i % 3, 'Notatka ' || i, 'uwagi', CAST(substr(d, 6, 2) AS INTEGER), "
                             "CAST(substr(d, 1, 4) AS INTEGER), CASE i % 3 WHEN 0 THEN 'JK' ELSE 'AB' END FROM p"),
              {notes});
    t.commit();
}

// Gives the upper middle value of an even count: with 50 runs the 26th smallest. The list must not
// be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int notes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // QTemporaryDir puts unique letters in place of XXXXXX and removes the folder at the end. d is
    // declared later and so destroyed before it.
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/calendar-XXXXXX") : QString());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("kalendarz.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    generate(d, notes);

    TerminarzUstawienia u;
    u.StatusWyglad = {{1, QStringLiteral("255B")}};
    u.RodzajWyglad = {{1, QStringLiteral("65280")}, {2, QStringLiteral("16776960")}};
    u.KolorObcy = QStringLiteral("12632256");
    u.KolorSobota = QStringLiteral("14737632");
    u.KolorNiedziela = QStringLiteral("14737632");
    // The line printed for the overdue list names this status in words, so a change here belongs
    // there too.
    u.ZalegleStatus = QStringLiteral("1;");
    CalendarParams p;
    p.view = ViewKind::Week;
    p.first = kPoniedzialek;
    p.indrte = 1;
    p.hours = {8, 16, 1};
    // Holds the address of u, which has to live as long as p is used.
    p.look = {&u, 0, 1, QStringLiteral("AB")};
    // A fixed moment, so the result does not depend on the day of the run.
    p.now = QDateTime(QDate(2025, 3, 5), QTime(10, 20));

    std::vector<double> week;
    std::vector<double> overdue;
    int queries = 0;
    int rows = 0;
    int shownNotes = 0;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        const CalendarGrid s = KarRefreshCalendar(d, p);
        week.push_back(double(t.nsecsElapsed()) / 1e6);
        queries = s.noteQueries;
        rows = s.rows();
        shownNotes = 0;
        // Counted after the week's time has been taken and before the restart, so it costs neither
        // measurement. Row 0 and column 0 are left out.
        for (int r = 1; r < s.rows(); ++r)
            for (int c = 1; c < s.columns; ++c)
                shownNotes += s.at(r, c).key.isEmpty() ? 0 : 1;
        t.restart();
        const OverdueList z = KarRefreshZal(d, 1, p.look, QDate(2025, 3, 5));
        overdue.push_back(double(t.nsecsElapsed()) / 1e6);
        (void)z;
    }
    std::printf("notes %d; week of %s: %d rows, %d note cells\n", notes, qPrintable(kPoniedzialek.toString(Qt::ISODate)), rows,
                shownNotes);
    std::printf("week view built: median %.2f ms, best %.2f ms (%d runs); note queries per refresh: %d\n", median(week),
                *std::min_element(week.begin(), week.end()), kRepeats, queries);
    std::printf("overdue list (status 1, before 5 March 2025): median %.2f ms\n", median(overdue));
    return 0;
}
