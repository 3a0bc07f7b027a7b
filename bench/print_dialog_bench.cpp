// "Drukuj..." and "Zapisz, wyślij raport" opened on large registers while another desk saves a
// purchase document every 20 ms (other_desk.h): the print dialog with the correspondence
// register's report templates ("Od numeru" and "Do numeru" over its numbers, newest first), the
// same with the purchase register's (oldest first), and the export dialog over the print dialog
// (every representative and contractor with an e-mail address), each shown with its first screen
// painted and closed again. Where the number and addressee lists are read as the user moves in
// them, also what the user does there: a list opened, its end, a typed number or name, an entry
// chosen. Each action runs `runs` times: the first, right after the file was opened, apart from
// the median of the others; for each its processor and elapsed time, and the other desk's saves
// meanwhile (median, longest, failed).
//   QT_QPA_PLATFORM=offscreen bench_printdialog [entries] [contractors] [file] [runs]
//       (default 100000 correspondence entries and as many purchase documents, each in one
//        register, 100000 contractors with an address and a representative each, a temporary
//        file, 5 runs; a file that exists is used as it stands, brought up to the current
//        structure when older)
#include "correspondence_rows.h"
#include "other_desk.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "purchase_rows.h"
#include "reports/rapexport.h"
#include "reports/rapprint.h"
#include "schema/schema.h"
#include "schema/structure.h"

#if __has_include("platform/controls/paged_combo.h")
#include "platform/controls/paged_combo.h"
#define KV_PAGED_LISTS 1
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

using namespace kv;

namespace {

constexpr int kSaverRegister = 2;

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void makeFile(const QString &path, int entries, int contractors)
{
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("PRAGMA cache_size = -262144"));
    bench::insertCorrespondenceRegister(d);
    bench::insertCorrespondence(d, entries, 1, QStringLiteral("AD"));
    bench::insertPurchaseRegister(d);
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (?, 'Zakupy 2', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"),
              {kSaverRegister});
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
    bench::insertPurchaseMonths(d);
    bench::insertPurchaseDocuments(d, entries, 1);
    // Contractors of names in no order of their rows, each with an address and a representative.
    db::Transaction t(d);
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?1) "
                  "INSERT INTO swkon (Indgko, symbol, nazwa, Email, Indoso, Datazap) "
                  "SELECT 1, 'A' || n, CASE n % 4 WHEN 0 THEN 'Przedsiębiorstwo ' WHEN 1 THEN 'Łódzka Spółdzielnia ' "
                  "WHEN 2 THEN 'Hurtownia ' ELSE 'Zakład ' END || ((n * 7919) % ?1), 'biuro' || n || '@firma.pl', 'AD', "
                  "'2026-01-01 00:00:00' FROM s"),
              {contractors});
    d.execute(QStringLiteral(
        "INSERT INTO swpko (Indkon, nazwisko, Imie, Email, Indoso, Datazap) "
        "SELECT indkon, CASE indkon % 5 WHEN 0 THEN 'Nowak' WHEN 1 THEN 'Kowalski' WHEN 2 THEN 'Wiśniewski' "
        "WHEN 3 THEN 'Łukasik' ELSE 'Zieliński' END || ' ' || ((indkon * 104729) % 100003), "
        "CASE indkon % 3 WHEN 0 THEN 'Anna' WHEN 1 THEN 'Jan' ELSE 'Ewa' END, 'osoba' || indkon || '@firma.pl', 'AD', "
        "'2026-01-01 00:00:00' FROM swkon WHERE Email IS NOT NULL"));
    t.commit();
}

// One opening or user action, timed.
struct Timing {
    double cpuMs = 0;
    double wallMs = 0;
};

template<typename Work>
Timing timed(Work &&work)
{
    const double cpu = processorMs();
    const qint64 wall = bench::steadyUs();
    work();
    return {processorMs() - cpu, double(bench::steadyUs() - wall) / 1e3};
}

// The events run until the windows shown meanwhile are painted.
void painted()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

shell::ReportRequest request(const char *code, const char *caption)
{
    shell::ReportRequest r;
    r.reportCode = QString::fromLatin1(code);
    r.caption = QString::fromUtf8(caption);
    r.parRap[0] = 1;
    return r;
}

