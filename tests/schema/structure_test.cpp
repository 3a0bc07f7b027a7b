#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "schema/table_builders.h"

#include "support/earlier_structure.h"
#include "support/test_dirs.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

class StructureTest : public ::testing::Test {
protected:
    QString newDatabase(const QString &name = QStringLiteral("firma.kvb"))
    {
        const QString path = dir.file(name);
        schema::createDatabase(path);
        return path;
    }
    test::TempDir dir;
};

// The rows of a query, a line each, as a failure prints them.
std::string rows(db::Database &database, const QString &sql, const db::Params &params = {})
{
    QStringList out;
    for (db::Recordset rs = database.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << rs.field(i).toString();
        out << fields.join(u'|');
    }
    return out.join(u'\n').toStdString();
}

// What the engine knows of a table's columns: names, types, Null, defaults, key, computed.
std::string columnsOf(db::Database &database, const QString &table)
{
    return rows(database, QStringLiteral("SELECT * FROM pragma_table_xinfo(?)"), {table});
}

}  // namespace

TEST_F(StructureTest, NewDatabaseHasEveryTableAndThisProgramsRow)
{
    db::Database database;
    database.open(newDatabase());
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty()) << schema::structureDifferences(database).join(u'\n').toStdString();
    ASSERT_TRUE(schema::storedVersion(database).has_value());
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
    EXPECT_FALSE(schema::storedVersion(database, QStringLiteral("KP")).has_value());
    // Every column of the definitions is in the file, with nothing extra of ours.
    for (const db::TableDef &t : schema::catalog().tables()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(database.columnNames(t.name).size(), t.columns.size());
    }
}

TEST_F(StructureTest, DefinitionsAreConsistent)
{
    for (const db::TableDef &t : schema::catalog().tables()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_FALSE(t.columns.isEmpty());
        for (const QString &k : t.primaryKey) {
            EXPECT_NE(t.column(k), nullptr) << k.toStdString();
        }
        for (const db::ForeignKeyDef &fk : t.foreignKeys) {
            const db::TableDef *ref = schema::catalog().table(fk.refTable);
            ASSERT_NE(ref, nullptr) << fk.refTable.toStdString();
            for (const QString &c : fk.refColumns) {
                EXPECT_NE(ref->column(c), nullptr) << c.toStdString();
            }
        }
        for (const db::ColumnDef &c : t.columns) {
            if (c.type == db::ColumnType::Text) {
                EXPECT_GT(c.size, 0) << c.name.toStdString();
            }
        }
    }
}

TEST_F(StructureTest, UpdateAddsWhatIsMissingAndKeepsTheRows)
{
    const QString path = newDatabase();
    {
        db::Database database;
        database.open(path);
        // An older structure: version 2.20, one table, one column and one index missing.
        database.execute(QStringLiteral("UPDATE dbprg SET VerMinor = 20 WHERE Indprg = 'KV'"));
        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('X', 'stare')"));
        database.execute(QStringLiteral("DROP TABLE rptmp"));
        database.execute(QStringLiteral("ALTER TABLE dbpar DROP COLUMN wartosc"));
        const db::TableDef *kvkor = schema::catalog().table(QStringLiteral("kvkor"));
        ASSERT_FALSE(kvkor->indexes.isEmpty());
        database.execute(QStringLiteral("DROP INDEX ") + db::quoteIdentifier(kvkor->indexes.first().name));
        EXPECT_EQ(schema::structureDifferences(database).size(), 3);
        EXPECT_EQ(schema::storedVersion(database)->minor, 20);

        database.setCatalog(&schema::catalog());
        schema::updateDatabase(database);
        EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
        EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
        EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM dbpar WHERE Indpar = 'x'")).toInt(), 1);
    }
}

TEST_F(StructureTest, FailedUpdateChangesNothing)
{
    const QString path = newDatabase();
    db::Database database;
    database.open(path);
    database.execute(QStringLiteral("UPDATE dbprg SET VerMinor = 20 WHERE Indprg = 'KV'"));
    database.execute(QStringLiteral("DROP TABLE rptmp"));
    // Two registers of one name: the unique index on the name cannot be built again.
    database.execute(QStringLiteral("DROP INDEX swrko_nazwa"));
    database.execute(QStringLiteral("INSERT INTO swrko (nazwa, rodzaj) VALUES ('Poczta', 'O'), ('POCZTA', 'W')"));
    EXPECT_THROW(schema::updateDatabase(database), db::Error);
    EXPECT_EQ(database.transactionDepth(), 0);
    EXPECT_FALSE(database.tableExists(QStringLiteral("rptmp")));
    EXPECT_EQ(schema::storedVersion(database)->minor, 20);
}

