/*
 * Writes RTF from a whole QTextDocument or from paragraphs handed over one at a time, and escapes
 * plain text for use inside other RTF. RtfOut collects the bytes, while Runs compares each wanted
 * look with the one last written, puts out the difference and numbers fonts and colours as they
 * turn up. For a document the body is therefore written first and the header put before it
 * afterwards. The paragraph writer sends its header at once, which works because all its
 * paragraphs share one look.
 */
#include "platform/richtext/rtf_writer.h"

#include "platform/richtext/char_look.h"
#include "platform/richtext/code_page.h"
#include "platform/richtext/rtf_content.h"
#include "platform/richtext/text_units.h"

#include <QColor>
#include <QFont>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace kv::richtext {

namespace {

// 12 pt, the size RTF assumes without an "\fs"; text of this size at the start of a document needs
// no such word.
constexpr int kDefaultHalfPoints = 24;
constexpr int kDefaultCellWidth = 2000;  // twips, for columns without a fixed width

// Appends RTF text: control words, and plain text escaped. A control word is followed by a
// space only when plain text follows it (or at once, when the text will be spliced elsewhere).
class RtfOut {
public:
    explicit RtfOut(bool eagerDelimiter = false) : m_eager(eagerDelimiter) {}

    // Needs no space before it even when a word came last, as the new backslash ends that word.
    void word(const char *name)
    {
        m_out += '\\';
        m_out += name;
        delimit();
    }
    void word(const char *name, int value)
    {
        m_out += '\\';
        m_out += name;
        m_out += QByteArray::number(value);
        delimit();
    }
    // Drops a pending space without writing it, so `text` has to begin with something that itself
    // ends a control word: a brace, a backslash, a semicolon or a line break.
    void raw(const char *text)
    {
        m_out += text;
        m_delimit = false;
    }
    void newline() { raw("\r\n"); }

    void text(QStringView text)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                m_out += '\\';
                m_out += char(u);
                m_delimit = false;
            } else if (u == '\t') {
                word("tab");
            } else if (u == QChar::LineSeparator) {
                word("line");
            } else if (u == 0x00A0) {
                raw("\\~");
            } else if (detail::isStructureCharacter(ch)) {
                continue;
            } else if (u < 0x80) {
                // Without this space a letter or digit would be read as part of the word before
                // it: bold "x" has to be "\b x", not "\bx". A reader eats just this one space, so
                // a space of the text itself is written in addition.
                if (m_delimit)
                    m_out += ' ';
                m_out += char(u);
                m_delimit = false;
            } else {
                m_out += "\\u";
                m_out += QByteArray::number(u > 0x7FFF ? int(u) - 0x10000 : int(u));
                if (const auto b = encode1250(ch))
                    m_out += "\\'" + QByteArray::number(*b, 16).rightJustified(2, '0');
                else
                    m_out += '?';
                m_delimit = false;
            }
        }
    }

    QByteArray &bytes() { return m_out; }
    // The bytes written since the last call, the state of the delimiter kept.
    QByteArray take() { return std::exchange(m_out, QByteArray()); }

private:
    void delimit()
    {
        if (m_eager)
            m_out += ' ';
        else
            m_delimit = true;
    }

    QByteArray m_out;
    // Set for text whose surroundings are unknown here: a word at its very end must already carry
    // its space.
    bool m_eager = false;
    // True while a control word is the last thing written and a plain character would need a space
    // before it.
    bool m_delimit = false;
};

