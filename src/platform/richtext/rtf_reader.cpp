#include "platform/richtext/rtf_reader.h"

#include "platform/richtext/code_page.h"
#include "platform/richtext/rtf_tokenizer.h"
#include "platform/richtext/rtf_words.h"
#include "platform/richtext/rtf_content.h"
#include "platform/richtext/text_units.h"

#include <QColor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace kv::richtext {

namespace {

using detail::Cell;
using detail::Item;
using detail::ListMembership;
using detail::NoteNumbers;
using detail::Paragraph;
using detail::Table;
using detail::TableRow;
using detail::TextRun;
using detail::Token;
using detail::Word;
using detail::WordEntry;

constexpr std::size_t kMaxDepth = 200;   // groups deeper than this are read flat
constexpr std::size_t kMaxTabs = 64;     // tab stops of one paragraph
constexpr std::size_t kMaxColumns = 63;  // cells of one table row
constexpr int kMaxLength = 31680;        // twips: 22 inches, the widest page
constexpr int kMaxTableEdge = 63 * kMaxLength;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUnicodeSkip = 16;
constexpr qsizetype kMaxNameLength = 256;
constexpr qsizetype kMaxListText = 32;
constexpr int kDefaultHalfPoints = 24;
constexpr std::size_t kMaxLists = 1024;  // lists and list overrides a document may define
constexpr std::size_t kMaxLevels = 9;    // levels of one list
constexpr int kMaxNoteNumber = 1000000;  // notes numbered beyond this keep its number
constexpr int kNoteLookahead = 8;       // tokens between a note's reference mark and its group
constexpr int kNoteHeadWords = 16;      // words at the start of a note group read for its kind

// Where the text of a group goes. The list table's destinations gather the number formats of
// the lists; the paragraphs name a list by its override (\ls) and level (\ilvl). The properties
// of a nested table's row show no text; only the row's end (\nestrow) stands in them.
enum class Dest {
    Text, Skip, FontTable, ColorTable, Pn, ListText, ListTable, List, ListLevel, OverrideTable, Override, NestTableProps
};

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The kind of a list level's number format (\levelnfc).
ListKind listKindOfFormat(int format)
{
    switch (format) {
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23:
    case 255: return ListKind::Bullet;
    default: return ListKind::Decimal;
    }
}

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
    int listId = -1;    // \ls
    int listLevel = 0;  // \ilvl
};

struct Group {
    CharState chars;
    ParaState para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
};

struct FontEntry {
    QString name;
    std::optional<int> codePage;
};

int clampLength(int twips) { return std::clamp(twips, -kMaxLength, kMaxLength); }

QString romanNumber(int n)
{
    static constexpr std::pair<int, const char *> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"},
    };
    QString text;
    for (const auto &[value, digits] : kDigits) {
        for (; n >= value; n -= value)
            text += QLatin1StringView(digits);
    }
    return text;
}

// The mark of the n-th note of a series (from 1): 1, 2...; a, b... z, aa, bb...; i, ii...;
// *, †, ‡, §, **...
QString noteNumberText(int n, NoteNumbers numbers)
{
    constexpr int kMostRepeats = 64;
    n = std::max(n, 1);
    switch (numbers) {
    case NoteNumbers::LowerAlpha:
    case NoteNumbers::UpperAlpha: {
        const char16_t first = numbers == NoteNumbers::LowerAlpha ? u'a' : u'A';
        return QString(std::min((n - 1) / 26 + 1, kMostRepeats), QChar(char16_t(first + (n - 1) % 26)));
    }
    case NoteNumbers::LowerRoman:
    case NoteNumbers::UpperRoman:
        if (n < 4000)
            return numbers == NoteNumbers::LowerRoman ? romanNumber(n) : romanNumber(n).toUpper();
        break;
    case NoteNumbers::Chicago: {
        static constexpr char16_t kSigns[] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
        return QString(std::min((n - 1) / 4 + 1, kMostRepeats), QChar(kSigns[(n - 1) % 4]));
    }
    case NoteNumbers::Arabic: break;
    }
    return QString::number(n);
}

