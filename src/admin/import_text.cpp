// The encodings of an import file: the single-byte pages, how a line reads in each, UTF-16 and the
// encoding a file is found to be in.

#include "admin/import_text.h"

#include <QBuffer>
#include <QChar>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <string_view>

namespace kv::admin {

namespace text {

const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// What tells UTF-16 without a mark, and 8-bit text after one: the file's first megabyte.
constexpr qsizetype kUtf16Sample = 1 << 20;

// The characters of the upper half of the two single-byte pages; 0 where Windows-1250 leaves a
// byte undefined. ISO-8859-2 reads 0x80-0x9F as the C1 controls.
constexpr PageTable kWindows1250 = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr PageTable kIso88592 = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C,
    0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, 0x0098, 0x0099,
    0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A,
    0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142,
    0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};


}  // namespace

const PageTable &tableOf(ImportEncoding page) { return page == ImportEncoding::Iso88592 ? kIso88592 : kWindows1250; }

QByteArrayView byteOrderMark(ImportEncoding encoding)
{
    switch (encoding) {
    case ImportEncoding::Utf8:
        return kUtf8Bom;
    case ImportEncoding::Utf16Le:
        return kUtf16LeBom;
    case ImportEncoding::Utf16Be:
        return kUtf16BeBom;
    case ImportEncoding::Windows1250:
    case ImportEncoding::Iso88592:
        break;
    }
    return {};
}

