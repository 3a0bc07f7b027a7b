#include "lists/row_version.h"

#include "platform/db/database.h"
#include "schema/structure.h"
#include "schema/table_builders.h"

#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <QSet>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

class RowVersionTest : public ::testing::Test {
protected:
    RowVersionTest()
    {
        db.create(dir.file(QStringLiteral("firma.kvb")));
        db.execute(QStringLiteral(
            "CREATE TABLE wpisy (Rej INTEGER, Numer TEXT, Tresc TEXT, Link TEXT, Indoso TEXT, Datazap TEXT, Wartosc, Uwagi TEXT)"));
        db.execute(QStringLiteral("INSERT INTO wpisy VALUES (1, '1', 'Umowa', NULL, 'AD', '2024-03-05 10:00:00', NULL, NULL), "
                                  "(1, '2', 'Umowa', NULL, 'AD', '2024-03-05 10:00:00', NULL, NULL)"));
    }
    // Documents of two registers ("Biuro" and "Zarząd"), 1 and 2 in the first, moving between
    // them with their identities.
    VersionedTable movingDocuments()
    {
        db.execute(QStringLiteral("CREATE TABLE rejestry (Rej INTEGER PRIMARY KEY, nazwa TEXT)"));
        db.execute(QStringLiteral("INSERT INTO rejestry VALUES (1, 'Biuro'), (2, 'Zarząd')"));
        db.execute(
            QStringLiteral("CREATE TABLE dokumenty (Rej INTEGER, Numer TEXT, Tresc TEXT, %1 INTEGER NOT NULL DEFAULT (random()))")
                .arg(QString::fromUtf16(schema::kRowIdentity)));
        db.execute(QStringLiteral("INSERT INTO dokumenty (Rej, Numer, Tresc) VALUES (1, '1', 'Aneks'), (1, '2', 'Umowa')"));
        VersionedTable dokumenty{
            QStringLiteral("dokumenty"), {QStringLiteral("Rej"), QStringLiteral("Numer")}, QString(), QString(), {}};
        dokumenty.registers = QStringLiteral("rejestry");
        return dokumenty;
    }
    VersionedTable wpisy() const
    {
        return {QStringLiteral("wpisy"),
                {QStringLiteral("Rej"), QStringLiteral("Numer")},
                QStringLiteral("Indoso"),
                QStringLiteral("Datazap"),
                {QStringLiteral("link")},
                settlement,
                shared};
    }
    RowVersion version(const QString &numer) { return readRowVersion(db, wpisy(), {1, numer}); }

    QStringList settlement;
    QStringList shared;

    test::TempDir dir;
    db::Database db;
};

