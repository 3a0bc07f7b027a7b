#pragma once

// What the RTF reader gathers before it builds a document: paragraphs with their runs of text,
// and tables of such paragraphs. Used by the reader alone.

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

// How a paragraph belongs to a list: paragraphs next to each other with the same key share one.
struct ListMembership {
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    QString key;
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

// Replaces the content of `document` by `items`; the last item is a paragraph.
void buildDocument(const std::vector<Item> &items, QTextDocument &document);

}  // namespace kv::richtext::detail
