/*
 * Puts raw bytes into a temporary folder, runs the INI functions on them and compares either the
 * decoded values or the exact bytes left on disk. The fixture supplies a folder and a path, and
 * two helpers move bytes past the code under test, so that encoding, byte-order mark and line ends
 * are checked too. The first tests cover reading, the later ones writing, removing and adding
 * sections. Some go through functions that take a path, others work on an IniDocument in memory or
 * on a byte array alone.
 */
#include "platform/ini/ini_file.h"

#include "../../support/test_dirs.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace ini = kv::ini;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. Tests that need the difference ask QFile::exists.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so a call replaces whatever an earlier step left at the path.
// The function has to return void for ASSERT_TRUE to compile, and a failed assertion leaves this
// helper but not the test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class IniTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls dir.file(). GoogleTest builds a new
    // fixture object for every test, so no test sees files from another.
    kv::test::TempDir dir;
    QString path = dir.file(QStringLiteral("Errormsg.txt"));
};

// ---- reading ----

const char kMessages[] =
    "; Opisy błędów\n"
    "[DAO]\n"
    "3021=Brak bieżącego rekordu.   \n"
    "  3022 =   \"  Wartość powtórzona  \"  \n"
    "Puste=\n"
    "Apostrof='x'\n"
    "Jeden=\"\n"
    "Wewnatrz=a \"b\" c\n"
    "bez znaku rownosci\n"
    "; 3023=komentarz\n"
    "\n"
    "[ Program ]\n"
    "-2147217900=Błąd składni\n"
    "[dao]\n"
    "3021=druga sekcja o tej nazwie\n"
    "Inny=druga sekcja\n";

// One lookup in kMessages. The strings are UTF-8 and the test decodes them before the call.
struct ReadCase {
    const char *section;
    const char *key;
    const char *expected;  // nullptr: the default comes back
};

// Joins the fixture to the parameter, which gives every case its own folder and a freshly written
// file.
class IniReadTest : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsAsThePrivateProfileCall)
{
    writeBytes(path, kMessages);
    const ReadCase c = GetParam();
    // The default is a text that occurs nowhere in kMessages, so a value that was found, even an
    // empty one, cannot be mistaken for the fallback.
    const QString got = ini::readString(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                        QStringLiteral("<domyślna>"));
    EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<domyślna>"));
}

// Names match in any case and without outer blanks, so " program " finds "[ Program ]". Of two
// sections with the same name the first one answers: 3021 comes from [DAO], and Inny, which stands
// under the later [dao], gives the default. One pair of quotes around a value is taken off, single
// or double, while a lone quote or quotes inside the text stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(ReadCase{"DAO", "3021", "Brak bieżącego rekordu."},
                      ReadCase{"dao", "3022", "  Wartość powtórzona  "},  // quotes off, inner blanks kept
                      ReadCase{"DAO", "puste", ""},                      // present and empty: no default
                      ReadCase{"DAO", "Apostrof", "x"},
                      ReadCase{"DAO", "Jeden", "\""},
                      ReadCase{"DAO", "Wewnatrz", "a \"b\" c"},
                      ReadCase{"DAO", "3023", nullptr},                  // commented out
                      ReadCase{"DAO", "bez znaku rownosci", nullptr},
                      ReadCase{"DAO", "Inny", nullptr},                  // only in the later [dao]
                      ReadCase{" program ", "-2147217900", "Błąd składni"},
                      ReadCase{"Brak", "3021", nullptr},
                      ReadCase{"DAO", "9999", nullptr}));

TEST_F(IniTest, ListsSectionsAndKeysOnce)
{
    writeBytes(path, kMessages);
    // The later [dao] counts as a repeat of [DAO], and the spelling met first is the one listed.
    EXPECT_EQ(ini::readSections(path), (QStringList{QStringLiteral("DAO"), QStringLiteral("Program")}));
    // Puste is listed although its value is empty. The comment line and the line without an equals
    // sign are no keys, and Inny is absent because the keys come from the first matching section.
    EXPECT_EQ(ini::readKeys(path, QStringLiteral("dao")),
              (QStringList{QStringLiteral("3021"), QStringLiteral("3022"), QStringLiteral("Puste"),
                           QStringLiteral("Apostrof"), QStringLiteral("Jeden"), QStringLiteral("Wewnatrz")}));
    EXPECT_TRUE(ini::readKeys(path, QStringLiteral("Brak")).isEmpty());
}