// A series of notes: footnotes or endnotes, each numbered on its own.
struct NoteSeries {
    int next = 1;
    NoteNumbers numbers = NoteNumbers::Arabic;

    QString take()
    {
        const QString mark = noteNumberText(next, numbers);
        next = std::min(next + 1, kMaxNoteNumber);
        return mark;
    }
};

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

class Parser {
public:
    Parser(QByteArrayView in, RawBytes rawBytes) : m_tokens(in), m_rawUtf8(rawBytes == RawBytes::Utf8) {}

    std::vector<Item> parse();

private:
    Group &top() { return m_stack.back(); }
    Dest dest() const { return m_skipDepth > 0 ? Dest::Skip : m_stack.back().dest; }

    void openGroup();
    void closeGroup();
    void popGroup();
    void symbol(char c, bool afterBrace);
    void hexByte(const Token &t);
    void plainText(std::string_view run);
    void word(const Token &t, bool starred);
    bool listTableWord(Word w, int param);
    bool noteWord(Word w, char16_t value, int param);
    bool referencedNoteIsEndnote() const;
    void endNestedRow();
    bool charWord(Word w, bool hasParam, int param);
    bool paraWord(Word w, int param);
    void beginSkip();
    bool swallowed();

    int textCodePage() const;
    void bytes(std::string_view b, int codePage);
    void flushBytes();
    void text(QStringView s);
    void text(QLatin1StringView s);
    template <typename View>
    void appendText(View s);
    void flushRun();
    QTextCharFormat charFormat(const CharState &chars);
    QTextCharFormat newCharFormat(const CharState &chars) const;
    QColor color(int index) const;

    void commitFont();
    void commitColor();

    enum class End { Paragraph, Page, Cell, Document };
    void endParagraph(End how);
    Paragraph finishedParagraph(bool documentEnd);
    std::optional<ListMembership> listMembership(const ParaState &p) const;
    void endCell();
    void endRow();
    void closeTable();

    detail::Tokenizer m_tokens;
    bool m_rawUtf8 = false;
    bool m_done = false;

    std::vector<Group> m_stack;
    int m_flatDepth = 0;      // groups beyond kMaxDepth, read flat
    int m_skipDepth = 0;      // > 0 inside a skipped destination
    bool m_skipFlat = false;  // the skipped destination began in a flat group
    bool m_star = false;      // "{\*" seen: the next word names an optional destination
    int m_unicodePending = 0; // characters still to skip after "\u"

    int m_docCodePage = kCodePage1250;
    int m_defaultFont = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontEntry = 0;
    QString m_fontName;
    std::optional<int> m_fontCodePage;
    std::vector<QColor> m_colors;
    // The list table: the number kinds of each list's levels by list id, the list of each
    // override, and the list and level being read.
    std::map<int, std::vector<ListKind>> m_lists;
    std::map<int, int> m_overrides;
    int m_listId = -1;
    std::vector<ListKind> m_listLevels;
    ListKind m_levelKind = ListKind::Decimal;
    int m_overrideList = -1;
    int m_overrideLs = -1;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // The formats made last, by the state they were made of: a document's runs take turns among
    // a few looks. Emptied when the font or colour table grows.
    std::vector<std::pair<CharState, QTextCharFormat>> m_formats;

    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    QString m_runText;
    CharState m_runChars;

    Paragraph m_paragraph;
    bool m_breakBefore = false;  // the paragraph being read follows a page break
    // The number or bullet a list paragraph shows ahead of its text (\listtext, \pntext),
    // gathered and then kept for the paragraph, whatever \pard follows.
    QString m_listTextRead;
    QString m_listText;
    bool m_itemMarked = false;
    NoteSeries m_footnotes;
    NoteSeries m_endnotes;
    bool m_endnotesOnly = false;  // \fet1: every note is an endnote

