/*
 * Checks the administration of users: saving and deleting them, their level for each program and
 * their access to single registers. The functions get the database as an argument, so the fixture
 * opens its own connection and does not connect the session. Users lie in dboso and their program
 * rows in dbupr, while restrictions and register access are dbpar parameters whose names contain
 * the user's symbol. The tests change these through the core functions and then read the raw rows
 * and parameters to see what was stored and what was left alone.
 */
#include "core/db_users.h"

#include "core/base_db.h"
#include "platform/db/database.h"
#include "schema/structure.h"

#include "core/core_fixture.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Starts each test with two users and no program rows: AD, the only administrator, and JK, an
// ordinary user.
class DbUsersTest : public CoreTest {
protected:
    DbUsersTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        // Users that come with a new database would upset the counts and could be a second
        // administrator.
        database.execute(QStringLiteral("DELETE FROM dboso"));
        database.execute(QStringLiteral("DELETE FROM dbupr"));
        addUser(QStringLiteral("AD"), QStringLiteral("Admin"), true);
        addUser(QStringLiteral("JK"), QStringLiteral("Kowalski"), false);
    }
    // The last argument of saveDbUser marks a new user. A failed assertion leaves only this
    // method, so the calling test goes on.
    void addUser(const QString &symbol, const QString &surname, bool admin)
    {
        core::DbUser u;
        u.Indoso = symbol;
        u.Nazwisko = surname;
        u.Imie = QStringLiteral("Jan");
        u.Admin = admin;
        ASSERT_EQ(core::saveDbUser(database, u, true), core::UserChange::Done);
    }
    // Joins the first two columns as "a|b", so a query has to select at least two.
    QStringList rows(const QString &sql, const db::Params &params = {})
    {
        QStringList out;
        database.forEachRow(sql, params, [&out](const QList<QVariant> &row) {
            out << row.at(0).toString() + u'|' + row.at(1).toString();
            return true;
        });
        return out;
    }
    // A missing row gives an invalid value. An empty text and a missing row look the same after
    // toString(), so tests that need the difference check isValid().
    QVariant par(const QString &name)
    {
        return database.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {name});
    }

    db::Database database;
};

TEST_F(DbUsersTest, TheLastActiveAdministratorStays)
{
    // Dereferenced without a check because the constructor has just added AD.
    core::DbUser admin = *core::readDbUser(database, QStringLiteral("AD"));
    admin.Admin = false;
    EXPECT_EQ(core::saveDbUser(database, admin, false), core::UserChange::LastAdministrator);
    // Read again from the table: the refused change must not have been written.
    EXPECT_TRUE(core::readDbUser(database, QStringLiteral("AD"))->Admin);
    EXPECT_EQ(core::deleteDbUser(database, QStringLiteral("AD")), core::UserChange::LastAdministrator);

    // Another active administrator: the first may then lose "Aktywny".
    addUser(QStringLiteral("BB"), QStringLiteral("Nowak"), true);
    // The copy still has the flag cleared for the refused save. It is set again so that only
    // Aktywny changes.
    admin.Admin = true;
    admin.Aktywny = false;
    EXPECT_EQ(core::saveDbUser(database, admin, false), core::UserChange::Done);
    EXPECT_FALSE(core::readDbUser(database, QStringLiteral("AD"))->Aktywny);
}

// Parameters are found by symbol alone, so anything left behind would pass to the next user who is
// given the same one.
TEST_F(DbUsersTest, ADeletedUserLeavesNothingForALaterUserOfTheSameSymbol)
{
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("KV"));
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("ZA"));
    for (const char *name : {"USEREDJK", "UPRJKswrko", "WYKJKswrza"})
        ASSERT_TRUE(core::BaseParSave(database, QString::fromUtf8(name), QStringLiteral("1,")));
    // Belongs to the symbol JKL. Its name also starts with "UPRJK", so deleting by that beginning
    // would wrongly take it along.
    core::BaseParSave(database, QStringLiteral("UPRJKLswrko"), QStringLiteral("keep"));

    EXPECT_EQ(core::deleteDbUser(database, QStringLiteral("JK")), core::UserChange::Done);
    EXPECT_FALSE(core::readDbUser(database, QStringLiteral("JK")));
    // Covers the whole table, which works because only JK was given program rows.
    EXPECT_TRUE(rows(QStringLiteral("SELECT Indoso, Indprg FROM dbupr")).isEmpty());
    for (const char *name : {"USEREDJK", "UPRJKswrko", "WYKJKswrza"})
        EXPECT_FALSE(par(QString::fromUtf8(name)).isValid()) << name;
    EXPECT_EQ(par(QStringLiteral("UPRJKLswrko")).toString(), QStringLiteral("keep"));
}

