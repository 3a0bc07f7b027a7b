/*
 * Checks how correspondence registers are created, saved and deleted, and how an entry is turned
 * into database fields and read back. Each test starts from the fixture's registers, adds the
 * entries it needs, calls one of the register functions and compares both the returned status and
 * the stored rows. The status matters as much as the data, since some refusals leave everything as
 * it was while others still write a part.
 */
#include "registers/correspondence/entry.h"
#include "registers/correspondence/register_row.h"

#include "correspondence_fixture.h"

namespace kv::registers::test {
namespace {

class KorRegisterTest : public KorFixture {
protected:
    // Takes a whole query with its parameters, so conditions can be counted as well as whole
    // tables.
    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }
};

// The four examples are two numbers for the given month and two for the next. With continuous
// numbering April goes on with 3 and 4; with monthly numbering it starts again at 1. A pattern
// without the month shows no sign of the change.
TEST_F(KorRegisterTest, ExamplesFollowTheContinuity)
{
    const QDate day(2024, 3, 15);
    EXPECT_EQ(str(numberExamples(QStringLiteral("Numer/Miesiąc/Rok[2]"), false, day)),
              "Przykładowe numery:\r\n1/03/24; 2/03/24; 3/04/24; 4/04/24");
    EXPECT_EQ(str(numberExamples(QStringLiteral("Numer/Miesiąc/Rok[2]"), true, day)),
              "Przykładowe numery:\r\n1/03/24; 2/03/24; 1/04/24; 2/04/24");
    EXPECT_EQ(str(numberExamples(QStringLiteral("Numer/Rok[4]/KO"), false, day)),
              "Przykładowe numery:\r\n1/2024/KO; 2/2024/KO; 3/2024/KO; 4/2024/KO");
}

TEST_F(KorRegisterTest, CreatingRefusesANameThatExistsInAnyLetterCase)
{
    // The name is made of Polish letters on purpose: SQLite's built-in case folding covers ASCII
    // only, so it would take Łódź and ŁÓDŹ for different names.
    addRegister(5, QStringLiteral("Łódź"), QStringLiteral("O"));
    KorRegisterRow row;
    row.nazwa = QStringLiteral("ŁÓDŹ");
    row.rodzaj = QStringLiteral("W");
    EXPECT_EQ(createKorRegister(d, row, dialogs), KorWrite::NameTaken);
    row.nazwa = QStringLiteral("Kraków");
    qint32 id = 0;
    ASSERT_EQ(createKorRegister(d, row, dialogs, &id), KorWrite::Done);
    const std::optional<KorRegisterRow> stored = readKorRegister(d, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(str(stored->nazwa), "Kraków");
    EXPECT_TRUE(stored->NumAuto);
    EXPECT_FALSE(stored->Sprawa);
    EXPECT_TRUE(stored->Startkom.isNull());
    // A register without a kind is refused by the record check, which tells the user.
    row.nazwa = QStringLiteral("Bez rodzaju");
    row.rodzaj.clear();
    EXPECT_EQ(createKorRegister(d, row, dialogs), KorWrite::Refused);
    // The only dialog so far, so the taken name was reported by its status alone, without a
    // message.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko")), 4);
}

TEST_F(KorRegisterTest, DeletingTakesEntriesAttachmentsAndLinksNamingThemInOneGo)
{
    // Links run both ways between the registers: 1/1 names 2/7, while 2/7 and 2/8 name entries of
    // register 1. Only the latter would be left pointing at nothing once register 1 is gone.
    addEntry(1, QStringLiteral("1"), {{"WymIndrko", 2}, {"WymNumer", "7"}});
    addEntry(1, QStringLiteral("2"));
    addEntry(2, QStringLiteral("7"), {{"OdpIndrko", 1}, {"OdpNumer", "1"}});
    addEntry(2, QStringLiteral("8"), {{"WymIndrko", 1}, {"WymNumer", "2"}});
    for (const auto &[reg, number] : {std::pair{1, "1"}, std::pair{1, "2"}, std::pair{2, "7"}})
        d.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, nazwa, plik) VALUES ('KVKOR', ?, ?, 'skan', '/tmp/x')"),
                  {reg, QString::fromUtf8(number)});

    EXPECT_EQ(deleteKorRegister(d, 1), KorDelete::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko WHERE Indrko = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 2")), 1);
    // The links of register 2 are emptied in both parts, register and number, so no half of a link
    // remains.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = 2 AND (OdpIndrko IS NOT NULL OR OdpNumer IS NOT NULL "
                                   "OR WymIndrko IS NOT NULL OR WymNumer IS NOT NULL)")),
              0);
}

TEST_F(KorRegisterTest, ARegisterHoldingAClosedMonthIsNotDeleted)
{
    addEntry(1, QStringLiteral("1"));
    // One entry with wskzam set is enough to keep the whole register, including entry 1, which is
    // not closed.
    addEntry(1, QStringLiteral("2"), {{"wskzam", -1}});
    EXPECT_EQ(deleteKorRegister(d, 1), KorDelete::ClosedMonth);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko WHERE Indrko = 1")), 1);
    // The refusal must also end its transaction; one left open would take in the writes that come
    // after it.
    EXPECT_EQ(d.transactionDepth(), 0);
}