TEST_F(IniTest, MissingFileGivesDefaults)
{
    EXPECT_EQ(ini::readString(path, QStringLiteral("DAO"), QStringLiteral("3021"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Without a default argument the fallback is an empty string.
    EXPECT_TRUE(ini::readString(path, QStringLiteral("DAO"), QStringLiteral("3021")).isEmpty());
    EXPECT_TRUE(ini::readSections(path).isEmpty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniTest, OldFilesAreReadAsWindows1250)
{
    // "zażółć gęślą jaźń" and "ZAŻÓŁĆ GĘŚLĄ JAŹŃ" in Windows-1250, as the program wrote them.
    writeBytes(path, "[Korespondencja]\r\n"
                     "Temat=za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\r\n"
                     "\x8cr\xf3""d\xb3o=ZA\xaf\xd3\xa3\xc6 G\xca\x8cL\xa5 JA\x8f\xd1\r\n");
    // Nothing in the file names its encoding. The bytes are not valid UTF-8, for instance \xbf
    // after "za" is a continuation byte with no lead byte, so they have to be taken as
    // Windows-1250.
    EXPECT_EQ(ini::readString(path, QStringLiteral("Korespondencja"), QStringLiteral("Temat")),
              QStringLiteral("zażółć gęślą jaźń"));
    // The file has the key with a capital, \x8c, and the lookup uses the small letter. Matching
    // therefore has to ignore case for Polish letters too, on the decoded text and not on bytes.
    EXPECT_EQ(ini::readString(path, QStringLiteral("korespondencja"), QStringLiteral("śródło")),
              QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));

    // A write keeps the code page and the Windows line ends.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("Korespondencja"), QStringLiteral("Tresc"),
                                 QStringLiteral("źdźbło")));
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: "\x9fd" would be read as one oversized character instead of \x9f and "d".
    EXPECT_EQ(readBytes(path), QByteArray("[Korespondencja]\r\n"
                                          "Temat=za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1\r\n"
                                          "\x8cr\xf3""d\xb3o=ZA\xaf\xd3\xa3\xc6 G\xca\x8cL\xa5 JA\x8f\xd1\r\n"
                                          "Tresc=\x9f""d\x9f""b\xb3o\r\n"));

    // A character the code page cannot hold turns the file into UTF-8 rather than being lost.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("Korespondencja"), QStringLiteral("Waluta"),
                                 QStringLiteral("100 €, 5 ₴")));
    // Windows-1250 has a code for the euro sign but none for the hryvnia sign, so it is the second
    // amount that forces the change of encoding.
    EXPECT_EQ(ini::readString(path, QStringLiteral("Korespondencja"), QStringLiteral("Waluta")),
              QStringLiteral("100 €, 5 ₴"));
    // The older value must survive the change, which means the existing lines are encoded anew and
    // not merely followed by UTF-8 bytes.
    EXPECT_EQ(ini::readString(path, QStringLiteral("Korespondencja"), QStringLiteral("Temat")),
              QStringLiteral("zażółć gęślą jaźń"));
}

