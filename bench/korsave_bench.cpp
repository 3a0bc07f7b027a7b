// Correspondence entries of one year saved one by one: through the save of the entry editor (checks, the
// number taken again inside the transaction, the record check, the attachment rows, one
// transaction per entry) against plain sqlite3 inserts of the same rows, one transaction per
// row, on a database opened with the same settings (rollback journal, synchronous FULL, foreign keys) and
// the functions the table's definition uses.
//   bench_korsave [entries] [save|raw|both] [folder]   (default 10000 entries, both, a temporary folder)
// "both" runs the two interleaved in rounds, each round's first side taking turns, and gives the
// median of the rounds' ratios besides the totals, so that a disk whose speed drifts during the
// run weighs on both sides alike. "save" and "raw" time one side only, for an outside timer run on
// each in turn.
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/entry_save.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

// The entries of one year, a few dozen a day, in order of their dates.
QDate dayOf(int i, int entries) { return QDate(2024, 1, 1).addDays(qint64(i - 1) * 365 / entries); }

// A company database with the year's periods, one department and one register numbering
// automatically by the year.
QString prepare(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    QFile::remove(path);
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    for (int m = 1; m <= 12; ++m)
        d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (?, 2024)"), {m});
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES "
                             "(1, 'Przychodzące', 'O', -1, -1, 'Numer/Rok[4]')"));
    return path;
}

QString subject(int i) { return QStringLiteral("Zamówienie nr ") + QString::number(i); }

// The editor's save of entries into one file, the form kept between saves as the editor keeps it.
class EditorSaves {
public:
    explicit EditorSaves(const QString &path) : m_reg{1, QStringLiteral("Przychodzące"), QStringLiteral("O"), false, false, false, false, true, false}
    {
        m_database.open(path);
        m_database.setCatalog(&schema::catalog());
        m_services.database = &m_database;
        m_services.catalog = &schema::catalog();
        m_services.dialogs = &m_dialogs;
        m_services.userSymbol = QStringLiteral("AB");
        m_services.now = QDateTime(QDate(2024, 12, 31), QTime(12, 0));
        m_form.changed = true;
        m_form.entry.Indkom = 1;
        m_form.entry.Nazkon = QStringLiteral("Przedsiębiorstwo Handlowe Alfa");
        m_form.entry.Adrkon = QStringLiteral("11-222 Lipno Polna 5");
        m_form.entry.Numer = QStringLiteral("1/2024");
    }
    // Saves entries first..last (counted from 1 of `entries`); the seconds taken, or -1 when a save failed.
    double save(int first, int last, int entries)
    {
        QElapsedTimer t;
        t.start();
        for (int i = first; i <= last; ++i) {
            m_form.entry.Dotyczy = subject(i);
            m_form.entry.Data = dayOf(i, entries);
            const registers::KorSaveResult r = registers::ZapiszDokument(m_services, m_reg, m_form);
            if (!r.ok) {
                std::fprintf(stderr, "save %d failed\n", i);
                return -1;
            }
            m_form.entry.Numer = QString::number(i + 1) + QStringLiteral("/2024");
        }
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    db::Database m_database;
    const registers::KorSaveRegister m_reg;
    registers::KorSaveServices m_services;
    ui::NoWindowDialogs m_dialogs;
    registers::KorEntryForm m_form;
};

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows by plain inserts into another file, opened with the same settings.
class PlainInserts {
public:
    explicit PlainInserts(const QString &path)
    {
        check(m_db, sqlite3_open(QFile::encodeName(path).constData(), &m_db));
        // The table's number column and its collation need the program's functions on any connection.
        db::registerFunctions(m_db);
        check(m_db, sqlite3_exec(m_db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL; PRAGMA journal_mode = DELETE;", nullptr,
                                 nullptr, nullptr));
        check(m_db, sqlite3_prepare_v2(m_db,
                                       "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Numdok, Datadok, Dotyczy, Wymwyj, Indkom, "
                                       "Kopie, Termspr, Dataspr, Indkon, Nazkon, Adrkon, Uwagi, Wartosc, Waga, Pobranie, NumNad, Oplata, "
                                       "Indrpp, OdpIndrko, OdpNumer, WymIndrko, WymNumer, WymOdp, Indoso, Akceptacja, Datazap, Zalacznik) "
                                       "VALUES (1, ?, ?, 2024, ?, NULL, NULL, ?, 0, 1, '', NULL, NULL, NULL, ?, ?, NULL, NULL, NULL, "
                                       "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 'AB', '', '2024-12-31 12:00:00', NULL)",
                                       -1, &m_insert, nullptr));
    }
    ~PlainInserts()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    PlainInserts(const PlainInserts &) = delete;
    PlainInserts &operator=(const PlainInserts &) = delete;

