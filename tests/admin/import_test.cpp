#include "import_fixture.h"

#include "admin/import_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStringDecoder>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace kv::test::import {
namespace {

TEST_F(ImportTest, SimulationSplitsCleansAndCutsTheFields)
{
    const QString longName(300, u'x');
    QByteArray file = "Firma;;;00-950;Warszawa\n"
                      "\n"
                      "bez separatora\n"
                      "\"ABC\";a\"b;\"\n";
    file += longName.toUtf8() + ";skrot\n" + fields(18).replace(u',', u';').toUtf8() + "\n";
    auto w = simulated(file.replace("\n", "\r\n"), &admin::dlgImport::rbSrednik);
    const QList<admin::ImportRow> rows = rowsOf(*w);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).number, 1);
    QStringList first(admin::kImportColumns);
    first[0] = QStringLiteral("Firma");
    first[3] = QStringLiteral("00-950");
    first[4] = QStringLiteral("Warszawa");
    EXPECT_EQ(rows.at(0).cells, first);
    // The lines skipped take no number.
    EXPECT_EQ(rows.at(1).number, 2);
    EXPECT_EQ(rows.at(1).line, 4);
    EXPECT_EQ(cells(rows.at(1), 3), (QStringList{QStringLiteral("ABC"), QStringLiteral("a\"b"), QString()}));
    EXPECT_EQ(rows.at(2).cells.at(0), QString(255, u'x'));
    EXPECT_EQ(rows.at(3).cells.last(), QStringLiteral("f17"));
    EXPECT_EQ(rows.at(3).cells.size(), admin::kImportColumns);
    EXPECT_EQ(w->grid().data(w->grid().index(3, 0)).toInt(), 4);
    EXPECT_EQ(w->grid().headerData(17, Qt::Horizontal).toString(), QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"));
    // A line without a separator is named, the empty one just skipped; the quote that ends line 4
    // opens a field that no line closes.
    EXPECT_EQ(
        dialogs.messages(),
        QStringList{QStringLiteral("Wiersze pliku bez separatora danych zostały pominięte. Numery wierszy: 3.\n"
                                   "Wiersze pliku z niezamkniętym cudzysłowem zostały wczytane bez niego, a wiersze po "
                                   "nich osobno. Numery wierszy: 4.")});
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_TRUE(w->cmdSymulacja->isEnabled());
}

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

// Read by hand in a single-byte page, a UTF-8 file shows garbled letters ("GÄ™Ĺ›lÄ…")
// where no byte is undefined: the lines that read as UTF-8 are named and left out of the grid, so
// the import stores none of them garbled and says which it left out.
TEST_F(ImportTest, AUtf8FileReadInASingleBytePageIsNamedAsUtf8AndLeftOut)
{
    const QByteArray file = "G\xC4\x99\xC5\x9Bl\xC4\x85 Ja\xC5\xBA\xC5\x84 S.A.,Krak\xC3\xB3w\n"
                            "\xC5\x81\xC3\xB3\x64\xC5\xBA,x\n"
                            "ASCII,y\n";
    for (const char *encoding : {"Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(encoding);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        auto w = simulated(file);
        EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
        EXPECT_TRUE(dialogs.messages().isEmpty());
        chooseEncoding(*w, QString::fromLatin1(encoding));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral(
                                  "Plik wygląda na zapisany w kodowaniu UTF-8. Wiersze z polskimi znakami, czytane w "
                                  "kodowaniu %1, mają zniekształcone litery i zostały pominięte; wybierz kodowanie "
                                  "UTF-8 i powtórz symulację. Numery wierszy: 1, 2.")
                                  .arg(QString::fromLatin1(encoding))});
        EXPECT_EQ(w->grid().rowCount(), 1);
        EXPECT_EQ(w->grid().row(w->grid().rowCount() - 1).line, 3);
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(names(), QStringList{QStringLiteral("ASCII")});
        EXPECT_EQ(
            dialogs.messages().last(),
            QStringLiteral("Zaimportowano rekordów: 1.\nPominięto wiersze pliku ze zniekształconymi literami (plik "
                           "wygląda na zapisany w kodowaniu UTF-8, a był czytany w kodowaniu %1): 2. Numery wierszy: "
                           "1, 2.")
                .arg(QString::fromLatin1(encoding)));
        dialogs.clear();
    }
}

// Polish capital pairs such as "ÓŁ", "ÓŻ" and "ĘŚ" written in a single-byte page are valid UTF-8
// by chance ("SPӣDZIELNIA", "PODRӯY", "CZʌCI"): each word is read in the page it was written in,
// alone in its file and among the others, in capitals and in small letters.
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
            expectRead(line(words.at(i), i), {words.at(i)});
            all += line(words.at(i), i);
        }
        expectRead(all, QStringList{QStringLiteral("Firma")} + words);
    }
}

// A line of a single-byte page valid as UTF-8 by chance, in a UTF-8 file, is named and left out,
// not stored garbled; the page chosen by hand reads it, and leaves out the lines of UTF-8.
TEST_F(ImportTest, ALineOfAnotherEncodingIsNamedAndLeftOut)
{
    const QByteArray file = "Spółdzielnia Mieszkaniowa,a\n"
                            "SP\xD3\xA3" "DZIELNIA PRACY,b\n"
                            "Kraków,c\n";
    auto w = simulated(file);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
    ASSERT_EQ(w->grid().rowCount(), 2);
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Spółdzielnia Mieszkaniowa"));
    EXPECT_EQ(w->grid().row(1).line, 3);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Wiersze z polskimi znakami wyglądają na zapisane w kodowaniu Windows-1250 lub ISO-8859-2; czytane w "
                  "kodowaniu UTF-8 mają zniekształcone litery i zostały pominięte. Wybierz kodowanie Windows-1250 lub "
                  "ISO-8859-2 i powtórz symulację. Numery wierszy: 2.")});
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Spółdzielnia Mieszkaniowa"), QStringLiteral("Kraków")}));
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 2.\nPominięto wiersze pliku ze zniekształconymi literami (wiersze "
                             "wyglądają na zapisane w kodowaniu Windows-1250 lub ISO-8859-2, a były czytane w kodowaniu "
                             "UTF-8): 1. Numery wierszy: 2."));
    dialogs.clear();

    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    ASSERT_EQ(w->grid().rowCount(), 1);
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("SPÓŁDZIELNIA PRACY"));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Plik wygląda na zapisany w kodowaniu UTF-8. Wiersze z polskimi znakami, czytane w kodowaniu "
                  "Windows-1250, mają zniekształcone litery i zostały pominięte; wybierz kodowanie UTF-8 i powtórz "
                  "symulację. Numery wierszy: 1, 3.")});
}

