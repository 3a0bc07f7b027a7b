// The contractor import decides a file's encoding once for the whole file, says what it decided
// and why, and reads every line in the encoding chosen: UTF-8 however rare its letters, the
// single-byte pages by the bytes and words that tell them apart, UTF-16 by its mark or zero bytes,
// and a DOS end-of-file mark at a line's start as the file's end.
#include "import_fixture.h"

#include "admin/import_text.h"

#include <QLabel>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace kv::test::import {
namespace {

// Windows-1250 and ISO-8859-2 write ą, ś, ź and their capitals with different bytes, each of
// which the other page reads as a sign or another letter: which of them stand next to letters
// tells the page.
TEST_F(ImportTest, TheEncodingIsFoundAndShown)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString encoding;
        QStringList first;
    };
    const QStringList lodz{QStringLiteral("Łódź"), QStringLiteral("Żółw")};
    const Case cases[] = {
        {"UTF-8 with CR LF", "\xC5\x81\xC3\xB3\x64\xC5\xBA,\xC5\xBB\xC3\xB3\xC5\x82w\r\nb,c\r\n", QStringLiteral("UTF-8"), lodz},
        {"UTF-8 after a byte-order mark, last line unended",
         "\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA,\xC5\xBB\xC3\xB3\xC5\x82w\nb,c", QStringLiteral("UTF-8"), lodz},
        {"UTF-8 of other European letters and signs", "Müller & Söhne „Straße”,Černý – Škoda\nb,c\n",
         QStringLiteral("UTF-8"), {QStringLiteral("Müller & Söhne „Straße”"), QStringLiteral("Černý – Škoda")}},
        {"UTF-8 of another alphabet", "ТОВ Київ,Ωμέγα\nb,c\n", QStringLiteral("UTF-8"),
         {QStringLiteral("ТОВ Київ"), QStringLiteral("Ωμέγα")}},
        {"UTF-8 of another script glued to Latin letters", "Huawei华为 Sp. z o.o.,東京Trading\nb,c\n",
         QStringLiteral("UTF-8"), {QStringLiteral("Huawei华为 Sp. z o.o."), QStringLiteral("東京Trading")}},
        {"Windows-1250", "\xA3\xF3\x64\x9F,\xAF\xF3\xB3w\nb,c\n", QStringLiteral("Windows-1250"), lodz},
        {"ISO-8859-2", "\xA3\xF3\x64\xBC,\xAF\xF3\xB3w\nb,c\n", QStringLiteral("ISO-8859-2"), lodz},
        {"ISO-8859-2, capitals and words ending in them", "G\xB1ska,\xA6l\xB1sk\nb,c\n", QStringLiteral("ISO-8859-2"),
         {QStringLiteral("Gąska"), QStringLiteral("Śląsk")}},
        {"Windows-1250 with the signs ISO-8859-2 writes letters with",
         "\xA3\xF3\x64\x9F,\xB1 2 mm \xB1 5%\nb,c\n", QStringLiteral("Windows-1250"),
         {QStringLiteral("Łódź"), QStringLiteral("± 2 mm ± 5%")}},
        // ISO-8859-2 reads these bytes as "ą" and "ľ": "10ką5%", "100ľF".
        {"Windows-1250 whose only bytes the pages read otherwise are signs by a letter",
         "Rezystor w\xEAglowy 10k\xB1\x35%,Kondensator 100\xB5\x46\nb,c\n", QStringLiteral("Windows-1250"),
         {QStringLiteral("Rezystor węglowy 10k±5%"), QStringLiteral("Kondensator 100µF")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = simulated(c.bytes);
        EXPECT_EQ(w->cmbEncoding->currentText(), c.encoding);
        const QList<admin::ImportRow> rows = rowsOf(*w);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(cells(rows.at(0), 2), c.first);
        EXPECT_EQ(cells(rows.at(1), 2), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    }
}

// An encoding chosen by hand used to leave out every line that looked like another encoding's: a
// UTF-8 file read in Windows-1250 kept only its ASCII lines, an ISO-8859-2 file read in
// Windows-1250 none of its Polish ones, and a line of the other page amid Windows-1250 ones was
// left out. Every line is read in the encoding chosen and the grid shows what that gives; the
// window says what the file tells and names the lines whose letters may be garbled.
TEST_F(ImportTest, AnEncodingChosenByHandReadsEveryLineInIt)
{
    const QByteArray utf8 = "G\xC4\x99\xC5\x9Bl\xC4\x85 Ja\xC5\xBA\xC5\x84 S.A.,Krak\xC3\xB3w\n"
                            "\xC5\x81\xC3\xB3\x64\xC5\xBA,x\n"
                            "ASCII,y\n";
    auto w = simulated(utf8);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    QStringDecoder windows("windows-1250");
    EXPECT_EQ(namesAtLines(*w), (QStringList{QString(windows.decode(QByteArray("G\xC4\x99\xC5\x9Bl\xC4\x85 Ja\xC5\xBA\xC5\x84 S.A."))) + QStringLiteral("@1"),
                                             QStringLiteral("Ĺ\uFFFDĂłdĹş@2"), QStringLiteral("ASCII@3")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Plik jest zapisany w kodowaniu UTF-8. Odczytano go w wybranym kodowaniu Windows-1250: sprawdź w "
                  "tablicy symulacji, czy litery nie są zniekształcone, albo wybierz kodowanie UTF-8.\n"
                  "Wiersze pliku wyglądają na zapisane w kodowaniu UTF-8, a odczytano je w kodowaniu Windows-1250: ich "
                  "litery mogą być zniekształcone. Numery wierszy: 1, 2.\n"
                  "Wiersze pliku mają bajty, które w kodowaniu Windows-1250 nie są żadnym znakiem: odczytano je jako "
                  "„\uFFFD”. Numery wierszy: 2.")});
    EXPECT_EQ(w->labKodowanie->text(), QStringLiteral("Kodowanie wybrane ręcznie. Plik jest zapisany w kodowaniu UTF-8."));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 3.\nZapisano wiersze pliku odczytane w kodowaniu Windows-1250, choć "
                             "wyglądają na zapisane w UTF-8: 2. Numery wierszy: 1, 2.\nZapisano wiersze pliku z bajtami, "
                             "które w kodowaniu Windows-1250 nie są żadnym znakiem (zapisane jako „\uFFFD”): 1. Numery "
                             "wierszy: 2."));
    dialogs.clear();

    // ISO-8859-2 read in Windows-1250: "CZĘ¦CI" reads as no text ("¬RÓDŁO" may be a sign before a
    // word)
    QStringEncoder iso("ISO-8859-2");
    w = simulated(iso.encode(QStringLiteral("CZĘŚCI SAMOCHODOWE,a\r\nŹRÓDŁO,b\r\nKraków,c\r\n")));
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(w->labKodowanie->text(),
              QStringLiteral("Plik jest zapisany w kodowaniu ISO-8859-2: jego słowa czytają się w nim jako tekst, np. "
                             "„CZĘŚCI” (w kodowaniu Windows-1250 „CZĘ¦CI”)."));
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("CZĘ¦CI SAMOCHODOWE@1"), QStringLiteral("¬RÓDŁO@2"),
                                             QStringLiteral("Kraków@3")}));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).endsWith(QStringLiteral(
        "albo wybierz kodowanie ISO-8859-2.\nWiersze pliku wyglądają na zapisane w kodowaniu ISO-8859-2, a odczytano je "
        "w kodowaniu Windows-1250: ich litery mogą być zniekształcone. Numery wierszy: 1.")))
        << qPrintable(dialogs.messages().at(0));
    dialogs.clear();

    // a line of ISO-8859-2 amid Windows-1250 ones, whose "Ś" and "Ź" only Windows-1250 reads
    QStringEncoder cp1250("windows-1250");
    w = simulated(QByteArray(cp1250.encode(QStringLiteral("Świętochłowice,a\r\nŹródło,b\r\n")))
                  + QByteArray(iso.encode(QStringLiteral("gęślą,c\r\n")))
                  + QByteArray(cp1250.encode(QStringLiteral("Zażółć,d\r\n"))));
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Świętochłowice@1"), QStringLiteral("Źródło@2"),
                                             QStringLiteral("gę¶l±@3"), QStringLiteral("Zażółć@4")}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral(
                                      "Wiersze pliku wyglądają na zapisane w kodowaniu ISO-8859-2, a odczytano je w "
                                      "kodowaniu Windows-1250: ich litery mogą być zniekształcone. Numery wierszy: 3.")});
}

