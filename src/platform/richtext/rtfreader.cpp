/*
 * Turns RTF source into a list of paragraphs and tables and hands it to buildDocument, which fills
 * the QTextDocument. Parser makes one pass over the bytes: control words change the state on top
 * of a stack of groups, while text goes where the current destination sends it. Raw bytes wait in
 * m_bytes until they can be decoded, decoded text in m_runText until the formatting changes, and
 * finished runs in m_paragraph until the paragraph ends. Paragraph state is read only at that end,
 * but fonts and colours are looked up as each run closes, so their tables must come earlier in the
 * source. Input that breaks off is not refused: what was read is closed and kept.
 */
#include "platform/richtext/rtfreader.h"

#include "platform/richtext/codepage.h"
#include "platform/richtext/rtfcontent.h"
#include "platform/richtext/textunits.h"

#include <QColor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

namespace kv::richtext {

namespace {

using detail::Cell;
using detail::Item;
using detail::ListMembership;
using detail::Paragraph;
using detail::Table;
using detail::TableRow;
using detail::TextRun;

// The limits here bound the memory and the numbers a damaged source can ask for. What lies past
// them is clamped, dropped or merged, and reading goes on.
constexpr std::size_t kMaxDepth = 200;   // groups deeper than this are read flat
constexpr int kMaxWordLength = 32;       // letters of a control word; longer words are unknown
constexpr int kMaxDigits = 10;           // digits of a parameter; more are read and dropped
constexpr std::size_t kMaxTabs = 64;     // tab stops of one paragraph
constexpr std::size_t kMaxColumns = 63;  // cells of one table row
constexpr int kMaxLength = 31680;        // twips: 22 inches, the widest page
// Cell edges count from the start of the row, not from the cell before, so the last one may be far
// larger than a single length: 63 * 31680 = 1995840 twips.
constexpr int kMaxTableEdge = 63 * kMaxLength;
// 3276 half-points are 1638 points, the largest size "\fs" can set.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUnicodeSkip = 16;
constexpr qsizetype kMaxNameLength = 256;
constexpr qsizetype kMaxListText = 32;
constexpr int kDefaultHalfPoints = 24;

// Where text goes. A nested group inherits it, so "{\fonttbl{\f0 Arial;}}" reads its inner group
// as part of the font table. Skip is not stored in a group: dest() gives it while m_skipDepth is
// above zero.
enum class Dest { Text, Skip, FontTable, ColorTable, Pn, ListText };

// Names with the same effect share a value: "\sect" reads as Par, "\highlight" and "\chcbpat" as
// Cb, and the styled underlines as Ul, which loses their style.
enum class Word {
    Unknown,
    // destinations
    SkipDest, FontTable, ColorTable, Pn, ListText,
    // document
    AnsiCpg, Deff, Uc, U, Bin,
    // font and colour tables
    FCharset, Cpg, Red, Green, Blue,
    // characters
    Plain, B, I, Ul, UlNone, Strike, F, Fs, Cf, Cb, Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Par, Line, Tab, Page, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Tx,
    // tables
    Trowd, Cellx, Intbl, Cell, Row, NestCell, NestRow,
    // lists
    Ls, PnLvlBlt, PnLvlBody, PnLvlCont, PnDec, PnLcLtr, PnUcLtr, PnLcRm, PnUcRm,
    // characters by name
    Symbol,
};

// `symbol` is read only for Word::Symbol and stays 0 for the other words.
struct WordEntry {
    std::string_view name;
    Word word;
    char16_t symbol = 0;
};

// Sorted by name (checked below) for a binary search.
constexpr std::array kWords = std::to_array<WordEntry>({
    {"aftncn", Word::SkipDest},
    {"aftnsep", Word::SkipDest},
    {"aftnsepc", Word::SkipDest},
    {"annotation", Word::SkipDest},
    {"ansicpg", Word::AnsiCpg},
    {"atnauthor", Word::SkipDest},
    {"atnid", Word::SkipDest},
    {"author", Word::SkipDest},
    {"b", Word::B},
    {"bin", Word::Bin},
    {"bkmkend", Word::SkipDest},
    {"bkmkstart", Word::SkipDest},
    {"blue", Word::Blue},
    {"bullet", Word::Symbol, 0x2022},
    {"buptim", Word::SkipDest},
    {"category", Word::SkipDest},
    {"cb", Word::Cb},
    {"cell", Word::Cell},
    {"cellx", Word::Cellx},
    {"cf", Word::Cf},
    {"chcbpat", Word::Cb},
    {"colorschememapping", Word::SkipDest},
    {"colortbl", Word::ColorTable},
    {"comment", Word::SkipDest},
    {"company", Word::SkipDest},
    {"cpg", Word::Cpg},
    {"creatim", Word::SkipDest},
    {"datastore", Word::SkipDest},
    {"deff", Word::Deff},
    {"do", Word::SkipDest},
    {"doccomm", Word::SkipDest},
    {"emdash", Word::Symbol, 0x2014},
    {"emspace", Word::Symbol, 0x2003},
    {"endash", Word::Symbol, 0x2013},
    {"enspace", Word::Symbol, 0x2002},
    {"f", Word::F},
    {"falt", Word::SkipDest},
    {"fcharset", Word::FCharset},
    {"fi", Word::Fi},
    {"filetbl", Word::SkipDest},
    {"fldinst", Word::SkipDest},
    {"fname", Word::SkipDest},
    {"fonttbl", Word::FontTable},
    {"footer", Word::SkipDest},
    {"footerf", Word::SkipDest},
    {"footerl", Word::SkipDest},
    {"footerr", Word::SkipDest},
    {"footnote", Word::SkipDest},
    {"fs", Word::Fs},
    {"ftncn", Word::SkipDest},
    {"ftnsep", Word::SkipDest},
    {"ftnsepc", Word::SkipDest},
    {"generator", Word::SkipDest},
    {"green", Word::Green},
    {"header", Word::SkipDest},
    {"headerf", Word::SkipDest},
    {"headerl", Word::SkipDest},
    {"headerr", Word::SkipDest},
    {"highlight", Word::Cb},
    {"hlinkbase", Word::SkipDest},
    {"i", Word::I},
    {"info", Word::SkipDest},
    {"intbl", Word::Intbl},
    {"keywords", Word::SkipDest},
    {"latentstyles", Word::SkipDest},
    {"ldblquote", Word::Symbol, 0x201C},
    {"li", Word::Li},
    {"lin", Word::Li},
    {"line", Word::Line},
    {"listoverridetable", Word::SkipDest},
    {"listpicture", Word::SkipDest},
    {"listtable", Word::SkipDest},
    {"listtext", Word::ListText},
    {"lquote", Word::Symbol, 0x2018},
    {"ls", Word::Ls},
    {"manager", Word::SkipDest},
    {"mmathPr", Word::SkipDest},
    {"nestcell", Word::NestCell},
    {"nestrow", Word::NestRow},
    {"nonshppict", Word::SkipDest},
    {"nosupersub", Word::NoSuperSub},
    {"object", Word::SkipDest},
    {"operator", Word::SkipDest},
    {"page", Word::Page},
    {"panose", Word::SkipDest},
    {"par", Word::Par},
    {"pard", Word::Pard},
    {"pgdsctbl", Word::SkipDest},
    {"pict", Word::SkipDest},
    {"plain", Word::Plain},
    {"pn", Word::Pn},
    {"pndec", Word::PnDec},
    {"pnlcltr", Word::PnLcLtr},
    {"pnlcrm", Word::PnLcRm},
    {"pnlvlblt", Word::PnLvlBlt},
    {"pnlvlbody", Word::PnLvlBody},
    {"pnlvlcont", Word::PnLvlCont},
    {"pntext", Word::SkipDest},
    {"pntxta", Word::SkipDest},
    {"pntxtb", Word::SkipDest},
    {"pnucltr", Word::PnUcLtr},
    {"pnucrm", Word::PnUcRm},
    {"printim", Word::SkipDest},
    {"private", Word::SkipDest},
    {"protusertbl", Word::SkipDest},
    {"qc", Word::Qc},
    {"qj", Word::Qj},
    {"ql", Word::Ql},
    {"qmspace", Word::Symbol, 0x2005},
    {"qr", Word::Qr},
    {"rdblquote", Word::Symbol, 0x201D},
    {"red", Word::Red},
    {"revtbl", Word::SkipDest},
    {"revtim", Word::SkipDest},
    {"ri", Word::Ri},
    {"rin", Word::Ri},
    {"row", Word::Row},
    {"rquote", Word::Symbol, 0x2019},
    {"rsidtbl", Word::SkipDest},
    {"rxe", Word::SkipDest},
    {"sa", Word::Sa},
    {"sb", Word::Sb},
    {"sect", Word::Par},
    {"shp", Word::SkipDest},
    {"shpinst", Word::SkipDest},
    {"shppict", Word::SkipDest},
    {"strike", Word::Strike},
    {"striked", Word::Strike},
    {"stylesheet", Word::SkipDest},
    {"sub", Word::Sub},
    {"subject", Word::SkipDest},
    {"super", Word::Super},
    {"tab", Word::Tab},
    {"tc", Word::SkipDest},
    {"template", Word::SkipDest},
    {"themedata", Word::SkipDest},
    {"title", Word::SkipDest},
    {"trowd", Word::Trowd},
    {"tx", Word::Tx},
    {"txe", Word::SkipDest},
    {"u", Word::U},
    {"uc", Word::Uc},
    {"ul", Word::Ul},
    {"uld", Word::Ul},
    {"uldash", Word::Ul},
    {"uldashd", Word::Ul},
    {"uldashdd", Word::Ul},
    {"uldb", Word::Ul},
    {"ulhwave", Word::Ul},
    {"ulnone", Word::UlNone},
    {"ulth", Word::Ul},
    {"ululdbwave", Word::Ul},
    {"ulw", Word::Ul},
    {"ulwave", Word::Ul},
    {"userprops", Word::SkipDest},
    {"wgrffmtfilter", Word::SkipDest},
    {"xe", Word::SkipDest},
    {"xmlnstbl", Word::SkipDest},
    {"zwj", Word::Symbol, 0x200D},
    {"zwnj", Word::Symbol, 0x200C},
});
// A name added out of order would make the binary search miss words without any sign, so the build
// stops instead. The order is that of the character codes, with capitals before small letters.
static_assert(std::is_sorted(kWords.begin(), kWords.end(),
                             [](const WordEntry &a, const WordEntry &b) { return a.name < b.name; }));

// Gives the table's own entry, or null for an unknown word. The comparison is exact, so "\PAR" is
// not "\par".
const WordEntry *findWord(std::string_view name)
{
    const auto it = std::lower_bound(kWords.begin(), kWords.end(), name,
                                     [](const WordEntry &e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not less than the one sought, which may be a different
    // word: "bo" lands on "bullet". Hence the test for equality.
    return it != kWords.end() && it->name == name ? &*it : nullptr;
}

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// None and Bullet both come out as a disc; finishedParagraph asks for the style of a "\pn" kind
// only when it is not None.
QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Decimal: return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// The comparison decides where runs split: text() starts a new run as soon as one field differs,
// so a field added here also takes part in that.
struct CharState {
    int font = -1;  // -1: the default font (\deff)
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0;  // colour table index; 0 is the automatic colour
    int background = 0;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    bool operator==(const CharState &) const = default;
};

// Lengths are in twips, already clamped, and become document units only in finishedParagraph.
// "\pard" puts back these defaults, which also ends membership in a table or a list.
struct ParaState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    std::vector<int> tabs;
    bool inTable = false;
    ListKind pn = ListKind::None;
    int listId = -1;  // \ls
    QString listText;  // the text of \listtext, which tells numbers from bullets
};

// The state that "{" copies and "}" drops. What must outlive its group, the list kind and the list
// text, is carried over by popGroup.
struct Group {
    CharState chars;
    ParaState para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
};

// An entry without a code page leaves its text to the document's own ("\ansicpg").
struct FontEntry {
    QString name;
    std::optional<int> codePage;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int clampLength(int twips) { return std::clamp(twips, -kMaxLength, kMaxLength); }

// A paragraph end or a frame marker inside a run would change the document's structure.
void dropStructureCharacters(QString &text)
{
    text.removeIf(detail::isStructureCharacter);
}

// Replaces unpaired surrogates (from "\u" values) by U+FFFD.
void repairSurrogates(QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

// Reads one source once: parse() moves the items out. Parser keeps only a view of the bytes, so
// the caller's buffer must outlive it.
class Parser {
public:
    Parser(QByteArrayView in, RawBytes rawBytes) : m_in(in), m_rawUtf8(rawBytes == RawBytes::Utf8) {}

    std::vector<Item> parse();

private:
    // Valid from the first "{" on: parse() begins with one, and popGroup never removes the last
    // group.
    Group &top() { return m_stack.back(); }
    Dest dest() const { return m_skipDepth > 0 ? Dest::Skip : m_stack.back().dest; }

    void openGroup();
    void closeGroup();
    void popGroup();
    void control();
    void controlWord();
    void symbol(char c);
    void hexByte();
    void literal(unsigned char c);
    void word(std::string_view name, bool hasParam, int param);
    bool charWord(Word w, bool hasParam, int param);
    bool paraWord(Word w, int param);
    void beginSkip();
    bool swallowed();

    int textCodePage() const;
    void byte(unsigned char b, int codePage);
    void flushBytes();
    void text(QStringView s);
    void flushRun();
    QTextCharFormat charFormat(const CharState &chars) const;
    QColor color(int index) const;

    void commitFont();
    void commitColor();

    enum class End { Paragraph, Page, Cell, Document };
    void endParagraph(End how);
    Paragraph finishedParagraph();
    void endCell();
    void endRow();
    void closeTable();

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_rawUtf8 = false;
    bool m_done = false;

    // Holds at most kMaxDepth groups. Deeper ones are only counted, in m_flatDepth or m_skipDepth,
    // so that their closing braces still match.
    std::vector<Group> m_stack;
    int m_flatDepth = 0;      // groups beyond kMaxDepth, read flat
    int m_skipDepth = 0;      // > 0 inside a skipped destination
    bool m_skipFlat = false;  // the skipped destination began in a flat group
    bool m_star = false;      // "\*" seen: the next word names an optional destination
    int m_unicodePending = 0; // characters still to skip after "\u"

    int m_docCodePage = kCodePage1250;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontEntry = 0;
    QString m_fontName;
    std::optional<int> m_fontCodePage;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // Bytes of a single code page, kept together because one character may take several. They must
    // be decoded before the state changes, or they would take on the formatting that follows them;
    // that is why most handlers begin with flushBytes.
    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    QString m_runText;
    CharState m_runChars;

    Paragraph m_paragraph;
    // Set when "\page" ends a paragraph and used when the next one is finished.
    bool m_breakBefore = false;  // the paragraph being read follows a page break

    std::vector<Item> m_items;
    // The table still open for rows. It moves to m_items when a paragraph outside it, or the end
    // of the text, arrives.
    std::optional<Table> m_table;
    // Edges from the last "\trowd". They stay after a row ends, so a row without a definition of
    // its own uses them again.
    std::vector<int> m_cellRight;
    std::vector<Cell> m_rowCells;
    Cell m_cellParagraphs;
};

std::vector<Item> Parser::parse()
{
    // Starting at a "{" guarantees that the first step opens a group, on which top() relies.
    while (m_pos < m_in.size() && m_in[m_pos] != '{')
        ++m_pos;
    while (m_pos < m_in.size() && !m_done) {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{': openGroup(); break;
        case '}': closeGroup(); break;
        case '\\': control(); break;
        // Line breaks in the source are not text. They are passed over here without decoding the
        // waiting bytes, so a character whose bytes stand on two lines still comes out whole.
        case '\r':
        case '\n':
        case '\0': break;
        default: literal(static_cast<unsigned char>(c)); break;
        }
    }
    flushBytes();
    // Only input without any "{" leaves the stack empty; endParagraph still needs a state to read.
    if (m_stack.empty())
        m_stack.emplace_back();
    m_skipDepth = 0;
    endParagraph(End::Document);
    return std::move(m_items);
}

void Parser::openGroup()
{
    // The bytes before the brace belong to the outer group's formatting, so they are decoded
    // before the state is copied.
    flushBytes();
    m_unicodePending = 0;
    m_star = false;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    if (m_stack.size() >= kMaxDepth) {
        ++m_flatDepth;
        return;
    }
    // The first group starts from the defaults, the others from a copy of the group around them.
    Group inner = m_stack.empty() ? Group{} : m_stack.back();
    m_stack.push_back(std::move(inner));
}

void Parser::closeGroup()
{
    flushBytes();
    m_unicodePending = 0;
    m_star = false;
    if (m_skipDepth > 0) {
        // beginSkip counts the skipped group itself as 1. In "{\info{\title x}}" the depth goes 1,
        // 2, 1 and 0, and only the last brace leaves the destination.
        if (--m_skipDepth > 0)
            return;
        // A flat group was never pushed, so popping here would take away the state of a group that
        // is still open.
        if (m_skipFlat) {
            m_skipFlat = false;
            --m_flatDepth;
            return;
        }
        popGroup();
        return;
    }
    if (m_flatDepth > 0) {
        --m_flatDepth;
        return;
    }
    popGroup();
}

void Parser::popGroup()
{
    if (m_stack.size() <= 1) {
        // The outermost group ends the text; its state stays for the last paragraph.
        m_done = true;
        return;
    }
    // The destination decides what passes to the outer group, so the inner group is kept until
    // after the pop.
    Group inner = std::move(m_stack.back());
    m_stack.pop_back();
    Group &outer = top();
    switch (inner.dest) {
    case Dest::FontTable:
        // An entry may end with its group instead of ";".
        if (!m_fontName.trimmed().isEmpty())
            commitFont();
        break;
    case Dest::Pn:
        // Only the step from the list group to the text passes the kind on. A group nested inside
        // "\pn" has an outer destination of Pn and leaves it alone.
        if (outer.dest == Dest::Text)
            outer.para.pn = inner.para.pn;
        break;
    case Dest::ListText:
        if (outer.dest == Dest::Text)
            outer.para.listText = inner.para.listText;
        break;
    default: break;
    }
}

// Entered after the backslash. A backslash that ends the input is ignored.
void Parser::control()
{
    if (m_pos >= m_in.size())
        return;
    const char c = m_in[m_pos];
    if (isLetter(c)) {
        controlWord();
        return;
    }
    // The character is consumed here even in a skipped destination, so the brace of "\{" or "\}"
    // is never counted as opening or closing a group.
    ++m_pos;
    symbol(c);
}

void Parser::controlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
        ++m_pos;
    const qsizetype length = m_pos - start;
    bool negative = false;
    // A hyphen is a sign only before a digit; otherwise it stays in the input as text, as in
    // "\b-x".
    if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    qint64 value = 0;
    int digits = 0;
    while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        hasParam = true;
        // Ten digits fit a qint64 with room to spare. Further digits are consumed but not counted:
        // "\fs12345678901" gives 1234567890.
        if (digits++ < kMaxDigits)
            value = value * 10 + (m_in[m_pos] - '0');
        ++m_pos;
    }
    // One space ends the word and belongs to it; a second one is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;
    // Capping before the sign is applied keeps the result between -2147483647 and 2147483647, so
    // neither the negation nor the cast can overflow.
    value = std::min<qint64>(value, std::numeric_limits<int>::max());
    const int param = static_cast<int>(negative ? -value : value);
    // The waiting bytes were written before this word and must be decoded under the state it may
    // change.
    flushBytes();
    // An empty name is unknown to the table, yet the word still goes through word(), where it can
    // count as a fallback character or follow "\*".
    if (length > kMaxWordLength) {
        word({}, hasParam, param);
        return;
    }
    word(std::string_view(m_in.data() + start, static_cast<std::size_t>(length)), hasParam, param);
}

// Whether a token is a fallback character of a preceding "\u" and is therefore dropped.
bool Parser::swallowed()
{
    if (m_unicodePending <= 0)
        return false;
    --m_unicodePending;
    return true;
}

void Parser::symbol(char c)
{
    // Handled before flushBytes, so that neighbouring "\'" bytes gather and are decoded together.
    if (c == '\'') {
        hexByte();
        return;
    }
    flushBytes();
    if (m_skipDepth > 0)
        return;
    if (c == '*') {
        m_star = true;
        return;
    }
    if (swallowed())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const QChar ch = QLatin1Char(c);
        text(QStringView(&ch, 1));
        break;
    }
    case '~': text(u"\u00A0"); break;
    case '_': text(u"\u2011"); break;
    // A backslash before a line break means "\par". With CR LF the CR ends the paragraph and the
    // main loop passes over the LF, so only one paragraph results.
    case '\r':
    case '\n': paraWord(Word::Par, 0); break;
    case '\t': text(u"\t"); break;
    default: break;  // "\-", "\|", "\:" and unknown symbols show nothing
    }
}

void Parser::hexByte()
{
    int value = -1;
    // Takes up to two digits: "\'e9" gives 14, then 14 * 16 + 9 = 233. With one digit its value
    // stands alone, and with none the escape is dropped. The digits are consumed in a skipped
    // destination too.
    for (int i = 0; i < 2 && m_pos < m_in.size(); ++i) {
        const int digit = hexValue(m_in[m_pos]);
        if (digit < 0)
            break;
        value = (value < 0 ? 0 : value * 16) + digit;
        ++m_pos;
    }
    if (value < 0 || m_skipDepth > 0 || swallowed())
        return;
    byte(static_cast<unsigned char>(value), textCodePage());
}

void Parser::literal(unsigned char c)
{
    if (m_skipDepth > 0)
        return;
    if (c >= 0x80) {
        // With RawBytes::Utf8 only the unescaped bytes are UTF-8; "\'" bytes still go by the
        // font's code page.
        if (!swallowed())
            byte(c, m_rawUtf8 ? kCodePageUtf8 : textCodePage());
        return;
    }
    flushBytes();
    if (swallowed())
        return;
    // A semicolon ends an entry in the two tables and is ordinary text elsewhere.
    if (c == ';' && dest() == Dest::FontTable) {
        commitFont();
        return;
    }
    if (c == ';' && dest() == Dest::ColorTable) {
        commitColor();
        return;
    }
    // Other control characters show nothing, though they have already counted as a fallback
    // character above.
    if (c == '\t' || c >= 0x20) {
        const QChar ch = QLatin1Char(static_cast<char>(c));
        text(QStringView(&ch, 1));
    }
}

void Parser::beginSkip()
{
    // The group that holds the word is skipped from here to its closing brace; what it read
    // earlier stays.
    m_skipDepth = 1;
    m_skipFlat = m_flatDepth > 0;
}

void Parser::word(std::string_view name, bool hasParam, int param)
{
    const WordEntry *entry = name.empty() ? nullptr : findWord(name);
    const Word w = entry ? entry->word : Word::Unknown;
    // The bytes must be jumped over even in a skipped destination, since braces among them would
    // upset the count of groups.
    if (w == Word::Bin) {
        // Binary data is never text; a count past the end stops at the end.
        const qsizetype count = hasParam ? std::clamp<qsizetype>(param, 0, m_in.size() - m_pos) : 0;
        m_pos += count;
        return;
    }
    if (m_skipDepth > 0)
        return;
    if (m_star) {
        m_star = false;
        // After "\*" even a known word starts a skip; "\pn" and "\listtext" are the two
        // destinations still read.
        if (w != Word::Pn && w != Word::ListText) {
            beginSkip();
            return;
        }
    }
    if (swallowed())
        return;

    Group &g = top();
    switch (w) {
    case Word::SkipDest: beginSkip(); return;
    case Word::FontTable: g.dest = Dest::FontTable; return;
    case Word::ColorTable: g.dest = Dest::ColorTable; return;
    case Word::Pn:
        g.dest = Dest::Pn;
        // The group began as a copy of the outer one, so the kind of an earlier list is cleared
        // before this one is read. The same goes for the list text below.
        g.para.pn = ListKind::None;
        return;
    case Word::ListText:
        g.dest = Dest::ListText;
        g.para.listText.clear();
        return;
    case Word::AnsiCpg:
        if (param > 0)
            m_docCodePage = param;
        return;
    case Word::Deff: m_defaultFont = std::max(param, 0); return;
    case Word::Uc: g.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip); return;
    case Word::U: {
        const int code = param < 0 ? param + 0x10000 : param;
        const QChar ch(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(QChar::ReplacementCharacter));
        text(QStringView(&ch, 1));
        m_unicodePending = g.unicodeSkip;
        return;
    }
    case Word::FCharset:
        if (g.dest == Dest::FontTable)
            m_fontCodePage = codePageOfCharset(param);
        return;
    case Word::Cpg:
        if (g.dest == Dest::FontTable && param > 0)
            m_fontCodePage = param;
        return;
    case Word::Red:
    case Word::Green:
    case Word::Blue: {
        int &component = w == Word::Red ? m_red : (w == Word::Green ? m_green : m_blue);
        component = std::clamp(param, 0, 255);
        m_colorSet = true;
        return;
    }
    case Word::F:
        // In the font table "\f" opens an entry, and a name left without a ";" is stored first
        // under the old number. Elsewhere it selects a font, in charWord.
        if (g.dest == Dest::FontTable) {
            if (!m_fontName.trimmed().isEmpty())
                commitFont();
            m_fontEntry = std::max(param, 0);
            m_fontName.clear();
            m_fontCodePage.reset();
            return;
        }
        break;
    case Word::Symbol: {
        const QChar ch(entry->symbol);
        text(QStringView(&ch, 1));
        return;
    }
    case Word::PnLvlBlt: g.para.pn = ListKind::Bullet; return;
    case Word::PnLvlBody:
        // "\pnlvlbody" says only that the list is numbered, so a numbering already chosen stays:
        // after "\pnucrm" the kind is still UpperRoman.
        if (g.para.pn == ListKind::None || g.para.pn == ListKind::Bullet)
            g.para.pn = ListKind::Decimal;
        return;
    case Word::PnLvlCont: g.para.pn = ListKind::None; return;
    case Word::PnDec: g.para.pn = ListKind::Decimal; return;
    case Word::PnLcLtr: g.para.pn = ListKind::LowerAlpha; return;
    case Word::PnUcLtr: g.para.pn = ListKind::UpperAlpha; return;
    case Word::PnLcRm: g.para.pn = ListKind::LowerRoman; return;
    case Word::PnUcRm: g.para.pn = ListKind::UpperRoman; return;
    default: break;
    }
    if (charWord(w, hasParam, param))
        return;
    paraWord(w, param);
}

