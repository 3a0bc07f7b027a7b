/*
 * Checks how a note is checked, numbered and written to kvter, and what the caller is told when it
 * is not. checkNote returns the first refusal; saveNote also takes the user's rights and the save
 * time, and writes the note or its whole series or leaves the table as it was. The tests alter the
 * fixture's valid note, save it mostly through the save helper, and compare the result and the
 * stored rows. The rest cover ownership, texts for the remarks, and two processes saving into one
 * register at the same time.
 */
#include "scheduler/notes/note_save.h"

#include "scheduler/notes/recurrence.h"

#include "notes_fixture.h"

#include <QProcess>
#include <QSet>

using namespace kv;
using namespace kv::scheduler;

namespace {

// Passed to each save in place of the clock, so the test of a new note can compare Datazap
// exactly.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7));

class NoteSaveTest : public test::NotesFixture {
protected:
    // Saves as the ordinary user AB at the fixed time. Tests about other rights, or about a row
    // check, call saveNote directly.
    SaveResult save(const Note &n) { return saveNote(database, n, kAuthor, kNow); }
    // The fields are, in order, view-only, the user's code and administrator.
    const SaveRights kAuthor{false, QStringLiteral("AB"), false};
};

// The save checks the rights itself: a view-only user writes nothing; another user's note keeps,
// for one who is no administrator, all but its status, kind, remarks and number.
TEST_F(NoteSaveTest, TheSaveChecksTheRightsItself)
{
    // Rights left at their defaults save nothing, so a caller that forgets to fill them in is
    // refused. In the next line view-only wins even over the administrator's flag.
    EXPECT_FALSE(saveNote(database, note(QDate(2024, 3, 4)), {}, kNow).saved);
    EXPECT_FALSE(saveNote(database, note(QDate(2024, 3, 4)), {true, QStringLiteral("AB"), true}, kNow).saved);
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(save(note(QDate(2024, 3, 4))).saved);
    // Differs from the stored note in its date, text, remarks, status and owner, so the row read
    // back shows which fields a given user may change.
    Note changed = note(QDate(2024, 3, 6));
    changed.mode = NoteMode::Correction;
    changed.loadedNumber = QStringLiteral("1/03/2024");
    changed.tresc = QStringLiteral("Zmieniona");
    changed.uwagi = QStringLiteral("Uwaga");
    changed.indstt = 2;
    changed.owner = QStringLiteral("JK");
    struct Case {
        const char *name;
        SaveRights rights;
        const char *data, *tresc, *owner;
    };
    // The order matters. The first case leaves AB as the owner, so the second still corrects
    // someone else's note; the other way round the note would already belong to JK. The other
    // user's remarks and status are written while the date, text and owner stay; the administrator
    // changes them all and becomes the owner.
    const Case cases[] = {
        {"another user", {false, QStringLiteral("JK"), false}, "2024-03-04", "Spotkanie", "AB"},
        {"an administrator", {false, QStringLiteral("JK"), true}, "2024-03-06", "Zmieniona", "JK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(saveNote(database, changed, c.rights, kNow).saved);
        EXPECT_EQ(column(QStringLiteral("SELECT Data || '|' || Tresc || '|' || Indoso || '|' || Uwagi || '|' || Indstt FROM kvter")),
                  QStringList{QStringLiteral("%1|%2|%3|Uwaga|2").arg(QString::fromUtf8(c.data), QString::fromUtf8(c.tresc),
                                                                      QString::fromUtf8(c.owner))});
    }
}

TEST_F(NoteSaveTest, ANewNoteTakesTheNextNumberOfItsDateAtTheSave)
{
    // The box showed a number another save took meanwhile.
    ASSERT_TRUE(save(note(QDate(2024, 3, 4))).saved);
    // The sequence belongs to the month: 4 March took 1/03/2024, so 6 March gets 2/03/2024.
    // numberInBox returns the new number for display in place of the outdated one.
    const SaveResult w = save(note(QDate(2024, 3, 6)));
    ASSERT_TRUE(w.saved);
    EXPECT_EQ(w.mode, u"Nowy");
    EXPECT_EQ(w.numer, u"2/03/2024");
    EXPECT_EQ(w.numberInBox, u"2/03/2024");

    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT * FROM kvter WHERE Numer = '2/03/2024'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("Godz")).toString(), u"08:30:00");
    // One hour thirty. A float 1.3 widened to double would be about 1.29999995 and fail this
    // comparison, so the stored value must be the decimal 1.3.
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("CzasTrw")).toDouble(), 1.3);
    EXPECT_EQ(rs.field(QStringLiteral("Miesiac")).toInt(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("Rok")).toInt(), 2024);
    EXPECT_EQ(rs.field(QStringLiteral("Indoso")).toString(), u"AB");
    EXPECT_EQ(rs.field(QStringLiteral("Datazap")).toDateTime(), kNow);
    EXPECT_TRUE(rs.isNull(QStringLiteral("Uwagi")));  // an empty box stores nothing
}