    // Inserts rows first..last, one transaction each; the seconds taken.
    double insert(int first, int last, int entries)
    {
        const QByteArray name = QStringLiteral("Przedsiębiorstwo Handlowe Alfa").toUtf8();
        const QByteArray address = QStringLiteral("11-222 Lipno Polna 5").toUtf8();
        QElapsedTimer t;
        t.start();
        for (int i = first; i <= last; ++i) {
            const QByteArray numer = (QString::number(i) + QStringLiteral("/2024")).toUtf8();
            const QByteArray dotyczy = subject(i).toUtf8();
            const QDate day = dayOf(i, entries);
            const QByteArray data = day.toString(Qt::ISODate).toUtf8();
            check(m_db, sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
            sqlite3_bind_text(m_insert, 1, numer.constData(), int(numer.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(m_insert, 3, day.month());
            sqlite3_bind_text(m_insert, 4, dotyczy.constData(), int(dotyczy.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 5, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_insert, 6, address.constData(), int(address.size()), SQLITE_STATIC);
            check(m_db, sqlite3_step(m_insert));
            sqlite3_reset(m_insert);
            check(m_db, sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
        }
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args[1].toInt() : 10000;
    const QString mode = args.size() > 2 ? args[2] : QStringLiteral("both");
    QTemporaryDir temporary;
    const QString folder = args.size() > 3 ? args[3] : temporary.path();

    if (mode == u"save" || mode == u"raw") {
        const bool saving = mode == u"save";
        double seconds = 0;
        if (saving) {
            EditorSaves saves(prepare(folder, QStringLiteral("save.kvb")));
            seconds = saves.save(1, entries, entries);
        } else {
            PlainInserts raw(prepare(folder, QStringLiteral("raw.kvb")));
            seconds = raw.insert(1, entries, entries);
        }
        if (seconds < 0)
            return 1;
        std::printf("%s: %d entries in %.3f s, %.1f entries/s\n", saving ? "save unit" : "raw sqlite", entries, seconds,
                    entries / seconds);
        return 0;
    }

    // Both, in rounds: each side in a file of its own, the side that goes first taking turns.
    EditorSaves saves(prepare(folder, QStringLiteral("save.kvb")));
    PlainInserts raw(prepare(folder, QStringLiteral("raw.kvb")));
    const int round = std::max(1, std::min(200, entries / 20));
    double save = 0, plain = 0;
    std::vector<double> ratios;
    for (int first = 1, r = 0; first <= entries; first += round, ++r) {
        const int last = std::min(entries, first + round - 1);
        double s = 0, p = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (r % 2 == 0)) {
                s = saves.save(first, last, entries);
                if (s < 0)
                    return 1;
            } else {
                p = raw.insert(first, last, entries);
            }
        }
        save += s;
        plain += p;
        ratios.push_back(p / s);
    }
    std::printf("save unit:  %d entries in %.3f s, %.1f entries/s\n", entries, save, entries / save);
    std::printf("raw sqlite: %d rows in %.3f s, %.1f rows/s\n", entries, plain, entries / plain);
    std::printf("writes: %.2fx raw (rounds of %d, interleaved; median of rounds %.3f, goal >= 0.95)\n", plain / save, round,
                median(ratios));
    return 0;
}
