/*
 * Checks the path of a note from its checks to its rows in kvter: sprawdzNotatke returns the first
 * refusal, and zapiszNotatke numbers the note and writes it, or a series of notes, wholly or not
 * at all. Tests start from the fixture's valid note, change a few fields, save through the save
 * helper with a fixed time and compare both the returned result and the table. Other tests cover
 * who owns a saved note, the texts that pickers add to the remarks, and two processes numbering
 * notes in one register at once.
 */
#include "scheduler/notes/notatka_zapis.h"

#include "scheduler/notes/seria.h"

#include "notesfixture.h"

#include <QProcess>
#include <QSet>

using namespace kv;
using namespace kv::scheduler;

namespace {

// A fixed save time, so the stored Datazap can be compared for equality.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7));

class NotatkaZapisTest : public test::NotesFixture {
protected:
    // Saves with the fixed time and without a row check; the one test that needs a row check calls
    // zapiszNotatke itself.
    WynikZapisu save(const Notatka &n) { return zapiszNotatke(baza, n, kNow); }
};

TEST_F(NotatkaZapisTest, ANewNoteTakesTheNextNumberOfItsDateAtTheSave)
{
    // The box showed a number another save took meanwhile.
    ASSERT_TRUE(save(note(QDate(2024, 3, 4))).zapisano);
    // Numbers run within a month and not within a day: the note of the 4th took 1/03/2024, so the
    // one of the 6th gets 2. The caller learns the final number from the result, not from the note
    // it passed in.
    const WynikZapisu w = save(note(QDate(2024, 3, 6)));
    ASSERT_TRUE(w.zapisano);
    EXPECT_EQ(w.tryb, u"Nowy");
    EXPECT_EQ(w.numer, u"2/03/2024");
    EXPECT_EQ(w.numerWPolu, u"2/03/2024");

    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT * FROM kvter WHERE Numer = '2/03/2024'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("Godz")).toString(), u"08:30:00");
    // 1.3 means one hour thirty. The comparison is in double, and a float 1.3 merely widened is
    // about 1.29999995, which would fail here.
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("CzasTrw")).toDouble(), 1.3);
    EXPECT_EQ(rs.field(QStringLiteral("Miesiac")).toInt(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("Rok")).toInt(), 2024);
    EXPECT_EQ(rs.field(QStringLiteral("Indoso")).toString(), u"AB");
    EXPECT_EQ(rs.field(QStringLiteral("Datazap")).toDateTime(), kNow);
    EXPECT_TRUE(rs.isNull(QStringLiteral("Uwagi")));  // an empty box stores nothing
}

