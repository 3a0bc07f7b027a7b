#include "admin/import_file.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kv::admin {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The byte-order marks.
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// What the line reader reads ahead beyond the longest line.
constexpr qsizetype kReadChunk = 64 * 1024;
// What tells UTF-16 without a mark, and 8-bit text after one: the file's first megabyte.
constexpr qsizetype kUtf16Sample = 1 << 20;
// The DOS end-of-file mark, Ctrl-Z.
constexpr char kEndMark = '\x1A';

bool utf16(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Utf16Le || encoding == ImportEncoding::Utf16Be;
}

bool singleByte(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Windows1250 || encoding == ImportEncoding::Iso88592;
}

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

// The characters of the upper half of the two single-byte pages; 0 where Windows-1250 leaves a
// byte undefined. ISO-8859-2 reads 0x80-0x9F as the C1 controls.
using PageTable = std::array<char16_t, 128>;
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

const PageTable &tableOf(ImportEncoding page) { return page == ImportEncoding::Iso88592 ? kIso88592 : kWindows1250; }

// How one reading of a line reads as the text a Polish office writes. Such a text holds Latin
// letters, Polish and other European ones, other alphabets in words of their own, and common
// signs; `plausible` is false for a character no such text holds (a control character, a letter
// of phonetics or of the rarer Latin alphabets, a letter of another alphabet within a Latin word).
// `odd` counts the characters beyond ASCII that are not Polish letters nor letters of a word in
// another alphabet: the fewer, the likelier the reading.
struct TextLook {
    bool plausible = true;
    int odd = 0;
};

// True when reading `a` reads better than reading `b`.
bool readsBetter(const TextLook &a, const TextLook &b) { return a.plausible && (!b.plausible || a.odd < b.odd); }

bool polishLetter(char32_t c)
{
    static constexpr std::u16string_view kLetters = u"ĄąĆćĘęŁłŃńÓóŚśŹźŻż";
    return c < 0x180 && kLetters.find(char16_t(c)) != std::u16string_view::npos;
}

// Takes the characters of one reading in order.
class TextLookScan {
public:
    void add(char32_t c)
    {
        if (c < 0x80) {
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
                latinLetter();
            else
                m_word = Word::None;
        } else if (c < 0xA0) {
            m_look.plausible = false;  // a control character
        } else if (c < 0xC0 || c == 0xD7 || c == 0xF7) {
            sign();
        } else if (c < 0x180 || (c >= 0x218 && c <= 0x21B)) {  // Latin-1, Latin Extended-A, Romanian ș ț
            latinLetter();
            if (!polishLetter(c))
                ++m_look.odd;
        } else if (c >= 0x300 && c < 0x370) {  // a diacritic written after its letter
            ++m_look.odd;
        } else if (c < 0x370) {
            m_look.plausible = false;  // phonetics, the rarer Latin letters, spacing modifiers
        } else if (c < 0x800) {
            // Greek, Cyrillic and the alphabets after them: a letter in a word of its own alphabet.
            if (QChar::isLetter(c)) {
                if (m_word == Word::Latin)
                    m_look.plausible = false;
                m_word = Word::Other;
            } else {
                sign();
            }
        } else {
            sign();  // signs of three bytes and more (–, „, €, №), other scripts, pictures
        }
    }
    TextLook look() const { return m_look; }

private:
    enum class Word { None, Latin, Other };
    void latinLetter()
    {
        if (m_word == Word::Other)
            m_look.plausible = false;
        m_word = Word::Latin;
    }
    void sign()
    {
        ++m_look.odd;
        m_word = Word::None;
    }
    TextLook m_look;
    Word m_word = Word::None;
};

// The reading of a valid UTF-8 line.
TextLook utf8Look(QByteArrayView line)
{
    TextLookScan scan;
    const auto *at = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = at + line.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80) {
            scan.add(lead);
            continue;
        }
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t c = lead & (0x3F >> more);
        for (int i = 0; i < more && at < end; ++i)
            c = (c << 6) | (*at++ & 0x3F);
        scan.add(c);
    }
    return scan.look();
}


// The reading of a line in a single-byte page; a byte the page leaves undefined reads as a
// control character.
TextLook pageLook(QByteArrayView line, ImportEncoding page)
{
    const PageTable &table = tableOf(page);
    TextLookScan scan;
    for (const char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t c = b < 0x80 ? char16_t(b) : table[b - 0x80];
        scan.add(c == 0 ? char32_t(0x80) : char32_t(c));
    }
    return scan.look();
}

