/*
 * Feeds RTF source to the reader and Qt documents to the writer, and compares the text, formats,
 * lists and tables that come out with known answers. Reader cases mostly start from hand-written
 * RTF and end in plain text or in the properties of single blocks. Writer cases look for exact
 * pieces of source. The two meet in the round trips: write a document, read that into a fresh one,
 * write again and demand the same bytes, which also catches losses that no single check names.
 * Lengths are given in twips and converted with unitsFromTwips and twipsFromUnits, because Qt
 * formats hold their own units.
 */
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/richtext/text_units.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace kv::richtext;

namespace {

// Reads RTF and returns its raw text with one "\n" per paragraph end, so the expected strings
// below can tell paragraph ends from U+2028 line breaks. Calls outside plain ASCII and Latin-1
// rely on the reader, as the bytes go in unchanged.
QString plainOf(const QByteArray &rtf)
{
    // Each call reads into a fresh document, so nothing is left over from an earlier case.
    QTextDocument document;
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value and does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(readRtf(rtf, document)) << rtf.constData();
    // the raw text keeps line breaks, tabs and no-break spaces as they are
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The formats of the first run of text in a block.
QTextCharFormat firstRun(const QTextBlock &block) { return block.begin().fragment().charFormat(); }

// ---- the document of the acceptance check: written, read back, written again ----

QTextDocument *sampleDocument(QTextDocument &document)
{
    // One cursor builds the whole document from top to bottom, so the order of the steps is the
    // order of the paragraphs. The caller keeps ownership; the returned pointer is only the
    // address of its argument.
    QTextCursor cursor(&document);
    QTextBlockFormat heading;
    heading.setAlignment(Qt::AlignHCenter);
    heading.setLeftMargin(unitsFromTwips(720));
    // A hanging indent: with a left margin of 720 twips and an indent of -360, the first line
    // starts at 360 and the others at 720.
    heading.setTextIndent(unitsFromTwips(-360));
    heading.setTabPositions({QTextOption::Tab(unitsFromTwips(1440), QTextOption::LeftTab)});
    cursor.setBlockFormat(heading);
    QTextCharFormat look;
    look.setFontFamilies({QStringLiteral("Liberation Serif")});
    look.setFontPointSize(14);
    look.setFontWeight(QFont::Bold);
    look.setFontItalic(true);
    look.setFontUnderline(true);
    look.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("Zażółć gęślą jaźń"), look);

    // Fresh formats are passed because insertBlock() without arguments would carry the heading's
    // centring, margins and tab stop into the list item.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QStringLiteral("punkt"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // A QTextListFormat starts with an indent of 1; 0 leaves the left margin of the block as the
    // only source of the item's position.
    bullets.setIndent(0);
    cursor.createList(bullets);
    // Must come after createList: the block format now holds the link to the list. Setting a newly
    // made format instead of this changed copy would take the paragraph out of the list.
    QTextBlockFormat item = cursor.blockFormat();
    item.setLeftMargin(unitsFromTwips(200));
    // This property is a plain number of twips, unlike the left margin above it, which is in Qt's
    // units.
    item.setProperty(kBulletIndentProperty, 200);
    cursor.setBlockFormat(item);

    // A fresh block format also ends the list; a copied one would make this paragraph a second
    // item.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QStringLiteral("tabela:"));
    QTextTable *table = cursor.insertTable(2, 2);
    const QStringList cells = {QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2"), QStringLiteral("b2")};
    // Fills row by row: i = 2 gives row 1, column 0, which takes "a2".
    for (int i = 0; i < 4; ++i)
        table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells.at(i));
    return &document;
}

// The formats are checked one by one on the read-back document, then the second writing is
// compared as a whole.
TEST(RtfRoundTripTest, PolishTextWithItsFormatsListAndTableReadsBackAndWritesTheSame)
{
    QTextDocument original;
    sampleDocument(original);
    const QByteArray rtf = writeRtf(original);
    // Pins the start of the source: code page 1250, font 0 as the default, and the heading's font
    // as font 0 with character set 238.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Liberation Serif;}"))
        << rtf.constData();

    QTextDocument back;
    ASSERT_TRUE(readRtf(rtf, back));
    EXPECT_EQ(back.toPlainText(), original.toPlainText());

    const QTextBlock heading = back.begin();
    EXPECT_EQ(heading.text(), QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(twipsFromUnits(heading.blockFormat().leftMargin()), 720);
    EXPECT_EQ(twipsFromUnits(heading.blockFormat().textIndent()), -360);
    // ASSERT, because first() on an empty list of tab stops is not allowed.
    ASSERT_EQ(heading.blockFormat().tabPositions().size(), 1);
    EXPECT_EQ(twipsFromUnits(heading.blockFormat().tabPositions().first().position), 1440);
    const QTextCharFormat look = firstRun(heading);
    EXPECT_EQ(look.fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Serif")});
    EXPECT_EQ(look.fontPointSize(), 14);
    EXPECT_EQ(look.fontWeight(), QFont::Bold);
    EXPECT_TRUE(look.fontItalic());
    EXPECT_TRUE(look.fontUnderline());
    EXPECT_EQ(look.foreground().color(), QColor(255, 0, 0));

    const QTextBlock item = heading.next();
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(twipsFromUnits(item.blockFormat().leftMargin()), 200);
    EXPECT_EQ(item.blockFormat().intProperty(kBulletIndentProperty), 200);

    // A table is a child frame, not a block, so it is found by walking the root frame.
    // currentFrame() is null at plain paragraphs, and qobject_cast passes null on, so the loop
    // goes on until the first table.
    QTextTable *table = nullptr;
    for (auto it = back.rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("b2"));

    // The bytes must settle after one writing. A property that the reader drops or rounds
    // differently shows up here even when no check above looks at it.
    EXPECT_EQ(writeRtf(back), rtf);
}

// Paragraph ends are easy to gain or lose at the edges of a document. "\n\na\n" has four blocks,
// two empty ones before "a" and one after it, and an empty document still has one block; the block
// count catches a change in either.
TEST(RtfRoundTripTest, EmptyDocumentAndEmptyParagraphsKeepTheirShape)
{
    for (const QString &text : {QString(), QStringLiteral("\n\na\n")}) {
        QTextDocument original;
        original.setPlainText(text);
        const QByteArray rtf = writeRtf(original);
        QTextDocument back;
        ASSERT_TRUE(readRtf(rtf, back));
        EXPECT_EQ(back.toPlainText(), text);
        EXPECT_EQ(back.blockCount(), original.blockCount());
        EXPECT_EQ(writeRtf(back), rtf);
    }
}

// ---- characters ----

TEST(RtfReaderTest, CharactersDecodeByCodePageUnicodeAndEscapes)
{
    // The source and the raw text it must give, with paragraph ends as "\n".
    struct Case {
        const char *rtf;
        QString text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 \\'a3\\'f3d\\'9f}", QStringLiteral("Łódź")},
        {"{\\rtf1\\uc1\\u321?\\u243?d\\u378?}", QStringLiteral("Łódź")},
        {"{\\rtf1 \\{x\\}\\\\}", QStringLiteral("{x}\\")},
        // no \ansicpg: code page 1250
        {"{\\rtf1\\ansi \\'b3\\'b9}", QStringLiteral("łą")},
        // the font's character set wins over the document's page
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}\\f0\\'b3\\f1\\'c0}",
         QStringLiteral("³А")},
        // \uc counts the fallback characters, a "\'hh" is one of them, a group end stops them
        {"{\\rtf1\\uc2\\u321\\'a3\\'a3x{\\uc1\\u322?}y}", QStringLiteral("Łxły")},
        {"{\\rtf1\\uc0\\u-3913 x}", QString(QChar(0xF0B7)) + QStringLiteral("x")},
        // a surrogate pair, and a lone surrogate replaced
        {"{\\rtf1\\u-10179?\\u-8704?\\u-10179?}", QStringLiteral("\U0001F600\uFFFD")},
        {"{\\rtf1 a\\tab b\\line c\\~d\\emdash}", QStringLiteral("a\tb\u2028c\u00A0d\u2014")},
        // a broken escape as the fallback of "\u" is dropped whole, its stray digit too
        {"{\\rtf1\\uc1\\u322\\'3?d\\u322\\'?e}", QStringLiteral("\u0142d\u0142e")},
    };
    // EXPECT lets the other cases run after one fails, and the printed source tells which one it
    // was.
    for (const Case &c : cases)
        EXPECT_EQ(plainOf(c.rtf), c.text) << c.rtf;
}