TEST_F(NoteSaveTest, ChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        // Applied to a fresh copy of the valid note, so a case lists just what makes it wrong.
        std::function<void(Note &)> change;
        Refusal::Rodzaj rodzaj;
        const char16_t *text;
        NoteFocus field;
    };
    // The cases follow the order of the checks. Clearing number and date together must report the
    // number; the series cases add one field at a time until the recurrence alone is missing. Some
    // refusals point at no field, and the missing period even has an empty text, so a caller has
    // to go by the kind.
    const Case cases[] = {
        {"no number", [](Note &n) { n.numer.clear(); n.data = QDate(); }, Refusal::Rodzaj::Information,
         u"Wprowadź numer notatki i spróbuj ponownie.", NoteFocus::Number},
        {"no date", [](Note &n) { n.data = QDate(); }, Refusal::Rodzaj::Information,
         u"Wprowadź datę notatki i spróbuj ponownie.", NoteFocus::Date},
        {"no period", [](Note &n) { n.data = QDate(2024, 7, 1); }, Refusal::Rodzaj::NoPeriod, u"", NoteFocus::None},
        {"series without a start", [](Note &n) { n.recurring = true; n.dateTo = QDate(2024, 3, 9); },
         Refusal::Rodzaj::Information, u"Wprowadź datę początkową cyklu i spróbuj ponownie.", NoteFocus::DateFrom},
        {"start equal to the end", [](Note &n) { n.recurring = true; n.dateFrom = n.dateTo = QDate(2024, 3, 9); },
         Refusal::Rodzaj::Information,
         u"Data końcowa cyklu musi być większa od daty początkowej. Popraw datę i spróbuj ponownie.",
         NoteFocus::DateTo},
        {"end past the periods", [](Note &n) { n.recurring = true; n.dateFrom = n.data; n.dateTo = QDate(2024, 8, 1); },
         Refusal::Rodzaj::NoPeriod,
         u"Data końcowa cyklu przekracza zdefiniowane okresy obliczeniowe. Zdefiniuj okresy obliczeniowe do podanej "
         u"daty i spróbuj ponownie.",
         NoteFocus::None},
        {"no recurrence", [](Note &n) { n.recurring = true; n.dateFrom = n.data; n.dateTo = QDate(2024, 3, 9); },
         Refusal::Rodzaj::Information, u"Wprowadź dzień powtarzania wpisu. Uzupełnij dane i spróbuj ponownie.",
         NoteFocus::Day},
        {"no status", [](Note &n) { n.indstt.reset(); }, Refusal::Rodzaj::AskForStatus,
         u"Notatka nie ma określonego statusu. Chcesz zdefiniować teraz statusy notatek terminarza?", NoteFocus::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note n = note(QDate(2024, 3, 4));
        c.change(n);
        const std::optional<Refusal> o = checkNote(database, n);
        // Stops before the lines that dereference the refusal.
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->rodzaj, c.rodzaj);
        EXPECT_EQ(o->text, QString::fromUtf16(c.text));
        EXPECT_EQ(o->field, c.field);
    }
    // The same note without a change is accepted, so no refusal above comes from the fixture.
    EXPECT_FALSE(checkNote(database, note(QDate(2024, 3, 4))).has_value());
}

