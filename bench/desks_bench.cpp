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
#include "picker_bench.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "purchase_document.h"
#include "purchase_rows.h"
#include "registers/purchase/dajzadok.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/numbering.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace kv;

namespace {

// The register the other desk saves into, and the one this desk's documents are moved to.
constexpr int kSaverRegister = 2;
constexpr int kMovedRegister = 3;

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

registers::ZakSaveContext saveContext(db::Database &d, ui::DialogService &dialogs, int reg)
{
    registers::ZakSaveContext ctx;
    ctx.database = &d;
    ctx.dialogs = &dialogs;
    ctx.reg = {reg, QStringLiteral("Zakupy"), true, true, false, false, true, false};
    ctx.userSymbol = QStringLiteral("AD");
    ctx.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    return ctx;
}

// The other desk: a new document every 20 ms until its standard input closes; one line per save,
// "<start µs> <ms> <1 saved | 0 failed>", on the steady clock this process shares with the other.
int saver(const QString &path)
{
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    ui::ScriptedDialogs dialogs;
    registers::ZakSaveContext ctx = saveContext(d, dialogs, kSaverRegister);
    shell::NumberingMemo numbering;
    shell::OpenMonthMemo openMonth;
    ctx.numbering = &numbering;
    ctx.openMonth = &openMonth;
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);
    for (int n = 0;; ++n) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) > 0) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
        registers::ZakDocument doc = bench::purchaseDocument(n, rates);
        doc.numdok = QStringLiteral("FV/D/") + QString::number(n);
        dialogs.clear();
        for (int i = 0; i < 4; ++i)
            dialogs.queue(ui::Button::Ok);
        const qint64 start = nowUs();
        const bool saved = registers::ZapiszDokument(doc, ctx).saved;
        const qint64 end = nowUs();
        std::printf("%lld %.3f %d\n", static_cast<long long>(start), double(end - start) / 1e3, saved ? 1 : 0);
        std::fflush(stdout);
        const qint64 left = 20000 - (nowUs() - start);
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>(left));
    }
    return 0;
}

struct Save {
    qint64 startUs = 0;
    double ms = 0;
    bool saved = false;
};

struct Part {
    QByteArray name;
    qint64 fromUs = 0, toUs = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the parts on `path` with the other desk saving meanwhile and prints the saves each part met.
bool runParts(const QString &path, const char *program, const char *title)
{
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QString::fromLocal8Bit(program), {QStringLiteral("--saver"), path});
    if (!other.waitForStarted()) {
        std::printf("the other desk did not start: %s\n", qPrintable(other.errorString()));
        return false;
    }

    db::Database d, mover;
    d.open(path);
    d.setCatalog(&schema::catalog());
    mover.open(path);
    const auto idle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    idle(500);
    std::vector<Part> parts;
    const auto timed = [&](const char *name, const std::function<bool()> &work) {
        Part p{name, nowUs(), 0};
        const bool ok = work();
        p.toUs = nowUs();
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
    const registers::ZakSaveContext ctx = saveContext(d, dialogs, 1);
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

    other.closeWriteChannel();
    if (!other.waitForFinished(60000)) {
        std::printf("the other desk did not stop: %s\n", qPrintable(other.errorString()));
        return false;
    }
    std::vector<Save> saves;
    for (const QByteArray &line : other.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            saves.push_back({f[0].toLongLong(), f[1].toDouble(), f[2] == "1"});
    }
    std::printf("%s:\n", title);
    for (const Part &p : parts) {
        std::vector<double> ms;
        int failed = 0;
        for (const Save &s : saves) {
            // A save that started within the part, or was still waiting when it began.
            if (s.startUs < p.toUs && s.startUs + qint64(s.ms * 1e3) > p.fromUs) {
                ms.push_back(s.ms);
                failed += s.saved ? 0 : 1;
            }
        }
        std::printf("    %-56s %4zu saves: median %7.1f ms, longest %7.1f ms, %d failed  (%.1f s)\n", p.name.constData(),
                    ms.size(), median(ms), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()), failed,
                    double(p.toUs - p.fromUs) / 1e6);
    }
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
        const std::optional<schema::Version> stored = schema::storedVersion(d);
        if (!stored || *stored < schema::currentVersion()) {
            QElapsedTimer updated;
            updated.start();
            schema::updateDatabase(d);
            std::printf("structure updated from %s in %.1f s\n", stored ? qPrintable(stored->toString()) : "-",
                        double(updated.nsecsElapsed()) / 1e9);
        }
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
        return saver(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    if (argc > 2)
        return run(argv[0], rows, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kvdesks-XXXXXX"));
    return run(argv[0], rows, temp.filePath(QStringLiteral("zakupy.kvb")));
}
