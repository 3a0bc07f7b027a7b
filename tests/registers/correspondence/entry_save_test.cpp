/*
 * Tests the saving of a correspondence entry from the filled form through to the stored rows. A
 * test seeds rows in a database, builds a form as a new entry or with correction(), queues the
 * answers the user would give, and saves. It then checks three things: the returned KorSaveResult,
 * the dialogs that were shown, and the rows read back with SQL. Answers have to be queued before
 * the save that asks for them. The database, the dialog record and the error count carry over
 * between saves inside one test, so later expectations build on earlier steps.
 */
#include "registers/correspondence/entry_save.h"

#include "core/rights.h"

#include "entry_fixture.h"

#include <functional>

namespace kv::registers::test {
namespace {

using ui::Button;

class EntrySaveTest : public EntryFixture {
protected:
    // A stored entry of register 1 loaded into the editor for correction.
    KorEntryForm correction(const QString &number)
    {
        // The optional is dereferenced unchecked, so the entry must already have been added under
        // this number.
        const KorEntry stored = *readKorEntry(d, 1, number);
        KorEntryForm f;
        f.correction = true;
        // The version is read at the moment of this call. A change made by another connection
        // afterwards therefore counts as made since loading, which the tests with two users rely
        // on.
        f.loaded = readKorEntryVersion(d, 1, number);
        f.entry = stored;
        f.staryNumer = number;
        f.currentIndkon = stored.Indkon.value_or(0);
        // An entry that answers nothing has no OdpIndrko, and its reply key stays empty.
        if (stored.OdpIndrko)
            f.replyKey = replyKeyOf(*stored.OdpIndrko, stored.OdpNumer);
        // Without this a correction counts as untouched, and the save returns ok without writing
        // anything.
        f.changed = true;
        return f;
    }
    // Joins register and number in the form the reply key uses: register 2 and number "A" give
    // "2#A".
    static QString replyKeyOf(qint32 reg, const QString &number) { return QString::number(reg) + u'#' + number; }

    void addAttachmentRow(int reg, const QString &number, const QString &name)
    {
        // Inserts the row directly, so a test can start with an attachment that no save has
        // written.
        d.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) VALUES ('R', 'KVKOR', ?, ?, 0, ?, ?)"),
                  {reg, number, name, QString(QStringLiteral("/tmp/") + name)});
    }
    // Gives each attachment as number:name, for example "2:skan", so one comparison shows both
    // which rows exist and which entry they belong to.
    QStringList attachmentNumbers() { return column(QStringLiteral("SELECT Numer || ':' || nazwa FROM dblnk ORDER BY Numer, nazwa")); }
};