// Character formatting; true when `w` was one of its words.
bool Parser::charWord(Word w, bool hasParam, int param)
{
    CharState &c = top().chars;
    // A bare "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    switch (w) {
    case Word::Plain: c = CharState{}; return true;
    case Word::B: c.bold = on; return true;
    case Word::I: c.italic = on; return true;
    case Word::Ul: c.underline = on; return true;
    case Word::UlNone: c.underline = false; return true;
    case Word::Strike: c.strike = on; return true;
    // Negative numbers become 0, which keeps -1 for the default font alone.
    case Word::F: c.font = std::max(param, 0); return true;
    case Word::Fs:
        // A missing, zero or negative size leaves the present one as it is.
        if (param > 0)
            c.halfPoints = std::min(param, kMaxHalfPoints);
        return true;
    case Word::Cf: c.foreground = std::max(param, 0); return true;
    case Word::Cb: c.background = std::max(param, 0); return true;
    case Word::Super: c.vertical = QTextCharFormat::AlignSuperScript; return true;
    case Word::Sub: c.vertical = QTextCharFormat::AlignSubScript; return true;
    case Word::NoSuperSub: c.vertical = QTextCharFormat::AlignNormal; return true;
    default: return false;
    }
}

// Paragraphs, tables and breaks; true when `w` was one of its words.
bool Parser::paraWord(Word w, int param)
{
    ParaState &p = top().para;
    // Words that end something or touch the row being built act only in text; in a font table,
    // say, they would break up the paragraph around it.
    const bool inText = dest() == Dest::Text;
    switch (w) {
    case Word::Pard: {
        p = ParaState{};
        return true;
    }
    case Word::Ql: p.alignment = Qt::AlignLeft; return true;
    case Word::Qc: p.alignment = Qt::AlignHCenter; return true;
    case Word::Qr: p.alignment = Qt::AlignRight; return true;
    case Word::Qj: p.alignment = Qt::AlignJustify; return true;
    case Word::Li: p.left = clampLength(param); return true;
    case Word::Ri: p.right = clampLength(param); return true;
    case Word::Fi: p.first = clampLength(param); return true;
    case Word::Sb: p.before = std::clamp(param, 0, kMaxLength); return true;
    case Word::Sa: p.after = std::clamp(param, 0, kMaxLength); return true;
    case Word::Tx:
        if (p.tabs.size() < kMaxTabs)
            p.tabs.push_back(std::clamp(param, 0, kMaxLength));
        return true;
    case Word::Intbl: p.inTable = true; return true;
    case Word::Ls: p.listId = std::max(param, 0); return true;
    case Word::Trowd:
        if (inText)
            m_cellRight.clear();
        return true;
    case Word::Cellx:
        if (inText && m_cellRight.size() < kMaxColumns)
            m_cellRight.push_back(std::clamp(param, -kMaxTableEdge, kMaxTableEdge));
        return true;
    case Word::Line:
        if (inText)
            text(u"\u2028");
        return true;
    case Word::Tab:
    // A nested table is not built. Its cells are set apart by tabs and its rows become paragraphs,
    // which stay in the outer cell while "\intbl" holds.
    case Word::NestCell:
        text(u"\t");
        return true;
    case Word::Par:
    case Word::NestRow:
        if (inText)
            endParagraph(End::Paragraph);
        return true;
    case Word::Page:
        if (inText)
            endParagraph(End::Page);
        return true;
    case Word::Cell:
        if (inText)
            endParagraph(End::Cell);
        return true;
    case Word::Row:
        if (inText)
            endRow();
        return true;
    default: return false;
    }
}

