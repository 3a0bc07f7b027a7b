/*
 * Plays the user of a dictionary window against DictionaryStore, without a window but with a real
 * database file made anew for each test. A typical test fills a table by SQL, calls load(), types
 * with setValue(), then saves, deletes or chooses another row. It checks the frame state, the
 * values shown, the table itself, the messages and the change notices. Value 0 is the key and
 * field i of the description is value i + 1. Answers to questions must be queued before the call
 * that asks them.
 */
#include "dictionary_fixture.h"

#include "core/rights.h"
#include "platform/db/money.h"

#include <QDate>

namespace kv::dictionaries::test {
namespace {

// Compared as whole texts, so a message reworded in the program has to be changed here too.
const QString kRequiredName =
    QStringLiteral("Wymagane jest wprowadzenie danych do pola [NAZWA]. Wprowadź dane i spróbuj ponownie.");
const QString kChanged = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");

// A value a user could type into a field of that kind.
QVariant sampleValue(const DictionaryField &f)
{
    switch (f.kind) {
    case FieldKind::Check: return 1;
    // The number, date and tick samples are typed values rather than texts, because the test later
    // compares them directly with what the frame gives back.
    case FieldKind::Number: return QVariant::fromValue(Money::fromUnits(23));
    case FieldKind::Date: return QDate(2024, 12, 25);
    case FieldKind::RichText: return QStringLiteral("{\\rtf1 Tre\\u347?\\u263?}");
    case FieldKind::Text: break;
    }
    // Cut to the length of the field, so that the value read back can equal the one typed: a limit
    // of 10 leaves "Wpis 'prób". The apostrophes and Polish letters check that the text passes
    // through SQL unharmed.
    return QStringLiteral("Wpis 'próbny' z długą nazwą ponad miarę pola tekstowego").left(f.maxLength);
}

QString sampleKey(const DictionaryDescription &d)
{
    // A counter key is given by the database and a compound key is not covered by this helper, so
    // both give an empty text. The apostrophe in the text key would break a statement that pasted
    // the key in unquoted.
    switch (d.keyKind) {
    case KeyKind::Counter:
    case KeyKind::Compound: return {};
    case KeyKind::WholeNumber: return QStringLiteral("14");
    case KeyKind::Text: break;
    }
    return QStringLiteral("A'1");
}

// The parameter is the window name of a dictionary. Each one runs as a test of its own with its
// own SetUp, so entries of one dictionary cannot disturb another.
class EveryDictionary : public DictionaryTest, public ::testing::WithParamInterface<QString> {};

// Each dictionary opens empty, takes a new entry with its key and every property, shows it as the
// list's current entry, and deletes it again.
TEST_P(EveryDictionary, NewEntrySavedShownAndDeleted)
{
    DictionaryStore s = store(GetParam());
    const DictionaryDescription &d = s.description();
    s.load();
    EXPECT_EQ(s.state(), FrameState::Empty);
    EXPECT_TRUE(s.newEnabled());
    EXPECT_FALSE(s.deleteEnabled());
    EXPECT_FALSE(s.propertiesEnabled());

    s.Nowy();
    EXPECT_EQ(s.state(), FrameState::NewEntry);
    EXPECT_EQ(s.frameCaption(), QStringLiteral("Nowy wpis"));
    EXPECT_TRUE(s.propertiesEnabled());
    // Only a key that the user types can be edited; a counter stays locked even in a new entry.
    EXPECT_EQ(s.keyEnabled(), d.keyKind != KeyKind::Counter);
    if (d.keyKind != KeyKind::Counter)
        s.setValue(0, sampleKey(d));
    // Shifted by one because value 0 is the key.
    for (int i = 0; i < d.fields.size(); ++i)
        s.setValue(i + 1, sampleValue(d.fields.at(i)));
    EXPECT_EQ(s.state(), FrameState::Changed);
    ASSERT_TRUE(s.Zapisz()) << dialogs.messages().join(u'\n').toStdString();

    // One save gives exactly one notice, under the name of the dictionary. The delete further down
    // brings the count to two.
    EXPECT_EQ(changed, QStringList{d.dictionary()});
    EXPECT_EQ(s.state(), FrameState::Viewing);
    EXPECT_EQ(s.frameCaption(), QStringLiteral("Właściwości"));
    EXPECT_FALSE(s.keyEnabled());
    ASSERT_EQ(s.rows().size(), 1);
    EXPECT_EQ(s.currentRow(), 0);
    const QVariant key = s.listValue();
    // Compared as texts, since the list and the frame may hold the same key in different types.
    EXPECT_EQ(s.values().at(0).toString(), key.toString());
    if (d.keyKind != KeyKind::Counter) {
        EXPECT_EQ(key.toString(), sampleKey(d));
    }
    for (int i = 0; i < d.fields.size(); ++i) {
        const DictionaryField &f = d.fields.at(i);
        EXPECT_EQ(s.values().at(i + 1), sampleValue(f)) << f.field.toStdString();
        // No condition is needed: the table was empty, so the saved entry is its only row.
        const QVariant stored = scalar(QStringLiteral("SELECT ") + f.field + QStringLiteral(" FROM ") + d.table);
        if (f.kind == FieldKind::Check) {
            EXPECT_EQ(stored.toInt(), -1) << f.field.toStdString();  // Yes is stored as -1
        } else if (f.kind == FieldKind::Text) {
            // Numbers, dates and rich text are checked only through the values shown, so their
            // stored form is not fixed here.
            EXPECT_EQ(stored.toString(), sampleValue(f).toString());
        }
    }

    s.Usun();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ") + d.table).toInt(), 0);
    EXPECT_EQ(s.state(), FrameState::Empty);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(errors.reports.isEmpty());
}

// The window name also becomes the end of the test name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, which a new dictionary must respect.
INSTANTIATE_TEST_SUITE_P(Dictionaries, EveryDictionary, ::testing::ValuesIn([] {
                             std::vector<QString> names;
                             // A key of several fields has tests of its own.
                             for (const DictionaryDescription &d : dictionaryDescriptions()) {
                                 // sampleKey() has no value to offer for a compound key.
                                 if (d.keyKind != KeyKind::Compound)
                                     names.push_back(d.windowName());
                             }
                             return names;
                         }()),
                         [](const ::testing::TestParamInfo<QString> &param) { return param.param.toStdString(); });

TEST_F(DictionaryTest, CounterKeyTakesTheNextValue)
{
    // The row is added and removed to move the counter on. The new entry must get 2, not the freed
    // 1, so that a number once used does not come to mean something else.
    db.execute(QStringLiteral("INSERT INTO swgpk (nazwa) VALUES ('Stara')"));
    db.execute(QStringLiteral("DELETE FROM swgpk"));
    DictionaryStore s = store(QStringLiteral("sloSWGPK"));
    s.load();
    s.Nowy();
    s.setValue(1, QStringLiteral("Handlowcy"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(s.values().at(0).toString(), QStringLiteral("2"));
    EXPECT_EQ(s.listValue().toInt(), 2);
    EXPECT_TRUE(s.deleteEnabled());
}

// Two entries of one name: the saved one is shown, not its namesake.
TEST_F(DictionaryTest, SavedEntryIsFoundByItsKeyNotItsName)
{
    // The older namesake has key 1 and sorts equal by name. Only the key 2 and the second address
    // prove that the frame shows the entry just saved.
    db.execute(QStringLiteral("INSERT INTO swkom (nazwa, Email) VALUES ('Księgowość', 'a@firma.pl')"));
    DictionaryStore s = store(QStringLiteral("sloSWKOM"));
    s.load();
    s.Nowy();
    s.setValue(1, QStringLiteral("Księgowość"));
    s.setValue(2, QStringLiteral("b@firma.pl"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(s.listValue().toInt(), 2);
    EXPECT_EQ(s.values().at(2).toString(), QStringLiteral("b@firma.pl"));
}

TEST_F(DictionaryTest, NewEntryCancelledOrDeletedWritesNothing)
{
    db.execute(QStringLiteral("INSERT INTO swrpp (nazwa) VALUES ('Polecony')"));
    DictionaryStore s = store(QStringLiteral("sloSWRPP"));
    s.load();
    s.Nowy();
    EXPECT_TRUE(s.Anuluj());  // nothing typed: the window closes

    s.Nowy();
    s.setValue(1, QStringLiteral("Kurier"));
    s.Usun();  // drops the new entry
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swrpp")).toInt(), 1);
    EXPECT_EQ(s.state(), FrameState::Viewing);
    // After the new entry is dropped, the frame returns to the entry shown before it.
    EXPECT_EQ(s.values().at(1).toString(), QStringLiteral("Polecony"));

    s.Nowy();
    // An empty text still counts as a change, so the save is tried and refused for the missing
    // name. The entry stays open for a correction.
    s.setValue(1, QString());
    EXPECT_FALSE(s.Zapisz());
    EXPECT_EQ(dialogs.messages(), QStringList{kRequiredName});
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swrpp")).toInt(), 1);
    EXPECT_EQ(s.state(), FrameState::Changed);
    EXPECT_TRUE(s.isNewEntry());
    // Neither the dropped entry nor the refused save may announce a change, since the table is the
    // same as before.
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(DictionaryTest, ChoosingAnotherRowAsksAboutChanges)
{
    // The counter numbers them 1 to 3 while rows count from 0, so row 1 is "Beta" with key 2.
    for (const char *name : {"Alfa", "Beta", "Gamma"})
        db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES (?)"), {QString::fromUtf8(name)});
    DictionaryStore s = store(QStringLiteral("sloSWGKO"));
    s.load();
    ASSERT_EQ(s.currentRow(), 0);

    // Yes: the change is saved and the chosen row shown.
    s.setValue(1, QStringLiteral("Alfa 2"));
    dialogs.queue(ui::Button::Yes);
    s.chooseRow(1);
    EXPECT_EQ(dialogs.last().text, kChanged);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Grupy kontrahentów"));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    // The change goes to key 1, the entry being left, not to the row chosen. "Alfa 2" still sorts
    // first, so row 1 remains "Beta".
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 1")).toString(), QStringLiteral("Alfa 2"));
    EXPECT_EQ(s.values().at(1).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(s.state(), FrameState::Viewing);

    // Cancel: the frame keeps the change and the list goes back to its entry, so Delete removes
    // the entry shown, not the row that was clicked.
    s.setValue(1, QStringLiteral("Beta 2"));
    dialogs.queue(ui::Button::Cancel);
    // Row 2 is "Gamma". After Cancel the list must be back on key 2, or the delete below would
    // remove key 3.
    s.chooseRow(2);
    EXPECT_EQ(s.state(), FrameState::Changed);
    EXPECT_EQ(s.values().at(1).toString(), QStringLiteral("Beta 2"));
    EXPECT_EQ(s.listValue().toInt(), 2);
    s.Usun();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM swgko WHERE Indgko = 2")).isNull());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM swgko WHERE Indgko = 3")).isNull());

    // No: the change is dropped.
    ASSERT_EQ(s.listValue().toInt(), 3);  // the next entry took the deleted one's place
    s.setValue(1, QStringLiteral("Gamma 2"));
    dialogs.queue(ui::Button::No);
    // Only "Alfa 2" and "Gamma" are left by now, so row 0 is the entry renamed in the first step.
    s.chooseRow(0);
    EXPECT_EQ(s.values().at(1).toString(), QStringLiteral("Alfa 2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swgko WHERE Indgko = 3")).toString(), QStringLiteral("Gamma"));
    // No answer is left over, so none of the expected questions was skipped.
    EXPECT_EQ(dialogs.pending(), 0);
}

// A save refused after Yes leaves the list on the entry the frame shows as well.
TEST_F(DictionaryTest, RefusedSaveAfterYesKeepsListOnTheEntry)
{
    for (const char *name : {"Alfa", "Beta"})
        db.execute(QStringLiteral("INSERT INTO swstt (nazwa) VALUES (?)"), {QString::fromUtf8(name)});
    DictionaryStore s = store(QStringLiteral("sloSWSTT"));
    s.load();
    s.setValue(1, QString());
    dialogs.queue(ui::Button::Yes);
    s.chooseRow(1);
    // The order matters: first the question, then the reason why the save it led to was refused.
    EXPECT_EQ(dialogs.messages(), (QStringList{kChanged, kRequiredName}));
    EXPECT_EQ(s.state(), FrameState::Changed);
    EXPECT_EQ(s.currentRow(), 0);
}

TEST_F(DictionaryTest, NewWithChangesSavesFirstAndStopsWhenRefused)
{
    db.execute(QStringLiteral("INSERT INTO swrnt (nazwa) VALUES ('Telefon')"));
    DictionaryStore s = store(QStringLiteral("sloSWRNT"));
    s.load();
    s.setValue(1, QStringLiteral("Rozmowa telefoniczna"));
    // Unlike choosing another row, New saves the changes without a question; no answer is queued
    // and no message appears.
    s.Nowy();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swrnt")).toString(), QStringLiteral("Rozmowa telefoniczna"));
    EXPECT_TRUE(s.isNewEntry());

    s.Usun();  // drops the new entry
    s.setValue(1, QString());
    s.Nowy();
    EXPECT_EQ(dialogs.messages(), QStringList{kRequiredName});
    // The refused save stops New. Starting the new entry anyway would lose what the user typed
    // into the old one.
    EXPECT_FALSE(s.isNewEntry());
    EXPECT_EQ(s.state(), FrameState::Changed);
}

TEST_F(DictionaryTest, DaysAreTypedWholeNumbers)
{
    db.execute(QStringLiteral("INSERT INTO swdni (Inddni, nazwa) VALUES (7, 'Tydzień'), (30, 'Miesiąc')"));
    DictionaryStore s = store(QStringLiteral("sloSWDNI"));
    s.load();
    ASSERT_EQ(s.rows().size(), 2);
    EXPECT_EQ(s.rows().at(0).text, QStringLiteral("7\tTydzień"));

    s.Nowy();
    // Spaces around the number are accepted; the key becomes 14.
    s.setValue(0, QStringLiteral(" 14 "));
    s.setValue(1, QStringLiteral("Dwa tygodnie"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(s.rows().size(), 3);
    // The terms sort as numbers: 7, 14, 30 puts the new one on row 1. Sorted as texts, "14" would
    // come first.
    EXPECT_EQ(s.currentRow(), 1);
    EXPECT_EQ(s.listValue().toInt(), 14);
    EXPECT_FALSE(s.keyEnabled());

    // The four cases are letters, nothing, a number already taken, and digits beyond the range of
    // a 32-bit integer (2147483647). The last gets the same message as the letters.
    for (const QString &typed : {QStringLiteral("abc"), QString(), QStringLiteral("14"), QStringLiteral("99999999999")}) {
        // Reports and messages are emptied in each round, so the checks below see only what this
        // key caused.
        errors.reports.clear();
        dialogs.clear();
        s.Nowy();
        s.setValue(0, typed);
        s.setValue(1, QStringLiteral("Zły"));
        EXPECT_FALSE(s.Zapisz()) << typed.toStdString();
        // A number taken already, or a key that is no whole number, is the user's to change: a
        // message says what to type, no error report.
        EXPECT_TRUE(errors.reports.isEmpty()) << typed.toStdString();
        EXPECT_EQ(dialogs.messages(), QStringList{typed == u"14" ? kDuplicateMessage
                                                                : QStringLiteral("Wprowadź w polu \"Dni płatności\" liczbę "
                                                                                 "całkowitą (same cyfry).")})
            << typed.toStdString();
        if (typed != u"14") {
            EXPECT_EQ(s.takeFocusField(), -1);
        }
        EXPECT_TRUE(s.saveEnabled());
        EXPECT_TRUE(s.isNewEntry());
        EXPECT_TRUE(s.keyEnabled());
        // Ends the new entry before the next round. Otherwise Nowy() would first try to save the
        // rejected one and add a message of its own.
        s.Anuluj();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swdni")).toInt(), 3);

    // The number of a saved term is never typed over: a save changes the name alone.
    s.setValue(1, QStringLiteral("Czternaście dni"));
    ASSERT_TRUE(s.Zapisz());
    // After the last Anuluj the frame is back on 14, the entry shown before, so that is the row
    // the new name reaches.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swdni WHERE Inddni = 14")).toString(),
              QStringLiteral("Czternaście dni"));
}

TEST_F(DictionaryTest, VatSymbolsAndRatesInUse)
{
    DictionaryStore s = store(QStringLiteral("sloSWVAT"));
    db.execute(QStringLiteral("INSERT INTO swvat (Indvat, nazwa, wartosc, Wymksp) VALUES ('VAT', 'Podstawowa', 23, 0)"));
    // Wymksp is left out here, so the column holds Null for the check of the unticked box.
    db.execute(QStringLiteral("INSERT INTO swvat (Indvat, nazwa, wartosc) VALUES ('5', 'Obniżona', 5.5)"));
    s.load();
    ASSERT_EQ(s.rows().size(), 2);
    EXPECT_EQ(s.rows().at(0).text, QStringLiteral("5\tObniżona"));  // by rate
    // Raw money counts ten-thousandths: 55000 stands for 5.5.
    EXPECT_EQ(s.values().at(2), QVariant::fromValue(Money::fromRaw(55000)));
    EXPECT_EQ(s.values().at(3).toInt(), 0);  // Null shows unticked

    // A symbol differing only in case is the same symbol: the user is told with OK alone (no error
    // report, which could end the program) and the entry stays as typed for a correction.
    s.Nowy();
    s.setValue(0, QStringLiteral("vat"));
    s.setValue(1, QStringLiteral("Druga"));
    s.setValue(2, QVariant::fromValue(Money::fromUnits(8)));
    EXPECT_FALSE(s.Zapisz());
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zapis nie jest możliwy, ponieważ taka wartość już istnieje w bazie "
                                                             "danych (np. powtórzony numer, nazwa lub symbol). Zmień wartość i "
                                                             "zapisz ponownie.")});
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::Ok);
    EXPECT_EQ(s.state(), FrameState::Changed);
    EXPECT_EQ(s.values().at(0).toString(), QStringLiteral("vat"));
    // Only the symbol is corrected. The name and rate typed before the refusal are still in the
    // frame, so the save now succeeds.
    s.setValue(0, QStringLiteral("8"));
    EXPECT_TRUE(s.Zapisz());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swvat")).toInt(), 3);
    dialogs.clear();

    // A rate that purchase documents use stays, with a message.
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));  // a rate row alone is enough here
    // The document spells the symbol "vat" while the rate is stored as "VAT", so the search for
    // uses must ignore case as well. With foreign keys off, the refusal below comes from the
    // store's own check and not from a database constraint.
    db.execute(QStringLiteral("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok) "
                              "VALUES (1, '1', 'vat', 'FV', '2026-12-01', 12, 2026)"));
    // By rate the rows are now 5.5, 8 and 23, which puts "VAT" on row 2. The assertion makes sure
    // the delete is tried on that entry.
    s.chooseRow(2);
    ASSERT_EQ(s.listValue().toString(), QStringLiteral("VAT"));
    // Drops the notice of the successful save, so the check below speaks of the refused delete
    // alone.
    changed.clear();
    s.Usun();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Stawka VAT: VAT występuje w dokumentach zakupu i nie może zostać usunięta.")});
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swvat")).toInt(), 3);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(s.state(), FrameState::Viewing);
}

