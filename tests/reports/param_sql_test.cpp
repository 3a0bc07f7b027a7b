/*
 * Builds report parameters by hand, turns them into SQL conditions with RepParamsToSql and checks
 * both the text and what it finds in a real database. The first test looks at the generated
 * strings alone: placeholders, bound values, ordering and description. The second creates a small
 * register, runs the conditions as a WHERE clause and compares the document numbers returned.
 * Parameters are reached by position counted from 1, in the order they were added.
 */
#include "platform/db/database.h"
#include "reports/catalogue.h"
#include "reports/param_sql.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

ReportParam whereParam(const char *title, const char *type, const char *field, const char *op, const QVariant &value)
{
    ReportParam p;
    p.Title = QString::fromUtf8(title);
    p.Kind = QStringLiteral("WHERE");
    p.DataType = QString::fromUtf8(type);
    p.Field = QString::fromUtf8(field);
    p.Operator = QString::fromUtf8(op);
    p.Value = value;
    p.ValueText = value.toString();
    return p;
}

TEST(ParamSql, ConditionsAreBoundAndTheOrderComesFromTheList)
{
    ReportParams params;
    params.add(whereParam("Rodzaj przesyłki", "NUMBER", "kvkor.Indrpp", "", 3));
    params.add(whereParam("Wymaga wyjaśnień", "NUMBER", "kvkor.Wymwyj", "=", QStringLiteral("True")));
    params.add(whereParam("Od daty", "DATE", "kvkor.data", ">=", QDate(2024, 3, 7)));
    params.add(whereParam("Kontrahent", "CLICK", "kvkor.indkon", "=", QVariant()));
    const CatalogueEntry rpkor = RepCatalogue(QStringLiteral("RPKOR"), {});
    // The catalogue's order and sort parameters become numbers 5 and 6 here, which is how the loop
    // below reaches them.
    params.add(rpkor.params.at(11));
    params.add(rpkor.params.at(12));

    const struct {
        const char *order;
        const char *sort;
        const char *expected;
    } orders[] = {
        {"2", "DESC", "ORDER BY 2 DESC"},
        {"9,2", "ASC", "ORDER BY 9,2 ASC"},
        {"2; DROP TABLE kvkor", "ASC", "ORDER BY 2 ASC"},
        {"23", "ASC; DELETE", "ORDER BY 23 ASC"},
    };
    // The ordering goes into the statement as text, not as a bound value, so what does not fit is
    // dropped: "2; DROP TABLE kvkor" leaves column 2, and "ASC; DELETE" comes out as ASC. The
    // three conditions carry just two values, because "True" becomes "<> 0" without a placeholder
    // and the empty Kontrahent adds nothing.
    for (const auto &o : orders) {
        params.at(5).Value = QString::fromUtf8(o.order);
        params.at(6).Value = QString::fromUtf8(o.sort);
        const ParamSql sql = RepParamsToSql(params, {});
        EXPECT_EQ(sql.order, QString::fromUtf8(o.expected)) << o.order;
        EXPECT_EQ(sql.conditions, QStringLiteral("kvkor.Indrpp = ? AND kvkor.Wymwyj <> 0 AND kvkor.data >= ?"));
        EXPECT_EQ(sql.values, (db::Params{3, QStringLiteral("2024-03-07")}));
        EXPECT_FALSE(sql.failed);
    }
    // The first parameter was added with no operator and now holds "=", which the description
    // shows too.
    EXPECT_EQ(params.at(1).Operator, QStringLiteral("="));
    EXPECT_TRUE(RepParamsToSql(params, {}).description.startsWith(QStringLiteral("Rodzaj przesyłki = 3; ")));

    // A value that cannot be a condition fails the whole result.
    params.at(1).Value = QStringLiteral("abc");
    const ParamSql failed = RepParamsToSql(params, {});
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.conditions.isEmpty());
    EXPECT_EQ(failed.description, QStringLiteral("błąd parametru: Rodzaj przesyłki"));
}

TEST(ParamSql, TextsFindTheirRowsAndDocumentNumbersCompareByKey)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database db;
    db.open(path);
    db.setCatalog(&schema::catalog());
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Pisma', 'O')"));
    const char *names[] = {"O'Brien", "100% Acme", "100 Acme", "Nowak"};
    for (int i = 0; i < 4; ++i) {
        // Numbers run from 9 to 12 in the order of the names, so 9 is O'Brien and 12 is Nowak.
        db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Nazkon) "
                                  "VALUES (1, ?, '2024-03-01', 2024, 3, 1, 'AD', '2024-03-01 10:00:00', ?)"),
                   {QString::number(i + 9), QString::fromUtf8(names[i])});
    }
    const auto numbers = [&db](const ParamSql &sql) {
        QStringList found;
        db.forEachRow(QStringLiteral("SELECT Numer FROM kvkor WHERE ") + sql.conditions + QStringLiteral(" ORDER BY Numer"),
                      sql.values, [&found](const QList<QVariant> &row) {
                          found.append(row.at(0).toString());
                          return true;
                      });
        return found;
    };
    const struct {
        const char *op;
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"=", "O'Brien", {"9"}},
        {"LIKE", "100%*", {"10"}},
        {"LIKE", "100*", {"10", "11"}},
        {"LIKE", "n*", {"12"}},
    };
    // The star is the wildcard, while a typed percent sign is taken literally: "100%*" finds 10
    // alone, "100*" finds 10 and 11. "n*" finds Nowak, so case does not count.
    for (const auto &c : cases) {
        ReportParams params;
        params.add(whereParam("Nazwa kontrahenta", "TEXT", "kvkor.Nazkon", c.op, QString::fromUtf8(c.typed)));
        EXPECT_EQ(numbers(RepParamsToSql(params, {})), c.expected) << c.typed;
    }

    // "Od numeru" compares the documents' keys; a number no longer in the register adds nothing.
    ReportParams range;
    ReportParam from = whereParam("Od numeru", "NUMDOK", "", ">=", QStringLiteral("11"));
    from.DocTable = QStringLiteral("kvkor");
    range.add(from);
    // Knows one document, 11, whose key joins year, month and padded number. Documents 11 and 12
    // reach that key, 9 and 10 fall below it. An empty optional means the number was not found.
    const DocumentKey key = [](const ReportParam &p) -> std::optional<QString> {
        if (p.Value.toString() == u"11")
            return QStringLiteral("20240300011");
        return std::nullopt;
    };
    EXPECT_EQ(numbers(RepParamsToSql(range, key)), (QStringList{"11", "12"}));
    range.at(1).Value = QStringLiteral("99");
    const ParamSql none = RepParamsToSql(range, key);
    EXPECT_TRUE(none.conditions.isEmpty());
    EXPECT_TRUE(none.description.isEmpty());
}

}  // namespace