// A line valid as UTF-8 with bytes beyond ASCII reads as UTF-8 unless a single-byte page reads it
// better: Polish capitals in either page ("ÓŁ", "ÓŻ", "ĘŚ") are valid UTF-8 by chance, as
// letters of another alphabet amid Latin ones or letters of phonetics ("SPӣDZIELNIA", "CZʌCI").
bool aPageReadsBetter(QByteArrayView line)
{
    const TextLook utf8 = utf8Look(line);
    if (utf8.plausible && utf8.odd == 0)
        return false;
    return readsBetter(pageLook(line, ImportEncoding::Windows1250), utf8)
           || readsBetter(pageLook(line, ImportEncoding::Iso88592), utf8);
}

// A line of a single-byte page that is valid UTF-8 and reads as UTF-8 text at least as well as in
// that page: a UTF-8 line read in the wrong encoding, its letters garbled ("GÄ™Ĺ›lÄ…").
bool readsAsUtf8Instead(QByteArrayView line, ImportEncoding page)
{
    if (!line.isValidUtf8())
        return false;
    const TextLook utf8 = utf8Look(line);
    return utf8.plausible && !readsBetter(pageLook(line, page), utf8);
}

// ---- telling Windows-1250 from ISO-8859-2 ----

// What a byte is in a word as Windows-1250 reads it, and what it tells of the page and the
// language.
enum ByteTrait : quint16 {
    kInWord = 1 << 0,       // a letter, a digit, or any byte beyond ASCII but the no-break space
    kLetter = 1 << 1,       // a letter in Windows-1250
    kLower = 1 << 2,        // a small letter in Windows-1250
    kDigit = 1 << 3,
    kVowel = 1 << 4,        // a vowel that "ą" follows only at the end of a Polish word ("Ideą")
    kVowelI = 1 << 5,       // "i", which "ą" follows anywhere ("związek")
    kForeignVowel = 1 << 6, // a vowel Polish does not write ("á", "ě"): "ą" follows it at a word's end alone ("Brasílią")
    kPolish = 1 << 7,       // a Polish letter both pages write alike
    kCzechSlovak = 1 << 8,  // a Czech or Slovak letter both pages write alike
    kCzech = 1 << 9,        // "ř", "ě", "ů": Czech alone
    kNoIsoText = 1 << 10,   // 0x80-0x9F: a character of Windows-1250, a C1 control in ISO-8859-2
    // Windows-1250 reads a sign where ISO-8859-2 reads a letter: "ˇ" (Ą), "¦" (Ś), "©" (Š),
    // "«" (Ť), "¬" (Ź), "®" (Ž), "±" (ą), "µ" (ľ), "¶" (ś), "»" (ť).
    kSignForLetter = 1 << 11,
    kAorS = 1 << 12,  // 0xA5, 0xB9: "Ą", "ą" in Windows-1250; "Ľ", "š" in ISO-8859-2
    kLOrZ = 1 << 13,  // 0xBC: "Ľ" in Windows-1250, "ź" in ISO-8859-2
    kLOrZh = 1 << 14, // 0xBE: "ľ" in Windows-1250, "ž" in ISO-8859-2
    kNoWindowsText = 1 << 15,  // a byte Windows-1250 leaves undefined
};

using ByteTraits = std::array<quint16, 256>;

ByteTraits byteTraits()
{
    ByteTraits traits{};
    const auto mark = [&traits](std::u16string_view letters, quint16 trait) {
        for (const char16_t c : letters) {
            for (int b = 0; b < 256; ++b) {
                const char16_t read = b < 0x80 ? char16_t(b) : kWindows1250[std::size_t(b - 0x80)];
                if (read == c)
                    traits[std::size_t(b)] |= trait;
            }
        }
    };
    for (int b = 0; b < 256; ++b) {
        quint16 &t = traits[std::size_t(b)];
        const char16_t c = b < 0x80 ? char16_t(b) : kWindows1250[std::size_t(b - 0x80)];
        if ((b >= '0' && b <= '9'))
            t |= kInWord | kDigit;
        else if ((b | 0x20) >= 'a' && (b | 0x20) <= 'z')
            t |= kInWord | kLetter | (b >= 'a' ? kLower : 0);
        else if (b >= 0x80 && b != 0xA0)
            t |= kInWord;
        if (b >= 0x80 && c != 0) {
            const QChar::Category category = QChar::category(char32_t(c));
            if (category == QChar::Letter_Uppercase || category == QChar::Letter_Lowercase) {
                t |= kLetter;
                if (category == QChar::Letter_Lowercase)
                    t |= kLower;
            }
        }
        if (b >= 0x80 && b <= 0x9F)
            t |= c != 0 ? kNoIsoText : kNoWindowsText;
    }
    for (const int b : {0xA1, 0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB1, 0xB5, 0xB6, 0xBB})
        traits[std::size_t(b)] = (traits[std::size_t(b)] & ~(kLetter | kLower)) | kSignForLetter;
    traits[0xA5] |= kAorS;
    traits[0xB9] |= kAorS;
    traits[0xBC] |= kLOrZ;
    traits[0xBE] |= kLOrZh;
    mark(u"aeouyóAEOUYÓ", kVowel);
    mark(u"iI", kVowelI);
    mark(u"áéíúýěůôäÁÉÍÚÝĚŮÔÄ", kForeignVowel);
    mark(u"łŁęĘńŃćĆżŻ", kPolish);
    mark(u"řŘěĚůŮňŇôÔďĎĺĹŕŔčČýÝáÁíÍúÚ", kCzechSlovak);
    mark(u"řŘěĚůŮ", kCzech);
    return traits;
}

