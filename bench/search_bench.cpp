// The text search of a list on a large register: one search over every column that finds nothing,
// walking the whole list, as "Znajdź" does in quick mode.
//   bench_search [rows] [folder]      (default 1000000 rows, the system's temporary folder): the
//       correspondence list in its own order.
//   QT_QPA_PLATFORM=offscreen bench_search --lists [folder]: the scheduler's card list, the
//       contractor list and the correspondence list, each at 10,000, 30,000 and 100,000 rows
//       (KV_BENCH_ROWS, e.g. "10000,30000"), in the list's own order and after a click on the
//       header "Treść", "Nazwa kontrahenta" (an index's order) or "Dotyczy" (no index's):
//       the click (the list read again in that order, from the event loop until its order and
//       count are read: the longest the loop stood still meanwhile, and when the list first had
//       a row to show) and the search (its time and the processor time it took); then at the
//       largest size the same while another process saves a purchase document every 20 ms
//       (bench/other_desk.h), with the saves the click and the search each met (median, longest,
//       failed, the longest wait for this desk's lock). KV_BENCH_ROUNDS=n times n rounds at each
//       size, the cases in turn, and prints the median of each; KV_BENCH_CASE=<part of a case's
//       name> runs only the cases it names; KV_BENCH_SEARCH=0 times the clicks alone;
//       KV_BENCH_SAVER=0 leaves out the part with the other desk; KV_BENCH_KEEP=<folder> makes the
//       files there once and reads them again in later runs (another build timed on the same
//       files).
#include "contractors/contractor_store.h"
#include "event_loop_bench.h"
#include "lists/grid_search.h"
#include "other_desk.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "purchase_rows.h"
#include "registers/correspondence/entry_list.h"
#include "scheduler/notes/card_list.h"
#include "schema/structure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

using namespace kv;

namespace {

constexpr int kSaverRegister = 2;
const QString kNothing = QStringLiteral("łódź-nic");

QList<int> everyColumn(const grid::ListQuery &q)
{
    QList<int> fields;
    for (qsizetype i = 0; i < q.columns.size(); ++i)
        fields << int(i);
    return fields;
}

int correspondenceList(int rows, const QString &folder)
{
    QTemporaryDir temp(folder + QStringLiteral("/search-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("lista.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Rejestr', 'O')"));
    {
        db::Transaction t(d);
        d.execute(QStringLiteral(
                      "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
                      "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
                      "SELECT 1, (n + 1) || '/2026', printf('2026-%02d-%02d', 1 + n % 12, 1 + n % 28), 2026, 1 + n % 12, "
                      "'Pismo w sprawie ' || (n % 97), 1, 'Przedsiębiorstwo Handlowe ' || (n % 50), 'Długa 5', 'AD', "
                      "'2026-12-14 10:00:00', 10000 * (1 + n % 500) FROM s"),
                  {rows});
        t.commit();
    }
    grid::ListQuery q;
    q.from = QStringLiteral("kvkor");
    q.joins = {QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom")};
    q.columns = {{QStringLiteral("kvkor.Numer"), QStringLiteral("Numer")},
                 {QStringLiteral("kvkor.Data"), QStringLiteral("Data"), QStringLiteral("dd.MM.yyyy")},
                 {QStringLiteral("kvkor.Dotyczy"), QStringLiteral("Dotyczy")},
                 {QStringLiteral("kvkor.Nazkon"), QStringLiteral("Kontrahent")},
                 {QStringLiteral("swkom.Nazwa"), QStringLiteral("Dział")},
                 {QStringLiteral("kvkor.Wartosc"), QStringLiteral("Wartość"), QStringLiteral("#,##0.00")}};
    q.key = {QStringLiteral("kvkor.Numer")};
    q.defaultOrder = QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC ");
    q.order = q.defaultOrder;
    q.conditions = {{QStringLiteral("kvkor.Indrko = ?"), {1}}};

    qint64 examined = 0;
    QElapsedTimer timer;
    timer.start();
    grid::ListModel model(d);
    model.setQuery(q);
    const lists::SearchResult result = lists::searchRows(model, 0, everyColumn(q), QStringLiteral("łódź"), [&examined](const QVariantList &) {
        ++examined;
        return true;
    });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("search without a match over %d entries, every column: %.0f ms (%lld rows examined, %s)\n", rows, ms,
                static_cast<long long>(examined), result.outcome == lists::SearchResult::Outcome::End ? "end reached" : "found?");
    return 0;
}

// A company of `rows` notes in the scheduler register 1, `rows` contractors and `rows` entries in
// the correspondence register 1, with the purchase registers the other desk saves into and their
// months.
void makeLists(const QString &path, int rows)
{
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    bench::insertPurchaseRegister(d);  // contractors 1 to 501
    bench::insertPurchaseMonths(d);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Księgowość'), (2, 'Zarząd')"));
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (?1, 'Zakupy 2', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"),
              {kSaverRegister});
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
    d.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso, NumAuto, NumSzablon) "
                             "VALUES (1, 'Biuro', 'P', '--;', 0, 'Numer')"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa'), (2, 'Zamknięta')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Korespondencja', 'O')"));
    db::Transaction t(d);
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
                  "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Tresc, Uwagi, Miesiac, Rok, Indoso, Datazap) "
                  "SELECT 1, n + 1, printf('%04d-%02d-%02d', 2023 + n % 4, 1 + n % 12, 1 + n % 28), "
                  "printf('%02d:%02d:00', 8 + n % 9, n % 4 * 15), 1.3, 1 + n % 2, "
                  "'Spotkanie w sprawie umowy ' || (n * 7919 % ?1), CASE WHEN n % 5 = 0 THEN 'oddzwonić' END, "
                  "1 + n % 12, 2023 + n % 4, 'AD', '2026-12-14 10:00:00' FROM s"),
              {rows});
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 502 UNION ALL SELECT n + 1 FROM s WHERE n < ?1) "
                  "INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Kod, Miejscowosc, Ulica, Nrdomu, Telefon, "
                  "Email, Aktywny, Indoso, Datazap) "
                  "SELECT n, 1, 'S' || n, 'Przedsiębiorstwo Usługowe ' || (n * 7919 % ?1), 'NIP', printf('53100%05d', n), "
                  "'00-950', 'Warszawa', 'Długa', n % 200, '22 555 ' || (n % 10000), 'biuro' || n || '@firma.pl', -1, 'AD', "
                  "'2026-01-01 00:00:00' FROM s"),
              {rows});
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
                  "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
                  "SELECT 1, (n + 1) || '/2026', printf('2026-%02d-%02d', 1 + n % 12, 1 + n % 28), 2026, 1 + n % 12, "
                  "'Pismo w sprawie ' || (n * 7919 % ?1), 1, 'Przedsiębiorstwo Handlowe ' || (n % 50), 'Długa 5', 'AD', "
                  "'2026-12-14 10:00:00', 10000 * (1 + n % 500) FROM s"),
              {rows});
    t.commit();
}

