/*
 * Forks a second process that keeps changing a register's entries in a temporary file while this
 * one exports the report from it again and again, and counts the printed rows that bear the marks
 * of those changes. The two processes talk over a pair of pipes, one byte per command and one per
 * answer, so that a chosen save falls at a chosen point of the export. Rows reach the counting
 * through a wrapper around the report's row source, which calls back for each row as a batch is
 * read. Each run asks for an added last row before the export and for its replacement at the first
 * row counted.
 */
#include "report_race.h"

#include "platform/db/database.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace kv::bench {

namespace {

class Recorded final : public report::RowSource {
public:
    Recorded(std::unique_ptr<report::RowSource> rows, int numberColumn, int dateColumn, Printed printed)
        : m_rows(std::move(rows)), m_number(numberColumn), m_date(dateColumn), m_printed(std::move(printed))
    {
    }
    QStringList columnNames() const override { return m_rows->columnNames(); }
    bool prepare(int milliseconds) override { return m_rows->prepare(milliseconds); }
    QList<QList<QVariant>> next(int count) override
    {
        // The batch is already read when the callback runs, so a save requested from the callback
        // falls between this batch and the next one.
        const QList<QList<QVariant>> rows = m_rows->next(count);
        for (const QList<QVariant> &row : rows) {
            // The flag goes out with one row and is cleared at once; an empty batch leaves it set
            // for the first row that does come. A column outside the row gives an empty value.
            m_printed(std::exchange(m_again, false), row.value(m_number).toString(), row.value(m_date));
        }
        return rows;
    }
    void rewind() override
    {
        m_again = true;
        m_rows->rewind();
    }
    bool takeRestart() override { return m_rows->takeRestart(); }
    void release() override
    {
        m_again = true;
        m_rows->release();
    }

private:
    std::unique_ptr<report::RowSource> m_rows;
    int m_number, m_date;
    Printed m_printed;
    // Starts true, so the very first row also counts as the start of a pass.
    bool m_again = true;
};

// The other desk: one save after another on the incoming register 1's entries numbered `from` to
// `to`, a few milliseconds apart, until 's' comes on `commands`; on 'a' an entry of the register
// added (the file's last row), on 'r' the file's last row deleted and an entry of register 2
// entered in its place, each answered on `done` once saved.
[[noreturn]] void mover(const QString &path, int from, int to, int commands, int done)
{
    db::Database db;
    db.open(path);
    // Without this the read below would wait for a command, and no saves would go on between
    // commands.
    fcntl(commands, F_SETFL, O_NONBLOCK);
    // A fixed seed gives the same sequence of picks in every race.
    std::srand(90);
    // `high` itself is excluded. With 20000 entries `from` is 100, `to` 19900 and `december`
    // 18910, so entry(from + 10, december) looks for a number from 110 to 18909.
    const auto entry = [&db](int low, int high) {
        return db.scalar(QStringLiteral("SELECT rowid FROM kvkor WHERE Indrko = 1 AND NumerVal = ?"), {low + std::rand() % (high - low)});
    };
    // Entries of December, the last month of the numbers: renumbered past "Do numeru".
    const int december = to - (to - from) / 20;
    int saves = 0, failed = 0;
    char command = 0;
    for (int n = 0;; ++n) {
        // A read that brings nothing leaves the last byte in place, so it is cleared here;
        // otherwise one command would be carried out again on every turn.
        if (read(commands, &command, 1) != 1)
            command = 0;
        if (command == 's')
            break;
        try {
            db::Transaction t(db);
            if (command == 'a') {
                // The number begins with the middle of the range, 10000 for 100 to 19900, and its
                // "/D" matches none of the marks counted as wrong.
                db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Indoso, Datazap) "
                                          "VALUES (1, ?, '2026-06-15', 2026, 6, 1, 'Żuraw (dodany)', 'AD', '2026-06-15 10:00:00')"),
                           {QStringLiteral("%1/D%2").arg((from + to) / 2).arg(n)});
            } else if (command == 'r') {
                // The delete must come first: it frees the highest row id, which the insert then
                // takes. The ordinary saves below only update, so the last row is still the one
                // that 'a' added.
                db.execute(QStringLiteral("DELETE FROM kvkor WHERE rowid = (SELECT max(rowid) FROM kvkor)"));
                db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Indoso, Datazap) "
                                          "VALUES (2, 'N2/' || ?, '2026-06-15', 2026, 6, 1, 'Inny rejestr', 'AD', "
                                          "'2026-06-15 10:00:00')"),
                           {n});
            } else {
                // The four kinds of save take turns by `n`; a turn spent on a command skips its
                // kind.
                switch (n % 4) {
                case 0:
                    db.execute(QStringLiteral("UPDATE kvkor SET Indrko = 2, Numer = 'P/' || ? WHERE rowid = ?"),
                               {n, entry(from + 10, december)});
                    break;
                case 1:
                    db.execute(QStringLiteral("UPDATE kvkor SET Data = '2030-01-15', Rok = 2030, Miesiac = 1 WHERE rowid = ?"),
                               {entry(from + 10, december)});
                    break;
                case 2:
                    // The new number is at least 200 past `to`: with `to` at 19900, turn 6 gives
                    // "20106/R6".
                    db.execute(QStringLiteral("UPDATE kvkor SET Numer = ? WHERE rowid = ?"),
                               {QStringLiteral("%1/R%2").arg(to + 200 + n % 1000).arg(n), entry(december, to - 10)});
                    break;
                default:
                    // This entry still belongs in the report, so the change leaves no mark to
                    // count.
                    db.execute(QStringLiteral("UPDATE kvkor SET Dotyczy = 'Zmienione ' || ? WHERE rowid = ?"),
                               {n, entry(from + 10, to - 10)});
                    break;
                }
            }
            t.commit();
            ++saves;
        } catch (const std::exception &) {
            // A failed save is only counted. A command is answered even then, so the exporting
            // process does not stay blocked waiting.
            ++failed;
        }
        if (command != 0 && write(done, &command, 1) != 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::printf("    the other desk: %d saves, %d failed\n", saves, failed);
    std::fflush(stdout);
    // Leaves without unwinding into raceMode, whose temporary folder would otherwise be deleted
    // here while the parent still uses it. _exit does not flush stdio either, hence the flush
    // above.
    _exit(0);
}

}  // namespace