bool beyondAscii(QByteArrayView line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

namespace {

// How one reading of a line reads as the text a Polish office writes. Such a text holds Latin
// letters, Polish and other European ones, the diacritics of Latin letters written after them,
// other alphabets and scripts in words of their own, and common signs; `plausible` is false for a
// character no such text holds (a control character, a letter of phonetics or of the rarer Latin
// alphabets, a letter of another alphabet within a Latin word or a lone letter of another script
// beside one, a combining mark that is no diacritic of the letter before it, a modifier or a
// character no script assigns). `odd` counts the characters beyond ASCII that are not Polish
// letters nor letters of a word in another alphabet (Greek, Cyrillic and the like; a syllable or an
// ideograph counts), `caseBreaks` the capitals right after a small letter of their word
// ("KrakĂłw", "PêUNE"): the fewer, the likelier the reading.
struct TextLook {
    bool plausible = true;
    int odd = 0;
    int caseBreaks = 0;
};

bool polishLetter(char32_t c)
{
    static constexpr std::u16string_view kLetters = u"ĄąĆćĘęŁłŃńÓóŚśŹźŻż";
    return c < 0x180 && kLetters.find(char16_t(c)) != std::u16string_view::npos;
}

// The diacritics a Latin letter takes written after it (text written decomposed): grave, acute,
// circumflex, tilde, macron, breve, dot and ring above, diaeresis, hook above, double acute,
// caron, horn, dot and comma below, cedilla, ogonek.
bool latinDiacritic(char32_t c)
{
    return (c >= 0x300 && c <= 0x30C && c != 0x305) || c == 0x31B || c == 0x323 || (c >= 0x326 && c <= 0x328);
}

// Signs a text may hold anywhere: punctuation, currency, letterlike and number signs, arrows,
// mathematics, shapes, symbols, pictures, the replacement character.
bool commonSign(char32_t c)
{
    return (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) || (c >= 0x1F000 && c <= 0x1FAFF)
           || c == 0xFFFD || c == 0xFEFF;
}

// Takes the characters of one reading in order.
class TextLookScan {
public:
    // An ASCII character: the most of a text, taken without a branch on its case.
    void addAscii(unsigned char c)
    {
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (!letter) {
            if (m_word == Word::Wide)
                endWide(false);
            m_word = Word::None;
            return;
        }
        if (m_word == Word::Wide)
            endWide(true);
        const bool upper = c < 'a';
        m_look.plausible &= m_word != Word::Other;
        m_look.caseBreaks += int(m_word == Word::Latin && m_case == Case::Lower && upper);
        m_word = Word::Latin;
        m_case = upper ? Case::Upper : Case::Lower;
    }
    void add(char32_t c)
    {
        if (c < 0x80) {
            addAscii(static_cast<unsigned char>(c));
        } else if (c < 0xA0) {
            m_look.plausible = false;  // a control character
        } else if (c < 0xC0 || c == 0xD7 || c == 0xF7) {
            sign();
        } else if (c < 0x180) {  // Latin-1, Latin Extended-A
            latinLetter(caseOf(c));
            if (!polishLetter(c))
                ++m_look.odd;
        } else {
            addBeyond(c);
        }
    }
    TextLook look() const
    {
        TextLook look = m_look;
        if (m_word == Word::Wide && m_wideRun == 1 && m_wideBesideLatin)
            look.plausible = false;
        return look;
    }

private:
    // The characters beyond Latin Extended-A, rarer in a text: out of the way of the common ones.
    Q_NEVER_INLINE void addBeyond(char32_t c)
    {
        if (c >= 0x218 && c <= 0x21B) {  // Romanian ș ț
            latinLetter(caseOf(c));
            ++m_look.odd;
        } else if (c >= 0x300 && c < 0x370) {
            // A diacritic written after its letter; no other mark of this block stands in a text.
            if (m_word != Word::Latin || !latinDiacritic(c))
                m_look.plausible = false;
            ++m_look.odd;
        } else if (c < 0x370) {
            m_look.plausible = false;  // phonetics, the rarer Latin letters, spacing modifiers
        } else if (c < 0x800) {
            // Greek, Cyrillic and the alphabets after them: a letter in a word of its own alphabet,
            // a mark after a letter of it.
            if (QChar::isLetter(c))
                otherLetter();
            else if (QChar::isMark(c))
                otherMark();
            else
                sign();
        } else if (commonSign(c) || (c >= 0xE000 && c <= 0xF8FF)) {
            sign();  // and the private characters of a font's pictures
        } else if ((c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFB00 && c <= 0xFB06)) {
            latinLetter(caseOf(c));  // Latin letters with two diacritics, ligatures
            ++m_look.odd;
        } else if ((c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA720 && c <= 0xA7FF) || (c >= 0xAB30 && c <= 0xAB6F)) {
            m_look.plausible = false;  // the rarer Latin letters
        } else if (c == 0xFE0E || c == 0xFE0F) {
            // a variation selector: a sign or a picture shown as text or as a picture
        } else if (QChar::isLetter(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFFEF)) {
            wideLetter();  // other scripts and their punctuation
        } else if (QChar::isMark(c)) {
            otherMark();
        } else {
            m_look.plausible = false;  // modifiers, characters no script assigns, private planes
        }
    }

    // Latin letters; letters of the alphabets of Greek, Cyrillic and the like; letters of the
    // scripts beyond (syllables, ideographs), which a text may glue to Latin letters ("Huawei华为"),
    // but never one alone: a single one amid Latin letters is 8-bit text read as UTF-8 ("cię" with
    // "ż”" read as one Hangul syllable).
    enum class Word { None, Latin, Other, Wide };
    enum class Case { Lower, Upper, Neither };
    static Case caseOf(char32_t c)
    {
        // Latin-1 and Latin Extended-A without a look-up: capitals and small letters pair in turn
        if (c >= 0xC0 && c < 0x180 && c != 0xD7 && c != 0xF7) {
            if (c < 0x100)
                return c < 0xDF ? Case::Upper : Case::Lower;
            if (c == 0x138 || c == 0x149 || c == 0x17F)
                return Case::Lower;  // ĸ, ŉ, ſ
            const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
            return c == 0x178 || ((c % 2 == 1) == oddCapitals) ? Case::Upper : Case::Lower;
        }
        return QChar::isUpper(c) ? Case::Upper : QChar::isLower(c) ? Case::Lower : Case::Neither;
    }
    void latinLetter(Case letterCase)
    {
        if (m_word == Word::Other)
            m_look.plausible = false;
        else if (m_word == Word::Wide)
            endWide(true);
        if (m_word == Word::Latin && m_case == Case::Lower && letterCase == Case::Upper)
            ++m_look.caseBreaks;
        m_word = Word::Latin;
        m_case = letterCase;
    }
    void otherLetter()
    {
        if (m_word == Word::Latin)
            m_look.plausible = false;
        else if (m_word == Word::Wide)
            endWide(false);
        m_word = Word::Other;
    }
    void wideLetter()
    {
        ++m_look.odd;  // as rare in an office's text as a sign
        if (m_word == Word::Wide) {
            ++m_wideRun;
            return;
        }
        m_wideBesideLatin = m_word == Word::Latin;
        m_wideRun = 1;
        m_word = Word::Wide;
    }
    // A word of a wide script ends; `latin` when a Latin letter follows it.
    void endWide(bool latin)
    {
        if (m_wideRun == 1 && (m_wideBesideLatin || latin))
            m_look.plausible = false;
    }
    void otherMark()
    {
        if (m_word != Word::Other && m_word != Word::Wide)
            m_look.plausible = false;
    }
    void sign()
    {
        ++m_look.odd;
        if (m_word == Word::Wide)
            endWide(false);
        m_word = Word::None;
    }
    TextLook m_look;
    Word m_word = Word::None;
    Case m_case = Case::Neither;
    int m_wideRun = 0;  // the letters of the wide word in hand
    bool m_wideBesideLatin = false;  // a Latin letter stands right before it
};

// The length of the valid UTF-8 sequence of two bytes or more at `at`; 0 for none.
int sequenceAt(const unsigned char *at, const unsigned char *end)
{
    const unsigned char lead = *at;
    const int more = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (more < 0 || end - at <= more || at[1] < low || at[1] > high)
        return 0;
    for (int i = 2; i <= more; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 0;
    }
    return more + 1;
}

// The reading of UTF-16 text.
TextLook stringLook(QStringView text)
{
    TextLookScan scan;
    for (const QChar ch : text)
        scan.add(ch.isSurrogate() ? char32_t(0x1F600) : char32_t(ch.unicode()));
    return scan.look();
}

// Characters of the scripts a file of Latin, Greek or Cyrillic text holds, and its common signs.
bool commonScript(char16_t c)
{
    return (c >= 0x20 && c < 0x530) || c == u'\t' || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x206F)
           || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x218F);
}