// A spreadsheet saved as CSV puts a field holding the separator in double quotes, and doubles a
// quote within it.
TEST_F(ImportTest, AQuotedFieldKeepsTheSeparatorsInIt)
{
    const struct {
        const char *name;
        QString separator;
        QByteArray line;
        QStringList fields;
    } cases[] = {
        {"a name with a comma", QStringLiteral(","), "\"Kowalski, Jan\",\"ul. \"\"D\xC5\x82uga\"\" 5\",x,Warszawa",
         {QStringLiteral("Kowalski, Jan"), QStringLiteral("ul. \"Długa\" 5"), QStringLiteral("x"), QStringLiteral("Warszawa")}},
        {"empty and quote-only fields", QStringLiteral(","), "\"\",\"\"\"\"\"\",\"a\"\"\"",
         {QString(), QStringLiteral("\"\""), QStringLiteral("a\"")}},
        {"text after the closing quote", QStringLiteral(","), "\"A\" B,c", {QStringLiteral("A B"), QStringLiteral("c")}},
        {"a quote never closed quotes nothing", QStringLiteral(","), "\"Nowak, Anna,x",
         {QStringLiteral("Nowak"), QStringLiteral(" Anna"), QStringLiteral("x")}},
        {"a quote within a field", QStringLiteral(","), "a\"b,c", {QStringLiteral("a\"b"), QStringLiteral("c")}},
        {"a semicolon", QStringLiteral(";"), "\"x;y\";z", {QStringLiteral("x;y"), QStringLiteral("z")}},
        {"a separator of several characters", QStringLiteral("||"), "\"a||b\"||c", {QStringLiteral("a||b"), QStringLiteral("c")}},
        {"a separator holding a quote", QStringLiteral("\""), "a\"b", {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.line + "\r\n";
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<admin::ImportRow> rows;
        admin::SimulationHooks hooks;
        hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
        const admin::SimulationResult result = admin::Symulacja(file, admin::ImportEncoding::Utf8, c.separator, hooks);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).used, c.fields.size());
        EXPECT_EQ(cells(rows.at(0), int(c.fields.size())), c.fields);
    }
}

// A spreadsheet writes a cell of several lines in quotes with its line breaks: its second line
// used to become a contractor of its own.
TEST_F(ImportTest, ACellOfSeveralLinesStaysOneField)
{
    QStringList first(admin::kImportColumns);
    first[0] = QStringLiteral("\"Hurtownia Alfa\nlinia 2\"");
    first[15] = QStringLiteral("\"pierwsza\r\ndruga\r\n\"\"trzecia\"\"\"");
    first[16] = QStringLiteral("N1");
    auto w = simulated(first.join(u',').toUtf8() + "\r\nBeta,y\r\n");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    const QList<admin::ImportRow> rows = rowsOf(*w);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).cells.at(0), QStringLiteral("Hurtownia Alfa\nlinia 2"));
    EXPECT_EQ(rows.at(0).cells.at(15), QStringLiteral("pierwsza\ndruga\n\"trzecia\""));
    EXPECT_EQ(rows.at(0).cells.at(16), QStringLiteral("N1"));
    EXPECT_EQ(rows.at(0).line, 1);
    // The grid shows both lines, the break marked.
    EXPECT_EQ(w->grid().data(w->grid().index(0, 1)).toString(), QStringLiteral("Hurtownia Alfa↵linia 2"));
    EXPECT_EQ(rows.at(1).number, 2);
    EXPECT_EQ(rows.at(1).line, 5);
    EXPECT_EQ(cells(rows.at(1), 2), (QStringList{QStringLiteral("Beta"), QStringLiteral("y")}));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Hurtownia Alfa\nlinia 2"), QStringLiteral("Beta")}));
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
}