#ifdef KV_PAGED_LISTS
void press(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

// A text typed key by key, its first key a new search, the others going on with it.
void type(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QApplication::setKeyboardInputInterval(i == 0 ? 0 : 60000);
        press(widget, 0, text.mid(i, 1));
    }
}

controls::PagedCombo *rowList(reports::rapPrint &dialog, const char *title)
{
    for (int row = 1; row < dialog.parParam->Rows(); ++row) {
        if (dialog.parParam->RowTitle(row) == QString::fromUtf8(title))
            return qobject_cast<controls::PagedCombo *>(dialog.parParam->cellWidget(row - 1, 1));
    }
    return nullptr;
}
#endif

int run(const char *program, int entries, int contractors, const QString &path, int runs)
{
    if (!QFileInfo::exists(path)) {
        const Timing made = timed([&] { makeFile(path, entries, contractors); });
        std::printf("made %s in %.1f s\n", qPrintable(path), made.wallMs / 1e3);
    }
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    const std::optional<schema::Version> stored = schema::storedVersion(d);
    if (!stored || *stored < schema::currentVersion()) {
        const Timing updated = timed([&] { schema::updateDatabase(d); });
        std::printf("structure updated from %s in %.1f s\n", stored ? qPrintable(stored->toString()) : "-",
                    updated.wallMs / 1e3);
    }
    std::printf("%d correspondence entries and %d purchase documents in one register each, %d contractors and %d "
                "representatives with an address; the other desk saves a document every 20 ms\n",
                d.scalar(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = 1")).toInt(),
                d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")).toInt(),
                d.scalar(QStringLiteral("SELECT count(*) FROM swkon WHERE length(Email) > 0")).toInt(),
                d.scalar(QStringLiteral("SELECT count(*) FROM swpko WHERE length(Email) > 0")).toInt());

    QTemporaryDir settings;
    settings::Registry registry(settings.filePath(QStringLiteral("registry.json")));
    ui::ScriptedDialogs dialogs;
    reports::ReportState report;
    report.printer = QStringLiteral("Biuro");
    reports::PrintEnvironment env;
    env.database = &d;
    env.registry = &registry;
    env.dialogs = &dialogs;
    env.report = &report;
    env.printers = [] { return QStringList{QStringLiteral("Biuro")}; };
    env.userSymbol = [] { return QStringLiteral("AD"); };
    env.errorShow = [](const QString &procedure) { std::printf("error: %s\n", qPrintable(procedure)); };
    env.reportFolder = [&settings] { return settings.path(); };
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    painted();

    bench::OtherDesk other;
    if (!other.start(program, {QStringLiteral("--saver"), path}))
        return 1;
    bench::idleFor(500);
    std::vector<bench::Part> parts;
    // Per action: the parts of its runs and their timings.
    struct Action {
        QByteArray name;
        std::vector<size_t> parts;
        std::vector<Timing> timings;
    };
    std::vector<Action> actions;
    const auto act = [&](const char *name, const std::function<void()> &work) {
        auto found = std::find_if(actions.begin(), actions.end(), [&](const Action &a) { return a.name == name; });
        if (found == actions.end()) {
            actions.push_back({name, {}, {}});
            found = actions.end() - 1;
        }
        bench::Part p{name, bench::steadyUs(), 0};
        found->timings.push_back(timed(work));
        p.toUs = bench::steadyUs();
        found->parts.push_back(parts.size());
        parts.push_back(p);
        bench::idleFor(300);
    };
    act("nothing (the saves alone, 3 s)", [] { bench::idleFor(3000); });

    QPointer<reports::rapPrint> print;
    const auto openPrint = [&](const char *code) {
        print = reports::ReportPrint(env, &owner, request(code, "Raport - Rejestr"));
        painted();
    };
    const auto closePrint = [&] {
        if (print)
            print->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        painted();
    };
    for (int i = 0; i < runs; ++i) {
        act("\"Drukuj...\" of the correspondence register opened", [&] { openPrint("KVKOR"); });
        closePrint();
        act("\"Drukuj...\" of the purchase register opened", [&] { openPrint("ZADOK"); });
        closePrint();
    }
    openPrint("KVKOR");
    for (int i = 0; i < runs; ++i) {
        QPointer<reports::rapExport> exportDialog;
        act("\"Zapisz, wyślij raport\" opened", [&] {
            exportDialog = new reports::rapExport(*print);
            exportDialog->show();
            painted();
        });
        delete exportDialog.data();
        painted();
    }
#ifdef KV_PAGED_LISTS
    print->show();
    painted();
    controls::PagedCombo *from = rowList(*print, "Od numeru");
    for (int i = 0; i < runs && from; ++i) {
        from->setValue(QVariant());
        act("\"Od numeru\" list opened", [&] {
            from->showPopup();
            painted();
        });
        act("... End in it", [&] {
            press(from->popupList(), Qt::Key_End);
            painted();
        });
        act("... a number typed, \"5000/\"", [&] {
            press(from->popupList(), Qt::Key_Home);
            type(from->popupList(), QStringLiteral("5000/"));
            painted();
        });
        act("... the number chosen (Enter)", [&] {
            press(from->popupList(), Qt::Key_Return);
            painted();
        });
        act("\"Do numeru\": End on the closed list", [&] {
            press(rowList(*print, "Do numeru"), Qt::Key_End);
            painted();
        });
    }
    for (int i = 0; i < runs; ++i) {
        QPointer<reports::rapExport> exportDialog = new reports::rapExport(*print);
        exportDialog->show();
        painted();
        controls::PagedCombo *addressees = exportDialog->cmbAdresat;
        act("addressees' list opened", [&] {
            addressees->showPopup();
            painted();
        });
        act("... End in the addressees", [&] {
            press(addressees->popupList(), Qt::Key_End);
            painted();
        });
        act("... a name typed, \"Łukasik 5\"", [&] {
            press(addressees->popupList(), Qt::Key_Home);
            type(addressees->popupList(), QStringLiteral("Łukasik 5"));
            painted();
        });
        act("... the addressee chosen (Enter)", [&] {
            press(addressees->popupList(), Qt::Key_Return);
            painted();
        });
        delete exportDialog.data();
        painted();
    }
#endif
    closePrint();

    const std::vector<bench::Save> saves = other.stop();
    std::printf("%-52s %19s %19s   the other desk's saves\n", "", "first: cpu / wall", "others: cpu / wall");
    for (const Action &a : actions) {
        std::vector<double> cpu, wall, waits;
        for (size_t i = 1; i < a.timings.size(); ++i)
            cpu.push_back(a.timings[i].cpuMs), wall.push_back(a.timings[i].wallMs);
        int failed = 0;
        for (const bench::Save &s : saves) {
            const bool during = std::any_of(a.parts.cbegin(), a.parts.cend(), [&](size_t p) {
                return s.startUs < parts[p].toUs && s.startUs + qint64(s.ms * 1e3) > parts[p].fromUs;
            });
            if (during) {
                waits.push_back(s.ms);
                failed += s.saved ? 0 : 1;
            }
        }
        std::printf("%-52s %8.1f / %6.1f ms %8.1f / %6.1f ms   %4zu: median %6.1f ms, longest %7.1f ms, %d failed\n",
                    a.name.constData(), a.timings.front().cpuMs, a.timings.front().wallMs, bench::medianOf(cpu),
                    bench::medianOf(wall), waits.size(), bench::medianOf(waits),
                    waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()), failed);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--saver") == 0) {
        QGuiApplication app(argc, argv);
        return bench::otherDeskSaves(QString::fromLocal8Bit(argv[2]), kSaverRegister, 20);
    }
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int contractors = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const int runs = argc > 4 ? std::max(2, QString::fromLocal8Bit(argv[4]).toInt()) : 5;
    if (argc > 3)
        return run(argv[0], entries, contractors, QString::fromLocal8Bit(argv[3]), runs);
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kvprint-XXXXXX"));
    return run(argv[0], entries, contractors, temp.filePath(QStringLiteral("firma.kvb")), runs);
}