// Polish capital pairs such as "ÓŁ", "ÓŻ" and "ĘŚ" written in a single-byte page are valid UTF-8
// by chance ("SPӣDZIELNIA", "PODRӯY", "CZʌCI"): each word is read in the page it was written in,
// alone in its file and among the others, in capitals and in small letters. Alone in its file,
// "ciężą" of ISO-8859-2 is "cięż±" in Windows-1250, a sign after a word: the page is asked.
TEST_F(ImportTest, PolishWordsReadInThePageTheyWereWrittenIn)
{
    const QStringList words{
        QStringLiteral("SPÓŁDZIELNIA PRACY"), QStringLiteral("SPÓŁKA"),       QStringLiteral("BIURO PODRÓŻY"),
        QStringLiteral("CZĘŚCI SAMOCHODOWE"), QStringLiteral("PÓŁNOCNA"),     QStringLiteral("SALON DLA MĘŻCZYZN"),
        QStringLiteral("ŚLĄSKI ŻŁOBEK"),      QStringLiteral("Ółtarzew"),     QStringLiteral("spółdzielnia pracy"),
        QStringLiteral("biuro podróży"),      QStringLiteral("części samochodowe"), QStringLiteral("ciężą"),
        QStringLiteral("Źródło Łąka"),
    };
    for (const char *name : {"UTF-8", "Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(name);
        QStringEncoder encoder(name);
        const auto line = [&encoder](const QString &word, int i) -> QByteArray {
            return QByteArray(encoder.encode(word)) + ',' + QByteArray::number(i) + "\r\n";
        };
        const auto expectRead = [&](const QByteArray &file, const QStringList &expected) {
            EXPECT_EQ(readQuietly(file, expected) == u"UTF-8", std::strcmp(name, "UTF-8") == 0);
        };
        QByteArray all = "Firma,0\r\n";
        for (int i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(qPrintable(words.at(i)));
            if (std::strcmp(name, "ISO-8859-2") == 0 && words.at(i) == u"ciężą") {
                auto w = askedAbout(line(words.at(i), i), QStringLiteral("„cięż±” lub „ciężą”"));
                chooseEncoding(*w, QStringLiteral("ISO-8859-2"));
                EXPECT_EQ(rowsOf(*w).value(0).cells.value(0), words.at(i));
                dialogs.clear();
            } else {
                expectRead(line(words.at(i), i), {words.at(i)});
            }
            all += line(words.at(i), i);
        }
        expectRead(all, QStringList{QStringLiteral("Firma")} + words);
    }
}

// A UTF-8 file with a few lines that are not UTF-8 (8-bit text whose capitals form UTF-8 by
// chance, a stray byte of a single-byte page, UTF-8 that lost a byte) used to leave those lines
// out, and with one broken byte in each line to name every line damaged in every encoding: the file
// is UTF-8, and those lines are named and read in the page their bytes tell, a line of UTF-8 letters
// with only its broken bytes in the page.
TEST_F(ImportTest, LinesThatAreNotUtf8InAUtf8FileAreReadInThePageAndNamed)
{
    const struct {
        const char *name;
        QByteArray file;
        QStringList rows;
        QString lines;
    } cases[] = {
        {"capitals of Windows-1250 that form UTF-8 by chance",
         "Spółdzielnia Mieszkaniowa,a\nSP\xD3\xA3" "DZIELNIA PRACY,b\nKraków,c\n",
         {QStringLiteral("Spółdzielnia Mieszkaniowa@1"), QStringLiteral("SPÓŁDZIELNIA PRACY@2"), QStringLiteral("Kraków@3")},
         QStringLiteral("2")},
        {"a byte of Windows-1250", "\xC5\x81\xC3\xB3\x64\xC5\xBA,a\nZepsuty \xB3 bajt,b\n\xC5\xBB\xC3\xB3\xC5\x82w,c\nGda\xC5\x84sk,d\n",
         {QStringLiteral("Łódź@1"), QStringLiteral("Zepsuty ł bajt@2"), QStringLiteral("Żółw@3"), QStringLiteral("Gdańsk@4")},
         QStringLiteral("2")},
        {"UTF-8 that lost a byte in each of five lines",
         "Firma 0 \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\nFirma 1 \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\n"
         "Firma 2 \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\nFirma 3 \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\n"
         "Firma 4 \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\nFirma,y\r\n",
         {QStringLiteral("Firma 0 Żółć Ă@1"), QStringLiteral("Firma 1 Żółć Ă@2"), QStringLiteral("Firma 2 Żółć Ă@3"),
          QStringLiteral("Firma 3 Żółć Ă@4"), QStringLiteral("Firma 4 Żółć Ă@5"), QStringLiteral("Firma@6")},
         QStringLiteral("1, 2, 3, 4, 5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        auto w = simulated(c.file);
        EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
        EXPECT_EQ(namesAtLines(*w), c.rows);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Wiersze pliku nie są zapisane w kodowaniu UTF-8 (są uszkodzone albo "
                                             "zapisane w innym kodowaniu): odczytano je w kodowaniu Windows-1250; sprawdź "
                                             "je w tablicy symulacji. Numery wierszy: ")
                              + c.lines + u'.'});
        EXPECT_EQ(w->labKodowanie->text(), QStringLiteral("Plik jest zapisany w kodowaniu UTF-8, ale niektóre jego "
                                                          "wiersze nie są: odczytano je w kodowaniu Windows-1250."));
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(count(), c.rows.size());
        EXPECT_EQ(dialogs.messages().last(),
                  QStringLiteral("Zaimportowano rekordów: %1.\nZapisano wiersze pliku odczytane w kodowaniu "
                                 "Windows-1250, bo nie są zapisane w UTF-8: %2. Numery wierszy: %3.")
                      .arg(c.rows.size())
                      .arg(c.lines.count(u',') + 1)
                      .arg(c.lines));
        dialogs.clear();
    }
}

TEST_F(ImportTest, ChoosingAnotherEncodingReadsTheFileAgain)
{
    // "Pešek" in ISO-8859-2, whose "š" Windows-1250 reads as "ą", which no word has before a vowel
    auto w = simulated("Pe\xB9\x65k,x\nKo\xB9i\x63\x65,y\n");
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Pešek"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    ASSERT_EQ(w->grid().rowCount(), 2);
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Peąek"));
    EXPECT_TRUE(w->cmdImport->isEnabled());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).startsWith(QStringLiteral(
        "Plik jest zapisany w kodowaniu ISO-8859-2: jego słowa czytają się w nim jako tekst, np. „Pešek” (w kodowaniu "
        "Windows-1250 „Peąek”). Odczytano go w wybranym kodowaniu Windows-1250")))
        << qPrintable(dialogs.messages().at(0));
    dialogs.clear();
    // a new simulation of the same file keeps the choice
    w->cmdSymulacja->click();
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    dialogs.clear();
    chooseEncoding(*w, QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Pešek"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Pešek"), QStringLiteral("Košice")}));
}

