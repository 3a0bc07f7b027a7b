/*
 * Checks that moving or copying a document between registers happens whole or not at all, with
 * number, date, amounts, attachments and links in step. The fixture builds a fresh SQLite file for
 * each test, and a request with every permission granted goes to PrzeniesDoRejestru; a test then
 * changes one thing and reads the tables with plain SQL. Later tests bring in rivals for the same
 * file: a second connection that saves or locks, and worker processes that copy at the same time
 * or are killed halfway. Those process tests close the fixture's own connection before the workers
 * start.
 */
#include "lists/move_register.h"

#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>


namespace kv::lists {
namespace {

// Lies in the one period fillDatabase defines (2026, month 12) and in another year than the
// documents of March 2025, so a new date and a number ending in /2026 can't be mistaken for the
// old ones.
const QDate kToday(2026, 12, 14);

// Registers 1 and 2 (working, numbered "Numer/Rok[4]" through the year) and 3 (not numbering
// automatically) of each kind; an entry "5/2025" of March 2025 in register 1 with three
// attachments; a purchase document with amounts at two rates; today's period defined.
void fillDatabase(db::Database &d)
{
    d.execute("INSERT INTO dboso (Indoso, Nazwisko) VALUES ('AD', 'Admin'), ('XY', 'Inny')");
    d.execute("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')");
    d.execute("INSERT INTO dboko (Rok, Miesiac) VALUES (2026, 12)");
    for (const char *table : {"swrko", "swrup", "swrza"}) {
        const QString t = QString::fromLatin1(table);
        // The key column follows from the table's last three letters: "swrko" gives "Indrko",
        // "swrup" gives "Indrup".
        const QString key = "Ind" + t.right(3);
        for (int id : {1, 2, 3})
            d.execute("INSERT INTO " + t + " (" + key + ", nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES (?, ?, 'O', -1, ?, 'Numer/Rok[4]')",
                      {id, QString("Rejestr %1").arg(id), id == 3 ? 0 : -1});
    }
    // The entry belongs to XY while requests come from AD, so a change of user shows. Its link to
    // 4/2025 names no row here; it is there to tell a copy, which drops it, from a move, which
    // keeps it.
    d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Dotyczy, WymIndrko, WymNumer) "
              "VALUES (1, '5/2025', '2025-03-03', 2025, 3, 1, 'XY', '2025-03-03 10:00:00', 'Umowa', 1, '4/2025')");
    // Points back at 5/2025 through OdpIndrko and OdpNumer. A move must rewrite this pair, or the
    // entry would name a document no longer there.
    d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, OdpIndrko, OdpNumer) "
              "VALUES (1, '6/2025', '2025-03-04', 2025, 3, 1, 'AD', '2025-03-04 10:00:00', 1, '5/2025')");
    for (const char *name : {"skan.jpg", "umowa.pdf", "aneks.pdf"})
        d.execute("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, nazwa, plik) VALUES ('Rejestr 1', 'KVKOR', 1, '5/2025', ?, ?)",
                  {QString::fromUtf8(name), QString(QString("<Dokumenty>\\") + QString::fromUtf8(name))});
    d.execute("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Indoso) VALUES (1, '1/2025', '2025-03-03', 3, 2025, 1, 'AD')");
    d.execute("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Indoso) "
              "VALUES (1, '7/2025', '2025-03-03', 3, 2025, 'FV', 'F/1', '2025-03-01', 'AD')");
    // Two rows hang on one document by register and number, and repeat its date, month and year; a
    // move has to change all of these in both.
    for (const char *vat : {"23", "8"})
        d.execute("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok) VALUES (1, '7/2025', ?, 'FV', '2025-03-03', 3, 2025)", {QString::fromLatin1(vat)});
    d.execute("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, nazwa, plik) VALUES ('Rejestr 1', 'ZADOK', 1, '7/2025', 'f', 'f')");
}