const ByteTraits &traitsOf()
{
    static const ByteTraits traits = byteTraits();
    return traits;
}

// What the lines of a file tell of its page.
struct PageEvidence {
    int windowsLines = 0;  // lines with bytes that are no text in ISO-8859-2
    int isoLines = 0;      // lines with bytes that are no text in Windows-1250
    int polish = 0;        // Polish letters both pages write alike
    int czechSlovak = 0;   // Czech and Slovak ones
    int czech = 0;         // of those, the ones Czech alone writes
    int aOrS = 0;          // 0xA5, 0xB9 in words
    int aMisplaced = 0;    // of those, where no Polish word has "ą" ("Peąek", "Ąubica", "Lukáą")
    int lOrZ = 0;          // 0xBC in words
    int zPlaced = 0;       // of those, where a capital "Ľ" stands in no word ("weĽ", "DĽina", "Ľle")
    int lPlaced = 0;       // of those, where "ź" stands in no Polish word ("Źubica" for "Ľubica")
    int lOrZh = 0;         // 0xBE in words
};

// Weighs one word [at, end) of a line.
void weighWord(const unsigned char *at, const unsigned char *end, PageEvidence &e, int &signs)
{
    const ByteTraits &traits = traitsOf();
    bool digit = false;
    bool beyond = false;
    int letters = 0;
    for (const unsigned char *p = at; p < end; ++p) {
        const quint16 t = traits[*p];
        digit |= (t & kDigit) != 0;
        beyond |= *p >= 0x80;
        letters += (t & kLetter) ? 1 : 0;
        e.polish += (t & kPolish) ? 1 : 0;
        e.czechSlovak += (t & kCzechSlovak) ? 1 : 0;
        e.czech += (t & kCzech) ? 1 : 0;
    }
    // A word with digits ("10k±5%", "100µF") tells nothing of its signs.
    if (!beyond || digit)
        return;
    for (const unsigned char *p = at; p < end; ++p) {
        const quint16 t = traits[*p];
        const quint16 before = p > at ? traits[p[-1]] : 0;
        const quint16 after = p + 1 < end ? traits[p[1]] : 0;
        if (t & kSignForLetter) {
            const unsigned char b = *p;
            if (b == 0xA1) {
                ++signs;  // "ˇ" stands in no text
                continue;
            }
            // A sign in a word of no letters ("± 2 mm", "»«"), the micro sign before a unit ("µm"),
            // quotation marks around a word and a trade mark after it stand in any text.
            const bool first = p == at;
            const bool last = p + 1 == end;
            const bool alone = b != 0xA6 && b != 0xAC && b != 0xB6;  // "¦", "¬", "¶" stand alone in no text
            const bool stands = (letters == 0 && alone) || (b == 0xB5 && !(before & kLetter))
                                || ((b == 0xAB || b == 0xBB) && (first || last)) || ((b == 0xA9 || b == 0xAE) && last);
            signs += stands ? 0 : 1;
        } else if (t & kAorS) {
            ++e.aOrS;
            // No Polish word begins with "ą" but the forms of "ąkły", also after the prefix "nie".
            const auto akly = [end](const unsigned char *a) {
                return end - a >= 3 && (a[1] | 0x20) == 'k' && (a[2] == 0xB3 || a[2] == 0xA3 || (a[2] | 0x20) == 'l');
            };
            const bool afterNie = p - at == 3 && (at[0] | 0x20) == 'n' && (at[1] | 0x20) == 'i' && (at[2] | 0x20) == 'e';
            const bool first = p == at || (afterNie && akly(p));
            const bool misplaced = (after & (kVowel | kVowelI | kForeignVowel))
                                   || ((before & (kVowel | kForeignVowel)) && (after & kLetter) && !first)
                                   || (first && (after & kLetter) && !(after & kAorS) && !akly(p));
            e.aMisplaced += misplaced ? 1 : 0;
        } else if (t & kLOrZ) {
            // "Ľ" begins a Slovak word before a vowel, or stands among capitals; "ź" follows a
            // letter, or begins a Polish word before a consonant.
            ++e.lOrZ;
            if ((before & kLetter) && ((before & kLower) || (after & kLower)))
                ++e.zPlaced;
            else if (after & (kVowel | kVowelI | kForeignVowel))
                ++e.lPlaced;
            else if (!(before & kLetter) && (after & kLetter))
                ++e.zPlaced;
        } else if (t & kLOrZh) {
            ++e.lOrZh;
        }
    }
}