// Letters of no script such a file holds: CJK, Hangul, Yi, private use, unassigned.
bool noScriptOfTheFile(char16_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF)
           || (c >= 0xE000 && c <= 0xF8FF) || QChar::category(char32_t(c)) == QChar::Other_NotAssigned;
}

}  // namespace

namespace {

// What a character is beside another, for the look at one UTF-8 character in its place: a Latin
// letter, a letter of another script, a byte of no UTF-8 character that 8-bit text reads as a letter.
enum class Kind { None, Latin, Other, EightBit };

bool latinLetterCode(char32_t c)
{
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
           || (c >= 0xC0 && c < 0x250 && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF)
           || (c >= 0xFB00 && c <= 0xFB06);
}

// The letters of Latin Extended-B and of the phonetic and modifier blocks that living languages
// write: Azerbaijani "Ə ə", Vietnamese "Ơ ơ ư", Romanian "Ș ș Ț ț", the Croatian digraphs, the
// tones of pinyin, "ɔ ɛ" of African alphabets, the apostrophes and the spacing accents. Not "Ư",
// whose bytes are "ĆŻ" of Polish capitals in both pages ("BOGAĆŻE"): it is out of place where
// they read so.
bool livingLetter(char32_t c)
{
    return c == 0x18F || c == 0x192 || c == 0x1A0 || c == 0x1A1 || c == 0x1B0
           || (c >= 0x1C4 && c <= 0x1DC) || c == 0x1E6 || c == 0x1E7 || (c >= 0x218 && c <= 0x21B) || c == 0x254
           || c == 0x259 || c == 0x25B || c == 0x2BB || c == 0x2BC || c == 0x2C6 || c == 0x2C7 || c == 0x2C9
           || (c >= 0x2D8 && c <= 0x2DD);
}

bool ideograph(char32_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Signs a text may hold anywhere: common signs, CJK punctuation, full-width forms, variation
// selectors.
bool signAnywhere(char32_t c)
{
    return commonSign(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFFEF) || c == 0xFE0E || c == 0xFE0F;
}

Kind kindOf(char32_t c, Kind before)
{
    if (latinLetterCode(c))
        return Kind::Latin;
    if (c >= 0x300 && c < 0x370)
        return before;  // a diacritic goes with its letter
    if (c >= 0x370 && QChar::isLetter(c))
        return Kind::Other;
    return Kind::None;
}

// A byte of no UTF-8 character beside one: 8-bit text.
bool eightBitLetter(unsigned char b) { return b >= 0x80; }

// Polish letters of either single-byte page, small and capital.
bool polishBytes(const unsigned char *at, int length)
{
    static constexpr std::string_view kPolish = "\xB9\xA5\xB1\xA1\xE6\xC6\xEA\xCA\xB3\xA3\xF1\xD1\xF3\xD3"
                                                "\x9C\x8C\xB6\xA6\x9F\x8F\xBC\xAC\xBF\xAF";
    return std::all_of(at, at + length, [](unsigned char b) { return kPolish.find(char(b)) != std::string_view::npos; });
}

char32_t decodeAt(const unsigned char *at, int length)
{
    char32_t c = at[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (at[i] & 0x3F);
    return c;
}

// The kind of the character at `at`.
Kind kindAt(const unsigned char *at, const unsigned char *end)
{
    if (at >= end)
        return Kind::None;
    if (*at < 0x80)
        return kindOf(*at, Kind::None);
    const int length = sequenceAt(at, end);
    if (length == 0)
        return eightBitLetter(*at) ? Kind::EightBit : Kind::None;
    return kindOf(decodeAt(at, length), Kind::None);
}

// How far a character is from text where it stands. Out of place: a rare Latin letter, a phonetic
// sign or modifier, a Latin diacritic on no Latin letter, a letter of another script alone amid Latin
// letters (an ideograph between two, any other beside one). Never text: a C1 control, a character
// no script assigns, a private character, a mark or a letter of the scripts after Arabic (Syriac,
// NKo, the Indic ones, Khmer...) or of polytonic Greek by a Latin letter or none. Greek and the Cyrillic of
// today stand anywhere (a unit, a letter pasted into a Latin name).
enum class Place { Text, Out, Never };

Place placeOf(char32_t c, Kind before, Kind after)
{
    // beside a letter of 8-bit text, as beside a Latin one; but no ideograph is glued to one
    if (ideograph(c) && (before == Kind::EightBit || after == Kind::EightBit))
        return Place::Out;
    before = before == Kind::EightBit ? Kind::Latin : before;
    after = after == Kind::EightBit ? Kind::Latin : after;
    const bool byLatin = before == Kind::Latin || after == Kind::Latin;
    if (c < 0xA0)
        return Place::Never;
    if (c < 0x180 || (c >= 0x370 && c < 0x460) || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFB00 && c <= 0xFB06)
        || (c >= 0x1F000 && c <= 0x1FAFF) || signAnywhere(c))
        return Place::Text;
    if (c < 0x300)
        return livingLetter(c) ? Place::Text : Place::Out;
    if (c < 0x370) {
        if (before == Kind::Other || (before == Kind::Latin && latinDiacritic(c)))
            return Place::Text;
        return before == Kind::None ? Place::Never : Place::Out;
    }
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000)
        return byLatin ? Place::Never : Place::Text;
    if (QChar::category(c) == QChar::Other_NotAssigned)
        return Place::Never;
    // the scripts after Arabic but for Latin Extended Additional, and polytonic Greek
    const bool rareScript = (c >= 0x700 && c < 0x1E00) || (c >= 0x1F00 && c < 0x2000);
    if (QChar::isMark(c))
        return before == Kind::Other ? Place::Text : rareScript || before == Kind::None ? Place::Never : Place::Out;
    if (before == Kind::Other || after == Kind::Other)
        return Place::Text;  // a word of its own script
    if (QChar::isLetter(c) && ideograph(c))
        return before == Kind::Latin && after == Kind::Latin ? Place::Out : Place::Text;  // "Li李", "東京Trading"
    if (!byLatin)
        return Place::Text;
    return rareScript ? Place::Never : Place::Out;
}

}  // namespace