// A stray quote that no later line closes, or that a later line closes with text after it, or
// that would take more than the longest line, quotes nothing: its line is read as it stands, the
// lines after it on their own, and the user is told.
TEST_F(ImportTest, AQuoteNoLineClosesQuotesNothingAndIsNamed)
{
    QByteArray longer = "\"Nowak,x\n";
    for (int i = 0; i < 2000; ++i)
        longer += "Kowal " + QByteArray(600, 'k') + ",y\n";
    longer += "koniec\",z\n";
    const struct {
        const char *name;
        QByteArray file;
        int rows;
        QStringList first;  // the first cells of the first rows, with their lines
    } cases[] = {
        {"never closed", "\"Nowak, Anna,x\nKowal,y\n", 2, {QStringLiteral("Nowak@1"), QStringLiteral("Kowal@2")}},
        {"closed with text after the quote",
         "\"Nowak, Anna,x\nKowal,y\n\"ABC\" D,z\n",
         3,
         {QStringLiteral("Nowak@1"), QStringLiteral("Kowal@2"), QStringLiteral("ABC D@3")}},
        {"closed beyond the longest line",
         longer,
         2002,
         {QStringLiteral("Nowak@1"), QStringLiteral("Kowal ") + QString(249, u'k') + QStringLiteral("@2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.file;
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList first;
        int count = 0;
        admin::SimulationHooks hooks;
        hooks.rowAdded = [&](const admin::ImportRow &row) {
            if (count++ < c.first.size())
                first << row.cells.at(0) + u'@' + QString::number(row.line);
        };
        const admin::SimulationResult result =
            admin::Symulacja(file, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(
            admin::skippedLinesMessage(result, admin::ImportEncoding::Utf8),
            QStringLiteral("Wiersze pliku z niezamkniętym cudzysłowem zostały wczytane bez niego, a wiersze po nich "
                           "osobno. Numery wierszy: 1."));
    }
}

// One invalid byte used to make the whole file read as Windows-1250, garbling every valid line.
TEST_F(ImportTest, AUtf8FileWithAFewBrokenBytesReadsAsUtf8AndNamesTheLinesItSkips)
{
    const QByteArray file = "\xC5\x81\xC3\xB3\x64\xC5\xBA,a\n"
                            "Zepsuty \xB3 bajt,b\n"
                            "\xC5\xBB\xC3\xB3\xC5\x82w,c\n"
                            "Gda\xC5\x84sk,d\n";
    auto w = simulated(file);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
    EXPECT_EQ(namesAtLines(*w),
              (QStringList{QStringLiteral("Łódź@1"), QStringLiteral("Żółw@3"), QStringLiteral("Gdańsk@4")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Wiersze pliku ze znakami spoza kodowania UTF-8 zostały pominięte. Numery wierszy: 2.")});
    EXPECT_TRUE(w->cmdImport->isEnabled());
}

TEST_F(ImportTest, ChoosingAnotherEncodingReadsTheFileAgain)
{
    // "Pešek" in ISO-8859-2, whose "š" Windows-1250 reads as "ą", which no word has before a vowel;
    // the second line holds a byte Windows-1250 leaves undefined and one ISO-8859-2 reads as a
    // control character
    auto w = simulated("Pe\xB9\x65k,x\n\x81\x9C,y\n");
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Pešek"));
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    ASSERT_EQ(w->grid().rowCount(), 1);
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Peąek"));
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("Wiersze pliku ze znakami spoza kodowania ISO-8859-2 zostały pominięte. Numery wierszy: 2."),
                           QStringLiteral("Wiersze pliku ze znakami spoza kodowania Windows-1250 zostały pominięte. Numery wierszy: 2.")}));
    // a new simulation of the same file keeps the choice
    w->cmdSymulacja->click();
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    chooseEncoding(*w, QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Pešek"));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Pešek")});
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

// NUL and other control characters used to be stored in the names: a line holding one is named
// and left out, as a line with a byte outside its page is. A tab is text, in a quoted cell and
// out of one, and so is a line break within a quoted cell.
TEST_F(ImportTest, ALineHoldingAControlCharacterIsNamedAndLeftOut)
{
    const char bytes[] = "Firma A,x\n"
                         "Fir\0ma B,y\n"
                         "\x01"
                         "Firma C,z\n"
                         "Firma\tD,w\n"
                         "\"Firma\nE\",v\n"
                         "\"Firma\nF\x7F\",u\n"
                         "Firma G,t\n";
    auto w = simulated(QByteArray(bytes, sizeof bytes - 1));
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Firma A@1"), QStringLiteral("Firma\tD@4"),
                                             QStringLiteral("Firma\nE@5"), QStringLiteral("Firma G@9")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Wiersze pliku ze znakami sterującymi zostały pominięte. Numery wierszy: 2, 3, 7.")});
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Firma A"), QStringLiteral("Firma\tD"), QStringLiteral("Firma\nE"),
                                    QStringLiteral("Firma G")}));
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 4.\nPominięto wiersze pliku ze znakami sterującymi: 3. Numery "
                             "wierszy: 2, 3, 7."));
    dialogs.clear();

    // with the tab as the separator
    w = simulated("Firma H\tx\n\"Firma\tI\"\ty\n", &admin::dlgImport::rbTabulator);
    EXPECT_EQ(w->grid().rowCount(), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
}

// A spreadsheet saved as CSV puts a cell holding a tab in quotes: the record used to be named as
// holding a control character and left out, in every page, where the same cell in a tab-separated
// file was stored.
TEST_F(ImportTest, ATabInAQuotedCellIsTheCellsText)
{
    const QString sheet = QStringLiteral("\"Hurtownia\tŁąka\"%1\"Źródlana\t5\"%1x\r\n"
                                         "Gęśla Jaźń%1\"ulica\"%1y\r\n"
                                         "\"Zażółć\t\"\"gęślą\"\"\"%1Żółw%1z\r\n");
    const QStringList expected{QStringLiteral("Hurtownia\tŁąka"), QStringLiteral("Gęśla Jaźń"),
                               QStringLiteral("Zażółć\t\"gęślą\"")};
    for (const char *page : {"UTF-8", "windows-1250", "ISO-8859-2"}) {
        for (const char *separator : {",", ";"}) {
            SCOPED_TRACE(std::string(page) + " " + separator);
            database.execute(QStringLiteral("DELETE FROM swkon"));
            QStringEncoder encoder(page);
            auto w = simulated(encoder.encode(sheet.arg(QLatin1String(separator))),
                               *separator == ';' ? &admin::dlgImport::rbSrednik : nullptr);
            EXPECT_EQ(w->cmbEncoding->currentText().toLower(), QString::fromLatin1(page).toLower());
            EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
            ASSERT_EQ(w->grid().rowCount(), 3);
            EXPECT_EQ(w->grid().row(0).cells.at(1), QStringLiteral("Źródlana\t5"));
            chooseParameters(*w);
            dialogs.queue(ui::Button::Yes);
            w->cmdImport->click();
            EXPECT_EQ(names(), expected);
            EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
            dialogs.clear();
        }
    }
}