// Another user's save of the row is told from what the editor loaded; a column left out (a link
// that follows another row) and a row rewritten as it was are not. Nothing loaded, or a row gone,
// has nothing to write over; a row gone since it was loaded is told apart.
TEST_F(RowVersionTest, TellsASaveSinceTheRowWasLoaded)
{
    const RowVersion loaded = version(QStringLiteral("1"));
    EXPECT_EQ(loaded.savedBy, u"AD");
    EXPECT_EQ(loaded.savedAt(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_NE(loaded.fingerprint, version(QStringLiteral("2")).fingerprint) << "rows alike but for their key";

    db.execute(QStringLiteral("UPDATE wpisy SET Link = '2', Tresc = 'Umowa' WHERE Numer = '1'"));
    EXPECT_FALSE(savedSince(loaded, version(QStringLiteral("1"))));
    db.execute(QStringLiteral("UPDATE wpisy SET Tresc = 'Aneks' WHERE Numer = '1'"));
    EXPECT_TRUE(savedSince(loaded, version(QStringLiteral("1"))));
    // A Null and an empty text are two values.
    const RowVersion second = version(QStringLiteral("2"));
    db.execute(QStringLiteral("UPDATE wpisy SET Indoso = '' WHERE Numer = '2'"));
    EXPECT_TRUE(savedSince(second, version(QStringLiteral("2"))));

    db.execute(QStringLiteral("DELETE FROM wpisy WHERE Numer = '1'"));
    EXPECT_TRUE(version(QStringLiteral("1")).isNull());
    EXPECT_FALSE(savedSince(loaded, version(QStringLiteral("1"))));
    EXPECT_FALSE(savedSince(RowVersion(), version(QStringLiteral("2"))));
    EXPECT_TRUE(deletedSince(loaded, version(QStringLiteral("1"))));
    EXPECT_FALSE(deletedSince(RowVersion(), version(QStringLiteral("1"))));
    EXPECT_FALSE(deletedSince(second, version(QStringLiteral("2"))));
}

// A row stored under the loaded key since the loaded one was deleted is another row, even with
// every value and the rowid alike: told by its identity, it is the loaded row deleted, never the
// loaded row saved since. Once the user agreed to save the deleted row again as a new one,
// nothing stored is asked about.
TEST_F(RowVersionTest, TellsAnotherRowUnderTheLoadedKeyByItsIdentity)
{
    db.execute(QStringLiteral("CREATE TABLE dokumenty (Rej INTEGER, Numer TEXT, Tresc TEXT, %1 INTEGER NOT NULL DEFAULT (random()))")
                   .arg(QString::fromUtf16(schema::kRowIdentity)));
    const QString insert = QStringLiteral("INSERT INTO dokumenty (Rej, Numer, Tresc) VALUES (1, '1', 'Aneks')");
    db.execute(insert);
    const VersionedTable dokumenty{QStringLiteral("dokumenty"), {QStringLiteral("Rej"), QStringLiteral("Numer")}, QString(),
                                   QString(), {}};
    const auto stored = [this, &dokumenty] { return readRowVersion(db, dokumenty, {1, QStringLiteral("1")}); };
    const RowVersion loaded = stored();
    ASSERT_TRUE(loaded.identity.has_value());
    db.execute(QStringLiteral("UPDATE dokumenty SET Tresc = 'Umowa'"));
    EXPECT_TRUE(savedSince(loaded, stored()));
    EXPECT_FALSE(anotherRow(loaded, stored()));
    EXPECT_FALSE(deletedSince(loaded, stored()));

    const qint64 rowid = db.scalar(QStringLiteral("SELECT rowid FROM dokumenty")).toLongLong();
    db.execute(QStringLiteral("DELETE FROM dokumenty"));
    db.execute(insert);
    ASSERT_EQ(db.scalar(QStringLiteral("SELECT rowid FROM dokumenty")).toLongLong(), rowid);
    const RowVersion other = stored();
    EXPECT_EQ(other.fingerprint, loaded.fingerprint) << "every value alike";
    EXPECT_TRUE(anotherRow(loaded, other));
    EXPECT_TRUE(deletedSince(loaded, other));
    EXPECT_FALSE(savedSince(loaded, other));
    EXPECT_FALSE(settledSince(loaded, other));

    const RowVersion again = savedAgainAsNew();
    EXPECT_TRUE(again.isNull());
    EXPECT_FALSE(deletedSince(again, other));
    EXPECT_FALSE(savedSince(again, other));
    EXPECT_EQ(savedAgainMessage(RowKind::Document, QStringLiteral("1/03/2024"), QStringLiteral("4/03/2024")).toStdString(),
              "Dokument nr 1/03/2024 został zapisany ponownie jako nowy pod numerem 4/03/2024.");
    EXPECT_EQ(savedAgainMessage(RowKind::Note, QStringLiteral("1"), QStringLiteral("2")).toStdString(),
              "Notatka nr 1 została zapisana ponownie jako nowa pod numerem 2.");
}

// A row moved into another register, or given another number, keeps its identity: the save of
// an editor that loaded it finds where it is now. A row deleted is found nowhere, and a table whose
// rows never move is not looked through.
TEST_F(RowVersionTest, FindsARowMovedSinceItWasLoadedByItsIdentity)
{
    const VersionedTable dokumenty = movingDocuments();
    const RowVersion loaded = readRowVersion(db, dokumenty, {1, QStringLiteral("1")});
    const auto place = [&] {
        const std::optional<RowPlace> p = findMovedRow(db, dokumenty, loaded);
        return p ? QStringLiteral("%1 %2 %3").arg(p->registerId).arg(p->registerName, p->number).toStdString() : std::string();
    };

    db.execute(QStringLiteral("UPDATE dokumenty SET Rej = 2, Numer = '5' WHERE Numer = '1'"));
    EXPECT_TRUE(deletedSince(loaded, readRowVersion(db, dokumenty, {1, QStringLiteral("1")})));
    EXPECT_EQ(place(), "2 Zarząd 5");
    db.execute(QStringLiteral("UPDATE dokumenty SET Rej = 1, Numer = '3' WHERE Numer = '5'"));
    EXPECT_EQ(place(), "1 Biuro 3");
    EXPECT_EQ(findMovedRow(db, VersionedTable{dokumenty.table, dokumenty.key, QString(), QString(), {}}, loaded), std::nullopt);
    db.execute(QStringLiteral("DELETE FROM dokumenty WHERE Numer = '3'"));
    EXPECT_EQ(place(), "");

    const RowPlace there{2, QStringLiteral("Zarząd"), QStringLiteral("5")};
    EXPECT_EQ(movedSinceMessage(RowKind::Note, QStringLiteral("1"), there).toStdString(),
              "Notatka nr 1 została przeniesiona (przez innego użytkownika lub w innym oknie) po otwarciu jej w tym oknie i "
              "jest teraz notatką nr 5 w rejestrze „Zarząd”. Zmiany z tego okna nie zostały zapisane: otwórz ją tam i wprowadź "
              "je ponownie.");
}

// In a company database the row moved is found by one seek on its identity's index in every table
// of documents, never by reading the whole table (which holds other users' saves while it lasts).
TEST(RowVersionLookup, FindsAMovedDocumentBySeekingItsIdentity)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database db;
    db.open(path);
    const struct {
        const char *table, *registerColumn, *registers;
    } tables[] = {{"kvkor", "Indrko", "swrko"}, {"zadok", "Indrza", "swrza"}, {"kvupo", "Indrup", "swrup"},
                  {"kvter", "Indrte", "swrte"}};
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        VersionedTable documents{table, {QString::fromLatin1(t.registerColumn), QStringLiteral("Numer")}, QString(), QString(), {}};
        documents.registers = QString::fromLatin1(t.registers);
        RowVersion loaded;
        loaded.identity = 77;
        test::StatementLog log(db);
        EXPECT_EQ(findMovedRow(db, documents, loaded), std::nullopt);
        const QStringList lookups = log.matching(QStringLiteral("\\bFROM ") + table + QStringLiteral("\\b"), false);
        ASSERT_EQ(lookups.size(), 1) << t.table;
        const QStringList plan = test::queryPlan(db, lookups.first(), {});
        EXPECT_TRUE(test::seeksOnAnIndex(plan, QStringLiteral("d"))) << plan.join(u'\n').toStdString();
        EXPECT_TRUE(plan.join(u'\n').contains(table + QStringLiteral("_ident"))) << plan.join(u'\n').toStdString();
    }
}