int sequenceLength(const unsigned char *at, const unsigned char *end) { return sequenceAt(at, end); }

bool firstBeyondAsciiBroken(QByteArrayView line)
{
    const auto *at = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = at + line.size();
    while (at < end && *at < 0x80)
        ++at;
    return at < end && sequenceAt(at, end) == 0;
}

Utf8Line utf8LineOf(QByteArrayView line, bool whole)
{
    Utf8Line result;
    const auto *begin = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = begin + line.size();
    Kind before = Kind::None;
    for (const unsigned char *at = begin; at < end;) {
        const unsigned char b = *at;
        if (b < 0x80) {
            before = kindOf(b, Kind::None);
            ++at;
            continue;
        }
        const int length = sequenceAt(at, end);
        if (length == 0) {
            // a byte of 8-bit text, most of them letters of its page
            ++result.broken;
            result.c1 |= b < 0xA0;
            before = eightBitLetter(b) ? Kind::EightBit : Kind::None;
            ++at;
            continue;
        }
        const char32_t c = decodeAt(at, length);
        const Kind after = kindAt(at + length, end);
        // an ideograph alone whose bytes are Polish letters is 8-bit text ("ćśś"), one that is not
        // stands alone as a name may
        const bool polishIdeograph = ideograph(c) && before == Kind::None && after == Kind::None && polishBytes(at, length);
        const Place place = polishIdeograph ? Place::Never : placeOf(c, before, after);
        if (place == Place::Never
            || (place == Place::Out
                && lettersInAPage(at, length, at > begin ? at[-1] : -1, at + length < end ? at[length] : -1))) {
            ++result.chance;
            for (int i = 1; i < length; ++i)
                result.c1 |= at[i] < 0xA0;
        } else {
            ++result.genuine;
            if (!whole)
                return result;
        }
        before = kindOf(c, before);
        at += length;
    }
    return result;
}