TEST_F(EntrySaveTest, ANewEntryTakesItsNumberAgainInsideTheSaveAndStoresItsFields)
{
    // Another user saved the proposed number "1" meanwhile.
    addEntry(1, QStringLiteral("1"));
    // The form still carries "1", which is taken by now. The save has to move on to "2" instead of
    // failing on the duplicate.
    KorEntryForm f = form(QStringLiteral("1"));
    f.currentIndkon = 2;
    f.entry.Adrkon = QStringLiteral("00-001 Warszawa") + QChar(0x00A0) + QStringLiteral("Długa 7");
    f.entry.Kopie = QStringLiteral("3;13;");
    f.entry.Uwagi.clear();
    f.attachments.items = {{0, QStringLiteral("skan"), QStringLiteral("<Dokumenty>\\skan.pdf")}};

    const KorSaveResult r = save(1, f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.mode, u"Nowy");
    EXPECT_EQ(r.numbers, QStringList{QStringLiteral("2")});
    EXPECT_EQ(r.number, u"2");
    EXPECT_EQ(field(1, "2", "Indkon").toInt(), 2);
    EXPECT_EQ(field(1, "2", "Indoso").toString(), u"AD");
    EXPECT_EQ(field(1, "2", "Datazap").toString(), u"2024-03-20 14:05:00");
    // The year and month are stored as numbers derived from the entry's date, so March gives 3 and
    // not 03.
    EXPECT_EQ(field(1, "2", "Rok || '/' || Miesiac").toString(), u"2024/3");
    EXPECT_EQ(field(1, "2", "Kopie").toString(), u"3;13;");
    // Cleared remarks are stored as NULL. An empty subject is treated differently and becomes an
    // empty text.
    EXPECT_TRUE(field(1, "2", "Uwagi").isNull());
    EXPECT_EQ(field(1, "2", "Zalacznik").toInt(), 1);
    EXPECT_EQ(field(1, "2", "wskzam").toInt(), 0);
    // The attachment is filed under the number finally given, 2, and not under the proposed 1.
    EXPECT_EQ(attachmentNumbers(), QStringList{QStringLiteral("2:skan")});
    // The change of number happens silently, with no question and no notice.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// One way to spoil an otherwise acceptable form, with the answers given and the outcome expected.
struct CheckCase {
    // Becomes part of the test's name, so it must be unique and consist of letters and digits.
    const char *name;
    std::function<void(KorEntryForm &)> change;
    // Given in the order the questions appear. The test fails if any are left over, so list only
    // answers that are really asked for.
    QList<Button> answers;
    QString message;  // the last message shown; empty for none
    bool written;
    KorSaveFocus focus;
};

class EntrySaveChecks : public EntrySaveTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(EntrySaveChecks, RefuseOrAskBeforeAnythingIsWritten)
{
    const CheckCase &c = GetParam();
    // The entry's wskzam of -1 is what closes April; the ClosedMonth case then tries to add an
    // entry dated 2 April.
    addEntry(1, QStringLiteral("1"), {{"Data", "2024-04-01"}, {"Miesiac", 4}, {"wskzam", -1}});  // April is closed
    // Numbered by the month, so that April's entry asks nothing about a March date.
    setOptions(1, QStringLiteral("NumAuto = -1, NumEdycja = -1, NumMiesieczna = -1, NumSzablon = 'Numer/Miesiąc'"));
    // With NumEdycja at -1 the typed number is kept, so the row can be looked up under "7"
    // afterwards.
    KorEntryForm f = form(QStringLiteral("7"));
    c.change(f);
    for (Button b : c.answers)
        dialogs.queue(b);
    const KorSaveResult r = save(1, f);
    EXPECT_EQ(r.ok, c.written);
    // Counting works for a missing row too: a refused save gives 0 and an accepted one gives 1.
    EXPECT_EQ(field(1, "7", "count(*)").toInt(), c.written ? 1 : 0);
    EXPECT_EQ(r.focus, c.focus);
    if (c.message.isEmpty())
        EXPECT_TRUE(dialogs.shown().isEmpty());
    else
        EXPECT_EQ(dialogs.last().text, c.message);
    // A queued answer still waiting would mean that an expected question was never asked.
    EXPECT_EQ(dialogs.pending(), 0);
}

const QString kNoSubject = QStringLiteral("Dokument nie ma wypełnionego pola: Dotyczy. Chcesz zapisać dokument?");

// Each case changes a single field, so the message and the focus can be traced to that field. The
// two NoSubject cases differ only in the answer: No refuses the save and moves the focus to the
// subject, while Yes writes the entry. NoDepartment stops the save even though the user declines
// to define departments.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntrySaveChecks,
    ::testing::Values(
        CheckCase{"EmptyNumber", [](KorEntryForm &f) { f.entry.Numer.clear(); }, {},
                  QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie."), false, KorSaveFocus::Numer},
        // The numbering service's failure text is never stored as a number.
        CheckCase{"QuestionMarkNumber", [](KorEntryForm &f) { f.entry.Numer = QStringLiteral("?"); }, {},
                  QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie."), false, KorSaveFocus::Numer},
        CheckCase{"NoDate", [](KorEntryForm &f) { f.entry.Data = QDate(); }, {},
                  QStringLiteral("Wprowadź datę rejestracji korespondencji i spróbuj ponownie."), false, KorSaveFocus::Data},
        CheckCase{"NoSubjectNo", [](KorEntryForm &f) { f.entry.Dotyczy.clear(); }, {Button::No}, kNoSubject, false,
                  KorSaveFocus::Dotyczy},
        CheckCase{"NoSubjectYes", [](KorEntryForm &f) { f.entry.Dotyczy.clear(); }, {Button::Yes}, kNoSubject, true,
                  KorSaveFocus::None},
        CheckCase{"ClosedMonth", [](KorEntryForm &f) { f.entry.Data = QDate(2024, 4, 2); }, {},
                  QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony."), false, KorSaveFocus::None},
        CheckCase{"NoDepartment", [](KorEntryForm &f) { f.entry.Indkom = 0; }, {Button::No},
                  QStringLiteral("Korespondencja nie ma określonego działu firmy do którego zostanie przekazana. Chcesz "
                                 "zdefiniować teraz działy firmy?"),
                  false, KorSaveFocus::None}),
    [](const ::testing::TestParamInfo<CheckCase> &p) { return std::string(p.param.name); });

// With both subject and department missing, the subject question comes first and the department
// question second. Yes to the second opens the departments and still ends the save without
// writing, so the user has to save again.
TEST_F(EntrySaveTest, TheQuestionsCarryTheirDefaultAnswers)
{
    KorEntryForm f = form(QStringLiteral("1"));
    f.entry.Dotyczy.clear();
    f.entry.Indkom = 0;
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::Yes);
    EXPECT_FALSE(save(1, f).ok);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).defaultButton, Button::No);
    EXPECT_EQ(dialogs.shown().at(1).defaultButton, Button::Yes);
    EXPECT_EQ(departmentsOpened, 1);
    EXPECT_EQ(count("kvkor"), 0);
}