// A page chosen before the file was first simulated used to be replaced by the page found: the
// choice is kept, and the file is read in it.
TEST_F(ImportTest, APageChosenBeforeTheFirstSimulationIsKept)
{
    auto w = std::make_unique<admin::dlgImport>(env);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // "Gąska" in Windows-1250 amid a Czech line, which ISO-8859-2 would read "Gška"
    w->txtPlik->setText(writeFile(encoded(QStringEncoder("windows-1250"), QStringLiteral("Gąska,a\r\nDvořák,b\r\n"))));
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    w->cmdSymulacja->click();
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Gąska@1"), QStringLiteral("Dvořák@2")}));
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
}

// A spreadsheet saves "Unicode text" as UTF-16 after its byte-order mark, the cells separated by
// tabs: it used to be read as Windows-1250 and every name stored as "˙ţS\0P\0…".
TEST_F(ImportTest, ASpreadsheetsUnicodeTextIsReadAsUtf16)
{
    const QStringList expected{QStringLiteral("SPÓŁDZIELNIA PRACY „Łączność”"), QStringLiteral("Škoda Auto a.s."),
                               QStringLiteral("ТОВ Київ"), QStringLiteral("Żółw 🐢")};
    QString text;
    for (int i = 0; i < expected.size(); ++i)
        text += expected.at(i) + QStringLiteral("\tS%1\r\n").arg(i);
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        QByteArray mark;
    } cases[] = {
        {"UTF-16LE", QStringConverter::Utf16LE, "\xFF\xFE"},
        {"UTF-16BE", QStringConverter::Utf16BE, "\xFE\xFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        QStringEncoder encoder(c.encoding);
        auto w = simulated(c.mark + QByteArray(encoder.encode(text)), &admin::dlgImport::rbTabulator);
        EXPECT_EQ(w->cmbEncoding->currentText(), QString::fromLatin1(c.name));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        ASSERT_EQ(w->grid().rowCount(), 4);
        EXPECT_EQ(cells(w->grid().row(3), 2), (QStringList{QStringLiteral("Żółw 🐢"), QStringLiteral("S3")}));
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
        dialogs.clear();
    }
}