TEST_F(NoteSaveTest, ASeriesIsOneNotePerDateEachWithItsOwnNumber)
{
    Note n = note(QDate(2024, 1, 1));
    n.recurring = true;
    n.dateFrom = QDate(2024, 1, 1);
    n.dateTo = QDate(2024, 4, 30);
    // Months without a 31st use their last day, which gives 29 February and 30 April 2024. The
    // range therefore yields four dates, one in each month.
    n.dayCode = 31;
    const SaveResult w = save(n);
    ASSERT_TRUE(w.saved);
    EXPECT_EQ(w.rows, 4);
    // A series returns the number of its first note, here the one of 31 January.
    EXPECT_EQ(w.numer, u"1/01/2024");
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Numer FROM kvter ORDER BY Data")),
              QStringList({QStringLiteral("2024-01-31 1/01/2024"), QStringLiteral("2024-02-29 1/02/2024"),
                           QStringLiteral("2024-03-31 1/03/2024"), QStringLiteral("2024-04-30 1/04/2024")}));

    // Daily numbers within one month follow each other.
    Note daily = note(QDate(2024, 3, 4));
    daily.recurring = true;
    daily.dateFrom = QDate(2024, 3, 4);
    daily.dateTo = QDate(2024, 3, 7);
    daily.dayCode = kDaily;
    ASSERT_TRUE(save(daily).saved);
    // 1/03/2024 already belongs to 31 March from the first series, so the daily notes get 2 to 5
    // although their dates are earlier.
    EXPECT_EQ(column(QStringLiteral("SELECT Numer FROM kvter WHERE Data BETWEEN '2024-03-04' AND '2024-03-07' "
                                    "ORDER BY Data")),
              QStringList({QStringLiteral("2/03/2024"), QStringLiteral("3/03/2024"), QStringLiteral("4/03/2024"),
                           QStringLiteral("5/03/2024")}));
}