// What a save finds, once its transaction has ended, of the row it found gone from the key it was
// loaded by: moved elsewhere (named), moved back under that key (the save tries again), deleted.
TEST_F(RowVersionTest, TellsWhatBecameOfARowGoneFromItsKey)
{
    const VersionedTable dokumenty = movingDocuments();
    const db::Params key{1, QStringLiteral("1")};
    const RowVersion loaded = readRowVersion(db, dokumenty, key);

    db.execute(QStringLiteral("UPDATE dokumenty SET Rej = 2, Numer = '5' WHERE Numer = '1'"));
    const GoneRow moved = findGoneRow(db, dokumenty, loaded, key);
    EXPECT_EQ(moved.fate, GoneRow::Fate::Moved);
    EXPECT_EQ(QStringLiteral("%1 %2").arg(moved.place.registerName, moved.place.number), u"Zarząd 5");
    db.execute(QStringLiteral("UPDATE dokumenty SET Rej = 1, Numer = '1' WHERE Numer = '5'"));
    EXPECT_EQ(findGoneRow(db, dokumenty, loaded, key).fate, GoneRow::Fate::Back);
    db.execute(QStringLiteral("DELETE FROM dokumenty WHERE Numer = '1'"));
    EXPECT_EQ(findGoneRow(db, dokumenty, loaded, key).fate, GoneRow::Fate::Deleted);
}