// Czech names in ISO-8859-2 used to be found as Windows-1250 ("©koda", "®iľka", "Peąek"): a sign
// within a word, or "ą" after a vowel, is not what an office writes, and the page that reads
// letters there wins, for a file of one name and for the names together. A capital that Windows-1250
// reads as a sign before a word ("©koda") may be either, and alone in its file leaves the page to
// the user.
TEST_F(ImportTest, CzechNamesInIso88592AreFoundAsIso88592)
{
    const struct {
        QString name;
        QString asked;  // the words the question names where the name alone leaves the page in doubt
    } czech[] = {
        {QStringLiteral("Škoda Auto a.s."), QStringLiteral("„©koda” lub „Škoda”")},
        {QStringLiteral("Žižka"), QStringLiteral("„®iľka” lub „Žižka”")},
        {QStringLiteral("Pešek"), {}},
        {QStringLiteral("Kuťák"), {}},
        {QStringLiteral("Šťastný a syn"), QStringLiteral("„©»astný” lub „Šťastný”")},
    };
    QStringEncoder iso("ISO-8859-2");
    QByteArray all;
    QStringList names;
    for (const auto &c : czech) {
        SCOPED_TRACE(qPrintable(c.name));
        const QByteArray line = QByteArray(iso.encode(c.name)) + ",CZ\r\n";
        if (c.asked.isEmpty())
            EXPECT_EQ(readQuietly(line, {c.name}), QStringLiteral("ISO-8859-2"));
        else
            askedAbout(line, c.asked);
        all += line;
        names << c.name;
    }
    EXPECT_EQ(readQuietly(all, names), QStringLiteral("ISO-8859-2"));
}