TEST_F(EntrySaveTest, AnEmptySubjectAcceptedIsStoredAsAnEmptyText)
{
    KorEntryForm f = form(QStringLiteral("1"));
    f.entry.Dotyczy.clear();
    dialogs.queue(Button::Yes);
    ASSERT_TRUE(save(1, f).ok);
    // The value is kept as a QVariant because toString() gives an empty string for NULL as well,
    // and only isNull() tells the two apart.
    const QVariant subject = field(1, "1", "Dotyczy");
    EXPECT_FALSE(subject.isNull());
    EXPECT_EQ(subject.toString(), u"");
}

// The boundary is strict: an entry dated 5 March after one of 5 March passes without a question,
// while one dated 4 March is asked about.
TEST_F(EntrySaveTest, ADateBeforeThePeriodsLastEntryAsksAndAnEqualDateDoesNot)
{
    addEntry(1, QStringLiteral("1"));  // 5 March 2024
    ASSERT_TRUE(save(1, form(QStringLiteral("2"))).ok);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    dialogs.queue(Button::No);
    const KorSaveResult r = save(1, form(QStringLiteral("3"), QDate(2024, 3, 4)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.focus, KorSaveFocus::Data);
    // The question names the date of the last entry, 5 March, and not the date being saved.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Data dokumentu jest wcześniejsza od daty ostanio zarejestrowanego dokumentu. "
                                                  "Ostatni dokument zapisano w dniu: 05.03.2024. Zapisać dokument?"));
    EXPECT_EQ(dialogs.last().defaultButton, Button::No);
    EXPECT_EQ(count("kvkor"), 2);
}

TEST_F(EntrySaveTest, NothingChangedSavesNothingOnlyForACorrection)
{
    addEntry(1, QStringLiteral("1"), {{"Dotyczy", "Umowa"}});
    KorEntryForm f = correction(QStringLiteral("1"));
    f.changed = false;
    const KorSaveResult r = save(1, f);
    // An unchanged correction counts as a success with nothing written, so callers must look at
    // written, not ok, to know whether the row was touched.
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.written);
    // The time of saving is still the seeded one, which shows that the row was not even restamped.
    EXPECT_EQ(field(1, "1", "Datazap").toString(), u"2024-03-05 10:00:00");

    // A duplicate saved unchanged is a new entry, not lost.
    f.correction = false;
    // An old number together with correction switched off is what marks a duplicate. Its number
    // "1" is taken, so the copy is stored as "2".
    f.staryNumer = QStringLiteral("1");
    const KorSaveResult copy = save(1, f);
    ASSERT_TRUE(copy.written);
    EXPECT_EQ(copy.numbers, QStringList{QStringLiteral("2")});
    EXPECT_EQ(count("kvkor"), 2);
}