// Weighs one line; gives the signs Windows-1250 reads within its words where ISO-8859-2 reads
// letters.
int weighLine(QByteArrayView line, PageEvidence &e)
{
    const ByteTraits &traits = traitsOf();
    const auto *at = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = at + line.size();
    int signs = 0;
    quint16 pages = 0;  // kNoIsoText, kNoWindowsText
    while (at < end) {
        if (!(traits[*at] & kInWord)) {
            ++at;
            continue;
        }
        const unsigned char *word = at;
        while (at < end && (traits[*at] & kInWord)) {
            pages |= traits[*at] & (kNoIsoText | kNoWindowsText);
            ++at;
        }
        weighWord(word, at, e, signs);
    }
    // A line that neither page reads tells nothing.
    e.windowsLines += pages == kNoIsoText ? 1 : 0;
    e.isoLines += signs > 0 ? 1 : 0;
    return signs;
}

// Windows-1250 or ISO-8859-2 for a whole file (see detectImportEncoding).
ImportEncoding singleBytePageOf(const PageEvidence &e)
{
    if (e.windowsLines != e.isoLines)
        return e.windowsLines > e.isoLines ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592;
    enum class Language { Unknown, Polish, CzechSlovak };
    const Language language = e.polish > e.czechSlovak   ? Language::Polish
                              : e.czechSlovak > e.polish ? Language::CzechSlovak
                                                         : Language::Unknown;
    int windows = 0;
    int iso = 0;
    // 0xA5, 0xB9: "Ľ", "š" where no Polish word has "ą"; else "Ą", "ą" but in a Czech or Slovak
    // text.
    iso += e.aMisplaced;
    if (language == Language::CzechSlovak)
        iso += e.aOrS - e.aMisplaced;
    else
        windows += e.aOrS - e.aMisplaced;
    // 0xBC: "ź" in a Polish text, "Ľ" in a Slovak one; else by where it stands.
    iso += e.zPlaced;
    windows += e.lPlaced;
    const int otherL = e.lOrZ - e.zPlaced - e.lPlaced;
    if (language == Language::Polish)
        iso += otherL;
    else if (language == Language::CzechSlovak)
        windows += otherL;
    // 0xBE: "ž", which Czech writes and "ľ" it does not.
    if (language == Language::CzechSlovak && e.czech > 0)
        iso += e.lOrZh;
    return iso > windows ? ImportEncoding::Iso88592 : ImportEncoding::Windows1250;
}

// ---- UTF-16 ----

// What the first megabyte of a file tells of UTF-16.
struct Utf16Look {
    qint64 units = 0;
    qint64 zeros[2] = {0, 0};  // zero bytes at even and at odd offsets
    qint64 endsLe = 0;         // CR and LF as units of UTF-16LE, in step with the file's start
    qint64 endsBe = 0;         // and of UTF-16BE
    qint64 byteEnds = 0;       // LF bytes amid bytes that are not zero: line ends of 8-bit text
};

Utf16Look utf16Look(QIODevice &device)
{
    Utf16Look look;
    device.reset();
    const QByteArray sample = device.read(kUtf16Sample);
    device.reset();
    const auto *b = reinterpret_cast<const unsigned char *>(sample.constData());
    const qsizetype n = sample.size();
    look.units = n / 2;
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
    return look;
}

bool fitsUtf16(const Utf16Look &look, ImportEncoding encoding)
{
    return (encoding == ImportEncoding::Utf16Le ? look.endsLe : look.endsBe) > 0 || look.byteEnds == 0;
}