bool readsInOtherByteOrder(QByteArrayView bytes, ImportEncoding order, QStringView text)
{
    // Most of the letters beyond the common scripts read as such with their bytes swapped.
    int beyond = 0;
    int swapped = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (commonScript(c) || ch.isSurrogate())
            continue;
        ++beyond;
        swapped += noScriptOfTheFile(c) && commonScript(char16_t((c << 8) | (c >> 8))) ? 1 : 0;
    }
    if (swapped > 0 && swapped * 2 >= beyond)
        return true;
    // After a byte lost before the line, its text in the other order is one byte on: the letters
    // whose both bytes are not zero come out as others ("SPÓAŋA" for "SPÓŁKA").
    const TextLook look = stringLook(text);
    if (look.odd == 0 || bytes.size() < 3)
        return false;
    const QByteArrayView shifted = bytes.sliced(1, (bytes.size() - 1) & ~qsizetype(1));
    const QString other = QStringDecoder(order == ImportEncoding::Utf16Le ? QStringConverter::Utf16BE
                                                                        : QStringConverter::Utf16LE)
                              .decode(shifted);
    // Only Polish letters and nothing odd tell: a line read in step garbles its own letters one
    // byte on ("`koda" for "Škoda", "}ũ~ka" for "Žižka").
    const TextLook otherLook = stringLook(other);
    const bool polish = std::any_of(other.begin(), other.end(), [](QChar c) { return polishLetter(c.unicode()) && c.unicode() > 0xFF; });
    return polish && otherLook.plausible && otherLook.odd == 0;
}

