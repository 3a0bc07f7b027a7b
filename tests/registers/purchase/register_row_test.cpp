/*
 * Tests the register functions beneath the wizard without opening a window: creating, saving and
 * deleting registers, the example numbers, the rule for each kind, the summaries and the page
 * moves. The writing functions answer with a result code for expected refusals and throw for
 * database errors, so the tests check the code first and then count rows to see that a refusal
 * changed nothing. Register rows pass through one struct that is written, read back and compared
 * field by field.
 */
#include "registers/purchase/register_row.h"

#include "platform/db/error.h"

#include "purchase_fixture.h"

namespace kv::registers::test {
namespace {

// Adds a ready wizard row and a set of documents spread over two registers, so the deletion tests
// can see both what goes and what must stay.
class ZakRegisterAdminTest : public ZakFixture {
protected:
    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }

    ZakRegisterRow wizardRow(const QString &name)
    {
        // Fields not set here keep the struct's defaults, and the creation test relies on that
        // when it expects the start document, department and cash desk to be null. Indrza is not
        // set either; the new number comes back through the last argument of createZakRegister.
        ZakRegisterRow row;
        row.nazwa = name;
        row.rodzaj = QStringLiteral("V");
        row.Dokumenty = QStringLiteral("FV;FK;");
        row.StawkiVAT = true;
        row.Indwal = QStringLiteral("PLN");
        row.NumSzablon = QStringLiteral("Numer/Rok[4]/FV");
        row.StartDotLinie = 10;
        return row;
    }

    // Register 1 with two documents, their rate rows and an attached file, and register 2 with
    // one document and its attached file.
    void addDocuments()
    {
        // Both registers use the number 1/2024, so rates and files are told apart by register and
        // number together. Code that matched by number alone would touch register 2 and be caught.
        addDocument(1, QStringLiteral("1/2024"));
        addDocument(1, QStringLiteral("2/2024"));
        addRate(1, QStringLiteral("1/2024"), QStringLiteral("23"), 10000000, 2300000);
        addRate(1, QStringLiteral("2/2024"), QStringLiteral("23"), 10000000, 2300000);
        addDocument(2, QStringLiteral("1/2024"), {{QStringLiteral("Inddok"), QStringLiteral("RA")}});
        d.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, nazwa, plik) VALUES "
                                 "('ZADOK', 1, '1/2024', 'skan', '/tmp/a.pdf'), ('ZADOK', 2, '1/2024', 'skan', '/tmp/b.pdf')"));
    }
};

// The examples are two numbers of the given month and two of the next. From December the next
// month is 01 of the following year, so one date tests both carries.
TEST_F(ZakRegisterAdminTest, ExampleNumbersFollowTheTemplateAndTheContinuity)
{
    struct Case {
        const char *numberTemplate;
        bool monthly;
        const char *expected;
    };
    // With the same template, the second row restarts at 1 in January because numbering is
    // monthly, while the first runs on to 3. The third has no month, so just the year changes,
    // from 2026 to 2027.
    const Case cases[] = {
        {"Numer/Miesiąc/Rok[2]", false, "Przykładowe numery:\r\n1/12/26; 2/12/26; 3/01/27; 4/01/27"},
        {"Numer/Miesiąc/Rok[2]", true, "Przykładowe numery:\r\n1/12/26; 2/12/26; 1/01/27; 2/01/27"},
        {"Numer/Rok[4]/FV", false, "Przykładowe numery:\r\n1/2026/FV; 2/2026/FV; 3/2027/FV; 4/2027/FV"},
    };
    // The templates contain Polish letters and must be decoded as UTF-8 to match the part name
    // "Miesiąc".
    for (const Case &c : cases)
        EXPECT_EQ(str(numberExamples(QString::fromUtf8(c.numberTemplate), c.monthly, QDate(2026, 12, 13))), c.expected)
            << c.numberTemplate;
}