// UTF-16 without a byte-order mark: text of Latin letters and signs has a zero byte in most of
// its units, on the one side of each unit alone.
std::optional<ImportEncoding> unmarkedUtf16(const Utf16Look &look)
{
    for (const ImportEncoding encoding : {ImportEncoding::Utf16Le, ImportEncoding::Utf16Be}) {
        const qint64 high = look.zeros[encoding == ImportEncoding::Utf16Le ? 1 : 0];
        const qint64 low = look.zeros[encoding == ImportEncoding::Utf16Le ? 0 : 1];
        if (look.units > 0 && high * 4 >= look.units && low * 8 <= high && fitsUtf16(look, encoding))
            return encoding;
    }
    return std::nullopt;
}

// Decodes the lines of one encoding; a line with a byte the encoding does not read is refused.
class LineDecoder {
public:
    explicit LineDecoder(ImportEncoding encoding) : m_encoding(encoding)
    {
        if (encoding == ImportEncoding::Utf16Le)
            m_decoder = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        else if (encoding == ImportEncoding::Utf16Be)
            m_decoder = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    }

    // Fills `text` also when it gives false, with the bytes it cannot read replaced.
    bool decode(QByteArrayView bytes, QString &text)
    {
        if (m_encoding == ImportEncoding::Utf8) {
            text = QString::fromUtf8(bytes);
            return bytes.isValidUtf8();
        }
        if (singleByte(m_encoding)) {
            // A byte the page leaves undefined, or reads as a C1 control character, stands in no
            // text written in that page.
            const PageTable &table = tableOf(m_encoding);
            text.resize(bytes.size());
            QChar *out = text.data();
            bool readable = true;
            for (const char ch : bytes) {
                const auto b = static_cast<unsigned char>(ch);
                if (b < 0x80) {
                    *out++ = QChar(b);
                    continue;
                }
                const char16_t c = table[b - 0x80];
                readable &= c >= 0xA0;
                *out++ = c == 0 ? QChar(QChar::ReplacementCharacter) : QChar(c);
            }
            return readable;
        }
        m_decoder.resetState();
        text = m_decoder.decode(bytes);
        // UTF-16 of whole units, its surrogates paired.
        return bytes.size() % 2 == 0 && QStringView(text).isValidUtf16() && !text.contains(QChar::ReplacementCharacter);
    }

private:
    ImportEncoding m_encoding;
    QStringDecoder m_decoder;
};

// Follows the quotes of a record line by line, as splitImportFields reads them, to tell whether a
// quoted field runs on past the line's end.
class QuoteScan {
public:
    explicit QuoteScan(QString separator) : m_separator(std::move(separator)) {}

    // The first line of a record; true when a quoted field is still open at its end.
    bool first(QStringView line)
    {
        m_open = false;
        m_spanned = false;
        return scan(line, true);
    }
    // The next line of a record while a field is open; true when it stays open. `malformed` is
    // set when the field closes with anything but a separator or the line end after its quote.
    bool next(QStringView line, bool &malformed)
    {
        m_spanned = true;
        return scan(line, false, &malformed);
    }

private:
    bool scan(QStringView line, bool fieldStart, bool *malformed = nullptr)
    {
        qsizetype at = 0;
        while (at < line.size()) {
            if (m_open) {
                const qsizetype quote = line.indexOf(u'"', at);
                if (quote < 0)
                    return true;
                if (quote + 1 < line.size() && line.at(quote + 1) == u'"') {
                    at = quote + 2;
                    continue;
                }
                m_open = false;
                at = quote + 1;
                if (m_spanned && at < line.size() && !line.sliced(at).startsWith(m_separator)) {
                    if (malformed)
                        *malformed = true;
                    return false;
                }
                m_spanned = false;
            } else if (fieldStart && line.at(at) == u'"') {
                m_open = true;
                ++at;
                fieldStart = false;
                continue;
            }
            const qsizetype next = line.indexOf(m_separator, at);
            if (next < 0)
                return false;
            at = next + m_separator.size();
            fieldStart = true;
        }
        return m_open;
    }

    QString m_separator;
    bool m_open = false;
    bool m_spanned = false;  // the open field began on an earlier line
};

}  // namespace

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

ImportLineReader::ImportLineReader(QIODevice &device, ImportEncoding encoding)
    : m_device(device), m_unit(utf16(encoding) ? 2 : 1), m_bigEndian(encoding == ImportEncoding::Utf16Be),
      m_offset(device.pos())
{
    // The longest line, its line end and a read ahead.
    m_buffer.resize(kMaxImportLine + 2 * m_unit + kReadChunk);
}