// The character formatting that RTF keeps, with the document's default font filled in.
struct Look {
    QString family;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0;  // colour table indices; 0 is the automatic colour
    int background = 0;
    // After Runs::look() this is superscript, subscript or normal, nothing else.
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// The formatting in force at the end of the output so far. It starts with the state of a fresh RTF
// document, where "\deff0" selects font 0. "\pard" resets paragraph formatting only, so these
// values carry over from one paragraph to the next.
struct Written {
    int font = 0;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int foreground = 0;
    int background = 0;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// What a frame holds, in order: blocks and tables; frames of other kinds give their blocks.
using Piece = std::variant<QTextBlock, QTextTable *>;

// Appends the pieces in reading order. Without `keepTables` a table is flattened to the blocks of
// its cells, row by row, and no table gets into `pieces`.
void collect(QTextFrame *frame, bool keepTables, std::vector<Piece> &pieces)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(child);
            if (table && keepTables)
                pieces.emplace_back(table);
            else if (table) {
                for (int r = 0; r < table->rows(); ++r) {
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        // cellAt() returns a merged cell for each position it covers. Taking it
                        // only at its own row and column keeps its text from being repeated: a
                        // cell over columns 0 and 1 is skipped at c = 1.
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci) {
                            if (ci.currentFrame())
                                collect(ci.currentFrame(), false, pieces);
                            else
                                pieces.emplace_back(ci.currentBlock());
                        }
                    }
                }
            } else {
                collect(child, keepTables, pieces);
            }
        } else if (it.currentBlock().isValid()) {
            pieces.emplace_back(it.currentBlock());
        }
    }
}

// Holds blocks only, nested tables being flattened, so writing a cell never leads back into
// Writer::table(). A cell has at least one block, and its last one brings the "\cell".
std::vector<Piece> cellPieces(const QTextTableCell &cell)
{
    std::vector<Piece> pieces;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            collect(it.currentFrame(), false, pieces);
        else
            pieces.emplace_back(it.currentBlock());
    }
    return pieces;
}

// The character formatting written so far, and the font and colour tables it fills.
class Runs {
public:
    // Keeps a reference to `out`, which has to outlive this object.
    Runs(const QFont &defaultFont, RtfOut &out) : m_default(defaultFont), m_out(out) {}

    Look look(const QTextCharFormat &format);
    // Switches the formatting written to `look`.
    void chars(const Look &look);
    // The document's header, with the tables of the fonts and colours used.
    QByteArray header();

private:
    int fontIndex(const QString &family);
    int colorIndex(const QBrush &brush);

    const QFont m_default;
    RtfOut &m_out;
    Written m_written;
    // The position of a family is its number in "\f", so entries are only appended and never
    // moved.
    QStringList m_fonts;
    // The position plus one is the number in "\cf" and "\highlight", as 0 is the automatic colour.
    QList<QRgb> m_colors;
};

// Starts a paragraph: its formatting reset, in a table's cell when asked, and its alignment.
void startParagraph(RtfOut &out, Qt::Alignment alignment, bool inTable)
{
    // Clears indents, spacing, tabs, alignment and table membership of the paragraph before. That
    // is why "\intbl" is repeated for each paragraph of a cell, and why left alignment and zero
    // values need no word.
    out.word("pard");
    if (inTable)
        out.word("intbl");
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        out.word("qc");
    else if (alignment & Qt::AlignJustify)
        out.word("qj");
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        out.word("qr");
}

// Meant for a single write(): a second call would append the document to m_body again.
class Writer {
public:
    explicit Writer(const QTextDocument &document) : m_document(document), m_runs(document.defaultFont(), m_body) {}

    QByteArray write();

private:
    void pieces(const std::vector<Piece> &items, bool inTable);
    void table(QTextTable *table);
    void paragraph(const QTextBlock &block, bool inTable);
    void listItem(const QTextBlock &block, const QTextList &list);

    const QTextDocument &m_document;
    // Declared before m_runs, which writes into it.
    RtfOut m_body;
    Runs m_runs;
};