// Members are destroyed in reverse order, so the database goes before the directory that holds its
// file; path is built from dir and must stay declared after it.
class MoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        schema::createDatabase(path);
        d.open(path);
        d.setCatalog(&schema::catalog());
        fillDatabase(d);
    }

    // Builds a request that nothing forbids: the period counts as defined and every register may
    // be edited. A test that expects a refusal therefore changes just the field it is about.
    MoveRequest request(DocumentList list, const QString &number, bool move, qint32 target = 2) const
    {
        MoveRequest r;
        r.list = list;
        r.sourceRegister = 1;
        r.number = number;
        r.targetRegister = target;
        r.move = move;
        r.today = kToday;
        r.userSymbol = "AD";
        r.periodDefined = [](const QDate &) { return true; };
        r.mayEditRegister = [](qint32) { return true; };
        return r;
    }

    // Reads any single whole number, also a maximum or a register's id; a NULL result comes out as
    // 0.
    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }

    test::TempDir dir;
    QString path = dir.file("firma.kvb");
    db::Database d;
};

TEST_F(MoveTest, CopyTakesTheNextNumberTodayAndItsOwnAttachmentRows)
{
    const MoveResult r = PrzeniesDoRejestru(d, request(DocumentList::Correspondence, "5/2025", false));
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    // Register 2 is still empty, so the counter starts at 1, and "Numer/Rok[4]" adds the
    // four-digit year of today, not the source's 2025.
    EXPECT_EQ(r.newNumber, "1/2026");
    db::Recordset copy = d.openRecordset("SELECT Data, Rok, Miesiac, Indoso, wskzam, WymIndrko, WymNumer, Dotyczy FROM kvkor "
                                         "WHERE Indrko = 2 AND Numer = '1/2026'");
    ASSERT_FALSE(copy.eof());
    EXPECT_EQ(copy.field(0).toDate(), kToday);
    EXPECT_EQ(copy.field(1).toInt(), 2026);
    EXPECT_EQ(copy.field(2).toInt(), 12);
    EXPECT_EQ(copy.field(3).toString(), "AD");
    EXPECT_FALSE(copy.field(4).toBool());
    // The source has 1 and 4/2025 in these two fields; the copy starts without that link.
    EXPECT_TRUE(copy.field(5).isNull());
    EXPECT_TRUE(copy.field(6).isNull());
    EXPECT_EQ(copy.field(7).toString(), "Umowa");
    // Three new attachment rows of their own naming the same files; the source keeps its three.
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE tablica = 'KVKOR' AND rejestr = 2 AND Numer = '1/2026'"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE tablica = 'KVKOR' AND rejestr = 1 AND Numer = '5/2025'"), 3);
    // Three source rows and three new ones give six different serials; rows shared or taken over
    // would give fewer.
    EXPECT_EQ(count("SELECT count(DISTINCT serial) FROM dblnk WHERE tablica = 'KVKOR'"), 6);
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE tablica = 'KVKOR' AND rejestr = 2 AND plik = '<Dokumenty>\\umowa.pdf'"), 1);
    // The copy is a row of its own: another identity than its source's.
    EXPECT_EQ(count("SELECT count(DISTINCT Ident) FROM kvkor WHERE Dotyczy = 'Umowa'"), 2);
    // A second copy continues the numbering.
    EXPECT_EQ(PrzeniesDoRejestru(d, request(DocumentList::Correspondence, "5/2025", false)).newNumber, "2/2026");
}