namespace {

// What the first megabyte of a file tells of UTF-16.
struct Utf16Look {
    qint64 units = 0;
    qint64 zeros[2] = {0, 0};  // zero bytes at even and at odd offsets
    qint64 endsLe = 0;         // CR and LF as units of UTF-16LE, in step with the file's start
    qint64 endsBe = 0;         // and of UTF-16BE
    qint64 byteEnds = 0;       // LF bytes amid bytes that are not zero: line ends of 8-bit text
    bool wholeUnits = true;    // the file's size is a whole number of units
    // The lines of the sample that read badly in UTF-16LE, in UTF-16BE (out of step with their
    // line ends, or as the other order), and the lines read; counted only where zero bytes stand
    // in a quarter of the units at least.
    int badLines[2] = {0, 0};
    int lines[2] = {0, 0};
};

// Reads the lines of the sample in the order and counts those that read badly.
void weighUtf16Lines(QByteArray sample, ImportEncoding order, int &lines, int &bad)
{
    QBuffer buffer(&sample);
    buffer.open(QIODevice::ReadOnly);
    ImportLineReader reader(buffer, order);
    QStringDecoder decoder(order == ImportEncoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    QByteArrayView line;
    bool tooLong = false;
    while (reader.next(line, tooLong)) {
        ++lines;
        if (reader.outOfStep()) {
            ++bad;
            continue;
        }
        decoder.resetState();
        const QString text = decoder.decode(line);
        bad += readsInOtherByteOrder(line, order, text) ? 1 : 0;
    }
}

// From `from` on.
Utf16Look utf16Look(QIODevice &device, qint64 from)
{
    Utf16Look look;
    device.seek(from);
    const QByteArray sample = device.read(kUtf16Sample);
    device.reset();
    const auto *b = reinterpret_cast<const unsigned char *>(sample.constData());
    const qsizetype n = sample.size();
    look.units = n / 2;
    // A DOS end-of-file mark may end a file of 8-bit text.
    const qint64 size = device.size() - from;
    look.wholeUnits = size % 2 == 0 || (sample.size() == size && sample.endsWith(kEndMark));
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = b[i];
        if (c == 0) {
            ++look.zeros[i % 2];
            continue;
        }
        if (c != '\n' && c != '\r')
            continue;
        const bool zeroBefore = i > 0 && b[i - 1] == 0;
        const bool zeroAfter = i + 1 < n && b[i + 1] == 0;
        if (i % 2 == 0 && zeroAfter)
            ++look.endsLe;
        else if (i % 2 == 1 && zeroBefore)
            ++look.endsBe;
        else if (c == '\n' && !zeroBefore && !zeroAfter)
            ++look.byteEnds;
    }
    // Only text with zero bytes in a quarter of its units may be UTF-16 without a mark.
    if (look.units > 0 && std::max(look.zeros[0], look.zeros[1]) * 4 >= look.units) {
        weighUtf16Lines(sample, ImportEncoding::Utf16Le, look.lines[0], look.badLines[0]);
        weighUtf16Lines(sample, ImportEncoding::Utf16Be, look.lines[1], look.badLines[1]);
    }
    return look;
}

bool fitsUtf16(const Utf16Look &look, ImportEncoding encoding)
{
    return (encoding == ImportEncoding::Utf16Le ? look.endsLe : look.endsBe) > 0 || look.byteEnds == 0;
}

// UTF-16 without a byte-order mark: text of Latin letters and signs has a zero byte in most of
// its units, on the one side of each unit alone, and line ends in step with them. Where a byte
// was lost or added near the file's start, the zero bytes stand on the other side of most units:
// the order is then the one in which fewer lines read badly (in the other order the lines before
// the lost byte read as CJK, those after it with their letters garbled), if few do. A file that
// reads well in neither order is no UTF-16 to be read without a mark.
std::optional<ImportEncoding> unmarkedUtf16(const Utf16Look &look)
{
    for (const ImportEncoding encoding : {ImportEncoding::Utf16Le, ImportEncoding::Utf16Be}) {
        const int side = encoding == ImportEncoding::Utf16Le ? 0 : 1;
        const qint64 high = look.zeros[1 - side];
        const qint64 low = look.zeros[side];
        if (look.units == 0 || high * 4 < look.units || low * 8 > high || !fitsUtf16(look, encoding))
            continue;
        if (look.wholeUnits && look.badLines[side] == 0)
            return encoding;
        const int best = look.badLines[0] <= look.badLines[1] ? 0 : 1;
        if (look.badLines[best] * 4 > look.lines[best])
            return std::nullopt;
        return best == 0 ? ImportEncoding::Utf16Le : ImportEncoding::Utf16Be;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace text

QString importEncodingName(ImportEncoding encoding)
{
    switch (encoding) {
    case ImportEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case ImportEncoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case ImportEncoding::Iso88592:
        return QStringLiteral("ISO-8859-2");
    case ImportEncoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case ImportEncoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    }
    return {};
}

namespace text {

qint64 strayZeroBefore(QIODevice &device, ImportEncoding encoding)
{
    if (!utf16(encoding))
        return 0;
    device.reset();
    const QByteArray start = device.peek(3);
    return start.size() == 3 && start.at(0) == 0 && start.mid(1) == byteOrderMark(encoding) ? 1 : 0;
}

}  // namespace text

bool readsAsUtf16(QIODevice &device, ImportEncoding encoding)
{
    return text::fitsUtf16(text::utf16Look(device, text::strayZeroBefore(device, encoding)), encoding);
}

ImportEncodingFound findImportEncoding(QIODevice &device)
{
    ImportEncodingFound found;
    device.reset();
    const QByteArray start = device.peek(3);
    if (start.startsWith(text::byteOrderMark(ImportEncoding::Utf8))) {
        found.reason = EncodingReason::Utf8Mark;
        return found;
    }
    qint64 from = 0;
    // A zero byte before a UTF-16 mark (a byte added to the file's start) is passed over.
    for (const ImportEncoding marked : {ImportEncoding::Utf16Le, ImportEncoding::Utf16Be}) {
        const qint64 stray = text::strayZeroBefore(device, marked);
        if (!start.mid(stray).startsWith(text::byteOrderMark(marked)))
            continue;
        if (text::fitsUtf16(text::utf16Look(device, stray), marked)) {
            found.encoding = marked;
            found.reason = EncodingReason::Utf16Mark;
            found.strayByte = stray > 0;
            device.reset();
            return found;
        }
        from = stray + 2;  // 8-bit text after the mark
    }
    if (from == 0) {
        if (const std::optional<ImportEncoding> unmarked = text::unmarkedUtf16(text::utf16Look(device, 0))) {
            found.encoding = *unmarked;
            found.reason = EncodingReason::ZeroBytes;
            return found;
        }
    }
    // The lines of the file by what they are as UTF-8, up to a DOS end-of-file mark: bytes after it
    // are no text of the file.
    device.seek(from);
    ImportLineReader reader(device);
    QByteArrayView line;
    bool tooLong = false;
    // The page is judged from every 8-bit line of the file: only the words that hold a byte the two
    // pages read otherwise are looked at closer, the rest is a scan of the bytes.
    int utf8Lines = 0;
    int eightBitLines = 0;
    bool damaged = false;  // a line of UTF-8 letters with bytes of none
    bool broken = false;
    bool c1 = false;
    text::PageJudgement judgement;
    while (reader.next(line, tooLong)) {
        if (tooLong || !text::beyondAscii(line))
            continue;
        const bool valid = line.isValidUtf8();
        // A line whose first byte beyond ASCII is of no UTF-8 character is 8-bit text without a
        // closer look: only its bytes 0x80-0x9F and its words tell.
        if (!valid && text::firstBeyondAsciiBroken(line)) {
            ++eightBitLines;
            broken = true;
            if (!c1)
                c1 = judgement.weigh(line);
            continue;
        }
        const text::Utf8Line utf8 = text::utf8LineOf(line, !valid);
        if (utf8.utf8()) {
            ++utf8Lines;
            damaged |= !valid;
            c1 |= utf8.c1;
            // a line that is not valid UTF-8 tells the page all the same
            if (!valid && !c1)
                judgement.weigh(line);
            continue;
        }
        ++eightBitLines;
        broken |= !valid;
        // Bytes 0x80-0x9F tell Windows-1250; until they do, the words tell the page.
        c1 |= utf8.c1;
        if (!c1)
            judgement.weigh(line);
    }
    device.reset();
    if (eightBitLines == 0 && !damaged) {
        found.reason = EncodingReason::Plain;
        return found;
    }
    ImportEncodingFound page = c1 ? ImportEncodingFound{} : judgement.found();
    if (c1) {
        page.encoding = ImportEncoding::Windows1250;
        page.reason = EncodingReason::C1Bytes;
    }
    if (utf8Lines >= eightBitLines) {
        // UTF-8 with a few lines that are not: those are read in the page their bytes tell.
        found.reason = EncodingReason::Damaged;
        found.page = page.doubtful ? ImportEncoding::Windows1250 : page.encoding;
        return found;
    }
    page.page = page.encoding;
    page.byChance = !broken;
    // Whether a line reads as text only in the page not found.
    page.linesOfOtherPage = c1 || judgement.textLines[page.encoding == ImportEncoding::Iso88592 ? 0 : 1] > 0;
    return page;
}

ImportEncoding detectImportEncoding(QIODevice &device) { return findImportEncoding(device).encoding; }

}  // namespace kv::admin