TEST_F(NotatkaZapisTest, ChecksRefuseInTheirOrder)
{
    // Each case spoils a note that is otherwise good, then names the refusal expected: its kind,
    // its text and the field it points at.
    struct Case {
        const char *name;
        std::function<void(Notatka &)> change;
        Odmowa::Rodzaj rodzaj;
        const char16_t *tekst;
        PoleNotatki pole;
    };
    // The first case clears the date along with the number, which proves that the number is
    // checked first. Later cases fill just the series fields that the earlier checks need, so each
    // one gets as far as its own check. A start equal to the end is refused because the end must
    // be later.
    const Case cases[] = {
        {"no number", [](Notatka &n) { n.numer.clear(); n.data = QDate(); }, Odmowa::Rodzaj::Informacja,
         u"Wprowadź numer notatki i spróbuj ponownie.", PoleNotatki::Numer},
        {"no date", [](Notatka &n) { n.data = QDate(); }, Odmowa::Rodzaj::Informacja,
         u"Wprowadź datę notatki i spróbuj ponownie.", PoleNotatki::Data},
        {"no period", [](Notatka &n) { n.data = QDate(2024, 7, 1); }, Odmowa::Rodzaj::BrakOkresu, u"", PoleNotatki::Brak},
        {"series without a start", [](Notatka &n) { n.cykl = true; n.dataDo = QDate(2024, 3, 9); },
         Odmowa::Rodzaj::Informacja, u"Wprowadź datę początkową cyklu i spróbuj ponownie.", PoleNotatki::DataOd},
        {"start equal to the end", [](Notatka &n) { n.cykl = true; n.dataOd = n.dataDo = QDate(2024, 3, 9); },
         Odmowa::Rodzaj::Informacja,
         u"Data końcowa cyklu musi być większa od daty początkowej. Popraw datę i spróbuj ponownie.",
         PoleNotatki::DataDo},
        {"end past the periods", [](Notatka &n) { n.cykl = true; n.dataOd = n.data; n.dataDo = QDate(2024, 8, 1); },
         Odmowa::Rodzaj::BrakOkresu,
         u"Data końcowa cyklu przekracza zdefiniowane okresy obliczeniowe. Zdefiniuj okresy obliczeniowe do podanej "
         u"daty i spróbuj ponownie.",
         PoleNotatki::Brak},
        {"no recurrence", [](Notatka &n) { n.cykl = true; n.dataOd = n.data; n.dataDo = QDate(2024, 3, 9); },
         Odmowa::Rodzaj::Informacja, u"Wprowadź dzień powtarzania wpisu. Uzupełnij dane i spróbuj ponownie.",
         PoleNotatki::Dzien},
        {"no status", [](Notatka &n) { n.indstt.reset(); }, Odmowa::Rodzaj::PytanieOStatus,
         u"Notatka nie ma określonego statusu. Chcesz zdefiniować teraz statusy notatek terminarza?", PoleNotatki::Brak},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh note for each case, so that no change carries over into the next.
        Notatka n = note(QDate(2024, 3, 4));
        c.change(n);
        const std::optional<Odmowa> o = sprawdzNotatke(baza, n);
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->rodzaj, c.rodzaj);
        EXPECT_EQ(o->tekst, QString::fromUtf16(c.tekst));
        EXPECT_EQ(o->pole, c.pole);
    }
    // The unchanged note passes, so each refusal above comes from the change its case made.
    EXPECT_FALSE(sprawdzNotatke(baza, note(QDate(2024, 3, 4))).has_value());
}

TEST_F(NotatkaZapisTest, ASeriesIsOneNotePerDateEachWithItsOwnNumber)
{
    Notatka n = note(QDate(2024, 1, 1));
    n.cykl = true;
    n.dataOd = QDate(2024, 1, 1);
    n.dataDo = QDate(2024, 4, 30);
    // Day 31 falls back to the last day of a shorter month: 29 February in the leap year 2024 and
    // 30 April. The note's own date, 1 January, gets no row.
    n.kodDnia = 31;
    const WynikZapisu w = save(n);
    ASSERT_TRUE(w.zapisano);
    EXPECT_EQ(w.wierszy, 4);
    // For a series the result carries the number of its first note.
    EXPECT_EQ(w.numer, u"1/01/2024");
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Numer FROM kvter ORDER BY Data")),
              QStringList({QStringLiteral("2024-01-31 1/01/2024"), QStringLiteral("2024-02-29 1/02/2024"),
                           QStringLiteral("2024-03-31 1/03/2024"), QStringLiteral("2024-04-30 1/04/2024")}));

    // Daily numbers within one month follow each other.
    Notatka daily = note(QDate(2024, 3, 4));
    daily.cykl = true;
    daily.dataOd = QDate(2024, 3, 4);
    daily.dataDo = QDate(2024, 3, 7);
    daily.kodDnia = kCodziennie;
    ASSERT_TRUE(save(daily).zapisano);
    // The numbers start at 2 because the first series already took 1/03/2024 for 31 March. A
    // number follows the order of saving within the month, not the order of the dates.
    EXPECT_EQ(column(QStringLiteral("SELECT Numer FROM kvter WHERE Data BETWEEN '2024-03-04' AND '2024-03-07' "
                                    "ORDER BY Data")),
              QStringList({QStringLiteral("2/03/2024"), QStringLiteral("3/03/2024"), QStringLiteral("4/03/2024"),
                           QStringLiteral("5/03/2024")}));
}

