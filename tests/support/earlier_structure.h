#pragma once

// Company databases of the structure before the documents' row identity, for the tests of its
// update. Header only: the tests that include it link the schema.

#include "platform/db/database.h"
#include "schema/structure.h"
#include "schema/table_builders.h"

#include <QStringList>

namespace kv::test {

// The tables of documents that were given the row identity (and later the row version).
inline QStringList identityTables()
{
    return {QStringLiteral("kvkor"), QStringLiteral("zadok"), QStringLiteral("kvupo"), QStringLiteral("kvter")};
}

inline void setStructureStep(db::Database &database, int step)
{
    database.execute(QStringLiteral("UPDATE dbpar SET wartosc = ? WHERE Indpar = ?"),
                     {QString::number(step), QString::fromUtf16(schema::kStructureStepParameter)});
}

// The indexes of the export dialog's addressees.
inline QStringList addresseeIndexes() { return {QStringLiteral("swkon_adresat"), QStringLiteral("swpko_adresat")}; }

// Takes the rows' versions (the columns and their triggers) out of those tables and the
// structure's step back to the one before them, as a file of that structure had them.
inline void backToStructureWithoutRowVersion(db::Database &database)
{
    for (const QString &table : identityTables()) {
        database.execute(QStringLiteral("DROP TRIGGER %1_wersja").arg(table));
        database.execute(QStringLiteral("DROP TRIGGER %1_wersja_nowy").arg(table));
        database.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, QString::fromUtf16(schema::kRowVersion)));
    }
    setStructureStep(database, 6);
}

// What a file of that structure lacks: the rows' versions and their triggers.
inline QStringList rowVersionDifferences()
{
    QStringList out;
    for (const QString &table : identityTables())
        out << QStringLiteral("brak pola %1.%2").arg(table, QString::fromUtf16(schema::kRowVersion))
            << QStringLiteral("brak wyzwalacza %1_wersja").arg(table) << QStringLiteral("brak wyzwalacza %1_wersja_nowy").arg(table);
    return out;
}

// Takes the indexes of the addressees (and the later rows' versions) out and the structure's step
// back to the one before them, as a file of that structure had them.
inline void backToStructureWithoutAddresseeIndexes(db::Database &database)
{
    backToStructureWithoutRowVersion(database);
    for (const QString &index : addresseeIndexes())
        database.execute(QStringLiteral("DROP INDEX ") + index);
    setStructureStep(database, 3);
}

// Takes the index on the row identity (and the later ones) out of those tables and the
// structure's step back to the one before it, as a file of that structure had them.
inline void backToStructureWithoutIdentityIndex(db::Database &database)
{
    backToStructureWithoutAddresseeIndexes(database);
    for (const QString &table : identityTables())
        database.execute(QStringLiteral("DROP INDEX ") + schema::identityIndex(table).name);
    setStructureStep(database, 2);
}

// Takes the row identity (and its index) out of those tables and the structure's step back to the
// one before, as a file of that structure had them.
inline void backToEarlierStructure(db::Database &database)
{
    backToStructureWithoutIdentityIndex(database);
    for (const QString &table : identityTables())
        database.execute(
            QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, QString::fromUtf16(schema::kRowIdentity)));
    setStructureStep(database, 1);
}

// `count` other documents, numbered from 1, in the register 1 (made when missing).
inline void addOtherDocuments(db::Database &database, int count)
{
    database.execute(QStringLiteral("INSERT OR IGNORE INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')"));
    database.execute(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?) "
                                    "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Dotyczy) "
                                    "SELECT 1, n || '/2024', '2024-03-01', 3, 2024, 1, 'Umowa ' || n FROM s"),
                     {count});
}

// A new company database of that structure at `path`, with `otherDocuments` other documents.
inline void createEarlierStructure(const QString &path, int otherDocuments)
{
    schema::createDatabase(path);
    db::Database database;
    database.open(path);
    addOtherDocuments(database, otherDocuments);
    backToEarlierStructure(database);
}

}  // namespace kv::test