qsizetype ImportLineReader::findEnd(qsizetype from) const
{
    const char *data = m_buffer.constData();
    if (m_unit == 1) {
        for (qsizetype i = from; i < m_end; ++i) {
            if (data[i] == '\n' || data[i] == '\r')
                return i;
        }
        return -1;
    }
    // A unit of CR or LF, looked for at every byte: one out of step with the line's start tells a
    // byte missing or added within the line.
    const int low = m_bigEndian ? 1 : 0;
    for (qsizetype i = from; i + 1 < m_end; ++i) {
        if (data[i + 1 - low] == 0 && (data[i + low] == '\n' || data[i + low] == '\r'))
            return i;
    }
    return -1;
}

bool ImportLineReader::fill()
{
    qsizetype from = m_begin;
    if (m_kept >= 0)
        from = std::clamp(qsizetype(m_kept - (m_offset - m_begin)), qsizetype(0), from);
    if (from > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + from, std::size_t(m_end - from));
        m_end -= from;
        m_begin -= from;
    }
    if (m_end == m_buffer.size()) {
        m_full = true;
        return false;
    }
    const qint64 got = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got <= 0)
        return false;
    m_end += got;
    return true;
}

void ImportLineReader::consume(qsizetype bytes)
{
    m_begin += bytes;
    m_offset += bytes;
}

QByteArrayView ImportLineReader::withoutEndMark(QByteArrayView line) const
{
    // Only line ends and end-of-file marks may follow, up to the end of the file.
    const int low = m_bigEndian ? 1 : 0;
    for (qsizetype i = m_begin; i + m_unit <= m_end; i += m_unit) {
        const char c = m_buffer.at(i + low);
        if ((c != '\r' && c != '\n' && c != kEndMark) || (m_unit == 2 && m_buffer.at(i + 1 - low) != 0))
            return line;
    }
    if ((m_end - m_begin) % m_unit != 0 || !m_device.atEnd())
        return line;
    while (line.size() >= m_unit && line.at(line.size() - m_unit + low) == kEndMark
           && (m_unit == 1 || line.at(line.size() - 1 - low) == 0))
        line.chop(m_unit);
    return line;
}

void ImportLineReader::take(QByteArrayView &line, qsizetype end)
{
    const int low = m_bigEndian ? 1 : 0;
    m_outOfStep = (end - m_begin) % m_unit != 0;
    line = QByteArrayView(m_buffer.constData() + m_begin, end - m_begin);
    m_afterCr = m_buffer.at(end + low) == '\r';
    consume(end + m_unit - m_begin);
    line = withoutEndMark(line);
}

bool ImportLineReader::next(QByteArrayView &line, bool &tooLong)
{
    tooLong = false;
    m_outOfStep = false;
    const int low = m_bigEndian ? 1 : 0;  // the byte of a unit that holds CR or LF
    if (m_afterCr) {
        if (m_end - m_begin < m_unit && !fill() && m_full)
            return false;
        m_afterCr = false;
        if (m_end - m_begin >= m_unit && m_buffer.at(m_begin + low) == '\n'
            && (m_unit == 1 || m_buffer.at(m_begin + 1 - low) == 0))
            consume(m_unit);
    }
    qsizetype from = m_begin;
    while (true) {
        qsizetype end = findEnd(from);
        if (end < 0 && m_end - m_begin <= kMaxImportLine) {
            // Reads on; what was looked through is not looked through again.
            const qsizetype looked = std::max<qsizetype>(0, m_end - m_begin - (m_unit - 1));
            if (fill()) {
                from = m_begin + looked;
                continue;
            }
            if (m_full)
                return false;
            if (m_end == m_begin)
                return false;
            // The last line, with no line end; a DOS end-of-file mark alone after the last line
            // end is no line.
            const QByteArrayView last(m_buffer.constData() + m_begin, m_end - m_begin);
            m_outOfStep = last.size() % m_unit != 0;
            consume(m_end - m_begin);
            line = withoutEndMark(last);
            if (line.isEmpty() && !last.isEmpty())
                return false;
            ++m_line;
            return true;
        }
        if (end >= 0 && end - m_begin <= kMaxImportLine) {
            ++m_line;
            take(line, end);
            return true;
        }
        // A line too long: read to its end and dropped.
        while (end < 0) {
            consume(std::max<qsizetype>(0, m_end - m_begin - (m_unit - 1)));
            if (!fill()) {
                if (m_full)
                    return false;
                consume(m_end - m_begin);
                ++m_line;
                tooLong = true;
                line = {};
                return true;
            }
            end = findEnd(m_begin);
        }
        ++m_line;
        tooLong = true;
        take(line, end);
        line = {};
        return true;
    }
}