// The view hides an empty block right before or after a table, and a document always has one
// after a table: such blocks are no paragraphs of the text.
void dropBlocksBesideTables(std::vector<Piece> &items)
{
    // The bounds check lets the caller ask for the piece after the last one.
    const auto isTable = [&items](std::size_t i) { return i < items.size() && std::holds_alternative<QTextTable *>(items[i]); };
    std::vector<Piece> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto *block = std::get_if<QTextBlock>(&items[i]);
        // length() counts the block's separator, so 1 means an empty block. Neighbours are looked
        // up in the unfiltered list: of two empty blocks between a table and a text only the first
        // goes, between two tables both go.
        if (block && block->length() == 1 && ((i > 0 && isTable(i - 1)) || isTable(i + 1)))
            continue;
        kept.push_back(items[i]);
    }
    items = std::move(kept);
}

QByteArray Writer::write()
{
    std::vector<Piece> items;
    collect(m_document.rootFrame(), true, items);
    dropBlocksBesideTables(items);
    pieces(items, false);
    // Only after pieces(), which enters the fonts and colours that the header lists.
    QByteArray out = m_runs.header();
    out += m_body.bytes();
    // Closes the group that the header opens with "{\rtf1".
    out += "}\r\n";
    return out;
}

QByteArray Runs::header()
{
    RtfOut head;
    head.raw("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl");
    // The paragraph writer asks for its header before any run has entered a font, and "\deff0"
    // needs an entry 0.
    if (m_fonts.isEmpty())
        m_fonts.append(m_default.family());
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        head.raw("{");
        head.word("f", int(i));
        head.word("fnil");
        head.word("fcharset", 238);
        // Written through text(), so a brace or backslash in a name is escaped, and the space
        // pending after "\fcharset238" keeps a leading digit out of the number.
        head.text(m_fonts.at(i));
        head.raw(";}");
    }
    head.raw("}");
    head.newline();
    // The lone semicolon is the empty entry 0, the automatic colour; the first colour of m_colors
    // thus becomes entry 1.
    head.raw("{\\colortbl ;");
    for (const QRgb rgb : std::as_const(m_colors)) {
        head.word("red", qRed(rgb));
        head.word("green", qGreen(rgb));
        head.word("blue", qBlue(rgb));
        head.raw(";");
    }
    head.raw("}");
    head.newline();
    head.raw("\\uc1");
    return head.take();
}

// Paragraphs are separated by "\par" ("\page" before one that starts a new page); the last one
// of a table cell ends with "\cell", the last one of the document with nothing.
void Writer::pieces(const std::vector<Piece> &items, bool inTable)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const auto *table = std::get_if<QTextTable *>(&items[i])) {
            this->table(*table);
            continue;
        }
        const QTextBlock &block = std::get<QTextBlock>(items[i]);
        paragraph(block, inTable);
        const bool last = i + 1 == items.size();
        // Two blocks in a cell give "A\par" and "B\cell". At the end of the document a "\par"
        // would add an empty paragraph.
        if (last && inTable) {
            m_body.word("cell");
        } else if (!last) {
            // Null when a table follows. The paragraph then ends with a plain "\par", so that it
            // does not run into the first row.
            const auto *next = std::get_if<QTextBlock>(&items[i + 1]);
            const bool page = next && (next->blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            m_body.word(page ? "page" : "par");
        }
        m_body.newline();
    }
}

void Writer::table(QTextTable *table)
{
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    for (int r = 0; r < table->rows(); ++r) {
        m_body.word("trowd");
        m_body.word("trgaph", 108);
        // "\cellx" takes the right edge of a cell, not its width, so the widths are summed up: two
        // columns without a fixed width give 2000 and 4000.
        int right = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextLength width = c < widths.size() ? widths.at(c) : QTextLength();
            // At least one twip for each column, so that the edges keep rising even with a width
            // of zero. A column missing from `widths` has a variable length and gets the default.
            right += width.type() == QTextLength::FixedLength ? std::max(1, twipsFromUnits(width.rawValue()))
                                                                : kDefaultCellWidth;
            m_body.word("cellx", right);
        }
        m_body.newline();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            pieces(cellPieces(cell), true);
        }
        m_body.word("row");
        m_body.newline();
    }
}