// A moved document is the same document: it keeps its identity, by which an editor that holds it
// finds where it went.
TEST_F(MoveTest, MovedPurchaseDocumentTakesItsAmountsAndAttachments)
{
    // Read before the move, while the document can still be found by its old number.
    const qint64 identity = d.scalar("SELECT Ident FROM zadok WHERE Numer = '7/2025'").toLongLong();
    const MoveResult r = PrzeniesDoRejestru(d, request(DocumentList::Purchase, "7/2025", true));
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM zadok WHERE Indrza = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM zadok WHERE Indrza = 2 AND Numer = '1/2026' AND Data = '2026-12-14' AND Indoso = 'AD' "
                    "AND Ident = ?", {identity}),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM zapoz WHERE Indrza = 2 AND Numer = '1/2026' AND Data = '2026-12-14' AND Miesiac = 12 AND "
                    "Rok = 2026"),
              2);
    EXPECT_EQ(count("SELECT count(*) FROM zapoz WHERE Indrza = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE tablica = 'ZADOK' AND rejestr = 2 AND Numer = '1/2026'"), 1);
}

TEST_F(MoveTest, MovedEntryIsNamedAgainByTheEntriesThatLinkToIt)
{
    MoveRequest req = request(DocumentList::Correspondence, "5/2025", true);
    req.userSymbol = "XY";
    ASSERT_TRUE(PrzeniesDoRejestru(d, req).done);
    // 6/2025 stays in register 1 itself; only its link changes, from 1 and 5/2025 to 2 and 1/2026.
    EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Numer = '6/2025' AND OdpIndrko = 2 AND OdpNumer = '1/2026'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE rejestr = 2 AND Numer = '1/2026'"), 3);
    // The moved entry keeps its own link.
    EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Indrko = 2 AND WymNumer = '4/2025' AND Indoso = 'XY'"), 1);
}

TEST_F(MoveTest, RefusalsAndFailuresLeaveTheDocumentWhereItWas)
{
    // One obstacle each. prepare alters the database or the request just before the move; an empty
    // refusal means that the move is declined without a refusal text, and error tells whether a
    // failure text must come back.
    struct Case {
        const char *name;
        std::function<void(db::Database &, MoveRequest &)> prepare;
        QString refusal;
        bool error;
        bool gone = false;  // told as gone from its number
    };
    const QList<Case> cases = {
        {"closed document", [](db::Database &db, MoveRequest &) { db.execute("UPDATE kvkor SET wskzam = -1 WHERE Numer = '5/2025'"); },
         closedDocumentMessage(), false},
        {"another user's document", [](db::Database &, MoveRequest &r) { r.editOwnOnly = true; }, otherUsersDocumentMessage(), false},
        {"closed month of the target",
         [](db::Database &db, MoveRequest &) {
             // The closed entry is in register 2 and in December 2026, the month the moved
             // document would get from today; the source's own month, March 2025, stays open.
             db.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, wskzam) "
                        "VALUES (2, '9/2026', '2026-12-01', 2026, 12, 1, 'AD', '2026-12-01 10:00:00', -1)");
         },
         QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony."), false},
        {"target gives no number", [](db::Database &, MoveRequest &r) { r.targetRegister = 3; }, noTargetNumberMessage(), false},
        {"view-only source", [](db::Database &, MoveRequest &r) { r.mayEditRegister = [](qint32 id) { return id != 1; }; }, {}, false},
        {"view-only target", [](db::Database &, MoveRequest &r) { r.mayEditRegister = [](qint32 id) { return id != 2; }; }, {}, false},
        {"rights unknown", [](db::Database &, MoveRequest &r) { r.mayEditRegister = nullptr; }, {}, false},
        {"period not defined", [](db::Database &, MoveRequest &r) { r.periodDefined = [](const QDate &) { return false; }; }, {}, false},
        {"attachments fail",
         [](db::Database &db, MoveRequest &) {
             // Makes the move fail partway. RAISE(ABORT) undoes only the statement that hit the
             // trigger, so whatever the move wrote earlier must be taken back by rolling back its
             // transaction.
             db.execute("CREATE TRIGGER nie_wolno BEFORE UPDATE ON dblnk BEGIN SELECT RAISE(ABORT, 'zablokowane'); END");
         },
         {}, true},
        {"no such document", [](db::Database &, MoveRequest &r) { r.number = "99/2025"; }, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file, since triggers and closed entries left by one case
        // would stop the next. The connection is closed before its file is removed.
        d.close();
        QFile::remove(path);
        schema::createDatabase(path);
        d.open(path);
        d.setCatalog(&schema::catalog());
        fillDatabase(d);
        MoveRequest req = request(DocumentList::Correspondence, "5/2025", true);
        c.prepare(d, req);
        const MoveResult r = PrzeniesDoRejestru(d, req);
        EXPECT_FALSE(r.done);
        // Compared for every case, so a refusal with the wrong reason fails too.
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(!r.error.isEmpty(), c.error) << r.error.toStdString();
        EXPECT_EQ(r.stale.contains(QStringLiteral("został usunięty")), c.gone) << r.stale.toStdString();
        // The old date is part of the condition: a document left in place but dated today would
        // not count.
        EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Indrko = 1 AND Numer = '5/2025' AND Data = '2025-03-03'"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE rejestr = 1 AND Numer = '5/2025'"), 3);
        EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE OdpIndrko = 1 AND OdpNumer = '5/2025'"), 1);
        // A transaction left open would keep its locks after the move had returned.
        EXPECT_EQ(d.transactionDepth(), 0);
    }
}