// Older spreadsheet programs end the lines of a CSV file with CR alone: such a file used to give
// one contractor. CR alone, LF and CR LF each end a line, also mixed in one file, and a quoted
// cell runs over any of them.
TEST_F(ImportTest, ALineEndsWithCrLfOrBoth)
{
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"CR alone", "Alfa,a\r\"Beta\rdruga\",b\r\rGamma,c\rDelta,d"},
        {"LF", "Alfa,a\n\"Beta\ndruga\",b\n\nGamma,c\nDelta,d\n"},
        {"CR LF", "Alfa,a\r\n\"Beta\r\ndruga\",b\r\n\r\nGamma,c\r\nDelta,d\r\n"},
        {"mixed", "Alfa,a\r\"Beta\r\ndruga\",b\n\r\nGamma,c\r\nDelta,d\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = simulated(c.file);
        EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Alfa@1"), QStringLiteral("Beta\ndruga@2"),
                                                 QStringLiteral("Gamma@5"), QStringLiteral("Delta@6")}));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    }
}

// A file over 64 MB used to be refused, though the import reads it a line at a time; a folder or
// a named pipe is still refused at once.
TEST_F(ImportTest, AFileOfAnySizeIsReadButNoFolderOrPipe)
{
    const QString large = dir.file(QStringLiteral("duzy.csv"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Firma,x\n");
        ASSERT_TRUE(file.resize((qint64(64) << 20) + 1));  // sparse: a line of NUL bytes
        ASSERT_TRUE(file.seek(file.size()));
        file.write("\nKoniec,y\n");
    }
    const QString pipe = dir.file(QStringLiteral("potok.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto w = std::make_unique<admin::dlgImport>(env);
    w->txtPlik->setText(large);
    w->cmdSymulacja->click();
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Firma@1"), QStringLiteral("Koniec@3")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Wiersze pliku dłuższe niż 1 MB zostały pominięte. Numery wierszy: 2.")});
    EXPECT_TRUE(w->cmdImport->isEnabled());
    for (const QString &path : {pipe, dir.path()}) {
        dialogs.clear();
        w->txtPlik->setText(path);
        w->cmdSymulacja->click();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("%1 nie jest zwykłym plikiem (to folder, potok lub "
                                             "urządzenie) i nie może być wczytany. Wskaż inny plik.")
                                  .arg(path)});
        EXPECT_EQ(w->grid().rowCount(), 2);
    }
}

// Czech names in ISO-8859-2 used to be found as Windows-1250 ("©koda", "®iľka", "Peąek"): a sign
// within a word, or "ą" after a vowel, is not what an office writes, and the page that reads
// letters there wins, for a file of one name and for the names together.
TEST_F(ImportTest, CzechNamesInIso88592AreFoundAsIso88592)
{
    const QStringList czech{QStringLiteral("Škoda Auto a.s."), QStringLiteral("Žižka"), QStringLiteral("Pešek"),
                            QStringLiteral("Kuťák"), QStringLiteral("Šťastný a syn")};
    QStringEncoder iso("ISO-8859-2");
    const auto expectRead = [&](const QByteArray &file, const QStringList &expected) {
        EXPECT_EQ(readQuietly(file, expected), QStringLiteral("ISO-8859-2"));
    };
    QByteArray all;
    for (const QString &name : czech) {
        SCOPED_TRACE(qPrintable(name));
        const QByteArray line = QByteArray(iso.encode(name)) + ",CZ\r\n";
        expectRead(line, {name});
        all += line;
    }
    expectRead(all, czech);
}

// Read in Windows-1250, the bytes ISO-8859-2 writes ą, ś, Ś and Ź with are signs within words
// ("CZĘ¦CI", "¬RÓDŁO", "gę¶l±"), which used to be stored: such a line is named and left out, in
// a file of ISO-8859-2 read in Windows-1250 by hand and in a file of Windows-1250 that holds a
// line of ISO-8859-2.
TEST_F(ImportTest, ALineThatReadsAsSignsWithinWordsIsNamedAndLeftOut)
{
    QStringEncoder iso("ISO-8859-2");
    QStringEncoder windows("windows-1250");
    auto w = simulated(iso.encode(QStringLiteral("CZĘŚCI SAMOCHODOWE,a\r\nŹRÓDŁO,b\r\nKraków,c\r\n")));
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("ISO-8859-2"));
    ASSERT_EQ(w->grid().rowCount(), 3);
    chooseEncoding(*w, QStringLiteral("Windows-1250"));
    ASSERT_EQ(w->grid().rowCount(), 1);
    EXPECT_EQ(w->grid().row(0).cells.at(0), QStringLiteral("Kraków"));
    const QString leftOut = QStringLiteral(
        "Wiersze pliku wyglądają na zapisane w kodowaniu ISO-8859-2; czytane w kodowaniu Windows-1250 mają "
        "zniekształcone litery i zostały pominięte. Wybierz kodowanie ISO-8859-2 i powtórz symulację. Numery "
        "wierszy: %1.");
    EXPECT_EQ(dialogs.messages(), QStringList{leftOut.arg(QStringLiteral("1, 2"))});
    dialogs.clear();

    w = simulated(QByteArray(windows.encode(QStringLiteral("Świętochłowice,a\r\nŹródło,b\r\n")))
                  + QByteArray(iso.encode(QStringLiteral("gęślą,c\r\n")))
                  + QByteArray(windows.encode(QStringLiteral("Zażółć,d\r\n"))));
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    EXPECT_EQ(dialogs.messages(), QStringList{leftOut.arg(3)});
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("Świętochłowice"), QStringLiteral("Źródło"), QStringLiteral("Zażółć")}));
    EXPECT_EQ(
        dialogs.messages().last(),
        QStringLiteral("Zaimportowano rekordów: 3.\nPominięto wiersze pliku ze zniekształconymi literami (wiersze "
                       "wyglądają na zapisane w kodowaniu ISO-8859-2, a były czytane w kodowaniu Windows-1250): 1. "
                       "Numery wierszy: 3."));
}

// The grid's headers used to be cut ("C.Symbol [1(", "H.NI"): every column is as wide as its
// header's text at least.
TEST_F(ImportTest, TheGridShowsEveryHeaderWhole)
{
    admin::dlgImport w(env);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    const QHeaderView *header = w.gridSym->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    ASSERT_EQ(w.grid().columnCount(), admin::kImportColumns + 1);
    for (int c = 1; c < w.grid().columnCount(); ++c) {
        const QString text = w.grid().headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(w.gridSym->columnWidth(c), header->fontMetrics().horizontalAdvance(text) + margins)
            << qPrintable(text);
    }
}