// What is skipped must be skipped with its nested groups, and reading must go on right after the
// closing brace.
TEST(RtfReaderTest, SkipsDestinationsItDoesNotShow)
{
    const QByteArray rtf =
        "{\\rtf1{\\info{\\title Tytu\\'b3}}{\\stylesheet{\\s1 Heading;}}{\\*\\generator Pisarz;}"
        "{\\*\\unknowndest {nested {deeper}} text}{\\pict\\wmetafile8 0a0b{}ff}"
        "{\\object{\\objdata 0102}{\\result widoczne}}"
        "a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}b\\bin5 {}\\\\}c"
        "{\\header naglowek}{\\footnote przypis}\\unknownword99 d}";
    EXPECT_EQ(plainOf(rtf), QStringLiteral("alinkbcd"));
}

// "\*" marks an optional destination only as the first thing of its group; Macintosh documents
// and fonts read by their code pages.
TEST(RtfReaderTest, StarredGroupsAndMacintoshCodePages)
{
    // The text is compared after decoding, so a wrong code page shows up as a wrong letter.
    struct Case {
        const char *rtf;
        QString text;
    };
    // In the second case the star stands after text, so only the unknown word is dropped: the
    // first space ends that word and the second one is text. In the third it follows "\b", which
    // is enough to keep the group. The font character sets 77, 78 and 88 each choose another
    // Macintosh page; in the Japanese one the bytes 82 and a0 together make a single letter, so
    // they cannot be decoded one at a time.
    const Case cases[] = {
        {"{\\rtf1 {\\*\\nieznany ukryty {w\\'b3a\\'9cnie}}widoczny}", QStringLiteral("widoczny")},
        {"{\\rtf1 pierwszy\\*\\nieznany  drugi\\par trzeci}", QStringLiteral("pierwszy drugi\ntrzeci")},
        {"{\\rtf1 {\\b\\*\\nieznany pogrubiony} zwyk\\'b3y}", QStringLiteral("pogrubiony zwykły")},
        {"{\\rtf1\\mac caf\\'8e}", QStringLiteral("café")},
        // fonts of the ANSI set take the document's Macintosh page
        {"{\\rtf1\\ansi\\ansicpg10000{\\fonttbl{\\f0\\fcharset0 Helvetica;}}\\f0 caf\\'8e \\'a5}", QStringLiteral("café •")},
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset77 Times;}{\\f1\\fcharset78 Osaka;}{\\f2\\fcharset88 Geneva CE;}}"
         "\\f0 caf\\'8e \\f1\\'82\\'a0 \\f2 Gda\\'c4sk \\'88\\'b8}",
         QStringLiteral("café あ Gdańsk ął")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainOf(c.rtf), c.text) << c.rtf;
}