// A value is told changed by what the file holds, whatever its type: values that read alike as
// text are still two values. The saver and the moment are read from the forms the row may hold.
TEST_F(RowVersionTest, TellsValuesOfEveryTypeAndReadsTheStamp)
{
    const char *const values[] = {"1", "'1'", "1.0", "x'31'", "''", "x''", "'1 '", "2"};
    QSet<QByteArray> seen;
    for (const char *value : values) {
        db.execute(QStringLiteral("UPDATE wpisy SET Wartosc = %1 WHERE Numer = '2'").arg(QLatin1StringView(value)));
        EXPECT_FALSE(seen.contains(version(QStringLiteral("2")).fingerprint)) << value;
        seen.insert(version(QStringLiteral("2")).fingerprint);
    }

    const struct {
        const char *stored;
        QDateTime savedAt;
    } stamps[] = {
        {"'2024-03-05 10:00:00'", QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
        {"'2024-03-05 23:59:59.250'", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))},
        {"'2024-03-05'", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"'2024-02-30 10:00:00'", QDateTime()},
        {"'2024-03-05 25:00:00'", QDateTime()},
        {"'wczoraj'", QDateTime()},
        {"NULL", QDateTime()},
    };
    for (const auto &s : stamps) {
        db.execute(QStringLiteral("UPDATE wpisy SET Datazap = %1, Indoso = NULL WHERE Numer = '2'").arg(QLatin1StringView(s.stored)));
        const RowVersion v = version(QStringLiteral("2"));
        EXPECT_EQ(v.savedAt(), s.savedAt) << s.stored;
        EXPECT_TRUE(v.savedBy.isEmpty()) << s.stored;
    }
}

// Another user's settlement since the row was loaded is told apart from a save of the row's own
// values, and the question names it and that the save keeps it. A settlement that wrote the values
// it shares with the row (a remark) is still a settlement alone; the question says when the save
// writes its own over them.
TEST_F(RowVersionTest, TellsASettlementSinceTheRowWasLoaded)
{
    settlement = QStringList{QStringLiteral("wartosc")};
    shared = QStringList{QStringLiteral("uwagi")};
    const RowVersion loaded = version(QStringLiteral("1"));
    // Each step writes the row, then the question is asked against the row as loaded at first, or
    // as the step before left it.
    const struct {
        const char *name;
        const char *write;
        bool sinceFirst;
        const char *user;
        bool settled;
        const char *text;
        bool keepsShared = true;
    } steps[] = {
        {"a settlement", "Wartosc = 12300, Indoso = 'JK', Datazap = '2024-03-12 14:07:30'", true, "AB", true,
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2024 o godz. 14:07, po otwarciu go w tym "
         "oknie. Zapis zachowa to rozliczenie. Zapisać dokument?"},
        {"a settlement with a remark", "Uwagi = 'Przelew'", true, "AB", true,
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2024 o godz. 14:07, po otwarciu go w tym "
         "oknie. Zapis zachowa to rozliczenie. Zapisać dokument?"},
        {"a settlement with a remark written over", "Uwagi = 'Przelew'", true, "AB", true,
         "Dokument nr 1 został rozliczony przez innego użytkownika (JK) dnia 12.03.2024 o godz. 14:07, po otwarciu go w tym "
         "oknie. Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi zastąpi uwagami z tego okna. Zapisać "
         "dokument?",
         false},
        {"a settlement and a save", "Tresc = 'Aneks'", true, "AB", true,
         "Dokument nr 1 został zapisany i rozliczony przez innego użytkownika (JK) dnia 12.03.2024 o godz. 14:07, po otwarciu "
         "go w tym oknie. Zapis zachowa to rozliczenie. Zapisać dokument i zastąpić pozostałe zmiany tego użytkownika?"},
        {"both by the user asked", "Tresc = 'Aneks'", true, "JK", true,
         "Dokument nr 1 został zapisany i rozliczony w innym oknie (lub przez Ciebie na innym stanowisku) dnia 12.03.2024 o "
         "godz. 14:07, po otwarciu go w tym oknie. Zapis zachowa to rozliczenie. Zapisać dokument i zastąpić pozostałe "
         "zmiany?"},
        {"a save alone", "Tresc = 'Umowa', Indoso = 'AD'", false, "AB", false,
         "Dokument nr 1 został zapisany przez innego użytkownika (AD) dnia 12.03.2024 o godz. 14:07, po otwarciu go w tym "
         "oknie. Zapisać dokument i zastąpić zmiany tego użytkownika?"},
    };
    for (const auto &step : steps) {
        const RowVersion from = step.sinceFirst ? loaded : version(QStringLiteral("1"));
        db.execute(QStringLiteral("UPDATE wpisy SET %1 WHERE Numer = '1'").arg(QLatin1StringView(step.write)));
        const RowVersion stored = version(QStringLiteral("1"));
        EXPECT_TRUE(savedSince(from, stored)) << step.name;
        EXPECT_EQ(settledSince(from, stored), step.settled) << step.name;
        EXPECT_EQ(savedSinceQuestion(RowKind::Document, QStringLiteral("1"), from, stored, QString::fromLatin1(step.user),
                                     step.keepsShared)
                      .toStdString(),
                  step.text)
            << step.name;
    }
}