TEST_F(NotatkaZapisTest, ASeriesThatCannotBeWrittenWhollyLeavesNothing)
{
    Notatka n = note(QDate(2024, 5, 10));
    n.cykl = true;
    n.dataOd = n.data;
    n.dataDo = QDate(2024, 9, 30);
    n.kodDnia = 10;
    // With a period for September the check of the end date passes, so the gap is met only while
    // the single dates are worked through.
    addPeriod(2024, 9);  // the end's month has a period, August does not

    WynikZapisu w = save(n);
    EXPECT_FALSE(w.zapisano);
    ASSERT_TRUE(w.odmowa.has_value());
    EXPECT_EQ(w.odmowa->rodzaj, Odmowa::Rodzaj::BrakOkresu);
    // The dates are 10 May, 10 June, 10 July and so on. July is the first without a period, and
    // the refusal carries that date. May and June have periods, yet nothing of them may remain.
    EXPECT_EQ(w.odmowa->data, QDate(2024, 7, 10));
    EXPECT_EQ(count(), 0);

    // A closed month among the dates rolls the whole series back too.
    for (int m = 7; m <= 8; ++m)
        addPeriod(2024, m);
    Notatka closed = note(QDate(2024, 6, 3), QStringLiteral("9/06/2024"));
    ASSERT_TRUE(save(closed).zapisano);
    // Marks the one stored note, dated 3 June, as closed, which closes June for the series. Its
    // date of 10 May comes before that, so the count of 1 below shows that the May note was not
    // kept.
    baza.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    w = save(n);
    EXPECT_FALSE(w.zapisano);
    ASSERT_TRUE(w.odmowa.has_value());
    EXPECT_EQ(w.odmowa->tekst, u"Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
    EXPECT_EQ(count(), 1);

    // A series with no date between its dates saves nothing and says nothing.
    Notatka fridays = note(QDate(2024, 3, 4));
    fridays.cykl = true;
    fridays.dataOd = QDate(2024, 3, 4);
    fridays.dataDo = QDate(2024, 3, 6);
    // 4 to 6 March 2024 run from Monday to Wednesday, so no Friday falls between them.
    fridays.kodDnia = 105;
    w = save(fridays);
    EXPECT_FALSE(w.zapisano);
    // A refusal of this kind still means that nothing was saved; it just gives the caller no
    // message to show.
    EXPECT_EQ(w.odmowa->rodzaj, Odmowa::Rodzaj::BezKomunikatu);
    EXPECT_EQ(count(), 1);

    // A refused row leaves nothing either.
    Notatka checked = note(QDate(2024, 3, 4));
    // The optional last argument is a check called with the table's name and the row. A text it
    // returns refuses the save and comes back unchanged as the refusal's text.
    w = zapiszNotatke(baza, checked, kNow, [](const QString &table, const Wiersz &) -> std::optional<QString> {
        return QStringLiteral("Odmowa ") + table;
    });
    EXPECT_FALSE(w.zapisano);
    EXPECT_EQ(w.odmowa->tekst, u"Odmowa kvter");
    EXPECT_EQ(count(), 1);
}

TEST_F(NotatkaZapisTest, ACorrectionReplacesTheStoredNoteWhateverTheRegistersName)
{
    const qint32 nowak = addRegister(QStringLiteral("Nowak"), QStringLiteral("Numer"), false);
    Notatka n = note(QDate(2024, 3, 4), QStringLiteral("1"));
    n.indrte = nowak;
    ASSERT_TRUE(save(n).zapisano);

    n.tryb = TrybNotatki::Poprawa;
    // A correction finds the stored note by the number it was loaded with, so this has to be set
    // along with the mode.
    n.wczytanyNumer = QStringLiteral("1");
    n.indstt = 2;
    n.data = QDate(2024, 4, 2);  // another month keeps the number
    const WynikZapisu w = save(n);
    ASSERT_TRUE(w.zapisano);
    EXPECT_EQ(w.tryb, u"Popraw");
    // A single row comes back, so the note was replaced and not added to. Its number stays 1
    // although the month went from 3 to 4.
    EXPECT_EQ(column(QStringLiteral("SELECT Numer || ' ' || Indstt || ' ' || Miesiac FROM kvter")),
              QStringList{QStringLiteral("1 2 4")});

    // A stored note of a closed month stays as it is.
    baza.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    // Here the stored note itself is closed, and the message names it by number, unlike the
    // refusal of a new note in a closed month.
    const WynikZapisu refused = save(n);
    ASSERT_TRUE(refused.odmowa.has_value());
    EXPECT_EQ(refused.odmowa->tekst, u"Notatka nr 1 należy do zamkniętego miesiąca. Zapis zabroniony.");
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 1);
}

