#pragma once

// What the RTF reader gathers before it builds a document: paragraphs with their runs of text,
// and tables of such paragraphs. Used by the reader and writer alone.

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>

#include <optional>
#include <variant>
#include <vector>

class QTextDocument;

namespace kv::richtext::detail {

struct TextRun {
    QString text;
    QTextCharFormat format;
};

// A paragraph that is a list item. Paragraphs next to each other with the same style share one
// list, as RTF's paragraph numbering has it.
struct ListMembership {
    QTextListFormat::Style style = QTextListFormat::ListDisc;
};

struct Paragraph {
    QTextBlockFormat format;
    QTextCharFormat markFormat;  // the look of the paragraph mark, which an empty paragraph shows
    std::vector<TextRun> runs;
    std::optional<ListMembership> list;
};

using Cell = std::vector<Paragraph>;

struct TableRow {
    std::vector<int> cellRight;  // right edges of the cells, in twips
    std::vector<Cell> cells;
};

struct Table {
    std::vector<TableRow> rows;
};

using Item = std::variant<Paragraph, Table>;

// Characters a document keeps for its own structure (paragraph ends, frames, objects) and
// control characters other than the tab: never part of the text that RTF reads or writes.
inline bool isStructureCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t') || u == QChar::ParagraphSeparator || u == QChar::ObjectReplacementCharacter
           || u == 0xFDD0 || u == 0xFDD1;
}

// A font name as the font table keeps it: no ";" (it ends an entry), no tabs, line breaks or
// control characters, no white space around it.
QString fontTableName(QString name);

// Replaces the content of `document` by `items`; the last item is a paragraph.
void buildDocument(const std::vector<Item> &items, QTextDocument &document);

}  // namespace kv::richtext::detail