TEST_F(EntrySaveTest, ACorrectionKeepsTheFieldsItsRegisterDoesNotOffer)
{
    // Written while the register recorded dispatch data, replies, deadlines and stamps.
    addEntry(2, QStringLiteral("4"));
    // Fills the fields that register 1 does not offer under its present options, so that a loss of
    // any checked below would show.
    addEntry(1, QStringLiteral("1"), {{"Wartosc", 150000}, {"Waga", 1.5}, {"NumNad", "RR1"}, {"Indrpp", 2}, {"OdpIndrko", 2},
                                      {"OdpNumer", "4"}, {"WymOdp", -1}, {"Termspr", "2024-03-20"}, {"Dataspr", "2024-03-18"},
                                      {"Akceptacja", "AD 05.03.2024 10:00"}, {"Indoso", "XY"}});
    // The form is loaded with the stored values first and then emptied, so the save sees blanks
    // where the row holds data. Writing those blanks back would erase the data.
    KorEntryForm f = correction(QStringLiteral("1"));
    // The editor offered none of those fields, so it shows them empty.
    f.entry.Wartosc.reset();
    f.entry.NumNad.clear();
    f.entry.Termspr = QDate();
    f.entry.Akceptacja.clear();
    // An empty reply key would normally mean that the entry answers nothing. Here the register
    // offers no replies, so the stored link to "4" has to stay.
    f.replyKey.clear();
    f.entry.Uwagi = QStringLiteral("poprawione");
    dialogs.queue(Button::Yes);

    const KorSaveResult r = save(1, f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.mode, u"Popraw");
    EXPECT_EQ(dialogs.last().text, u"Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?");
    EXPECT_EQ(dialogs.last().defaultButton, Button::Yes);
    EXPECT_EQ(field(1, "1", "Uwagi").toString(), u"poprawione");
    // The user is the exception among the kept fields: the row now names AD, who saved the
    // correction, instead of XY.
    EXPECT_EQ(field(1, "1", "Indoso").toString(), u"AD");
    EXPECT_EQ(field(1, "1", "Wartosc").toLongLong(), 150000);
    EXPECT_EQ(field(1, "1", "NumNad").toString(), u"RR1");
    EXPECT_EQ(field(1, "1", "Indrpp").toInt(), 2);
    EXPECT_EQ(field(1, "1", "OdpNumer").toString(), u"4");
    EXPECT_EQ(field(1, "1", "WymOdp").toInt(), -1);
    EXPECT_EQ(field(1, "1", "Termspr").toString(), u"2024-03-20");
    EXPECT_EQ(field(1, "1", "Akceptacja").toString(), u"AD 05.03.2024 10:00");
}