TEST_F(NoteSaveTest, ASeriesThatCannotBeWrittenWhollyLeavesNothing)
{
    Note n = note(QDate(2024, 5, 10));
    n.recurring = true;
    n.dateFrom = n.data;
    n.dateTo = QDate(2024, 9, 30);
    n.dayCode = 10;
    // Without this period the check of the end date would refuse the note first, and the dates
    // inside the range would not be reached.
    addPeriod(2024, 9);  // the end's month has a period, August does not

    SaveResult w = save(n);
    EXPECT_FALSE(w.saved);
    ASSERT_TRUE(w.refusal.has_value());
    EXPECT_EQ(w.refusal->rodzaj, Refusal::Rodzaj::NoPeriod);
    // The refusal names the first date that has no period. 10 May and 10 June could have been
    // written, so a count of 0 means that they were not kept.
    EXPECT_EQ(w.refusal->data, QDate(2024, 7, 10));
    EXPECT_EQ(count(), 0);

    // A closed month among the dates rolls the whole series back too.
    for (int m = 7; m <= 8; ++m)
        addPeriod(2024, m);
    Note closed = note(QDate(2024, 6, 3), QStringLiteral("9/06/2024"));
    ASSERT_TRUE(save(closed).saved);
    // The closed mark sits on the stored notes. This one, dated 3 June, closes the month for the
    // series' note of 10 June.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    w = save(n);
    EXPECT_FALSE(w.saved);
    ASSERT_TRUE(w.refusal.has_value());
    EXPECT_EQ(w.refusal->text, u"Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
    // Just the closed note is left; the series' note of 10 May went back with the rest.
    EXPECT_EQ(count(), 1);

    // A series with no date between its dates saves nothing and says nothing.
    Note fridays = note(QDate(2024, 3, 4));
    fridays.recurring = true;
    fridays.dateFrom = QDate(2024, 3, 4);
    // From Monday to Wednesday, so the series has no Friday to write.
    fridays.dateTo = QDate(2024, 3, 6);
    fridays.dayCode = 105;
    w = save(fridays);
    EXPECT_FALSE(w.saved);
    // Silent tells the caller to show nothing, though saved is false as with other refusals.
    EXPECT_EQ(w.refusal->rodzaj, Refusal::Rodzaj::Silent);
    EXPECT_EQ(count(), 1);

    // A refused row leaves nothing either.
    Note checked = note(QDate(2024, 3, 4));
    // The check receives the table's name and the row before the save is final. Returning a text
    // refuses the save, and the caller gets that text.
    w = saveNote(database, checked, kAuthor, kNow, [](const QString &table, const Row &) -> std::optional<QString> {
        return QStringLiteral("Odmowa ") + table;
    });
    EXPECT_FALSE(w.saved);
    EXPECT_EQ(w.refusal->text, u"Odmowa kvter");
    EXPECT_EQ(count(), 1);
}

TEST_F(NoteSaveTest, ACorrectionReplacesTheStoredNoteWhateverTheRegistersName)
{
    const qint32 nowak = addRegister(QStringLiteral("Nowak"), QStringLiteral("Numer"), false);
    Note n = note(QDate(2024, 3, 4), QStringLiteral("1"));
    n.indrte = nowak;
    ASSERT_TRUE(save(n).saved);

    n.mode = NoteMode::Correction;
    // loadedNumber says which stored note the correction replaces; numer is the number it is to
    // have afterwards.
    n.loadedNumber = QStringLiteral("1");
    n.indstt = 2;
    n.data = QDate(2024, 4, 2);  // another month keeps the number
    const SaveResult w = save(n);
    ASSERT_TRUE(w.saved);
    EXPECT_EQ(w.mode, u"Popraw");
    // One row with the new status and month 4: the old row is gone, and the number was not drawn
    // again for April.
    EXPECT_EQ(column(QStringLiteral("SELECT Numer || ' ' || Indstt || ' ' || Miesiac FROM kvter")),
              QStringList{QStringLiteral("1 2 4")});

    // A stored note of a closed month stays as it is.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    const SaveResult refused = save(n);
    ASSERT_TRUE(refused.refusal.has_value());
    // The stored note is the only one of April and it is closed, so the message speaks of the
    // month.
    EXPECT_EQ(refused.refusal->text, u"Notatka nr 1 należy do zamkniętego miesiąca. Zapis zabroniony.");
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 1);

    // Only its day closed (another note of the month is open): the refusals name the day.
    Note later = note(QDate(2024, 4, 20), QStringLiteral("2"));
    later.indrte = nowak;
    // Opened again first, because a new note in a closed month would be refused.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = 0"));
    ASSERT_TRUE(save(later).saved);
    // Now April holds a closed note of the 2nd and an open one of the 20th. The month is not
    // closed as a whole, so the messages name the day.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer = '1'"));
    EXPECT_EQ(save(n).refusal->text, u"Notatka nr 1 należy do zamkniętego dnia 02.04.2024. Zapis zabroniony.");
    later.mode = NoteMode::Correction;
    later.loadedNumber = QStringLiteral("2");
    // The note of the 20th is open itself, but the closed day in its month is enough to refuse it.
    // The wording differs from the refusal above, where the stored note lies on the closed day.
    EXPECT_EQ(checkNote(database, later)->text,
              u"Dokument należy do miesiąca, w którym zamknięto dzień 02.04.2024. Zapis zabroniony.");
}