TEST_F(StructureTest, RequiredColumnCannotBeAddedToATableWithRows)
{
    const QString path = newDatabase();
    db::Database database;
    database.open(path);
    database.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Zakupy', 'V')"));
    database.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst) "
                                    "VALUES (1, '1', '2026-03-02', 3, 2026, 'FV', 'A/1', '2026-03-01')"));
    database.execute(QStringLiteral("DROP INDEX zadok_kon"));
    database.execute(QStringLiteral("ALTER TABLE zadok DROP COLUMN Numdok"));
    try {
        schema::updateDatabase(database);
        ADD_FAILURE() << "the update went through";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::Required);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Numdok"))) << e.message().toStdString();
    }
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM zadok")).toInt(), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST_F(StructureTest, UpdateGivesOlderRegistersTheNumberValueAndItsIndexes)
{
    db::Database database;
    database.open(newDatabase());
    database.execute(QStringLiteral("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')"));
    database.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu) VALUES (1, '12/2024', '2024-03-01', 3, 2024, 1)"));
    // A file from before the number value: no computed column, no index on it.
    database.execute(QStringLiteral("DROP INDEX kvupo_lista"));
    database.execute(QStringLiteral("DROP INDEX kvupo_rokval"));
    database.execute(QStringLiteral("DROP INDEX kvupo_val"));
    database.execute(QStringLiteral("DROP INDEX kvupo_numer"));
    database.execute(QStringLiteral("DROP INDEX kvupo_datanum"));
    database.execute(QStringLiteral("DROP INDEX kvupo_miesdata"));
    database.execute(QStringLiteral("ALTER TABLE kvupo DROP COLUMN NumerVal"));
    // Nor the row identity and its index, nor the row version and its trigger, which came later.
    database.execute(QStringLiteral("DROP INDEX kvupo_ident"));
    database.execute(QStringLiteral("ALTER TABLE kvupo DROP COLUMN Ident"));
    database.execute(QStringLiteral("DROP TRIGGER kvupo_wersja"));
    database.execute(QStringLiteral("DROP TRIGGER kvupo_wersja_nowy"));
    database.execute(QStringLiteral("ALTER TABLE kvupo DROP COLUMN Wersja"));
    EXPECT_EQ(schema::structureDifferences(database).size(), 12);

    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database);
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
    db::Database fresh;
    fresh.open(newDatabase(QStringLiteral("nowa.kvb")));
    EXPECT_EQ(columnsOf(database, QStringLiteral("kvupo")), columnsOf(fresh, QStringLiteral("kvupo")));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NumerVal FROM kvupo WHERE Numer = '12/2024'")).toInt(), 12);
    // The value follows the number; nothing writes it.
    database.execute(QStringLiteral("UPDATE kvupo SET Numer = '7a' WHERE Indrup = 1"));
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NumerVal FROM kvupo WHERE Indrup = 1")).toInt(), 7);
}

// A database made by this version before its first numbered step lacked the date order's indexes
// and, with an equal version, was never offered the update that builds them.
TEST_F(StructureTest, ADatabaseWithoutTheLatestStepIsOlderAndTheUpdateTakesItThere)
{
    db::Database database;
    database.open(newDatabase());
    EXPECT_EQ(schema::storedVersion(database)->step, schema::kStructureStep);
    database.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar = ?"), {QString::fromUtf16(schema::kStructureStepParameter)});
    for (const char *index : {"kvkor_datanum", "kvkor_miesdata", "zadok_datanum", "zadok_miesdata", "kvupo_datanum", "kvupo_miesdata"})
        database.execute(QStringLiteral("DROP INDEX ") + QString::fromUtf8(index));
    const schema::Version before = *schema::storedVersion(database);
    EXPECT_EQ(before.step, 0);
    EXPECT_LT(before, schema::currentVersion());
    EXPECT_EQ(before.toString(), QStringLiteral("%1.%2").arg(schema::kStructureMajor).arg(schema::kStructureMinor));
    EXPECT_EQ(schema::structureDifferences(database).size(), 6);

    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database);
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
    EXPECT_EQ(schema::currentVersion().toString(),
              QStringLiteral("%1.%2.%3").arg(schema::kStructureMajor).arg(schema::kStructureMinor).arg(schema::kStructureStep));
}

