/*
 * Checks how the session's database is opened and closed and how named parameters are read from
 * and saved to its dbpar table, together with the program check, the list of databases and the
 * replica commands. A test connects through BaseConnect, which sets the state in session.base and
 * opens the connection returned by BaseDatabase(); the parameter functions then work on that
 * connection. What was really stored is read back over a separate connection, and failures are
 * looked up in the recorded error reports. Connecting has to come first, since the other calls use
 * the database that is open at that moment.
 */
#include "core/base_db.h"
#include "schema/structure.h"

#include "core_fixture.h"

using namespace kv::core;
namespace db = kv::db;

namespace {

// Each test gets a new file with the full schema, but no connection: the tests choose password and
// read-only mode themselves.
class BaseTest : public kv::test::CoreTest {
protected:
    BaseTest()
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        kv::schema::createDatabase(path);
    }

    // The dbpar rows as "name=value", Null as "name=<null>".
    QStringList parameters()
    {
        // A connection of its own sees only what has been committed to the file, not what
        // BaseDatabase() might still hold in an open transaction.
        db::Database probe;
        probe.open(path, {QString(), true});
        QStringList rows;
        db::Recordset rs = probe.openRecordset(QStringLiteral("SELECT Indpar, wartosc FROM dbpar ORDER BY Indpar"));
        // Null is tested before the text is taken, because toString() would turn it into an empty
        // string that looks like a stored empty value.
        for (; !rs.eof(); rs.moveNext())
            rows << rs[QStringLiteral("Indpar")].toString() + QLatin1Char('=')
                    + (rs.isNull(QStringLiteral("wartosc")) ? QStringLiteral("<null>") : rs[QStringLiteral("wartosc")].toString());
        return rows;
    }

    // Works over a local connection that ends with the method, so it has to run before BaseConnect
    // opens the same file.
    void setPassword(const QString &password)
    {
        db::Database d;
        d.open(path);
        d.setPassword(QString(), password);
    }

    QString path;
};