TEST_F(NoteSaveTest, ANumberAnotherNoteHoldsIsRefusedAndNothingChanges)
{
    // A correction whose number the user changed onto a stored note's, and a new note typed
    // with a stored number in a register that does not number by itself.
    const qint32 manual = addRegister(QStringLiteral("Ręczny"), QStringLiteral("Numer"), false, false);
    // The same two numbers are stored in both registers and each save succeeds, so a number has to
    // be unique within its register and not across the table.
    for (const qint32 r : {rejestr, manual}) {
        for (const char *numer : {"1/03/2024", "2/03/2024"}) {
            Note stored = note(QDate(2024, 3, 4), QString::fromLatin1(numer));
            stored.indrte = r;
            // The text repeats the number, so a row overwritten by another note would show in the
            // final comparison.
            stored.tresc = QString::fromLatin1(numer);
            ASSERT_TRUE(save(stored).saved);
        }
    }
    // The checks below mean something only if the four notes are really there.
    ASSERT_EQ(count(), 4);

    Note corrected = note(QDate(2024, 3, 5), QStringLiteral("2/03/2024"));
    // The loaded number is free to stay, but the new one belongs to the second note. Carrying this
    // out would leave two notes under one number or destroy the other.
    corrected.mode = NoteMode::Correction;
    corrected.loadedNumber = QStringLiteral("1/03/2024");
    Note typed = note(QDate(2024, 3, 5), QStringLiteral("2/03/2024"));
    typed.indrte = manual;
    for (const Note &n : {corrected, typed}) {
        SCOPED_TRACE(n.indrte);
        const SaveResult w = save(n);
        EXPECT_FALSE(w.saved);
        ASSERT_TRUE(w.refusal.has_value());
        EXPECT_EQ(w.refusal->rodzaj, Refusal::Rodzaj::Information);
        EXPECT_EQ(w.refusal->text,
                  u"Notatka nr 2/03/2024 jest już zapisana w rejestrze. Popraw numer notatki i spróbuj ponownie.");
        // The refusal points at the number's box, where the user has to make the correction.
        EXPECT_EQ(w.refusal->field, NoteFocus::Number);
    }
    // The corrected note stays under its own number with its own content.
    EXPECT_EQ(column(QStringLiteral("SELECT Indrte || ' ' || Numer || ' ' || Tresc || ' ' || Data FROM kvter "
                                    "ORDER BY Indrte, Numer")),
              QStringList({QStringLiteral("%1 1/03/2024 1/03/2024 2024-03-04").arg(rejestr),
                           QStringLiteral("%1 2/03/2024 2/03/2024 2024-03-04").arg(rejestr),
                           QStringLiteral("%1 1/03/2024 1/03/2024 2024-03-04").arg(manual),
                           QStringLiteral("%1 2/03/2024 2/03/2024 2024-03-04").arg(manual)}));
}

TEST_F(NoteSaveTest, AnotherUsersNoteKeepsItsOwnerAndACopyIsTheUsers)
{
    // The stored owner, also none, is written back for a note locked to the user.
    struct Case {
        NoteMode mode;
        QVariant stored;
        bool admin;
        bool locked;
        QVariant written;
    };
    // Locking needs a correction, a user without administrator rights and a different stored
    // owner, where no owner also counts as different. Then the stored value goes back, even when
    // it is NULL; in the other cases the user's own code is written.
    const Case cases[] = {
        {NoteMode::Correction, QStringLiteral("JK"), false, true, QStringLiteral("JK")},
        {NoteMode::Correction, QVariant(), false, true, QVariant()},
        {NoteMode::Correction, QStringLiteral("AB"), false, false, QStringLiteral("AB")},
        {NoteMode::Correction, QStringLiteral("JK"), true, false, QStringLiteral("AB")},
        {NoteMode::Copy, QStringLiteral("JK"), false, false, QStringLiteral("AB")},
    };
    for (const Case &c : cases) {
        const bool locked = noteLocked(c.mode, c.stored, QStringLiteral("AB"), c.admin);
        EXPECT_EQ(locked, c.locked);
        EXPECT_EQ(ownerToSave(locked, c.stored, QStringLiteral("AB")), c.written);
    }

    Note theirs = note(QDate(2024, 3, 4));
    theirs.owner = QVariant();
    ASSERT_TRUE(save(theirs).saved);
    theirs.mode = NoteMode::Correction;
    theirs.loadedNumber = QStringLiteral("1/03/2024");
    theirs.numer = theirs.loadedNumber;
    theirs.indstt = 2;
    // Gives the owner the way a caller would: the note is locked for AB, so the empty owner is
    // returned and not AB.
    theirs.owner = ownerToSave(noteLocked(theirs.mode, QVariant(), QStringLiteral("AB"), false),
                                         QVariant(), QStringLiteral("AB"));
    ASSERT_TRUE(save(theirs).saved);
    EXPECT_EQ(count(QStringLiteral("Indoso IS NULL AND Indstt = 2")), 1);

    // A copy is saved as a new note beside the original.
    Note copy = theirs;
    // The mode alone turns this into a new note: the copy still holds the loaded number of the
    // original, and the original must not be replaced.
    copy.mode = NoteMode::Copy;
    copy.owner = QStringLiteral("AB");
    const SaveResult w = save(copy);
    ASSERT_TRUE(w.saved);
    EXPECT_EQ(w.mode, u"Nowy");
    EXPECT_EQ(count(), 2);
}