TEST_F(ImportTest, SeparatorsAndTheMissingSeparatorOrFile)
{
    struct Case {
        const char *name;
        QRadioButton *admin::dlgImport::*option;
        QString typed;
        QByteArray line;
    };
    const Case cases[] = {
        {"comma", &admin::dlgImport::rbPrzecinek, {}, "a,b"},
        {"tab", &admin::dlgImport::rbTabulator, {}, "a\tb"},
        {"several characters as a whole", &admin::dlgImport::rbInny, QStringLiteral("||"), "a||b|c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<admin::dlgImport>(env);
        w->txtSeparator->setText(c.typed);
        (w.get()->*c.option)->setChecked(true);
        w->txtPlik->setText(writeFile(c.line + "\n"));
        w->Symulacja();
        ASSERT_EQ(w->grid().rowCount(), 1);
        EXPECT_EQ(cells(w->grid().row(0), 2), (QStringList{QStringLiteral("a"), c.typed.isEmpty() ? QStringLiteral("b") : QStringLiteral("b|c")}));
    }
    auto w = std::make_unique<admin::dlgImport>(env);
    w->rbInny->setChecked(true);
    w->txtPlik->setText(writeFile("a,b\n"));
    w->Symulacja();
    w->rbPrzecinek->setChecked(true);
    w->txtPlik->setText(dir.file(QStringLiteral("brak.csv")));
    w->Symulacja();
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj ponownie"),
                           QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie")}));
    EXPECT_EQ(w->grid().rowCount(), 0);
    EXPECT_FALSE(w->cmdImport->isEnabled());
}

TEST_F(ImportTest, ImportWritesTheRowsWithTheParameters)
{
    addContractor(QStringLiteral("Znany"), QStringLiteral("Z1"));
    auto w = simulated("Nowy A,,,,,,,,,,,,30,,,,N2\n"
                       "Znany again,,,,,,,,,,,,,,,,Z1\n"
                       "Nowy B,,,,,,,,,,,,trzydzieści,,,,N2\n"
                       "Bez numeru,skr\n");
    EXPECT_EQ(w->grid().rowCount(), 3);
    EXPECT_EQ(w->grid().row(1).number, 2);
    chooseParameters(*w, QStringLiteral("REGON"));
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Znany"), QStringLiteral("Nowy A"), QStringLiteral("Nowy B"),
                                    QStringLiteral("Bez numeru")}));
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("karSWKON")});
    EXPECT_FALSE(w->cmdImport->isEnabled());
    const auto row = [this](const QString &name) {
        QList<QVariant> values;
        database.forEachRow(QStringLiteral("SELECT TerDni, Skrot, NumZew, SymIde, Indfpl, Indgko, Aktywny, Indoso, "
                                           "Datazap, TerPlat FROM swkon WHERE nazwa = ?"),
                            {name}, [&values](const QList<QVariant> &r) {
                                values = r;
                                return false;
                            });
        return values;
    };
    const QList<QVariant> a = row(QStringLiteral("Nowy A"));
    ASSERT_EQ(a.size(), 10);
    EXPECT_EQ(a.at(0).toInt(), 30);
    EXPECT_TRUE(a.at(1).isNull());  // an empty cell is Null, not an empty text
    EXPECT_EQ(a.at(2).toString(), QStringLiteral("N2"));
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("REGON"));
    EXPECT_EQ(a.at(4).toLongLong(), payment);
    EXPECT_EQ(a.at(5).toLongLong(), group);
    EXPECT_EQ(a.at(6).toInt(), -1);
    EXPECT_EQ(a.at(7).toString(), QStringLiteral("AD"));
    EXPECT_EQ(a.at(8).toString(), QStringLiteral("2024-03-15 00:00:00"));
    EXPECT_EQ(a.at(9).toString(), QStringLiteral("[data]"));
    EXPECT_EQ(row(QStringLiteral("Nowy B")).at(0).toInt(), 0);
    EXPECT_EQ(row(QStringLiteral("Bez numeru")).at(0).toInt(), 0);
    EXPECT_TRUE(row(QStringLiteral("Bez numeru")).at(2).isNull());
}

TEST_F(ImportTest, WithoutAGroupNothingIsWritten)
{
    auto w = simulated("Nowy,x\n");
    w->tabParam->setValue(2, payment);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj parametry w "
                             "odpowiednim słowniku."));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w->cmdImport->isEnabled());
}

TEST_F(ImportTest, DeletingFirstIsOfferedOnlyWithoutTheDifferenceTest)
{
    addContractor(QStringLiteral("Stary"), QString());
    auto w = simulated("Nowy,x\n");
    EXPECT_FALSE(w->cbUsun->isEnabled());
    w->cbRoznice->setChecked(false);
    EXPECT_TRUE(w->cbUsun->isEnabled());
    w->cbUsun->setChecked(true);
    chooseParameters(*w);
    // No to the deletion stops the import with nothing changed.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::No);
    w->cmdImport->click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Stary")});
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text,
              QStringLiteral("Usunąć przed importem dane ze słownika: Kontrahenci?"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Nowy")});
    w->cbRoznice->setChecked(true);
    EXPECT_FALSE(w->cbUsun->isChecked());
    EXPECT_FALSE(w->cbUsun->isEnabled());
}

// Deleting first used to take every contractor, also those documents and representatives name.
TEST_F(ImportTest, DeletingFirstKeepsTheContractorsInUseAndSaysHowMany)
{
    addContractor(QStringLiteral("Na fakturze"), QString());
    const qint64 onInvoice = database.lastInsertId();
    addContractor(QStringLiteral("Z przedstawicielem"), QString());
    const qint64 withRepresentative = database.lastInsertId();
    addContractor(QStringLiteral("Nieużywany"), QString());
    database.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    database.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/1', ?)"), {onInvoice});
    // a document without a contractor names none
    database.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/2', NULL)"));
    database.execute(QStringLiteral("INSERT INTO swpko (Indkon, nazwisko, Indoso, Datazap) "
                                    "VALUES (?, 'Nowak', 'AD', '2024-01-01 00:00:00')"),
                     {withRepresentative});
    auto w = simulated("Nowy,x\n");
    importDeletingFirst(*w);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Na fakturze"), QStringLiteral("Z przedstawicielem"), QStringLiteral("Nowy")}));
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Dane zostały poprawnie zaimportowane.\nNie usunięto kontrahentów, do których odwołują się "
                             "dokumenty lub przedstawiciele: 2."));
}

