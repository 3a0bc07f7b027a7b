// The RTF reader's paragraphs and tables: the paragraph words, a paragraph's end with its
// format and list, cells, rows and nested tables.
#include "platform/richtext/rtf_parser.h"

#include "platform/richtext/text_units.h"

#include <QTextOption>

#include <algorithm>
#include <iterator>

namespace kv::richtext::detail {

namespace {

int clampLength(int twips) { return std::clamp(twips, -kMaxLength, kMaxLength); }

}  // namespace

// Paragraphs, tables and breaks; true when `w` was one of its words.
bool Parser::paraWord(Word w, int param)
{
    ParaState &p = top().para;
    // Property words change the innermost group's state in any destination, while the words that
    // end or build something act only in the document's text. A "\par" inside a list number
    // therefore cannot split the paragraph.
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
        // The edges are dropped here and not at the row's end, so a row without its own "\trowd"
        // reuses those of the row before.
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
        // Needs no test of the destination, as text() sorts by it: a tab in a list number goes to
        // the number's text, and one in a skipped group is lost.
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


Paragraph Parser::finishedParagraph(bool documentEnd)
{
    // The order matters: decoding the bytes may add to the run, and the run must be in m_paragraph
    // before that is taken away.
    flushBytes();
    flushRun();
    Paragraph paragraph = std::exchange(m_paragraph, Paragraph{});
    // The format is the one in force at the paragraph's end, not at its start: "\qc Title\ql\par"
    // gives a left-aligned paragraph.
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
    // Both belong to this paragraph alone and are cleared only after the list was looked up; left
    // standing, they would mark the next paragraph as an item.
    m_listText.clear();
    m_itemMarked = false;
    // With "\fi-360" an item gets the property 360, still in twips, and no text indent; an
    // ordinary paragraph gets a negative text indent in document units.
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
    // Set only after finishedParagraph has used the old value, because a page break belongs to the
    // paragraph that follows it.
    m_breakBefore = how == End::Page;
    // "\cell" puts its paragraph into the table even when "\intbl" was not given.
    const bool inTable = how == End::Cell || top().para.inTable;
    if (how == End::Document) {
        // Text left in an unfinished cell stays in the table, and an empty paragraph with the same
        // mark format takes its place, so the last item is a paragraph even when the source ends
        // inside a table.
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
    // The first paragraph outside a table ends it, and the table must enter the items ahead of
    // that paragraph to keep the order of the source.
    closeTable();
    m_items.emplace_back(std::move(paragraph));
}

void Parser::endNestedRow()
{
    // The tab is looked for in the run text, so waiting bytes must be there first. Cells "a" and
    // "b" have gathered "a", tab, "b", tab, and the line becomes "a", tab, "b".
    flushBytes();
    // The tab after the row's last cell separates nothing.
    if (m_runText.endsWith(u'\t'))
        m_runText.chop(1);
    endParagraph(End::Paragraph);
}

void Parser::endCell()
{
    // From the 64th cell on, the paragraphs are added to the 63rd, so no text is lost when a row
    // is too wide.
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
    // Text after the last "\cell" still makes a cell of its own. The next test catches paragraphs
    // that were ended with "\par" but never closed by "\cell".
    if (!m_paragraph.runs.empty())
        endParagraph(End::Cell);
    if (!m_cellParagraphs.empty())
        endCell();
    if (m_rowCells.empty())
        return;
    if (!m_table)
        m_table.emplace();
    // The edges are copied, since the next row may need them again, while the cells are moved out.
    m_table->rows.push_back(TableRow{m_cellRight, std::move(m_rowCells)});
    m_rowCells.clear();
}

void Parser::closeTable()
{
    // Paragraphs and cells that no "\row" has closed become a last row. Without anything gathered
    // the function does nothing, so it can be called at every paragraph outside a table.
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
        // Moving the table out leaves the optional filled, so without the reset the next table
        // would add its rows to the emptied one and a further item would appear at each paragraph.
        m_table.reset();
    }
}

}  // namespace kv::richtext::detail