// Tries a taken name, then a free one, then the free one again in small letters. The apostrophe in
// the free name shows that it reaches the database intact both when stored and when compared.
TEST_F(ZakRegisterAdminTest, CreatingRefusesANameThatExistsInAnyLetterCaseAndStoresTheWizardFields)
{
    addRegister(4, QStringLiteral("Zakupy"), QStringLiteral("V"), true, false);
    EXPECT_EQ(createZakRegister(d, wizardRow(QStringLiteral("ZAKUPY")), dialogs), ZakWrite::NameTaken);
    // Four is the fixture's three registers and the one just added, so the refusal stored nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza")), 4);

    qint32 id = 0;
    ASSERT_EQ(createZakRegister(d, wizardRow(QStringLiteral("Zakupy O'Brien")), dialogs, &id), ZakWrite::Done);
    const std::optional<ZakRegisterRow> row = readZakRegister(d, id);
    // The row is dereferenced below, so the test has to stop here if nothing was read back.
    ASSERT_TRUE(row);
    EXPECT_EQ(str(row->nazwa), "Zakupy O'Brien");
    EXPECT_EQ(str(row->NumSzablon), "Numer/Rok[4]/FV");
    EXPECT_EQ(str(row->Dokumenty), "FV;FK;");
    EXPECT_EQ(str(row->Indwal.toString()), "PLN");
    EXPECT_TRUE(row->StawkiVAT);
    // Unset choices must come back as null, not as 0 or an empty text, so that "nothing chosen"
    // stays distinct from a value.
    EXPECT_TRUE(row->StartDok.isNull());  // "(brak)"
    EXPECT_EQ(row->StartDotLinie.toInt(), 10);
    EXPECT_TRUE(row->Startkom.isNull());
    EXPECT_TRUE(row->KasaIndrka.isNull());
    EXPECT_EQ(createZakRegister(d, wizardRow(QStringLiteral("zakupy o'brien")), dialogs), ZakWrite::NameTaken);
}