    std::vector<Item> m_items;
    std::optional<Table> m_table;
    std::vector<int> m_cellRight;
    std::vector<Cell> m_rowCells;
    Cell m_cellParagraphs;
};

std::vector<Item> Parser::parse()
{
    bool afterBrace = false;
    while (!m_done) {
        // The text of a skipped destination (pictures, objects) is stepped over in one pass.
        if (m_skipDepth > 0)
            m_tokens.skipToControl();
        const Token t = m_tokens.next();
        if (t.kind == Token::Kind::End)
            break;
        // "\*" marks an optional destination only as the first thing of its group.
        const bool starred = std::exchange(m_star, false);
        const bool first = std::exchange(afterBrace, false);
        switch (t.kind) {
        case Token::Kind::OpenGroup:
            openGroup();
            afterBrace = true;
            break;
        case Token::Kind::CloseGroup: closeGroup(); break;
        case Token::Kind::Word:
            flushBytes();
            word(t, starred);
            break;
        case Token::Kind::Symbol: symbol(t.symbol, first); break;
        case Token::Kind::Hex: hexByte(t); break;
        case Token::Kind::Text: plainText(t.text); break;
        case Token::Kind::End: break;
        }
    }
    flushBytes();
    if (m_stack.empty())
        m_stack.emplace_back();
    m_skipDepth = 0;
    endParagraph(End::Document);
    return std::move(m_items);
}

void Parser::openGroup()
{
    flushBytes();
    m_unicodePending = 0;
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    if (m_stack.size() >= kMaxDepth) {
        ++m_flatDepth;
        return;
    }
    Group inner = m_stack.empty() ? Group{} : m_stack.back();
    m_stack.push_back(std::move(inner));
}

