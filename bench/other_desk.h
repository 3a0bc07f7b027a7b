#pragma once

// Another desk of the office, in a process of its own: it saves a new purchase document through
// the editor's save into its own register (its own numbers) at a steady pace and times each save.
// In the rollback journal a commit waits for every reader of the file, so a long read of this
// process holds those saves up, or makes them fail after the busy time. The benchmark names its
// parts as they run and prints, for each, the saves that met it: their median and longest time
// and those that failed. The benchmarks that run it also bring an older file up to the current
// structure first.

#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "purchase_document.h"
#include "table_saver.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/numbering.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kv::bench {

inline qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A file of an earlier structure brought up to the program's, as the program asks to when it
// opens one; says so.
inline void toCurrentStructure(db::Database &d)
{
    const std::optional<schema::Version> stored = schema::storedVersion(d);
    if (stored && !(*stored < schema::currentVersion()))
        return;
    QElapsedTimer updated;
    updated.start();
    schema::updateDatabase(d);
    std::printf("structure updated from %s in %.1f s\n", stored ? qPrintable(stored->toString()) : "-",
                double(updated.nsecsElapsed()) / 1e9);
}

// What a purchase document's save is given: the register `reg` of the file `d` as a VAT register
// with rates and due dates, the user "AD", a moment of 14 December 2026.
inline registers::ZakSaveContext purchaseSaveContext(db::Database &d, ui::DialogService &dialogs, int reg)
{
    registers::ZakSaveContext ctx;
    ctx.database = &d;
    ctx.dialogs = &dialogs;
    ctx.reg = {reg, QStringLiteral("Zakupy"), true, true, false, false, true, false};
    ctx.userSymbol = QStringLiteral("AD");
    ctx.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    return ctx;
}

// The other desk pauses its saves from SIGUSR1 to SIGUSR2 (see OtherDesk::pauseSaves).
inline volatile std::sig_atomic_t g_savesPaused = 0;

// The other desk's process: a new document into register `reg` every `everyMs` until its standard
// input closes; one line per save, "<start µs> <ms> <1 saved | 0 failed> <ms waited for a lock>", on
// the steady clock this process shares with the other.
inline int otherDeskSaves(const QString &path, int reg, int everyMs)
{
    std::signal(SIGUSR1, [](int) { g_savesPaused = 1; });
    std::signal(SIGUSR2, [](int) { g_savesPaused = 0; });
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    TimedLockWait lockWait{d.busyTimeout(), {}, 0};
    sqlite3_busy_handler(d.handle(), &TimedLockWait::waitOnce, &lockWait);
    ui::ScriptedDialogs dialogs;
    registers::ZakSaveContext ctx = purchaseSaveContext(d, dialogs, reg);
    shell::NumberingMemo numbering;
    shell::OpenMonthMemo openMonth;
    ctx.numbering = &numbering;
    ctx.openMonth = &openMonth;
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);
    bool refusalTold = false;
    for (int n = 0;; ++n) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) > 0) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
        if (g_savesPaused) {
            QThread::usleep(10000);
            continue;
        }
        registers::ZakDocument doc = purchaseDocument(n, rates);
        doc.numdok = QStringLiteral("FV/D/") + QString::number(n);
        dialogs.clear();
        for (int i = 0; i < 4; ++i)
            dialogs.queue(ui::Button::Ok);
        lockWait.waitedUs = 0;
        const qint64 start = steadyUs();
        const registers::ZakSaveResult result = registers::ZapiszDokument(doc, ctx);
        const qint64 end = steadyUs();
        const bool saved = result.saved;
        if (!saved && !refusalTold) {
            // The first refusal's cause, so that a file the benchmark made wrong is seen at once.
            const QStringList told = dialogs.messages();
            std::fprintf(stderr, "the other desk's save was refused: %s\n",
                         qPrintable(result.error.isEmpty() ? told.join(QStringLiteral(" / ")) : result.error));
            refusalTold = true;
        }
        std::printf("%lld %.3f %d %.3f\n", static_cast<long long>(start), double(end - start) / 1e3, saved ? 1 : 0,
                    double(lockWait.waitedUs) / 1e3);
        std::fflush(stdout);
        const qint64 left = qint64(everyMs) * 1000 - (steadyUs() - start);
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>(left));
    }
    return 0;
}