// A database of the step before the row identity: the update gives every stored document an
// identity of its own and keeps the rows. A row inserted later gets one too, and a new one where
// it takes the number and the rowid of a row deleted.
TEST_F(StructureTest, UpdateGivesEveryStoredDocumentAnIdentityOfItsOwn)
{
    db::Database database;
    database.open(newDatabase());
    database.execute(QStringLiteral("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')"));
    database.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu) "
                                    "VALUES (1, '1', '2024-03-01', 3, 2024, 1), (1, '2', '2024-03-02', 3, 2024, 1)"));
    const QString identity = QString::fromUtf16(schema::kRowIdentity);
    test::backToEarlierStructure(database);
    EXPECT_LT(*schema::storedVersion(database), schema::currentVersion());
    EXPECT_EQ(schema::structureDifferences(database).size(), 22)
        << "the identities and their indexes, the addressees' indexes, the versions and their triggers";

    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database);
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
    EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
    const QString distinct = QStringLiteral("SELECT count(DISTINCT %1) FROM kvupo").arg(identity);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM kvupo")).toInt(), 2);
    EXPECT_EQ(database.scalar(distinct).toInt(), 2);

    const auto rowOf = [&database, &identity] {
        return database.scalar(QStringLiteral("SELECT rowid || ':' || %1 FROM kvupo WHERE Numer = '2'").arg(identity)).toString();
    };
    const QString before = rowOf();
    database.execute(QStringLiteral("DELETE FROM kvupo WHERE Numer = '2'"));
    database.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu) VALUES (1, '2', '2024-03-02', 3, 2024, 1)"));
    const QString after = rowOf();
    EXPECT_EQ(after.section(u':', 0, 0), before.section(u':', 0, 0)) << "the rowid came back";
    EXPECT_NE(after, before);
    EXPECT_EQ(database.scalar(distinct).toInt(), 2);
}


// The identity comes into a table of many rows in place: every row keeps its rowid and gets a
// number of its own, the indexes stay where they were, the table ends as a new database has it,
// and the update tells how far it is, in ranges of rows counted as rows (rowids with gaps and
// one far away), up to every row.
TEST_F(StructureTest, TheIdentityIsGivenInPlaceWithTheRowsCountedAsTheyGo)
{
    db::Database fresh;
    fresh.open(newDatabase());
    db::Database database;
    database.open(newDatabase(QStringLiteral("stara.kvb")));
    test::addOtherDocuments(database, 45000);
    database.execute(QStringLiteral("DELETE FROM kvupo WHERE rowid % 3 = 0"));
    database.execute(QStringLiteral("INSERT INTO kvupo (rowid, Indrup, Numer, Data, Miesiac, Rok, Indszu) "
                                    "VALUES (4611686018427387904, 1, 'daleki', '2024-03-01', 3, 2024, 1)"));
    test::backToEarlierStructure(database);
    const QString rowsAndNumbers =
        QStringLiteral("SELECT count(*), total(rowid % 1000003), total(length(Numer) * (rowid % 7)) FROM kvupo");
    const QString indexPages = QStringLiteral(
        "SELECT name, rootpage FROM sqlite_master WHERE type = 'index' AND name NOT LIKE '%\\_ident' ESCAPE '\\' "
        "AND name NOT LIKE '%\\_adresat' ESCAPE '\\' ORDER BY name");
    const std::string before = rows(database, rowsAndNumbers);
    const std::string pages = rows(database, indexPages);
    const qint64 count = database.scalar(QStringLiteral("SELECT count(*) FROM kvupo")).toLongLong();

    QList<schema::UpdateProgress> told;
    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database, [&told](const schema::UpdateProgress &p) { told << p; });

    EXPECT_EQ(rows(database, rowsAndNumbers), before);
    EXPECT_EQ(rows(database, indexPages), pages);
    const QString identity = QString::fromUtf16(schema::kRowIdentity);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(DISTINCT %1) FROM kvupo WHERE %1 <> 0").arg(identity))
                  .toLongLong(),
              count);
    for (const QString &table : test::identityTables())
        EXPECT_EQ(columnsOf(database, table), columnsOf(fresh, table)) << table.toStdString();

    QList<qint64> done;
    qsizetype rowsTold = 0;
    for (const schema::UpdateProgress &p : told) {
        EXPECT_EQ(schema::parseProgressLine(schema::progressLine(p)), p);
        rowsTold += p.work == schema::UpdateProgress::Work::Rows ? 1 : 0;
        if (p.table == u"kvupo") {
            EXPECT_EQ(p.total, count);
            done << p.done;
        }
    }
    ASSERT_GE(done.size(), 3);
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(done.last(), count);
    EXPECT_TRUE(std::is_sorted(done.cbegin(), done.cend())
                && std::adjacent_find(done.cbegin(), done.cend()) == done.cend());
    EXPECT_EQ(done.size(), rowsTold) << "a table without rows is worked on at once, untold";
}