TEST_F(EntrySaveTest, ACorrectionIsRefusedForAClosedEntryAndAnotherUsersEntry)
{
    addEntry(1, QStringLiteral("1"), {{"wskzam", -1}, {"Dotyczy", "Umowa"}});
    // Dated in April because entry 1 closes March. In March this entry would be refused for the
    // closed month before the check on its user could show.
    addEntry(1, QStringLiteral("2"), {{"Indoso", "XY"}, {"Data", "2024-04-01"}, {"Miesiac", 4}, {"Dotyczy", "Umowa"}});
    EXPECT_FALSE(save(1, correction(QStringLiteral("1"))).ok);
    EXPECT_EQ(dialogs.last().text, u"Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");

    KorSaveServices s = services();
    s.editOwnOnly = true;
    // Calls the save directly because the restriction is set on this local copy of the services.
    EXPECT_FALSE(ZapiszDokument(s, reg(1), correction(QStringLiteral("2"))).ok);
    EXPECT_EQ(dialogs.last().text,
              u"Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
    EXPECT_EQ(field(1, "2", "Indoso").toString(), u"XY");

    s.readOnly = true;
    // Earlier dialogs stay in the record, so the count is taken here to show that the refusal adds
    // exactly one message.
    const qsizetype shown = dialogs.shown().size();
    EXPECT_FALSE(ZapiszDokument(s, reg(1), form(QStringLiteral("3"))).ok);
    EXPECT_EQ(dialogs.shown().size(), shown + 1);
    EXPECT_EQ(dialogs.last().text, core::viewOnlySaveMessage());
    EXPECT_EQ(count("kvkor"), 2);
}

// Two users correct one entry: the one who saves second is asked, before anything is written,
// whether to write over the other's correction, which the question names with its user and time.
// "Nie" keeps it and the form; "Tak" writes over it, and the user's next save of the entry asks
// only about the user's own change. Links that follow another entry are nobody's save of it.
TEST_F(EntrySaveTest, ACorrectionSavedByAnotherUserSinceItWasLoadedIsWrittenOverOnlyOnYes)
{
    addEntry(1, QStringLiteral("1"), {{"Dotyczy", "Umowa"}});
    addEntry(1, QStringLiteral("2"));
    // Loaded before the other connection writes, so this form holds the outdated version on which
    // the rest of the test depends.
    KorEntryForm mine = correction(QStringLiteral("1"));
    mine.entry.Dotyczy = QStringLiteral("Poprawka AD");
    const QString ownQuestion = QStringLiteral("Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?");
    db::Database other;
    // A second connection to the same database file plays the other user.
    other.open(d.path());

    // Changes only the link columns. The save then asks just the ordinary question about the
    // user's own change, so links must stay out of the comparison that detects another user's
    // save.
    other.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = 1, WymNumer = '2' WHERE Numer = '1'"));
    dialogs.queue(Button::No);
    EXPECT_FALSE(save(1, mine).ok);
    EXPECT_EQ(dialogs.messages(), QStringList{ownQuestion});

    // Sets the user and the time that the question must quote: 15:30:00 on 2024-03-20 appears as
    // 20.03.2024, 15:30.
    other.execute(
        QStringLiteral("UPDATE kvkor SET Dotyczy = 'Poprawka JK', Indoso = 'JK', Datazap = '2024-03-20 15:30:00' "
                       "WHERE Numer = '1'"));
    dialogs.clear();
    dialogs.queue(Button::No);
    const KorSaveResult kept = save(1, mine);
    EXPECT_FALSE(kept.ok);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Dokument nr 1 został zapisany przez innego użytkownika (JK) dnia 20.03.2024 o godz. 15:30, "
                  "po otwarciu go w tym oknie. Zapisać dokument i zastąpić zmiany tego użytkownika?")});
    EXPECT_EQ(dialogs.last().defaultButton, Button::No);
    // After No the result still carries the version first loaded, so the next save detects the
    // conflict again instead of overwriting silently.
    EXPECT_EQ(kept.loaded.fingerprint, mine.loaded.fingerprint);
    EXPECT_EQ(field(1, "1", "Dotyczy").toString(), u"Poprawka JK");

    dialogs.clear();
    dialogs.queue(Button::Yes);
    const KorSaveResult written = save(1, mine);
    ASSERT_TRUE(written.written);
    // The question about the other user takes the place of the one about the user's own change;
    // the two are not asked in turn.
    EXPECT_EQ(dialogs.shown().size(), 1);
    // The link to "2" was added after this form was loaded, yet it survives the overwrite. A
    // correction must not write back the links it was loaded with.
    EXPECT_EQ(field(1, "1", "Dotyczy || ' ' || Indoso || ' ' || WymNumer").toString(), u"Poprawka AD AD 2");
    EXPECT_EQ(written.loaded.fingerprint, readKorEntryVersion(d, 1, QStringLiteral("1")).fingerprint);

    // The form has to take over the version returned by the save. With the old one, the user's own
    // save would look like somebody else's.
    mine.loaded = written.loaded;
    mine.entry.Uwagi = QStringLiteral("jeszcze raz");
    dialogs.clear();
    dialogs.queue(Button::Yes);
    EXPECT_TRUE(save(1, mine).written);
    EXPECT_EQ(dialogs.messages(), QStringList{ownQuestion});
}

// A Yes to writing over another user's save, kept after the save failed (here under another
// program's lock), covers that save alone: the next save of the changed entry asks about the
// user's own change as every save does.
TEST_F(EntrySaveTest, AYesKeptFromAFailedSaveStillAsksAboutTheUsersOwnChange)
{
    addEntry(1, QStringLiteral("1"), {{"Dotyczy", "Umowa"}});
    KorEntryForm mine = correction(QStringLiteral("1"));
    mine.entry.Dotyczy = QStringLiteral("Poprawka AD");
    db::Database other;
    other.open(d.path());
    // Keeps the wait for the lock to 50 milliseconds, so the test reaches the lock dialog quickly.
    d.setBusyTimeout(50);
    other.execute(QStringLiteral("UPDATE kvkor SET Dotyczy = 'Poprawka JK', Indoso = 'JK' WHERE Numer = '1'"));

    // Takes the write lock while the overwrite question is on screen, after the conflict was found
    // and before the write. The text is tested so that the later lock dialog does not start a
    // second transaction on the same connection, which SQLite refuses.
    dialogs.onShown([&other](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.text.contains(u"przez innego użytkownika (JK)"))
            other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    });
    // Yes accepts the overwrite, then Cancel answers the lock dialog, so the save fails with the
    // consent already given.
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::Cancel);
    const KorSaveResult failed = save(1, mine);
    ASSERT_FALSE(failed.ok);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    other.execute(QStringLiteral("ROLLBACK"));

    // The failed result carries the version the user agreed to replace. Taking it over is why the
    // next save does not ask about JK again.
    mine.loaded = failed.loaded;
    dialogs.clear();
    dialogs.onShown({});
    dialogs.queue(Button::No);
    EXPECT_FALSE(save(1, mine).written);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Dokument nr 1 został zmieniony. Zapisać aktualną wersję dokumentu?")});
    // The consent did not turn into a write: after No to the user's own question, JK's text is
    // still stored.
    EXPECT_EQ(field(1, "1", "Dotyczy").toString(), u"Poprawka JK");

    dialogs.clear();
    dialogs.queue(Button::Yes);
    EXPECT_TRUE(save(1, mine).written);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(field(1, "1", "Dotyczy").toString(), u"Poprawka AD");
}