// A "\chftn" in the running text becomes the note's number, while the one that opens the note
// itself is dropped with the note and must not raise the count.
TEST(RtfReaderTest, FieldResultsAndFootnoteMarksAreTextButTheirInstructionsAndNotesAreNot)
{
    // A starred "\fldrslt" is still read, although a star hides a group whose word is unknown.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250 Zobacz {\\field{\\*\\fldinst HYPERLINK \"https://example.pl\"}"
        "{\\*\\fldrslt {\\ul stron\\'ea}}} oraz {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}. "
        "Wniosek przyj\\'eaty{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Uchwa\\'b3a z 1 marca.}. "
        "Dalej{\\super\\chftn}{\\*\\footnote\\chftn drugi przypis}.}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Zobacz stronę oraz 3. Wniosek przyjęty1. Dalej2."));
    const QString text = document.toPlainText();
    QTextCursor mark(&document);
    // charFormat() describes the character before the cursor, so the position is one past the "1".
    mark.setPosition(int(text.indexOf(u'1')) + 1);
    EXPECT_EQ(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
}

// The cells of a nested row stand in the source twice, once as nested cells and once in the
// "\nonesttables" group meant for readers that know no nested tables. Reading both would double
// the text.
TEST(RtfReaderTest, NestedTableFallbackTextIsNotReadTwice)
{
    // "gamma" follows the nested row in the same outer cell, so it also shows that the return from
    // "\itap2" to "\itap1" loses no text.
    const QByteArray rtf =
        "{\\rtf1 \\trowd\\cellx4000\\pard\\intbl\\itap2 alfa\\nestcell beta\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}{\\nonesttables alfa beta\\par}"
        "\\itap1 gamma\\cell\\row\\pard po}";
    const QString text = plainOf(rtf);
    EXPECT_EQ(text.count(QStringLiteral("alfa")), 1) << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("beta")), 1) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("gamma")));
}