bool ImportLineReader::restore(const Position &position)
{
    m_full = false;
    const qint64 start = m_offset - m_begin;  // the file's offset of the buffer's first byte
    if (position.offset >= start && position.offset <= start + m_end) {
        m_begin = qsizetype(position.offset - start);
    } else {
        if (m_device.isSequential() || !m_device.seek(position.offset))
            return false;
        m_begin = 0;
        m_end = 0;
    }
    m_offset = position.offset;
    m_line = position.line;
    m_afterCr = position.afterCr;
    return true;
}

void ImportLineReader::keep(const Position &position) { m_kept = position.offset; }

void ImportLineReader::release()
{
    m_kept = -1;
    m_full = false;
}

bool readsAsUtf16(QIODevice &device, ImportEncoding encoding)
{
    return fitsUtf16(utf16Look(device), encoding);
}

ImportEncoding detectImportEncoding(QIODevice &device)
{
    device.reset();
    const QByteArray start = device.peek(3);
    if (start.startsWith(kUtf8Bom))
        return ImportEncoding::Utf8;
    const Utf16Look look = utf16Look(device);
    qint64 from = 0;
    for (const ImportEncoding marked : {ImportEncoding::Utf16Le, ImportEncoding::Utf16Be}) {
        if (start.startsWith(byteOrderMark(marked))) {
            if (fitsUtf16(look, marked))
                return marked;
            from = 2;  // 8-bit text after the mark
        }
    }
    if (from == 0) {
        if (const std::optional<ImportEncoding> unmarked = unmarkedUtf16(look))
            return *unmarked;
    }
    device.seek(from);
    ImportLineReader reader(device);
    QByteArrayView line;
    bool tooLong = false;
    int valid = 0;
    int invalid = 0;
    PageEvidence evidence;
    while (reader.next(line, tooLong)) {
        if (tooLong || !beyondAscii(line))
            continue;
        if (line.isValidUtf8() && !aPageReadsBetter(line)) {
            ++valid;
            continue;
        }
        ++invalid;
        weighLine(line, evidence);
    }
    device.reset();
    if (invalid == 0 || valid > invalid)
        return ImportEncoding::Utf8;
    return singleBytePageOf(evidence);
}

QList<ImportField> splitImportFields(const QString &line, const QString &separator)
{
    QList<ImportField> fields;
    const bool quotes = line.contains(u'"') && !separator.contains(u'"');
    qsizetype at = 0;
    while (true) {
        if (quotes && at < line.size() && line.at(at) == u'"') {
            QString text;
            qsizetype i = at + 1;
            bool closed = false;
            while (i < line.size()) {
                const qsizetype quote = line.indexOf(u'"', i);
                if (quote < 0)
                    break;
                text += QStringView(line).sliced(i, quote - i);
                if (quote + 1 < line.size() && line.at(quote + 1) == u'"') {
                    text += u'"';
                    i = quote + 2;
                } else {
                    closed = true;
                    i = quote + 1;
                    break;
                }
            }
            if (closed) {
                const qsizetype next = line.indexOf(separator, i);
                text += line.mid(i, next < 0 ? -1 : next - i);
                fields.append({text, true});
                if (next < 0)
                    return fields;
                at = next + separator.size();
                continue;
            }
        }
        const qsizetype next = line.indexOf(separator, at);
        fields.append({line.mid(at, next < 0 ? -1 : next - at), false});
        if (next < 0)
            return fields;
        at = next + separator.size();
    }
}

struct ImportRecordReader::State {
    State(QIODevice &file, ImportEncoding encoding, const QString &separator)
        : lines(file, encoding), decoder(encoding), encoding(encoding), scan(separator),
          quotes(!separator.isEmpty() && !separator.contains(u'"'))
    {}