TEST_F(DbUsersTest, ProgramUsersAreListedOnceAndKeepTheirRow)
{
    // A user with rows of several programs, an administrator with a row of this one.
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("KV"));
    // The rows for ZA must not make a user appear twice in the list for KV.
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("ZA"));
    core::WpiszUzytProg(database, QStringLiteral("AD"), QStringLiteral("KV"));
    core::WpiszUzytProg(database, QStringLiteral("AD"), QStringLiteral("ZA"));
    // With true the text starts with the symbol, followed by "(A)" for an administrator, and a tab
    // separates it from the name. With false it is the name alone.
    EXPECT_EQ(rows(core::programUsersSql(true), {QStringLiteral("KV")}),
              (QStringList{QStringLiteral("AD|AD(A)\tAdmin Jan"), QStringLiteral("JK|JK\tKowalski Jan")}));
    EXPECT_EQ(rows(core::programUsersSql(false), {QStringLiteral("KV")}),
              (QStringList{QStringLiteral("AD|Admin Jan"), QStringLiteral("JK|Kowalski Jan")}));

    // "->" twice keeps one row and its level.
    core::ZapiszUpraw(database, QStringLiteral("JK"), QStringLiteral("KV"), QStringLiteral("P+W"));
    // Adding JK again must neither create a second row nor reset the level "P+W" just saved.
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("KV"));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM dbupr WHERE Indoso = 'JK' AND Indprg = 'KV'")).toInt(), 1);
    EXPECT_EQ(core::readLevel(database, QStringLiteral("JK"), QStringLiteral("KV")), QStringLiteral("P+W"));
    // A user without a row for the program counts as "E+W".
    EXPECT_EQ(core::readLevel(database, QStringLiteral("XX"), QStringLiteral("KV")), QStringLiteral("E+W"));
}

TEST_F(DbUsersTest, AViewOnlyLevelClearsTheOwnDocumentsRestrictionFirst)
{
    core::WpiszUzytProg(database, QStringLiteral("JK"), QStringLiteral("KV"));
    // Sets the restriction that the next save has to clear.
    core::BaseParSave(database, QStringLiteral("USEREDJK"), QStringLiteral("1"));
    core::ZapiszUpraw(database, QStringLiteral("JK"), QStringLiteral("KV"), QStringLiteral("P"));
    // The level "P" contains no "E", so the restriction is set to "0"; the row itself stays.
    EXPECT_EQ(par(QStringLiteral("USEREDJK")).toString(), QStringLiteral("0"));
    EXPECT_EQ(core::readLevel(database, QStringLiteral("JK"), QStringLiteral("KV")), QStringLiteral("P"));

    // A level with "E" leaves the restriction alone; a user without a row gets none.
    core::BaseParSave(database, QStringLiteral("USEREDJK"), QStringLiteral("1"));
    core::ZapiszUpraw(database, QStringLiteral("JK"), QStringLiteral("KV"), QStringLiteral("EDW"));
    EXPECT_EQ(par(QStringLiteral("USEREDJK")).toString(), QStringLiteral("1"));
    // AD has no row for KV here. Saving a level changes an existing row but does not add one.
    core::ZapiszUpraw(database, QStringLiteral("AD"), QStringLiteral("KV"), QStringLiteral("P"));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM dbupr WHERE Indoso = 'AD'")).toInt(), 0);
}