// What other word processors write, read as other readers show it: each row of a nested table
// on a line of its own with its cells apart, escaped line ends as paragraph ends, and endnotes
// numbered in a series of their own.
TEST(RtfReaderTest, NestedRowsEscapedLineEndsAndEndnotesReadAsOtherReadersShowThem)
{
    // A cell's paragraphs, one line each.
    const auto outerCell = [](const QByteArray &rtf) {
        // Returns the text of the top left cell of the first table. EXPECT is used because the
        // lambda returns a value.
        QTextDocument document;
        EXPECT_TRUE(readRtf(rtf, document));
        for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (const auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                const QTextTableCell cell = table->cellAt(0, 0);
                QTextCursor c = cell.firstCursorPosition();
                // Moving the position while the anchor stays selects the whole cell, across its
                // paragraphs.
                c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                return c.selection().toPlainText();
            }
        }
        // A text that no case expects, so a missing table fails the comparison with a readable
        // message.
        return QStringLiteral("(no table)");
    };
    // Word's nested table: the row's properties and its end in a group of their own, then the
    // text for readers without nested tables.
    const QByteArray nestedRow = "\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}"
                                 "{\\nonesttables a\\tab b\\par}";
    // nestedRow begins with the "\nestcell" that ends the last cell, so it is joined straight to
    // that cell's text. Cells come out parted by a tab and each nested row ends its line. With an
    // empty last cell, "c1" is followed by the tab, then the line end, then the empty rest of the
    // outer cell: "c1\t\n".
    const struct {
        const char *name;
        QByteArray rtf;
        QString cell;
    } tables[] = {
        {"two nested rows in one outer cell",
         "{\\rtf1 \\trowd\\cellx5000\\pard\\intbl\\itap1 przed\\par\\pard\\intbl\\itap2 a1\\nestcell a2" + nestedRow
             + "\\pard\\intbl\\itap2 b1\\nestcell {\\b b2}" + nestedRow + "\\pard\\intbl\\itap1 po\\cell\\row}",
         QStringLiteral("przed\na1\ta2\nb1\tb2\npo")},
        {"a nested row with an empty last cell",
         "{\\rtf1 \\trowd\\cellx5000\\pard\\intbl\\itap2 c1\\nestcell" + nestedRow + "\\pard\\intbl\\itap1\\cell\\row}",
         QStringLiteral("c1\t\n")},
    };
    for (const auto &t : tables)
        EXPECT_EQ(outerCell(t.rtf), t.cell) << t.name;

    // "\'0d\'0A" is one paragraph end, but "\'0a\'0a" is two. "\ftnalt" makes a note an endnote,
    // and it comes after the mark in the text, so the mark's number depends on what follows it.
    // Endnotes that start at 26 in capital letters run Z, AA, while the footnotes beside them
    // start their own series with * and †. Under "\fet1" notes without "\ftnalt" count as endnotes
    // too and take the endnote style: a, b.
    const struct {
        const char *name;
        const char *rtf;
        QString text;
    } texts[] = {
        {"escaped line ends", "{\\rtf1 jeden\\'0ddwa\\'0d\\'0Atrzy\\'0acztery\\'0a\\'0api\\'ea\\'e6}",
         QStringLiteral("jeden\ndwa\ntrzy\ncztery\n\npięć")},
        {"endnotes beside footnotes",
         "{\\rtf1\\ansi\\fet2\\aftnnrlc przypis{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} a}, "
         "ko\\'f1cowy{\\super\\chftn }{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} b}, "
         "drugi{\\super\\chftn{\\footnote \\ftnalt\\pard c}}, przypis{\\super\\chftn}{\\*\\footnote\\pard d}.}",
         QStringLiteral("przypis1, końcowyi, drugiii, przypis2.")},
        {"the numbering of each series",
         "{\\rtf1\\ftnnchi\\aftnnauc\\aftnstart26 a{\\chftn}{\\footnote\\ftnalt x}b{\\chftn}{\\footnote\\ftnalt x}"
         "c{\\chftn}{\\footnote x}d{\\chftn}{\\footnote x}}",
         QStringLiteral("aZbAAc*d\u2020")},
        {"a document of endnotes only", "{\\rtf1\\fet1\\aftnnalc a{\\chftn}{\\footnote x}b{\\chftn}{\\footnote x}}",
         QStringLiteral("aabb")},
    };
    for (const auto &t : texts)
        EXPECT_EQ(plainOf(t.rtf), t.text) << t.name;
}

// A refused input must leave the document as it was, so a caller can go on to use its old text.
TEST(RtfReaderTest, TextThatIsNoRtfIsRefused)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("zostaje"));
    EXPECT_FALSE(readRtf(QByteArray("zwykły tekst"), document));
    EXPECT_FALSE(readRtf(QByteArray(), document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("zostaje"));
    // Spaces and line ends before the opening brace do not stop a text from being taken as RTF.
    EXPECT_TRUE(isRtf("  \r\n{\\rtf1 x}"));
}