// Files written by other tools: UTF-16 with its byte-order mark, and any kind of line end. Each
// reads in full, and a write keeps its encoding and line ends.
TEST_F(IniTest, OtherEncodingsAndLineEndsReadAndWriteBackAlike)
{
    // The two texts differ by the last line alone, the one the test adds. Both use plain LF, and
    // the table below derives its bytes from them, so a change to one text has to be repeated in
    // the other.
    const QString text = QStringLiteral("[Szablon]\nTemat=Żółta faktura\nPodpis=Zespół\n");
    const QString written = QStringLiteral("[Szablon]\nTemat=Żółta faktura\nPodpis=Zespół\nStopka=Łódź\n");
    // QStringEncoder writes no byte-order mark by default, so the mark is put in front by hand and
    // has to suit the byte order passed in e.
    const auto utf16 = [](const QString &t, QStringConverter::Encoding e, const char *bom) -> QByteArray {
        return QByteArray(bom) + QByteArray(QStringEncoder(e).encode(t));
    };
    // Takes its text by value, so replace() changes a copy and the shared text stays as it is. The
    // result is UTF-8, which is why the UTF-16 case with CR LF decodes it again before encoding.
    const auto lineEnds = [](QString t, const char *end) -> QByteArray { return t.replace(QLatin1Char('\n'), QString::fromLatin1(end)).toUtf8(); };
    // The file's bytes before the write and the exact bytes expected after it.
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"UTF-16 LE", utf16(text, QStringConverter::Utf16LE, "\xFF\xFE"), utf16(written, QStringConverter::Utf16LE, "\xFF\xFE")},
        {"UTF-16 BE", utf16(text, QStringConverter::Utf16BE, "\xFE\xFF"), utf16(written, QStringConverter::Utf16BE, "\xFE\xFF")},
        {"UTF-16 LE, CR LF", utf16(QString::fromUtf8(lineEnds(text, "\r\n")), QStringConverter::Utf16LE, "\xFF\xFE"),
         utf16(QString::fromUtf8(lineEnds(written, "\r\n")), QStringConverter::Utf16LE, "\xFF\xFE")},
        {"CR only", lineEnds(text, "\r"), lineEnds(written, "\r")},
        {"LF", text.toUtf8(), written.toUtf8()},
        {"BOM, CR LF", QByteArray("\xEF\xBB\xBF").append(lineEnds(text, "\r\n")),
         QByteArray("\xEF\xBB\xBF").append(lineEnds(written, "\r\n"))},
    };
    // The rounds share one path, and writeBytes replaces the previous content. SCOPED_TRACE puts
    // the case name into a failure message, which would otherwise not tell the rounds apart.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.before);
        // Both reads come before the write, so they test the bytes made here and not ones the code
        // under test has already rewritten.
        EXPECT_EQ(ini::readKeys(path, QStringLiteral("Szablon")), (QStringList{QStringLiteral("Temat"), QStringLiteral("Podpis")}));
        EXPECT_EQ(ini::readString(path, QStringLiteral("Szablon"), QStringLiteral("Temat")), QStringLiteral("Żółta faktura"));
        ASSERT_TRUE(ini::writeString(path, QStringLiteral("Szablon"), QStringLiteral("Stopka"), QStringLiteral("Łódź")));
        // Comparing the whole file catches a lost or doubled mark and a line end of the wrong
        // kind, which a read of the value would not show.
        EXPECT_EQ(readBytes(path), c.after);
    }

    // Line ends of several kinds in one file each end a line.
    writeBytes(path, "[A]\r\nx=1\ry=2\nz=3");
    // CR LF after the header, a lone CR after x=1 and a lone LF after y=2 each close a line. The
    // last line has no break at all and still counts, so z is found as well.
    EXPECT_EQ(ini::readKeys(path, QStringLiteral("A")), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    EXPECT_EQ(ini::readString(path, QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("3"));
}

TEST_F(IniTest, Utf8FileWithByteOrderMarkKeepsIt)
{
    writeBytes(path, "\xEF\xBB\xBF[Faktury]\nTemat=Żółta faktura\n");
    // The mark stands directly before "[Faktury]". If it were kept as part of the first line, the
    // section would not be recognised and the lookup would return an empty string.
    EXPECT_EQ(ini::readString(path, QStringLiteral("Faktury"), QStringLiteral("Temat")),
              QStringLiteral("Żółta faktura"));
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("Faktury"), QStringLiteral("Temat"),
                                 QStringLiteral("Łąka")));
    // The mark appears once, in front, and the changed value is written as UTF-8: \xC5\x81 and
    // \xC4\x85 are the two Polish letters of the new text.
    EXPECT_EQ(readBytes(path), QByteArray("\xEF\xBB\xBF[Faktury]\nTemat=\xC5\x81\xC4\x85ka\n"));
}

// ---- writing ----