TEST_F(NotatkaZapisTest, AnotherUsersNoteKeepsItsOwnerAndACopyIsTheUsers)
{
    // The stored owner, also none, is written back for a note locked to the user.
    struct Case {
        TrybNotatki tryb;
        QVariant stored;
        bool admin;
        bool locked;
        QVariant written;
    };
    // A note is locked when it is corrected by someone who is neither its owner nor an
    // administrator; a stored note without an owner counts as someone else's. A locked note keeps
    // the stored owner, and otherwise the user becomes the owner, so an administrator's correction
    // takes the note over. A copy is not locked, since it makes a new note.
    const Case cases[] = {
        {TrybNotatki::Poprawa, QStringLiteral("JK"), false, true, QStringLiteral("JK")},
        {TrybNotatki::Poprawa, QVariant(), false, true, QVariant()},
        {TrybNotatki::Poprawa, QStringLiteral("AB"), false, false, QStringLiteral("AB")},
        {TrybNotatki::Poprawa, QStringLiteral("JK"), true, false, QStringLiteral("AB")},
        {TrybNotatki::Kopia, QStringLiteral("JK"), false, false, QStringLiteral("AB")},
    };
    for (const Case &c : cases) {
        const bool locked = notatkaZablokowana(c.tryb, c.stored, QStringLiteral("AB"), c.admin);
        EXPECT_EQ(locked, c.locked);
        EXPECT_EQ(wlascicielZapisu(locked, c.stored, QStringLiteral("AB")), c.written);
    }

    Notatka theirs = note(QDate(2024, 3, 4));
    // An empty owner has to reach the table as NULL and still be NULL after the correction;
    // writing the user instead would hand the note over unnoticed.
    theirs.wlasciciel = QVariant();
    ASSERT_TRUE(save(theirs).zapisano);
    theirs.tryb = TrybNotatki::Poprawa;
    theirs.wczytanyNumer = QStringLiteral("1/03/2024");
    theirs.numer = theirs.wczytanyNumer;
    theirs.indstt = 2;
    theirs.wlasciciel = wlascicielZapisu(notatkaZablokowana(theirs.tryb, QVariant(), QStringLiteral("AB"), false),
                                         QVariant(), QStringLiteral("AB"));
    ASSERT_TRUE(save(theirs).zapisano);
    EXPECT_EQ(count(QStringLiteral("Indoso IS NULL AND Indstt = 2")), 1);

    // A copy is saved as a new note beside the original.
    Notatka copy = theirs;
    // The copy still carries the original's number. Saved as a new note it must not overwrite that
    // row, which the count of 2 confirms.
    copy.tryb = TrybNotatki::Kopia;
    copy.wlasciciel = QStringLiteral("AB");
    const WynikZapisu w = save(copy);
    ASSERT_TRUE(w.zapisano);
    EXPECT_EQ(w.tryb, u"Nowy");
    EXPECT_EQ(count(), 2);
}