// The rows' versions come into a file of the step before them in place, as a new file has them,
// with no row written: a stored row holds 0 until it is written, and from then on every write of
// any of its columns but those left out, by any statement, and a delete and insert that keeps its
// identity (as the editors save) give it a number it never held; a write of a column left out
// gives none.
TEST_F(StructureTest, TheRowsVersionsComeInPlaceAndEveryWriteMovesThemOn)
{
    db::Database fresh;
    fresh.open(newDatabase());
    db::Database database;
    database.open(newDatabase(QStringLiteral("stara.kvb")));
    test::addOtherDocuments(database, 3);
    test::backToStructureWithoutRowVersion(database);
    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database);
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
    const QString triggerOf = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?");
    for (const QString &table : test::identityTables()) {
        EXPECT_EQ(columnsOf(database, table), columnsOf(fresh, table)) << table.toStdString();
        EXPECT_EQ(rows(database, triggerOf, {table}), rows(fresh, triggerOf, {table})) << table.toStdString();
    }

    const QString version = QStringLiteral("SELECT Wersja FROM kvupo WHERE Numer = '1/2024'");
    QList<qint64> held{database.scalar(version).toLongLong()};
    ASSERT_FALSE(database.scalar(version).isNull());
    EXPECT_EQ(held.first(), 0);
    const db::TableDef *kvupo = schema::catalog().table(QStringLiteral("kvupo"));
    for (const db::ColumnDef &c : kvupo->columns) {
        if (c.isGenerated() || c.type == db::ColumnType::Identity || c.type == db::ColumnType::Version)
            continue;
        SCOPED_TRACE(c.name.toStdString());
        database.execute(QStringLiteral("UPDATE kvupo SET %1 = %1 WHERE Numer = '1/2024'").arg(db::quoteIdentifier(c.name)));
        const qint64 now = database.scalar(version).toLongLong();
        if (kvupo->unversioned.contains(c.name)) {
            EXPECT_EQ(now, held.last());
        } else {
            EXPECT_FALSE(held.contains(now));
            held << now;
        }
    }
    database.executeScript(QStringLiteral(
        "CREATE TEMP TABLE zapisany AS SELECT * FROM kvupo WHERE Numer = '1/2024'; DELETE FROM kvupo WHERE Numer = '1/2024'; "
        "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Dotyczy, Ident) "
        "SELECT Indrup, Numer, Data, Miesiac, Rok, Indszu, Dotyczy, Ident FROM zapisany; DROP TABLE zapisany"));
    EXPECT_FALSE(held.contains(database.scalar(version).toLongLong()));
    held << database.scalar(version).toLongLong();
    database.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu) VALUES (1, '4/2024', '2024-03-01', 3, 2024, 1)"));
    EXPECT_FALSE(held.contains(database.scalar(QStringLiteral("SELECT Wersja FROM kvupo WHERE Numer = '4/2024'")).toLongLong()));
}

