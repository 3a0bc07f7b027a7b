#pragma once

// What the readers of an import file share and no caller sees: the two single-byte pages, how a
// line reads in an encoding, and the judgement of which single-byte page a line was written in.

#include "admin/import_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <array>

namespace kv::admin::text {

// The DOS end-of-file mark, Ctrl-Z.
inline constexpr char kEndMark = '\x1A';

inline bool utf16(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Utf16Le || encoding == ImportEncoding::Utf16Be;
}

inline bool singleByte(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Windows1250 || encoding == ImportEncoding::Iso88592;
}

// The byte-order mark of the encoding; empty for the single-byte pages.
QByteArrayView byteOrderMark(ImportEncoding encoding);
extern const QByteArray kUtf16LeBom;
extern const QByteArray kUtf16BeBom;

bool beyondAscii(QByteArrayView line);

// 1 where the device starts with a zero byte before the byte-order mark of `encoding` (UTF-16): a
// byte added to the file's start, which its reading passes over; else 0.
qint64 strayZeroBefore(QIODevice &device, ImportEncoding encoding);

// The characters of the upper half of a single-byte page; 0 where Windows-1250 leaves a byte
// undefined. ISO-8859-2 reads 0x80-0x9F as the C1 controls.
using PageTable = std::array<char16_t, 128>;
const PageTable &tableOf(ImportEncoding page);

// How a line reads as UTF-8. Its characters beyond ASCII are genuine, or formed by chance by
// 8-bit text: a character no text holds where it stands (a rare letter of another alphabet, a
// phonetic sign, a mark over no letter, a lone ideograph amid Latin letters) whose bytes a
// single-byte page reads as letters of the word ("ÓŁ" of "SPÓŁKA" read as "ӣ", "ĘŚ" of "CZĘŚCI"
// as "ʌ"). A byte of no valid UTF-8 sequence is broken.
struct Utf8Line {
    int genuine = 0;
    int chance = 0;
    int broken = 0;
    // A byte 0x80-0x9F outside the genuine characters: no text in ISO-8859-2.
    bool c1 = false;
    bool ascii() const { return genuine == 0 && chance == 0 && broken == 0; }
    // UTF-8, or UTF-8 that lost or gained a byte or two.
    bool utf8() const { return genuine > 0 && broken <= genuine; }
};
// The length of the valid UTF-8 sequence of two bytes or more at `at`; 0 for none.
int sequenceLength(const unsigned char *at, const unsigned char *end);

// The line's first byte beyond ASCII begins no valid UTF-8 sequence.
bool firstBeyondAsciiBroken(QByteArrayView line);

// With `whole` false, a line of valid UTF-8 is looked at only up to its first genuine character.
Utf8Line utf8LineOf(QByteArrayView line, bool whole = true);

// The bytes [at, at + length) of a UTF-8 sequence read in Windows-1250 or ISO-8859-2 as letters
// in the case of the word they stand in (`before` and `after` are the bytes beside them, -1 for
// none); the last may be a closing quote or sign that ends the word.
bool lettersInAPage(const unsigned char *at, int length, int before, int after);

// A line of UTF-16 read in the wrong byte order: its letters read as characters of no script a
// file of Latin, Greek or Cyrillic text holds (CJK, unassigned) whose bytes swapped read as ones
// of that text; or, after a byte lost or added before it, its text one byte on in the other order
// reads better ("SPÓŁKA" where "SPÓAŋA" was read).
bool readsInOtherByteOrder(QByteArrayView bytes, ImportEncoding order, QStringView text);

// ---- telling Windows-1250 from ISO-8859-2 ----

// What the bytes the two pages read otherwise tell of a file's page, line by line. A byte is
// judged in its word, the strongest evidence first: a reading no text has (a control character, a
// sign within a word, a capital after a small letter); a spelling no Polish or Slovak word has;
// the language of the word, or else of its line, told by the letters both pages write alike; or
// else of the file.
struct PageJudgement {
    // Lines that only one page reads as text, Windows-1250 first.
    int textLines[2] = {0, 0};
    // In the other lines: bytes a spelling or a language tells, for each page.
    int votes[2] = {0, 0};
    // Those of the votes a spelling gave.
    int spellingVotes[2] = {0, 0};
    // Bytes that both pages read as letters and nothing tells: "ľ" or "ž" in a Czech or Slovak
    // word, "ą" or "š" in a word of foreign letters.
    int open = 0;
    // The words whose bytes voted for each page, and those left open, as they stand in the file:
    // the first few, and whether there were more.
    QList<QByteArray> votedWords[2];
    QList<QByteArray> openWords;
    // Bytes only a language tells, in words and lines of none ("Bartoš": "ą" or "š"): left open
    // in a file whose lines are mostly Czech, Slovak or South Slavic and none Polish, and the
    // words that hold them.
    int undecided = 0;
    QList<QByteArray> undecidedWords;
    // Words whose only evidence is an ISO-8859-2 letter by their edge that Windows-1250 reads as a
    // sign ("Świat" or "¦wiat", "ideą" or "ide±"), and the first few of them.
    int edgeWords = 0;
    QList<QByteArray> edgeWordList;
    bool moreWords = false;
    // The lines by the letters both pages write alike: Polish ones (ł ę ń ć ż), Czech and Slovak
    // ones (ř ě ů č ň ď ĺ ŕ ô ä ý, č of the South Slavic languages too).
    int polishLines = 0;
    int czechSlovakLines = 0;
    int linesBeyondAscii = 0;  // the lines weighed

    // Weighs one line of the file; true where it holds a byte 0x80-0x9F (no text in ISO-8859-2).
    bool weigh(QByteArrayView line);
    // The page of the file: the page of the lines only it reads as text, where there are any (the
    // lines of the other page are left out and named when the file is read), in doubt when a
    // spelling points to the other page in any other line; else the page spelling points to, or
    // where no spelling tells, the page language points to, in doubt when they point both ways or
    // when the words told by a letter at their edge are at least as many as the language's votes
    // for Windows-1250; else ISO-8859-2 where two words or more are told by such a letter, in
    // doubt where one is; else Windows-1250, in doubt when a byte was left open (or only a
    // language could tell it in a file whose lines are mostly Czech, Slovak or South Slavic and
    // none Polish). A page in doubt names the words that told or were left open.
    ImportEncodingFound found() const;
};

// What one line alone tells: whether one page reads it as no text (0 Windows-1250, 1 ISO-8859-2
// as the page it must be in; -1 when neither or both).
int textPageOf(QByteArrayView line);

inline constexpr int kPageWords = 10;  // the words a judgement keeps to name

}  // namespace kv::admin::text