// Writes the paragraph up to the end of its text; pieces() adds the word that ends it. The order
// matters: "\pard" first, as it would wipe the settings, then the list groups, then the text.
void Writer::paragraph(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    startParagraph(m_body, format.alignment(), inTable);

    const QTextList *list = block.textList();
    // Both indents count steps of the document's indent width: a block at 0 in a list at 1, with a
    // width of 40, starts 40 units in, plus its left margin.
    const qreal indentUnits = (format.indent() + (list ? list->format().indent() : 0)) * m_document.indentWidth();
    const int left = twipsFromUnits(format.leftMargin() + indentUnits);
    int first = twipsFromUnits(format.textIndent());
    // The property is in twips, like `first`, and counts as 0 when absent. With no text indent, a
    // value of 360 gives "\fi-360": the bullet hangs to the left of the text.
    if (list)
        first -= format.intProperty(kBulletIndentProperty);
    if (first != 0)
        m_body.word("fi", first);
    if (left != 0)
        m_body.word("li", left);
    if (const int right = twipsFromUnits(format.rightMargin()); right != 0)
        m_body.word("ri", right);
    if (const int before = twipsFromUnits(format.topMargin()); before != 0)
        m_body.word("sb", before);
    if (const int after = twipsFromUnits(format.bottomMargin()); after != 0)
        m_body.word("sa", after);
    for (const QTextOption::Tab &tab : format.tabPositions())
        m_body.word("tx", twipsFromUnits(tab.position));
    if (list)
        listItem(block, *list);

    // Also stays true when a block has fragments but none with text.
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().isEmpty())
            continue;
        m_runs.chars(m_runs.look(fragment.charFormat()));
        m_body.text(fragment.text());
        empty = false;
    }
    // An empty paragraph has no run to carry its formatting. Written here, the block's own font
    // and size still apply to the empty line.
    if (empty)
        m_runs.chars(m_runs.look(block.charFormat()));
}

// Writes the marker twice: as plain text in "\pntext" for readers that know no numbering, and as a
// description in "\*\pn" for those that do. The first item of a decimal list gives "{\pntext
// 1.\tab}{\*\pn\pnlvlbody\pndec\pnindent0{\pntxta .}}". Nothing here goes through Runs::chars(),
// so the formatting recorded as written still holds after the groups.
void Writer::listItem(const QTextBlock &block, const QTextList &list)
{
    const QTextListFormat::Style style = list.format().style();
    // Styles other than these five, disc, circle and square among them, come out as the same round
    // bullet.
    const bool bullet = style != QTextListFormat::ListDecimal && style != QTextListFormat::ListLowerAlpha
                        && style != QTextListFormat::ListUpperAlpha && style != QTextListFormat::ListLowerRoman
                        && style != QTextListFormat::ListUpperRoman;
    m_body.raw("{");
    m_body.word("pntext");
    if (bullet) {
        m_body.word("bullet");
    } else {
        m_body.text(list.itemText(block));
    }
    m_body.word("tab");
    m_body.raw("}{\\*\\pn");
    if (bullet) {
        m_body.word("pnlvlblt");
    } else {
        m_body.word("pnlvlbody");
        switch (style) {
        case QTextListFormat::ListLowerAlpha: m_body.word("pnlcltr"); break;
        case QTextListFormat::ListUpperAlpha: m_body.word("pnucltr"); break;
        case QTextListFormat::ListLowerRoman: m_body.word("pnlcrm"); break;
        case QTextListFormat::ListUpperRoman: m_body.word("pnucrm"); break;
        // Reached by ListDecimal alone, since bullets took the other branch.
        default: m_body.word("pndec"); break;
        }
    }
    m_body.word("pnindent", 0);
    // The last brace closes the "\*\pn" group opened above.
    m_body.raw(bullet ? "{\\pntxtb\\bullet}}" : "{\\pntxta .}}");
}