int Parser::textCodePage() const
{
    // A font's name is decoded with the charset of its own entry, which must therefore stand
    // before the name.
    if (dest() == Dest::FontTable)
        return m_fontCodePage.value_or(m_docCodePage);
    const int index = m_stack.back().chars.font < 0 ? m_defaultFont : m_stack.back().chars.font;
    const auto it = m_fonts.find(index);
    if (it != m_fonts.end() && it->second.codePage)
        return *it->second.codePage;
    return m_docCodePage;
}

void Parser::byte(unsigned char b, int codePage)
{
    // Bytes of two code pages cannot be decoded as one string, for example a raw UTF-8 character
    // followed by a "\'" byte.
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(static_cast<char>(b));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString decoded = decodeCodePage(m_bytes, m_bytesCodePage);
    // Cleared before the text is passed on, so the same bytes cannot be decoded twice.
    m_bytes.clear();
    text(decoded);
}

void Parser::text(QStringView s)
{
    switch (dest()) {
    case Dest::Text:
        // The text waiting has the old look and must be closed with it before m_runChars changes.
        // Groups that change nothing do not split a run.
        if (m_runChars != top().chars) {
            flushRun();
            m_runChars = top().chars;
        }
        m_runText += s;
        break;
    case Dest::FontTable:
        // The name never grows past the limit, so the difference is never negative, and at the
        // limit left(0) adds nothing. The list text below works the same way.
        m_fontName += s.left(kMaxNameLength - m_fontName.size());
        break;
    case Dest::ListText:
        top().para.listText += s.left(kMaxListText - top().para.listText.size());
        break;
    default: break;
    }
}

