#include "platform/richtext/rtfcontent.h"
#include "platform/richtext/textunits.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace kv::richtext::detail {

namespace {

// A table is built only while its grid holds no more than about twice the cells it fills;
// a sparser one (rows of very different lengths) gives its paragraphs one after another.
constexpr std::size_t kSparseSlack = 64;

struct ListContext {
    QTextList *list = nullptr;
    QString key;
};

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
        lists = ListContext{};
        return;
    }
    if (lists.list && lists.key == paragraph.list->key) {
        lists.list->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(paragraph.list->style);
    format.setIndent(0);
    lists.list = cursor.createList(format);
    lists.key = paragraph.list->key;
}

void addParagraphs(QTextCursor &cursor, const std::vector<Paragraph> &paragraphs, bool reuseFirst)
{
    ListContext lists;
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
        widths.append(QTextLength(QTextLength::FixedLength, unitsFromTwips(edge - left)));
        left = edge;
    }
    format.setColumnWidthConstraints(widths);
    return format;
}

// Returns whether the cursor then stands in an empty block for the next paragraph: the block
// after a table, or the block it stood in when the table added nothing.
bool addTable(QTextCursor &cursor, const Table &table, bool reuseBlock)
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
                addParagraphs(cursor, cell, reuseBlock);
                reuseBlock = reuseBlock && cell.empty();
            }
        }
        return reuseBlock;
    }
    QTextTable *grid = cursor.insertTable(int(table.rows.size()), int(columns), tableFormat(table, int(columns)));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TableRow &row = table.rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            QTextCursor cellCursor = grid->cellAt(int(r), int(c)).firstCursorPosition();
            addParagraphs(cellCursor, row.cells[c], true);
        }
    }
    cursor.movePosition(QTextCursor::End);
    return true;
}

}  // namespace

void buildDocument(const std::vector<Item> &items, QTextDocument &document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool reuseBlock = true;  // the document's first block, and the block after a table, are empty
    ListContext lists;
    for (const Item &item : items) {
        if (const auto *paragraph = std::get_if<Paragraph>(&item)) {
            addParagraph(cursor, *paragraph, reuseBlock, lists);
            reuseBlock = false;
        } else {
            reuseBlock = addTable(cursor, std::get<Table>(item), reuseBlock);
            lists = ListContext{};
        }
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
}

}  // namespace kv::richtext::detail