struct Save {
    qint64 startUs = 0;
    double ms = 0;
    bool saved = false;
    double lockMs = 0;  // of `ms`, the wait for another connection's lock
};

// A part of a benchmark: its name and when it ran.
struct Part {
    QByteArray name;
    qint64 fromUs = 0, toUs = 0;
};

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The other desk started from this benchmark's own program with `arguments` (which make it call
// otherDeskSaves), and stopped: its saves.
class OtherDesk {
public:
    bool start(const char *program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLocal8Bit(program), arguments);
        if (!m_process.waitForStarted()) {
            std::printf("the other desk did not start: %s\n", qPrintable(m_process.errorString()));
            return false;
        }
        return true;
    }
    // While a part of this process does not end (a window that does not answer while others
    // save), the other desk's saves can be paused so that it ends.
    void pauseSaves() { ::kill(pid_t(m_process.processId()), SIGUSR1); }
    void resumeSaves() { ::kill(pid_t(m_process.processId()), SIGUSR2); }

    std::vector<Save> stop()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            std::printf("the other desk did not stop: %s\n", qPrintable(m_process.errorString()));
        std::vector<Save> saves;
        for (const QByteArray &line : m_process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4)
                saves.push_back({f[0].toLongLong(), f[1].toDouble(), f[2] == "1", f[3].toDouble()});
        }
        return saves;
    }

private:
    QProcess m_process;
};

// Pauses the other desk's saves once `seconds` have passed before it goes, and resumes them as it
// goes: a part that does not end while the other desk saves ends then.
class PauseAfter {
public:
    PauseAfter(OtherDesk *desk, int seconds)
        : m_desk(desk), m_thread([this, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_over.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }) && m_desk) {
                  m_desk->pauseSaves();
                  m_paused = true;
              }
          })
    {
    }
    ~PauseAfter()
    {
        if (paused())
            m_desk->resumeSaves();
    }
    PauseAfter(const PauseAfter &) = delete;
    PauseAfter &operator=(const PauseAfter &) = delete;

    // Ends the wait; whether the saves were paused.
    bool paused()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_over.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_paused;
    }

private:
    OtherDesk *m_desk;
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    bool m_paused = false;
    std::thread m_thread;
};

// The saves that met the part: those that started within it, or were still waiting when it began.
struct PartSaves {
    std::vector<double> ms;
    int failed = 0;
    double longestLockMs = 0;  // the longest wait for a lock of one save
};
inline PartSaves savesDuring(const Part &p, const std::vector<Save> &saves)
{
    PartSaves out;
    for (const Save &s : saves) {
        if (s.startUs < p.toUs && s.startUs + qint64(s.ms * 1e3) > p.fromUs) {
            out.ms.push_back(s.ms);
            out.failed += s.saved ? 0 : 1;
            out.longestLockMs = std::max(out.longestLockMs, s.lockMs);
        }
    }
    return out;
}

// One line per part: how many saves met it, their median and longest time, the failed ones, how
// long the part took, and the longest a save waited for a lock (this desk's reads and writes; the
// rest of a save's time is the disk's and the machine's).
inline void printParts(const std::vector<Part> &parts, const std::vector<Save> &saves, int nameWidth = 56)
{
    for (const Part &p : parts) {
        const PartSaves s = savesDuring(p, saves);
        std::printf("    %-*s %5zu saves: median %7.1f ms, longest %7.1f ms, %d failed  (%.1f s), lock %.1f ms at most\n",
                    nameWidth, p.name.constData(), s.ms.size(), medianOf(s.ms),
                    s.ms.empty() ? 0.0 : *std::max_element(s.ms.begin(), s.ms.end()), s.failed,
                    double(p.toUs - p.fromUs) / 1e6, s.longestLockMs);
    }
}

// Runs the events for `ms`, as a window's thread does while the user looks at it.
inline void idleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace kv::bench
