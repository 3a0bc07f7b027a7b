#pragma once

#include "platform/db/database.h"
#include "schema/structure.h"
#include "scheduler/notes/note.h"

#include "support/test_dirs.h"

#include <QDate>
#include <QFile>
#include <QtEndian>

#include <algorithm>

#include <gtest/gtest.h>

namespace kv::test {

// A WAV file of a tenth of a second of silence, mono at 8000 Hz, in the format (1 integer PCM,
// 3 floating point, 0x55 MP3, ...) and sample size given; `before` is a chunk put ahead of the
// format chunk.
inline QByteArray waveBytes(quint16 format = 1, quint16 bits = 16, const QByteArray &before = {})
{
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint16 block = quint16(std::max(1, bits / 8));
    const QByteArray samples(800 * block, '\0');
    const QByteArray body = "WAVE" + before + "fmt " + le32(16) + le16(format) + le16(1) + le32(8000)
                            + le32(8000 * block) + le16(block) + le16(bits) + "data" + le32(quint32(samples.size()))
                            + samples;
    return "RIFF" + le32(quint32(body.size())) + body;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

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
