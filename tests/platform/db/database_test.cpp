#include "db_fixture.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <csignal>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::db;
using kv::test::DbTest;
using kv::test::errorOf;

TEST_F(DbTest, RolledBackTransactionLeavesNothingAndReadsSeeOwnRows)
{
    {
        Transaction t(db);
        addPerson(QStringLiteral("Nowak"));
        // Inside the transaction its own row is visible.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 1);
        {
            Transaction inner(db);
            addPerson(QStringLiteral("Kowal"));
        }  // inner rolls back alone
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 1);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 0);
    EXPECT_EQ(db.transactionDepth(), 0);

    db.beginTrans();
    addPerson(QStringLiteral("Zięba"));
    db.commitTrans();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nazwa FROM osoby")).toString(), QStringLiteral("Zięba"));
}

// A statement that makes the engine drop the whole transaction takes every level with it:
// what the caller writes afterwards must not be stored on its own.
TEST_F(DbTest, TransactionEndedByTheEngineStoresNothingAfterwards)
{
    db.execute(QStringLiteral("CREATE TRIGGER osoby_stop BEFORE INSERT ON osoby WHEN NEW.Nazwa = 'Stop' "
                              "BEGIN SELECT RAISE(ROLLBACK, 'stop'); END"));
    {
        Transaction outer(db);
        addPerson(QStringLiteral("Przed"));
        {
            Transaction inner(db);
            EXPECT_EQ(errorOf([&] { addPerson(QStringLiteral("Stop")); }), ErrorCode::ValidationRule);
        }
        EXPECT_EQ(db.transactionDepth(), 1);
        EXPECT_EQ(errorOf([&] { addPerson(QStringLiteral("Po")); }), ErrorCode::Other);
        EXPECT_EQ(errorOf([&] { Transaction again(db); }), ErrorCode::Other);
        EXPECT_EQ(errorOf([&] { outer.commit(); }), ErrorCode::Other);
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 0);
    // The connection works as before once every level has ended.
    Transaction next(db);
    addPerson(QStringLiteral("Nowy"));
    next.commit();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 1);
}

// A process that dies inside a transaction leaves all of a committed one and none of an open one.
TEST_F(DbTest, KilledProcessLeavesAllOrNothing)
{
    db.close();
    for (const bool commitFirst : {true, false}) {
        SCOPED_TRACE(commitFirst);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Database other;
            other.open(path);
            other.beginTrans();
            for (int i = 0; i < 500; ++i)
                other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QStringLiteral("%1-%2").arg(int(commitFirst)).arg(i)});
            if (commitFirst)
                other.commitTrans();
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        Database reopened;
        reopened.open(path);
        EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT count(*) FROM osoby WHERE Nazwa LIKE ?"), {QStringLiteral("%1-%").arg(int(commitFirst))}).toInt(),
                  commitFirst ? 500 : 0);
        EXPECT_TRUE(checkDatabase(path).isEmpty());
    }
}