// The Polish words whose "ą" follows a vowel ("Ideą", "Koreą", "statuą", "nieąkły"), begins them
// ("ąkły", "Ą") or whose "ź" stands before a vowel ("Dźina") used to be taken for ISO-8859-2 in
// Windows-1250 ("Fundacja z Ideš", "Wšska" stored with a success message) and the other way
// round, and to be left out when the page was chosen by hand. Each reads exactly in both pages:
// in a file of contractors, alone in its file, and in the page chosen by hand (alone, a form whose
// only telling letter the other page reads as a sign by it, "Ideą" or "Ide±", is found in its page
// and asked about).
TEST_F(ImportTest, PolishWordFormsReadExactlyInBothPages)
{
    QFile sample(QStringLiteral(KV_IMPORT_SAMPLES "/polish_forms.txt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QStringList forms = QString::fromUtf8(sample.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(forms.size(), 300);
    const QStringList contractors{QStringLiteral("Przedsiębiorstwo Budowlane"), QStringLiteral("Hurtownia Żółw"),
                                  QStringLiteral("Usługi Transportowe Bełchatów")};
    for (const char *page : {"Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(page);
        QStringEncoder encoder(page);
        const auto file = [&encoder](const QStringList &names) {
            QString text;
            for (const QString &name : names)
                text += u'"' + name + QStringLiteral("\";x\r\n");
            return QByteArray(encoder.encode(text));
        };
        const auto read = [&](const QByteArray &bytes, admin::ImportEncoding encoding) {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
            QStringList names;
            admin::SimulationHooks hooks;
            hooks.rowAdded = [&names](const admin::ImportRow &row) { names << row.cells.at(0); };
            const admin::SimulationResult result = admin::Symulacja(buffer, encoding, QStringLiteral(";"), hooks);
            EXPECT_EQ(admin::skippedLinesMessage(result, encoding), QString());
            return names;
        };
        const admin::ImportEncoding encoding =
            *page == 'W' ? admin::ImportEncoding::Windows1250 : admin::ImportEncoding::Iso88592;
        const auto found = [](const QByteArray &bytes) {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
            return admin::detectImportEncoding(buffer);
        };
        QStringList wrong;
        for (const QString &form : forms) {
            const QByteArray alone = file({form});
            const QByteArray amid = file(contractors.mid(0, 1) + QStringList{form} + contractors.mid(1));
            if (found(alone) != encoding || found(amid) != encoding || read(alone, encoding) != QStringList{form})
                wrong << form;
        }
        EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(u' '));
        EXPECT_EQ(found(file(forms)), encoding);
        EXPECT_EQ(read(file(forms), encoding), forms);
    }
    // The two lines of the report, through the window, stored exactly with the success message.
    const QString lines = QStringLiteral("\"Fundacja z Ideą\";\"FzI\";;\"00-950\";\"Wąska\"\r\n\"Ą\";;;;\"Ąą\"\r\n");
    for (const char *page : {"Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(page);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        auto w = simulated(encoded(QStringEncoder(page), lines), &admin::dlgImport::rbSrednik);
        EXPECT_EQ(w->cmbEncoding->currentText(), QString::fromLatin1(page));
        ASSERT_EQ(w->grid().rowCount(), 2);
        EXPECT_EQ(w->grid().row(0).cells.at(4), QStringLiteral("Wąska"));
        EXPECT_EQ(w->grid().row(1).cells.at(4), QStringLiteral("Ąą"));
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(names(), (QStringList{QStringLiteral("Fundacja z Ideą"), QStringLiteral("Ą")}));
        EXPECT_EQ(dialogs.messages().size(), 2);  // the question and the success
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
        dialogs.clear();
    }
}

// Czech and Slovak sheets read exactly in both pages, each name alone in its file and the
// names together, by the bytes the pages read otherwise and the letters both write alike ("č",
// "ř", "ý"); where nothing tells ("Poľana": "ľ" or "ž", "Aleš Novák": "š" or "ą"), the window
// names the words and reads the file in the page the user chooses.
TEST_F(ImportTest, CzechAndSlovakNamesReadInTheirPage)
{
    const struct {
        QString name;
        const char *askedIn;  // the page in which the name alone leaves its page in doubt
    } names[] = {
        {QStringLiteral("Škoda Auto a.s."), "ISO-8859-2"}, {QStringLiteral("Růžička"), nullptr},
        {QStringLiteral("Pešek"), nullptr},           {QStringLiteral("Aleš Novák"), "ISO-8859-2"},
        {QStringLiteral("Kuťák"), nullptr},           {QStringLiteral("Ľubica Kováčová"), nullptr},
        {QStringLiteral("Poľana"), "Windows-1250"},   {QStringLiteral("Ľudovít Štúr"), nullptr},
        {QStringLiteral("Žilina"), "ISO-8859-2"},     {QStringLiteral("Dvořák a syn"), nullptr},
        {QStringLiteral("Tomáš Baťa"), nullptr},      {QStringLiteral("Košice"), nullptr},
        {QStringLiteral("Liptovský Mikuláš"), nullptr},
    };
    for (const char *page : {"Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(page);
        QStringEncoder encoder(page);
        QByteArray all;
        QStringList expected;
        for (const auto &n : names) {
            SCOPED_TRACE(qPrintable(n.name));
            const QByteArray line = QByteArray(encoder.encode(n.name)) + ",CZ\r\n";
            all += line;
            expected << n.name;
            if (n.askedIn == nullptr || std::strcmp(n.askedIn, page) != 0) {
                const QString encoding = readQuietly(line, {n.name});
                // a name without a byte the pages read otherwise reads alike in both
                if (QString::fromLatin1(page) != encoding) {
                    EXPECT_EQ(encoded(QStringEncoder("windows-1250"), n.name), encoded(QStringEncoder("ISO-8859-2"), n.name));
                }
                continue;
            }
            auto w = simulated(line);
            EXPECT_FALSE(w->cmdImport->isEnabled());
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages().at(0).startsWith(QStringLiteral(
                "Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy ISO-8859-2.")));
            dialogs.clear();
            chooseEncoding(*w, QString::fromLatin1(page));
            EXPECT_EQ(namesAtLines(*w), QStringList{n.name + QStringLiteral("@1")});
            EXPECT_TRUE(w->cmdImport->isEnabled());
            EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        }
        EXPECT_EQ(readQuietly(all, expected), QString::fromLatin1(page));
    }
}

// A UTF-16 file without a byte-order mark had every line named as holding control characters:
// it is found by its zero bytes, and read in a single-byte page by hand the message says to
// choose UTF-16. A UTF-16 mark before 8-bit text used to make the file one line: the text is
// read in its own encoding without the mark, and UTF-16 chosen by hand says the file is not
// UTF-16. A byte missing from UTF-16 used to garble every line after it: the line that lost it
// is named and the lines after it read.
TEST_F(ImportTest, Utf16WithoutAMarkOrWithABrokenOneIsToldApart)
{
    const QString text = QStringLiteral("Spółdzielnia „Łączność”\tS1\r\nŽižka a syn\tS2\r\nГрупа Київ\tS3\r\n");
    const QStringList expected{QStringLiteral("Spółdzielnia „Łączność”"), QStringLiteral("Žižka a syn"),
                               QStringLiteral("Група Київ")};
    for (const auto &[name, encoding] : {std::pair{"UTF-16LE", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16BE", QStringConverter::Utf16BE}}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = encoded(QStringEncoder(encoding), text);
        auto w = simulated(bytes, &admin::dlgImport::rbTabulator);
        EXPECT_EQ(w->cmbEncoding->currentText(), QString::fromLatin1(name));
        EXPECT_EQ(namesAtLines(*w), (QStringList{expected.at(0) + QStringLiteral("@1"),
                                                 expected.at(1) + QStringLiteral("@2"),
                                                 expected.at(2) + QStringLiteral("@3")}));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        chooseEncoding(*w, QStringLiteral("Windows-1250"));
        EXPECT_EQ(w->grid().rowCount(), 0);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().at(0).endsWith(
            QStringLiteral("Bajty zerowe w tych wierszach wskazują na plik zapisany w kodowaniu UTF-16: wybierz "
                           "kodowanie UTF-16LE lub UTF-16BE i powtórz symulację.")))
            << qPrintable(dialogs.messages().at(0));
        dialogs.clear();

        // the second line of the file a spreadsheet saved, after its byte-order mark, loses a byte
        QByteArray broken = (encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + bytes;
        broken.remove(broken.indexOf(encoded(QStringEncoder(encoding), QStringLiteral("Žižka"))) + 3, 1);
        w = simulated(broken, &admin::dlgImport::rbTabulator);
        EXPECT_EQ(w->cmbEncoding->currentText(), QString::fromLatin1(name));
        EXPECT_EQ(namesAtLines(*w),
                  (QStringList{expected.at(0) + QStringLiteral("@1"), expected.at(2) + QStringLiteral("@3")}));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Wiersze pliku ze znakami spoza kodowania %1 zostały pominięte. "
                                             "Numery wierszy: 2.")
                                  .arg(QString::fromLatin1(name))});
        dialogs.clear();
    }

    for (const QByteArray &mark : {QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        auto w = simulated(mark + encoded(QStringEncoder("windows-1250"), QStringLiteral("Źródło,a\r\nŚwidnik,b\r\n")));
        EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
        EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Źródło@1"), QStringLiteral("Świdnik@2")}));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Plik zaczyna się znacznikiem kodowania UTF-16, choć nie jest w nim "
                                             "zapisany: znacznik pominięto, a plik odczytano w kodowaniu "
                                             "Windows-1250.")});
        EXPECT_TRUE(w->cmdImport->isEnabled());
        dialogs.clear();
        const QString utf16 = mark.at(0) == '\xFF' ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
        chooseEncoding(*w, utf16);
        EXPECT_EQ(w->grid().rowCount(), 0);
        EXPECT_FALSE(w->cmdImport->isEnabled());
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Plik nie jest zapisany w kodowaniu %1: nie ma w nim końców wierszy tego "
                                             "kodowania, są za to końce wierszy tekstu 8-bitowego. Wybierz inne "
                                             "kodowanie i powtórz symulację.")
                                  .arg(utf16)});
        dialogs.clear();
    }
}

