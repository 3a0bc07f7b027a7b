// The scheduler's card list on a register of many notes: the first screen of the active month
// in the list's stored order "1" and in the default order of "Lp.", each cell's text made as
// the grid shows it, and the count row.
//   bench_kvter [notes] [folder]      (default 1000000 notes, the system's temporary folder)
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "scheduler/notes/card_list.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

// Each measurement is repeated this often and reported as the median, so a single slow run hardly
// shows.
constexpr int kRepeats = 50;
constexpr int kScreen = 50;

// Notes of one register spread over ten years, a few hundred a day, numbered on within a year.
void generate(db::Database &d, int notes)
{
    d.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione')"));
    d.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Biuro', 'P', '--;')"));
    db::Transaction t(d);
    // The first step counts i from 0 to notes - 1, the second turns i into a day within 3650 days
    // from 2017-01-01; ?1 serves both from one parameter. With a million notes, i = 500000 falls
    // on 2021-12-31, gets Numer 500001/21, the time 13:00:00 and status 1. The number runs on
    // across the years.
    d.execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < ?1), "
                             "p AS (SELECT i, date('2017-01-01', '+' || (i * 3650 / ?1) || ' days') AS d FROM s) "
                             "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Tresc, Uwagi, Miesiac, Rok, Indoso) "
                             "SELECT 1, (i + 1) || '/' || substr(d, 3, 2), d, printf('%02d:%02d:00', 8 + i % 9, (i * 15) % 60), 1.3, "
                             "1 + i % 2, 'Notatka ' || i, 'uwagi', CAST(substr(d, 6, 2) AS INTEGER), CAST(substr(d, 1, 4) AS INTEGER), 'AB' "
                             "FROM p"),
              {notes});
    t.commit();
}

template <typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes a copy, because sorting reorders it. The list must not be empty; of an even count, such as
// 50, it gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1000, like any smaller count.
    const int notes = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 1000000;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvter-XXXXXX") : QString());
    const QString path = dir.filePath(QStringLiteral("terminarz.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    const double genMs = timeMs([&] { generate(d, notes); });
    std::printf("generated %d notes in %.0f ms\n", notes, genMs);

    // June 2022 lies inside the generated ten years; a million notes put about 8,200 into it, far
    // more than one screen.
    scheduler::CardFilter filter;
    filter.month = 6;
    filter.year = 2022;
    for (const QString &order : {QStringLiteral("1"), QString::fromLatin1(scheduler::kDefaultOrder)}) {
        grid::ListQuery q = scheduler::cardListDefinition(1);
        // The date is fixed instead of today's, so the conditions do not change with the day of
        // the run.
        for (const scheduler::FilterPart &c : scheduler::filterParts(filter, QDate(2022, 6, 15)))
            q.conditions << c.condition;
        q.order = order;
        std::vector<double> first;
        for (int i = 0; i < kRepeats; ++i) {
            // A new model for each run keeps rows held by an earlier one from shortening the time.
            // The connection is shared, so SQLite's page cache may already be warm.
            grid::ListModel model(d);
            first.push_back(timeMs([&] {
                model.setQuery(q);
                // The row count is a bound as well as the screen, since with few notes the month
                // can hold fewer than 50.
                for (int row = 0; row < std::min(kScreen, model.rowCount()); ++row) {
                    for (int column = 0; column < model.columnCount(); ++column)
                        (void)model.data(model.index(row, column));
                }
            }));
        }
        db::Params p;
        // Fills p with the values for the statement's placeholders, so the two have to be passed
        // on together.
        const QString sum = q.sumSql(p);
        std::vector<double> sums;
        for (int i = 0; i < kRepeats; ++i)
            sums.push_back(timeMs([&] { d.forEachRow(sum, p, [](const QVariantList &) { return false; }); }));
        std::printf("order \"%s\": first screen of June 2022 median %.2f ms (goal <= 50 ms); count row median %.2f ms\n",
                    order.trimmed().toUtf8().constData(), median(first), median(sums));
    }
    return 0;
}