// A database error mid-way used to leave the deletion and the rows before it, and a retry
// duplicated them.
TEST_F(ImportTest, ADatabaseErrorLeavesTheContractorsAsTheyWere)
{
    addContractor(QStringLiteral("Stary"), QString());
    database.execute(QStringLiteral("CREATE TRIGGER zly BEFORE INSERT ON swkon WHEN NEW.nazwa = 'Zły' "
                                    "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
    auto w = simulated("Dobry,x\n\nZły,y\nInny,z\n");
    importDeletingFirst(*w);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Stary")});
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("Błąd importu danych, rekord: 2, wiersz pliku: 3")});
    EXPECT_NE(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_TRUE(refreshed.isEmpty());
}

// Rows the field checks refused were skipped with a box each and the import still reported
// success.
TEST_F(ImportTest, RefusedRowsAreNamedByTheirLineAndNoSuccessIsClaimed)
{
    QByteArray file;
    for (int line = 1; line <= 8; ++line)
        file += (line == 7 ? QByteArray(",bez nazwy") : "Firma " + QByteArray::number(line) + ",x") + "\n";
    auto w = simulated(file);
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 7. Pominięto rekordy, których dane nie przeszły kontroli (1):\n"
                             "wiersz pliku 7: pole [NAZWA] bez danych"));
    EXPECT_EQ(count(), 7);
}