// A DOS end-of-file mark (Ctrl-Z) ends the file at a line's start or with only line ends after it:
// the lines after it, the rest of an older file, are not imported, and the user is told the
// mark's line and how many lines of text it left unread, where they were passed over without a
// word. Amid a line's text, where old conversions put it for a character they could not write, it
// ended the file in silence, the line cut at it: the line is read with "\uFFFD" for it and named,
// and the lines after it are read.
TEST_F(ImportTest, ADosEndOfFileMarkEndsTheFileOnlyAtALinesStart)
{
    const QByteArray utf16Mark("\xFF\xFE");
    const auto utf16 = [](const QString &text) { return encoded(QStringEncoder(QStringConverter::Utf16LE), text); };
    const QStringList alfaBeta{QStringLiteral("Alfa@1"), QStringLiteral("Beta@2")};
    const QString after = QStringLiteral("Znak końca pliku (Ctrl-Z) na początku wiersza 3 kończy plik: wierszy po nim nie "
                                         "odczytano (%1).");
    const QString amid = QStringLiteral("Wiersze pliku mają w środku znak Ctrl-Z (0x1A), który stare programy wpisywały w "
                                        "miejsce znaku, którego nie umiały zapisać: odczytano go jako „\uFFFD”. Numery "
                                        "wierszy: 2.");
    const struct {
        const char *name;
        QByteArray file;
        QStringList rows;
        QString encoding;
        QString told;
    } cases[] = {
        {"after the last line end", "Alfa,a\r\nBeta,b\r\n\x1A", alfaBeta, QStringLiteral("UTF-8"), {}},
        {"glued to the last line", "Alfa,a\r\nBeta,b\x1A", alfaBeta, QStringLiteral("UTF-8"), {}},
        {"before the last line end", "Alfa,a\r\nBeta,b\x1A\r\n", alfaBeta, QStringLiteral("UTF-8"), {}},
        {"before the rest of an older file", "Alfa,a\r\nBeta,b\r\n\x1AGamma,c\r\nDelta,d\r\n\r\nEpsilon,e\r\n", alfaBeta,
         QStringLiteral("UTF-8"), after.arg(3)},
        {"in UTF-16", utf16Mark + utf16(QStringLiteral("Alfa,a\r\nBeta,b\x1A")), alfaBeta, QStringLiteral("UTF-16LE"), {}},
        {"in UTF-16, before the rest", utf16Mark + utf16(QStringLiteral("Alfa,a\r\nBeta,b\r\n\x1AGamma,c\r\n")), alfaBeta,
         QStringLiteral("UTF-16LE"), after.arg(1)},
        // bytes after the mark that Windows-1250 reads and ISO-8859-2 does not
        {"in ISO-8859-2, before bytes of Windows-1250",
         encoded(QStringEncoder("ISO-8859-2"), QStringLiteral("Pešek,a\r\nKošice,b\r\n")) + "\x1A\x9C\x9F\x8C,c\r\n\xB9\x61,d\r\n",
         {QStringLiteral("Pešek@1"), QStringLiteral("Košice@2")}, QStringLiteral("ISO-8859-2"), after.arg(2)},
        {"amid a line, before the rest", "Alfa,a\r\nBeta,b\x1AGamma,c\r\nDelta,d\r\n",
         {QStringLiteral("Alfa@1"), QStringLiteral("Beta@2"), QStringLiteral("Delta@3")}, QStringLiteral("UTF-8"), amid},
        {"amid a line of UTF-16", utf16Mark + utf16(QStringLiteral("Alfa,a\r\nBeta,b\x1AĄ,c\r\nDelta,d\r\n")),
         {QStringLiteral("Alfa@1"), QStringLiteral("Beta@2"), QStringLiteral("Delta@3")}, QStringLiteral("UTF-16LE"), amid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        auto w = simulated(c.file);
        EXPECT_EQ(w->cmbEncoding->currentText(), c.encoding);
        ASSERT_EQ(namesAtLines(*w), c.rows);
        EXPECT_TRUE(w->grid().row(1).cells.at(1).startsWith(u'b'));
        EXPECT_EQ(dialogs.messages(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(count(), c.rows.size());
        if (c.told.isEmpty()) {
            EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
        }
        dialogs.clear();
    }

    // A Windows-1250 file of five contractors whose second note holds a mark for a letter an old
    // conversion could not write: five stored, the second named.
    QString five;
    for (int i = 1; i <= 5; ++i)
        five += QStringLiteral("Hurtownia Łąka %1;;;00-95%1;Łódź;;;;;;;;;;;%2;N%1\r\n").arg(i).arg(i == 2 ? QStringLiteral("dostawa w środę @") : QString());
    QByteArray bytes = encoded(QStringEncoder("windows-1250"), five);
    bytes.replace('@', '\x1A');
    database.execute(QStringLiteral("DELETE FROM swkon"));
    auto w = simulated(bytes, &admin::dlgImport::rbSrednik);
    ASSERT_EQ(w->grid().rowCount(), 5);
    EXPECT_EQ(w->grid().row(1).cells.at(15), QStringLiteral("dostawa w środę \uFFFD"));
    EXPECT_EQ(w->grid().row(4).cells.at(0), QStringLiteral("Hurtownia Łąka 5"));
    EXPECT_EQ(dialogs.messages(), QStringList{amid});
    dialogs.clear();
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Zaimportowano rekordów: 5.\nZapisano wiersze pliku ze znakiem "
                                                        "Ctrl-Z w środku (zapisanym jako „\uFFFD”): 1. Numery wierszy: 2."));
}

// One foreign name among Polish ones used to turn every "ą" of the file: Czech and Hungarian
// letters both pages read alike counted for ISO-8859-2. Each sample file is read in
// its page, or where nothing tells, the page is asked for with the words that read otherwise.
TEST_F(ImportTest, SampleFilesMixingLanguagesAreReadInTheirPageOrAskedAbout)
{
    const struct {
        const char *file;
        const char *page;
        QStringList first;  // the first cells, in the page of the file
        QString asked;      // the words named where the page is in doubt
    } cases[] = {
        {"zajac_dvorak.windows-1250.csv", "Windows-1250",
         {QStringLiteral("Hurtownia Mięsna Zając"), QStringLiteral("Dvořák s.r.o.")}, {}},
        {"zajac_szabo.windows-1250.csv", "Windows-1250",
         {QStringLiteral("Hurtownia Mięsna Zając"), QStringLiteral("Szabó és Társa Kft.")}, {}},
        {"mikulas.iso-8859-2.csv", "ISO-8859-2", {QStringLiteral("Drevona s.r.o.")}, {}},
        {"dolezal.iso-8859-2.csv", "ISO-8859-2", {QStringLiteral("Josef Doležal")}, QStringLiteral("„Doleľal” lub „Doležal”")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        QFile sample(QStringLiteral(KV_IMPORT_SAMPLES "/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        auto w = simulated(sample.readAll(), &admin::dlgImport::rbSrednik);
        if (!c.asked.isEmpty()) {
            // nothing is stored before the user chooses the page
            EXPECT_FALSE(w->cmdImport->isEnabled());
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().at(0),
                      QStringLiteral("Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy "
                                     "ISO-8859-2. Te słowa czyta się w nich różnie (Windows-1250 lub ISO-8859-2): ")
                          + c.asked
                          + QStringLiteral(". Wybierz kodowanie pliku w polu „Kodowanie pliku”; import będzie "
                                           "możliwy po tym wyborze."));
            dialogs.clear();
            chooseEncoding(*w, QString::fromLatin1(c.page));
        }
        EXPECT_EQ(w->cmbEncoding->currentText(), QString::fromLatin1(c.page));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        QStringList first;
        for (const admin::ImportRow &row : rowsOf(*w))
            first << row.cells.at(0);
        EXPECT_EQ(first, c.first);
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(names(), c.first);
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
        dialogs.clear();
    }
}

// Files made of Polish contractors with one Czech, Slovak, Hungarian or German name among them,
// and of Czech and Slovak names alone, in both pages: no file is read garbled without a word (a
// row read otherwise than written is named, or the page is asked for), and no file of Polish names
// alone is asked about.
TEST_F(ImportTest, MixedFilesAreReadExactlyOrTheirPageIsAsked)
{
    const QStringList polish{
        QStringLiteral("Hurtownia Mięsna Zając"), QStringLiteral("Gąska i Syn"),       QStringLiteral("MĄCZNY MŁYN"),
        QStringLiteral("Świętokrzyska Spółdzielnia"), QStringLiteral("Źródło Sp. z o.o."), QStringLiteral("Piekarnia Wąsowicz"),
        QStringLiteral("Zakład Usług Leśnych"), QStringLiteral("Gwoździe Ślązak"), QStringLiteral("Dąbrowa Górnicza"),
        QStringLiteral("Kowalski"),
    };
    const QStringList foreign{
        QStringLiteral("Dvořák s.r.o."),   QStringLiteral("Josef Doležal"),   QStringLiteral("Škoda Auto a.s."),
        QStringLiteral("Pešek a syn"),     QStringLiteral("Liptovský Mikuláš"), QStringLiteral("Ľubica Kováčová"),
        QStringLiteral("Poľana"),          QStringLiteral("Aleš Novák"),      QStringLiteral("Žilina"),
        QStringLiteral("Szabó és Társa Kft."), QStringLiteral("Kárász utca"), QStringLiteral("Gödöllő"),
        QStringLiteral("Müller & Söhne"),  QStringLiteral("Bäckerei Groß"),
    };
    const QStringList czechSlovak = foreign.mid(0, 9);
    // The rows read are the names at their lines, or some left out and named.
    const auto check = [](const QStringList &names, const char *page, bool askable) {
        SCOPED_TRACE(qPrintable(names.join(u'|')));
        const ReadFile read = readFile(namesFile(names, page));
        if (read.found.doubtful) {
            EXPECT_TRUE(askable) << "asked about " << qPrintable(names.join(u'|'));
            return;
        }
        QStringList expected;
        for (int i = 0; i < names.size(); ++i)
            expected << names.at(i) + u'@' + QString::number(i + 1);
        for (const QString &row : read.rows)
            EXPECT_TRUE(expected.contains(row) || !read.skipped.isEmpty()) << "read garbled in silence: " << qPrintable(row);
        if (!askable) {
            EXPECT_EQ(read.rows, expected) << page;
        } else if (read.rows.size() < names.size()) {
            EXPECT_FALSE(read.skipped.isEmpty()) << qPrintable(names.join(u'|'));
        }
    };
    for (const char *page : {"Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(page);
        for (const int rows : {2, 3, 5, 10, 100}) {
            QStringList names;
            for (int i = 0; i < rows; ++i)
                names << polish.at(i % polish.size());
            check(names, page, false);
            for (const QString &name : foreign) {
                QStringList mixed = names;
                mixed[rows / 2] = name;
                check(mixed, page, true);
            }
        }
        for (int count = 1; count <= 3; ++count) {
            for (int first = 0; first < czechSlovak.size(); ++first) {
                QStringList names;
                for (int i = 0; i < count; ++i)
                    names << czechSlovak.at((first + i) % czechSlovak.size());
                check(names, page, true);
            }
        }
    }
}

// Files the import used to store garbled, or to call imported with nothing in them.
TEST_F(ImportTest, AFileThatLostAByteOrHoldsNothingIsNamedNotStored)
{
    // UTF-16LE without a mark that lost a byte of its first line was read as UTF-16BE ("SPÓAŋA
    // JAWNA 1"): it is read in its order, the line that lost the byte named.
    QStringList spolki;
    QString text;
    for (int i = 1; i <= 400; ++i) {
        spolki << QStringLiteral("SPÓŁKA JAWNA %1").arg(i);
        text += spolki.last() + QStringLiteral("\tx\r\n");
    }
    QByteArray lost = encoded(QStringEncoder(QStringConverter::Utf16LE), text);
    lost.remove(5, 1);
    auto w = simulated(lost, &admin::dlgImport::rbTabulator);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-16LE"));
    EXPECT_EQ(w->grid().rowCount(), 399);
    for (const admin::ImportRow &row : rowsOf(*w))
        ASSERT_EQ(row.cells.at(0), spolki.at(row.line - 1));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wiersze pliku ze znakami spoza kodowania UTF-16LE "
                                                             "zostały pominięte. Numery wierszy: 1.")});
    dialogs.clear();
    // the other order chosen by hand: every line read in it, and the window says which to choose
    chooseEncoding(*w, QStringLiteral("UTF-16BE"));
    EXPECT_EQ(w->grid().rowCount(), 400);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Plik jest zapisany w kodowaniu UTF-16LE (bez znacznika kolejności bajtów): co drugi bajt jego tekstu "
                  "jest zerowy, drugi w każdej parze. Odczytano go w wybranym kodowaniu UTF-16BE: sprawdź w tablicy "
                  "symulacji, czy litery nie są zniekształcone, albo wybierz kodowanie UTF-16LE.")});
    dialogs.clear();

    // Nothing to import: said at the simulation and at the import.
    for (const QByteArray &empty : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\r\n \r\n")}) {
        SCOPED_TRACE(empty.toHex().constData());
        w = simulated(empty);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Plik importu nie zawiera danych.")});
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(dialogs.messages().last(),
                  QStringLiteral("Plik importu nie zawiera danych: nie zaimportowano żadnego rekordu."));
        dialogs.clear();
    }
}