TEST_F(IniTest, WriteCreatesFolderFileSectionAndKey)
{
    const QString log = dir.file(QStringLiteral("stan/korvelin/Error.log"));
    ASSERT_TRUE(ini::writeString(log, QStringLiteral("Sekcja"), QStringLiteral("Źródło"),
                                 QStringLiteral("DAO.Database")));
    // A file made from nothing is UTF-8 with LF line ends, without a byte-order mark and without a
    // blank line before its first section.
    EXPECT_EQ(readBytes(log), QByteArray("[Sekcja]\n\xC5\xB9r\xC3\xB3""d\xC5\x82o=DAO.Database\n"));
    // Section and key are asked for in capitals, including Polish ones, and still match what was
    // written.
    EXPECT_EQ(ini::readString(log, QStringLiteral("SEKCJA"), QStringLiteral("ŹRÓDŁO")),
              QStringLiteral("DAO.Database"));
}

TEST_F(IniTest, WriteKeepsCommentsOtherSectionsAndLineEnds)
{
    writeBytes(path, "; naglowek\r\n"
                     "[Margines strony]\r\n"
                     "Lewy = 10\r\n"
                     "; prawy margines\r\n"
                     "Prawy=5\r\n"
                     "; koniec marginesow\r\n"
                     "\r\n"
                     "[Czcionka]\r\n"
                     "Rozmiar=11\r\n");
    // Both names are given in another case than in the file. The existing line is changed in place
    // and keeps its own spelling, Lewy, but the blanks around its equals sign go: "Lewy = 10"
    // becomes "Lewy=12".
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("margines STRONY"), QStringLiteral("LEWY"),
                                 QStringLiteral("12")));
    // A new key goes directly after the last key of its section, here Prawy, so the closing
    // comment and the blank line stay below it and still separate the section from the next.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("Margines strony"), QStringLiteral("Gorny"),
                                 QStringLiteral("\"7\"")));
    // An unknown section goes to the end of the file, set off by one blank line.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("Rotacja"), QStringLiteral("Rotacja"),
                                 QStringLiteral("90")));
    EXPECT_EQ(readBytes(path), QByteArray("; naglowek\r\n"
                                          "[Margines strony]\r\n"
                                          "Lewy=12\r\n"
                                          "; prawy margines\r\n"
                                          "Prawy=5\r\n"
                                          "Gorny=\"7\"\r\n"
                                          "; koniec marginesow\r\n"
                                          "\r\n"
                                          "[Czcionka]\r\n"
                                          "Rozmiar=11\r\n"
                                          "\r\n"
                                          "[Rotacja]\r\n"
                                          "Rotacja=90\r\n"));
    // The quotes were written to the file as given and come off on reading, so the value read back
    // is not identical to the value passed in.
    EXPECT_EQ(ini::readString(path, QStringLiteral("Margines strony"), QStringLiteral("Gorny")),
              QStringLiteral("7"));
}

