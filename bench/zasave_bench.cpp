// Saving purchase documents: new documents of two rate rows and one link each, saved through the
// editor's save (its checks, the number taken under the write lock, the document, its rate rows
// and its link in one transaction each) against the same rows written by plain inserts through
// the SQLite C API (prepared once, one transaction per document). Each side writes into a file of
// its own, both made and opened alike (same journal and sync), its rows in the same register
// under the same numbers: in one shared file the two registers' rows would meet in the indexes
// and the side whose register sorts second would append at the ends of several indexes, while
// the other split pages in their middle (the side in the first register wrote 16.8 pages a
// document against 16.1 alone).
// The two run interleaved in rounds; the figure is the median of the rounds' ratios.
//   bench_zasave [documents] [folder]      (default 10000, the system's temporary folder)
// With --gone, corrections of documents another user deleted after the editor loaded them, on one
// large register: how long each save holds the write lock (from its BEGIN to the COMMIT or
// ROLLBACK that ends it; every other user's save waits meanwhile), and the whole save, answered
// "Nie" to the question whether to save the document again.
//   QT_QPA_PLATFORM=offscreen bench_zasave --gone [documents] [file]
//       (default 1000000 and a temporary file; a file that exists is used as it stands, less the
//       documents each run deletes)
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "purchase_document.h"
#include "purchase_rows.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/attachments.h"
#include "shell/numbering.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

using namespace kv;

namespace {

void prepare(db::Database &d)
{
    d.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    d.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, Indoso, Datazap) "
                             "VALUES (1, 1, 'ACME', 'Acme', 'AD', '2026-01-01 00:00:00')"));
    d.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew')"));
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
    d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1)"));
    d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2026)"));
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (1, 'Zakupy', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"));
}

// The save of the editor of register 1 ("Zakupy", with rates and payment terms, numbering by
// itself), by the user "AD" at `now`.
registers::ZakSaveContext saveContext(db::Database &d, ui::DialogService &dialogs, const QDateTime &now)
{
    registers::ZakSaveContext ctx;
    ctx.database = &d;
    ctx.dialogs = &dialogs;
    ctx.reg = {1, QStringLiteral("Zakupy"), true, true, false, false, true, false};
    ctx.userSymbol = QStringLiteral("AD");
    ctx.now = now;
    return ctx;
}

// The plain inserts a person would write for the same rows: prepared once, bound, stepped.
class RawInserts {
public:
    explicit RawInserts(sqlite3 *handle) : m_db(handle)
    {
        m_begin = prepare("BEGIN IMMEDIATE");
        m_commit = prepare("COMMIT");
        m_document = prepare("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Dotyczy, Wymwyj, Inddok, Numdok, Datawyst, "
                             "WartNetto, WartVAT, WartBrutto, Indwal, Indkon, Nazkon, Adrkon, Idekon, Indkom, Uwagi, Indoso, Datazap, "
                             "ZatwMer, ZatwZap, Zalacznik, Datasprz, Zaplacono, Datazaplaty, Indfpl, TerPlat) "
                             "VALUES (1, ?, '2026-03-14', 3, 2026, ?, 0, 'FV', ?, '2026-03-14', ?, ?, ?, 'PLN', 1, 'Acme', '', '', "
                             "NULL, '', 'AD', '2026-03-14 10:00:00', '', '', 1, '2026-03-14', 0, NULL, 1, '2026-03-28')");
        m_rate = prepare("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto, Uwagi, "
                         "RejVAT, MiesVAT, RokVAT) VALUES (1, ?, ?, 'FV', '2026-03-14', 3, 2026, ?, ?, ?, NULL, 0, 0, 0)");
        m_link = prepare("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) "
                         "VALUES ('Zakupy', 'ZADOK', 1, ?, 0, ?, ?)");
    }
    ~RawInserts()
    {
        for (sqlite3_stmt *s : {m_begin, m_commit, m_document, m_rate, m_link})
            sqlite3_finalize(s);
    }
    RawInserts(const RawInserts &) = delete;
    RawInserts &operator=(const RawInserts &) = delete;

