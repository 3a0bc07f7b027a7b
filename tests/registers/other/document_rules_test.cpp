/*
 * Checks the texts made from a document and the path that stores one. The first tests need no
 * database: filling "@" fields, naming scans, and building the notice and its mail link. The rest
 * use the fixture's database, where a save takes an UpoSaveInput, may first go through
 * checkUpoDocument, and then saveUpoDocument applies its own rules, assigns a new document's
 * number and writes row and links together. The result says whether it was saved, refused, or
 * needs a question about an earlier date. Refusals are tested by their text and by unchanged
 * tables.
 */
#include "registers/other/document.h"
#include "registers/other/document_save.h"

#include "platform/db/error.h"
#include "other_fixture.h"

#include <QProcess>
#include <QSet>
#include <QUrlQuery>

using namespace kv;
using namespace kv::registers;
using kv::registers::test::UpoFixture;

namespace {

// ---- the content's "@" fields ----

TEST(FillPlaceholders, FillsEachFieldWhereverItStandsLetterCaseCounting)
{
    PlaceholderValues v;
    // One field name is the beginning of the other. Replacing @UpowaznienieData first would turn
    // the longer field into "05.03.2024Waznosci".
    v.UpowaznienieDataWaznosci = QDate(2024, 12, 31);
    v.UpowaznienieData = QDate(2024, 3, 5);
    const QString out = FillPlaceholders(QStringLiteral("@UpowaznienieDataWaznosci / @UpowaznienieData / @kontrahentnazwa "
                                                        "/ @UpowaznienieData"),
                                         v);
    // The field in lower letters stays as it was, and the short one is filled in both places.
    EXPECT_EQ(out, u"31.12.2024 / 05.03.2024 / @kontrahentnazwa / 05.03.2024");

    // No validity date: the field goes.
    EXPECT_EQ(FillPlaceholders(QStringLiteral("[@UpowaznienieDataWaznosci]"), {}), u"[]");
}

TEST(FillPlaceholders, WritesValuesAsRtfTextSoTheyReadBackAsTyped)
{
    PlaceholderValues v;
    // Braces and backslashes steer RTF, so each must come out with a backslash before it. Written
    // raw, "{Łódź}" would open a group and vanish from the text.
    v.KontrahentNazwa = QStringLiteral("Zakład {Łódź} \\ A");
    // The line break inside the address has to become \line, since RTF readers ignore a bare
    // newline.
    v.KontrahentAdres = QStringLiteral("ul. Długa 1\n90-001 Łódź");
    const QString out = FillPlaceholders(QStringLiteral("{\\rtf1\\ansi @KontrahentNazwa; @KontrahentAdres\\par}"), v);
    EXPECT_TRUE(out.contains(QStringLiteral("\\{")));
    EXPECT_TRUE(out.contains(QStringLiteral("\\}")));
    EXPECT_TRUE(out.contains(QStringLiteral("\\\\ A")));
    EXPECT_TRUE(out.contains(QStringLiteral("\\line")));
    // No @ left means both fields were filled, also the one directly followed by a backslash.
    EXPECT_FALSE(out.contains(u'@'));
}

// ---- small rules ----

TEST(UpoDocumentRules, ScanNameReplacesSlashesAndCountsTheNextFile)
{
    // The last argument is the number of files already there, so 0 gives s1. An empty third
    // argument leaves out its part together with the underscore.
    EXPECT_EQ(upoScanFileName(4, QStringLiteral("12/3"), QString(), 0), u"dok4_12-3_s1");
    // Backslash and asterisk become hyphens as the slash does, and two files present give s3.
    EXPECT_EQ(upoScanFileName(4, QStringLiteral("7"), QStringLiteral("A\\B*C"), 2), u"dok4_7_A-B-C_s3");
}

TEST(UpoDocumentRules, TheLinkCarriesSubjectBodyAndFilesWhole)
{
    UpoNotice n;
    n.templateName = QStringLiteral("Umowa");
    // Unencoded, & would end the subject there and # would cut off the rest of the link, body and
    // files included.
    n.Dotyczy = QStringLiteral("A & B #1");
    n.Nazkon = QStringLiteral("X?Y");
    n.files = {QStringLiteral("/tmp/a b.pdf"), QStringLiteral("/tmp/c#.pdf")};
    const QUrl link = upoNoticeLink(QStringLiteral("biuro@firma.pl"), n);
    EXPECT_EQ(link.scheme(), u"mailto");
    EXPECT_EQ(link.path(), u"biuro@firma.pl");
    const QUrlQuery query(link);
    // The parts are read back through QUrlQuery, so the test fixes what a mail program decodes and
    // not how the link is written.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), u">> Umowa - A & B #1");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              u"Dokument został zarejestrowany, kontrahent: X?Y");
    // The files are URLs joined by semicolons inside one query value, so they are encoded twice.
    // After this decoding the # of "c#.pdf" must still be encoded, or QUrl would take ".pdf" for a
    // fragment and return "/tmp/c".
    const QString files = query.queryItemValue(QStringLiteral("attachment"), QUrl::FullyDecoded);
    const QStringList parts = files.split(u';', Qt::SkipEmptyParts);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QUrl(parts.at(0)).toLocalFile(), u"/tmp/a b.pdf");
    EXPECT_EQ(QUrl(parts.at(1)).toLocalFile(), u"/tmp/c#.pdf");
}