// A file of the structure before the identity's index, the addressees' indexes or the rows'
// versions gets what it lacks through the structure update, told as indexes built, with the rows
// as they were: no row is written. (A new file has them from the start: it matches the structure.)
TEST_F(StructureTest, AFileWithoutTheLaterIndexesGetsThemTold)
{
    QStringList identityIndexes;
    for (const QString &table : test::identityTables())
        identityIndexes << table + QStringLiteral("_ident");
    const struct {
        const char *name;
        void (*back)(db::Database &);
        int step;
        QStringList indexes;
    } cases[] = {
        {"before the rows' versions", test::backToStructureWithoutRowVersion, 6, {}},
        {"before the addressees' indexes", test::backToStructureWithoutAddresseeIndexes, 3, test::addresseeIndexes()},
        {"before the identity's index", test::backToStructureWithoutIdentityIndex, 2,
         test::addresseeIndexes() + identityIndexes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db::Database database;
        database.open(newDatabase(QString::number(c.step) + QStringLiteral(".kvb")));
        test::addOtherDocuments(database, 3000);
        database.execute(QStringLiteral("INSERT INTO swpko (Imie, nazwisko, Email, Indoso, Datazap) "
                                        "VALUES ('Jan', 'Nowak', 'jan@acme.pl', 'AD', '2026-01-01 00:00:00')"));
        c.back(database);
        EXPECT_EQ(schema::storedVersion(database)->step, c.step);
        EXPECT_LT(*schema::storedVersion(database), schema::currentVersion());
        QStringList missing = test::rowVersionDifferences();
        for (const QString &index : c.indexes)
            missing << QStringLiteral("brak indeksu %1").arg(index);
        QStringList differences = schema::structureDifferences(database);
        differences.sort();
        missing.sort();
        EXPECT_EQ(differences, missing);
        const QString rowsAndIdentities = QStringLiteral("SELECT count(*), total(Ident % 1000003) FROM kvupo");
        const std::string before = rows(database, rowsAndIdentities);

        QList<schema::UpdateProgress> told;
        database.setCatalog(&schema::catalog());
        schema::updateDatabase(database, [&told](const schema::UpdateProgress &p) { told << p; });

        EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
        EXPECT_EQ(*schema::storedVersion(database), schema::currentVersion());
        EXPECT_EQ(rows(database, rowsAndIdentities), before);
        QList<schema::UpdateProgress> indexes;
        for (qsizetype i = 0; !c.indexes.isEmpty() && i <= c.indexes.size(); ++i)
            indexes << schema::UpdateProgress{schema::UpdateProgress::Work::Indexes, {}, i, c.indexes.size()};
        EXPECT_EQ(told, indexes) << "no row is rewritten";
    }
}

// The rows are given their identities range by range in the one transaction: an update that
// fails after some of them leaves the table, its definition and the structure's version as
// they were, and the connection as it found it.
TEST_F(StructureTest, AnUpdateFailingHalfWayLeavesEverythingAsItWas)
{
    db::Database database;
    database.open(newDatabase());
    test::addOtherDocuments(database, 45000);
    test::backToEarlierStructure(database);
    database.execute(QStringLiteral("CREATE TRIGGER przerwij BEFORE UPDATE ON kvupo WHEN old.rowid > 30000 "
                                    "BEGIN SELECT RAISE(ABORT, 'przerwane'); END"));
    const QString definition = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'kvupo'");
    const std::string before = rows(database, definition);
    const std::string settings =
        rows(database, QStringLiteral("SELECT * FROM pragma_cache_size, pragma_foreign_keys, pragma_writable_schema"));
    qint64 done = 0;
    database.setCatalog(&schema::catalog());
    EXPECT_THROW(
        schema::updateDatabase(database, [&done](const schema::UpdateProgress &p) { done = std::max(done, p.done); }),
        db::Error);
    EXPECT_GT(done, 0);
    EXPECT_EQ(database.transactionDepth(), 0);
    EXPECT_EQ(rows(database, definition), before);
    EXPECT_FALSE(database.columnNames(QStringLiteral("kvupo")).contains(QString::fromUtf16(schema::kRowIdentity)));
    EXPECT_EQ(schema::storedVersion(database)->step, 1);
    EXPECT_EQ(
        rows(database, QStringLiteral("SELECT * FROM pragma_cache_size, pragma_foreign_keys, pragma_writable_schema")),
        settings);
    EXPECT_FALSE(QFile::exists(database.path() + QStringLiteral("-journal")));
}

TEST(UpdateProgressTest, WhatTheWindowsShowAndTheLinesBetweenThePrograms)
{
    using Work = schema::UpdateProgress::Work;
    const struct {
        schema::UpdateProgress progress;
        QString text;
    } shown[] = {
        {{Work::Rows, QStringLiteral("kvkor"), 350000, 1000000},
         QStringLiteral("Korespondencja (kvkor): 350 000 z 1 000 000 wierszy")},
        {{Work::Rows, QStringLiteral("swkon"), 1, 1}, QStringLiteral("swkon: 1 z 1 wiersza")},
        {{Work::Indexes, {}, 3, 12}, QStringLiteral("Tworzenie indeksów: 3 z 12")},
        {{Work::Rows, QStringLiteral("zadok"), 0, 4500}, QStringLiteral("Dokumenty zakupu (zadok): 0 z 4 500 wierszy")},
    };
    for (const auto &c : shown) {
        EXPECT_EQ(schema::progressText(c.progress), c.text);
        EXPECT_EQ(schema::parseProgressLine(QString(schema::progressLine(c.progress) + QStringLiteral("\r\n"))),
                  c.progress);
    }
    // The wizard's other output is no progress.
    for (const char *line :
         {"", "Struktura bazy /dane/firma.kvb została zaktualizowana z wersji 2.26 do wersji 2.26.2.",
          "kv-postep\twiersze\tdużo\t10\tkvkor", "kv-postep\tstrony\t1\t10\tkvkor", "kv-postep\twiersze\t1\t10"})
        EXPECT_FALSE(schema::parseProgressLine(QString::fromUtf8(line)).has_value()) << line;
}