int Runs::fontIndex(const QString &family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return int(i);
    m_fonts.append(family);
    return int(m_fonts.size() - 1);
}

int Runs::colorIndex(const QBrush &brush)
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    // rgb() leaves out the alpha, so colours that differ only in transparency share an entry.
    const QRgb rgb = brush.color().rgb();
    const qsizetype i = m_colors.indexOf(rgb);
    if (i >= 0)
        return int(i) + 1;
    m_colors.append(rgb);
    // The size after appending is the index of the new entry plus one, the same number a later
    // lookup finds.
    return int(m_colors.size());
}

// Enters the colours in the table as a side effect, while the font is entered only by chars().
Look Runs::look(const QTextCharFormat &format)
{
    const CharLook shown = charLook(format, m_default);
    Look l;
    l.family = detail::fontTableName(shown.family);
    if (l.family.isEmpty())
        l.family = detail::fontTableName(m_default.family());
    // RTF sizes are whole half points: 10.5 pt gives 21. A tiny size such as 0.2 pt would round to
    // 0 and is raised to 1.
    l.halfPoints = shown.points > 0 ? std::max(1, qRound(shown.points * 2)) : kDefaultHalfPoints;
    l.bold = shown.bold;
    l.italic = shown.italic;
    l.underline = shown.underline;
    l.strike = shown.strike;
    // Only colours set on the format itself count; other text keeps the automatic one.
    l.foreground = format.hasProperty(QTextFormat::ForegroundBrush) ? colorIndex(format.foreground()) : 0;
    l.background = format.hasProperty(QTextFormat::BackgroundBrush) ? colorIndex(format.background()) : 0;
    l.vertical = format.verticalAlignment();
    // Baseline, middle, top and the like have no counterpart in chars() and count as normal.
    if (l.vertical != QTextCharFormat::AlignSuperScript && l.vertical != QTextCharFormat::AlignSubScript)
        l.vertical = QTextCharFormat::AlignNormal;
    return l;
}

// Must run before the text it applies to. Each property is compared on its own, so a change from
// bold to bold italic writes just "\i". The very first font gets number 0, which is already in
// force, and needs no "\f".
void Runs::chars(const Look &look)
{
    Written &w = m_written;
    const auto toggle = [this](bool &written, bool wanted, const char *on, const char *off) {
        if (written != wanted)
            m_out.word(wanted ? on : off);
        written = wanted;
    };
    if (const int font = fontIndex(look.family); font != w.font) {
        m_out.word("f", font);
        w.font = font;
    }
    if (look.halfPoints != w.halfPoints) {
        m_out.word("fs", look.halfPoints);
        w.halfPoints = look.halfPoints;
    }
    toggle(w.bold, look.bold, "b", "b0");
    toggle(w.italic, look.italic, "i", "i0");
    toggle(w.underline, look.underline, "ul", "ulnone");
    toggle(w.strike, look.strike, "strike", "strike0");
    if (look.foreground != w.foreground) {
        m_out.word("cf", look.foreground);
        w.foreground = look.foreground;
    }
    if (look.background != w.background) {
        m_out.word("highlight", look.background);
        w.background = look.background;
    }
    if (look.vertical != w.vertical) {
        // "\super" and "\sub" replace each other, so "\nosupersub" is needed only on the way back
        // to normal.
        m_out.word(look.vertical == QTextCharFormat::AlignSuperScript ? "super"
                   : look.vertical == QTextCharFormat::AlignSubScript ? "sub"
                                                                       : "nosupersub");
        w.vertical = look.vertical;
    }
}

}  // namespace

QByteArray writeRtf(const QTextDocument &document) { return Writer(document).write(); }