// A document without a contractor or remarks keeps every line of its notice.
TEST(UpoDocumentRules, TheNoticeOfADocumentWithoutContractorOrRemarksKeepsEveryLine)
{
    // Nazkon and the remarks stay null strings. Their lines, with labels and indents, must still
    // appear in the long body.
    UpoNotice n;
    n.templateName = QStringLiteral("Umowa");
    n.Dotyczy = QStringLiteral("Najem");
    EXPECT_EQ(upoNoticeBody(n),
              u"Dokument Umowa\r\n\r\nDotyczy: Najem\r\n\r\nKontrahent: \r\n             \r\n            \r\n"
              u"            \r\nUwagi: \r\n\r\n(wiadomość wysłana automatycznie przez program Welkar Korvelin.\r\n"
              u" - nie należy na nią odpowiadać)");
    // The link does not carry that body but a one-line text, which likewise ends after its label
    // when there is no contractor.
    EXPECT_EQ(QUrlQuery(upoNoticeLink(QStringLiteral("biuro@firma.pl"), n))
                  .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              u"Dokument został zarejestrowany, kontrahent: ");
}

class UpoDocumentTest : public UpoFixture {};

TEST_F(UpoDocumentTest, AContractorWithoutStreetOrIdentifierFillsWhatItHas)
{
    d.execute(QStringLiteral("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Odbiorcy')"));
    // Street and identifier are left out, so they are null in the row.
    d.execute(QStringLiteral("INSERT INTO swkon (Indkon, Indgko, Nazwa, Kod, Miejscowosc, Indoso, Datazap) "
                             "VALUES (7, 1, 'Alfa', '00-001', 'Warszawa', 'AB', '2024-01-01 10:00:00')"));
    const std::optional<UpoContractor> c = readUpoContractor(d, 7);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Nazwa, u"Alfa");
    EXPECT_EQ(c->identifier, u"");
    // The separators around the missing parts stay, hence the two spaces at the end.
    EXPECT_EQ(c->address, u"00-001 Warszawa  ");
    // An unknown id gives no contractor instead of an empty one.
    EXPECT_FALSE(readUpoContractor(d, 8));
}

