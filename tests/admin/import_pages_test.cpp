// The contractor import on files whose encoding or end the reading has to tell: 8-bit lines that
// look like UTF-8 by chance, foreign names of one telling letter, a DOS end-of-file mark before the
// rest of an older file, and UTF-16 of either byte order, with or without a mark, that lost or
// gained a byte.
#include "import_fixture.h"

#include "admin/import_text.h"

#include <QLabel>
#include <QStringDecoder>

namespace kv::test::import {
namespace {

admin::ImportEncoding pageOf(const char *page)
{
    return QByteArray(page).startsWith("windows") ? admin::ImportEncoding::Windows1250 : admin::ImportEncoding::Iso88592;
}

// What the simulation made of a file read in the encoding given.
ReadFile readAs(QByteArray bytes, admin::ImportEncoding encoding, const QString &separator = QStringLiteral(";"))
{
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    ReadFile read;
    read.found.encoding = encoding;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&read](const admin::ImportRow &row) {
        read.rows << row.cells.at(0) + u'@' + QString::number(row.line);
    };
    const admin::SimulationResult result = admin::Symulacja(buffer, encoding, separator, hooks);
    read.skipped = admin::skippedLinesMessage(result, encoding);
    return read;
}

// Each row's first field at its line.
QStringList atLines(const QStringList &names)
{
    QStringList rows;
    for (int i = 0; i < names.size(); ++i)
        rows << names.at(i).section(u';', 0, 0) + u'@' + QString::number(i + 1);
    return rows;
}

// Lines of 8-bit text whose bytes make a valid UTF-8 sequence by chance ("ęś”" is EA 9C 94, "ĚŽ" is
// CC 8E) were taken for UTF-8: a file of one was found as UTF-8 and the line left out as outside it,
// and with the page chosen by hand the line was left out again as UTF-8 read in the wrong page.
// Read as UTF-8 they give a combining mark of another script, a sign or letter of another script
// amid Latin letters, where their page reads the text as written: each is found in its page and
// read in it, alone and among other lines, and with the page chosen.
TEST_F(ImportTest, An8BitLineValidAsUtf8ByChanceIsReadInItsPage)
{
    const struct {
        const char *page;
        QString line;
    } lines[] = {
        {"windows-1250", QStringLiteral("PPHU „Gęś” s.c.;;;00-001;Warszawa;ul. Prosta 1")},
        {"windows-1250", QStringLiteral("Firma „cięż”;x")},
        {"windows-1250", QStringLiteral("Firma „Jaskółą”;x")},
        {"windows-1250", QStringLiteral("Firma „natęż”;x")},
        {"windows-1250", QStringLiteral("FIRMA „MALMÖ”;X")},
        {"windows-1250", QStringLiteral("FIRMA „POTOSÍ”;X")},
        {"windows-1250", QStringLiteral("BĚŽEC s.r.o.;;;602 00;Brno")},
        {"windows-1250", QStringLiteral("ALENA KŘÍŽ;CZ")},
        {"windows-1250", QStringLiteral("ALENA POSPÍŠIL;CZ")},
        {"windows-1250", QStringLiteral("RŮŽENA HOLUB;CZ")},
        {"ISO-8859-2", QStringLiteral("ALENA KŘÍŽ;CZ")},
        {"ISO-8859-2", QStringLiteral("ALENA POSPÍŠIL;CZ")},
        {"ISO-8859-2", QStringLiteral("KAMIL POSPÍŠIL;CZ")},
    };
    const QStringList czech{QStringLiteral("Dvořák a syn;;;602 00;Brno"), QStringLiteral("Jiří Novotný;;;110 00;Praha")};
    for (const auto &l : lines) {
        SCOPED_TRACE(qPrintable(QString::fromLatin1(l.page) + u' ' + l.line));
        const admin::ImportEncoding page = pageOf(l.page);
        const QByteArray alone = encoded(QStringEncoder(l.page), l.line + QStringLiteral("\r\n"));
        const ReadFile read = readFile(alone, QStringLiteral(";"));
        EXPECT_EQ(read.found.encoding, page);
        EXPECT_FALSE(read.found.doubtful);
        EXPECT_EQ(read.rows, atLines({l.line}));
        EXPECT_EQ(read.skipped, QString());
        const ReadFile chosen = readAs(alone, page);
        EXPECT_EQ(chosen.rows, atLines({l.line}));
        EXPECT_EQ(chosen.skipped, QString());
        // the first of a file of Czech names
        const QStringList names = QStringList{l.line} + czech;
        const ReadFile among = readFile(encoded(QStringEncoder(l.page), names.join(QStringLiteral("\r\n"))), QStringLiteral(";"));
        EXPECT_EQ(among.found.encoding, page);
        EXPECT_EQ(among.rows, atLines(names));
    }

    // Through the window: found in its page and stored with the success message.
    auto w = simulated(encoded(QStringEncoder("windows-1250"), lines[0].line + QStringLiteral("\r\n")),
                       &admin::dlgImport::rbSrednik);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("Windows-1250"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("PPHU „Gęś” s.c.")});
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
}