struct RtfParagraphWriter::State {
    // Relies on the order of the members: `runs` refers to `body`, and `plain` is worked out by
    // `runs`.
    State(QIODevice &device, const QFont &font) : out(device), runs(font, body), plain(runs.look(QTextCharFormat())) {}
    QIODevice &out;
    RtfOut body;
    Runs runs;
    const Look plain;  // every paragraph's; its font is the only one of the font table
    // Whether a paragraph stands before the next one and has to be separated from it.
    bool started = false;
};

// Sends the header at once, so no font or colour can be added later. The device is kept by
// reference and has to stay alive until finish() is done.
RtfParagraphWriter::RtfParagraphWriter(QIODevice &out, const QFont &font) : m_state(std::make_unique<State>(out, font))
{
    out.write(m_state->runs.header());
}

// Defined here, where State is complete, as deleting it requires.
RtfParagraphWriter::~RtfParagraphWriter() = default;

// The separator is written when the next paragraph starts, not when one ends, so the last has none
// after it. For the first paragraph `newPage` has no effect.
void RtfParagraphWriter::start(Qt::Alignment alignment, bool newPage)
{
    State &s = *m_state;
    if (s.started) {
        s.body.word(newPage ? "page" : "par");
        s.body.newline();
    }
    s.started = true;
    startParagraph(s.body, alignment, false);
    s.runs.chars(s.plain);
}

void RtfParagraphWriter::text(QStringView text, Qt::Alignment alignment, bool newPage)
{
    start(alignment, newPage);
    m_state->body.text(text);
    // Handing over the bytes after each paragraph keeps no more than one of them in memory.
    m_state->out.write(m_state->body.take());
}

void RtfParagraphWriter::picture(const QByteArray &group, Qt::Alignment alignment, bool newPage)
{
    start(alignment, newPage);
    // Goes out unescaped and only up to the first NUL byte, so `group` has to be complete RTF text
    // with balanced braces, as pngGroup() makes it.
    m_state->body.raw(group.constData());
    m_state->out.write(m_state->body.take());
}

// Has to be the last call: it closes the group of the header, which the destructor does not do.
void RtfParagraphWriter::finish()
{
    State &s = *m_state;
    // A document has a paragraph, if an empty one.
    if (!s.started)
        start(Qt::AlignLeft, false);
    s.body.newline();
    s.body.raw("}");
    s.body.newline();
    s.out.write(s.body.take());
}

// "\picw" and "\pich" give the size of the image in pixels, the two goals the size at which it is
// shown.
QByteArray RtfParagraphWriter::pngGroup(const QByteArray &png, QSize pixels, QSize twips)
{
    QByteArray group = "{\\pict\\pngblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
                       QByteArray::number(pixels.height()) + "\\picwgoal" + QByteArray::number(twips.width()) +
                       "\\pichgoal" + QByteArray::number(twips.height());
    const QByteArray hex = png.toHex();
    // Lines of 128 digits hold 64 bytes each. The line break before the first one also ends
    // "\pichgoal": a PNG starts with the digits 89504e47, which would otherwise be read on as part
    // of the height.
    for (qsizetype at = 0; at < hex.size(); at += 128)
        group += "\r\n" + hex.mid(at, 128);
    group += '}';
    return group;
}

// Nothing is lost by Latin-1, as text() writes characters from 0x80 on as ASCII escapes.
QString writeRtfText(const QTextDocument &document) { return QString::fromLatin1(writeRtf(document)); }

// Returns a fragment without header or group, to be put inside other RTF. The eager delimiter
// makes "a" with a line break after it end as "a\line ", so text that follows cannot join the
// word.
QString rtfFromPlainText(const QString &value)
{
    RtfOut out(true);
    QString text = value;
    // Pairs go first; otherwise a CR LF would turn into two line breaks. RtfOut::text() writes the
    // separator as "\line", while RTF readers ignore bare line breaks.
    text.replace(QLatin1String("\r\n"), QString(QChar(QChar::LineSeparator)));
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    out.text(text);
    return QString::fromLatin1(out.bytes());
}

}  // namespace kv::richtext