TEST_F(IniTest, NullValueRemovesKeyAndNullKeyRemovesSection)
{
    writeBytes(path, "[A]\nx=1\ny=2\n[B]\n; uwaga do B\nz=3\n[C]\nw=4\n");
    // QString() is null, and a null value means "remove this key". The other key of the section
    // stays.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("a"), QStringLiteral("X"), QString()));
    // With a null key the whole section goes, including the comment inside it, and the value
    // argument plays no part.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("b"), QString(), QStringLiteral("ignored")));
    EXPECT_EQ(readBytes(path), QByteArray("[A]\ny=2\n[C]\nw=4\n"));

    // Sections after a removed one are still found, and a removed name can come back.
    ini::IniDocument doc = ini::IniDocument::fromText(QStringLiteral("[A]\nx=1\n[B]\nz=3\n[b]\nq=5\n[C]\nw=4\n"));
    // Both [B] and the later [b] go in one call, because removal matches in any case and does not
    // stop at the first hit. Removing just the first would bring the second into view under the
    // same name.
    EXPECT_TRUE(doc.removeSection(QStringLiteral("B")));
    EXPECT_EQ(doc.sections(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(doc.value(QStringLiteral("c"), QStringLiteral("w")), QStringLiteral("4"));
    // The name is free again, so the section starts anew at the end of the text, after a blank
    // line, and holds nothing of its former content.
    doc.setValue(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("6"));
    EXPECT_EQ(doc.toText(), QStringLiteral("[A]\nx=1\n[C]\nw=4\n\n[B]\nz=6\n"));

    // An empty, non-null value is a value.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("A"), QStringLiteral("y"), QLatin1String("")));
    // QString compares null and empty as equal, so this check cannot tell them apart. What it
    // proves is that the default "d" did not come back, so the key is still there.
    EXPECT_EQ(ini::readString(path, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("d")), QString());

    // Removing what is not there leaves no file behind.
    const QString none = dir.file(QStringLiteral("none.ini"));
    // Having nothing to remove counts as success, for a key and for a section alike.
    EXPECT_TRUE(ini::writeString(none, QStringLiteral("A"), QStringLiteral("x"), QString()));
    EXPECT_TRUE(ini::writeString(none, QStringLiteral("A"), QString(), QString()));
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(IniTest, ValueWithLineBreaksStaysOnOneLine)
{
    // CR LF turns into one blank, not two, and the lone LF into one as well. Written unchanged,
    // the text after the first break would become separate lines and be lost to the reader.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("S"), QStringLiteral("Opis"),
                                 QStringLiteral("Błąd\r\nw drugiej linii\nkoniec")));
    // The second write makes the file go through reading and writing once more, with the joined
    // value already in it.
    ASSERT_TRUE(ini::writeString(path, QStringLiteral("S"), QStringLiteral("Numer"), QStringLiteral("5")));
    EXPECT_EQ(ini::readString(path, QStringLiteral("S"), QStringLiteral("Opis")),
              QStringLiteral("Błąd w drugiej linii koniec"));
    EXPECT_EQ(ini::readKeys(path, QStringLiteral("S")),
              (QStringList{QStringLiteral("Opis"), QStringLiteral("Numer")}));
}

TEST_F(IniTest, AppendedReportsNeverOverwriteAnotherSection)
{
    const QString log = dir.file(QStringLiteral("Error.log"));
    // Builds one report with the same five keys in the same order, so two reports under one name
    // collide on every key. The object is repeated inside Opis.
    const auto report = [](const char *number, const char *object) {
        return QList<ini::IniDocument::Entry>{
            {QStringLiteral("Program"), QStringLiteral("Korvelin ver. 2.26.0")},
            {QStringLiteral("Źródło"), QStringLiteral("DAO.Recordset")},
            {QStringLiteral("Numer"), QString::fromUtf8(number)},
            {QStringLiteral("Obiekt"), QString::fromUtf8(object)},
            {QStringLiteral("Opis"), QStringLiteral("Brak bieżącego rekordu. [") + QString::fromUtf8(object)
                                         + QLatin1Char(']')}};
    };
    ASSERT_TRUE(ini::writeSection(log, QStringLiteral("14.12.2024 13:49"), report("3021", "BaseConnect")));
    ASSERT_TRUE(ini::writeSection(log, QStringLiteral("14.12.2024 13:50"), report("3022", "RegPakietKeyOpen")));
    // A second report in the same minute replaces the values of that minute's section.
    ASSERT_TRUE(ini::writeSection(log, QStringLiteral("14.12.2024 13:50"), report("94", "BaseCheck")));

    const std::optional<ini::IniDocument> doc = ini::IniDocument::load(log);
    // The checks below dereference the optional, so the test has to end here if the file could not
    // be loaded.
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->sections(), (QStringList{QStringLiteral("14.12.2024 13:49"), QStringLiteral("14.12.2024 13:50")}));
    // Five keys and not ten: the second report with this name overwrote the values in place and
    // added no lines, so Numer goes from 3022 to 94.
    EXPECT_EQ(doc->keys(QStringLiteral("14.12.2024 13:50")),
              (QStringList{QStringLiteral("Program"), QStringLiteral("Źródło"), QStringLiteral("Numer"),
                           QStringLiteral("Obiekt"), QStringLiteral("Opis")}));
    // The earlier section keeps its own object, which shows that the later reports touched nothing
    // outside their section.
    EXPECT_EQ(doc->value(QStringLiteral("14.12.2024 13:49"), QStringLiteral("Obiekt")), QStringLiteral("BaseConnect"));
    EXPECT_EQ(doc->value(QStringLiteral("14.12.2024 13:50"), QStringLiteral("Obiekt")), QStringLiteral("BaseCheck"));
    EXPECT_EQ(doc->value(QStringLiteral("14.12.2024 13:50"), QStringLiteral("Numer")), QStringLiteral("94"));
}