std::unique_ptr<report::RowSource> recordedRows(std::unique_ptr<report::RowSource> rows, int numberColumn, int dateColumn,
                                                Printed printed)
{
    return std::make_unique<Recorded>(std::move(rows), numberColumn, dateColumn, std::move(printed));
}

// The result is 1 only when a pipe cannot be made or the stop command cannot be sent; wrong rows
// and failed exports are printed but do not change it.
int raceMode(int argc, char **argv, const std::function<void(const QString &path, int entries)> &make,
             const ExportReport &exportReport)
{
    const int entries = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("raport.kvb"));
    // The file is complete before the fork, so both processes open the same finished data.
    make(path, entries);
    const int from = 100, to = entries - 100;
    int commands[2], done[2];
    if (pipe(commands) != 0 || pipe(done) != 0)
        return 1;
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // its own flush.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(commands[1]);
        close(done[0]);
        mover(path, from, to, commands[0], done[1]);
    }
    // With the child's ends closed here, a read of `done` ends instead of waiting forever if the
    // child is gone.
    close(commands[0]);
    close(done[1]);
    // A command to the other desk, waited for until it is saved.
    const auto ask = [&](char command) {
        char answer = 0;
        return write(commands[1], &command, 1) == 1 && read(done[0], &answer, 1) == 1;
    };
    std::printf("the correspondence list report of %d entries, numbers %d to %d, exported while another desk saves:\n", entries,
                from, to);
    int wrongInAll = 0;
    for (int run = 1; run <= runs; ++run) {
        int printed = 0, moved = 0, redated = 0, renumbered = 0, replaced = 0;
        // The register's new last row, there when the report starts; once the report prints its
        // first row, with its order taken, deleted and its row id given to register 2's new entry.
        ask('a');
        // Kept apart from the counters, which a new pass resets: a second 'r' in the same export
        // would delete register 2's new entry instead.
        bool lastReplaced = false;
        const bool ok = exportReport(path, QString::number(from), QString::number(to),
                                     [&](bool again, const QString &number, const QVariant &date) {
                                         // Only the last pass counts, so rows of a pass that was
                                         // started again are not added twice.
                                         if (again)
                                             printed = moved = redated = renumbered = replaced = 0;
                                         if (!std::exchange(lastReplaced, true))
                                             ask('r');
                                         ++printed;
                                         // The first match wins, so an entry both re-dated and
                                         // then moved counts once, as moved, and the sum below
                                         // holds no row twice.
                                         if (number.startsWith(u"P/"))
                                             ++moved;
                                         else if (number.startsWith(u"N2/"))
                                             ++replaced;
                                         else if (number.contains(u"/R"))
                                             ++renumbered;
                                         else if (date.toString().startsWith(u"2030"))
                                             ++redated;
                                     });
        const int wrong = moved + redated + renumbered + replaced;
        wrongInAll += wrong;
        std::printf("    export %2d: %s%6d rows printed, %d not the statement's (%d moved, %d re-dated, %d renumbered, "
                    "%d of the other register under a freed row id)\n",
                    run, ok ? "" : "FAILED, ", printed, wrong, moved, redated, renumbered, replaced);
        std::fflush(stdout);
    }
    // Sent without `ask`, since the child leaves its loop on 's' without answering.
    if (write(commands[1], "s", 1) != 1)
        return 1;
    close(commands[1]);
    // Waiting lets the child print its totals before the last line and finish with the file before
    // the temporary folder is removed.
    waitpid(child, nullptr, 0);
    std::printf("rows printed that the statement does not give, in all: %d\n", wrongInAll);
    return 0;
}

}  // namespace kv::bench