// An empty kind is a refusal with a message to the user, not an exception, and it is caught before
// a row exists.
TEST_F(ZakRegisterAdminTest, CreatingWithoutAKindIsRefusedByTheRecordCheck)
{
    ZakRegisterRow row = wizardRow(QStringLiteral("Nowy"));
    row.rodzaj.clear();
    EXPECT_EQ(createZakRegister(d, row, dialogs), ZakWrite::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza WHERE nazwa = 'Nowy'")), 0);
    EXPECT_FALSE(dialogs.shown().isEmpty());
}

// Works on one row object throughout: it is changed, refused, corrected and saved, and at last
// pointed at a register that does not exist.
TEST_F(ZakRegisterAdminTest, SavingWritesEveryFieldAndRefusesAnotherRegistersName)
{
    std::optional<ZakRegisterRow> row = readZakRegister(d, 2);
    ASSERT_TRUE(row);
    row->nazwa = QStringLiteral("ogólny");  // register 3's name
    EXPECT_EQ(saveZakRegister(d, *row, dialogs), ZakWrite::NameTaken);
    EXPECT_EQ(str(readZakRegister(d, 2)->nazwa), "Rachunki");

    // The name check has to leave out the register being saved, otherwise a change of letter case
    // in its own name would count as taken.
    row->nazwa = QStringLiteral("RACHUNKI");  // its own name in other letters
    // An empty currency is stored as null, which the reading below confirms.
    row->Indwal = QString();                  // no currency of its own
    row->Startkom = 2;
    row->Startwks = QStringLiteral("K1");
    row->KasaKPIndopk = 7;
    row->KasaAutoMod = true;
    row->NumMiesieczna = true;
    row->NumSzablon = QStringLiteral("Numer/Miesiąc/Rok[4]");
    ASSERT_EQ(saveZakRegister(d, *row, dialogs), ZakWrite::Done);
    const ZakRegisterRow stored = *readZakRegister(d, 2);
    EXPECT_EQ(str(stored.nazwa), "RACHUNKI");
    EXPECT_TRUE(stored.Indwal.isNull());
    EXPECT_EQ(stored.Startkom.toInt(), 2);
    EXPECT_EQ(str(stored.Startwks.toString()), "K1");
    EXPECT_EQ(stored.KasaKPIndopk.toInt(), 7);
    // Setting the KP field must leave its KW neighbour null; a swapped or shifted column in the
    // update would show here.
    EXPECT_TRUE(stored.KasaKWIndopk.isNull());
    EXPECT_TRUE(stored.KasaAutoMod);
    EXPECT_TRUE(stored.NumMiesieczna);

    // The name is changed to a free one as well, so that the answer can come from the missing
    // number and not from the name check.
    row->Indrza = 99;
    row->nazwa = QStringLiteral("Inny");
    EXPECT_EQ(saveZakRegister(d, *row, dialogs), ZakWrite::Missing);
}

// Deletes the register with two documents, two rate rows and one file, then looks at each table in
// turn for leftovers and for losses in register 2.
TEST_F(ZakRegisterAdminTest, DeletingTakesTheDocumentsTheirRatesAndAttachedFilesAndNothingElse)
{
    addDocuments();
    qint32 deleted = 0;
    ASSERT_EQ(deleteZakRegister(d, 1, &deleted), ZakDelete::Done);
    // The count reports documents, not the six rows removed from the four tables.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza WHERE Indrza = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zapoz WHERE Indrza = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 1")), 0);
    // The other register keeps its document and its file.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 2")), 1);
}

// The deletion used to take documents of closed months with the rest and leave their files'
// rows behind.
TEST_F(ZakRegisterAdminTest, ARegisterHoldingAClosedMonthIsNotDeleted)
{
    addDocuments();
    // Closing one of the two documents is enough to block the whole deletion; the open one must
    // survive too, along with the rates and the file.
    d.execute(QStringLiteral("UPDATE zadok SET wskzam = -1 WHERE Indrza = 1 AND Numer = '2/2024'"));
    EXPECT_EQ(deleteZakRegister(d, 1), ZakDelete::ClosedMonth);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zapoz WHERE Indrza = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza WHERE Indrza = 1")), 1);
    EXPECT_FALSE(closedMonthDeleteMessage().isEmpty());
}

TEST_F(ZakRegisterAdminTest, AFailingDeletionLeavesTheRegisterItsDocumentsAndTheirRates)
{
    addDocuments();
    // The trigger makes the delete from the register table fail. SQLite's ABORT undoes just the
    // failing statement and keeps earlier ones of the same transaction, so the rows counted below
    // survive only if the deletion rolls back itself. Being TEMP, the trigger is seen by this
    // connection alone.
    d.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON swrza BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(deleteZakRegister(d, 1), db::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza WHERE Indrza = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zapoz WHERE Indrza = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 1")), 1);
}

// For each kind the rule gives a query for the documents to list and two separate flags: whether
// the rates box can be used and whether its tick is removed. Kind "O" shows why they are separate:
// the box is locked but keeps its state.
TEST_F(ZakRegisterAdminTest, TheKindDecidesTheDocumentKindsAndTheRatesBox)
{
    struct Case {
        const char *rodzaj;
        QStringList kinds;
        bool enabled;
        bool cleared;
    };
    const Case cases[] = {
        {"V", {QStringLiteral("FK"), QStringLiteral("FV")}, true, false},
        {"R", {QStringLiteral("RA")}, false, true},
        {"O", {QStringLiteral("FK"), QStringLiteral("FV"), QStringLiteral("RA")}, false, false},
    };
    for (const Case &c : cases) {
        const ZakKindRule rule = zakKindRule(QString::fromLatin1(c.rodzaj));
        QStringList kinds;
        // Returning true asks for the next row. The lists are compared in order, so the query's
        // sorting by code is tested too: FK comes before FV.
        d.forEachRow(rule.documentsSql, {}, [&kinds](const QList<QVariant> &r) {
            kinds << r.at(0).toString();
            return true;
        });
        EXPECT_EQ(kinds, c.kinds) << c.rodzaj;
        EXPECT_EQ(rule.ratesEnabled, c.enabled) << c.rodzaj;
        EXPECT_EQ(rule.ratesCleared, c.cleared) << c.rodzaj;
    }
    // No kind chosen yields no query at all, so a caller has to handle an empty text before
    // running it.
    EXPECT_TRUE(zakKindRule(QString()).documentsSql.isEmpty());
}

// The number line joins the shown captions, not the codes, and leaves out the third part, whose
// code is empty, even though its caption is "(brak)". Flags left unset read "Nie", and numbering
// that is not monthly reads "Roczna".
TEST_F(ZakRegisterAdminTest, SummaryListsTheNumberPartsByTheirShownTexts)
{
    ZakWizardSummary s;
    s.nazwa = QStringLiteral("Zakupy");
    s.dokumenty = QStringLiteral("FV;");
    s.part2Code = QStringLiteral("/Rok[4]");
    s.part2Text = QStringLiteral("Rok [4]");
    s.part3Text = QStringLiteral("(brak)");
    s.text = QStringLiteral("FV");
    s.rodzaj = QStringLiteral("V");
    s.numbersEditable = true;
    s.wyroznik = true;
    EXPECT_EQ(str(BuildSummary(s)), "Nazwa rejestru: Zakupy\r\nDokumenty: FV;\r\nCiągłość numeracji: Roczna\r\n"
                                    "Numeruj automatycznie: Tak\r\nEdycja numeru: Tak\r\n"
                                    "Postać numeru: Numer/Rok [4]/FV\r\nRodzaj rejestru: V\r\nStawki VAT: Nie\r\n"
                                    "Termin płatności: Nie\r\nWstępna dekretacja: Tak\r\nZatwierdzanie: Nie");
    // An empty register still gets its document line, with 0.
    EXPECT_EQ(str(BuildDeleteSummary(QStringLiteral("Rachunki"), 0)),
              "Rejestr: Rachunki\r\nLiczba dokumentów: 0\r\nOperacja: Usunięcie rejestru.");
}

// The moves are pure functions of the page name and the start choice, so they are tested without a
// wizard. Both directions are walked along the same list.
TEST_F(ZakRegisterAdminTest, WizardMovesFollowTheirTables)
{
    const QStringList forward = {QStringLiteral("Start"), QStringLiteral("Nowy"), QStringLiteral("Dokumenty"),
                                 QStringLiteral("Rodzaj"), QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"),
                                 QStringLiteral("Poczatkowe"), QStringLiteral("Sprawdz")};
    for (qsizetype i = 0; i + 1 < forward.size(); ++i) {
        const ZakWizardMove next = zakWizardNext(forward.at(i), ZakStartChoice::New);
        EXPECT_EQ(next.page, forward.at(i + 1));
        EXPECT_TRUE(next.backShown);
        // The way back is compared from Rodzaj onward. Returning from Dokumenty is checked
        // separately below, because there the Back button disappears.
        if (i > 1) {
            const ZakWizardMove back = zakWizardBack(forward.at(i + 1));
            EXPECT_EQ(back.page, forward.at(i)) << str(forward.at(i + 1));
            EXPECT_TRUE(back.backShown);
        }
    }
    // The caption belongs to the page being entered: moving onto the last page brings "Utwórz",
    // and stepping back from it restores "Dalej >".
    EXPECT_EQ(str(zakWizardNext(QStringLiteral("Poczatkowe"), ZakStartChoice::New).nextCaption), "Utwórz");
    EXPECT_EQ(str(zakWizardBack(QStringLiteral("Sprawdz")).nextCaption), "Dalej >");
    // Back from the document kinds shows the name page without a Back button.
    const ZakWizardMove toName = zakWizardBack(QStringLiteral("Dokumenty"));
    EXPECT_EQ(str(toName.page), "Nowy");
    EXPECT_FALSE(toName.backShown);
    EXPECT_EQ(str(zakWizardNext(QStringLiteral("Start"), ZakStartChoice::Delete).page), "Usun");
    // The start choice counts on the start page; from Usun the move is the same even with New
    // passed in.
    EXPECT_EQ(str(zakWizardNext(QStringLiteral("Usun"), ZakStartChoice::New).page), "SprawdzUsun");
    EXPECT_EQ(str(zakWizardBack(QStringLiteral("SprawdzUsun")).page), "Usun");
    // An empty page name means there is no further page in the wizard: the modify branch ends by
    // handing over to the parameters dialog.
    EXPECT_TRUE(zakWizardNext(QStringLiteral("Modyfikuj"), ZakStartChoice::Modify).page.isEmpty());
    EXPECT_FALSE(zakWizardBack(QStringLiteral("Usun")).backShown);
}

}  // namespace
}  // namespace kv::registers::test