// A link is stored at both ends: OdpIndrko and OdpNumer name the entry being answered, while
// WymIndrko and WymNumer on that entry name its answer. Saving the answering entry has to fill
// both.
TEST_F(EntrySaveTest, RepliesLinkBothWaysAndSurviveResavesAndDuplicates)
{
    setOptions(1, QStringLiteral("Odpowiedz = -1"));
    setOptions(2, QStringLiteral("Odpowiedz = -1"));
    addEntry(2, QStringLiteral("A"));
    // B (register 1) answers A (register 2).
    KorEntryForm b = form(QStringLiteral("1"));
    b.replyKey = QStringLiteral("2#A");
    ASSERT_TRUE(save(1, b).ok);
    // Saving B also changed A: A now names register 1, number 1 as its answer.
    EXPECT_EQ(field(2, "A", "WymIndrko || '#' || WymNumer").toString(), u"1#1");
    // C (register 2) answers B.
    KorEntryForm c = form(QStringLiteral("C"));
    c.replyKey = QStringLiteral("1#1");
    // Automatic numbering is switched off so that the typed "C" is stored as it stands.
    setOptions(2, QStringLiteral("NumAuto = 0"));
    ASSERT_TRUE(save(2, c).ok);
    EXPECT_EQ(field(1, "1", "WymIndrko || '#' || WymNumer").toString(), u"2#C");

    // Re-saving B keeps both links.
    dialogs.queue(Button::Yes);
    // The loaded form holds both of B's links. The save must neither clear the one to A nor drop
    // the one that C's save put on B.
    ASSERT_TRUE(save(1, correction(QStringLiteral("1"))).ok);
    EXPECT_EQ(field(1, "1", "OdpIndrko || '#' || OdpNumer").toString(), u"2#A");
    EXPECT_EQ(field(1, "1", "WymIndrko || '#' || WymNumer").toString(), u"2#C");
    EXPECT_EQ(field(2, "A", "WymIndrko || '#' || WymNumer").toString(), u"1#1");

    // A duplicate of B gets no answer of its own; the entry it answers names the copy.
    KorEntryForm copy = correction(QStringLiteral("1"));
    copy.correction = false;
    const KorSaveResult r = save(1, copy);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.numbers, QStringList{QStringLiteral("2")});
    EXPECT_TRUE(field(1, "2", "WymIndrko").isNull());
    EXPECT_EQ(field(1, "2", "OdpNumer").toString(), u"A");
    EXPECT_EQ(field(1, "1", "WymIndrko || '#' || WymNumer").toString(), u"2#C");
    // An entry has room for one answer only, so A now names the copy, 1#2, instead of B. B itself
    // still says that it answers A.
    EXPECT_EQ(field(2, "A", "WymIndrko || '#' || WymNumer").toString(), u"1#2");
}