// A Slovene, Croatian or Serbian name in ISO-8859-2 whose only byte the pages read otherwise is "š"
// was stored as "ą" with the success message ("Zaloąka cesta", "Boąkovića"), and so was "Bartoš"
// in a file of Czech names; Polish rows that had settled the page were asked about for one foreign
// word that voted the other way by its "ć" ("Boškovića", "Ilić"). A spelling Polish does not have
// tells ISO-8859-2 ("ą" amid a word after a vowel, "ą" in a word with "v"), "-vić" is no Polish, a
// file of Czech names asks about its one doubtful word, and a language's vote yields to the lines
// only one page reads as text. No Polish row reads otherwise, and nothing is asked where the
// file tells its page.
TEST_F(ImportTest, AForeignNameWhoseOnlyTellingLetterIsSReadsInItsPageOrIsAsked)
{
    const QString plain = QStringLiteral("Przedsiębiorstwo Budowlane Nowak;;;00-950;Warszawa");
    const QStringList telling{QStringLiteral("Gwoździe Ślązak;;;40-001;Katowice"),
                              QStringLiteral("Świętokrzyska Spółdzielnia;;;25-001;Kielce")};
    QStringList czech;
    for (const char *name : {"Jiří Dvořák", "Petr Černý", "Věra Kučerová", "Jan Bartoš", "Václav Kolář", "Ondřej Vaněk",
                             "Karel Čapek", "Přemysl Novotný", "Čeněk Hájek"})
        czech << QString::fromUtf8(name) + QStringLiteral(";;;110 00;Praha");
    const struct {
        const char *page;
        QStringList lines;
        QString asked;  // the words the question names; empty where the file tells its page
    } files[] = {
        {"ISO-8859-2", {QStringLiteral("Zaloška cesta 12;;;1000;Ljubljana"), plain}, {}},
        {"ISO-8859-2", {QStringLiteral("Avtoprevozništvo Kralj s.p.;;;1000;Ljubljana"), plain}, {}},
        {"ISO-8859-2", {QStringLiteral("Gradnje d.o.o.;;;10000;Zagreb;Ulica Ruđera Boškovića 5"), plain}, {}},
        {"ISO-8859-2", {QStringLiteral("Mizarstvo Kos;;;2390;Ravne na Koroškem"), plain}, {}},
        {"ISO-8859-2", telling + QStringList{QStringLiteral("Gradnje d.o.o.;;;10000;Zagreb;Ulica Ruđera Boškovića 5")}, {}},
        {"ISO-8859-2", telling + QStringList{QStringLiteral("Miloš Ilić;;;11000;Beograd")}, {}},
        {"ISO-8859-2", czech, QStringLiteral("„Bartoą” lub „Bartoš”")},
        {"ISO-8859-2", {QStringLiteral("ALEŠ PROCHÁZKA;;;110 00;PRAHA")}, QStringLiteral("„ALE©” lub „ALEŠ”")},
        // the same Polish rows in Windows-1250, among the foreign ones as their office writes them
        {"windows-1250", {QStringLiteral("Gąska i Syn;;;00-950;Warszawa"), QStringLiteral("Tomislav Novak;;;52440;Poreč")}, {}},
        {"windows-1250", {QStringLiteral("Nieąkły Sp. z o.o.;;;00-950;Warszawa"), QStringLiteral("Jan Bartoš;;;110 00;Praha")}, {}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(qPrintable(f.lines.join(u'|')));
        const QByteArray bytes = encoded(QStringEncoder(f.page), f.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const ReadFile read = readFile(bytes, QStringLiteral(";"));
        EXPECT_EQ(read.found.doubtful, !f.asked.isEmpty());
        if (read.found.doubtful) {
            EXPECT_EQ(admin::doubtfulPageMessage(read.found),
                      QStringLiteral("Nie można rozpoznać, czy plik jest zapisany w kodowaniu Windows-1250, czy "
                                     "ISO-8859-2. Te słowa czyta się w nich różnie (Windows-1250 lub ISO-8859-2): ")
                          + f.asked
                          + QStringLiteral(". Wybierz kodowanie pliku w polu „Kodowanie pliku”; import będzie możliwy "
                                           "po tym wyborze."));
            EXPECT_EQ(readAs(bytes, pageOf(f.page)).rows, atLines(f.lines));
        } else {
            EXPECT_EQ(read.found.encoding, pageOf(f.page));
            EXPECT_EQ(read.rows, atLines(f.lines));
            EXPECT_EQ(read.skipped, QString());
        }
    }
}

// UTF-16 of either byte order, without a mark, is found in its order whatever ends its lines. Read
// in the other order, chosen by hand, its first line ends a byte out of step and the lines after
// it read one byte on, which in UTF-16BE text read as UTF-16LE gives Latin letters ("Szűcs" stored
// "Sźqcs", "Hrušovský" "Hrŵaovský") under "Zaimportowano rekordów", only the first line named;
// and the half of the last line end left over was named as a line after the last ("line 21" of
// 20). In a file of whole units a line that starts a byte out of step with the file is read in
// the other order, and is named with the first; the half line end is none.
TEST_F(ImportTest, Utf16IsReadInItsOrderAndNamedInTheOther)
{
    QStringList names;
    for (const char *name : {"Szűcs Erzsébet", "Hrušovský", "Spółdzielnia „Łączność”", "Žižka a syn", "Kowalski",
                             "Müller & Söhne", "Dvořák s.r.o.", "Zając", "Gödöllő", "Świętokrzyska"})
        names << QString::fromUtf8(name) + QStringLiteral(";x");
    for (const auto &[order, converter] : {std::pair{"UTF-16BE", QStringConverter::Utf16BE},
                                           std::pair{"UTF-16LE", QStringConverter::Utf16LE}}) {
        const admin::ImportEncoding other = QByteArray(order) == "UTF-16BE" ? admin::ImportEncoding::Utf16Le
                                                                             : admin::ImportEncoding::Utf16Be;
        for (const char *end : {"\n", "\r", "\r\n"}) {
            SCOPED_TRACE(std::string(order) + (end[0] == '\n' ? " LF" : end[1] ? " CR LF" : " CR"));
            const QByteArray bytes = encoded(QStringEncoder(converter), names.join(QString::fromLatin1(end)) + QString::fromLatin1(end));
            const ReadFile read = readFile(bytes, QStringLiteral(";"));
            EXPECT_EQ(admin::importEncodingName(read.found.encoding), QString::fromLatin1(order));
            EXPECT_EQ(read.rows, atLines(names));
            EXPECT_EQ(read.skipped, QString());
            const ReadFile chosen = readAs(bytes, other);
            EXPECT_EQ(chosen.rows, QStringList());
            // every line named as read in the other order, and no line after the last
            EXPECT_TRUE(chosen.skipped.startsWith(QStringLiteral("Wiersze pliku czytane w kodowaniu %1 mają znaki pisma, "
                                                                 "którego w pliku nie ma")
                                                      .arg(admin::importEncodingName(other))))
                << qPrintable(chosen.skipped);
            EXPECT_TRUE(chosen.skipped.contains(QStringLiteral("Numery wierszy: 1, 2, 3, "))) << qPrintable(chosen.skipped);
            EXPECT_FALSE(chosen.skipped.contains(QStringLiteral("11"))) << qPrintable(chosen.skipped);
        }
    }
}

// A stray CR byte in a line of UTF-16LE ended the line out of step and stored the line's tail as a
// contractor of its own (named "u"): the line is damaged whole, and is left out and named whole.
TEST_F(ImportTest, AStrayByteInALineOfUtf16LeavesOutThatLineWhole)
{
    QStringList names;
    for (int i = 1; i <= 40; ++i)
        names << (i == 38 ? QStringLiteral("Kowalski i Syn;u") : QStringLiteral("Firma %1;x").arg(i));
    QStringList expected = atLines(names);
    expected.removeAt(37);
    for (const auto &[order, converter] : {std::pair{admin::ImportEncoding::Utf16Le, QStringConverter::Utf16LE},
                                           std::pair{admin::ImportEncoding::Utf16Be, QStringConverter::Utf16BE}}) {
        for (const char *stray : {"\r", "\n"}) {
            for (const bool marked : {true, false}) {
                SCOPED_TRACE(qPrintable(admin::importEncodingName(order) + (stray[0] == '\r' ? QStringLiteral(" CR") : QStringLiteral(" LF"))
                                        + (marked ? QStringLiteral(" marked") : QString())));
                QByteArray bytes = encoded(QStringEncoder(converter), names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
                if (marked)
                    bytes.prepend(admin::text::byteOrderMark(order).toByteArray());
                // after "Kowalski", between the two bytes of the space
                bytes.insert(bytes.indexOf(encoded(QStringEncoder(converter), QStringLiteral(" i Syn"))) + 1, stray);
                const ReadFile read = readFile(bytes, QStringLiteral(";"));
                EXPECT_EQ(read.found.encoding, order);
                EXPECT_EQ(read.rows, expected);
                EXPECT_EQ(read.skipped, QStringLiteral("Wiersze pliku ze znakami spoza kodowania %1 zostały pominięte. "
                                                       "Numery wierszy: 38.")
                                            .arg(admin::importEncodingName(order)));
            }
        }
    }
}

// A UTF-8 line with letters no 8-bit text forms by chance was judged by how plausible its letters
// looked, and a Cyrillic letter pasted into a Latin name, a CJK or Hebrew word glued to a Latin
// one, "μ", "ə" or a Vietnamese diacritic written after its letter made it Windows-1250: alone in
// a file every row was stored garbled ("KĐľwalczyk", "KrakĂłw") under the success message, among
// Polish rows it was left out. A file that is UTF-8 is read as UTF-8, whatever its letters, alone
// and among Polish rows, without a word.
TEST_F(ImportTest, AFileThatIsUtf8IsReadAsUtf8HoweverRareItsLetters)
{
    const QStringList rows{
        QStringLiteral("Kоwalczyk Sp. z o.o."),      // a Cyrillic "о"
        QStringLiteral("Małgоrzata Nowak"),          // after a Polish letter
        QStringLiteral("Elżbіeta Wójcik"),           // a Ukrainian "і"
        QStringLiteral("KОWALCZYK SP. Z O.O."),      // a Cyrillic capital amid Latin capitals
        QStringLiteral("Оlsztyn Serwis"),            // starting a word
        QStringLiteral("Li李 Import"),
        QStringLiteral("東京Trading"),
        QStringLiteral("Shalomשלום Tours"),
        QStringLiteral("Filtry 5μm"),
        QStringLiteral("Məmmədov MMC"),
        QStringLiteral("Bakı Ticarət"),
        QStringLiteral("Şahin Ltd. Şti."),
        QStringLiteral("Nguyễn Văn Cường"),
        QStringLiteral("Nguyễn Văn Cường").normalized(QString::NormalizationForm_D),
        QStringLiteral("ТОВ Київ"),
        QStringLiteral("Kwiaciarnia 🌷 „Róża”"),
        QStringLiteral("Café™ – 20 °C"),
    };
    const QStringList polish{QStringLiteral("Hurtownia Łąka"), QStringLiteral("Zakład Stolarski Wójcik")};
    for (const QString &row : rows) {
        SCOPED_TRACE(qPrintable(row));
        for (const QStringList &file : {QStringList{row}, QStringList{polish.at(0), row, polish.at(1)}}) {
            const QStringList lines = [&file] {
                QStringList l;
                for (const QString &name : file)
                    l << name + QStringLiteral(";;;00-950;Warszawa");
                return l;
            }();
            const ReadFile read = readFile(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n", QStringLiteral(";"));
            EXPECT_EQ(read.found.encoding, admin::ImportEncoding::Utf8);
            EXPECT_FALSE(read.found.doubtful);
            EXPECT_EQ(read.rows, atLines(lines));
            EXPECT_EQ(read.skipped, QString());
        }
    }
    // Through the window: stored as written, with the success message.
    QString all;
    for (const QString &row : rows)
        all += row + QStringLiteral(";x\r\n");
    auto w = simulated(all.toUtf8(), &admin::dlgImport::rbSrednik);
    EXPECT_EQ(w->cmbEncoding->currentText(), QStringLiteral("UTF-8"));
    EXPECT_EQ(w->labKodowanie->text(), QString());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), rows);
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
}

// A sign of Windows-1250 standing against a word ("µl", "®Złota", "©", "»") made its line one of
// ISO-8859-2, which the page of the whole file followed: a one-row file was stored as "Laboratorium
// Bšk s.c.", "ul. Wšska 4", "Bistro ŽZłota Kaczka" in silence, and among Polish rows the row was
// left out. In ISO-8859-2 the caron "ˇ" made a line Windows-1250's. A sign by a word tells the other
// page only where that page's letter fits the word there ("ŽZłota", "ľl", "FirmaŠ" fit none).
TEST_F(ImportTest, ASignByAWordDoesNotTurnThePage)
{
    const struct {
        const char *page;
        QStringList lines;
    } files[] = {
        {"windows-1250", {QStringLiteral("Laboratorium Bąk s.c.;;;00-950;Warszawa;ul. Wąska 4;;;;;;;;;;Pipety µl i mikrosita")}},
        {"windows-1250", {QStringLiteral("Bistro ®Złota Kaczka;;;00-950;Warszawa")}},
        {"windows-1250", {QStringLiteral("Gąska i Syn;;;00-950;Warszawa"), QStringLiteral("Bistro ®Złota Kaczka;x"),
                          QStringLiteral("Firma©;x"), QStringLiteral("Mąka «Luksusowa»;x"), QStringLiteral("Zając ±5%;x")}},
        {"ISO-8859-2", {QStringLiteral("Gąska i Syn;;;00-950;Warszawa"), QStringLiteral("Kreska ˇ nad literą;x"),
                        QStringLiteral("Świętokrzyska ˇ;x")}},
        {"ISO-8859-2", {QStringLiteral("Dvořák ˇ s.r.o.;;;602 00;Brno"), QStringLiteral("Škoda Auto a.s.;;;040 01;Košice")}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(qPrintable(f.lines.join(u'|')));
        const QByteArray bytes = encoded(QStringEncoder(f.page), f.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const ReadFile read = readFile(bytes, QStringLiteral(";"));
        EXPECT_FALSE(read.found.doubtful);
        EXPECT_EQ(read.found.encoding, pageOf(f.page));
        EXPECT_EQ(read.rows, atLines(f.lines));
        EXPECT_EQ(read.skipped, QString());
    }
}

// A sign of Windows-1250 glued to a word whose ISO-8859-2 letter fits the word there ("¦przechwalał"
// or "Śprzechwalał", "Erzsébet±" or "Erzsébetą") turned a file of Windows-1250 into ISO-8859-2 and
// was stored so without a word, among Polish rows as well, which were stored garbled with it. Such
// a letter may as well be a sign: alone it leaves the page to the user, against the votes of the
// file's other words it yields, and it tells ISO-8859-2 in two words or more. A reading no word has
// ("Śnienabieranš": "Ś" of Polish with "š", which Polish does not write) is no reading at all.
TEST_F(ImportTest, ALetterByAWordThatMayBeASignAloneLeavesThePageToTheUser)
{
    const struct {
        const char *page;
        QStringList lines;
        QString asked;  // the words the question names; empty where the file tells its page
    } files[] = {
        {"windows-1250", {QStringLiteral("Firma ¦przechwalał;x")}, QStringLiteral("„¦przechwalał” lub „Śprzechwalał”")},
        {"windows-1250", {QStringLiteral("Szabó Erzsébet±;x")}, QStringLiteral("„Erzsébet±” lub „Erzsébetą”")},
        {"windows-1250", {QStringLiteral("Firma Vargová»;x")}, QStringLiteral("„Vargová»” lub „Vargováť”")},
        {"windows-1250", {QStringLiteral("Firma ¦nienabieraną;x")}, {}},
        {"windows-1250", {QStringLiteral("Usługi Wąsik i Mąka;;;00-950;Warszawa"), QStringLiteral("Firma ¦przechwalał;x"),
                          QStringLiteral("Hurtownia Nowak;x")}, {}},
        {"ISO-8859-2", {QStringLiteral("Świat Zabawek;x")}, QStringLiteral("„¦wiat” lub „Świat”")},
        {"ISO-8859-2", {QStringLiteral("Świat Zabawek;x"), QStringLiteral("Fundacja z Ideą;x")}, {}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(qPrintable(f.lines.join(u'|')));
        const QByteArray bytes = encoded(QStringEncoder(f.page), f.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        if (f.asked.isEmpty()) {
            const ReadFile read = readFile(bytes, QStringLiteral(";"));
            EXPECT_FALSE(read.found.doubtful);
            EXPECT_EQ(read.found.encoding, pageOf(f.page));
            EXPECT_EQ(read.rows, atLines(f.lines));
            EXPECT_EQ(read.skipped, QString());
            continue;
        }
        auto w = askedAbout(bytes, f.asked, &admin::dlgImport::rbSrednik);
        chooseEncoding(*w, admin::importEncodingName(pageOf(f.page)));
        QStringList rows;
        for (const admin::ImportRow &row : rowsOf(*w))
            rows << row.cells.at(0) + u'@' + QString::number(row.line);
        EXPECT_EQ(rows, atLines(f.lines));
        EXPECT_TRUE(w->cmdImport->isEnabled());
        dialogs.clear();
    }
}

// The page of a large file was judged from its first thousand 8-bit lines and one in sixteen after
// them: a file of 5,000 rows whose only line telling ISO-8859-2 stood at row 3,000 was read in
// Windows-1250 as nothing told, that row garbled ("G±ska"). Every line is weighed, and a line of
// the other page there is named.
TEST_F(ImportTest, EveryLineOfALargeFileTellsItsPage)
{
    const struct {
        QString row;     // every row but the 3,000th, in ISO-8859-2
        QString telling;  // the 3,000th
        const char *page;  // of the 3,000th
        QString stored;    // the 3,000th as read in the file's page, ISO-8859-2
        QString skipped;
    } files[] = {
        {QStringLiteral("Firma Łukasz;;;00-950;Kraków"), QStringLiteral("Gąska i Syn;x"), "ISO-8859-2",
         QStringLiteral("Gąska i Syn"), {}},
        {QStringLiteral("Usługi Wąsik;;;00-950;Kraków"), QStringLiteral("Bistro ®Złota Kaczka;x"), "windows-1250",
         QStringLiteral("Bistro ŽZłota Kaczka"),
         QStringLiteral("Wiersze pliku wyglądają na zapisane w kodowaniu Windows-1250, a odczytano je w kodowaniu "
                        "ISO-8859-2: ich litery mogą być zniekształcone. Numery wierszy: 3000.")},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(qPrintable(f.telling));
        QByteArray bytes;
        const QByteArray row = encoded(QStringEncoder("ISO-8859-2"), f.row + QStringLiteral("\r\n"));
        for (int i = 1; i <= 5000; ++i)
            bytes += i == 3000 ? encoded(QStringEncoder(f.page), f.telling + QStringLiteral("\r\n")) : row;
        const ReadFile read = readFile(bytes, QStringLiteral(";"));
        EXPECT_EQ(read.found.encoding, admin::ImportEncoding::Iso88592);
        EXPECT_FALSE(read.found.doubtful);
        EXPECT_EQ(read.rows.value(2999), f.stored + QStringLiteral("@3000"));
        EXPECT_EQ(read.rows.size(), 5000);
        EXPECT_EQ(read.skipped, f.skipped);
    }
}

// A UTF-16BE file with a zero byte before its mark was read as UTF-16LE and stored garbled
// ("︀ǿ=ubomír") without a word: the byte is passed over, the file read in UTF-16BE and the user
// told.
TEST_F(ImportTest, AZeroByteBeforeAUtf16MarkIsPassedOver)
{
    const QStringList names{QStringLiteral("Ľubomír Šťastný;x"), QStringLiteral("Zając i Syn;y")};
    for (const auto &[order, converter] : {std::pair{admin::ImportEncoding::Utf16Be, QStringConverter::Utf16BE},
                                           std::pair{admin::ImportEncoding::Utf16Le, QStringConverter::Utf16LE}}) {
        SCOPED_TRACE(qPrintable(admin::importEncodingName(order)));
        const QByteArray bytes = QByteArray(1, '\0') + admin::text::byteOrderMark(order).toByteArray()
                                 + encoded(QStringEncoder(converter), names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const ReadFile read = readFile(bytes, QStringLiteral(";"));
        EXPECT_EQ(read.found.encoding, order);
        EXPECT_EQ(read.rows, atLines(names));
        EXPECT_EQ(read.skipped, QStringLiteral("Plik zaczyna się bajtem zerowym przed znacznikiem kodowania %1: bajt pominięto.")
                                    .arg(admin::importEncodingName(order)));
    }
}

}  // namespace
}  // namespace kv::test::import