void Parser::flushRun()
{
    if (m_runText.isEmpty())
        return;
    // Done on the whole run, since the halves of a pair arrive separately. Halves that fall in
    // runs of different looks do not meet, and each becomes U+FFFD.
    repairSurrogates(m_runText);
    dropStructureCharacters(m_runText);
    if (m_runText.isEmpty())
        return;
    m_paragraph.runs.push_back(TextRun{std::exchange(m_runText, QString()), charFormat(m_runChars)});
}

QColor Parser::color(int index) const
{
    // An invalid colour means that none is set. It is the answer for index 0, for an index past
    // the table and for an entry without components.
    return index > 0 && std::size_t(index) < m_colors.size() ? m_colors[std::size_t(index)] : QColor();
}

QTextCharFormat Parser::charFormat(const CharState &chars) const
{
    QTextCharFormat format;
    const auto font = m_fonts.find(chars.font < 0 ? m_defaultFont : chars.font);
    if (font != m_fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies(QStringList{font->second.name});
    // Odd values give half sizes: "\fs25" is 12.5 points.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    if (const QColor fg = color(chars.foreground); fg.isValid())
        format.setForeground(fg);
    if (const QColor bg = color(chars.background); bg.isValid())
        format.setBackground(bg);
    if (chars.vertical != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(chars.vertical);
    return format;
}

void Parser::commitFont()
{
    QString name = m_fontName;
    repairSurrogates(name);
    name = detail::fontTableName(name);
    m_fonts[m_fontEntry] = FontEntry{name, m_fontCodePage};
    // The empty name marks the entry as stored, so the closing brace in "{\f0 Arial;}" does not
    // store it again.
    m_fontName.clear();
}

void Parser::commitColor()
{
    // In "{\colortbl;\red255\green0\blue0;}" the first ";" stores an invalid colour as entry 0 and
    // the second stores red as entry 1, which "\cf1" then finds.
    m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

Paragraph Parser::finishedParagraph()
{
    // Bytes first, then the run: decoding adds to the run, and both must reach m_paragraph before
    // it is taken.
    flushBytes();
    flushRun();
    Paragraph paragraph = std::exchange(m_paragraph, Paragraph{});
    // The state at the end counts for the whole paragraph, so a "\qc" in the middle of its text
    // still centres all of it.
    const ParaState &p = top().para;
    QTextBlockFormat &f = paragraph.format;
    f.setAlignment(p.alignment);
    if (p.left != 0)
        f.setLeftMargin(unitsFromTwips(p.left));
    if (p.right != 0)
        f.setRightMargin(unitsFromTwips(p.right));
    if (p.before != 0)
        f.setTopMargin(unitsFromTwips(p.before));
    if (p.after != 0)
        f.setBottomMargin(unitsFromTwips(p.after));
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const int tab : p.tabs)
            tabs.append(QTextOption::Tab(unitsFromTwips(tab), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    if (m_breakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

    std::optional<ListMembership> list;
    // "\pn" states its kind and wins over "\ls". For "\ls" the list text decides: a digit, as in
    // "1.", gives a numbered list, while anything else, even "a.", gives discs.
    if (p.pn != ListKind::None)
        list = ListMembership{listStyle(p.pn)};
    else if (p.listId >= 0) {
        const bool numbered = std::any_of(p.listText.begin(), p.listText.end(), [](QChar c) { return c.isDigit(); });
        list = ListMembership{numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc};
    }
    // In a list "\fi-360" is stored as 360, still in twips; in a plain paragraph the indent is
    // converted to document units.
    if (list) {
        // The bullet hangs in the first-line indent; the text starts at the left margin.
        f.setProperty(kBulletIndentProperty, -p.first);
        paragraph.list = std::move(list);
    } else if (p.first != 0) {
        f.setTextIndent(unitsFromTwips(p.first));
    }
    // The mark takes the look in force at the paragraph's end, which may differ from that of its
    // last run.
    paragraph.markFormat = charFormat(top().chars);
    return paragraph;
}

void Parser::endParagraph(End how)
{
    // Must come before m_breakBefore is set: "\page" ends this paragraph, and the break belongs to
    // the next one.
    Paragraph paragraph = finishedParagraph();
    m_breakBefore = how == End::Page;
    const bool inTable = how == End::Cell || top().para.inTable;
    // The end always adds a paragraph, since buildDocument expects one as the last item. Text
    // still in a table goes to its cell, and an empty paragraph with the same mark follows the
    // table.
    if (how == End::Document) {
        if (inTable && !paragraph.runs.empty()) {
            m_cellParagraphs.push_back(std::move(paragraph));
            paragraph = Paragraph{};
            paragraph.markFormat = m_cellParagraphs.back().markFormat;
        }
        closeTable();
        m_items.emplace_back(std::move(paragraph));
        return;
    }
    if (inTable) {
        m_cellParagraphs.push_back(std::move(paragraph));
        if (how == End::Cell)
            endCell();
        return;
    }
    // The open table goes into m_items first, which keeps the order of the source. Rows with no
    // paragraph between them thus form one table.
    closeTable();
    m_items.emplace_back(std::move(paragraph));
}

void Parser::endCell()
{
    if (m_rowCells.size() < kMaxColumns) {
        m_rowCells.push_back(std::move(m_cellParagraphs));
    } else {
        // Cells past the 63rd are joined to the last one, so their text is kept.
        Cell &last = m_rowCells.back();
        std::move(m_cellParagraphs.begin(), m_cellParagraphs.end(), std::back_inserter(last));
    }
    // A vector that was moved from has no promised content, so it is emptied before the next cell
    // uses it.
    m_cellParagraphs.clear();
}

void Parser::endRow()
{
    flushBytes();
    flushRun();
    // Text with no "\cell" before "\row" becomes the last cell: "a\cell b\row" gives two cells.
    // Paragraphs already ended by "\par" are caught by the next test.
    if (!m_paragraph.runs.empty())
        endParagraph(End::Cell);
    if (!m_cellParagraphs.empty())
        endCell();
    // A "\row" with nothing before it adds no row.
    if (m_rowCells.empty())
        return;
    if (!m_table)
        m_table.emplace();
    // The edges are copied, not moved, because the next row may rely on them. Their number need
    // not match the number of cells.
    m_table->rows.push_back(TableRow{m_cellRight, std::move(m_rowCells)});
    m_rowCells.clear();
}

void Parser::closeTable()
{
    // Cells and rows that never met their "\cell" or "\row" are kept as they stand.
    if (!m_cellParagraphs.empty())
        endCell();
    if (!m_rowCells.empty()) {
        if (!m_table)
            m_table.emplace();
        m_table->rows.push_back(TableRow{m_cellRight, std::move(m_rowCells)});
        m_rowCells.clear();
    }
    if (m_table) {
        m_items.emplace_back(std::move(*m_table));
        m_table.reset();
    }
}

// Gives the position of the opening brace, or -1. Only blanks and line breaks may stand before it;
// empty input also gives -1.
qsizetype rtfStart(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf") ? i : -1;
}

}  // namespace

bool isRtf(QByteArrayView bytes) { return rtfStart(bytes) >= 0; }

bool readRtf(QByteArrayView rtf, QTextDocument &document, RawBytes rawBytes)
{
    const qsizetype start = rtfStart(rtf);
    // The document is left as it was when the source is not RTF.
    if (start < 0)
        return false;
    Parser parser(rtf.sliced(start), rawBytes);
    detail::buildDocument(parser.parse(), document);
    return true;
}

bool readRtfText(const QString &rtf, QTextDocument &document)
{
    // The temporary UTF-8 bytes last until the call returns, which is as long as the parser's view
    // needs them. Characters beyond ASCII standing unescaped in the string are thus read as
    // themselves, whatever the font's code page.
    return readRtf(rtf.toUtf8(), document, RawBytes::Utf8);
}

}  // namespace kv::richtext
