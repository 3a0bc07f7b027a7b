// Correspondence entries of one year saved one by one: through the save of the entry editor (checks, the
// number taken again inside the transaction, the record check, the attachment rows, one
// transaction per entry) against plain sqlite3 inserts of the same rows, one transaction per
// row, on a database opened with the same settings (rollback journal, synchronous FULL, foreign keys) and
// the functions the table's definition uses.
//   bench_korsave [entries] [save|raw|both] [folder]   (default 10000 entries, both, a temporary folder)
// "save" and "raw" time one side only, for an outside timer run on each in turn.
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

#include <cstdio>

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

double saveThroughEditorSave(const QString &path, int entries)
{
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    const registers::KorSaveRegister reg{1, QStringLiteral("Przychodzące"), QStringLiteral("O"), false, false, false, false, true, false};
    registers::KorSaveServices s;
    s.database = &d;
    s.catalog = &schema::catalog();
    ui::NoWindowDialogs dialogs;
    s.dialogs = &dialogs;
    s.userSymbol = QStringLiteral("AB");
    s.now = QDateTime(QDate(2024, 12, 31), QTime(12, 0));
    registers::KorEntryForm form;
    form.changed = true;
    form.entry.Indkom = 1;
    form.entry.Nazkon = QStringLiteral("Przedsiębiorstwo Handlowe Alfa");
    form.entry.Adrkon = QStringLiteral("11-222 Lipno Polna 5");
    form.entry.Numer = QStringLiteral("1/2024");
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= entries; ++i) {
        form.entry.Dotyczy = subject(i);
        form.entry.Data = dayOf(i, entries);
        const registers::KorSaveResult r = registers::ZapiszDokument(s, reg, form);
        if (!r.ok) {
            std::fprintf(stderr, "save %d failed\n", i);
            return -1;
        }
        form.entry.Numer = QString::number(i + 1) + QStringLiteral("/2024");
    }
    return double(t.nsecsElapsed()) / 1e9;
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

double rawInserts(const QString &path, int entries)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(QFile::encodeName(path).constData(), &db));
    // The table's number column and its collation need the program's functions on any connection.
    db::registerFunctions(db);
    check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL; PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr));
    sqlite3_stmt *insert = nullptr;
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Numdok, Datadok, Dotyczy, Wymwyj, Indkom, Kopie, "
                                 "Termspr, Dataspr, Indkon, Nazkon, Adrkon, Uwagi, Wartosc, Waga, Pobranie, NumNad, Oplata, Indrpp, "
                                 "OdpIndrko, OdpNumer, WymIndrko, WymNumer, WymOdp, Indoso, Akceptacja, Datazap, Zalacznik) VALUES "
                                 "(1, ?, ?, 2024, ?, NULL, NULL, ?, 0, 1, '', NULL, NULL, NULL, ?, ?, NULL, NULL, NULL, "
                                 "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 'AB', '', '2024-12-31 12:00:00', NULL)",
                                 -1, &insert, nullptr));
    const QByteArray name = QStringLiteral("Przedsiębiorstwo Handlowe Alfa").toUtf8();
    const QByteArray address = QStringLiteral("11-222 Lipno Polna 5").toUtf8();
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= entries; ++i) {
        const QByteArray numer = (QString::number(i) + QStringLiteral("/2024")).toUtf8();
        const QByteArray dotyczy = subject(i).toUtf8();
        const QDate day = dayOf(i, entries);
        const QByteArray data = day.toString(Qt::ISODate).toUtf8();
        check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        sqlite3_bind_text(insert, 1, numer.constData(), int(numer.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, day.month());
        sqlite3_bind_text(insert, 4, dotyczy.constData(), int(dotyczy.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, address.constData(), int(address.size()), SQLITE_STATIC);
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
        check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return seconds;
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

    double save = 0;
    double raw = 0;
    if (mode != u"raw") {
        save = saveThroughEditorSave(prepare(folder, QStringLiteral("save.kvb")), entries);
        std::printf("save unit:  %d entries in %.3f s, %.1f entries/s\n", entries, save, entries / save);
    }
    if (mode != u"save") {
        raw = rawInserts(prepare(folder, QStringLiteral("raw.kvb")), entries);
        std::printf("raw sqlite: %d rows in %.3f s, %.1f rows/s\n", entries, raw, entries / raw);
    }
    if (save > 0 && raw > 0)
        std::printf("writes: %.2fx raw\n", raw / save);
    return save < 0 ? 1 : 0;
}
