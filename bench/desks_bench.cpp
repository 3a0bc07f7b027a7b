// Other desks' saves while this desk reads: a second process saves a new purchase document every
// 20 ms through the editor's save (its own register, its own numbers) and times each save; in the
// rollback journal a commit waits for every reader of the file, so a long read here holds those
// saves up, or makes them fail after the busy time. This desk meanwhile:
//   - idles (the saves alone),
//   - corrects documents another user moved into another register since they were loaded (the
//     save looks the document up by its identity and says where it went),
//   - keeps the picker "Wczytaj dokument zakupu" open and asks it again after a write, until its
//     list is counted and settled.
// Each on one register of 1,000,000 documents, first as the program makes the file, then with the
// statistics gathered (ANALYZE; taken out again at the end). Per part: the saves' median and
// longest time and the saves that failed.
//   QT_QPA_PLATFORM=offscreen bench_desks [documents] [file]
//       (default 1000000 and a temporary file; a file that exists is used as it stands, brought up
//       to the current structure when older)
#include "core/clock.h"
#include "lists/list_window.h"
#include "other_desk.h"
#include "picker_bench.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "purchase_rows.h"
#include "registers/purchase/dajzadok.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace kv;

namespace {

// The register the other desk saves into, and the one this desk's documents are moved to.
constexpr int kSaverRegister = 2;
constexpr int kMovedRegister = 3;

void makeFile(const QString &path, int rows)
{
    schema::createDatabase(path);
    db::Database made;
    made.open(path);
    made.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                                "VALUES (?1, 'Zakupy 2', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]'), "
                                "(?2, 'Przeniesione', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"),
                 {kSaverRegister, kMovedRegister});
    made.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
    bench::insertLargeRegister(made, rows);
}

// Runs the parts on `path` with the other desk saving meanwhile and prints the saves each part met.
bool runParts(const QString &path, const char *program, const char *title)
{
    bench::OtherDesk other;
    if (!other.start(program, {QStringLiteral("--saver"), path}))
        return false;

    db::Database d, mover;
    d.open(path);
    d.setCatalog(&schema::catalog());
    mover.open(path);
    const auto idle = bench::idleFor;
    idle(500);
    std::vector<bench::Part> parts;
    const auto timed = [&](const char *name, const std::function<bool()> &work) {
        bench::Part p{name, bench::steadyUs(), 0};
        const bool ok = work();
        p.toUs = bench::steadyUs();
        parts.push_back(p);
        idle(300);
        return ok;
    };

    bool ok = timed("alone", [&] {
        idle(3000);
        return true;
    });

    // Corrections of documents moved since they were loaded, one every 300 ms.
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);
    ui::ScriptedDialogs dialogs;
    const registers::ZakSaveContext ctx = bench::purchaseSaveContext(d, dialogs, 1);
    const qint64 last = d.scalar(QStringLiteral("SELECT max(rowid) FROM zadok WHERE Indrza = 1")).toLongLong();
    // Documents of the register's middle half, others each run.
    const qint64 from = last / 4 + QDateTime::currentSecsSinceEpoch() % 997 * 131;
    ok = ok && timed("corrections of documents moved since loaded", [&] {
        for (int i = 0; i < 10; ++i) {
            const QString number =
                d.scalar(QStringLiteral("SELECT Numer FROM zadok WHERE rowid >= ? AND Indrza = 1 ORDER BY rowid LIMIT 1"),
                         {(from + 101 * i) % (last / 2) + last / 4})
                    .toString();
            std::optional<registers::ZakDocument> doc = registers::readDocument(d, 1, number, rates);
            if (!doc) {
                std::printf("no document %s\n", qPrintable(number));
                return false;
            }
            doc->subject += QStringLiteral(" (poprawka)");
            mover.execute(QStringLiteral("UPDATE zadok SET Indrza = ? WHERE Indrza = 1 AND Numer = ?"), {kMovedRegister, number});
            dialogs.clear();
            dialogs.queue(ui::Button::Ok);
            const registers::ZakSaveResult result = registers::ZapiszDokument(*doc, ctx);
            if (result.saved || dialogs.messages().size() != 1
                || !dialogs.messages().first().contains(QStringLiteral("przeniesiony"))) {
                std::printf("the correction of %s said: %s\n", qPrintable(number), qPrintable(dialogs.messages().join(u" | ")));
                return false;
            }
            idle(300);
        }
        return true;
    });

    // The picker kept open, asked again after a write, until its list is counted and settled.
    core::Clock clock;
    clock.setMoment(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    lists::ListEnvironment env;
    env.database = &d;
    env.clock = &clock;
    env.readOption = [](const QString &, const QString &fallback) { return fallback; };
    struct Receiver : QWidget, shell::PickerReceiver {
    } receiver;
    shell::WindowRegistry windows;
    registers::DocumentPickerServices services;
    services.list = env;
    services.windows = &windows;
    registers::dajZADOK picker(services);
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.setParentWindow(&receiver);
    const auto settle = [&picker] {
        bench::runLoopUntil([&picker] {
            return !picker.model()->countPending() && !picker.model()->orderPending() && !picker.model()->countRunning();
        });
    };
    picker.show();
    settle();
    picker.hide();
    ok = ok && timed("the picker asked again after a write, until settled", [&] {
        for (int i = 0; i < 10; ++i) {
            d.execute(QStringLiteral("UPDATE zadok SET Uwagi = IFNULL(Uwagi, '') || '1' WHERE rowid = ?"), {1 + i});
            picker.setParentWindow(&receiver);
            picker.show();
            settle();
            picker.hide();
            idle(300);
        }
        return true;
    });

    const std::vector<bench::Save> saves = other.stop();
    std::printf("%s:\n", title);
    bench::printParts(parts, saves);
    return ok;
}

int run(const char *program, int rows, const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QElapsedTimer made;
        made.start();
        makeFile(path, rows);
        std::printf("made %s in %.1f s\n", qPrintable(path), double(made.nsecsElapsed()) / 1e9);
    }
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        bench::toCurrentStructure(d);
        if (d.tableExists(QStringLiteral("sqlite_stat1")))
            d.execute(QStringLiteral("DROP TABLE sqlite_stat1"));
        std::printf("one register of %d purchase documents; the other desk saves a document every 20 ms\n",
                    d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")).toInt());
    }
    bool ok = runParts(path, program, "the file as the program makes it");
    {
        db::Database d;
        d.open(path);
        d.execute(QStringLiteral("ANALYZE"));
    }
    ok = runParts(path, program, "the statistics gathered (ANALYZE)") && ok;
    {
        db::Database d;
        d.open(path);
        d.execute(QStringLiteral("DROP TABLE sqlite_stat1"));
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--saver") == 0) {
        QGuiApplication app(argc, argv);
        return bench::otherDeskSaves(QString::fromLocal8Bit(argv[2]), kSaverRegister, 20);
    }
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    if (argc > 2)
        return run(argv[0], rows, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kvdesks-XXXXXX"));
    return run(argv[0], rows, temp.filePath(QStringLiteral("zakupy.kvb")));
}