// The user's Yes to the question covers the stored version it was asked about and what it said:
// the save asks again once the row was written again, or when the question would say something
// else (the save now writes its own remark over the settlement's).
TEST_F(RowVersionTest, AnAnswerCoversTheVersionAndTheWordsItWasGivenTo)
{
    settlement = QStringList{QStringLiteral("wartosc")};
    shared = QStringList{QStringLiteral("uwagi")};
    RowVersion loaded = version(QStringLiteral("1"));
    const auto mustAsk = [&loaded](const RowVersion &stored, bool keepsShared) {
        return mustAskWriteOver(RowKind::Document, QStringLiteral("1"), loaded, stored, QStringLiteral("AD"), keepsShared);
    };
    EXPECT_FALSE(mustAsk(loaded, true)) << "nothing written since";
    db.execute(QStringLiteral("UPDATE wpisy SET Wartosc = 12300, Uwagi = 'Przelew', Indoso = 'JK', Datazap = '2024-03-12 14:07:30'"
                              " WHERE Numer = '1'"));
    const RowVersion settled = version(QStringLiteral("1"));
    ASSERT_TRUE(mustAsk(settled, true));
    keepAgreement(loaded, settled, savedSinceQuestion(RowKind::Document, QStringLiteral("1"), loaded, settled, QStringLiteral("AD")));
    EXPECT_FALSE(mustAsk(settled, true));
    EXPECT_TRUE(savedSince(loaded, settled)) << "the version loaded stays what it was";
    EXPECT_TRUE(mustAsk(settled, false));

    db.execute(QStringLiteral("UPDATE wpisy SET Uwagi = 'Przelew 2' WHERE Numer = '1'"));
    EXPECT_TRUE(mustAsk(version(QStringLiteral("1")), true));
}