TEST_F(DictionaryTest, CurrencySymbolPutInUpperCaseOnSave)
{
    DictionaryStore s = store(QStringLiteral("sloSWWAL"));
    s.load();
    s.Nowy();
    s.setValue(0, QStringLiteral("pln"));
    s.setValue(1, QStringLiteral("Złoty polski"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Indwal FROM swwal")).toString(), QStringLiteral("PLN"));
    // The frame must show the symbol as it was stored, since "pln" is no longer what the table
    // holds.
    EXPECT_EQ(s.values().at(0).toString(), QStringLiteral("PLN"));
}

TEST_F(DictionaryTest, PaymentMethodFlags)
{
    db.execute(QStringLiteral("INSERT INTO swfpl (nazwa) VALUES ('Gotówka')"));
    DictionaryStore s = store(QStringLiteral("sloSWFPL"));
    s.load();
    EXPECT_EQ(s.values().at(2).toInt(), 0);
    EXPECT_EQ(s.values().at(3).toInt(), 0);
    // Value 3 is the BezTerminu column and value 2 is AutoRozlicz. Only one is ticked, so a mix-up
    // of the two would show in both checks.
    s.setValue(3, 1);
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(scalar(QStringLiteral("SELECT AutoRozlicz FROM swfpl")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BezTerminu FROM swfpl")).toInt(), -1);
    // Reads the entry from the table again: the stored -1 has to come back as 1, the value a
    // ticked box has.
    s.Odczyt();
    EXPECT_EQ(s.values().at(2).toInt(), 0);
    EXPECT_EQ(s.values().at(3).toInt(), 1);
}

TEST_F(DictionaryTest, ViewOnlyUserNeverChangesAnything)
{
    db.execute(QStringLiteral("INSERT INTO swkom (nazwa) VALUES ('Sekretariat')"));
    // The store asks for this flag through a callback of the fixture, so a later change of it
    // reaches a store that already exists.
    viewOnly = true;
    DictionaryStore s = store(QStringLiteral("sloSWKOM"));
    s.load();
    EXPECT_EQ(s.state(), FrameState::Viewing);
    EXPECT_FALSE(s.newEnabled());
    EXPECT_FALSE(s.deleteEnabled());
    s.setValue(1, QStringLiteral("Zarząd"));
    EXPECT_FALSE(s.saveEnabled());
    // The typed text does not count as a change for this user, so closing asks nothing.
    EXPECT_TRUE(s.closeRequest());
    s.Usun();
    s.Nowy();
    EXPECT_FALSE(s.isNewEntry());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swkom")).toInt(), 1);
    // Only the delete, reached past its disabled button, says why it deleted nothing.
    EXPECT_EQ(dialogs.messages().join(u'|').toStdString(), core::viewOnlyDeleteMessage().toStdString());

    // Rights that come back enable New again at the next read.
    viewOnly = false;
    // The flag alone does not renew the buttons in this test; they are checked after Odczyt() has
    // read the entry again.
    s.Odczyt();
    EXPECT_TRUE(s.newEnabled());
    EXPECT_TRUE(s.deleteEnabled());
}

TEST_F(DictionaryTest, ClosingWithChanges)
{
    db.execute(QStringLiteral("INSERT INTO swgpk (nazwa) VALUES ('Handlowcy')"));
    DictionaryStore s = store(QStringLiteral("sloSWGPK"));
    s.load();
    s.setValue(1, QString());
    // The three answers run on the same unsaved change. Yes and Cancel both keep the window and
    // the change, and only No lets it close, with the old name still in the table.
    dialogs.queue(ui::Button::Yes);  // the save is refused: the window stays
    EXPECT_FALSE(s.closeRequest());
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(s.closeRequest());
    EXPECT_TRUE(s.saveEnabled());
    dialogs.queue(ui::Button::No);
    EXPECT_TRUE(s.closeRequest());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swgpk")).toString(), QStringLiteral("Handlowcy"));
}

TEST_F(DictionaryTest, AnotherDatabaseDropsChangesWithoutAQuestion)
{
    db.execute(QStringLiteral("INSERT INTO swrpp (nazwa) VALUES ('Polecony')"));
    const QString other = dir.file(QStringLiteral("druga.kvb"));
    schema::createDatabase(other);
    {
        // The block ends this second connection before the fixture's own database object opens the
        // same file.
        db::Database second;
        second.open(other);
        second.execute(QStringLiteral("INSERT INTO swrpp (nazwa) VALUES ('Ekspres'), ('Zwykły')"));
    }
    DictionaryStore s = store(QStringLiteral("sloSWRPP"));
    s.load();
    s.Nowy();
    s.setValue(1, QStringLiteral("Niezapisany"));

    // The same database object is closed and opened on the other file. The store works through
    // that object, so it needs only to be told by BaseChange() to read again.
    db.close();
    db.open(other);
    s.BaseChange();
    // The unsaved entry belonged to the first database. Asking to save it now could only write it
    // into the wrong one.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(s.state(), FrameState::Viewing);
    ASSERT_EQ(s.rows().size(), 2);
    EXPECT_EQ(s.values().at(1).toString(), QStringLiteral("Ekspres"));
}

TEST_F(DictionaryTest, DeletingTheLastEntryLeavesTheFrameEmpty)
{
    db.execute(QStringLiteral("INSERT INTO swksp (Indksp, nazwa) VALUES ('9', 'Dziewięć'), ('10', 'Dziesięć')"));
    DictionaryStore s = store(QStringLiteral("sloSWKSP"));
    s.load();
    EXPECT_EQ(s.rows().at(0).key.toString(), QStringLiteral("10"));  // symbols order as texts
    // Deletes "10", the first row, after which "9" moves up and becomes current. The second delete
    // then empties the dictionary.
    s.Usun();
    EXPECT_EQ(s.listValue().toString(), QStringLiteral("9"));
    s.Usun();
    EXPECT_EQ(s.state(), FrameState::Empty);
    EXPECT_FALSE(s.deleteEnabled());
    EXPECT_TRUE(s.values().at(0).toString().isEmpty());
}

// Another desk deletes the entry shown, the only one of its dictionary, and makes it again under
// the same code: the new entry takes the old one's place in the table. "Zapisz", even with a Yes
// ready for a question, and "Usuń" leave it as the other desk stored it, say it is another entry
// and show it.
TEST_F(DictionaryTest, AnEntryMadeAgainUnderItsCodeIsNotTakenForTheOneShown)
{
    // Each insert binds only the name, so running it twice gives two entries with the same code.
    // The last rows have keys of more than one column: the message joins month and year as
    // "3.2024" but names "K1" without its program.
    const struct {
        const char *window;
        const char *insert;  // the entry, its name bound
        const char *code;    // as the messages name it
    } dictionaries[] = {
        {"sloSWVAT", "INSERT INTO swvat (Indvat, nazwa, wartosc) VALUES ('23', ?, 23)", "23"},
        {"sloSWDNI", "INSERT INTO swdni (Inddni, nazwa) VALUES (14, ?)", "14"},
        {"sloSWWAL", "INSERT INTO swwal (Indwal, nazwa) VALUES ('EUR', ?)", "EUR"},
        {"sloSWKSP", "INSERT INTO swksp (Indksp, nazwa) VALUES ('01.1', ?)", "01.1"},
        {"sloSWDZA", "INSERT INTO swdza (Inddok, nazwa) VALUES ('FV', ?)", "FV"},
        {"sloSWWKS", "INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('KV', 'K1', ?)", "K1"},
        {"sloSWDNS", "INSERT INTO swdns (data, nazwa) VALUES ('2024-12-25', ?)", "2024-12-25"},
        {"sloDBOKO", "INSERT INTO dboko (Miesiac, Rok, nazwa) VALUES (3, 2024, ?)", "3.2024"},
    };
    // A second connection to the same file plays the other desk, so its changes pass by the store
    // unnoticed.
    db::Database desk;
    desk.open(path);
    for (const auto &d : dictionaries) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(d.window) + (save ? " Zapisz" : " Usuń"));
            // A new store for each round, so nothing remembered from the previous dictionary or
            // the previous action can influence the result.
            DictionaryStore s = store(QString::fromLatin1(d.window));
            const QString table = s.description().table;
            db.execute(QStringLiteral("DELETE FROM ") + table);
            db.execute(QString::fromLatin1(d.insert), {QStringLiteral("Wpis z okna")});
            s.load();
            // The name is not at the same position in each dictionary, so it is searched for. The
            // loop has no other end, so a dictionary added to the table must have a field "nazwa".
            int name = 0;
            while (s.description().fields.at(name).field != u"nazwa")
                ++name;
            ASSERT_EQ(s.values().at(name + 1).toString(), QStringLiteral("Wpis z okna"));
            desk.execute(QStringLiteral("DELETE FROM ") + table);
            desk.execute(QString::fromLatin1(d.insert), {QStringLiteral("Inny wpis")});
            dialogs.clear();
            if (save) {
                s.setValue(name + 1, QStringLiteral("Zmiana z okna"));
                dialogs.queue(ui::Button::Yes);
                EXPECT_FALSE(s.Zapisz());
            } else {
                s.Usun();
            }
            // value(0) gives an empty text when no message was shown, so the check fails with a
            // readable difference instead of reaching past the end of the list.
            EXPECT_EQ(dialogs.messages().value(0),
                      QStringLiteral("Wpis %1 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go "
                                     "w tym oknie, a pod jego kodem zapisano inny wpis. Nic nie zostało zmienione.")
                          .arg(QString::fromLatin1(d.code)));
            // The names of all rows are joined into one text, so this single comparison proves
            // both that one row is left and that it is the other desk's.
            EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(nazwa) FROM ") + table).toString(), QStringLiteral("Inny wpis"));
            // The frame has been read again after the refusal. The text typed here is gone, and
            // the user sees the entry that now holds the code.
            EXPECT_EQ(s.values().at(name + 1).toString(), QStringLiteral("Inny wpis"));
            EXPECT_EQ(s.state(), FrameState::Viewing);
        }
    }
    EXPECT_TRUE(errors.reports.isEmpty());
}

}  // namespace
}  // namespace kv::dictionaries::test