// The source here is a QString: "źń" are already letters and must not pass through a code page,
// while the escape "\'b3" still does and gives ł.
TEST(RtfReaderTest, RtfKeptAsTextTakesItsLettersAsTheyStand)
{
    QTextDocument document;
    ASSERT_TRUE(readRtfText(QStringLiteral("{\\rtf1 Jaźń \\'b3}"), document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Jaźń ł"));
}

// ---- formatting that other programs write ----

TEST(RtfReaderTest, ReadsCharacterAndParagraphFormats)
{
    // Each letter of the first paragraph carries one format, switched on just before it. The
    // colour table opens with an empty entry, so "\cf1" is the green and "\highlight2" the yellow,
    // and index 0 means no colour of its own. The "\panose" group inside the second font must not
    // get into the font's name.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman{\\*\\panose 0}Times New Roman;}}"
        "{\\colortbl;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
        "\\pard\\qr\\li1440\\ri720\\sb120\\sa240\\f1\\fs20 x\\b b\\b0\\i i\\i0\\ul u\\ulnone\\strike s\\strike0"
        "\\cf1 g\\cf0\\highlight2 h\\highlight0\\super 2\\nosupersub\\sub 3\\plain p\\par"
        "\\pard\\qj {\\b\\fs40 z}\\par}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    const QTextBlock first = document.begin();
    EXPECT_EQ(first.text(), QStringLiteral("xbiusgh23p"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(twipsFromUnits(first.blockFormat().leftMargin()), 1440);
    EXPECT_EQ(twipsFromUnits(first.blockFormat().rightMargin()), 720);
    EXPECT_EQ(twipsFromUnits(first.blockFormat().topMargin()), 120);
    EXPECT_EQ(twipsFromUnits(first.blockFormat().bottomMargin()), 240);

    // One format per letter, so that an index is a position in "xbiusgh23p". Fragments cannot be
    // indexed directly, since neighbours with equal formats share one.
    QList<QTextCharFormat> formats;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        for (int i = 0; i < it.fragment().length(); ++i)
            formats.append(it.fragment().charFormat());
    }
    // Guards the indexes 0 to 9 used below.
    ASSERT_EQ(formats.size(), 10);
    EXPECT_EQ(formats[0].fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    // "\fs" counts half points: 20 is 10 points.
    EXPECT_EQ(formats[0].fontPointSize(), 10);
    EXPECT_NE(formats[0].fontWeight(), QFont::Bold);
    EXPECT_EQ(formats[1].fontWeight(), QFont::Bold);
    EXPECT_TRUE(formats[2].fontItalic());
    EXPECT_TRUE(formats[3].fontUnderline());
    EXPECT_TRUE(formats[4].fontStrikeOut());
    EXPECT_EQ(formats[5].foreground().color(), QColor(0, 128, 0));
    // "\cf0" must remove the brush rather than set a black one, hence the check for the property
    // itself.
    EXPECT_FALSE(formats[6].hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formats[6].background().color(), QColor(255, 255, 0));
    EXPECT_EQ(formats[7].verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formats[8].verticalAlignment(), QTextCharFormat::AlignSubScript);
    // \plain: the default font and size again
    EXPECT_EQ(formats[9].fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // No size is given after "\plain", so the RTF default of 24 half points applies.
    EXPECT_EQ(formats[9].fontPointSize(), 12);
    EXPECT_EQ(formats[9].verticalAlignment(), QTextCharFormat::AlignNormal);

    const QTextBlock second = first.next();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // "\pard" clears the 1440 of the paragraph before.
    EXPECT_EQ(twipsFromUnits(second.blockFormat().leftMargin()), 0);
    EXPECT_EQ(firstRun(second).fontPointSize(), 20);
}

// Covers both ways of marking a list: the older "\pn" groups and "\listtext" with "\ls". In both,
// the marker written out for other readers must not end up in the item's text.
TEST(RtfReaderTest, BulletsOfBothListStylesBecomeLists)
{
    // The second item has neither "\pn" nor "\pard", so it goes on with the settings of the first.
    // "\ls1" has no list table here, which leaves the marker "1." as the only hint of a decimal
    // list. In the last item the "\pn" group asks for lower-case letters and wins over its marker
    // "1.".
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
        "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 jeden\\par"
        "{\\pntext\\f1\\'b7\\tab}dwa\\par"
        "\\pard zwykły\\par"
        "{\\listtext\\pard\\plain 1.\\tab}\\ls1\\fi-360\\li720 trzy\\par"
        "{\\listtext\\pard\\plain 2.\\tab}cztery\\par"
        "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnlcltr{\\pntxta .}}pięć\\par}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    QTextBlock b = document.begin();
    EXPECT_EQ(b.text(), QStringLiteral("jeden"));
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(b.blockFormat().intProperty(kBulletIndentProperty), 200);
    // The hanging "\fi-200" moves into the bullet property as a positive 200, and no text indent
    // remains.
    EXPECT_EQ(b.blockFormat().textIndent(), 0);
    QTextList *first = b.textList();
    b = b.next();
    EXPECT_EQ(b.text(), QStringLiteral("dwa"));
    // Compares the list objects, not their looks: two lists of one item each would have equal
    // formats too.
    EXPECT_EQ(b.textList(), first);
    b = b.next();
    EXPECT_EQ(b.textList(), nullptr);
    b = b.next();
    EXPECT_EQ(b.text(), QStringLiteral("trzy"));
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(twipsFromUnits(b.blockFormat().leftMargin()), 720);
    EXPECT_EQ(b.next().textList(), b.textList());
    // Steps over "cztery" to "pięć".
    b = b.next().next();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListLowerAlpha);
}

// The list table of a word processor: list 10 numbered 1., a. and i. by level, lists 20, 30 and
// 40 numbered A., I. and with bullets; overrides 1 to 4 name them.
const QByteArray kListTable =
    "{\\*\\listtable"
    "{\\list\\listtemplateid7{\\listlevel\\levelnfc0\\levelnfcn0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelnfcn4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
    "{\\listlevel\\levelnfc2\\levelnfcn2{\\leveltext\\'02\\'02.;}{\\levelnumbers\\'01;}}{\\listname ;}\\listid10}"
    "{\\list{\\listlevel\\levelnfc3{\\leveltext\\'02\\'00.;}}\\listid20}"
    "{\\list{\\listlevel\\levelnfc1{\\leveltext\\'02\\'00.;}}\\listid30}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid40}}"
    "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}{\\listoverride\\listid20\\ls2}"
    "{\\listoverride\\listid30\\ls3}{\\listoverride\\listid40\\ls4}}";

// The style of an item comes from its override, "\ls", and its level, "\ilvl", by way of the list
// table. "\ls1" alone is decimal, with "\ilvl1" it is lettered and with "\ilvl2" lower-case Roman.
TEST(RtfReaderTest, NumberedListsOfAListTableKeepTheirItemsAndFormats)
{
    // "podpunkt" stands between "jeden" and "dwa", so the outer numbering has to go on after a
    // deeper level. The plain or empty paragraphs between the later lists keep them apart.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + kListTable
        + "\\pard wst\\'eap\\par"
          "{\\listtext\\pard\\plain 1.\\tab}\\pard\\plain\\fi-360\\li720\\ls1 jeden\\par"
          "{\\listtext\\pard\\plain a.\\tab}\\pard\\plain\\fi-360\\li1440\\ls1\\ilvl1 podpunkt\\par"
          "{\\listtext\\pard\\plain 2.\\tab}\\pard\\plain\\fi-360\\li720\\ls1 dwa\\par"
          "{\\listtext\\pard\\plain 3.\\tab}\\pard\\plain\\fi-360\\li720\\ls1 trzy\\par"
          "\\pard koniec\\par"
          "{\\listtext A.\\tab}\\pard\\ls2 A\\par"
          "\\pard\\par{\\listtext I.\\tab}\\pard\\ls3 I\\par"
          "\\pard\\par{\\listtext\\f0 \\u8226 ?\\tab}\\pard\\ls4 kropka\\par"
          "\\pard\\par{\\listtext i.\\tab}\\pard\\ls1\\ilvl2 rzymska\\par}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    struct Expected {
        QString text;
        QTextListFormat::Style style;
        QString number;
    };
    // One entry per block, in order. Undefined style means that the block is in no list; an empty
    // number means that none is checked, as for the bullet.
    const QList<Expected> expected = {
        {QStringLiteral("wstęp"), QTextListFormat::ListStyleUndefined, {}},
        {QStringLiteral("jeden"), QTextListFormat::ListDecimal, QStringLiteral("1.")},
        {QStringLiteral("podpunkt"), QTextListFormat::ListLowerAlpha, QStringLiteral("a.")},
        {QStringLiteral("dwa"), QTextListFormat::ListDecimal, QStringLiteral("2.")},
        {QStringLiteral("trzy"), QTextListFormat::ListDecimal, QStringLiteral("3.")},
        {QStringLiteral("koniec"), QTextListFormat::ListStyleUndefined, {}},
        {QStringLiteral("A"), QTextListFormat::ListUpperAlpha, QStringLiteral("A.")},
        {QString(), QTextListFormat::ListStyleUndefined, {}},
        {QStringLiteral("I"), QTextListFormat::ListUpperRoman, QStringLiteral("I.")},
        {QString(), QTextListFormat::ListStyleUndefined, {}},
        {QStringLiteral("kropka"), QTextListFormat::ListDisc, {}},
        {QString(), QTextListFormat::ListStyleUndefined, {}},
        {QStringLiteral("rzymska"), QTextListFormat::ListLowerRoman, QStringLiteral("i.")},
        // the empty paragraph after the last paragraph mark is no item
        {QString(), QTextListFormat::ListStyleUndefined, {}},
    };
    QTextBlock block = document.begin();
    for (const Expected &e : expected) {
        ASSERT_TRUE(block.isValid()) << qPrintable(e.text);
        EXPECT_EQ(block.text(), e.text);
        const QTextList *list = block.textList();
        EXPECT_EQ(list ? list->format().style() : QTextListFormat::ListStyleUndefined, e.style) << qPrintable(e.text);
        // Qt counts an item's number from its place in its QTextList. The "2." of "dwa" and the
        // "3." of "trzy" therefore prove that they share a list with "jeden" and that "podpunkt"
        // is not in it.
        if (list && !e.number.isEmpty()) {
            EXPECT_EQ(list->itemText(block), e.number) << qPrintable(e.text);
        }
        block = block.next();
    }
    // Nothing may follow the expected blocks; without this, extra paragraphs at the end would go
    // unseen.
    EXPECT_FALSE(block.isValid());

    const QByteArray written = writeRtf(document);
    QTextDocument back;
    ASSERT_TRUE(readRtf(written, back));
    EXPECT_EQ(writeRtf(back), written);
}

TEST(RtfReaderTest, TablesBreaksAndPages)
{
    // The first row's second cell holds two paragraphs, and the second row's last cell has no
    // "\pard\intbl" of its own and goes on with that of the cell before it.
    const QByteArray rtf =
        "{\\rtf1 przed\\par"
        "\\trowd\\trgaph108\\cellx1000\\cellx3000\\pard\\intbl a\\cell\\pard\\intbl b1\\par b2\\cell\\row"
        "\\trowd\\cellx1000\\cellx3000\\pard\\intbl c\\cell d\\cell\\row"
        "\\pard po\\page nowa strona}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    QTextTable *table = nullptr;
    for (auto it = document.rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    const QTextTableCell cell = table->cellAt(0, 1);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    EXPECT_EQ(c.selection().toPlainText(), QStringLiteral("b1\nb2"));
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("d"));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // "\cellx" gives the right edge of a cell, not its width: edges at 1000 and 3000 make the
    // second column 2000 wide.
    EXPECT_EQ(twipsFromUnits(widths[1].rawValue()), 2000);

    const QTextBlock last = document.lastBlock();
    EXPECT_EQ(last.text(), QStringLiteral("nowa strona"));
    // "\page" is not a character of the text: it ends the paragraph "po" and asks for a page break
    // before the next one.
    EXPECT_TRUE(last.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(last.previous().text(), QStringLiteral("po"));
    EXPECT_EQ(document.begin().text(), QStringLiteral("przed"));

    // and it comes back the same from its own RTF
    const QByteArray written = writeRtf(document);
    QTextDocument back;
    ASSERT_TRUE(readRtf(written, back));
    EXPECT_EQ(back.toPlainText(), document.toPlainText());
    EXPECT_EQ(writeRtf(back), written);
}

// ---- malformed input ----

TEST(RtfReaderTest, MalformedInputReadsWithoutHarm)
{
    struct Case {
        QByteArray rtf;
        QString text;  // what must be read, when it is known
    };
    const Case cases[] = {
        {"{\\rtf1 " + QByteArray(100000, '{') + "x", QStringLiteral("x")},
        {"{\\rtf1 " + QByteArray(100000, '{') + "\\b a" + QByteArray(100000, '}') + "b}", QStringLiteral("ab")},
        {"{\\rtf1 a\\u99999999999 b}", QStringLiteral("a\uFFFD")},
        {"{\\rtf1 a\\'z\\'4g}", QStringLiteral("azg")},
        {"{\\rtf1 a\\bin999999999 b}", QStringLiteral("a")},
        {"{\\rtf1 a\\bin-5 b}", QStringLiteral("ab")},
        {"{\\rtf1{\\fonttbl{\\f0 Ari", QString()},
        {"{\\rtf1 nie zamkni\\'eata {\\b grupa", QStringLiteral("nie zamknięta grupa")},
        {"{\\rtf1 a}}}}b", QStringLiteral("a")},
        {"{\\rtf1 \\fs999999999\\li-999999999\\cellx99999999 x\\cell\\row}", QStringLiteral("\nx\n")},
        {"{\\rtf1 \\" + QByteArray(100, 'a') + "5 x}", QStringLiteral("x")},
        {"{\\rtf1 \\'", QString()},
        {"{\\rtf1 \\", QString()},
        {"{\\rtf1\\uc99999\\u322 abc}", QStringLiteral("ł")},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        ASSERT_TRUE(readRtf(c.rtf, document));
        // A null QString means that the text is not fixed and only the reading is checked; an
        // empty but non-null one would be compared.
        if (!c.text.isNull()) {
            EXPECT_EQ(document.toPlainText(), c.text) << c.rtf.left(80).constData();
        }
        // Whatever was made of the input must be a document that the writer can handle and the
        // reader reads back to the same text.
        QTextDocument again;
        ASSERT_TRUE(readRtf(writeRtf(document), again));
        EXPECT_EQ(again.toPlainText(), document.toPlainText());
    }
}

// One row of 60 cells and 200 rows of one cell would need a grid of 201 by 60, or 12060 cells, for
// only 260 with text.
TEST(RtfReaderTest, ASparseTableIsReadAsParagraphs)
{
    // one wide row among many narrow ones would make a grid far larger than the text
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 60; ++i)
        rtf += "\\intbl w\\cell";
    rtf += "\\row";
    for (int i = 0; i < 200; ++i)
        rtf += "\\intbl n\\cell\\row";
    rtf += "\\pard}";
    QTextDocument document;
    ASSERT_TRUE(readRtf(rtf, document));
    // currentFrame() is null at each step only if the root frame holds plain paragraphs and no
    // table.
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it)
        EXPECT_EQ(it.currentFrame(), nullptr);
    // Giving up the grid must not give up the text: each cell's letter is still there, once.
    EXPECT_EQ(document.toPlainText().count(QLatin1Char('w')), 60);
    EXPECT_EQ(document.toPlainText().count(QLatin1Char('n')), 200);
}

// ---- writing ----

TEST(RtfWriterTest, EscapesAndWritesLettersBeyondAsciiWithTheirCodePageByte)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("a\\{}Ł€✓\tb"));
    const QByteArray rtf = writeRtf(document);
    EXPECT_TRUE(rtf.contains("a\\\\\\{\\}\\u321\\'a3\\u8364\\'80\\u10003?\\tab b")) << rtf.constData();
    EXPECT_EQ(plainOf(rtf), document.toPlainText());
}

