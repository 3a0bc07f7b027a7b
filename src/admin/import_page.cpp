// Telling Windows-1250 from ISO-8859-2 by the bytes the two pages read otherwise, each judged in
// the word it stands in.

#include "admin/import_text.h"

#include <QChar>
#include <QVarLengthArray>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <string_view>

namespace kv::admin::text {

namespace {

constexpr int kWindows = 0;
constexpr int kIso = 1;

// What a byte is as one page reads it.
enum ReadTrait : quint8 {
    kLetter = 1 << 0,
    kLower = 1 << 1,
    kUpper = 1 << 2,
    kVowel = 1 << 3,
    kDigit = 1 << 4,
    kPolishOnly = 1 << 5,  // a letter of Polish alone: ą ę ł ń ś ź ż
    kSlavicOnly = 1 << 6,  // one Czech, Slovak or the South Slavic languages write and Polish does not: š ž č ř ě ů ť ď ň ľ ĺ ŕ đ
};

// What a byte is whichever page reads it.
enum ByteTrait : quint16 {
    kInWord = 1 << 0,     // a letter or a digit in either page, or a byte the pages read otherwise
    kDiffers = 1 << 1,    // 0xA1-0xBE: a letter in one page at least, and another character in the other
    kNoIsoText = 1 << 2,  // 0x80-0x9F: a character of Windows-1250, a C1 control in ISO-8859-2
    kNoText = 1 << 3,     // 0x81, 0x83, 0x88, 0x90, 0x98: undefined in Windows-1250, a control in ISO-8859-2
    kPolish = 1 << 4,     // a letter of Polish alone that both pages write alike: ł ę ń ć ż
    kCzechSlovak = 1 << 5,  // one of Czech or Slovak alone: ř ě ů č ň ď ĺ ŕ ô ä ý
    kForeign = 1 << 6,    // any other letter Polish does not write (á é í ú ö ü ő ű ç ë...)
};

// Plain arrays: the judgement looks a byte up several times, also in builds that do not inline.
struct Traits {
    quint8 read[2][256] = {};  // by page
    quint16 byte[256] = {};
};

char16_t readingOf(int page, int b)
{
    if (b < 0x80)
        return char16_t(b);
    return tableOf(page == kWindows ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592)[std::size_t(b - 0x80)];
}

Traits makeTraits()
{
    static constexpr std::u16string_view kVowels = u"aeiouyAEIOUYóÓáÁéÉíÍúÚýÝôÔäÄěĚůŮöÖüÜőŐűŰëË";
    static constexpr std::u16string_view kPolishLetters = u"łŁęĘńŃćĆżŻ";
    static constexpr std::u16string_view kCzechSlovakLetters = u"řŘěĚůŮčČňŇďĎĺĹŕŔôÔäÄýÝ";
    static constexpr std::u16string_view kNeutral = u"óÓ";
    static constexpr std::u16string_view kPolishOnlyLetters = u"ąĄęĘłŁńŃśŚźŹżŻ";
    static constexpr std::u16string_view kSlavicOnlyLetters = u"šŠžŽčČřŘěĚůŮťŤďĎňŇľĽĺĹŕŔđĐ";
    Traits t;
    for (int b = 0; b < 256; ++b) {
        bool letter = false;
        for (int page : {kWindows, kIso}) {
            const char16_t c = readingOf(page, b);
            quint8 &r = t.read[page][b];
            if (c >= '0' && c <= '9')
                r |= kDigit;
            // the spacing accents ("ˇ", "˘", "˛") are signs, though modifier letters
            if (c != 0 && QChar::isLetter(c) && QChar::category(c) != QChar::Letter_Modifier) {
                r |= kLetter;
                letter = true;
                if (QChar::isLower(c))
                    r |= kLower;
                if (QChar::isUpper(c))
                    r |= kUpper;
                if (kVowels.find(c) != std::u16string_view::npos)
                    r |= kVowel;
                if (kPolishOnlyLetters.find(c) != std::u16string_view::npos)
                    r |= kPolishOnly;
                if (kSlavicOnlyLetters.find(c) != std::u16string_view::npos)
                    r |= kSlavicOnly;
            }
        }
        quint16 &bt = t.byte[b];
        const char16_t windows = readingOf(kWindows, b);
        const char16_t iso = readingOf(kIso, b);
        if ((b < 0x80 && (t.read[0][b] & (kLetter | kDigit))) || (b >= 0x80 && letter))
            bt |= kInWord;
        if (b >= 0x80 && b <= 0x9F)
            bt |= windows != 0 ? kNoIsoText : kNoText;
        if (b >= 0xA1 && b <= 0xBE && windows != iso && letter)
            bt |= kDiffers | kInWord;
        if (b >= 0xC0 && windows == iso && letter) {
            if (kPolishLetters.find(windows) != std::u16string_view::npos)
                bt |= kPolish;
            else if (kCzechSlovakLetters.find(windows) != std::u16string_view::npos)
                bt |= kCzechSlovak;
            else if (kNeutral.find(windows) == std::u16string_view::npos)
                bt |= kForeign;
        }
    }
    // Ł, ł, Ż, ż stand below 0xC0 alike in both pages.
    for (const int b : {0xA3, 0xB3, 0xAF, 0xBF})
        t.byte[b] |= kPolish;
    return t;
}

const Traits &traits()
{
    static const Traits t = makeTraits();
    return t;
}

enum class Language { None, Polish, CzechSlovak, Foreign };

// The first byte beyond ASCII from `p` on, or `end`: eight bytes at a time.
const unsigned char *nextBeyondAscii(const unsigned char *p, const unsigned char *end)
{
    while (end - p >= 8) {
        quint64 bytes;
        std::memcpy(&bytes, p, 8);
        if (const quint64 high = bytes & 0x8080808080808080ULL; high != 0)
            return p + (std::countr_zero(qFromLittleEndian(high)) >> 3);
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// What the byte at `p` is whichever page reads it, in its line from `begin`: "ć" after "vi" is
// no Polish letter, but the ending of a Serbian or Croatian name ("Boškovića", "Petrović").
quint16 byteAt(const Traits &t, const unsigned char *p, const unsigned char *begin)
{
    quint16 bt = t.byte[*p];
    if ((*p == 0xE6 || *p == 0xC6) && p - begin >= 2 && (p[-1] | 0x20) == 'i' && (p[-2] | 0x20) == 'v')
        bt &= quint16(~kPolish);
    return bt;
}

struct LetterCount {
    int polish = 0;
    int czechSlovak = 0;
    int foreign = 0;
    void add(quint16 byteTrait)
    {
        polish += (byteTrait & kPolish) ? 1 : 0;
        czechSlovak += (byteTrait & kCzechSlovak) ? 1 : 0;
        foreign += (byteTrait & kForeign) ? 1 : 0;
    }
    Language language() const
    {
        if (polish > 0 && czechSlovak == 0)
            return Language::Polish;
        if (czechSlovak > 0 && polish == 0)
            return Language::CzechSlovak;
        if (foreign > 0 && polish == 0 && czechSlovak == 0)
            return Language::Foreign;
        return Language::None;
    }
};

// What one byte the pages read otherwise tells.
enum class Verdict { None, Windows, Iso, Open };

// The word [at, end) of a line, and what the line as a whole holds.
struct Word {
    const unsigned char *at;
    const unsigned char *end;
    bool digit = false;
    bool letters[2] = {false, false};  // by page, beside the byte judged
    Language language = Language::None;
};

struct LineFacts {
    bool pairedGuillemets = false;  // "«" and "»" both in the line: quotation marks
    Language language = Language::None;
};

const Traits &kTraits = traits();

quint8 readAt(int page, const unsigned char *p, const Word &w)
{
    return p >= w.at && p < w.end ? kTraits.read[page][*p] : quint8(0);
}

// A reading no text has at `p` in the page: a capital after a small letter, a small letter
// before a capital, or in Windows-1250 (whose such capitals are Slovak "Ľ" and Polish "Ą", of no
// acronym) a capital amid a word between a capital and a small letter ("DĽina").
bool caseBreak(int page, const unsigned char *p, const Word &w)
{
    const quint8 self = readAt(page, p, w);
    const quint8 before = readAt(page, p - 1, w);
    const quint8 after = readAt(page, p + 1, w);
    // In ISO-8859-2 a capital starting a word before a capital and a small letter ("ŽZłota" for
    // "®Złota", "ŠFirma" for "©Firma").
    const bool startsTwoCapitals = p == w.at && (self & kUpper) && (after & kUpper) && (readAt(page, p + 2, w) & kLower);
    return ((self & kUpper) && (before & kLower)) || ((self & kLower) && (after & kUpper))
           || (page == kWindows && (self & kUpper) && (before & kUpper) && (after & kLower))
           || (page == kIso && startsTwoCapitals);
}

// Windows-1250 reads a sign at `p` where no text has one: between two letters of its word, or by
// one ("CZĘ¦CI", "gę¶l±"), but signs by a word that text writes so ("10k±5%", "100µF", "ABC®",
// «quoted»).
bool signInWord(const unsigned char *p, const Word &w, const LineFacts &line)
{
    const bool letters = w.letters[kWindows];
    const bool last = p + 1 == w.end;
    switch (*p) {
    case 0xA1:  // "ˇ"
        return true;
    case 0xA6:  // "¦"
    case 0xAC:  // "¬"
    case 0xB6:  // "¶"
        return letters;
    case 0xA9:  // "©", "®": a trade mark after a name
    case 0xAE:
        return letters && !(last && (readAt(kWindows, p - 1, w) & kLetter));
    case 0xAB:  // "«", "»": quotation marks where the line holds both
    case 0xBB:
        return letters && !line.pairedGuillemets;
    case 0xB1:  // "±", "µ": signs of numbers ("10k±5%", "100µF")
    case 0xB5:
        return letters && !w.digit;
    default:
        return false;
    }
}

bool betweenLetters(const unsigned char *p, const Word &w)
{
    return (readAt(kWindows, p - 1, w) & kLetter) && (readAt(kWindows, p + 1, w) & kLetter);
}

// A sign of Windows-1250 by a word's edge ("®Złota", "Złota®", "µl") whose ISO-8859-2 letter no word
// of the languages an office meets writes there: "Ą" starting a word (but in the
// forms of "ąkły"), "Ś" starting a word before a consonant Polish does not write after it, "Ź" but
// before r, l, d, g; a Polish letter in a Czech, Slovak or foreign word, a Czech or Slovak one in a
// word with letters Czech and Slovak do not write (a Polish word is told by the word's readings).
bool letterMisfitsByWord(const unsigned char *p, const Word &w)
{
    const unsigned char b = *p;
    const bool polishLetter = b == 0xB1 || b == 0xA1 || b == 0xB6 || b == 0xA6 || b == 0xAC;  // ą Ą ś Ś Ź
    const bool czechLetter = b == 0xA9 || b == 0xAE || b == 0xAB || b == 0xBB || b == 0xB5;   // Š Ž Ť ť ľ
    // "w" Czech and Slovak do not write, nor "ö ü ő ű ß" (German, Hungarian)
    const bool notCzech = std::any_of(w.at, w.end, [](unsigned char c) {
        return (c | 0x20) == 'w' || c == 0xF6 || c == 0xD6 || c == 0xFC || c == 0xDC || c == 0xF5 || c == 0xD5
               || c == 0xFB || c == 0xDB || c == 0xDF;
    });
    const bool foreignWord = w.language == Language::CzechSlovak || w.language == Language::Foreign;
    if (polishLetter && foreignWord) {
        // Polish writes "ą" ending a foreign name it declines ("Bélą", "Méridą"), but not after a
        // vowel ("Vargová", "Győző", "Tímea")
        if (b != 0xB1 || p + 1 != w.end)
            return true;
        const char16_t before = p > w.at ? readingOf(kIso, p[-1]) : u' ';
        return std::u16string_view(u"áéýőűöüaouyAOUY").find(before) != std::u16string_view::npos;
    }
    if (czechLetter && notCzech)
        return true;
    // at a word's start before a small letter (acronyms write capitals before anything)
    if (p != w.at || p + 1 >= w.end || p[1] >= 0x80 || !(readAt(kIso, p + 1, w) & kLower))
        return false;
    const char next = char(p[1]);
    switch (b) {
    case 0xA1:
    case 0xB1:
        return !(next == 'k' && w.end - p >= 3 && (p[2] == 0xB3 || p[2] == 0xA3 || (p[2] | 0x20) == 'l'));
    case 0xA6:
    case 0xB6:
        return std::string_view("clmnprw").find(next) == std::string_view::npos && !(readAt(kIso, p + 1, w) & kVowel);
    case 0xAC:
        return std::string_view("rldg").find(next) == std::string_view::npos && !(readAt(kIso, p + 1, w) & kVowel);
    default:
        return false;
    }
}

// "µ" before the letters of a unit ending the word ("µl", "µm", "µF", "µmol"): in ISO-8859-2 "ľ"
// before a consonant of a word with no vowel, no word of any language.
bool microUnit(const unsigned char *p, const Word &w)
{
    if (*p != 0xB5 || p + 1 >= w.end || w.end - p > 4)
        return false;
    static constexpr std::string_view kUnits = "lmgsFAVWHJKNPTCm";
    for (const unsigned char *q = p + 1; q < w.end; ++q) {
        if (*q >= 0x80 || kUnits.find(char(*q)) == std::string_view::npos)
            return false;
    }
    return true;
}

bool nextIs(const unsigned char *p, const Word &w, std::string_view letters)
{
    return p + 1 < w.end && letters.find(char(p[1] | 0x20)) != std::string_view::npos;
}

// "©" or "®" ending a word after a capital: in Windows-1250 a sign after a name in capitals, in
// ISO-8859-2 its last letter "Š" or "Ž".
bool signEndingCapitals(const unsigned char *p, const Word &w)
{
    return (*p == 0xA9 || *p == 0xAE) && p + 1 == w.end && (readAt(kWindows, p - 1, w) & kUpper);
}

// A spelling no Polish or Slovak word has, in the reading of `page`.
bool noSpelling(int page, const unsigned char *p, const Word &w)
{
    const bool beforeVowel = (readAt(page, p + 1, w) & kVowel) != 0;
    const unsigned char b = *p;
    if (page == kWindows) {
        // "ą" before a vowel, or starting a word before a consonant but in the forms of "ąkły" (also
        // after "nie"); "ą" amid a word after a vowel but "i" (Polish writes it so only at a word's
        // end, "ideą": "Zaloąka", "OĄGA"), but in "nieąkły"; "ą" before a letter but "c" in a word
        // with "v", "q" or "x", which only borrowed words write, their "ą" at the end or in "-ąc"
        // ("Avtoprevozniątvo"); "Ľ" starting a word before r, d, g, l; "ľ" before e or i.
        const bool start = p == w.at || (p - w.at == 3 && (w.at[0] | 0x20) == 'n' && (w.at[1] | 0x20) == 'i'
                                          && (w.at[2] | 0x20) == 'e');
        const bool akly = w.end - p >= 3 && (p[1] | 0x20) == 'k'
                          && (p[2] == 0xB3 || p[2] == 0xA3 || (p[2] | 0x20) == 'l');
        const bool beforeConsonant = p + 1 < w.end && p[1] < 0x80 && (readAt(page, p + 1, w) & kLetter) && !beforeVowel;
        const bool amid = p + 1 < w.end && (readAt(page, p + 1, w) & kLetter);
        const bool afterVowel = (readAt(page, p - 1, w) & kVowel) && (p[-1] | 0x20) != 'i';
        const bool borrowed = amid && (p[1] | 0x20) != 'c' && std::any_of(w.at, w.end, [](unsigned char c) {
                                  c |= 0x20;
                                  return c == 'v' || c == 'q' || c == 'x';
                              });
        return ((b == 0xB9 || b == 0xA5)
                && (beforeVowel || (start && beforeConsonant && !akly) || (amid && afterVowel && !(start && akly)) || borrowed))
               || (b == 0xBC && p == w.at && nextIs(p, w, "rdgl")) || (b == 0xBE && nextIs(p, w, "ei"));
    }
    // "ą", "ś", "ź" before a vowel, but "dź" of borrowed words ("Dźakarta", "Dźina"), and capitals,
    // which acronyms write before anything ("NFOŚiGW"); "ą", "ľ" amid digits.
    const bool afterD = p > w.at && (p[-1] | 0x20) == 'd';
    return ((b == 0xB1 || b == 0xB6) && beforeVowel) || (b == 0xBC && beforeVowel && !afterD)
           || ((b == 0xB1 || b == 0xB5) && w.digit);
}

Verdict byLanguage(unsigned char b, Language language)
{
    switch (b) {
    case 0xB9:  // "ą", "Ą" or "š", "Ľ"
    case 0xA5:
        return language == Language::Polish        ? Verdict::Windows
               : language == Language::CzechSlovak ? Verdict::Iso
               : language == Language::Foreign     ? Verdict::Open
                                                   : Verdict::None;
    case 0xBC:  // "Ľ" or "ź"
        return language == Language::Polish        ? Verdict::Iso
               : language == Language::CzechSlovak ? Verdict::Windows
               : language == Language::Foreign     ? Verdict::Open
                                                   : Verdict::None;
    case 0xB1:  // signs or "ą", "Ą", "ś", "Ś", "Ź"
    case 0xA1:
    case 0xB6:
    case 0xA6:
    case 0xAC:
        return language == Language::Polish ? Verdict::Iso : Verdict::None;
    case 0xBE:  // "ľ" or "ž": Slovak writes both
        return Verdict::Open;
    default:  // signs or "Š", "Ž", "Ť", "ť", "ľ"
        return language == Language::CzechSlovak ? Verdict::Iso : Verdict::None;
    }
}

// What a line tells, by the strongest evidence of each of its bytes.
struct LineWeight {
    bool noText[2] = {false, false};  // a reading of the page no text has
    int votes[2] = {0, 0};
    int spellingVotes[2] = {0, 0};  // those of the votes a spelling gave
    int open = 0;
    // Bytes that only the language of the file can tell: in a word and a line of no language.
    int undecided = 0;
    // Words whose only evidence is an ISO-8859-2 letter by their edge that Windows-1250 reads as a sign.
    int edgeWords = 0;
    // The line's language by the letters both pages write alike.
    Language language = Language::None;
    bool c1 = false;  // a byte 0x80-0x9F
};

// A word's verdicts as onWord is told them.
constexpr int kOpenWord = 2;
constexpr int kUndecidedWord = 3;
constexpr int kEdgeWord = 4;

// What the line tells; with `kVotes` false only which page reads it as no text, the spelling and
// language of its words left alone.
template <bool kVotes, typename OnWord>
LineWeight weighLine(QByteArrayView line, OnWord &&onWord)
{
    const Traits &t = traits();
    const auto *begin = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = begin + line.size();
    LineWeight weight;
    LineFacts facts;
    LetterCount lineLetters;
    bool guillemets[2] = {false, false};
    // The bytes the pages read otherwise, where the words that tell anything stand.
    QVarLengthArray<const unsigned char *, 32> differing;
    for (const unsigned char *p = nextBeyondAscii(begin, end); p < end; p = nextBeyondAscii(p + 1, end)) {
        const unsigned char b = *p;
        const quint16 bt = byteAt(t, p, begin);
        if (bt & kNoText) {
            // A byte neither page reads: the line tells nothing.
            weight.noText[kWindows] = weight.noText[kIso] = true;
            weight.c1 = true;
            return weight;
        }
        if (bt & kNoIsoText) {
            weight.noText[kIso] = true;
            weight.c1 = true;
        }
        if (bt & kDiffers)
            differing.append(p);
        guillemets[0] |= b == 0xAB;
        guillemets[1] |= b == 0xBB;
        lineLetters.add(bt);
    }
    weight.language = lineLetters.language();
    if (differing.isEmpty())
        return weight;
    facts.pairedGuillemets = guillemets[0] && guillemets[1];
    facts.language = weight.language;

    LineWeight lower;  // what spelling and language tell, counted where no reading is impossible
    // Only the words that hold a byte the pages read otherwise tell anything: each is taken from
    // such a byte, back to its start and on to its end.
    const unsigned char *p = begin;
    for (const unsigned char *at : differing) {
        if (at < p)
            continue;  // in the word weighed last
        const unsigned char *start = at;
        while (start > begin && (t.byte[start[-1]] & kInWord))
            --start;
        Word w{start, start};
        LetterCount letters;
        int letterCount[2] = {0, 0};
        quint8 kinds[2] = {0, 0};
        while (w.end < end && (t.byte[*w.end] & kInWord)) {
            const quint16 bt = byteAt(t, w.end, begin);
            letters.add(bt);
            w.digit |= (t.read[0][*w.end] & kDigit) != 0;
            // (a foreign name starting with its own letter takes Polish endings: "Škodą")
            const quint8 kindsHere = w.end == w.at ? quint8(~kSlavicOnly) : quint8(0xFF);
            for (int page : {kWindows, kIso}) {
                letterCount[page] += (t.read[page][*w.end] & kLetter) ? 1 : 0;
                kinds[page] |= t.read[page][*w.end] & kindsHere;
            }
            ++w.end;
        }
        p = w.end;
        // A reading with a letter only Polish writes and, after its first letter, one Polish never
        // does ("Śnienabieranš", "mšż") is no word of any language: the pages' readings of the word
        // tell as a spelling.
        bool mixed[2];
        for (int page : {kWindows, kIso})
            mixed[page] = (kinds[page] & (kPolishOnly | kSlavicOnly)) == (kPolishOnly | kSlavicOnly);
        // The word's language where its letters tell Polish, Czech or Slovak, else its line's; letters
        // of other languages tell only where nothing else does.
        w.language = letters.language();
        Language language = w.language;
        if (language == Language::None || language == Language::Foreign) {
            if (facts.language != Language::None && facts.language != Language::Foreign)
                language = facts.language;
            else if (language == Language::None)
                language = facts.language;
        }
        int told = -1;  // the last verdict: kWindows, kIso, kOpenWord or kUndecidedWord
        bool byEdge = false;  // a sign by the word's edge whose other letter fits
        for (const unsigned char *q = w.at; q < w.end; ++q) {
            if (!(t.byte[*q] & kDiffers))
                continue;
            // The letters of the word beside this byte, in each reading.
            for (int page : {kWindows, kIso})
                w.letters[page] = letterCount[page] - ((t.read[page][*q] & kLetter) ? 1 : 0) > 0;
            // A sign between letters reads as no text, and so does a case break; a case break of the
            // other page's letter tells more than a sign by a word.
            const bool sign = signInWord(q, w, facts);
            const bool between = betweenLetters(q, w);
            const bool notIso = caseBreak(kIso, q, w);
            const bool notWindows = (sign && between) || caseBreak(kWindows, q, w);
            if (notWindows != notIso) {
                weight.noText[notWindows ? kWindows : kIso] = true;
                if (!kVotes && weight.noText[kWindows] && weight.noText[kIso])
                    return weight;
                told = notWindows ? kIso : kWindows;
                continue;
            }
            // Once a page reads the line as no text only the other page's reading can tell more.
            if (!kVotes || weight.noText[kWindows] || weight.noText[kIso])
                continue;
            // a letter alone or a sign alone ("¦" or "Ś" between two words): no language tells
            const bool lone = w.end - w.at == 1 && *q != 0xA1 && (t.read[kIso][*q] & kLetter) && !(t.read[kWindows][*q] & kLetter);
            // A sign by a word's edge whose other page's letter fits the word there ("¦przechwalał",
            // "Erzsébet±" or "Świat", "ideą") may be either: it tells ISO-8859-2 only weakly.
            const bool edge = sign && !between && !notIso && !lone;
            const bool edgeMisfit = edge && (letterMisfitsByWord(q, w) || microUnit(q, w) || mixed[kIso]);
            if (edge && !edgeMisfit) {
                byEdge = true;
                continue;
            }
            const bool spellsNotWindows = noSpelling(kWindows, q, w) || mixed[kWindows];
            const bool spellsNotIso = noSpelling(kIso, q, w) || microUnit(q, w) || edgeMisfit || mixed[kIso];
            Verdict verdict = Verdict::None;
            if (lone) {
                verdict = byLanguage(*q, language) == Verdict::None ? Verdict::None : Verdict::Open;
            } else if (spellsNotWindows != spellsNotIso) {
                verdict = spellsNotWindows ? Verdict::Iso : Verdict::Windows;
                ++lower.spellingVotes[spellsNotWindows ? kIso : kWindows];
            } else if (signEndingCapitals(q, w)) {
                // "©", "®" after a name in capitals, or "Š", "Ž" ending a Czech, Slovak or South
                // Slavic one ("BENEŠ", "TOMAŽ"): Polish writes neither
                verdict = language == Language::Polish        ? Verdict::None
                          : language == Language::CzechSlovak ? Verdict::Iso
                                                               : Verdict::Open;
            } else {
                verdict = byLanguage(*q, language);
                // "ą" or "š" ending a word after "o" or "a" ("Bartoš", "stoą") where no language tells
                if (verdict == Verdict::None && *q == 0xB9 && q + 1 == w.end && q > w.at
                    && ((q[-1] | 0x20) == 'o' || (q[-1] | 0x20) == 'a'))
                    verdict = Verdict::Open;
                // A byte whose reading only a language tells, in a word and line of none: the
                // file's other lines may tell it.
                if (verdict == Verdict::None && language == Language::None
                    && byLanguage(*q, Language::CzechSlovak) != Verdict::None) {
                    ++lower.undecided;
                    told = told < 0 ? kUndecidedWord : told;
                }
            }
            switch (verdict) {
            case Verdict::Windows:
                ++lower.votes[kWindows];
                told = kWindows;
                break;
            case Verdict::Iso:
                ++lower.votes[kIso];
                told = kIso;
                break;
            case Verdict::Open:
                ++lower.open;
                told = told < 0 || told == kUndecidedWord ? kOpenWord : told;
                break;
            case Verdict::None:
                break;
            }
        }
        // A word whose only evidence is a letter by its edge counts as such.
        if (byEdge && (told < 0 || told == kUndecidedWord)) {
            ++lower.edgeWords;
            told = kEdgeWord;
        }
        if (told >= 0)
            onWord(QByteArrayView(reinterpret_cast<const char *>(w.at), w.end - w.at), told);
    }
    // A line one page cannot read is that page's other's, whatever its other bytes say.
    if (!weight.noText[kWindows] && !weight.noText[kIso]) {
        weight.votes[kWindows] = lower.votes[kWindows];
        weight.votes[kIso] = lower.votes[kIso];
        weight.spellingVotes[kWindows] = lower.spellingVotes[kWindows];
        weight.spellingVotes[kIso] = lower.spellingVotes[kIso];
        weight.open = lower.open;
        weight.undecided = lower.undecided;
        weight.edgeWords = lower.edgeWords;
    }
    return weight;
}

}  // namespace

bool PageJudgement::weigh(QByteArrayView line)
{
    struct Told {
        QByteArrayView word;
        int verdict;
    };
    QVarLengthArray<Told, 4> told;
    const LineWeight w = weighLine<true>(line, [&told](QByteArrayView word, int verdict) {
        if (told.size() < kPageWords)
            told.append({word, verdict});
    });
    ++linesBeyondAscii;
    polishLines += w.language == Language::Polish ? 1 : 0;
    czechSlovakLines += w.language == Language::CzechSlovak ? 1 : 0;
    // A line neither page reads tells nothing; a line one page reads as no text tells only that.
    const int textPage = w.noText[kWindows] == w.noText[kIso] ? -1 : w.noText[kWindows] ? kIso : kWindows;
    if (textPage >= 0)
        ++textLines[textPage];
    // The words that told, the first few of each kind (a file repeats its words: no copy is made
    // of one kept already).
    const auto keep = [this](QList<QByteArray> &list, QByteArrayView word) {
        if (std::any_of(list.cbegin(), list.cend(), [word](const QByteArray &kept) { return kept == word; }))
            return;
        if (list.size() >= kPageWords)
            moreWords = true;
        else
            list.append(word.toByteArray());
    };
    if (w.noText[kWindows] || w.noText[kIso]) {
        for (const Told &t : told) {
            if (t.verdict == textPage && votedWords[textPage].size() < kPageWords)
                keep(votedWords[textPage], t.word);
        }
        return w.c1;
    }
    votes[kWindows] += w.votes[kWindows];
    votes[kIso] += w.votes[kIso];
    spellingVotes[kWindows] += w.spellingVotes[kWindows];
    spellingVotes[kIso] += w.spellingVotes[kIso];
    open += w.open;
    undecided += w.undecided;
    edgeWords += w.edgeWords;
    for (const Told &t : told) {
        keep(t.verdict == kOpenWord        ? openWords
             : t.verdict == kUndecidedWord ? undecidedWords
             : t.verdict == kEdgeWord      ? edgeWordList
                                           : votedWords[t.verdict],
             t.word);
    }
    return false;
}

ImportEncodingFound PageJudgement::found() const
{
    ImportEncodingFound found;
    found.encoding = ImportEncoding::Windows1250;
    found.reason = EncodingReason::Language;
    QList<QByteArray> named;
    // The strongest evidence decides, a weaker one raises no doubt against it: a language's vote
    // yields to a spelling, and both to the lines only one page reads as text. A letter by a word's
    // edge that the other page reads as a sign is the weakest: it tells the page alone only in two
    // words or more, and leaves it in doubt against as few votes of a language for the other.
    if (textLines[kWindows] > 0 || textLines[kIso] > 0) {
        const int page = textLines[kIso] > textLines[kWindows] ? kIso : kWindows;
        found.encoding = page == kIso ? ImportEncoding::Iso88592 : ImportEncoding::Windows1250;
        found.doubtful = spellingVotes[1 - page] > 0;
        named = found.doubtful ? votedWords[1 - page] : votedWords[page];
    } else if (votes[kWindows] > 0 || votes[kIso] > 0) {
        const bool bySpelling = spellingVotes[kWindows] > 0 || spellingVotes[kIso] > 0;
        const int *told = bySpelling ? spellingVotes : votes;
        found.doubtful = told[kWindows] > 0 && (told[kIso] > 0 || (!bySpelling && edgeWords >= told[kWindows]));
        if (!found.doubtful && told[kIso] > 0)
            found.encoding = ImportEncoding::Iso88592;
        named = found.doubtful ? votedWords[kWindows] + votedWords[kIso] + edgeWordList
                               : votedWords[found.encoding == ImportEncoding::Iso88592 ? kIso : kWindows];
    } else if (edgeWords > 0) {
        found.encoding = ImportEncoding::Iso88592;
        found.doubtful = edgeWords < 2;
        named = edgeWordList;
    } else {
        // In a file whose lines are mostly Czech, Slovak or South Slavic and none Polish, a byte no
        // language of its word or line tells ("Bartoš": "ą" or "š") is left open as well.
        const bool plainlyCzechSlovak = polishLines == 0 && czechSlovakLines >= 2 && czechSlovakLines * 2 > linesBeyondAscii;
        found.doubtful = open > 0 || (plainlyCzechSlovak && undecided > 0);
        found.reason = EncodingReason::Default;
        named = openWords;
        if (plainlyCzechSlovak)
            named += undecidedWords;
    }
    found.page = found.encoding;
    found.moreWords = moreWords || named.size() > kPageWords;
    for (const QByteArray &word : named.mid(0, kPageWords)) {
        QString windows(word.size(), Qt::Uninitialized);
        QString iso(word.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < word.size(); ++i) {
            const auto b = static_cast<unsigned char>(word.at(i));
            windows[i] = b < 0x80 ? QChar(b) : QChar(readingOf(kWindows, b));
            iso[i] = b < 0x80 ? QChar(b) : QChar(readingOf(kIso, b));
        }
        found.windowsWords.append(windows);
        found.isoWords.append(iso);
    }
    return found;
}

bool lettersInAPage(const unsigned char *at, int length, int before, int after)
{
    const Traits &t = traits();
    for (const int page : {kWindows, kIso}) {
        const quint8 next = after >= 0 ? t.read[page][after] : quint8(0);
        bool letters = true;
        for (int i = 0; i < length && letters; ++i) {
            if (t.read[page][at[i]] & kLetter)
                continue;
            // a closing quote, guillemet or ellipsis ending the word ("„Gęś”")
            const bool closing = page == kWindows && (at[i] == 0x94 || at[i] == 0x92 || at[i] == 0xBB || at[i] == 0x9B || at[i] == 0x85);
            letters = closing && i == length - 1 && !(next & kLetter);
        }
        if (!letters)
            continue;
        // in the case of the word: no small letter before a capital
        quint8 previous = before >= 0 ? t.read[page][before] : quint8(0);
        bool inCase = true;
        for (int i = 0; i <= length && inCase; ++i) {
            const quint8 read = i < length ? t.read[page][at[i]] : next;
            inCase = !((previous & kLower) && (read & kUpper));
            previous = read;
        }
        if (inCase)
            return true;
    }
    return false;
}

int textPageOf(QByteArrayView line)
{
    // Only a sign of one page, or "Ľ" that the other reads "ź", reads as no text in one page alone;
    // "ą"/"š", "Ą"/"Ľ" and "ľ"/"ž" read in the same case in both. Without them only the bytes
    // 0x80-0x9F tell.
    static const std::array<bool, 256> kTelling = [] {
        std::array<bool, 256> t{};
        for (const int b : {0xA1, 0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB1, 0xB5, 0xB6, 0xBB, 0xBC})
            t[std::size_t(b)] = true;
        return t;
    }();
    bool telling = false;
    bool c1 = false;
    bool none = false;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        telling |= kTelling[b];
        c1 |= b < 0xA0;
        none |= (kTraits.byte[b] & kNoText) != 0;
    }
    if (!telling)
        return none || !c1 ? -1 : kWindows;
    const LineWeight w = weighLine<false>(line, [](QByteArrayView, int) {});
    if (w.noText[kWindows] == w.noText[kIso])
        return -1;
    return w.noText[kWindows] ? kIso : kWindows;
}

}  // namespace kv::admin::text