TEST_F(DbTest, CounterIsNotReusedAfterNewestRowIsDeleted)
{
    addPerson(QStringLiteral("A"));
    const qint64 second = addPerson(QStringLiteral("B"));
    EXPECT_EQ(db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos = ?"), {second}), 1);
    EXPECT_GT(addPerson(QStringLiteral("C")), second);
}

TEST_F(DbTest, ConstraintsComeOutAsDistinctCodes)
{
    addPerson(QStringLiteral("Acme"));
    struct Case {
        const char *what;
        QString sql;
        Params params;
        ErrorCode code;
    };
    const QList<Case> cases = {
        {"same name in another case", QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QStringLiteral("ACME")}, ErrorCode::Duplicate},
        {"text longer than the column", QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QStringLiteral("Przedsiębiorstwo")}, ErrorCode::TooLong},
        {"required field Null", QStringLiteral("INSERT INTO osoby (Miasto) VALUES (?)"), {QStringLiteral("Łódź")}, ErrorCode::Required},
        {"empty text where none is allowed", QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QString(QLatin1String(""))}, ErrorCode::ZeroLength},
        {"validation rule", QStringLiteral("INSERT INTO osoby (Nazwa, Wiek) VALUES (?, ?)"), {QStringLiteral("X"), -1}, ErrorCode::ValidationRule},
        {"missing referenced row", QStringLiteral("INSERT INTO notki (Indos, Numer) VALUES (?, ?)"), {999, QStringLiteral("1")}, ErrorCode::ForeignKey},
        {"unknown table", QStringLiteral("SELECT * FROM brak"), {}, ErrorCode::NoSuchTable},
        {"unknown column", QStringLiteral("SELECT Brak FROM osoby"), {}, ErrorCode::NoSuchField},
        {"unknown column written", QStringLiteral("INSERT INTO osoby (Nazwa, Brak) VALUES ('Z', 1)"), {}, ErrorCode::NoSuchField},
        {"syntax", QStringLiteral("SELEKT 1"), {}, ErrorCode::Syntax},
        {"cut-off statement", QStringLiteral("SELECT * FROM osoby WHERE (Nazwa = 'Z'"), {}, ErrorCode::Syntax},
        {"unknown function, none of the three", QStringLiteral("SELECT brak_funkcji(1)"), {}, ErrorCode::Other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { db.execute(c.sql, c.params); }), c.code);
    }
    try {
        db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Wiek) VALUES ('Y', -5)"));
        ADD_FAILURE() << "a negative age was stored";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wiek nie może być ujemny."));
        EXPECT_EQ(e.number(), 3317);
    }
    // A refused text names its own column's limit, also when another table has a column of
    // the same name.
    try {
        db.execute(QStringLiteral("INSERT INTO notki (Indos, Numer) VALUES (1, ?)"), {QString(21, u'9')});
        ADD_FAILURE() << "a too long number was stored";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::TooLong);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Numer (najwyżej 20 znaków)"))) << e.message().toStdString();
    }
    // A row still referenced cannot be deleted.
    const qint64 id = addPerson(QStringLiteral("Ref"));
    db.execute(QStringLiteral("INSERT INTO notki (Indos, Numer) VALUES (?, '1')"), {id});
    EXPECT_EQ(errorOf([&] { db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos = ?"), {id}); }), ErrorCode::ForeignKey);
}

TEST_F(DbTest, BoundValueIsStoredAndFoundAsText)
{
    const QString evil = QStringLiteral("O'Brien'; DROP TABLE osoby; --");
    db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Miasto) VALUES ('x', ?)"), {evil});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Miasto FROM osoby WHERE Miasto = ?"), {evil}).toString(), evil);
    EXPECT_TRUE(db.tableExists(QStringLiteral("osoby")));
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE osoby SET Miasto = ? WHERE Miasto = ?"), {QStringLiteral("Gdańsk"), evil}), 1);
}

// A statement is found by its text, wherever the text lies: texts made one after another (each
// gone before the next is made), alike in length and in most characters, a text run again after
// the kept statements were all let go, and a text changed in place after a run.
TEST_F(DbTest, StatementsAreFoundByTheirText)
{
    const QString first = QStringLiteral("SELECT 'pierwsze'");
    EXPECT_EQ(db.scalar(first).toString(), QStringLiteral("pierwsze"));
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1").arg(i)).toInt(), i);
    EXPECT_EQ(db.scalar(first).toString(), QStringLiteral("pierwsze"));
    // Texts of one length alike in most of their characters.
    for (const int n : {101, 111, 101, 191})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ") + QString::number(n)).toInt(), n);

    // The statement was made from another copy of the same text.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    QString changed = QStringLiteral("SELECT ") + QString::number(1);
    EXPECT_EQ(db.scalar(changed).toInt(), 1);
    changed[7] = u'2';
    EXPECT_EQ(db.scalar(changed).toInt(), 2);
}

