/*
 * Gives each test its own database file in a temporary directory, filled with the rows that
 * entries refer to. The constructor creates the file, opens it, sets the catalog and inserts the
 * base rows; a test then adds entries and reads them back with the small query helpers.
 */
#pragma once

// A company database with three departments, one postal kind and correspondence registers, and
// a helper that adds entries with only the fields a test cares about.

#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"
#include "support/text.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace kv::registers::test {

class KorFixture : public ::testing::Test {
protected:
    KorFixture()
    {
        schema::createDatabase(dir.file(QStringLiteral("firma.kvb")));
        d.open(dir.file(QStringLiteral("firma.kvb")));
        d.setCatalog(&schema::catalog());
        // The ids have gaps, so a department's place in the list does not equal its id.
        d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat'), (3, 'Archiwum'), (13, 'Biuro')"));
        d.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, Nazwa) VALUES (1, 'Polecony'), (2, 'Zwykły')"));
        addRegister(1, QStringLiteral("Przychodzące"), QStringLiteral("O"));
        addRegister(2, QStringLiteral("Wychodzące"), QStringLiteral("W"));
    }

    void addRegister(int id, const QString &name, const QString &kind, const QString &numberTemplate = QStringLiteral("Numer"))
    {
        d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES (?, ?, ?, -1, -1, ?)"),
                  {id, name, kind, numberTemplate});
    }

    // An entry of 5 March 2024 in department 1 unless `fields` says otherwise.
    void addEntry(int reg, const QString &numer, QMap<QString, QVariant> fields = {})
    {
        // Rok and Miesiac are set apart from Data and not worked out from it. A test that passes
        // another date must pass its year and month too.
        QMap<QString, QVariant> row = {{QStringLiteral("Indrko"), reg},
                                       {QStringLiteral("Numer"), numer},
                                       {QStringLiteral("Data"), QStringLiteral("2024-03-05")},
                                       {QStringLiteral("Rok"), 2024},
                                       {QStringLiteral("Miesiac"), 3},
                                       {QStringLiteral("Indkom"), 1},
                                       {QStringLiteral("Indoso"), QStringLiteral("AD")},
                                       {QStringLiteral("Datazap"), QStringLiteral("2024-03-05 10:00:00")}};
        // A given field replaces the default of the same name, or adds a column that has none.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            row[it.key()] = it.value();
        QStringList marks;
        db::Params values;
        // QMap walks its values in key order, the same order in which keys() lists the columns
        // below. That keeps each bound value with its column.
        for (const QVariant &v : row) {
            marks << QStringLiteral("?");
            values << v;
        }
        d.execute(QStringLiteral("INSERT INTO kvkor (") + row.keys().join(u", ") + QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
                  values);
    }

    QVariant field(int regId, const QString &numer, const QString &name)
    {
        // A column name cannot be bound as a parameter, so it is pasted into the statement;
        // register and number are bound.
        return d.scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM kvkor WHERE Indrko = ? AND Numer = ?"), {regId, numer});
    }
    QStringList column(const QString &sql, const db::Params &params = {})
    {
        // Collects only the first column of each row, as text, in the order the query returns
        // them.
        QStringList out;
        d.forEachRow(sql, params, [&out](const QList<QVariant> &r) {
            out << r.at(0).toString();
            return true;
        });
        return out;
    }
    qint64 count(const QString &table) { return d.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong(); }


    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file. Keep dir declared first.
    kv::test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
};


}  // namespace kv::registers::test
