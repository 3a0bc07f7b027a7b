#pragma once

// The RTF reader's parser: the state it keeps while it reads a text, shared by the files that
// read its parts (rtf_reader.cpp: groups, characters and text; rtf_destinations.cpp: the font,
// colour and list tables; rtf_tables.cpp: paragraph ends and tables; rtf_notes.cpp: notes).
// Used by the reader alone.

#include "platform/richtext/code_page.h"
#include "platform/richtext/rtf_content.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_tokenizer.h"
#include "platform/richtext/rtf_words.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::richtext::detail {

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

// A series of notes: footnotes or endnotes, each numbered on its own.
struct NoteSeries {
    int next = 1;
    NoteNumbers numbers = NoteNumbers::Arabic;

    // The mark of the next note, which is then counted.
    QString take();
};

// Replaces unpaired surrogates (from "\u" values) by U+FFFD.
void repairSurrogates(QString &text);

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

}  // namespace kv::richtext::detail