    void read(QByteArrayView bytes, ImportRecord &record, QString &text)
    {
        const bool readable = decoder.decode(bytes, text) && !lines.outOfStep();
        if (!readable)
            record.unreadable = true;
        if (encoding == ImportEncoding::Utf8) {
            if (readable && beyondAscii(bytes) && aPageReadsBetter(bytes))
                record.garbled = true;
        } else if (singleByte(encoding) && beyondAscii(bytes)) {
            PageEvidence evidence;
            if (readsAsUtf8Instead(bytes, encoding))
                record.garbled = true;
            else if (encoding == ImportEncoding::Windows1250 && readable && weighLine(bytes, evidence) > 0)
                record.otherPage = true;
        }
        qsizetype zeros = 0;
        bool control = false;
        for (const QChar ch : std::as_const(text)) {
            const char16_t c = ch.unicode();
            if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F)) {
                control = true;
                zeros += c == 0 ? 1 : 0;
            }
        }
        if (control)
            record.control = true;
        if (zeros > 0 && zeros * 4 >= text.size())
            record.zeroBytes = true;
    }

    // Joins the lines the open quoted field runs over; when no line closes it, the record is its
    // first line alone and the reading goes on after it.
    void joinLines(ImportRecord &record)
    {
        const ImportLineReader::Position after = lines.position();
        lines.keep(after);
        // The lines a look before found open from its start to `stop` are open here too: the look
        // goes on from `stop`, or ends there when it ended every look that reached it.
        if (openFrom >= 0 && openFrom <= after.offset && after.offset <= stop.offset) {
            if (stopEndsAll) {
                lines.release();
                record.unclosed = true;
                return;
            }
            if (!lines.restore(stop))
                throw std::runtime_error("import file cannot be read again");
        } else {
            openFrom = after.offset;
        }
        std::optional<ImportLineReader::Position> closing;
        while (true) {
            const ImportLineReader::Position at = lines.position();
            QByteArrayView bytes;
            bool tooLong = false;
            if (!lines.next(bytes, tooLong) || tooLong) {
                stop = at;
                stopEndsAll = !lines.full();  // the file's end or a line too long
                break;
            }
            if (lines.bytesRead() - start > kMaxImportLine) {
                stop = at;
                stopEndsAll = false;
                break;
            }
            decoder.decode(bytes, line);
            bool malformed = false;
            if (!scan.next(line, malformed)) {
                if (malformed) {
                    stop = at;
                    stopEndsAll = true;
                } else {
                    closing = lines.position();
                }
                break;
            }
        }
        if (!lines.restore(after))
            throw std::runtime_error("import file cannot be read again");
        if (!closing) {
            lines.release();
            record.unclosed = true;
            return;
        }
        openFrom = -1;
        while (lines.lineNumber() < closing->line) {
            QByteArrayView bytes;
            bool tooLong = false;
            lines.next(bytes, tooLong);
            read(bytes, record, line);
            record.text += u'\n';
            record.text += line;
        }
        lines.release();
    }

    ImportLineReader lines;
    LineDecoder decoder;
    ImportEncoding encoding;
    QuoteScan scan;
    bool quotes;
    bool strayMark = false;
    qint64 start = 0;  // the bytes read before the record in hand
    QString line;
    // What the last look for a closing quote that found none learned: from `openFrom` to `stop`
    // every line leaves a quoted field open (a quote in it opens another field or none).
    qint64 openFrom = -1;
    ImportLineReader::Position stop;
    bool stopEndsAll = false;
};

ImportRecordReader::ImportRecordReader(QIODevice &file, ImportEncoding encoding, const QString &separator)
    : m_state(std::make_unique<State>(file, encoding, separator))
{}

ImportRecordReader::~ImportRecordReader() = default;

bool ImportRecordReader::next(ImportRecord &record)
{
    State &s = *m_state;
    record = ImportRecord{};
    QByteArrayView bytes;
    s.start = s.lines.bytesRead();
    if (!s.lines.next(bytes, record.tooLong))
        return false;
    record.line = s.lines.lineNumber();
    if (record.tooLong)
        return true;
    if (record.line == 1) {
        if (!byteOrderMark(s.encoding).isEmpty() && bytes.startsWith(byteOrderMark(s.encoding))) {
            bytes = bytes.sliced(byteOrderMark(s.encoding).size());
        } else if (!utf16(s.encoding) && (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom))) {
            bytes = bytes.sliced(2);
            s.strayMark = true;
        }
    }
    s.read(bytes, record, record.text);
    if (s.quotes && record.text.contains(u'"') && s.scan.first(record.text))
        s.joinLines(record);
    return true;
}

int ImportRecordReader::lineNumber() const { return m_state->lines.lineNumber(); }

qint64 ImportRecordReader::bytesRead() const { return m_state->lines.bytesRead(); }

bool ImportRecordReader::strayMark() const { return m_state->strayMark; }

}  // namespace kv::admin
