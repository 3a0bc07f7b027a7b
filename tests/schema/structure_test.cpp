#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "schema/table_builders.h"

#include "support/test_dirs.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class StructureTest : public ::testing::Test {
protected:
    QString newDatabase()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        return path;
    }
    test::TempDir dir;
};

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
    EXPECT_EQ(schema::structureDifferences(database).size(), 7);

    database.setCatalog(&schema::catalog());
    schema::updateDatabase(database);
    EXPECT_TRUE(schema::structureDifferences(database).isEmpty());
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
    for (const char *table : {"kvkor", "zadok", "kvupo", "kvter"})
        database.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QString::fromLatin1(table), identity));
    database.execute(QStringLiteral("UPDATE dbpar SET wartosc = '1' WHERE Indpar = ?"), {QString::fromUtf16(schema::kStructureStepParameter)});
    EXPECT_LT(*schema::storedVersion(database), schema::currentVersion());
    EXPECT_EQ(schema::structureDifferences(database).size(), 4);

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