TEST_F(UpoDocumentTest, StartValuesOfferTheMostFrequentSubjects)
{
    // StartDotLinie is how many subjects are offered: with 2, the two used twice are kept and
    // "Rzadki", used once, is left out.
    d.execute(QStringLiteral("UPDATE swrup SET Startszu = 2, StartDotLinie = 2 WHERE Indrup = 1"));
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Dotyczy"), QStringLiteral("Odbiór")}});
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Dotyczy"), QStringLiteral("Odbiór")}});
    addDocument(1, QStringLiteral("3"), {{QStringLiteral("Dotyczy"), QStringLiteral("O'Brien")}});
    addDocument(1, QStringLiteral("4"), {{QStringLiteral("Dotyczy"), QStringLiteral("Rzadki")}});
    addDocument(1, QStringLiteral("5"), {{QStringLiteral("Dotyczy"), QStringLiteral("O'Brien")}});
    // Must not appear among the subjects of register 1. Register 2 has no StartDotLinie set here,
    // so it offers none, although it has a document.
    addDocument(2, QStringLiteral("1"), {{QStringLiteral("Dotyczy"), QStringLiteral("Inny rejestr")}});
    const UpoStartValues v = LoadStartValues(d, 1);
    EXPECT_EQ(v.Startszu.toInt(), 2);
    EXPECT_EQ(v.subjects, (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Odbiór")}));
    EXPECT_TRUE(LoadStartValues(d, 2).subjects.isEmpty());
}

// ---- saving ----

class UpoSaveTest : public UpoFixture {
protected:
    // Goes straight to the save without checkUpoDocument, so a refusal seen through it comes from
    // the save itself.
    UpoSaveResult save(const UpoSaveInput &in) { return saveUpoDocument(d, dialogs, in); }
};

TEST_F(UpoSaveTest, ANewDocumentTakesTheNextNumberAndFillsItsContent)
{
    addDocument(1, QStringLiteral("1"));
    UpoSaveInput in = input(QStringLiteral("1"));  // the box showed a number taken meanwhile
    // The number in the text must be the one assigned, 2, and not the 1 in the input, so the
    // content can be filled only after the number is taken.
    in.doc.Tresc = QStringLiteral("{\\rtf1 Nr @UpowaznienieNumer dla @KontrahentNazwa}");
    in.fillContent = true;
    in.placeholders.KontrahentNazwa = QStringLiteral("Alfa");
    const UpoSaveResult r = save(in);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.path, u"Nowy");
    EXPECT_EQ(r.number, u"2");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Tresc FROM kvupo WHERE Indrup = 1 AND Numer = '2'")).toString(),
              u"{\\rtf1 Nr 2 dla Alfa}");
    // A document without files keeps a null here; with files the column holds a value.
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT Zalacznik FROM kvupo WHERE Numer = '2'")).isNull());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Osokon FROM kvupo WHERE Numer = '2'")).toString(), u"");
}

TEST_F(UpoSaveTest, ARenumberedCorrectionTakesItsRowAndLinksAlong)
{
    // Both renumbering tests switch NumEdycja on before they give a stored document another
    // number.
    d.execute(QStringLiteral("UPDATE swrup SET NumEdycja = -1 WHERE Indrup = 1"));
    addDocument(1, QStringLiteral("5"));
    addLink(1, QStringLiteral("5"), QStringLiteral("/tmp/a.pdf"));
    UpoSaveInput in = input(QStringLiteral("6"));
    in.isNew = false;
    // The old number finds the stored row, while doc.Numer carries the one it is to get.
    in.staryNumer = QStringLiteral("5");
    // The links are read under the old number, as the window would have them on opening. The save
    // then has a file list to write under number 6.
    shell::ZrodloOdczyt(d, in.files, {QStringLiteral("KVUPO"), 1, QStringLiteral("5"), 0});
    ASSERT_EQ(in.files.items.size(), 1);
    const UpoSaveResult r = save(in);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.path, u"Popraw");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo WHERE Numer = '5'")), 0);
    // Nothing may stay under 5, or the links would belong to a document that no longer exists.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE Numer = '5'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE Numer = '6' AND tablica = 'KVUPO'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT Zalacznik FROM kvupo WHERE Numer = '6'")), 1);
}

