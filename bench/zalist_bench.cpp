// The purchase documents list on one large register: the first screen of the list window (built,
// laid out and painted with the rows it reads lazily) and the sums row as one aggregate query, then
// the pages of every order the window offers, the first screen and the jumps against the statement
// a person would write (register_list_bench.h) and the memory after every page.
//   QT_QPA_PLATFORM=offscreen bench_zalist [documents] [folder]   (default 1000000, the temporary folder)
// KV_BENCH_PARTS chooses the parts to run (register_list_bench.h; "picker": the document picker's
// first opening and its asking again, picker_bench.h).
#include "core/clock.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "picker_bench.h"
#include "purchase_rows.h"
#include "register_list_bench.h"
#include "platform/grid/sums_row.h"
#include "registers/purchase/dajzadok.h"
#include "registers/purchase/karzadok.h"
#include "registers/purchase/document_list.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace kv;
using kv::bench::medianMs;

namespace {

// One VAT register with rates and payment terms, documents over 48 months from 500 sellers, and a
// rare seller of 11 documents.
void generate(db::Database &d, int rows)
{
    bench::insertPurchaseRegister(d);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Księgowość'), (2, 'Zarząd')"));
    d.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('AktWaluty', '1')"));
    bench::insertPurchaseDocuments(d, rows, 1);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvzalist-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvzalist-XXXXXX"));
    // KV_BENCH_KEEP leaves the generated database in the folder.
    temp.setAutoRemove(!qEnvironmentVariableIsSet("KV_BENCH_KEEP"));
    // KV_BENCH_DB names a database generated before (kept by KV_BENCH_KEEP): it is read instead
    // of a new one, so that two builds are timed on the same file.
    const QString reused = bench::reusedDatabase();
    const QString path = reused.isEmpty() ? temp.filePath(QStringLiteral("zakupy.kvb")) : reused;
    if (reused.isEmpty())
        schema::createDatabase(path);
    db::Database d;
    d.open(path);
    QElapsedTimer timer;
    timer.start();
    if (reused.isEmpty()) {
        generate(d, rows);
        d.execute(QStringLiteral("ANALYZE"));
    }
    const double generateS = double(timer.nsecsElapsed()) / 1e9;

    shell::WorkingState state;
    state.ZakRejestr.Indrza = 1;
    state.ZakRejestr.rodzaj = QStringLiteral("V");
    state.ZakRejestr.StawkiVAT = true;
    state.ZakRejestr.termin = true;
    state.ZakRejestr.Dokumenty = QStringLiteral("FV;");
    const registers::ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    const QDate today(2026, 12, 14);
    core::Clock clock;
    clock.setMoment(QDateTime(today, QTime(12, 0)));

    lists::ListEnvironment env;
    env.database = &d;
    env.clock = &clock;
    env.readOption = [](const QString &name, const QString &fallback) {
        return name.startsWith(u"Order ") ? registers::zakDefaultOrder() : fallback;
    };
    registers::ZakListServices services;
    services.state = &state;
    // The window as the menu opens it: the filter bar, the register's columns, the first rows read
    // and painted, the rates of the first document.
    const auto openWindow = [&] {
        auto list = std::make_unique<registers::karZADOK>(env, services);
        list->resize(1280, 800);
        list->show();
        list->grid()->viewport()->repaint();
        return list;
    };

    std::printf("purchase documents list: one register of %d documents (generated in %.1f s)\n", rows, generateS);
    for (const auto &[month, year] : {std::pair{0, 0}, std::pair{6, 2025}}) {
        if (!bench::benchPart("window"))
            break;
        grid::ListQuery q = registers::zakListQuery(reg, month, year, registers::zakListLayout(reg, false, {}), today);
        q.order = q.defaultOrder;
        grid::ListModel model(d);
        model.setQuery(q);
        bench::settleCount(model);
        const qint64 listed = model.totalCount();

        state.AktMiesiac = qint16(month);
        state.AktRok = qint16(year);
        int shownRows = 0;
        const double windowMs = medianMs(9, [&] { shownRows = openWindow()->model()->heldRows(); });

        // The window left open: the exact count and then the sums row come from the background while
        // the event loop runs. The sums row is offered where the rates grid is not shown.
        {
            state.ZakRejestr.StawkiVAT = false;
            QElapsedTimer opened;
            opened.start();
            const auto list = openWindow();
            const double shownMs = double(opened.nsecsElapsed()) / 1e6;
            const bench::LoopRun counted = bench::runLoopUntil([&] { return !list->model()->countPending(); });
            list->KarSumuj(true);
            if (!list->sumsVisible()) {
                std::printf("    no sums row offered\n");
                return 1;
            }
            const bench::LoopRun summed = bench::runLoopUntil([&] { return !list->sumsRow()->text(registers::ZakNumer).isEmpty(); });
            std::printf("    window open: first screen %.1f ms, exact count %.1f ms later (event loop paused at most %.1f ms), "
                        "sums row %.1f ms after switched on (paused at most %.1f ms)\n",
                        shownMs, counted.ms, counted.longestPauseMs, summed.ms, summed.longestPauseMs);
            state.ZakRejestr.StawkiVAT = true;
        }

        // Clicks on a column's header in the window left open: the list read again in that order
        // with the current document kept current (the date, then a column no index gives), a
        // second click turning the order round.
        for (const int column : {int(registers::ZakData), int(registers::ZakNazkon)}) {
            const auto list = openWindow();
            bench::runLoopUntil([&] { return !list->model()->countPending() && !list->model()->orderPending(); });
            for (const char *click : {"first", "second"}) {
                const double clickMs = bench::elapsedMs([&] {
                    list->headerClicked(column, false);
                    list->grid()->viewport()->repaint();
                });
                const bench::LoopRun after =
                    bench::runLoopUntil([&] { return !list->model()->countPending() && !list->model()->orderPending(); });
                std::printf("    %s click on \"%s\": %.1f ms to the list shown, %.1f ms more until counted and kept\n", click,
                            qPrintable(q.columns.at(column).caption), clickMs, after.ms);
            }
        }

        db::Params sumParams;
        const QString sumSql = q.sumSql(sumParams);
        qint64 count = 0;
        const double sumMs = medianMs(5, [&] {
            d.forEachRow(sumSql, sumParams, [&count](const QVariantList &row) {
                count = row.at(registers::ZakNumer).toLongLong();
                return false;
            });
        });
        std::printf("  %s: %lld listed\n", month ? "month 6.2025" : "every month", static_cast<long long>(listed));
        std::printf("    first screen of the window                %8.3f ms (goal 50 ms; %d rows held)\n", windowMs,
                    shownRows);
        std::printf("    sums row, one aggregate query             %8.3f ms (count %lld)\n", sumMs,
                    static_cast<long long>(count));
        if (count != listed) {
            std::printf("    wrong row counts: %lld / %lld\n", static_cast<long long>(count),
                        static_cast<long long>(listed));
            return 1;
        }
    }
    if (bench::benchPart("picker")) {
        // "Wczytaj dokument zakupu" as a document's editor opens it: made, asked, shown; then, kept
        // with the document in the middle of the list current, asked again: with nothing written,
        // after a document changed, and after a new document that sorts before the current one in
        // the picker's own order as stored (by register and number): one numbered in the middle of
        // the numbers before it, and one dated as the latest, the first of a new year's numbers.
        struct Receiver : QWidget, shell::PickerReceiver {
        } receiver;
        shell::WindowRegistry windows;
        registers::DocumentPickerServices pickerServices;
        pickerServices.list = env;
        pickerServices.list.readOption = [](const QString &, const QString &fallback) { return fallback; };
        pickerServices.windows = &windows;
        int added = 0;
        const auto addDocument = [&](int number, const QDate &date) {
            d.execute(
                QStringLiteral(
                    "INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Dotyczy, "
                    "WartNetto, WartVAT, WartBrutto, Indwal, Zaplacono, Indfpl, TerPlat, Indkon, Nazkon, Indkom, "
                    "Indoso, Datazap) VALUES (1, ?1, ?2, ?3, ?4, 'FV', 'FV/' || ?1, ?2, 'Zakup', 1000000, 230000, "
                    "1230000, 'PLN', 0, 1, ?2, 7, 'Hurtownia 7', 1, 'AD', '2026-12-14 10:00:00')"),
                {QString(QString::number(number) + u'/' + QString::number(date.year())), date.toString(Qt::ISODate),
                 date.year(), date.month()});
        };
        const bench::PickerTimes picker = bench::timePicker(
            9,
            [&]() -> std::unique_ptr<lists::ListWindow> {
                auto p = std::make_unique<registers::dajZADOK>(pickerServices);
                p->setAttribute(Qt::WA_DeleteOnClose, false);
                p->setParentWindow(&receiver);
                return p;
            },
            [](lists::ListWindow &w) { w.setCurrentRow(int(w.model()->totalCount() / 2)); },
            [&](lists::ListWindow &w) { static_cast<registers::dajZADOK &>(w).setParentWindow(&receiver); },
            {{"after an UPDATE",
              [&] { d.execute(QStringLiteral("UPDATE zadok SET Uwagi = IFNULL(Uwagi, '') || '1' WHERE rowid = 1")); }},
             {"after an INSERT before the current row", [&] { addDocument(rows / 4 + ++added, QDate(2025, 6, 28)); }},
             {"after an INSERT dated as the latest", [&] { addDocument(++added, QDate(2027, 1, 2)); }}});
        bench::printPicker("dajZADOK", picker);
    }
    const auto query = [&](int month, int year) {
        return registers::zakListQuery(reg, month, year, registers::zakListLayout(reg, false, {}), today);
    };
    const bench::PlainList plain{
        bench::shownColumns(query(0, 0)),
        QStringLiteral(
            "FROM zadok JOIN swkon ON zadok.Indkon = swkon.Indkon LEFT JOIN swfpl ON zadok.Indfpl = swfpl.Indfpl "
            "LEFT JOIN swkom ON swkom.Indkom = zadok.Indkom"),
        QStringLiteral("zadok"), QStringLiteral("zadok.Indrza"), 1};
    bench::OfferedColumns offered;
    offered.text = registers::ZakNazkon + 1;
    offered.textExpression = QStringLiteral("zadok.Nazkon");
    offered.joined = registers::ZakSymbol + 1;
    offered.joinedExpression = QStringLiteral("swkon.Symbol");
    const bool ok = bench::runRegisterLists(d, plain, registers::zakDefaultOrder(), offered, query);

    // The filters as the window makes them: the seller's name or tax number typed into the filter
    // bar, a saved filter.
    const auto typedSeller = [](const QString &typed) {
        registers::ZakFilterBar bar;
        bar.nazwa = typed;
        return registers::zakFilterParts(bar, 0, 0).value(0).condition;
    };
    const auto saved = [&](const char *caption, const char *op, const QString &value, const char *field) {
        return bench::savedFilter(query(0, 0), schema::catalog(), caption, op, value, field, today);
    };
    // The list's index walked until the page is full; the sellers found first, their documents by
    // the seller's index and sorted; the documents read in the table's order and sorted.
    const QString rest = QStringLiteral(" LEFT JOIN swfpl ON zadok.Indfpl = swfpl.Indfpl LEFT JOIN swkom ON swkom.Indkom = zadok.Indkom");
    const auto filterCase = [&](const char *name, const grid::Condition &c) {
        return bench::filterCase(name, c, query(0, 0), plain,
                                 QStringLiteral("zadok.Rok DESC, zadok.Miesiac DESC, zadok.NumerVal DESC, zadok.Numer DESC"),
                                 {plain.from, QStringLiteral("FROM swkon CROSS JOIN zadok ON zadok.Indkon = swkon.Indkon") + rest,
                                  QStringLiteral("FROM zadok NOT INDEXED JOIN swkon ON zadok.Indkon = swkon.Indkon") + rest},
                                 QStringLiteral("FROM zadok JOIN swkon ON zadok.Indkon = swkon.Indkon"));
    };
    bench::runFilters(d, plain, registers::zakDefaultOrder(), query,
                      {filterCase("seller typed, 22 % of the documents", typedSeller(QStringLiteral("Hurtownia 1"))),
                       filterCase("seller typed, 2.2 %", typedSeller(QStringLiteral("Hurtownia 7"))),
                       filterCase("saved filter Uwagi = pilne, 14 %", saved("Uwagi", "=", QStringLiteral("'pilne'"), "zadok.uwagi")),
                       filterCase("tax number typed, 0.2 %", typedSeller(QStringLiteral("5210000007"))),
                       filterCase("rare seller typed, 11 documents", typedSeller(QStringLiteral("Zakład Rz"))),
                       filterCase("seller typed, no document", typedSeller(QStringLiteral("Zzz")))});
    return ok ? 0 : 1;
}
