#pragma once

#include "platform/db/database.h"
#include "schema/structure.h"
#include "scheduler/notes/note.h"

#include "support/test_dirs.h"

#include <QDate>

#include <gtest/gtest.h>

namespace kv::test {

// A company database with one scheduler register, two statuses and accounting periods for
// January to June 2024.
class NotesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione')"));
        for (int m = 1; m <= 6; ++m)
            addPeriod(2024, m);
        rejestr = addRegister(QStringLiteral("Biuro"), QStringLiteral("Numer/Miesiąc/Rok[4]"), true);
    }

    void addPeriod(int year, int month)
    {
        database.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (?, ?)"), {year, month});
    }

    qint32 addRegister(const QString &name, const QString &numberTemplate, bool monthly, bool automatic = true)
    {
        database.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon, NumMiesieczna) "
                                    "VALUES (?, 'P', '--;', ?, ?, ?)"),
                     {name, automatic, numberTemplate, monthly});
        return qint32(database.lastInsertId());
    }

    // A new note of user "AB" in the fixture's register.
    scheduler::Note note(const QDate &date, const QString &number = QStringLiteral("1/03/2024")) const
    {
        scheduler::Note n;
        n.indrte = rejestr;
        n.numer = number;
        n.data = date;
        n.godz = QStringLiteral("08:30");
        n.czasTrw = 1.3f;
        n.indstt = 1;
        n.tresc = QStringLiteral("Spotkanie");
        n.owner = QStringLiteral("AB");
        return n;
    }

    int count(const QString &where = QStringLiteral("1 = 1"))
    {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM kvter WHERE ") + where).toInt();
    }

    QStringList column(const QString &sql)
    {
        QStringList values;
        for (db::Recordset rs = database.openRecordset(sql); !rs.eof(); rs.moveNext())
            values << rs.field(0).toString();
        return values;
    }

    TempDir dir;
    QString path;
    db::Database database;
    qint32 rejestr = 0;
};

}  // namespace kv::test