struct Search {
    const char *name;
    grid::ListQuery query;
};

// The processor time of this thread, ms.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One case timed: the click (setQuery in the order, from the event loop, until the list has its
// first page and neither its order nor its count is still being read), then, unless left out,
// the search over every column, on `d`. `pauseMs` is the longest the event loop stood still
// during the click (what a window would not have answered), `firstPageMs` when the list first
// had a row to show; `searchCpuMs` is the processor time the search took on this thread, which a
// busy machine moves less than the time on the clock.
struct Timed {
    double clickMs = 0, pauseMs = 0, firstPageMs = 0, searchMs = 0, searchCpuMs = 0;
    qint64 examined = 0;
    bench::Part click, search;
};

Timed searchOnce(db::Database &d, const Search &s, bool search)
{
    Timed t;
    grid::ListModel model(d);
    t.click = {QByteArray(s.name) + ", click", bench::steadyUs(), 0};
    QElapsedTimer sinceClick;
    bool clicked = false;
    t.firstPageMs = -1;
    QTimer::singleShot(0, &model, [&] {
        sinceClick.start();
        model.setQuery(s.query);
        clicked = true;
    });
    const bench::LoopRun click = bench::runLoopUntil([&] {
        if (clicked && t.firstPageMs < 0 && model.rowCount() > 0 && !model.value(0, 0).isNull())
            t.firstPageMs = double(sinceClick.nsecsElapsed()) / 1e6;
        return clicked && !model.orderPending() && !model.countPending();
    });
    t.clickMs = click.ms;
    t.pauseMs = click.longestPauseMs;
    t.click.toUs = bench::steadyUs();
    if (!search)
        return t;
    t.search = {QByteArray(s.name) + ", search", bench::steadyUs(), 0};
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadMs();
    lists::searchRows(model, 0, everyColumn(s.query), kNothing, [&t](const QVariantList &) {
        ++t.examined;
        return true;
    });
    t.searchMs = double(timer.nsecsElapsed()) / 1e6;
    t.searchCpuMs = threadMs() - cpu;
    t.search.toUs = bench::steadyUs();
    return t;
}