TEST_F(BaseTest, ConnectOpensTheFileAndKeepsItsState)
{
    // Asserted, as the checks that follow make no sense without an open database.
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    EXPECT_TRUE(session.base.connected);
    EXPECT_TRUE(BaseDatabase().isOpen());
    EXPECT_FALSE(session.base.openReadOnly);
    EXPECT_TRUE(errors.reports.isEmpty());

    // Another database replaces the open one.
    const QString other = dir.file(QStringLiteral("druga.kvb"));
    kv::schema::createDatabase(other);
    // The last argument asks for read-only access and is kept in openReadOnly.
    ASSERT_TRUE(BaseConnect(session.base, other, QString(), true));
    EXPECT_EQ(BaseDatabase().path(), other);
    EXPECT_TRUE(session.base.openReadOnly);

    BaseDisconnect(session.base);
    EXPECT_FALSE(session.base.connected);
    EXPECT_FALSE(BaseDatabase().isOpen());
    // Disconnecting when nothing is open changes nothing and reports nothing.
    BaseDisconnect(session.base);
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(BaseTest, WrongPasswordLeavesTheProgramWithoutADatabase)
{
    setPassword(QStringLiteral("tajne"));
    // A successful read-only open first, so there is a password and a flag that the failed attempt
    // could overwrite.
    ASSERT_TRUE(BaseConnect(session.base, path, QStringLiteral("tajne"), true));

    // The failed attempt also costs the earlier connection: the old database does not stay open
    // behind the user's back.
    EXPECT_FALSE(BaseConnect(session.base, path, QStringLiteral("zle")));
    EXPECT_FALSE(session.base.connected);
    EXPECT_FALSE(BaseDatabase().isOpen());
    ASSERT_EQ(errors.reports.size(), 1);
    EXPECT_EQ(errors.reports[0].procedure, QStringLiteral("BaseConnect"));
    // The number tells the causes apart: 3031 for the wrong password, 3024 for the missing file
    // further down.
    EXPECT_EQ(errors.reports[0].number, 3031);
    EXPECT_EQ(errors.reports[0].source, QStringLiteral("DAO"));
    // The password that was typed must not turn up in the report.
    EXPECT_FALSE(errors.reports[0].description.contains(QStringLiteral("zle")));
    // The password and the read-only flag of the last open stay.
    EXPECT_EQ(session.base.password, QStringLiteral("tajne"));
    EXPECT_TRUE(session.base.openReadOnly);

    EXPECT_FALSE(BaseConnect(session.base, dir.file(QStringLiteral("brak.kvb")), QString()));
    EXPECT_EQ(errors.reports.last().number, 3024);
}

TEST_F(BaseTest, ParameterReadStoresAMissingRowOnceAndCutsLongNames)
{
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    // The missing row is stored with the default, X=0. The next read asks for "x" with the default
    // "1" and still gets "0", so names are compared without regard to case and the first default
    // stays.
    EXPECT_EQ(BaseParRead(QStringLiteral("X"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_TRUE(parameters().contains(QStringLiteral("X=0")));
    EXPECT_EQ(BaseParRead(QStringLiteral("x"), QStringLiteral("1")), QStringLiteral("0"));

    // A name keeps its first 50 characters. Reading cuts it in the same way as storing, so the
    // second read finds the row with "a"; searching for all 60 characters would miss it and give
    // "b".
    const QString longName = QStringLiteral("P").repeated(60);
    EXPECT_EQ(BaseParRead(longName, QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_TRUE(parameters().contains(QStringLiteral("P").repeated(50) + QStringLiteral("=a")));
    EXPECT_EQ(BaseParRead(longName, QStringLiteral("b")), QStringLiteral("a"));

    // The apostrophe has to reach the table as part of the name and not end a string in the SQL
    // text.
    const QString quoted = QStringLiteral("O'Brien");
    EXPECT_TRUE(BaseParSave(quoted, QStringLiteral("T")));
    EXPECT_EQ(BaseParRead(quoted, QStringLiteral("N")), QStringLiteral("T"));

    // A row holding Null gives the caller's default like a missing one, but the row is left as it
    // is.
    BaseDatabase().execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('Pusty', NULL)"));
    EXPECT_EQ(BaseParRead(QStringLiteral("Pusty"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(parameters().contains(QStringLiteral("Pusty=<null>")));
    EXPECT_TRUE(errors.reports.isEmpty());
}

// A parameter read when another desk holds the write lock (the working state's registers, the
// export's file name, the payment signature read by a printout): the missing row's default comes
// back at once and nothing is reported, where the read waited for the lock and then said
// "Błąd programu"; the default is stored by a read once the lock is free.
TEST_F(BaseTest, ParameterReadUnderAnotherDesksLockGivesTheDefaultAndStoresItLater)
{
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    // Stored before the lock is taken, to show that an existing value is still read while another
    // desk writes.
    EXPECT_TRUE(BaseParSave(QStringLiteral("Stored"), QStringLiteral("s")));
    db::Database desk;
    desk.open(path);
    // Takes the write lock at once but still lets other connections read.
    desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    // An unusual value, so that the check below shows the read left the connection's timeout as it
    // was.
    BaseDatabase().setBusyTimeout(300);
    EXPECT_EQ(BaseParRead(QStringLiteral("SYGOPLATY"), QStringLiteral("x")), QStringLiteral("x"));
    // This variant is given the database and returns an optional; under the lock it holds the
    // default and is not empty.
    EXPECT_EQ(BaseParTryRead(BaseDatabase(), QStringLiteral("rapADExpPlik"), QStringLiteral("Raport")),
              std::optional<QString>(QStringLiteral("Raport")));
    EXPECT_EQ(BaseParRead(QStringLiteral("Stored"), QStringLiteral("d")), QStringLiteral("s"));
    EXPECT_TRUE(errors.reports.isEmpty()) << errors.procedures().join(u' ').toStdString();
    EXPECT_EQ(BaseDatabase().busyTimeout(), 300);
    desk.execute(QStringLiteral("ROLLBACK"));
    // The default that could not be stored is not kept for later. It takes another read to write
    // the row.
    EXPECT_FALSE(parameters().contains(QStringLiteral("SYGOPLATY=x")));

    EXPECT_EQ(BaseParRead(QStringLiteral("SYGOPLATY"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(parameters().contains(QStringLiteral("SYGOPLATY=x")));
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(BaseTest, ParameterReadOnAReadOnlyOrArchiveDatabaseWritesAndReportsNothing)
{
    ASSERT_TRUE(BaseConnect(session.base, path, QString(), true));
    const QStringList before = parameters();
    EXPECT_EQ(BaseParRead(QStringLiteral("KVOTRZYM"), QStringLiteral("N")), QStringLiteral("N"));
    EXPECT_EQ(parameters(), before);

    // Opened for writing this time, so the parameter BaseReadOnly = "1" alone is what keeps the
    // missing row from being stored.
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    ASSERT_TRUE(BaseParSave(QStringLiteral("BaseReadOnly"), QStringLiteral("1")));
    EXPECT_EQ(BaseParRead(QStringLiteral("KVOTRZYM"), QStringLiteral("N")), QStringLiteral("N"));
    EXPECT_FALSE(parameters().contains(QStringLiteral("KVOTRZYM=N")));

    // Even a database without the table answers a read-only reader with the default.
    const QString bare = dir.file(QStringLiteral("pusta.kvb"));
    { db::Database d; d.create(bare); }
    // Read-only again: the missing dbpar table stays unreported only in this mode.
    ASSERT_TRUE(BaseConnect(session.base, bare, QString(), true));
    EXPECT_EQ(BaseParRead(QStringLiteral("X"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_TRUE(errors.reports.isEmpty());

    // A writable one reports it, and still gives the default.
    ASSERT_TRUE(BaseConnect(session.base, bare, QString()));
    EXPECT_EQ(BaseParRead(QStringLiteral("X"), QStringLiteral("0")), QStringLiteral("0"));
    // There were no reports up to here, so the list also shows that the failed read is reported
    // exactly once.
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("BaseParRead")});
}

TEST_F(BaseTest, ParameterSaveCutsNameAndValueAndReportsFailure)
{
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    // The name is cut to 50 characters and the value to 255; the save still counts as successful.
    EXPECT_TRUE(BaseParSave(QStringLiteral("N").repeated(60), QStringLiteral("v").repeated(300)));
    EXPECT_TRUE(parameters().contains(QStringLiteral("N").repeated(50) + QLatin1Char('=') + QStringLiteral("v").repeated(255)));
    // Fifty characters are exactly the cut name, so this save replaces the value of the row above.
    EXPECT_TRUE(BaseParSave(QStringLiteral("N").repeated(50), QStringLiteral("krótko")));
    EXPECT_TRUE(parameters().contains(QStringLiteral("N").repeated(50) + QStringLiteral("=krótko")));

    ASSERT_TRUE(BaseConnect(session.base, path, QString(), true));
    // Unlike a read, a save that cannot write returns false and is reported.
    EXPECT_FALSE(BaseParSave(QStringLiteral("Y"), QStringLiteral("1")));
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("BaseParSave")});
}

TEST_F(BaseTest, ProgramCheckFindsOnlyRegisteredPrograms)
{
    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    // A new database comes with KV registered, but not KP.
    EXPECT_TRUE(BaseProgramCheck(BaseDatabase(), QStringLiteral("KV")));
    EXPECT_FALSE(BaseProgramCheck(BaseDatabase(), QStringLiteral("KP")));
    // Without the table the check answers no and does not treat it as an error.
    BaseDatabase().execute(QStringLiteral("DROP TABLE dbprg"));
    EXPECT_FALSE(BaseProgramCheck(BaseDatabase(), QStringLiteral("KV")));
    EXPECT_TRUE(errors.reports.isEmpty());
}

// Notes each entry as "text|code" and starts with an old one, so a fill that does not clear the
// list first fails the comparison.
class RecordingCombo final : public ItemList {
public:
    void clear() override { items.clear(); }
    void addEntry(const QString &code, const QString &text) override { items << text + QLatin1Char('|') + code; }
    QStringList items{QStringLiteral("stara pozycja")};
};

TEST_F(BaseTest, ListFillShowsNamesWithoutExtension)
{
    for (const char *name : {"/d/firma.kvb", "/r/Replika firma.kvb", "/d/archiwum 2023.kvb"}) {
        BaseListEntry entry;
        entry.Path = QString::fromUtf8(name);
        // Drops the three characters of the folder: "/d/firma.kvb" becomes "firma.kvb". The
        // extension stays, as removing it is the task of BaseListFill.
        entry.Name = entry.Path.mid(3);
        session.base.list.append(entry);
    }
    RecordingCombo combo;
    BaseListFill(session.base.list, combo);
    EXPECT_EQ(combo.items, (QStringList{"firma|/d/firma.kvb", "Replika firma|/r/Replika firma.kvb",
                                        "archiwum 2023|/d/archiwum 2023.kvb"}));
}

// The optional is empty until the commands are switched for the first time, which tells "never
// set" from "switched off".
class FakeReplicaCommands final : public ReplicaCommands {
public:
    QString databaseComboText() const override { return text; }
    void setReplicaCommandsEnabled(bool on) override { enabled = on; }
    QString text;
    std::optional<bool> enabled;
};

TEST_F(BaseTest, ReplicaCommandsFollowTheEntryAndNeverServeAReplica)
{
    // Both entries carry the replica flag in the test's own settings store. The refusal for
    // "Replika firma" therefore comes from the entry being a replica itself, not from a missing
    // flag.
    RegValueSave(DatabasesKey() + QStringLiteral("\\firma"), QStringLiteral("Replika"), QStringLiteral("1"));
    RegValueSave(DatabasesKey() + QStringLiteral("\\Replika firma"), QStringLiteral("Replika"), QStringLiteral("1"));
    FakeReplicaCommands commands;
    commands.text = QStringLiteral("firma");
    // The entry is flagged, yet without an open database the commands are switched off.
    ReplicaMenuEnable(session.base, commands);
    EXPECT_EQ(commands.enabled, false);  // no database open

    ASSERT_TRUE(BaseConnect(session.base, path, QString()));
    ReplicaMenuEnable(session.base, commands);
    EXPECT_EQ(commands.enabled, true);
    commands.text = QStringLiteral("Replika firma");
    ReplicaMenuEnable(session.base, commands);
    EXPECT_EQ(commands.enabled, false);
}

}  // namespace