// Bytes after a DOS end-of-file mark, which tools of that time left behind it, used to count for
// the page: it is judged from the text before the mark.
TEST_F(ImportTest, ThePageIsJudgedFromTheBytesBeforeADosEndOfFileMark)
{
    const QByteArray before = encoded(QStringEncoder("ISO-8859-2"), QStringLiteral("Pešek,a\r\nKošice,b\r\n"));
    for (const QByteArray &after : {QByteArray("\x9C\x9F\x8C\x8F\x9C"), QByteArray("\xB9\x61\xB9\x65 \x9C\r\n\x9Cx")}) {
        QByteArray file = before + '\x1A' + after;
        QBuffer buffer(&file);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(admin::detectImportEncoding(buffer), admin::ImportEncoding::Iso88592);
    }
}

// Every word of a Polish word list (the Debian package wpolish, which the dependencies install)
// reads as written in both pages: no word reads as no text in its page nor tells of the other page
// by its spelling or language, no word, also in quotes, is taken for UTF-8, and the list as one
// file, four Hungarian names among its words, is found in its page without a doubt.
TEST_F(ImportTest, EveryWordOfAPolishWordListReadsExactly)
{
    const QByteArray path = qEnvironmentVariableIsSet("KV_POLISH_WORDS") ? qgetenv("KV_POLISH_WORDS")
                                                                         : QByteArray("/usr/share/dict/polish");
    QFile list(QString::fromLocal8Bit(path));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << path.constData() << ": install wpolish (scripts/deps.sh)";
    QString text = QString::fromUtf8(list.readAll());
    const qsizetype words = text.count(u'\n');
    ASSERT_GT(words, 1000000);
    text += QStringLiteral("Szabó és Társa Kft.\nKárász utca 5\nGödöllő\nKovács Béla\n");
    // Each page on a thread of its own.
    const auto judge = [&text](const char *page, int index) {
        SCOPED_TRACE(page);
        const QByteArray bytes = encoded(QStringEncoder(page), text);
        const admin::ImportEncoding encoding = index == 0 ? admin::ImportEncoding::Windows1250 : admin::ImportEncoding::Iso88592;
        admin::text::PageJudgement file;
        QByteArrayList against;  // words that tell of the other page
        QByteArrayList open;     // words that leave the page open
        QByteArray quoted;
        qsizetype start = 0;
        while (start < bytes.size()) {
            const qsizetype end = bytes.indexOf('\n', start);
            const QByteArrayView word = QByteArrayView(bytes).sliced(start, end - start);
            start = end + 1;
            if (!std::any_of(word.begin(), word.end(), [](char c) { return c & 0x80; }))
                continue;  // nothing the pages read otherwise
            admin::text::PageJudgement alone;
            alone.weigh(word);
            for (int p : {0, 1}) {
                file.textLines[p] += alone.textLines[p];
                file.votes[p] += alone.votes[p];
            }
            file.open += alone.open;
            // In Windows-1250 also between the quotes an office writes a name in ("„gęś”": "ęś”" is a
            // valid UTF-8 sequence by chance).
            if (index == 0) {
                quoted.resize(0);
                quoted.append('\x84').append(word).append('\x94');
            }
            if (alone.textLines[1 - index] > 0 || alone.votes[1 - index] > 0 || admin::text::utf8LineOf(word).utf8()
                || (index == 0 && admin::text::utf8LineOf(quoted).utf8()))
                against << word.toByteArray();
            else if (alone.open > 0)
                open << word.toByteArray();
        }
        const auto shown = [page](const QByteArrayList &told) {
            QStringList read;
            for (const QByteArray &word : told.mid(0, 40))
                read << QStringDecoder(page).decode(word);
            return read.join(u' ');
        };
        EXPECT_TRUE(against.isEmpty()) << against.size() << ": " << qPrintable(shown(against));
        // Only Polish forms of foreign names hold letters of other languages beside "ą" ("Bélą").
        EXPECT_LE(open.size(), 50) << qPrintable(shown(open));
        const admin::ImportEncodingFound found = file.found();
        EXPECT_EQ(found.encoding, encoding);
        EXPECT_FALSE(found.doubtful) << qPrintable(found.windowsWords.join(u' '));
    };
    std::thread iso(judge, "ISO-8859-2", 1);
    judge("Windows-1250", 0);
    iso.join();
}

}  // namespace
}  // namespace kv::test::import
