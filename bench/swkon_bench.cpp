// The contractor list on many contractors: the window's first screen (the list read, its first
// 50 rows shown with every cell's text), a name-prefix filter from the filter bar and the same
// on the representative list; the picker's first opening on a contractor deep in the list and its
// asking again with that contractor current. The name filter is set beside the best statement a person would
// write for the same screen (a range on the name index, read through the plain SQLite API),
// interleaved, medians of many runs.
//   bench_swkon [contractors] [database file]   (default 100000; a file is kept for a look)
#include "contractors/contractor_windows.h"
#include "contractors/representative_windows.h"
#include "picker_bench.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

constexpr int kRepeats = 41;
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

// What the hand-read cells add up to, so that reading them is not left out.
volatile std::size_t g_checksum = 0;

// The filtered first screen by hand: how many names lie in the prefix's range on the name index
// (the scroll bar's extent, as the list knows it), then the first rows of the range in the list's
// order, every cell read through the plain API. Gives the count.
qint64 rawScreen(sqlite3 *handle, const QByteArray &from, const QByteArray &to)
{
    // Every contractor has its group (a required column with a foreign key): the count needs no join.
    static const char *const countSql = "SELECT count(*) FROM swkon WHERE nazwa >= ?1 AND nazwa < ?2";
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(handle, countSql, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    const qint64 count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    static const char *const sql =
        "SELECT k.indkon, k.Aktywny, g.Nazwa, k.SymIde, k.NumIde, k.symbol, k.nazwa, k.Kod, k.Miejscowosc, k.Ulica, "
        "k.Nrdomu, k.Telefon, k.Faks, k.Email, k.Www, k.Uwagi, k.Bank, "
        "IFNULL(k.RachLk, '') || ' ' || IFNULL(k.RachBank, '') || ' ' || IFNULL(k.Rachunek, '') "
        "FROM swkon k JOIN swgko g ON g.Indgko = k.Indgko WHERE k.nazwa >= ?1 AND k.nazwa < ?2 ORDER BY k.indkon LIMIT 50";
    sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                bytes += std::size_t(sqlite3_column_int64(stmt, c) & 1);
            else if (const unsigned char *text = sqlite3_column_text(stmt, c))
                bytes += std::size_t(sqlite3_column_bytes(stmt, c)) + (text[0] & 1);
        }
    }
    sqlite3_finalize(stmt);
    g_checksum = g_checksum + bytes + std::size_t(rows);
    return count;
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

    std::vector<double> open, filter, raw, reps;
    int found = 0;
    qint64 rawFound = 0;
    const QString prefix = QStringLiteral("Łąka Ma");
    const QByteArray from = prefix.toUtf8();
    const QByteArray to = QString(prefix + QString::fromUcs4(U"\U0010FFFF", 1)).toUtf8();
    for (int i = 0; i < kRepeats; ++i) {
        open.push_back(timeMs([&] {
            contractors::karSWKON list(env);
            list.resize(1200, 800);
            showScreen(list);
        }));
        contractors::karSWKON list(env);
        list.nameBox()->setText(prefix);
        filter.push_back(timeMs([&] {
            list.Wybierz();
            showScreen(list);
        }));
        found = list.model()->rowCount();
        raw.push_back(timeMs([&] { rawFound = rawScreen(d.handle(), from, to); }));
        contractors::karSWPKO people(env);
        people.box(1)->setText(QStringLiteral("Sok"));
        reps.push_back(timeMs([&] {
            people.Wybierz();
            showScreen(people);
        }));
    }
    std::printf("karSWKON first screen: median %.1f ms\n", median(open));
    std::printf("karSWKON name prefix \"Łąka Ma\" (%d rows listed): median %.2f ms\n", found, median(filter));
    std::printf("raw range on the name index, its count and first screen (%lld rows): median %.2f ms; list / raw %.2f\n",
                static_cast<long long>(rawFound), median(raw), median(filter) / median(raw));
    std::printf("karSWPKO surname prefix \"Sok\": median %.1f ms\n", median(reps));

    // The picker as an editor opens it: made, asked with the editor's contractor, shown; then,
    // kept, asked again with the same contractor.
    struct Receiver : shell::PickerReceiver {
        void WpiszSWKON(qint32) override {}
    } receiver;
    const qint32 deep = contractors / 2 + contractors / 30;
    const bench::PickerTimes picker = bench::timePicker(
        15,
        [&]() -> std::unique_ptr<lists::ListWindow> {
            auto p = std::make_unique<contractors::dajSWKON>(env);
            p->setParentWindow(&receiver);
            p->KarSetRow(deep);
            return p;
        },
        [&](lists::ListWindow &) {},
        [&](lists::ListWindow &w) {
            auto &p = static_cast<contractors::dajSWKON &>(w);
            p.setParentWindow(&receiver);
            p.KarSetRow(deep);
        },
        {{"after an UPDATE",
          [&] { d.execute(QStringLiteral("UPDATE swkon SET Telefon = Telefon || '1' WHERE indkon = 1")); }}});
    bench::printPicker(QByteArrayLiteral("dajSWKON on contractor ") + QByteArray::number(deep), picker);
    return 0;
}
