// The rights predicates over their truth table and the accounting-period check, on a company
// database made in a temporary folder.

#include "core_fixture.h"

#include "core/base_db.h"
#include "core/period_check.h"
#include "core/rights.h"
#include "platform/db/database.h"
#include "schema/structure.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// GoogleTest builds a new RightsTest for every TEST_F, so a table dropped or a parameter saved in
// one test doesn't carry over to the next.
class RightsTest : public CoreTest {
protected:
    RightsTest()
    {
        // Members are initialised before this body runs, so path is already set. The schema has to
        // exist in the file before database opens it.
        schema::createDatabase(path);
        database.open(path);
    }

    // The context holds a pointer to database, not a copy. JK is the part that recurs in the
    // parameter names UPRJKswrko and USEREDJK.
    core::RightsContext user(const QString &level, bool readOnlyEntry = false)
    {
        return {&database, QStringLiteral("JK"), level, readOnlyEntry};
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
    void setParameter(const QString &name, const QString &value) { ASSERT_TRUE(core::BaseParSave(database, name, value)); }

    // Needs dir from the base class, which is built first. On teardown database is destroyed
    // before dir.
    QString path = dir.file(QStringLiteral("firma.kvb"));
    db::Database database;
};

TEST_F(RightsTest, ReadOnlyTruthTable)
{
    // An entry for the id in the UPR list decides first: "5e," opens 5 for editing even at level P
    // or in a read-only database, and "5p," closes it even for E+W. Without an entry, level P or
    // the read-only flag gives view only. Id 0 with a table named is view only, while an empty
    // table name leaves the list out.
    const struct {
        const char *name;
        const char *level;
        bool readOnlyEntry;
        const char *upr;  // the UPR list for swrko; nullptr: none stored
        const char *table;
        qint32 id;
        bool readOnly;
    } cases[] = {
        {"editor, no list", "E+W", false, nullptr, "swrko", 5, false},
        {"a register's table with id 0", "E+W", false, "5e,", "swrko", 0, true},
        {"viewer, no table", "P+W", false, "5e,", "", 5, true},
        {"editor, no table", "E+W", false, nullptr, "", 0, false},
        {"view-only entry for 5", "E+W", false, "5p,", "swrko", 5, true},
        {"15 is not 5", "E+W", false, "5p,", "swrko", 15, false},
        {"edit entry beats level P", "P+W", false, "5e,", "swrko", 5, false},
        {"level P for another register", "P+W", false, "5e,", "swrko", 15, true},
        {"edit entry beats a read-only database", "E+W", true, "5e,", "swrko", 5, false},
        {"read-only database without an entry", "E+W", true, "5e,", "swrko", 7, true},
        {"3 is not 13", "E+W", false, "13e,", "swrko", 3, false},
        {"a later entry", "P", false, "3p,13e,", "swrko", 13, false},
        {"the list of another table", "P", false, "5e,", "swrza", 5, true},
    };
    for (const auto &c : cases) {
        // The rows share one database, so without this a row with nullptr would see the list
        // stored by an earlier row.
        database.execute(QStringLiteral("DELETE FROM dbpar WHERE Indpar LIKE 'UPR%'"));
        // The list is stored under swrko whatever table the row asks about, so the swrza row finds
        // none and falls back to level P.
        if (c.upr)
            setParameter(QStringLiteral("UPRJKswrko"), QString::fromUtf8(c.upr));
        const core::RightsContext rights = user(QString::fromUtf8(c.level), c.readOnlyEntry);
        EXPECT_EQ(core::UserReadOnly(rights, QString::fromUtf8(c.table), c.id), c.readOnly) << c.name;
    }
}

TEST_F(RightsTest, WhatCannotBeDecidedIsViewOnly)
{
    // No database entry at the chooser's position.
    core::RightsContext rights = user(QStringLiteral("E+W"));
    // Unset differs from false here: with false, an E+W user and no table name would be allowed to
    // edit.
    rights.databaseReadOnly.reset();
    EXPECT_TRUE(core::UserReadOnly(rights, QString(), 0));
    EXPECT_TRUE(core::UserReadOnly(rights, QStringLiteral("swrko"), 5));

    // A parameter that cannot be read (reported by the read) gives view only, not editing.
    setParameter(QStringLiteral("UPRJKswrko"), QStringLiteral("5e,"));
    // The list just saved would have granted editing of 5, so view only can come only from the
    // failed read.
    database.execute(QStringLiteral("DROP TABLE dbpar"));
    EXPECT_TRUE(core::UserReadOnly(user(QStringLiteral("E+W")), QStringLiteral("swrko"), 5));
    // A single entry also shows that the two calls with the unset flag above reported no error.
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("BaseParRead")});

    core::RightsContext closed = user(QStringLiteral("E+W"));
    // With a table named the list is needed and can't be read, so the answer is view only. Without
    // one the level decides, and E+W may edit.
    closed.database = nullptr;
    EXPECT_TRUE(core::UserReadOnly(closed, QStringLiteral("swrko"), 5));
    EXPECT_FALSE(core::UserReadOnly(closed, QString(), 0));
}

TEST_F(RightsTest, OwnDocumentsAndPrinting)
{
    // Only the exact text "1" turns the restriction on; spaces aren't trimmed.
    const struct {
        const char *value;
        bool ownOnly;
    } cases[] = {{"1", true}, {"1 ", false}, {" 1", false}, {"0", false}, {"", false}};
    for (const auto &c : cases) {
        // Each pass saves under the same name, so the loop relies on the new value replacing the
        // last one.
        setParameter(QStringLiteral("USEREDJK"), QString::fromUtf8(c.value));
        EXPECT_EQ(core::UserEditOwnOnly(user(QStringLiteral("E+W"))), c.ownOnly) << '"' << c.value << '"';
    }
    EXPECT_TRUE(core::UserCanPrint(user(QStringLiteral("P+W"))));
    EXPECT_FALSE(core::UserCanPrint(user(QStringLiteral("EDP"))));
}

TEST_F(RightsTest, PeriodCheck)
{
    database.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac, nazwa) VALUES (2024, 3, 'marzec')"));
    qint16 year = 0;
    quint8 month = 0;
    // The stored period is a year and a month, so the last day of March still belongs to it.
    EXPECT_TRUE(core::OkresCheck(database, dialogs, QDate(2024, 3, 31), year, month));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);

    // One day later falls outside, yet year and month are still filled in from the date.
    EXPECT_FALSE(core::OkresCheck(database, dialogs, QDate(2024, 4, 1), year, month));
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 4);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(
        QStringLiteral("Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych bazy. ")));
    EXPECT_EQ(dialogs.last().text, core::kPeriodWarning);
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    EXPECT_TRUE(dialogs.last().title.isEmpty());

    // A period table that cannot be read counts as a missing period.
    database.execute(QStringLiteral("DROP TABLE dboko"));
    // March passed above, so the refusal comes from the missing table. The recorded dialogs add
    // up, hence 2.
    EXPECT_FALSE(core::OkresCheck(database, dialogs, QDate(2024, 3, 1), year, month));
    EXPECT_EQ(dialogs.shown().size(), 2);
}

}  // namespace
}  // namespace kv::test