TEST_F(UpoSaveTest, ARenumberingOntoATakenNumberChangesNothing)
{
    d.execute(QStringLiteral("UPDATE swrup SET NumEdycja = -1 WHERE Indrup = 1"));
    addDocument(1, QStringLiteral("5"), {{QStringLiteral("Dotyczy"), QStringLiteral("piąty")}});
    addDocument(1, QStringLiteral("6"), {{QStringLiteral("Dotyczy"), QStringLiteral("szósty")}});
    addLink(1, QStringLiteral("5"), QStringLiteral("/tmp/a.pdf"));
    UpoSaveInput in = input(QStringLiteral("6"));
    in.isNew = false;
    in.staryNumer = QStringLiteral("5");
    in.doc.Dotyczy = QStringLiteral("zmieniony");
    // The taken number surfaces as a database error and not as a refusal in the result, so a
    // caller has to catch it.
    EXPECT_THROW(save(in), db::Error);
    // Both rows keep their subjects and the link stays under 5, so whatever the save had done
    // before the error was undone.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Dotyczy FROM kvupo WHERE Numer = '5'")).toString(), u"piąty");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Dotyczy FROM kvupo WHERE Numer = '6'")).toString(), u"szósty");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE Numer = '5'")), 1);
}

TEST_F(UpoSaveTest, ACorrectionThatOnlyAddsAFileStoresIt)
{
    addDocument(1, QStringLiteral("3"));
    UpoSaveInput in = input(QStringLiteral("3"));
    in.isNew = false;
    in.staryNumer = QStringLiteral("3");
    // Adds a file that has no link in the database yet. The save has to insert it and also set
    // Zalacznik on the document's row.
    shell::ZrodloDodajPozycje(in.files, 0, QStringLiteral("skan"), QStringLiteral("/tmp/skan.png"));
    ASSERT_TRUE(save(in).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT Zalacznik FROM kvupo WHERE Numer = '3'")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT plik FROM dblnk WHERE Numer = '3'")).toString(), u"/tmp/skan.png");
}

TEST_F(UpoSaveTest, EachRefusalTellsItsTextAndWritesNothing)
{
    // This one document closes April 2024 in the register, so it serves two cases: a new document
    // dated in April, and a correction of document 8 itself.
    addDocument(1, QStringLiteral("8"), {{QStringLiteral("Data"), QStringLiteral("2024-04-02")},
                                         {QStringLiteral("Miesiac"), 4},
                                         {QStringLiteral("wskzam"), -1}});
    addDocument(1, QStringLiteral("9"), {{QStringLiteral("Indoso"), QStringLiteral("XY")}});
    struct Case {
        const char *name;
        // Each case starts from a fresh input and changes just what makes it refusable.
        std::function<void(UpoSaveInput &)> change;
        UpoRefusal::Kind kind;
        QString text;
    };
    const QList<Case> cases = {
        {"closed month", [](UpoSaveInput &in) { in.doc.Data = QDate(2024, 4, 20); }, UpoRefusal::Kind::Exclamation,
         QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.")},
        {"closed document",
         [](UpoSaveInput &in) {
             // Old and new number are equal, so this is a plain correction. What forbids it is the
             // mark on the stored row, which the input does not carry.
             in.isNew = false;
             in.staryNumer = QStringLiteral("8");
             in.doc.Numer = QStringLiteral("8");
         },
         UpoRefusal::Kind::Exclamation,
         QStringLiteral("Dokument nr 8 należy do zamkniętego miesiąca. Zapis zabroniony.")},
        {"another user's document",
         [](UpoSaveInput &in) {
             in.isNew = false;
             in.staryNumer = QStringLiteral("9");
             in.doc.Numer = QStringLiteral("9");
             // The limit is compared with the Indoso of the stored document, "XY" here.
             in.editOwnOnly = true;
         },
         UpoRefusal::Kind::Information, upoNotOwnMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpoSaveInput in = input(QStringLiteral("10"));
        c.change(in);
        const int before = count(QStringLiteral("SELECT count(*) FROM kvupo"));
        // A rule may refuse in the check or in the save. The save is tried when the check lets the
        // input through, so the case holds wherever the rule sits.
        std::optional<UpoRefusal> refusal = checkUpoDocument(d, dialogs, in);
        if (!refusal)
            refusal = save(in).refusal;
        ASSERT_TRUE(refusal);
        EXPECT_EQ(int(refusal->kind), int(c.kind));
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), before);
        // The time stamp of document 9 is unchanged, so its row was not rewritten either; a count
        // alone would not show that.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT Datazap FROM kvupo WHERE Numer = '9'")).toString(), u"2024-03-05 10:00:00");
    }

    // The checks before the save.
    UpoSaveInput in = input(QString());
    EXPECT_EQ(checkUpoDocument(d, dialogs, in)->text, upoEmptyNumberMessage());
    in = input();
    in.doc.Data = QDate();
    EXPECT_EQ(checkUpoDocument(d, dialogs, in)->text, upoEmptyDateMessage());
    in = input();
    in.doc.Data = QDate(2025, 1, 2);  // no accounting period: the period check warns
    // Told means the user has already seen the message, so its text is looked for in the dialogs
    // and not in the refusal.
    EXPECT_EQ(int(checkUpoDocument(d, dialogs, in)->kind), int(UpoRefusal::Kind::Told));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
    // An empty required column: the record check tells which.
    in = input();
    in.doc.Indszu = QVariant();
    EXPECT_EQ(int(save(in).refusal->kind), int(UpoRefusal::Kind::Told));
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Wymagane jest wprowadzenie danych do pola")));
    // Documents 8 and 9 are still the only rows after all the attempts.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 2);
}