TEST_F(KorRegisterTest, SavingDecidesAgainWhetherTheRegisterIsEmpty)
{
    std::optional<KorRegisterRow> row = readKorRegister(d, 1);
    ASSERT_TRUE(row);
    row->nazwa = QStringLiteral("Poczta przychodząca");
    row->rodzaj = QStringLiteral("W");
    row->NumSzablon = QStringLiteral("Numer/Miesiąc");
    row->NumMiesieczna = true;
    row->Roboczy = false;
    row->Poczta = true;

    // Seen empty, and still empty: everything is written.
    KorRegisterRow first = *row;
    first.Indrko = 1;
    // The third argument says whether the caller saw the register empty. The save checks this
    // again against the stored entries.
    EXPECT_EQ(saveKorRegister(d, first, true, dialogs), KorWrite::Done);
    EXPECT_EQ(str(readKorRegister(d, 1)->rodzaj), "W");

    // Seen empty, but an entry came meanwhile: the locked fields keep their stored values.
    addEntry(2, QStringLiteral("1"));
    KorRegisterRow second = *readKorRegister(d, 2);
    second.nazwa = QStringLiteral("Nowa nazwa");
    second.rodzaj = QStringLiteral("O");
    second.NumSzablon = QStringLiteral("Numer/Rok[4]");
    second.NumMiesieczna = true;
    second.Roboczy = false;
    second.Odpowiedz = true;
    // NowLocked is a partial save: the name and Odpowiedz are written, while the kind, the number
    // pattern, monthly numbering and Roboczy stay as stored.
    EXPECT_EQ(saveKorRegister(d, second, true, dialogs), KorWrite::NowLocked);
    const KorRegisterRow stored = *readKorRegister(d, 2);
    EXPECT_EQ(str(stored.nazwa), "Nowa nazwa");
    EXPECT_TRUE(stored.Odpowiedz);
    EXPECT_EQ(str(stored.rodzaj), "W");
    EXPECT_EQ(str(stored.NumSzablon), "Numer");
    EXPECT_FALSE(stored.NumMiesieczna);
    EXPECT_TRUE(stored.Roboczy);

    second.Indrko = 77;
    EXPECT_EQ(saveKorRegister(d, second, false, dialogs), KorWrite::Missing);
}

TEST_F(KorRegisterTest, EntryWritesEmptyTextsOrNullByField)
{
    KorEntry e;
    e.Indrko = 1;
    e.Numer = QStringLiteral("1");
    e.Data = QDate(2024, 3, 5);
    e.Indkom = 1;
    e.Kopie = QStringLiteral("3;13;");
    e.Wartosc = Money::fromUnits(5);
    e.OdpIndrko = 2;
    e.OdpNumer = QStringLiteral("7");
    e.Indoso = QStringLiteral("AD");
    e.Datazap = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    // Without the flags the value and the reply link are written as NULL although the entry holds
    // both; with both flags set they are passed on.
    const lists::FieldValues plain = korEntryFields(e, {});
    const auto value = [](const lists::FieldValues &f, const char *name) {
        for (const auto &[n, v] : f)
            if (n == QString::fromUtf8(name))
                return v;
        // The failure must be recorded here: the empty QVariant returned next counts as null, so a
        // misspelt field would otherwise pass the null checks below.
        ADD_FAILURE() << name;
        return QVariant();
    };
    for (const char *name : {"Numdok", "Datadok", "Uwagi", "NumNad", "Zalacznik", "Wartosc", "OdpIndrko", "OdpNumer"})
        EXPECT_TRUE(value(plain, name).isNull()) << name;
    // These fields get an empty text and not NULL; a QVariant without a value would not equal one
    // holding an empty QString.
    for (const char *name : {"Dotyczy", "Nazkon", "Adrkon", "Akceptacja"})
        EXPECT_EQ(value(plain, name), QVariant(QString())) << name;
    // The entry sets neither year nor month; both are derived from Data.
    EXPECT_EQ(value(plain, "Rok").toInt(), 2024);
    EXPECT_EQ(value(plain, "Miesiac").toInt(), 3);
    const lists::FieldValues full = korEntryFields(e, {true, true});
    EXPECT_EQ(value(full, "Wartosc").toLongLong(), 50000);
    EXPECT_EQ(value(full, "OdpIndrko").toInt(), 2);

    // Written and read back.
    QStringList names, marks;
    // Names, marks and values grow in the same loop, so each value stays at the position of its
    // column.
    db::Params values;
    for (const auto &[n, v] : full) {
        names << n;
        marks << QStringLiteral("?");
        values << v;
    }
    d.execute(QStringLiteral("INSERT INTO kvkor (") + names.join(u", ") + QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
              values);
    const std::optional<KorEntry> back = readKorEntry(d, 1, QStringLiteral("1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(str(back->Kopie), "3;13;");
    EXPECT_EQ(back->Wartosc->raw(), 50000);
    EXPECT_EQ(back->Data, QDate(2024, 3, 5));
    EXPECT_FALSE(back->Zalacznik);
    EXPECT_FALSE(readKorEntry(d, 1, QStringLiteral("2")));
}

}  // namespace
}  // namespace kv::registers::test
