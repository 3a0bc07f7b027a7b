// The contractor list on many contractors: the window's first screen (the list read, its first
// 50 rows shown with every cell's text), a name-prefix filter from the filter bar and the same
// on the representative list.
//   bench_swkon [contractors] [database file]   (default 100000; a file is kept for a look)
#include "contractors/contractorwindows.h"
#include "contractors/representativewindows.h"
#include "platform/db/database.h"
#include "platform/ui/scripteddialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

constexpr int kRepeats = 20;
constexpr int kScreen = 50;

// Contractors in twenty groups, named from a stock of Polish words so that prefixes hit a few
// hundred rows; every third has a representative.
void generate(db::Database &d, int contractors)
{
    db::Transaction t(d);
    d.execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20) "
                             "INSERT INTO swgko (Indgko, Nazwa) SELECT i, 'Grupa ' || i FROM s"));
    d.execute(QStringLiteral("INSERT INTO swgpk (Indgpk, Nazwa) VALUES (1, 'Handel'), (2, 'Serwis')"));
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ?1), "
                  "w(n, word) AS (VALUES (0, 'Kowalski'), (1, 'Nowak'), (2, 'Zieliński'), (3, 'Wiśniewski'), (4, 'Łąka'), "
                  "(5, 'Bałtyk'), (6, 'Mazur'), (7, 'Orzeł'), (8, 'Sokół'), (9, 'Żuraw')) "
                  "INSERT INTO swkon (indkon, symbol, Aktywny, Indgko, Poziom, SymIde, NumIde, nazwa, Kod, Miejscowosc, Ulica, "
                  "Nrdomu, TerDni, TerPlat, Telefon, Email, Indoso, Datazap) "
                  "SELECT i, 'K' || i, CASE WHEN i % 17 = 0 THEN 0 ELSE -1 END, 1 + i % 20, 0, 'NIP', "
                  "printf('%010d', (i * 7919) % 9999999999), "
                  "(SELECT word FROM w WHERE n = i % 10) || ' ' || (SELECT word FROM w WHERE n = (i / 10) % 10) || ' ' || i, "
                  "printf('%02d-%03d', i % 99, i % 999), 'Miasto ' || (i % 300), 'Ulica ' || (i % 500), i % 200, 14, '[data]', "
                  "'58 ' || (1000000 + i), 'biuro' || i || '@firma.pl', 'AB', '2026-01-01 10:00:00' FROM s"),
              {contractors});
    d.execute(QStringLiteral("INSERT INTO swpko (Indkon, Indgpk, nazwisko, Imie, Stanowisko, Telefon, Indoso, Datazap) "
                             "SELECT indkon, 1 + indkon % 2, substr(nazwa, 1, instr(nazwa, ' ') - 1), 'Anna', 'Kierownik', "
                             "Telefon, 'AB', Datazap FROM swkon WHERE indkon % 3 = 0"));
    t.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every cell of the first screen as the grid shows it.
void showScreen(const lists::ListWindow &window)
{
    const int rows = std::min(kScreen, window.model()->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < window.model()->columnCount(); ++c)
            (void)window.model()->data(window.model()->index(r, c), Qt::DisplayRole);
}

template <typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int contractors = argc > 1 ? std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    QTemporaryDir dir;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("kontrahenci.kvb"));
    QFile::remove(path);
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    std::printf("generated %d contractors in %.0f ms\n", contractors, timeMs([&] { generate(d, contractors); }));

    ui::ScriptedDialogs dialogs;
    contractors::ContractorEnvironment env;
    env.list.database = &d;
    env.list.dialogs = &dialogs;
    env.dialogs = &dialogs;

    std::vector<double> open, filter, reps;
    int found = 0;
    for (int i = 0; i < kRepeats; ++i) {
        open.push_back(timeMs([&] {
            contractors::karSWKON list(env);
            list.resize(1200, 800);
            showScreen(list);
        }));
        contractors::karSWKON list(env);
        list.nameBox()->setText(QStringLiteral("Łąka Ma"));
        filter.push_back(timeMs([&] {
            list.Wybierz();
            showScreen(list);
        }));
        found = list.model()->rowCount();
        contractors::karSWPKO people(env);
        people.box(1)->setText(QStringLiteral("Sok"));
        reps.push_back(timeMs([&] {
            people.Wybierz();
            showScreen(people);
        }));
    }
    std::printf("karSWKON first screen: median %.1f ms\n", median(open));
    std::printf("karSWKON name prefix \"Łąka Ma\" (%d rows on the first page): median %.1f ms\n", found, median(filter));
    std::printf("karSWPKO surname prefix \"Sok\": median %.1f ms\n", median(reps));
    return 0;
}
