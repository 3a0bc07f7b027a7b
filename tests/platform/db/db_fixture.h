#pragma once

#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "platform/db/table_def.h"

#include "support/test_dirs.h"

#include <gtest/gtest.h>

namespace kv::test {

// A database with two small tables: people (a counter, a unique name, a size limit, a yes/no,
// money, a date, a blob) and notes (rows keyed by text, pointing at people).
inline db::Catalog sampleCatalog()
{
    using namespace db::col;
    db::TableDef people;
    people.name = QStringLiteral("osoby");
    people.columns = {counter(QStringLiteral("Indos")),
                      text(QStringLiteral("Nazwa"), 10, true, false),
                      text(QStringLiteral("Miasto"), 30),
                      yesNo(QStringLiteral("Aktywny")),
                      currency(QStringLiteral("Kwota")),
                      date(QStringLiteral("Data")),
                      withRule(longInt(QStringLiteral("Wiek")), QStringLiteral("Wiek >= 0"), QStringLiteral("Wiek nie może być ujemny.")),
                      binary(QStringLiteral("Logo"))};
    people.indexes = {{QStringLiteral("osoby_nazwa"), {QStringLiteral("Nazwa")}, true}};
    db::TableDef notes;
    notes.name = QStringLiteral("notki");
    notes.columns = {longInt(QStringLiteral("Indos"), true), text(QStringLiteral("Numer"), 20, true), memo(QStringLiteral("Tresc"))};
    notes.primaryKey = {QStringLiteral("Indos"), QStringLiteral("Numer")};
    notes.foreignKeys = {{{QStringLiteral("Indos")}, QStringLiteral("osoby"), {QStringLiteral("Indos")}}};
    notes.indexes = {{QStringLiteral("notki_numer"), {QStringLiteral("Indos"), QStringLiteral("val(Numer) DESC")}, false}};
    return db::Catalog({people, notes});
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        db.create(path);
        for (const db::TableDef &t : catalog.tables()) {
            db.execute(db::createTableSql(t));
            for (const QString &sql : db::createIndexSql(t))
                db.execute(sql);
        }
        db.setCatalog(&catalog);
    }

    qint64 addPerson(const QString &name, const QVariant &city = {})
    {
        db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Miasto) VALUES (?, ?)"), {name, city});
        return db.lastInsertId();
    }

    TempDir dir;
    QString path;
    db::Catalog catalog = sampleCatalog();
    db::Database db;
};

// Runs a statement and returns the error code it failed with; fails the test when it passes.
template<typename F>
db::ErrorCode errorOf(F &&f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e.code();
    }
    ADD_FAILURE() << "no error raised";
    return db::ErrorCode::Other;
}

}  // namespace kv::test