TEST_F(EntrySaveTest, ACorrectionTakesItsLinksAndAttachmentsToItsNewNumberAndReleasesAnOldTarget)
{
    setOptions(1, QStringLiteral("Odpowiedz = -1, NumEdycja = -1"));
    setOptions(2, QStringLiteral("Odpowiedz = -1"));
    // The starting links are: 5 answers A, and C answers 5. Renumbering 5 therefore touches one
    // entry it answers and one that answers it.
    addEntry(2, QStringLiteral("A"), {{"WymIndrko", 1}, {"WymNumer", "5"}});
    addEntry(2, QStringLiteral("B"));
    addEntry(2, QStringLiteral("C"), {{"OdpIndrko", 1}, {"OdpNumer", "5"}});  // C answers 5
    addEntry(1, QStringLiteral("5"), {{"OdpIndrko", 2}, {"OdpNumer", "A"}, {"WymIndrko", 2}, {"WymNumer", "C"}});
    addAttachmentRow(1, QStringLiteral("5"), QStringLiteral("umowa"));

    KorEntryForm f = correction(QStringLiteral("5"));
    ASSERT_EQ(f.entry.Numer, u"5");
    f.entry.Numer = QStringLiteral("6");
    f.replyKey = QStringLiteral("2#B");  // answers B now, not A
    // This item stands for the attachment row inserted above and starts with 1, where the items
    // for new attachments start with 0.
    f.attachments.items = {{1, QStringLiteral("umowa"), QStringLiteral("/tmp/umowa")}};
    dialogs.queue(Button::Yes);
    ASSERT_TRUE(save(1, f).ok);

    // Only "6" remains in the register, so the row was renumbered and not copied.
    EXPECT_EQ(column(QStringLiteral("SELECT Numer FROM kvkor WHERE Indrko = 1")), QStringList{QStringLiteral("6")});
    // C is not part of the form, but its link must follow the new number or it would point to an
    // entry that no longer exists.
    EXPECT_EQ(field(2, "C", "OdpIndrko || '#' || OdpNumer").toString(), u"1#6");
    EXPECT_EQ(field(1, "6", "WymIndrko || '#' || WymNumer").toString(), u"2#C");
    // A is released because the entry now answers B; otherwise A would go on naming number 5 as
    // its answer.
    EXPECT_TRUE(field(2, "A", "WymIndrko").isNull());
    EXPECT_TRUE(field(2, "A", "WymNumer").isNull());
    EXPECT_EQ(field(2, "B", "WymIndrko || '#' || WymNumer").toString(), u"1#6");
    EXPECT_EQ(attachmentNumbers(), QStringList{QStringLiteral("6:umowa")});
}

TEST_F(EntrySaveTest, ASerialEntryWritesOneNumberedRowPerRecipient)
{
    addEntry(2, QStringLiteral("1"));
    KorEntryForm f = form(QStringLiteral("2"));
    // The last value is the number of recipients as text, and the question repeats it as 3.
    f.serial = {true, QStringLiteral("K"), 1, QStringLiteral("3")};
    f.attachments.items = {{0, QStringLiteral("pismo"), QStringLiteral("/tmp/pismo.pdf")}};
    dialogs.queue(Button::Yes);
    const KorSaveResult r = save(2, f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dialogs.last().text,
              u"Wybrano opcję zapisu seryjnego. Liczba dokumentów, które zostaną zapisane: 3. Chcesz zapisać dokumenty?");
    EXPECT_EQ(dialogs.last().defaultButton, Button::No);
    EXPECT_EQ(r.numbers, (QStringList{"2", "3", "4"}));
    // For a series, number holds the last number given, while numbers lists them all.
    EXPECT_EQ(r.number, u"4");
    // Sorted by NumerVal, the numeric value, because as text "10" would come before "2".
    EXPECT_EQ(column(QStringLiteral("SELECT Numer || '|' || Indkon || '|' || Nazkon || '|' || Adrkon FROM kvkor WHERE Indrko = 2 "
                                    "AND Numer <> '1' ORDER BY NumerVal")),
              (QStringList{"2|1|Alfa|11-222 Lipno Polna 5", "3|2|Beta|00-001 Warszawa Długa 7", "4|3|Gamma|   "}));
    EXPECT_EQ(attachmentNumbers(), (QStringList{"2:pismo", "3:pismo", "4:pismo"}));

    // Representatives: no contractor id, the first name and the last name.
    f.serial = {true, QStringLiteral("P"), QVariant(), QStringLiteral("2")};
    dialogs.queue(Button::Yes);
    ASSERT_TRUE(save(2, f).ok);
    // NULL joined to text gives NULL in SQL, so IFNULL is needed to make the missing contractor
    // visible. The limit of 4 leaves out the rows of the first series.
    EXPECT_EQ(column(QStringLiteral("SELECT IFNULL(Indkon, 'null') || '|' || Nazkon FROM kvkor WHERE Indrko = 2 AND NumerVal > 4 "
                                    "ORDER BY NumerVal")),
              (QStringList{"null|Jan Nowak", "null|Ewa Lis"}));

    // Declined, or no recipient: nothing.
    dialogs.queue(Button::No);
    EXPECT_FALSE(save(2, f).ok);
    // Zero recipients is refused with a message, and no question is asked.
    f.serial = {true, QStringLiteral("K"), 7, QStringLiteral("0")};
    EXPECT_FALSE(save(2, f).ok);
    EXPECT_EQ(dialogs.last().text, u"Brak adresatów korespondencji. Popraw dane i spróbuj ponownie.");
    // One seeded entry, three from the first series and two representatives make 6; the two
    // refused saves added none.
    EXPECT_EQ(count("kvkor"), 6);
}