// Rows read one by one keep coming while each of them runs statements enough to overflow the
// kept statements.
TEST_F(DbTest, RowsKeepComingWhileManyOtherStatementsRun)
{
    for (const char *name : {"Ala", "Ola", "Ela"})
        addPerson(QString::fromLatin1(name));
    QStringList names;
    int n = 0;
    db.forEachRow(QStringLiteral("SELECT Nazwa FROM osoby ORDER BY Indos"), {}, [&](const QList<QVariant> &row) {
        names << row.at(0).toString();
        for (int i = 0; i < 100; ++i, ++n)
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1").arg(n)).toInt(), n);
        return true;
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ala"), QStringLiteral("Ola"), QStringLiteral("Ela")}));
}

TEST_F(DbTest, OpenTellsMissingLockedForeignAndPasswordApart)
{
    db.setPassword(QString(), QStringLiteral("zażółć"));
    db.close();

    Database other;
    EXPECT_EQ(errorOf([&] { other.open(dir.file(QStringLiteral("brak.kvb"))); }), ErrorCode::FileNotFound);
    EXPECT_EQ(errorOf([&] { other.open(path, {QStringLiteral("zazolc")}); }), ErrorCode::WrongPassword);
    EXPECT_FALSE(other.isOpen());
    other.open(path, {QStringLiteral("zażółć")});
    EXPECT_TRUE(other.isOpen());
    other.close();

    Database holder;
    holder.open(path, {QStringLiteral("zażółć"), false, true});
    EXPECT_EQ(errorOf([&] { other.open(path, {QStringLiteral("zażółć")}); }), ErrorCode::FileLocked);
    holder.close();
    other.open(path, {QStringLiteral("zażółć")});
    other.close();

    const QString text = dir.file(QStringLiteral("notatka.kvb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    EXPECT_EQ(errorOf([&] { other.open(text); }), ErrorCode::NotADatabase);
    EXPECT_EQ(QFile(text).size(), 8192);
}

TEST_F(DbTest, AdvisoryLockLetsWorkersShareAndKeepsARewriteAlone)
{
    // `db` is open: a second worker shares the lock, a rewrite of the whole file may not start.
    Database worker;
    worker.open(path);
    EXPECT_TRUE(QFile::exists(lockFilePath(path)));
    DatabaseLock rewrite;
    EXPECT_FALSE(rewrite.tryAcquire(path, LockMode::Exclusive));
    Database alone;
    EXPECT_EQ(errorOf([&] { alone.open(path, {QString(), false, true}); }), ErrorCode::FileLocked);

    // Closing releases it; a rewrite holding it keeps every worker out until it is done.
    db.close();
    worker.close();
    ASSERT_TRUE(rewrite.tryAcquire(path, LockMode::Exclusive));
    EXPECT_EQ(errorOf([&] { worker.open(path); }), ErrorCode::FileLocked);
    EXPECT_FALSE(worker.isOpen());
    rewrite.release();
    worker.open(path);
    EXPECT_TRUE(worker.isOpen());
}

TEST_F(DbTest, WriteLockOfAnotherUserIsTableLocked)
{
    Database other;
    other.open(path);
    other.setBusyTimeout(50);
    db.beginTrans();  // takes the write lock at once
    addPerson(QStringLiteral("Pierwszy"));
    EXPECT_EQ(errorOf([&] { other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES ('Drugi')")); }), ErrorCode::TableLocked);
    EXPECT_EQ(errorOf([&] { other.beginTrans(); }), ErrorCode::TableLocked);
    EXPECT_EQ(other.transactionDepth(), 0);
    // Readers still see the last committed state.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 0);
    db.commitTrans();
    other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES ('Drugi')"));
}

// Another desk saving back to back holds the file for a tenth of a second at a time (its commit
// keeps readers out) and gives it back for two milliseconds before its next save. A read of this
// desk (a report's step, a list read again) and a save wait their turn in one of those moments and
// go on, where a wait that looked again only every tenth of a second mostly found the next save's
// lock and failed after its time.
TEST_F(DbTest, AReadAndASaveGetTheirTurnBetweenAnotherDesksSavesBackToBack)
{
    db.setBusyTimeout(2000);
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread desk([this, &stop, &saves] {
        Database other;
        other.open(path);
        while (!stop) {
            other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QStringLiteral("Inny %1").arg(saves)});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            other.execute(QStringLiteral("COMMIT"));
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (saves == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Each a moment after the desk took the file again.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    for (int i = 0; i < 4; ++i) {
        pause();
        EXPECT_NO_THROW(db.scalar(QStringLiteral("SELECT count(*) FROM osoby"))) << i;
        pause();
        EXPECT_NO_THROW({
            Transaction t(db);
            addPerson(QStringLiteral("Mój %1").arg(i));
            t.commit();
        }) << i;
    }
    stop = true;
    desk.join();
}

// A read transaction's statements see one state of the file: another user's commit waits until it
// ends, then goes through. Inside a write transaction it leaves that transaction as it was.
TEST_F(DbTest, ReadTransactionSeesOneStateAndHoldsOtherCommitsUntilItEnds)
{
    Database other;
    other.open(path);
    other.setBusyTimeout(0);
    const auto count = [this] { return db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(); };
    const auto add = [&other](const QString &name) {
        Transaction t(other);
        other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {name});
        t.commit();
    };
    {
        ReadTransaction read(db);
        add(QStringLiteral("Przed"));  // before its first statement: seen
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(errorOf([&] { add(QStringLiteral("W trakcie")); }), ErrorCode::TableLocked);
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(db.transactionDepth(), 0);
    }
    add(QStringLiteral("Po"));
    EXPECT_EQ(count(), 2);

    Transaction write(db);
    addPerson(QStringLiteral("Własny"));
    { ReadTransaction inside(db); }
    EXPECT_EQ(db.transactionDepth(), 1);
    write.commit();
    EXPECT_EQ(count(), 3);
}

TEST_F(DbTest, PasswordCanBeChangedAndRemoved)
{
    EXPECT_FALSE(db.hasPassword());
    db.setPassword(QString(), QStringLiteral("abc"));
    EXPECT_TRUE(db.hasPassword());
    EXPECT_EQ(errorOf([&] { db.setPassword(QStringLiteral("zle"), QStringLiteral("x")); }), ErrorCode::WrongPassword);
    db.setPassword(QStringLiteral("abc"), QString());
    db.close();
    Database other;
    other.open(path, {QStringLiteral("cokolwiek")});  // without a password any text opens it
    EXPECT_TRUE(other.isOpen());
}

TEST_F(DbTest, ReadOnlyDatabaseRefusesWrites)
{
    addPerson(QStringLiteral("Stary"));
    db.close();
    Database ro;
    ro.open(path, {QString(), true});
    ro.setCatalog(&catalog);
    EXPECT_TRUE(ro.isReadOnly());
    EXPECT_EQ(ro.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 1);
    EXPECT_EQ(errorOf([&] { ro.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES ('x')")); }), ErrorCode::ReadOnly);
    Recordset rs = ro.openTable(QStringLiteral("osoby"));
    rs.edit();
    rs.setValue(QStringLiteral("Miasto"), QStringLiteral("Kraków"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), ErrorCode::ReadOnly);
}

TEST_F(DbTest, CopyCompactAndCheckKeepTheData)
{
    for (int i = 0; i < 50; ++i)
        addPerson(QStringLiteral("P%1").arg(i));
    db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos > 10"));
    db.close();
    const QString copy = dir.file(QStringLiteral("kopia.kvb"));
    const QString compact = dir.file(QStringLiteral("po defrag.kvb"));
    copyDatabase(path, copy);
    compactDatabase(path, compact);
    EXPECT_FALSE(QFile::exists(lockFilePath(copy)));
    for (const QString &file : {copy, compact}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(checkDatabase(file).isEmpty());
        Database d;
        d.open(file);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 10);
    }
    EXPECT_EQ(errorOf([&] { copyDatabase(path, copy); }), ErrorCode::Other);  // never overwrites

    // A damaged file is reported, not opened as sound.
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    f.seek(4096);
    f.write(QByteArray(size - 4096, '\x7f'));
    f.close();
    bool reported = false;
    try {
        reported = !checkDatabase(copy).isEmpty();
    } catch (const Error &e) {
        reported = e.code() == ErrorCode::Corrupt || e.code() == ErrorCode::NotADatabase;
    }
    EXPECT_TRUE(reported);
    // A compacting that fails on the damage leaves no half-written copy behind.
    const QString fromDamaged = dir.file(QStringLiteral("z uszkodzonej.kvb"));
    EXPECT_THROW(compactDatabase(copy, fromDamaged), Error);
    EXPECT_FALSE(QFile::exists(fromDamaged));
}

// The stored hash is read from the file: a form this program never writes, or an iteration
// count that would make every open take minutes, marks the file as damaged.
TEST_F(DbTest, StoredPasswordHashOutsideItsFormRefusesTheFile)
{
    db.setPassword(QString(), QStringLiteral("tajne"));
    const QString good = db.scalar(QStringLiteral("SELECT haslo FROM dbhas")).toString();
    const QStringList parts = good.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    const auto with = [&](int index, const char *text) {
        QStringList changed = parts;
        changed[index] = QString::fromLatin1(text);
        return changed.join(u'$');
    };
    struct Case {
        const char *name;
        QString stored;
        std::optional<ErrorCode> error;
    };
    const Case cases[] = {
        {"as written", good, std::nullopt},
        {"twenty million rounds", with(1, "20000000"), ErrorCode::Corrupt},
        {"no rounds", with(1, "0"), ErrorCode::Corrupt},
        {"negative rounds", with(1, "-5"), ErrorCode::Corrupt},
        {"rounds not a number", with(1, "x"), ErrorCode::Corrupt},
        {"short hash", with(3, "AAAA"), ErrorCode::Corrupt},
        {"salt not base64", with(2, "!!!!"), ErrorCode::Corrupt},
        {"another scheme", QStringLiteral("md5$abc"), ErrorCode::Corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(QStringLiteral("UPDATE dbhas SET haslo = ?"), {c.stored});  // `db` stays open past its check
        Database other;
        if (c.error)
            EXPECT_EQ(errorOf([&] { other.open(path, {QStringLiteral("tajne")}); }), *c.error);
        else
            EXPECT_NO_THROW(other.open(path, {QStringLiteral("tajne")}));
    }
}

// Names are files of this system as given: never read as a URI of the engine.
TEST_F(DbTest, RelativeNameThatLooksLikeAUriIsAFile)
{
    addPerson(QStringLiteral("Nowak"));
    db.close();
    struct WorkingFolder {
        QString previous = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(previous); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString name = QStringLiteral("file:x.kvb?mode=memory");
    {
        Database created;
        created.create(name);
        created.execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
        created.execute(QStringLiteral("INSERT INTO t VALUES ('zapisane')"));
    }
    compactDatabase(path, QStringLiteral("file:kopia.kvb?mode=memory"));
    Database reopened;
    reopened.open(name);
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT a FROM t")).toString(), QStringLiteral("zapisane"));
    reopened.close();
    Database copy;
    copy.open(dir.file(QStringLiteral("file:kopia.kvb?mode=memory")));
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 1);
    EXPECT_TRUE(QFileInfo(dir.file(name)).size() > 0);
}

TEST_F(DbTest, TableNameWithAFinalLineBreakIsRefused)
{
    EXPECT_EQ(errorOf([&] { db.openTable(QStringLiteral("osoby\n")); }), ErrorCode::NoSuchTable);
    EXPECT_NO_THROW(db.openTable(QStringLiteral("osoby")));
}

// Every database keeps the rollback journal. A file left in the write-ahead log stays as it is
// beside another program that has it open, both working, and is brought back by the next program
// that has it alone; a read-only opening changes nothing.
TEST_F(DbTest, EveryDatabaseKeepsTheRollbackJournal)
{
    EXPECT_EQ(db.journalMode(), QStringLiteral("delete"));
    db.executeScript(QStringLiteral("PRAGMA journal_mode = WAL"));
    addPerson(QStringLiteral("Pierwszy"));  // working in the log from now on

    Database other;
    other.open(path);
    EXPECT_EQ(other.journalMode(), QStringLiteral("wal"));
    other.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES ('Drugi')"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 2);
    // Its lock is still shared: a rewrite stays out, another worker comes in.
    DatabaseLock rewrite;
    EXPECT_FALSE(rewrite.tryAcquire(path, LockMode::Exclusive));
    Database third;
    third.open(path);
    other.close();
    third.close();
    db.close();

    Database reader;
    reader.open(path, {QString(), true});
    EXPECT_EQ(reader.journalMode(), QStringLiteral("wal"));
    reader.close();
    db.open(path);
    EXPECT_EQ(db.journalMode(), QStringLiteral("delete"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 2);
}

// Two programs open a file left in the write-ahead log at the same moment, thirty times over:
// whichever brings it back to the rollback journal, neither is refused.
TEST_F(DbTest, TwoProgramsOpeningAtOnceAreNeverRefused)
{
    db.close();
    QStringList refusals;
    for (int pair = 0; pair < 30; ++pair) {
        {
            Database wal;
            wal.open(path);
            wal.executeScript(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 1)
                    _exit(3);
                try {
                    Database opener;
                    opener.open(path);
                    _exit(0);
                } catch (const Error &e) {
                    _exit(e.code() == ErrorCode::FileLocked ? 1 : 2);
                }
            }
        }
        close(go[0]);
        // Both wait on the pipe: they go at once.
        EXPECT_EQ(write(go[1], "gg", 2), 2);
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                refusals << QStringLiteral("pair %1: %2").arg(pair).arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
    }
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u", ").toStdString();
}

// Another program tries to commit after every step of a copy, without waiting for any lock: the
// first commit finds no lock held between two steps. Each commit starts the copy again, and the
// copy then keeps its read lock over a few steps at a time, so that it ends although a commit
// is tried at every step, holding the database whole as it was at one moment.
TEST_F(DbTest, CopyEndsWhileAnotherProcessCommitsAfterEveryStep)
{
    {
        Transaction t(db);
        for (int i = 0; i < 120; ++i)
            db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Logo) VALUES (?, zeroblob(100000))"), {QStringLiteral("P%1").arg(i)});
        t.commit();
    }
    int ask[2];
    int told[2];
    ASSERT_EQ(pipe(ask), 0);
    ASSERT_EQ(pipe(told), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tries one commit for each request, until the pipe closes: "k" when it went in, "b"
        // when a lock was held.
        close(ask[1]);
        close(told[0]);
        Database writer;
        writer.open(path);
        writer.setBusyTimeout(0);
        char c;
        for (int n = 0; read(ask[0], &c, 1) == 1; ++n) {
            char answer = 'k';
            try {
                writer.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES (?)"), {QStringLiteral("W%1").arg(n)});
            } catch (const Error &e) {
                answer = e.code() == ErrorCode::TableLocked ? 'b' : 'e';
            }
            if (write(told[1], &answer, 1) != 1)
                break;
        }
        _exit(0);
    }
    close(ask[0]);
    close(told[1]);
    QString answers;
    QList<qint64> steps;
    const QString copy = dir.file(QStringLiteral("kopia.kvb"));
    copyDatabase(db, copy, [&](qint64 done, qint64 total) {
        steps << done;
        EXPECT_LE(done, total);
        char c;
        if (write(ask[1], "c", 1) == 1 && read(told[0], &c, 1) == 1)
            answers += QLatin1Char(c);
    });
    close(ask[1]);
    waitpid(child, nullptr, 0);
    close(told[0]);
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_EQ(answers.front(), u'k');  // no lock between the first steps
    EXPECT_FALSE(answers.contains(u'e')) << answers.toStdString();
    // Started again: a step that got no further than the one before.
    EXPECT_NE(std::adjacent_find(steps.begin(), steps.end(), std::greater_equal<>()), steps.end());
    const int commits = int(answers.count(u'k'));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt(), 120 + commits);
    EXPECT_TRUE(checkDatabase(copy).isEmpty());
    Database d;
    d.open(copy);
    // The database as it was after one of the commits: the last before the copy's last start.
    const int copied = d.scalar(QStringLiteral("SELECT count(*) FROM osoby")).toInt();
    EXPECT_GT(copied, 120);
    EXPECT_LE(copied, 120 + commits);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM osoby WHERE Nazwa LIKE 'P%'")).toInt(), 120);
    EXPECT_EQ(db.transactionDepth(), 0);
    addPerson(QStringLiteral("Po kopii"));
}