// The question names the row by its number and the other user and the moment of the save as far
// as the row holds them and they moved since the row was loaded. A save under the asking user's
// own symbol came from another window of this user, not from another user.
TEST(RowVersionQuestion, NamesWhatTheRowHolds)
{
    const QString ten = QStringLiteral("2024-03-05 10:00:00");
    const QString later = QStringLiteral("2024-03-12 14:07:30");
    const struct {
        const char *name;
        RowKind kind;
        const char *number;
        RowVersion loaded;
        RowVersion stored;
        const char *user;
        const char *text;
    } cases[] = {
        {"saver and moment",
         RowKind::Document,
         "1/03/2024",
         {"a", "AD", ten},
         {"b", "JK", later},
         "AD",
         "Dokument nr 1/03/2024 został zapisany przez innego użytkownika (JK) dnia 12.03.2024 o godz. 14:07, po otwarciu go w "
         "tym oknie. Zapisać dokument i zastąpić zmiany tego użytkownika?"},
        {"the moment alone",
         RowKind::Note,
         "4",
         {"a", {}, ten},
         {"b", {}, later},
         "AD",
         "Notatka nr 4 została zapisana przez innego użytkownika dnia 12.03.2024 o godz. 14:07, po otwarciu jej w tym oknie. "
         "Zapisać notatkę i zastąpić zmiany tego użytkownika?"},
        {"a write that left the stamp",
         RowKind::Contractor,
         "7",
         {"a", "AD", ten},
         {"b", "AD", ten},
         "AD",
         "Kontrahent nr 7 został zapisany przez innego użytkownika po otwarciu go w tym oknie. Zapisać kontrahenta i zastąpić "
         "zmiany tego użytkownika?"},
        {"the saver alone",
         RowKind::Representative,
         "8",
         {"a", "AD", {}},
         {"b", "JK", {}},
         "AD",
         "Przedstawiciel nr 8 został zapisany przez innego użytkownika (JK), po otwarciu go w tym oknie. Zapisać "
         "przedstawiciela i zastąpić zmiany tego użytkownika?"},
        {"the user's own save elsewhere",
         RowKind::Document,
         "1/03/2024",
         {"a", "AD", ten},
         {"b", "AD", later},
         "AD",
         "Dokument nr 1/03/2024 został zapisany w innym oknie (lub przez Ciebie na innym stanowisku) dnia 12.03.2024 o godz. "
         "14:07, po otwarciu go w tym oknie. Zapisać dokument i zastąpić tamte zmiany?"},
        {"the user's own save over another user's",
         RowKind::Contractor,
         "7",
         {"a", "JK", ten},
         {"b", "AD", {}},
         "AD",
         "Kontrahent nr 7 został zapisany w innym oknie (lub przez Ciebie na innym stanowisku) po otwarciu go w tym oknie. "
         "Zapisać kontrahenta i zastąpić tamte zmiany?"},
        {"the user's own symbol in another case",
         RowKind::Note,
         "2",
         {"a", "ŁK", ten},
         {"b", "łk", later},
         "ŁK",
         "Notatka nr 2 została zapisana w innym oknie (lub przez Ciebie na innym stanowisku) dnia 12.03.2024 o godz. 14:07, "
         "po otwarciu jej w tym oknie. Zapisać notatkę i zastąpić tamte zmiany?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(savedSinceQuestion(c.kind, QString::fromUtf8(c.number), c.loaded, c.stored, QString::fromUtf8(c.user))
                      .toStdString(),
                  c.text)
            << c.name;
}

// A window reads its rows with their versions in one statement, the row's columns after the values
// it shows, joined with other tables whose columns bear the same names: each version is byte for
// byte the one a save reads of the row, whatever its values, and the values come as forEachRow
// gives them.
TEST_F(RowVersionTest, RowsReadWithTheirValuesCarryTheVersionASaveReads)
{
    settlement = QStringList{QStringLiteral("wartosc")};
    shared = QStringList{QStringLiteral("uwagi")};
    db.execute(QStringLiteral("CREATE TABLE osoby (Indoso TEXT, Datazap TEXT, Uwagi TEXT)"));
    db.execute(QStringLiteral("INSERT INTO osoby VALUES ('AD', '2020-01-01', 'kierownik')"));
    db.execute(QStringLiteral("INSERT INTO wpisy VALUES (1, '3', x'00ff', 'l', NULL, NULL, 2.5, ''), "
                              "(1, '4', 'Zażółć', NULL, 'XY', 'wczoraj', 7, 'uwaga'), (2, '1', NULL, NULL, NULL, NULL, NULL, NULL)"));
    const QString sql = QStringLiteral("SELECT w.Numer, o.Uwagi, w.Wartosc, w.* FROM wpisy w LEFT JOIN osoby o ON o.Indoso = w.Indoso "
                                       "WHERE w.Rej = ? ORDER BY w.Numer");
    QStringList numbers;
    forEachRowWithVersion(db, wpisy(), sql, {1}, 3, [&](const QList<QVariant> &values, RowVersion &&read) {
        ASSERT_EQ(values.size(), 3);
        const QString numer = values.at(0).toString();
        numbers << numer;
        const RowVersion stored = version(numer);
        EXPECT_EQ(read.fingerprint, stored.fingerprint) << qPrintable(numer);
        EXPECT_EQ(read.savedBy, stored.savedBy) << qPrintable(numer);
        EXPECT_EQ(read.stamp, stored.stamp) << qPrintable(numer);
        EXPECT_EQ(read.ownSize, stored.ownSize) << qPrintable(numer);
        EXPECT_EQ(read.sharedSize, stored.sharedSize) << qPrintable(numer);
        EXPECT_EQ(read.settlementSize, stored.settlementSize) << qPrintable(numer);
        EXPECT_EQ(values.at(1).isNull(), read.savedBy != u"AD") << qPrintable(numer);
        if (numer == u"3") {
            EXPECT_EQ(values.at(2), QVariant(2.5));
        }
    });
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

    // The row's identity, kept apart from its values, comes with it too.
    const VersionedTable dokumenty = movingDocuments();
    int rows = 0;
    forEachRowWithVersion(db, dokumenty, QStringLiteral("SELECT Numer, d.* FROM dokumenty d"), {}, 1,
                          [&](const QList<QVariant> &values, RowVersion &&read) {
                              ++rows;
                              const RowVersion stored = readRowVersion(db, dokumenty, {1, values.at(0)});
                              EXPECT_TRUE(read.identity);
                              EXPECT_EQ(read.identity, stored.identity);
                              EXPECT_EQ(read.fingerprint, stored.fingerprint);
                          });
    EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace kv::lists