TEST_F(EntrySaveTest, AFailedAttachmentWriteOrRowLeavesNothingOfTheSave)
{
    setOptions(1, QStringLiteral("Odpowiedz = -1"));
    setOptions(2, QStringLiteral("Odpowiedz = -1"));
    addEntry(2, QStringLiteral("A"));
    KorEntryForm f = form(QStringLiteral("1"));
    f.replyKey = QStringLiteral("2#A");
    f.attachments.items = {{0, QStringLiteral("a"), QStringLiteral("/tmp/a")}, {0, QStringLiteral("b"), QStringLiteral("/tmp/b")}};
    // Lets attachment "a" through and fails on "b", so the save breaks after part of its work is
    // done. ABORT undoes only the failing statement, so removing the entry and "a" is left to the
    // rollback of the whole transaction.
    d.execute(QStringLiteral("CREATE TEMP TRIGGER failing BEFORE INSERT ON dblnk WHEN NEW.nazwa = 'b' BEGIN SELECT RAISE(ABORT, "
                             "'disk'); END"));
    EXPECT_FALSE(save(1, f).ok);
    EXPECT_EQ(errors, 1);  // reported once, after the rollback
    EXPECT_EQ(count("kvkor"), 1);
    EXPECT_EQ(count("dblnk"), 0);
    // The link on the answered entry belongs to the same transaction, so A must not name an answer
    // that was never stored.
    EXPECT_TRUE(field(2, "A", "WymIndrko").isNull());
    // A transaction left open would swallow the saves that follow on this connection.
    EXPECT_EQ(d.transactionDepth(), 0);

    // A number the register holds already fails on the key and is reported.
    d.execute(QStringLiteral("DROP TRIGGER failing"));
    // An editable number is kept as typed. This is why "9" runs into the existing key, where an
    // automatic number would have moved on to a free one.
    setOptions(1, QStringLiteral("NumEdycja = -1"));
    addEntry(1, QStringLiteral("9"));
    KorEntryForm taken = form(QStringLiteral("9"));
    taken.replyKey = QStringLiteral("2#A");
    EXPECT_FALSE(save(1, taken).ok);
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(field(2, "A", "WymIndrko").isNull());
    EXPECT_EQ(count("kvkor"), 2);
}

// Another program holding the write lock past the wait: the user is told and chooses. "Ponów"
// runs the save again once the lock is free; "Anuluj" leaves nothing written.
TEST_F(EntrySaveTest, DataLockedByAnotherProgramOffersRetryOrCancel)
{
    db::Database other;
    other.open(d.path());
    d.setBusyTimeout(50);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without having to change any data.
    const auto holdLock = [&other] { other.execute(QStringLiteral("BEGIN IMMEDIATE")); };

    holdLock();
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(save(1, form(QStringLiteral("1"))).ok);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    // A lock is put to the user as a choice and is not reported as an error.
    EXPECT_EQ(errors, 0);

    // The user answers a minute later: the entry is stamped when it was written.
    core::Clock clock;
    clock.setMoment(kNow);
    dialogs.clear();
    // Runs while the dialog is shown, before Retry takes effect: it frees the lock and moves the
    // clock on, so the second attempt can succeed.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &) {
        other.execute(QStringLiteral("ROLLBACK"));
        clock.setMoment(kNow.addSecs(60));
    });
    dialogs.queue(ui::Button::Retry);
    KorSaveServices s = services();
    // The services hold a pointer to this clock, so the time set during the dialog is seen by the
    // retried save.
    s.clock = &clock;
    const KorSaveResult r = ZapiszDokument(s, reg(1), form(QStringLiteral("1")));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.number, u"1");
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(count("kvkor"), 1);
    // The time is read anew for the retry: 14:05:00 plus 60 seconds gives 14:06:00. A time taken
    // before the dialog would still read 14:05:00.
    EXPECT_EQ(field(1, QStringLiteral("1"), QStringLiteral("Datazap")).toString(), u"2024-03-20 14:06:00");
}

}  // namespace
}  // namespace kv::registers::test