// A new section is appended: the lines before it stay byte for byte, in the file's own
// encoding and line ends, and a name already there (in any case) gets the next number.
TEST_F(IniTest, AppendedSectionTakesAFreeNameAndLeavesTheFileAsItWas)
{
    // The second value contains a line break, so the added lines also have to show it replaced by
    // a blank.
    const QList<ini::IniDocument::Entry> entries{{QStringLiteral("Numer"), QStringLiteral("3021")},
                                                  {QStringLiteral("Opis"), QStringLiteral("Błąd\nw dwóch liniach")}};
    // The field added holds just the bytes to append after before, including any line breaks
    // needed to separate the new section.
    struct Case {
        const char *name;
        QByteArray before;
        const char *section;
        QByteArray added;
    };
    // The separator depends on how the file ends. "y=2" has no final break, so one LF closes that
    // line and a second makes the blank line. A file ending in CR LF needs one more, while an
    // empty file or one already ending in a blank line needs none. In the second case "[s]" takes
    // the name S in another case and "[S (2)]" is there too, which leaves "S (3)".
    const Case cases[] = {
        {"no file", QByteArray(), "S", "[S]\nNumer=3021\nOpis=B\xC5\x82\xC4\x85""d w dw\xC3\xB3""ch liniach\n"},
        {"name taken twice, no final break", "[s]\nx=1\n[S (2)]\ny=2", "S",
         "\n\n[S (3)]\nNumer=3021\nOpis=B\xC5\x82\xC4\x85""d w dw\xC3\xB3""ch liniach\n"},
        {"Windows-1250, CR LF", "[Inna]\r\nTemat=\xbf\xf3\xb3ty\r\n", "S",
         "\r\n[S]\r\nNumer=3021\r\nOpis=B\xb3\xb9""d w dw\xf3""ch liniach\r\n"},
        {"ends with a blank line", "[A]\rx=1\r\r", "B", "[B]\rNumer=3021\rOpis=B\xC5\x82\xC4\x85""d w dw\xC3\xB3""ch liniach\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Works on bytes in memory and writes nothing, so the test joins the old content and the
        // addition itself.
        const ini::SectionAddition addition = ini::sectionAddition(c.before, QString::fromUtf8(c.section), entries);
        EXPECT_FALSE(addition.whole);
        EXPECT_EQ(addition.bytes, c.added);
        // Decoding the joined bytes shows that the addition suits the encoding of the old part.
        // The lookup uses addition.name, as the section may have been given another name than the
        // one asked for.
        const ini::IniDocument after = ini::IniDocument::fromText(ini::decodeText(c.before + addition.bytes));
        EXPECT_EQ(after.value(addition.name, QStringLiteral("Opis")), QStringLiteral("Błąd w dwóch liniach"));
    }

    // UTF-16 gets UTF-16 lines after its mark; a code page that cannot hold the text gives way to
    // UTF-8 for the whole file.
    const auto utf16 = [](const QString &text) { return QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text)); };
    const ini::SectionAddition toUtf16 =
        ini::sectionAddition(QByteArray("\xFF\xFE") + utf16(QStringLiteral("[A]\nx=1\n")), QStringLiteral("a"), entries);
    EXPECT_FALSE(toUtf16.whole);
    // No second byte-order mark appears in the addition, since it would end up in the middle of
    // the file. The number is added to the name as requested, so "a" beside "[A]" becomes "a (2)"
    // and keeps its small letter.
    EXPECT_EQ(toUtf16.bytes, utf16(QStringLiteral("\n[a (2)]\nNumer=3021\nOpis=Błąd w dwóch liniach\n")));
    const ini::SectionAddition anew = ini::sectionAddition("[Inna]\nTemat=\xbf\xf3\xb3ty\n", QStringLiteral("S"),
                                                           {{QStringLiteral("Kwota"), QStringLiteral("5 ₴")}});
    // With whole set, bytes holds the complete file, the old lines included and encoded anew. It
    // has to replace the old content: appending it would repeat the old lines in a second
    // encoding.
    EXPECT_TRUE(anew.whole);
    EXPECT_EQ(anew.bytes, QStringLiteral("[Inna]\nTemat=żółty\n\n[S]\nKwota=5 ₴\n").toUtf8());
}

}  // namespace