TEST_F(DbUsersTest, RegisterAccessIsWrittenPerTableWithRegistersAndRefusedWhenTooLong)
{
    // Registers of a new database would add entries to the texts compared below.
    for (const char *table : {"swrko", "swrza", "swrup"})
        database.execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
    // The name of the id column is built from the table's: "swrko" without its first three
    // characters is "ko", which gives "Indrko". Only id and name are passed as parameters.
    auto addRegister = [this](const QString &table, qint64 id, const QString &name) {
        database.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Indr") + table.mid(3) +
                             QStringLiteral(", nazwa, rodzaj) VALUES (?, ?, 'P')"),
                         {id, name});
    };
    // Added in reverse, so finding Alfa first shows that the list is sorted. The ids 1 and 11
    // share a digit, which would expose a careless text search.
    addRegister(QStringLiteral("swrko"), 11, QStringLiteral("Beta"));
    addRegister(QStringLiteral("swrko"), 1, QStringLiteral("Alfa"));
    addRegister(QStringLiteral("swrup"), 5, QStringLiteral("Inne"));
    // No purchase registers: its parameters keep what they hold.
    core::BaseParSave(database, QStringLiteral("UPRJKswrza"), QStringLiteral("7e,"));

    QList<core::TableAccess> tables = core::readRegisterAccess(database, QStringLiteral("JK"), QStringLiteral("KV"));
    // One entry for each table, even without registers: 0 is swrko, 1 the empty swrza and 2 is
    // swrup.
    ASSERT_EQ(tables.size(), 3);
    ASSERT_EQ(tables[0].registers.size(), 2);
    EXPECT_EQ(tables[0].registers[0].title, QStringLiteral("Korespondencja / Alfa"));
    EXPECT_TRUE(tables[1].registers.isEmpty());
    // Changes only the copy; nothing is stored before saveRegisterAccess.
    tables[0].registers[0].access = QStringLiteral("e");
    tables[0].registers[1].access = QStringLiteral("p");
    tables[2].registers[0].access = QStringLiteral("x");
    ASSERT_TRUE(core::saveRegisterAccess(database, QStringLiteral("JK"), tables));
    // An entry is the id, the access letter and a comma, so "e" on 1 and "p" on 11 give "1e,11p,".
    EXPECT_EQ(par(QStringLiteral("UPRJKswrko")).toString(), QStringLiteral("1e,11p,"));
    EXPECT_EQ(par(QStringLiteral("WYKJKswrko")).toString(), QString());
    EXPECT_EQ(par(QStringLiteral("UPRJKswrup")).toString(), QString());
    // Access "x" goes to the WYK parameter as the bare id, and the UPR parameter stays empty.
    EXPECT_EQ(par(QStringLiteral("WYKJKswrup")).toString(), QStringLiteral("5,"));
    EXPECT_EQ(par(QStringLiteral("UPRJKswrza")).toString(), QStringLiteral("7e,"));
    // Read back from the parameters, which shows that both texts lead to the same access again.
    tables = core::readRegisterAccess(database, QStringLiteral("JK"), QStringLiteral("KV"));
    EXPECT_EQ(tables[0].registers[0].access, QStringLiteral("e"));
    EXPECT_EQ(tables[0].registers[1].access, QStringLiteral("p"));
    EXPECT_EQ(tables[2].registers[0].access, QStringLiteral("x"));

    // Entries of 80 registers do not fit in a parameter: nothing at all is written, not even the
    // cleared entry of another table.
    for (int i = 0; i < 80; ++i)
        addRegister(QStringLiteral("swrko"), 100 + i, QStringLiteral("R%1").arg(100 + i));
    // With "e" on all 82 registers the text takes 3 + 4 + 80 * 5 = 407 characters, counting "1e,",
    // "11e," and eighty like "100e,". A parameter value holds 255.
    tables = core::readRegisterAccess(database, QStringLiteral("JK"), QStringLiteral("KV"));
    for (core::RegisterRow &r : tables[0].registers)
        r.access = QStringLiteral("e");
    // Saving this table alone would empty WYKJKswrup. That it still reads "5," afterwards proves
    // that the lengths are checked before the first write.
    tables[2].registers[0].access.clear();
    QString tooLong;
    EXPECT_FALSE(core::saveRegisterAccess(database, QStringLiteral("JK"), tables, &tooLong));
    // Receives the title of the table whose text did not fit, not its name in the database.
    EXPECT_EQ(tooLong, QStringLiteral("Korespondencja"));
    EXPECT_EQ(par(QStringLiteral("UPRJKswrko")).toString(), QStringLiteral("1e,11p,"));
    EXPECT_EQ(par(QStringLiteral("WYKJKswrup")).toString(), QStringLiteral("5,"));
}

TEST(RegisterAccess, EntriesAreReadBackWithoutConfusingIds)
{
    // Entries keep the order of the input, hence "21,3,". Register 2 has no access and appears in
    // neither text.
    const auto [upr, wyk] = core::accessTexts({{1, QStringLiteral("e")}, {2, QString()}, {11, QStringLiteral("p")},
                                               {21, QStringLiteral("x")}, {3, QStringLiteral("x")}});
    EXPECT_EQ(upr, QStringLiteral("1e,11p,"));
    EXPECT_EQ(wyk, QStringLiteral("21,3,"));
    struct Case {
        qint64 id;
        const char *access;
    };
    // Whole ids have to match: 1 must not be found inside "11p," or "21,", and 111 is in neither
    // text although its digits occur.
    for (const Case &c : {Case{1, "e"}, Case{11, "p"}, Case{2, ""}, Case{21, "x"}, Case{3, "x"}, Case{111, ""}})
        EXPECT_EQ(core::accessOf(upr, wyk, c.id), QString::fromUtf8(c.access)) << c.id;
    // "e" wins over "p", and an UPR entry over a WYK one.
    EXPECT_EQ(core::accessOf(QStringLiteral("5p,5e,"), QStringLiteral("5,"), 5), QStringLiteral("e"));
    // KV has three tables with registers; a program without them gets an empty list.
    EXPECT_EQ(core::registerTables(QStringLiteral("KV")).size(), 3);
    EXPECT_TRUE(core::registerTables(QStringLiteral("ZA")).isEmpty());
}

}  // namespace
}  // namespace kv::test