void Parser::closeGroup()
{
    flushBytes();
    m_unicodePending = 0;
    if (m_skipDepth > 0) {
        if (--m_skipDepth > 0)
            return;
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
    Group inner = std::move(m_stack.back());
    m_stack.pop_back();
    Group &outer = top();
    if (inner.dest == outer.dest && inner.dest != Dest::FontTable)
        return;
    switch (inner.dest) {
    case Dest::FontTable:
        // An entry may end with its group instead of ";".
        if (!m_fontName.trimmed().isEmpty())
            commitFont();
        break;
    case Dest::Pn:
        if (outer.dest == Dest::Text)
            outer.para.pn = inner.para.pn;
        break;
    case Dest::ListText:
        if (outer.dest == Dest::Text) {
            m_listText = m_listTextRead;
            m_itemMarked = true;
        }
        break;
    case Dest::ListLevel:
        if (m_listLevels.size() < kMaxLevels)
            m_listLevels.push_back(m_levelKind);
        break;
    case Dest::List:
        if (m_listId >= 0 && (m_lists.size() < kMaxLists || m_lists.count(m_listId) > 0))
            m_lists[m_listId] = std::move(m_listLevels);
        m_listLevels.clear();
        break;
    case Dest::Override:
        if (m_overrideLs >= 0 && m_overrideList >= 0
            && (m_overrides.size() < kMaxLists || m_overrides.count(m_overrideLs) > 0))
            m_overrides[m_overrideLs] = m_overrideList;
        break;
    default: break;
    }
}

// Whether a token is a fallback character of a preceding "\u" and is therefore dropped.
bool Parser::swallowed()
{
    if (m_unicodePending <= 0)
        return false;
    --m_unicodePending;
    return true;
}

void Parser::symbol(char c, bool afterBrace)
{
    flushBytes();
    if (m_skipDepth > 0)
        return;
    if (c == '*') {
        // Elsewhere "\*" means nothing.
        m_star = afterBrace;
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
    case '\r':
    case '\n': paraWord(Word::Par, 0); break;
    case '\t': text(u"\t"); break;
    default: break;  // "\-", "\|", "\:" and unknown symbols show nothing
    }
}

void Parser::hexByte(const Token &t)
{
    if (t.digits == 0 || m_skipDepth > 0)
        return;
    if (swallowed()) {
        // A broken escape standing as the fallback of "\u" is dropped whole.
        m_tokens.skipText(2 - t.digits);
        return;
    }
    if (t.digits == 2 && (t.byte == '\r' || t.byte == '\n')) {
        // An escaped line end ends the paragraph, as other readers have it; CR LF ends one.
        if (t.byte == '\r')
            m_tokens.skipEscapedLineFeed();
        paraWord(Word::Par, 0);
        return;
    }
    bytes(std::string_view(reinterpret_cast<const char *>(&t.byte), 1), textCodePage());
}

void Parser::plainText(std::string_view run)
{
    if (m_skipDepth > 0)
        return;
    // The fallback characters of "\u", a byte each.
    const auto skipped = std::min<std::size_t>(std::size_t(std::max(m_unicodePending, 0)), run.size());
    m_unicodePending -= int(skipped);
    run.remove_prefix(skipped);
    switch (dest()) {
    case Dest::Text:
    case Dest::ListText:
    case Dest::FontTable: break;
    case Dest::ColorTable:
        // ";" ends an entry.
        for (const char c : run) {
            if (c == ';')
                commitColor();
        }
        return;
    default: return;  // no text of its own
    }
    const int codePage = m_rawUtf8 ? kCodePageUtf8 : textCodePage();
    const auto at = [&run](std::size_t i) { return static_cast<unsigned char>(run[i]); };
    const auto shown = [](unsigned char c) { return c >= 0x20 || c == '\t'; };
    for (std::size_t i = 0; i < run.size();) {
        std::size_t end = i + 1;
        if (at(i) >= 0x80) {
            while (end < run.size() && at(end) >= 0x80)
                ++end;
            bytes(run.substr(i, end - i), codePage);
        } else if (at(i) == ';' && dest() == Dest::FontTable) {
            flushBytes();
            commitFont();
        } else if (shown(at(i))) {
            while (end < run.size() && at(end) < 0x80 && shown(at(end)) && !(at(end) == ';' && dest() == Dest::FontTable))
                ++end;
            flushBytes();
            text(QLatin1StringView(run.data() + i, qsizetype(end - i)));
        } else {
            flushBytes();  // other control characters show nothing
        }
        i = end;
    }
}

void Parser::beginSkip()
{
    m_skipDepth = 1;
    m_skipFlat = m_flatDepth > 0;
}

void Parser::word(const Token &t, bool starred)
{
    const WordEntry *entry = t.word.empty() ? nullptr : detail::findWord(t.word);
    const Word w = entry ? entry->word : Word::Unknown;
    const bool hasParam = t.hasParam;
    const int param = t.param;
    if (m_skipDepth > 0)
        return;
    if (starred) {
        // An optional destination is read only when it is one of the reader's own.
        switch (w) {
        case Word::Pn:
        case Word::ListText:
        case Word::FldRslt:
        case Word::ListTable:
        case Word::ListOverrideTable:
        case Word::NestTableProps: break;
        default: beginSkip(); return;
        }
    }
    if (swallowed())
        return;
    if (listTableWord(w, param) || noteWord(w, entry ? entry->value : 0, param))
        return;

    Group &g = top();
    switch (w) {
    case Word::SkipDest: beginSkip(); return;
    case Word::FontTable: g.dest = Dest::FontTable; return;
    case Word::ColorTable: g.dest = Dest::ColorTable; return;
    case Word::Pn:
        g.dest = Dest::Pn;
        g.para.pn = ListKind::None;
        return;
    case Word::ListText:
        g.dest = Dest::ListText;
        m_listTextRead.clear();
        return;
    case Word::PnText:
        // The shown number of a paragraph of the older lists; the paragraph's own \pn tells it.
        m_itemMarked = true;
        beginSkip();
        return;
    case Word::FldRslt: return;  // the shown result of a field is read as text
    case Word::ListTable: g.dest = Dest::ListTable; return;
    case Word::ListOverrideTable: g.dest = Dest::OverrideTable; return;
    case Word::NestTableProps: g.dest = Dest::NestTableProps; return;
    case Word::AnsiCpg:
        if (param > 0)
            m_docCodePage = param;
        return;
    case Word::Mac: m_docCodePage = kCodePageMacRoman; return;
    case Word::Pc: m_docCodePage = 437; return;
    case Word::Pca: m_docCodePage = 850; return;
    case Word::Chftn:
        // A note's reference mark shows its number in the series of its kind.
        if (dest() == Dest::Text)
            text(referencedNoteIsEndnote() ? m_endnotes.take() : m_footnotes.take());
        return;
    case Word::Deff:
        m_defaultFont = std::max(param, 0);
        m_formats.clear();
        return;
    case Word::Uc: g.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip); return;
    case Word::U: {
        const int code = param < 0 ? param + 0x10000 : param;
        const QChar ch(code >= 0 && code <= 0xFFFF ? char16_t(code) : char16_t(QChar::ReplacementCharacter));
        text(QStringView(&ch, 1));
        m_unicodePending = g.unicodeSkip;
        return;
    }
    case Word::FCharset:
        // Fonts of the ANSI set in a Macintosh document take the document's page.
        if (g.dest == Dest::FontTable)
            m_fontCodePage = param == 0 && isMacCodePage(m_docCodePage) ? std::nullopt : codePageOfCharset(param);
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
        const QChar ch(entry->value);
        text(QStringView(&ch, 1));
        return;
    }
    case Word::PnLvlBlt: g.para.pn = ListKind::Bullet; return;
    case Word::PnLvlBody:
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

// The words of the list table and its overrides; true when `w` was taken as one of them.
bool Parser::listTableWord(Word w, int param)
{
    Group &g = top();
    switch (w) {
    case Word::List:
        if (g.dest != Dest::ListTable)
            return false;
        g.dest = Dest::List;
        m_listId = -1;
        m_listLevels.clear();
        return true;
    case Word::ListLevel:
        if (g.dest != Dest::List)
            return false;
        g.dest = Dest::ListLevel;
        m_levelKind = ListKind::Decimal;
        return true;
    case Word::LevelNfc:
        if (g.dest == Dest::ListLevel)
            m_levelKind = listKindOfFormat(param);
        return true;
    case Word::ListOverride:
        if (g.dest != Dest::OverrideTable)
            return false;
        g.dest = Dest::Override;
        m_overrideList = m_overrideLs = -1;
        return true;
    case Word::ListId:
        if (g.dest == Dest::List)
            m_listId = param;
        else if (g.dest == Dest::Override)
            m_overrideList = param;
        return true;
    case Word::Ls:
        if (g.dest != Dest::Override)
            return false;
        m_overrideLs = param;
        return true;
    default: return false;
    }
}

// The numbering of the notes; true when `w` was one of its words.
bool Parser::noteWord(Word w, char16_t value, int param)
{
    switch (w) {
    case Word::Fet: m_endnotesOnly = param == 1; return true;
    case Word::FootnoteNumbers: m_footnotes.numbers = NoteNumbers(value); return true;
    case Word::EndnoteNumbers: m_endnotes.numbers = NoteNumbers(value); return true;
    case Word::FootnoteStart: m_footnotes.next = std::clamp(param, 1, kMaxNoteNumber); return true;
    case Word::EndnoteStart: m_endnotes.next = std::clamp(param, 1, kMaxNoteNumber); return true;
    default: return false;
    }
}

// Whether the note of the reference mark just read is an endnote: the note's group follows the
// mark, and an endnote's group starts with \ftnalt among its first words.
bool Parser::referencedNoteIsEndnote() const
{
    if (m_endnotesOnly)
        return true;
    detail::Tokenizer ahead = m_tokens;
    for (int i = 0; i < kNoteLookahead; ++i) {
        const Token t = ahead.next();
        if (t.kind == Token::Kind::Word) {
            if (t.word != "footnote")
                return false;
            for (int j = 0; j < kNoteHeadWords; ++j) {
                const Token head = ahead.next();
                if (head.kind != Token::Kind::Word)
                    return false;
                if (head.word == "ftnalt")
                    return true;
            }
            return false;
        }
        const bool between = t.kind == Token::Kind::OpenGroup || t.kind == Token::Kind::CloseGroup
            || (t.kind == Token::Kind::Symbol && t.symbol == '*')
            || (t.kind == Token::Kind::Text && t.text.find_first_not_of(' ') == std::string_view::npos);
        if (!between)
            return false;
    }
    return false;
}

// Character formatting; true when `w` was one of its words.
bool Parser::charWord(Word w, bool hasParam, int param)
{
    CharState &c = top().chars;
    const bool on = !hasParam || param != 0;
    switch (w) {
    case Word::Plain: c = CharState{}; return true;
    case Word::B: c.bold = on; return true;
    case Word::I: c.italic = on; return true;
    case Word::Ul: c.underline = on; return true;
    case Word::UlNone: c.underline = false; return true;
    case Word::Strike: c.strike = on; return true;
    case Word::F: c.font = std::max(param, 0); return true;
    case Word::Fs:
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
    case Word::Ilvl: p.listLevel = std::clamp(param, 0, int(kMaxLevels) - 1); return true;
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
    case Word::NestCell:
        text(u"\t");
        return true;
    case Word::Par:
        if (inText)
            endParagraph(End::Paragraph);
        return true;
    case Word::NestRow:
        // Each row of a nested table is a line of the outer cell, its cells apart by tabs.
        if (inText || dest() == Dest::NestTableProps)
            endNestedRow();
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
    if (dest() == Dest::FontTable)
        return m_fontCodePage.value_or(m_docCodePage);
    const int index = m_stack.back().chars.font < 0 ? m_defaultFont : m_stack.back().chars.font;
    const auto it = m_fonts.find(index);
    if (it != m_fonts.end() && it->second.codePage)
        return *it->second.codePage;
    return m_docCodePage;
}

void Parser::bytes(std::string_view b, int codePage)
{
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(b.data(), qsizetype(b.size()));
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString decoded = decodeCodePage(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    text(decoded);
}

void Parser::text(QStringView s) { appendText(s); }

void Parser::text(QLatin1StringView s) { appendText(s); }

template <typename View>
void Parser::appendText(View s)
{
    switch (dest()) {
    case Dest::Text:
        if (m_runChars != top().chars) {
            flushRun();
            m_runChars = top().chars;
        }
        m_runText += s;
        break;
    case Dest::FontTable:
        m_fontName += s.left(kMaxNameLength - m_fontName.size());
        break;
    case Dest::ListText:
        m_listTextRead += s.left(kMaxListText - m_listTextRead.size());
        break;
    default: break;
    }
}

void Parser::flushRun()
{
    if (m_runText.isEmpty())
        return;
    repairSurrogates(m_runText);
    dropStructureCharacters(m_runText);
    if (m_runText.isEmpty())
        return;
    m_paragraph.runs.push_back(TextRun{std::exchange(m_runText, QString()), charFormat(m_runChars)});
}

QColor Parser::color(int index) const
{
    return index > 0 && std::size_t(index) < m_colors.size() ? m_colors[std::size_t(index)] : QColor();
}

QTextCharFormat Parser::charFormat(const CharState &chars)
{
    constexpr std::size_t kMostFormats = 32;
    const auto kept = std::find_if(m_formats.begin(), m_formats.end(), [&chars](const auto &f) { return f.first == chars; });
    if (kept != m_formats.end())
        return kept->second;
    if (m_formats.size() >= kMostFormats)
        m_formats.clear();
    m_formats.emplace_back(chars, newCharFormat(chars));
    return m_formats.back().second;
}

QTextCharFormat Parser::newCharFormat(const CharState &chars) const
{
    QTextCharFormat format;
    const auto font = m_fonts.find(chars.font < 0 ? m_defaultFont : chars.font);
    if (font != m_fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies(QStringList{font->second.name});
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
    m_formats.clear();
    QString name = m_fontName;
    repairSurrogates(name);
    name = detail::fontTableName(name);
    m_fonts[m_fontEntry] = FontEntry{name, m_fontCodePage};
    m_fontName.clear();
}

void Parser::commitColor()
{
    m_formats.clear();
    m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

std::optional<ListMembership> Parser::listMembership(const ParaState &p) const
{
    if (p.pn != ListKind::None)
        return ListMembership{listStyle(p.pn)};
    if (p.listId < 0)
        return std::nullopt;
    ListKind kind = ListKind::None;
    if (const auto o = m_overrides.find(p.listId); o != m_overrides.end()) {
        if (const auto l = m_lists.find(o->second); l != m_lists.end() && std::size_t(p.listLevel) < l->second.size())
            kind = l->second[std::size_t(p.listLevel)];
    }
    if (kind == ListKind::None) {
        // Without a list table the shown number tells numbers from bullets.
        const bool numbered = std::any_of(m_listText.begin(), m_listText.end(), [](QChar c) { return c.isDigit(); });
        kind = numbered ? ListKind::Decimal : ListKind::Bullet;
    }
    return ListMembership{listStyle(kind)};
}

Paragraph Parser::finishedParagraph(bool documentEnd)
{
    flushBytes();
    flushRun();
    Paragraph paragraph = std::exchange(m_paragraph, Paragraph{});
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

    // The empty paragraph that closes a document after its last paragraph mark carries the list
    // state on, but is no item unless it shows a number of its own.
    std::optional<ListMembership> list;
    if (!documentEnd || !paragraph.runs.empty() || m_itemMarked)
        list = listMembership(p);
    m_listText.clear();
    m_itemMarked = false;
    if (list) {
        // The bullet hangs in the first-line indent; the text starts at the left margin.
        f.setProperty(kBulletIndentProperty, -p.first);
        paragraph.list = std::move(list);
    } else if (p.first != 0) {
        f.setTextIndent(unitsFromTwips(p.first));
    }
    paragraph.markFormat = charFormat(top().chars);
    return paragraph;
}

void Parser::endParagraph(End how)
{
    Paragraph paragraph = finishedParagraph(how == End::Document);
    m_breakBefore = how == End::Page;
    const bool inTable = how == End::Cell || top().para.inTable;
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
    closeTable();
    m_items.emplace_back(std::move(paragraph));
}

void Parser::endNestedRow()
{
    flushBytes();
    // The tab after the row's last cell separates nothing.
    if (m_runText.endsWith(u'\t'))
        m_runText.chop(1);
    endParagraph(End::Paragraph);
}

void Parser::endCell()
{
    if (m_rowCells.size() < kMaxColumns) {
        m_rowCells.push_back(std::move(m_cellParagraphs));
    } else {
        Cell &last = m_rowCells.back();
        std::move(m_cellParagraphs.begin(), m_cellParagraphs.end(), std::back_inserter(last));
    }
    m_cellParagraphs.clear();
}

void Parser::endRow()
{
    flushBytes();
    flushRun();
    if (!m_paragraph.runs.empty())
        endParagraph(End::Cell);
    if (!m_cellParagraphs.empty())
        endCell();
    if (m_rowCells.empty())
        return;
    if (!m_table)
        m_table.emplace();
    m_table->rows.push_back(TableRow{m_cellRight, std::move(m_rowCells)});
    m_rowCells.clear();
}

void Parser::closeTable()
{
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
    if (start < 0)
        return false;
    Parser parser(rtf.sliced(start), rawBytes);
    detail::buildDocument(parser.parse(), document);
    return true;
}

bool readRtfText(const QString &rtf, QTextDocument &document)
{
    return readRtf(rtf.toUtf8(), document, RawBytes::Utf8);
}

}  // namespace kv::richtext