// A name that starts with "@" must be found by a plain search of the source, so neither a line
// break nor a control word may fall inside it. The 500 letters put the first name far along a long
// run, and the second follows directly on the end of that run.
TEST(RtfWriterTest, AFieldNameStaysOnePieceOfTheSource)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QString(500, QLatin1Char('x')) + QStringLiteral(" @KontrahentNazwa "), bold);
    cursor.insertText(QStringLiteral("@DataAktualna"));
    const QByteArray rtf = writeRtf(document);
    EXPECT_TRUE(rtf.contains("@KontrahentNazwa")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("@DataAktualna")) << rtf.constData();
}

// rtfFromPlainText gives a piece of RTF without a header, meant to be put into a document. Unlike
// paragraphs of a document, line ends in a value become "\line", so the value stays within one
// paragraph.
TEST(RtfWriterTest, PlainValuesBecomeRtfText)
{
    struct Case {
        QString value;
        QString rtf;
    };
    const Case cases[] = {
        {QStringLiteral("Jan Kowalski"), QStringLiteral("Jan Kowalski")},
        {QStringLiteral("A{B}\\C"), QStringLiteral("A\\{B\\}\\\\C")},
        {QStringLiteral("Łódź"), QStringLiteral("\\u321\\'a3\\u243\\'f3d\\u378\\'9f")},
        {QStringLiteral("ul. Długa 1\r\n00-001 Warszawa"), QStringLiteral("ul. D\\u322\\'b3uga 1\\line 00-001 Warszawa")},
        {QStringLiteral("a\nb\rc\td"), QStringLiteral("a\\line b\\line c\\tab d")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rtfFromPlainText(c.value), c.rtf);
        // spliced into a document, the value reads back as it was, whatever follows it
        QString expected = c.value;
        // "\r\n" has to be replaced first. Done after the single characters, it would leave two
        // line breaks where the value has one.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\u2028")).replace(QLatin1Char('\n'), QChar(0x2028));
        expected.replace(QLatin1Char('\r'), QChar(0x2028));
        EXPECT_EQ(plainOf(("{\\rtf1 " + rtfFromPlainText(c.value) + QStringLiteral("x}")).toLatin1()), expected + u'x');
    }
}

}  // namespace