// Another desk saves the document after the command found it (while "Ponów" waited), then holds
// the write lock: nothing is moved, the first told as a save by another user, the second as a
// lock to try again; once free, the document as found again moves.
TEST_F(MoveTest, ADocumentSavedSinceTheCommandFoundItStaysWhereItIs)
{
    // A connection of its own to the same file, standing for the other desk.
    db::Database other;
    other.open(path);
    MoveRequest req = request(DocumentList::Correspondence, "5/2025", true);
    req.identity = d.scalar("SELECT Ident FROM kvkor WHERE Numer = '5/2025'").toLongLong();
    // The version must be taken before the other connection saves; the difference between the two
    // is what the move has to notice.
    req.version = readMoveVersion(d, req);
    other.execute("UPDATE kvkor SET Dotyczy = 'Aneks' WHERE Numer = '5/2025'");
    MoveResult r = PrzeniesDoRejestru(d, req);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.stale.startsWith(QStringLiteral("Dokument nr 5/2025 został zapisany przez innego użytkownika"))) << r.stale.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Indrko = 2"), 0);

    // Takes the saved state as the known one, so that the next attempt can fail only on the lock.
    // The identity still holds, as the row is the same.
    req.version = readMoveVersion(d, req);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without any change to the data.
    other.execute("BEGIN IMMEDIATE");
    // A short wait of 50 ms, so the locked attempt gives up quickly.
    d.setBusyTimeout(50);
    r = PrzeniesDoRejestru(d, req);
    EXPECT_TRUE(r.locked);
    EXPECT_TRUE(r.stale.isEmpty());
    other.execute("ROLLBACK");
    // The rollback changed nothing, so the version read before the lock still fits and the same
    // request goes through.
    EXPECT_TRUE(PrzeniesDoRejestru(d, req).done);
    EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Indrko = 2 AND Dotyczy = 'Aneks'"), 1);
}

TEST_F(MoveTest, RegisterChoicesAreTheOtherRegistersOfTheKindTheUserMayEdit)
{
    // The only register of kind 'W'; the others are 'O'. It must not appear among their choices,
    // and from it there is nowhere to go.
    d.execute("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (4, 'Aaa wysłane', 'W')");
    const auto names = [](const QList<RegisterChoice> &choices) {
        QStringList out;
        for (const RegisterChoice &c : choices)
            out << QString::number(c.id) + " " + c.name;
        return out;
    };
    // An empty rights function leaves all registers in the list, whereas the move itself is
    // declined without one. Register 3 is offered although it gives no automatic number.
    EXPECT_EQ(names(WypelnijMenuRejestrow(d, DocumentList::Correspondence, 1, {})), (QStringList{"2 Rejestr 2", "3 Rejestr 3"}));
    EXPECT_EQ(names(WypelnijMenuRejestrow(d, DocumentList::Correspondence, 1, [](qint32 id) { return id != 3; })),
              QStringList{"2 Rejestr 2"});
    EXPECT_TRUE(WypelnijMenuRejestrow(d, DocumentList::Correspondence, 4, {}).isEmpty());
}