TEST_F(NoteSaveTest, ARegisterWithoutAutomaticNumbersKeepsTheTypedNumber)
{
    // With the last argument false the register does not number its notes, so A-7 is kept and no
    // month or year is added.
    const qint32 manual = addRegister(QStringLiteral("Ręczny"), QStringLiteral("Numer"), false, false);
    Note n = note(QDate(2024, 3, 4), QStringLiteral("A-7"));
    n.indrte = manual;
    const SaveResult w = save(n);
    ASSERT_TRUE(w.saved);
    EXPECT_EQ(w.numer, u"A-7");

    n.recurring = true;
    n.dateFrom = n.data;
    n.dateTo = QDate(2024, 3, 8);
    n.dayCode = kDaily;
    // The series is refused as a whole, leaving just the note saved before.
    EXPECT_FALSE(save(n).saved);
    EXPECT_EQ(count(), 1);
}

TEST(RemarksTest, PickerDataJoinTheRemarksOrAskFirst)
{
    // Empty remarks take the data without a line break in front; otherwise a line break separates
    // the two.
    EXPECT_EQ(appendToRemarks(QString(), QStringLiteral("Firma")), QStringLiteral("Firma"));
    EXPECT_EQ(appendToRemarks(QStringLiteral("Uwaga"), QStringLiteral("Firma")), QStringLiteral("Uwaga\nFirma"));
    const QString remarks(200, u'u');
    const QString data(60, u'd');
    // 200 + 1 + 60 = 261 characters exceed the 254 allowed, so nothing is cut without asking.
    // appendToRemarksCut is for after the user agrees and drops the last 7 characters.
    EXPECT_FALSE(appendToRemarks(remarks, data).has_value());
    const QString cut = appendToRemarksCut(remarks, data);
    EXPECT_EQ(cut.size(), 254);
    EXPECT_EQ(cut, QString(remarks + QStringLiteral("\n") + data).left(254));
}

TEST_F(NoteSaveTest, PickerDataTexts)
{
    database.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Klienci')"));
    database.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, nazwa, Indoso, Datazap, Kod, Miejscowosc, Ulica, Nrdomu) "
                                "VALUES (5, 1, 'Acme', 'AB', '2024-01-01 10:00:00', '00-001', 'Warszawa', 'Długa', '7')"));
    // The text ends with a line break when no telephone is stored, and the telephone part comes
    // after that break when there is one.
    EXPECT_EQ(contractorData(database, 5), QStringLiteral("Acme\n00-001 Warszawa Długa 7\n"));
    database.execute(QStringLiteral("UPDATE swkon SET Telefon = '22 111' WHERE indkon = 5"));
    EXPECT_EQ(contractorData(database, 5), QStringLiteral("Acme\n00-001 Warszawa Długa 7\n, tel. 22 111"));
    database.execute(QStringLiteral("INSERT INTO swpko (Indpko, Indkon, Imie, nazwisko, Telefon, Email, Indoso, Datazap) "
                                "VALUES (3, 5, 'Jan', 'Kowal', '501', 'jan@acme.pl', 'AB', '2024-01-01 10:00:00')"));
    EXPECT_EQ(representativeData(database, 3), QStringLiteral("Jan Kowal\ntel. 501\njan@acme.pl"));
    // No such contractor: the result has no value, which differs from an empty description.
    EXPECT_FALSE(contractorData(database, 99).has_value());
}

// Two programs saving into one register at once never take one number twice.
TEST_F(NoteSaveTest, TwoProcessesSavingAtOnceTakeDistinctNumbers)
{
    // The file is handed to two other programs, so this connection is closed until both have
    // ended.
    database.close();
    QList<QProcess *> savers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        // start() returns without waiting, so the two programs run side by side; each gets the
        // file, the register and the number of notes to save.
        p->start(QStringLiteral(KV_NOTE_SAVER), {path, QString::number(rejestr), QStringLiteral("200")});
        savers << p;
    }
    for (QProcess *p : savers) {
        // Allows each program 300000 ms, which is five minutes. Its error output is added to the
        // message if it ends with another code than 0.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    database.open(path);
    const QStringList numbers = column(QStringLiteral("SELECT Numer FROM kvter"));
    // 2 x 200 notes must all be stored. Comparing the list's size with the set's then shows that
    // no number repeats.
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 400);
}

}  // namespace