    void write(int n, const registers::ZakDocument &doc)
    {
        const QByteArray number = QByteArray::number(n + 1) + "/2026";
        const QByteArray numdok = doc.numdok.toUtf8();
        const QByteArray subject = doc.subject.toUtf8();
        run(m_begin);
        sqlite3_bind_text(m_document, 1, number.constData(), int(number.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_document, 2, subject.constData(), int(subject.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_document, 3, numdok.constData(), int(numdok.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_document, 4, doc.net->raw());
        sqlite3_bind_int64(m_document, 5, doc.vat->raw());
        sqlite3_bind_int64(m_document, 6, doc.gross->raw());
        run(m_document);
        for (const registers::ZakRateRow &r : doc.rates) {
            const QByteArray indvat = r.indvat.toUtf8();
            sqlite3_bind_text(m_rate, 1, number.constData(), int(number.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_rate, 2, indvat.constData(), int(indvat.size()), SQLITE_STATIC);
            sqlite3_bind_int64(m_rate, 3, r.net->raw());
            sqlite3_bind_int64(m_rate, 4, r.vat->raw());
            sqlite3_bind_int64(m_rate, 5, r.gross->raw());
            run(m_rate);
        }
        const QByteArray name = doc.attachments.items.first().nazwa.toUtf8();
        const QByteArray file = doc.attachments.items.first().plik.toUtf8();
        sqlite3_bind_text(m_link, 1, number.constData(), int(number.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_link, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_link, 3, file.constData(), int(file.size()), SQLITE_STATIC);
        run(m_link);
        run(m_commit);
    }

private:
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::printf("cannot prepare: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
        return s;
    }
    void run(sqlite3_stmt *s)
    {
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::printf("insert failed: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_begin, *m_commit, *m_document, *m_rate, *m_link;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The write lock a connection holds: from each BEGIN to the COMMIT or ROLLBACK that ends it (the
// engine traces a statement as it starts it), the longest since the last reset.
class LockWatch {
public:
    explicit LockWatch(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &LockWatch::noted, this);
    }
    ~LockWatch() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    LockWatch(const LockWatch &) = delete;
    LockWatch &operator=(const LockWatch &) = delete;

    void reset() { m_longestMs = 0; }
    double longestMs() const { return m_longestMs; }

private:
    static int noted(unsigned, void *watch, void *stmt, void *)
    {
        auto *self = static_cast<LockWatch *>(watch);
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        if (std::strncmp(sql, "BEGIN", 5) == 0) {
            self->m_held.start();
        } else if ((std::strcmp(sql, "COMMIT") == 0 || std::strcmp(sql, "ROLLBACK") == 0) && self->m_held.isValid()) {
            self->m_longestMs = std::max(self->m_longestMs, double(self->m_held.nsecsElapsed()) / 1e6);
            self->m_held.invalidate();
        }
        return 0;
    }

    sqlite3 *m_handle;
    QElapsedTimer m_held;
    double m_longestMs = 0;
};

// Corrections of documents deleted by another user since they were loaded, in the middle of one
// register of `rows` documents (purchase_rows.h) kept in `path`.
int goneCorrections(int rows, const QString &path)
{
    if (!QFileInfo::exists(path)) {
        schema::createDatabase(path);
        db::Database made;
        made.open(path);
        bench::insertLargeRegister(made, rows);
    }
    db::Database d, other;
    d.open(path);
    d.setCatalog(&schema::catalog());
    other.open(path);
    const int documents = d.scalar(QStringLiteral("SELECT COUNT(*) FROM zadok")).toInt();
    const qint64 middle = d.scalar(QStringLiteral("SELECT MAX(rowid) FROM zadok")).toLongLong() / 2;
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);

    ui::ScriptedDialogs dialogs;
    const registers::ZakSaveContext ctx = saveContext(d, dialogs, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    LockWatch watch(d.handle());
    const int corrections = 7;
    std::vector<double> lockMs, saveMs;
    for (int i = 0; i < corrections; ++i) {
        const QString number = d.scalar(QStringLiteral("SELECT Numer FROM zadok WHERE rowid >= ? ORDER BY rowid LIMIT 1"),
                                        {middle + 97 * i})
                                   .toString();
        std::optional<registers::ZakDocument> doc = registers::readDocument(d, 1, number, rates);
        if (!doc) {
            std::printf("no document %s\n", qPrintable(number));
            return 1;
        }
        doc->subject += QStringLiteral(" (poprawka)");
        other.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = ?"), {number});

        dialogs.clear();
        dialogs.queue(ui::Button::No);
        watch.reset();
        QElapsedTimer timer;
        timer.start();
        const registers::ZakSaveResult result = registers::ZapiszDokument(*doc, ctx);
        saveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        lockMs.push_back(watch.longestMs());
        if (result.saved || dialogs.messages().size() != 1 || !dialogs.messages().first().contains(QStringLiteral("usunięty"))) {
            std::printf("the save of %s said: %s\n", qPrintable(number), qPrintable(dialogs.messages().join(u" | ")));
            return 1;
        }
    }
    std::printf("correction of a purchase document deleted since it was loaded: %d documents in the register, %d corrections\n",
                documents, corrections);
    std::printf("  the write lock held   median %8.1f ms (longest %.1f ms)\n", median(lockMs),
                *std::max_element(lockMs.begin(), lockMs.end()));
    std::printf("  the whole save        median %8.1f ms\n", median(saveMs));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--gone") == 0) {
        // The editor's read of a document shows the hourglass.
        QGuiApplication app(argc, argv);
        const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
        if (argc > 3)
            return goneCorrections(rows, QString::fromLocal8Bit(argv[3]));
        QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/kvzagone-XXXXXX"));
        return goneCorrections(rows, temp.filePath(QStringLiteral("zakupy.kvb")));
    }
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvzasave-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvzasave-XXXXXX"));
    db::Database d, plain;
    for (auto [database, name] : {std::pair{&d, "zakupy.kvb"}, std::pair{&plain, "wzorzec.kvb"}}) {
        const QString path = temp.filePath(QString::fromLatin1(name));
        schema::createDatabase(path);
        database->open(path);
        database->setCatalog(&schema::catalog());
        prepare(*database);
    }
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);

    ui::ScriptedDialogs dialogs;
    registers::ZakSaveContext ctx = saveContext(d, dialogs, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    shell::NumberingMemo numbering;  // kept by the editor between its saves
    shell::OpenMonthMemo openMonth;
    ctx.numbering = &numbering;
    ctx.openMonth = &openMonth;
    RawInserts raw(plain.handle());

    // Rounds of documents, the save and the plain inserts taking turns to go first.
    const int round = std::max(1, std::min(200, count / 20));
    std::vector<double> saveUs, rawUs, ratios;
    double saveTotal = 0, rawTotal = 0;
    for (int start = 0, r = 0; start < count; start += round, ++r) {
        const int end = std::min(count, start + round);
        std::vector<registers::ZakDocument> docs;
        for (int n = start; n < end; ++n)
            docs.push_back(bench::purchaseDocument(n, rates));
        double s = 0, p = 0;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer timer;
            timer.start();
            if ((turn == 0) == (r % 2 == 0)) {
                for (int n = start; n < end; ++n) {
                    registers::ZakDocument doc = docs[size_t(n - start)];
                    if (!registers::ZapiszDokument(doc, ctx).saved) {
                        std::printf("save %d refused: %s\n", n, qPrintable(dialogs.messages().join(u" | ")));
                        return 1;
                    }
                }
                s = double(timer.nsecsElapsed()) / 1e3 / (end - start);
            } else {
                for (int n = start; n < end; ++n)
                    raw.write(n, docs[size_t(n - start)]);
                p = double(timer.nsecsElapsed()) / 1e3 / (end - start);
            }
        }
        saveUs.push_back(s);
        rawUs.push_back(p);
        ratios.push_back(p / s);
        saveTotal += s * (end - start);
        rawTotal += p * (end - start);
    }
    std::printf("purchase document save: %d documents of two rate rows and one link, rounds of %d, interleaved\n", count, round);
    std::printf("  through the save      median %8.1f µs a document (%8.0f documents/s overall)\n", median(saveUs),
                count / (saveTotal / 1e6));
    std::printf("  plain C API inserts   median %8.1f µs a document (%8.0f documents/s overall)\n", median(rawUs),
                count / (rawTotal / 1e6));
    std::printf("  speed against plain inserts: median of rounds %.3f (goal >= 0.95)\n", median(ratios));
    return 0;
}