// A long simulation lets events through: "Przerwij" stops it after the line in hand, a second
// start is refused meanwhile, and the import stays locked.
TEST_F(ImportTest, PrzerwijStopsARunningSimulation)
{
    QByteArray file;
    for (int i = 0; i < 100000; ++i)
        file += "Firma,x\n";
    auto w = std::make_unique<admin::dlgImport>(env);
    w->txtPlik->setText(writeFile(file));
    bool stopEnabled = false;
    bool startEnabled = true;
    qsizetype rowsMeanwhile = -1;
    QTimer::singleShot(0, w.get(), [&] {
        stopEnabled = w->cmdStop->isEnabled();
        startEnabled = w->cmdSymulacja->isEnabled();
        rowsMeanwhile = w->grid().rowCount();
        w->Symulacja();
        w->cmdStop->click();
    });
    w->cmdSymulacja->click();
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(startEnabled);
    EXPECT_GT(rowsMeanwhile, 0);
    EXPECT_LT(w->grid().rowCount(), 100000);
    EXPECT_GE(w->grid().rowCount(), rowsMeanwhile);
    EXPECT_FALSE(w->cmdImport->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_TRUE(w->cmdSymulacja->isEnabled());
    EXPECT_FALSE(w->running());
}

TEST_F(ImportTest, StoppingTheSimulationKeepsTheRowsSoFar)
{
    QByteArray bytes = "a,1\nb,2\nc,3\n";
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<admin::ImportRow> rows;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
    hooks.afterLine = [](int line, qint64) { return line == 2; };
    const admin::SimulationResult result =
        admin::Symulacja(file, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(rows.size(), 2);
}

// The rows wait in a temporary file; the grid reads them back a page at a time, also while more
// are being added, and the import reads them in order.
TEST_F(ImportTest, SimulatedRowsReadBackAsTheyWereAdded)
{
    admin::SimulatedRows store(dir.file(QStringLiteral("rows")));
    const auto rowAt = [](int i) {
        admin::ImportRow row;
        row.number = i + 1;
        row.line = 2 * i + 1;
        row.used = 2 + i % 15;
        row.cells = QStringList(admin::kImportColumns);
        row.cells[0] = QStringLiteral("Firma ł %1").arg(i);
        row.cells[16] = QString(i % 21, u'ż');
        return row;
    };
    const auto same = [&](int i) {
        const admin::ImportRow row = store.at(i);
        const admin::ImportRow expected = rowAt(i);
        return row.number == expected.number && row.line == expected.line && row.used == expected.used
            && row.cells == expected.cells;
    };
    for (int i = 0; i < 10; ++i)
        store.append(rowAt(i));
    EXPECT_TRUE(same(5));
    // the page read with ten rows in it grows
    for (int i = 10; i < 1000; ++i)
        store.append(rowAt(i));
    for (int i : {9, 10, 63, 64, 999, 0, 500, 700, 130, 260, 390, 520, 650, 780, 910, 5})
        EXPECT_TRUE(same(i)) << i;
    EXPECT_EQ(store.size(), 1000);
    int read = 0;
    store.forEach([&](const admin::SimulatedRows::Cells &row) {
        const admin::ImportRow expected = rowAt(read++);
        EXPECT_EQ(row.number, expected.number);
        EXPECT_EQ(row.line, expected.line);
        EXPECT_EQ(QString::fromUtf8(row.cells[16]), expected.cells[16]);
        return true;
    });
    EXPECT_EQ(read, 1000);
    store.clear();
    EXPECT_EQ(store.size(), 0);
    EXPECT_TRUE(store.at(0).cells.isEmpty());
}

// The simulated rows are kept in files of the cache folder; where another user could change that
// folder, they went into it all the same, and a planted link there would have taken them.
TEST_F(ImportTest, TheSimulatedRowsAreKeptOnlyInAFolderThatIsTheUsersAlone)
{
    const QString open = dir.file(QStringLiteral("otwarty"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString cache = open + QStringLiteral("/cache");
    EnvOverride sharedCache{"XDG_CACHE_HOME", cache};
    auto w = simulated("Firma,x\nDruga,y\n");
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Program nie zapisze pliku w folderze %1/korvelin: do folderu %2 mogą zapisywać "
                                         "także inni użytkownicy. Swoje pliki program zapisuje tylko w folderze, który "
                                         "należy do użytkownika i do którego nikt inny nie może zapisywać. Ten folder "
                                         "wskazuje zmienna środowiskowa XDG_CACHE_HOME (gdy nie jest ustawiona: "
                                         "%3/.cache): ustaw w niej inny folder albo popraw właściciela i prawa dostępu "
                                         "folderów na tej ścieżce.")
                              .arg(cache, open, QDir::homePath())});
    EXPECT_TRUE(reported.isEmpty()) << qPrintable(reported.join(u'\n'));
    EXPECT_EQ(w->grid().rowCount(), 0);
    EXPECT_FALSE(w->cmdImport->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(cache));
}

// The Polish words whose "ą" follows a vowel ("Ideą", "Koreą", "statuą", "nieąkły"), begins them
// ("ąkły", "Ą") or whose "ź" stands before a vowel ("Dźina") used to be taken for ISO-8859-2 in
// Windows-1250 ("Fundacja z Ideš", "Wšska" stored with a success message) and the other way
// round, and to be left out when the page was chosen by hand. Each reads exactly in both pages:
// in a file of contractors, alone in its file, and in the page chosen by hand.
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
        {QStringLiteral("Škoda Auto a.s."), nullptr}, {QStringLiteral("Růžička"), nullptr},
        {QStringLiteral("Pešek"), nullptr},           {QStringLiteral("Aleš Novák"), "ISO-8859-2"},
        {QStringLiteral("Kuťák"), nullptr},           {QStringLiteral("Ľubica Kováčová"), nullptr},
        {QStringLiteral("Poľana"), "Windows-1250"},   {QStringLiteral("Ľudovít Štúr"), nullptr},
        {QStringLiteral("Žilina"), nullptr},          {QStringLiteral("Dvořák a syn"), nullptr},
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

// A DOS end-of-file mark (Ctrl-Z) at the end of the file used to be a line of its own, named as
// holding a control character, or to be stored at the end of the last contractor's field; where
// other bytes followed it (the rest of an older file, as tools of that time left it), the page was
// judged from the bytes before it but the lines after it were imported as contractors ("Zaimportowano
// rekordów: 5" from a file of 3), the user told of the mark's line alone, or advised to choose the
// other page for them. The file ends at the mark, for its rows as for its page.
TEST_F(ImportTest, ADosEndOfFileMarkEndsTheFile)
{
    const QByteArray utf16Mark("\xFF\xFE");
    const auto utf16 = [](const QString &text) { return encoded(QStringEncoder(QStringConverter::Utf16LE), text); };
    const QStringList alfaBeta{QStringLiteral("Alfa@1"), QStringLiteral("Beta@2")};
    const struct {
        const char *name;
        QByteArray file;
        QStringList rows;
        QString encoding;
    } cases[] = {
        {"after the last line end", "Alfa,a\r\nBeta,b\r\n\x1A", alfaBeta, QStringLiteral("UTF-8")},
        {"glued to the last line", "Alfa,a\r\nBeta,b\x1A", alfaBeta, QStringLiteral("UTF-8")},
        {"before the last line end", "Alfa,a\r\nBeta,b\x1A\r\n", alfaBeta, QStringLiteral("UTF-8")},
        {"before the rest of an older file", "Alfa,a\r\nBeta,b\r\n\x1AGamma,c\r\nDelta,d\r\nEpsilon,e\r\n", alfaBeta,
         QStringLiteral("UTF-8")},
        {"glued to a line, before the rest", "Alfa,a\r\nBeta,b\x1AGamma,c\r\nDelta,d\r\n", alfaBeta, QStringLiteral("UTF-8")},
        {"amid a line", "Alfa,a\r\nBeta,b\x1A\xC5\x81,c\r\n", alfaBeta, QStringLiteral("UTF-8")},
        {"in UTF-16", utf16Mark + utf16(QStringLiteral("Alfa,a\r\nBeta,b\x1A")), alfaBeta, QStringLiteral("UTF-16LE")},
        {"in UTF-16, before the rest", utf16Mark + utf16(QStringLiteral("Alfa,a\r\nBeta,b\r\n\x1AGamma,c\r\n")), alfaBeta,
         QStringLiteral("UTF-16LE")},
        // bytes after the mark that Windows-1250 reads and ISO-8859-2 does not
        {"in ISO-8859-2, before bytes of Windows-1250",
         encoded(QStringEncoder("ISO-8859-2"), QStringLiteral("Pešek,a\r\nKošice,b\r\n")) + "\x1A\x9C\x9F\x8C,c\r\n\xB9\x61,d\r\n",
         {QStringLiteral("Pešek@1"), QStringLiteral("Košice@2")}, QStringLiteral("ISO-8859-2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM swkon"));
        auto w = simulated(c.file);
        EXPECT_EQ(w->cmbEncoding->currentText(), c.encoding);
        ASSERT_EQ(namesAtLines(*w), c.rows);
        EXPECT_EQ(w->grid().row(1).cells.at(1), QStringLiteral("b"));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
        chooseParameters(*w);
        dialogs.queue(ui::Button::Yes);
        w->cmdImport->click();
        EXPECT_EQ(count(), 2);
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
        dialogs.clear();
    }
}

// After a simulation that gave no rows, the counter under the grid still showed the run before it
// ("Import danych, rekord: 2"): each simulation shows its own count, none where it gave no row.
TEST_F(ImportTest, TheCounterShowsTheLastSimulationAlone)
{
    auto w = simulated("Alfa,a\r\nBeta,b\r\n");
    EXPECT_EQ(w->labLicznik->text(), QStringLiteral("Symulacja importu, wiersz: 2, kolumna: 1"));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(w->labLicznik->text(), QStringLiteral("Import danych, rekord: 2"));
    for (const QByteArray &rowless : {QByteArray("bez separatora\r\n"), QByteArray()}) {
        w->txtPlik->setText(writeFile(rowless));
        w->cmdSymulacja->click();
        EXPECT_EQ(w->grid().rowCount(), 0);
        EXPECT_EQ(w->labLicznik->text(), QString());
    }
}

// Every line that opens a quote no line closes used to be looked ahead to the longest record and
// the file read again from the next line: what one look learned serves the lines after it, and
// gives the records the looks one by one gave.
TEST_F(ImportTest, LooksForAClosingQuoteShareWhatTheyLearned)
{
    const QByteArray filler = "Kowal " + QByteArray(600, 'k') + ",y\n";
    QByteArray file = "\"Alfa,x\n";  // looks past the longest record
    for (int i = 0; i < 1000; ++i)
        file += filler;
    file += "Beta\",b,\"Gamma\n";  // line 1002: leaves the quote open, and opens one itself
    for (int i = 0; i < 800; ++i)
        file += filler;
    file += "koniec\",z\n";  // closes the quote line 1002 opened, within the longest record from it
    for (int i = 0; i < 3; ++i)
        file += "\"Delta,d\n";  // each closes the quote before it with text after it
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QList<admin::ImportRow> rows;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
    const admin::SimulationResult result = admin::Symulacja(buffer, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
    ASSERT_EQ(rows.size(), 1001 + 1 + 3);
    EXPECT_EQ(rows.at(0).line, 1);
    EXPECT_EQ(rows.at(1000).line, 1001);
    EXPECT_EQ(rows.at(1001).line, 1002);
    EXPECT_EQ(cells(rows.at(1001), 4), (QStringList{QStringLiteral("Beta"), QStringLiteral("b"),
                                                    QStringLiteral("Gamma\nKowa"), QStringLiteral("z")}));
    EXPECT_EQ(rows.at(1002).line, 1804);
    EXPECT_EQ(rows.at(1004).line, 1806);
    EXPECT_EQ(result.unclosedQuote.first, (QList<int>{1, 1804, 1805, 1806}));
}

// The row number's column cut five-digit numbers ("1…"): the highest number shown fits its cell
// as the grid draws it.
TEST_F(ImportTest, TheRowNumbersShowWhole)
{
    QByteArray file;
    for (int i = 0; i < 10000; ++i)
        file += "F,x\n";
    auto w = simulated(file);
    ASSERT_EQ(w->grid().rowCount(), 10000);
    const QModelIndex last = w->grid().index(9999, 0);
    ASSERT_EQ(last.data().toString(), QStringLiteral("10000"));
    // the cell's own size for its text, and the grid line the column gives up
    const int needed = w->gridSym->sizeHintForIndex(last).width() + (w->gridSym->showGrid() ? 1 : 0);
    EXPECT_GE(w->gridSym->columnWidth(0), needed);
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
// and of Czech and Slovak names alone, in both pages: no Polish row is read garbled, no file is
// read garbled without a word (a row read otherwise than written is left out and named, or the
// page is asked for), and no file of Polish names alone is asked about.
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
            EXPECT_TRUE(expected.contains(row)) << "read garbled: " << qPrintable(row);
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
TEST_F(ImportTest, AFileThatLostAByteOrHoldsBrokenUtf8OrNothingIsNamedNotStored)
{
    // UTF-16LE without a mark that lost a byte of its first line was read as UTF-16BE ("SPÓAŋA
    // JAWNA 1"): it is read in its order, the line that lost the byte named; the wrong order,
    // chosen by hand, names its lines instead of storing them.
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
    chooseEncoding(*w, QStringLiteral("UTF-16BE"));
    for (const admin::ImportRow &row : rowsOf(*w))
        ASSERT_EQ(row.cells.at(0), spolki.at(row.line - 1));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().at(0).contains(QStringLiteral(
        "Wiersze pliku czytane w kodowaniu UTF-16BE mają znaki pisma, którego w pliku nie ma")))
        << qPrintable(dialogs.messages().at(0));
    dialogs.clear();

    // UTF-8 with one broken byte in each line was read as Windows-1250 ("Firma 0 ŔŻĂłĹ‚Ä‡"); read
    // as UTF-8 it was said to hold characters outside UTF-8, and read in Windows-1250 to be UTF-8,
    // each message sending the user to the other: the lines are damaged in every encoding, and
    // named so at the simulation and at the import.
    QByteArray broken;
    for (int i = 0; i < 5; ++i)
        broken += "Firma " + QByteArray::number(i) + " \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC3,x\r\n";
    broken += "Firma,y\r\n";
    w = simulated(broken);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
    for (const char *encoding : {"UTF-8", "Windows-1250", "ISO-8859-2"}) {
        SCOPED_TRACE(encoding);
        if (w->cmbEncoding->currentText() != QString::fromLatin1(encoding))
            chooseEncoding(*w, QString::fromLatin1(encoding));
        EXPECT_EQ(namesAtLines(*w), QStringList{QStringLiteral("Firma@6")});
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral(
                                          "Wiersze pliku są uszkodzone (tekst w kodowaniu UTF-8 z błędnymi bajtami) i "
                                          "nie da się ich odczytać w żadnym kodowaniu; zostały pominięte. Numery "
                                          "wierszy: 1, 2, 3, 4, 5.")});
        dialogs.clear();
    }
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 1.\nPominięto wiersze pliku uszkodzone (tekst w kodowaniu UTF-8 z "
                             "błędnymi bajtami): 5. Numery wierszy: 1, 2, 3, 4, 5."));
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
// by its spelling or language, no line of its words, also in quotes, is left out as another
// encoding's (as UTF-8 or damaged UTF-8), and the list as one file, four Hungarian names among its
// words, is found in its page without a doubt.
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
            if (alone.textLines[1 - index] > 0 || alone.votes[1 - index] > 0 || admin::text::readsAsUtf8Instead(word, encoding)
                || (index == 0 && (admin::text::readsAsUtf8Instead(quoted, encoding) || admin::text::brokenUtf8(quoted))))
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
