#include "platform/richtext/rtf_content.h"
#include "platform/richtext/text_units.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

namespace kv::richtext::detail {

namespace {

// A table is built only while its grid holds no more than about twice the cells it fills;
// a sparser one (rows of very different lengths) gives its paragraphs one after another.
constexpr std::size_t kSparseSlack = 64;
constexpr int kMaxCellWidth = 31680;  // twips: 22 inches, the widest page

// The lists of the run of list paragraphs being built, one for each style. An item joins the
// list of its style, so the numbers of a list go on after items of another level between them.
using ListContext = std::vector<std::pair<QTextListFormat::Style, QTextList *>>;

void addParagraph(QTextCursor &cursor, const Paragraph &paragraph, bool reuseBlock, ListContext &lists)
{
    if (reuseBlock) {
        cursor.setBlockFormat(paragraph.format);
        cursor.setBlockCharFormat(paragraph.markFormat);
    } else {
        cursor.insertBlock(paragraph.format, paragraph.markFormat);
    }
    for (const TextRun &run : paragraph.runs)
        cursor.insertText(run.text, run.format);
    if (!paragraph.list) {
        lists.clear();
        return;
    }
    const QTextListFormat::Style style = paragraph.list->style;
    const auto same = std::find_if(lists.begin(), lists.end(), [style](const auto &l) { return l.first == style; });
    if (same != lists.end()) {
        same->second->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(0);
    lists.emplace_back(style, cursor.createList(format));
}

void addParagraphs(QTextCursor &cursor, const std::vector<Paragraph> &paragraphs, bool reuseFirst, ListContext &lists)
{
    for (const Paragraph &paragraph : paragraphs) {
        addParagraph(cursor, paragraph, reuseFirst, lists);
        reuseFirst = false;
    }
}

QTextTableFormat tableFormat(const Table &table, int columns)
{
    QTextTableFormat format;
    const std::vector<int> &right = table.rows.front().cellRight;
    if (right.size() != std::size_t(columns))
        return format;
    QList<QTextLength> widths;
    int left = 0;
    for (const int edge : right) {
        if (edge <= left)
            return format;
        widths.append(QTextLength(QTextLength::FixedLength, unitsFromTwips(std::min(edge - left, kMaxCellWidth))));
        left = edge;
    }
    format.setColumnWidthConstraints(widths);
    return format;
}

// Returns whether the cursor then stands in an empty block for the next paragraph: the block
// after a table, or the block it stood in when the table added nothing.
bool addTable(QTextCursor &cursor, const Table &table, bool reuseBlock, ListContext &lists)
{
    std::size_t columns = 0;
    std::size_t filled = 0;
    for (const TableRow &row : table.rows) {
        columns = std::max(columns, row.cells.size());
        filled += row.cells.size();
    }
    if (columns == 0)
        return reuseBlock;
    if (table.rows.size() * columns > 2 * filled + kSparseSlack) {
        for (const TableRow &row : table.rows) {
            for (const Cell &cell : row.cells) {
                addParagraphs(cursor, cell, reuseBlock, lists);
                reuseBlock = reuseBlock && cell.empty();
            }
        }
        return reuseBlock;
    }
    if (!reuseBlock && cursor.block().length() == 1) {
        // The view hides an empty paragraph right before a table; this one is to be seen.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    QTextTable *grid = cursor.insertTable(int(table.rows.size()), int(columns), tableFormat(table, int(columns)));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TableRow &row = table.rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            QTextCursor cellCursor = grid->cellAt(int(r), int(c)).firstCursorPosition();
            ListContext cellLists;
            addParagraphs(cellCursor, row.cells[c], true, cellLists);
        }
    }
    cursor.movePosition(QTextCursor::End);
    lists.clear();
    return true;
}

}  // namespace

QString fontTableName(QString name)
{
    name.removeIf([](QChar c) {
        return isStructureCharacter(c) || c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QChar::LineSeparator;
    });
    return name.trimmed();
}

void buildDocument(const std::vector<Item> &items, QTextDocument &document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The document's first block, and the block after a table, stand empty for the next
    // paragraph. The view hides an empty block next to a table, so an empty paragraph after a
    // table gets a block of its own unless it ends the document.
    bool reuseBlock = true;
    bool afterTable = false;
    ListContext lists;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        if (const auto *paragraph = std::get_if<Paragraph>(&item)) {
            const bool hidden = afterTable && paragraph->runs.empty() && i + 1 < items.size();
            addParagraph(cursor, *paragraph, reuseBlock && !hidden, lists);
            reuseBlock = false;
            afterTable = false;
        } else {
            reuseBlock = addTable(cursor, std::get<Table>(item), reuseBlock, lists);
            afterTable = reuseBlock;
        }
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
}

}  // namespace kv::richtext::detail