// ---- two processes on one file ----

// The move worker (kv_move_worker) started on the database: "copy" or "pingpong".
QProcess *startChild(const QString &mode, const QString &path)
{
    // The caller owns the process object. start() does not wait, so two children can run side by
    // side, and destroying the object kills a child still running.
    auto *p = new QProcess;
    p->start(QStringLiteral(KV_MOVE_WORKER), {path, mode});
    return p;
}

TEST_F(MoveTest, TwoProcessesCopyingIntoOneRegisterNeverTakeOneNumber)
{
    d.close();
    // Both are started before either is waited for; otherwise they would not compete for numbers.
    std::unique_ptr<QProcess> a(startChild("copy", path)), b(startChild("copy", path));
    for (QProcess *p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    d.open(path);
    EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Indrko = 2"), 40);
    // Forty rows with 40 as the highest number fit a run from 1 to 40; had two copies shared a
    // number, a gapless run would end lower.
    EXPECT_EQ(count("SELECT max(NumerVal) FROM kvkor WHERE Indrko = 2"), 40);
    // Each of the 40 copies brings its three attachment rows.
    EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE rejestr = 2"), 120);
}

TEST_F(MoveTest, AProcessKilledDuringMovesLeavesTheEntryWholeInOneRegister)
{
    d.close();
    // The file is not rebuilt between rounds: each child goes on from where the killed one left
    // the entry. The rounds wait for 1, 8 and 15 moves.
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<QProcess> p(startChild("pingpong", path));
        ASSERT_TRUE(p->waitForStarted());
        // Killed after its first few moves, at a later move each round, whatever the machine's load.
        const int moves = 1 + 7 * round;
        int seen = 0;
        // Ends when enough moves are seen, or when waiting fails because the child ended or two
        // minutes passed without output. One read can bring several lines, so seen may pass the
        // target.
        while (seen < moves && p->waitForReadyRead(120000)) {
            // Only whole lines are taken; a half-written one stays buffered until the rest
            // arrives.
            while (p->canReadLine())
                seen += p->readLine().startsWith("moved") ? 1 : 0;
        }
        ASSERT_GE(seen, moves) << p->readAllStandardError().toStdString();
        p->kill();
        // The process must be gone, and its file locks with it, before the file is opened here.
        p->waitForFinished();
        d.open(path);
        SCOPED_TRACE(round);
        // Looked up by its subject, because register and number depend on the move at which the
        // kill came. Two rows would be a half-done move, none a lost entry.
        EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE Dotyczy = 'Umowa'"), 1);
        const int reg = count("SELECT Indrko FROM kvkor WHERE Dotyczy = 'Umowa'");
        const QString number = d.scalar("SELECT Numer FROM kvkor WHERE Dotyczy = 'Umowa'").toString();
        EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE rejestr = ? AND Numer = ?", {reg, number}), 3);
        // Together with the check before, this leaves no attachment row behind under an earlier
        // number.
        EXPECT_EQ(count("SELECT count(*) FROM dblnk WHERE tablica = 'KVKOR'"), 3);
        // The link from 6/2025 must have followed to the same register and number, as part of the
        // same move.
        EXPECT_EQ(count("SELECT count(*) FROM kvkor WHERE OdpIndrko = ? AND OdpNumer = ?", {reg, number}), 1);
        d.close();
    }
    // The child did move the entry before it was killed.
    d.open(path);
    EXPECT_NE(d.scalar("SELECT Numer FROM kvkor WHERE Dotyczy = 'Umowa'").toString(), QStringLiteral("5/2025"));
}

}  // namespace
}  // namespace kv::lists