std::vector<Search> searches()
{
    grid::ListQuery cards = scheduler::cardListDefinition(1);
    cards.order = cards.defaultOrder;
    grid::ListQuery byText = cards;
    byText.order = QStringLiteral("8 ASC");  // "Treść"
    grid::ListQuery contractors = contractors::contractorListQuery(false);
    grid::ListQuery byName = contractors;
    byName.order = QStringLiteral("7 ASC");  // "Nazwa kontrahenta"
    registers::KorListRegister incoming;
    incoming.Indrko = 1;
    incoming.rodzaj = QStringLiteral("O");
    grid::ListQuery entries = registers::korListQuery(incoming, 0, 0, QDate(2026, 12, 14));
    entries.order = entries.defaultOrder;
    grid::ListQuery bySubject = entries;
    bySubject.order = QString::number(registers::KorDotyczy + 1) + QStringLiteral(" ASC");  // "Dotyczy", no index
    std::vector<Search> all = {{"card list, its own order", cards},
                               {"card list, by \"Treść\"", byText},
                               {"contractor list, its own order", contractors},
                               {"contractor list, by \"Nazwa kontrahenta\"", byName},
                               {"correspondence list, its own order", entries},
                               {"correspondence list, by \"Dotyczy\"", bySubject}};
    const QString only = QString::fromLocal8Bit(qgetenv("KV_BENCH_CASE"));
    std::erase_if(all, [&only](const Search &s) { return !only.isEmpty() && !QString::fromUtf8(s.name).contains(only); });
    return all;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int listSearches(const char *program, const QString &folder)
{
    QList<int> sizes = {10000, 30000, 100000};
    if (const QByteArray given = qgetenv("KV_BENCH_ROWS"); !given.isEmpty()) {
        sizes.clear();
        for (const QByteArray &n : given.split(','))
            sizes << n.toInt();
    }
    const int rounds = std::max(1, qEnvironmentVariableIntValue("KV_BENCH_ROUNDS"));
    const bool searching = !qEnvironmentVariableIsSet("KV_BENCH_SEARCH") || qEnvironmentVariableIntValue("KV_BENCH_SEARCH") != 0;
    // The files made once in KV_BENCH_KEEP and read again by later runs (another build timed on
    // the same files), else made anew in a temporary folder.
    const QString keep = QString::fromLocal8Bit(qgetenv("KV_BENCH_KEEP"));
    QTemporaryDir temp(folder + QStringLiteral("/search-XXXXXX"));
    QString largest;
    for (const int rows : sizes) {
        const QString name = QStringLiteral("listy%1.kvb").arg(rows);
        const QString path = keep.isEmpty() ? temp.filePath(name) : QDir(keep).filePath(name);
        if (keep.isEmpty() || !QFile::exists(path))
            makeLists(path, rows);
        largest = path;
        db::Database d;
        d.open(path);
        std::printf("%d notes, contractors and entries%s:\n", rows,
                    rounds > 1 ? qPrintable(QStringLiteral(", the median of %1 rounds").arg(rounds)) : "");
        const std::vector<Search> all = searches();
        std::vector<std::vector<double>> clicks(all.size()), pauses(all.size()), firsts(all.size()), times(all.size()),
            cpus(all.size());
        std::vector<qint64> examined(all.size());
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < all.size(); ++i) {
                const Timed t = searchOnce(d, all[i], searching);
                clicks[i].push_back(t.clickMs);
                pauses[i].push_back(t.pauseMs);
                firsts[i].push_back(t.firstPageMs);
                times[i].push_back(t.searchMs);
                cpus[i].push_back(t.searchCpuMs);
                examined[i] = t.examined;
            }
        }
        double own = 0, ownCpu = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const double click = median(clicks[i]), pause = median(pauses[i]), first = median(firsts[i]),
                         search = median(times[i]), cpu = median(cpus[i]);
            std::printf("    %-44s click %8.1f ms (pause %6.1f ms, first page %8.1f ms)", all[i].name, click, pause, first);
            if (!searching) {
                std::printf("\n");
                continue;
            }
            const bool ownOrder = std::strstr(all[i].name, "own order") != nullptr;
            if (ownOrder) {
                own = search;
                ownCpu = cpu;
            }
            std::printf(", search %9.1f ms, processor %9.1f ms (%lld rows)%s\n", search, cpu,
                        static_cast<long long>(examined[i]),
                        ownOrder || own <= 0 || ownCpu <= 0 ? ""
                                                            : qPrintable(QStringLiteral(", %1x its own order (processor %2x)")
                                                                             .arg(search / own, 0, 'f', 2)
                                                                             .arg(cpu / ownCpu, 0, 'f', 2)));
        }
    }
    if (qEnvironmentVariableIsSet("KV_BENCH_SAVER") && qEnvironmentVariableIntValue("KV_BENCH_SAVER") == 0)
        return 0;
    bench::OtherDesk other;
    if (!other.start(program, {QStringLiteral("--saver"), largest}))
        return 1;
    db::Database d;
    d.open(largest);
    bench::idleFor(500);
    std::vector<bench::Part> parts;
    for (const Search &s : searches()) {
        const Timed t = searchOnce(d, s, searching);
        parts.push_back(t.click);
        if (searching)
            parts.push_back(t.search);
        bench::idleFor(300);
    }
    const std::vector<bench::Save> saves = other.stop();
    std::printf("the largest again, another desk saving every 20 ms:\n");
    bench::printParts(parts, saves, 54);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--saver") == 0) {
        QGuiApplication app(argc, argv);
        return bench::otherDeskSaves(QString::fromLocal8Bit(argv[2]), kSaverRegister, 20);
    }
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--lists") == 0)
        return listSearches(argv[0], argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath());
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    return correspondenceList(rows, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath());
}