TEST_F(UpoSaveTest, AnEarlierDateThanTheLastDocumentIsAskedAbout)
{
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Data"), QStringLiteral("2024-03-10")}});
    UpoSaveInput in = input();
    // The answer is the date of the last document, which the question can then name; no value
    // means nothing to ask.
    EXPECT_EQ(earlierThanLast(d, in), QDate(2024, 3, 10));
    in.doc.Data = QDate(2024, 3, 11);
    EXPECT_FALSE(earlierThanLast(d, in));
    in.doc.Data = QDate(2024, 3, 1);
    // A correction is not asked about, even with 1 March before 10 March.
    in.isNew = false;
    EXPECT_FALSE(earlierThanLast(d, in));

    // The save reads the last date again under its lock: a later document saved by another user
    // since the question (or since no question was needed) writes nothing and asks again.
    in = input();
    in.doc.Data = QDate(2024, 3, 5);
    // The user agreed to come before 10 March, and that covers this date alone. Document 2 of 12
    // March makes the agreement stale, so the save stops and returns the new date.
    in.earlierAgreed = QDate(2024, 3, 10);
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Data"), QStringLiteral("2024-03-12")}});
    const int before = count(QStringLiteral("SELECT count(*) FROM kvupo"));
    UpoSaveResult r = save(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.askEarlier, QDate(2024, 3, 12));
    in.doc.Data = QDate(2024, 3, 15);
    // No agreement was needed, because 15 March is later than 12 March. Document 3 of 20 March
    // arrives before the save and brings up the question.
    in.earlierAgreed = QDate();
    addDocument(1, QStringLiteral("3"), {{QStringLiteral("Data"), QStringLiteral("2024-03-20")}});
    r = save(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.askEarlier, QDate(2024, 3, 20));
    // The one row more is document 3, added by the test; neither refused save wrote anything.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), before + 1);
    // Agreeing to the date just returned lets the same input through.
    in.earlierAgreed = QDate(2024, 3, 20);
    r = save(in);
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.askEarlier.isValid());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), before + 2);
}

// Two programs saving into one register at once never take one number twice.
TEST_F(UpoSaveTest, TwoProcessesSavingAtOnceTakeDistinctNumbers)
{
    // The test lets go of the file first, so the two savers compete with each other and not with
    // this connection.
    d.close();
    QList<QProcess *> savers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        // Each saver gets the database path, register 1 and 200 documents to save. Both are
        // started before either is waited for, so their saves overlap.
        p->start(QStringLiteral(KV_UPO_SAVER), {path, QStringLiteral("1"), QStringLiteral("200")});
        savers << p;
    }
    for (QProcess *p : savers) {
        // The limit is in milliseconds, five minutes, as savers waiting for each other's lock can
        // be slow.
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    d.open(path);
    QStringList numbers;
    for (db::Recordset rs = d.openRecordset(QStringLiteral("SELECT Numer FROM kvupo WHERE Indrup = 1")); !rs.eof(); rs.moveNext())
        numbers << rs.field(0).toString();
    // Two times 200 rows means no save was lost; as many distinct numbers means none was given out
    // twice.
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 400);
}

}  // namespace