TEST_F(NotatkaZapisTest, ARegisterWithoutAutomaticNumbersKeepsTheTypedNumber)
{
    // The last argument turns automatic numbering off, so the typed number is stored as it stands
    // instead of a number made from the month.
    const qint32 manual = addRegister(QStringLiteral("Ręczny"), QStringLiteral("Numer"), false, false);
    Notatka n = note(QDate(2024, 3, 4), QStringLiteral("A-7"));
    n.indrte = manual;
    const WynikZapisu w = save(n);
    ASSERT_TRUE(w.zapisano);
    EXPECT_EQ(w.numer, u"A-7");

    n.cykl = true;
    n.dataOd = n.data;
    n.dataDo = QDate(2024, 3, 8);
    n.kodDnia = kCodziennie;
    // A daily series is refused in such a register, and the count shows that none of its dates was
    // left behind.
    EXPECT_FALSE(save(n).zapisano);
    EXPECT_EQ(count(), 1);
}

TEST(RemarksTest, PickerDataJoinTheRemarksOrAskFirst)
{
    EXPECT_EQ(dopiszDoUwag(QString(), QStringLiteral("Firma")), QStringLiteral("Firma"));
    EXPECT_EQ(dopiszDoUwag(QStringLiteral("Uwaga"), QStringLiteral("Firma")), QStringLiteral("Uwaga\nFirma"));
    // 200 characters, a line break and 60 more make 261, over the limit of 254. The plain call
    // then returns no value so that the caller can ask; the cutting one keeps the remarks whole
    // and 53 characters of the new data.
    const QString remarks(200, u'u');
    const QString data(60, u'd');
    EXPECT_FALSE(dopiszDoUwag(remarks, data).has_value());
    const QString cut = dopiszDoUwagObcinajac(remarks, data);
    EXPECT_EQ(cut.size(), 254);
    EXPECT_EQ(cut, QString(remarks + QStringLiteral("\n") + data).left(254));
}

TEST_F(NotatkaZapisTest, PickerDataTexts)
{
    baza.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Klienci')"));
    baza.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, nazwa, Indoso, Datazap, Kod, Miejscowosc, Ulica, Nrdomu) "
                                "VALUES (5, 1, 'Acme', 'AB', '2024-01-01 10:00:00', '00-001', 'Warszawa', 'Długa', '7')"));
    // The address line ends with a line break even when there is no telephone; once a number is
    // stored, its part follows that break.
    EXPECT_EQ(daneKontrahenta(baza, 5), QStringLiteral("Acme\n00-001 Warszawa Długa 7\n"));
    baza.execute(QStringLiteral("UPDATE swkon SET Telefon = '22 111' WHERE indkon = 5"));
    EXPECT_EQ(daneKontrahenta(baza, 5), QStringLiteral("Acme\n00-001 Warszawa Długa 7\n, tel. 22 111"));
    baza.execute(QStringLiteral("INSERT INTO swpko (Indpko, Indkon, Imie, nazwisko, Telefon, Email, Indoso, Datazap) "
                                "VALUES (3, 5, 'Jan', 'Kowal', '501', 'jan@acme.pl', 'AB', '2024-01-01 10:00:00')"));
    EXPECT_EQ(danePrzedstawiciela(baza, 3), QStringLiteral("Jan Kowal\ntel. 501\njan@acme.pl"));
    // An unknown key gives no value, which a caller can tell from an empty text.
    EXPECT_FALSE(daneKontrahenta(baza, 99).has_value());
}

// Two programs saving into one register at once never take one number twice.
TEST_F(NotatkaZapisTest, TwoProcessesSavingAtOnceTakeDistinctNumbers)
{
    // The savers open the same database file by its path, so this process lets go of it first and
    // opens it again before reading the result.
    baza.close();
    QList<QProcess *> savers;
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other and test nothing.
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(KV_NOTE_SAVER), {path, QString::number(rejestr), QStringLiteral("200")});
        savers << p;
    }
    for (QProcess *p : savers) {
        // Waits up to five minutes for each process. A program that could not be started fails
        // here too.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    baza.open(path);
    const QStringList numbers = column(QStringLiteral("SELECT Numer FROM kvter"));
    // Two processes save 200 notes each. The row count shows that no save was lost, and the set of
    // the same size that no number was used twice.
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 400);
}

}  // namespace
