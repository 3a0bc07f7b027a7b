/*
 * Runs the condition built by GridSelectedList against a small in-memory-sized table and compares
 * the rows it finds. Selected keys travel as bound values beside the SQL text, so quotes or SQL
 * inside a key stay plain data. The checks go through one lambda that builds the query, runs it
 * and collects the keys in order.
 */
#include "shell/clipboard.h"
#include "shell/grid_selection.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include "support/test_dirs.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

TEST(GridSelectedList, SelectedNumbersGoAsBoundValuesAndSelectExactlyTheirRows)
{
    test::TempDir dir;
    db::Database database;
    database.create(dir.file(QStringLiteral("rows.kvb")));
    database.execute(QStringLiteral("CREATE TABLE kor (Numer TEXT PRIMARY KEY)"));
    for (const char *numer : {"12/O'Brien", "12/O", "Brien", "3", "5"})
        database.execute(QStringLiteral("INSERT INTO kor (Numer) VALUES (?)"), {QString::fromUtf8(numer)});

    // An empty condition adds no WHERE, so the query then returns the whole table.
    const auto selectedRows = [&database](const QStringList &keys) {
        const SqlCondition condition = GridSelectedList(keys, QStringLiteral("Numer"));
        QString sql = QStringLiteral("SELECT Numer FROM kor");
        if (!condition.isEmpty())
            sql += QStringLiteral(" WHERE ") + condition.sql;
        QStringList found;
        db::Recordset rs = database.openRecordset(sql + QStringLiteral(" ORDER BY Numer"), condition.values);
        for (; !rs.eof(); rs.moveNext())
            found.append(rs.field(0).toString());
        return found;
    };

    EXPECT_EQ(selectedRows({"12/O'Brien"}), (QStringList{"12/O'Brien"}));
    EXPECT_EQ(selectedRows({"5", "3", "5"}), (QStringList{"3", "5"}));
    EXPECT_TRUE(selectedRows({"x' OR '1'='1"}).isEmpty());
    EXPECT_EQ(selectedRows({}).size(), 5);  // no selection sets no limit

    const SqlCondition twice = GridSelectedList({"5", "3", "5"}, QStringLiteral("Numer"));
    // The keys are bound as one JSON array: the second "5" is dropped and the order of first
    // appearance stays.
    EXPECT_EQ(twice.values, (db::Params{QStringLiteral("[\"5\",\"3\"]")}));
    // A selection larger than a statement's count of bound values.
    QStringList many;
    // Odd i gives "3" and even i gives 100000 to 139998, none of which is in the table, so one row
    // matches.
    for (int i = 0; i < 40000; ++i)
        many << QString::number(i % 2 ? 3 : 100000 + i);
    EXPECT_EQ(selectedRows(many), (QStringList{"3"}));
    // A column name carrying a bracket or a line end gives an empty condition.
    EXPECT_TRUE(GridSelectedList({"3"}, QStringLiteral("Numer) OR (1=1")).isEmpty());
    EXPECT_TRUE(GridSelectedList({"3"}, QStringLiteral("Numer\n")).isEmpty());

    // A key holding a NUL character selects nothing, never the row its beginning names.
    const QString withNul = QStringLiteral("3") + QChar(0) + QStringLiteral("x");
    EXPECT_TRUE(selectedRows({withNul}).isEmpty());
    EXPECT_EQ(selectedRows({withNul, QStringLiteral("5")}), (QStringList{"5"}));
}

}  // namespace
}  // namespace kv::shell
