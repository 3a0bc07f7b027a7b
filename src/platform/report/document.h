#pragma once

// The laid-out pages of a report: what each page draws, in twips from the page's top left corner,
// and the values of each record's details for the record formats of the export. A document is
// written once, page after page as the layout makes them, and read back as often as asked; what
// it holds is kept in a spool (spool.h), so that a long report's pages and records take no memory.

#include "platform/report/definition.h"
#include "platform/report/spool.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace kv::report {

// The narrow members sit in pairs, so that little of an item is padding.
struct PageItem {
    ObjectKind kind = ObjectKind::Text;
    Align alignment = Align::Left;
    QString name;
    QRectF rect;  // twips on the page; a line runs from topLeft to bottomRight
    QString text;
    FontSpec font;
    double rotation = 0;
    quint32 textColor = 0;
    quint32 borderColor = 0;
    int sides[4] = {0, 0, 0, 0};  // top, bottom, left, right line styles
    int lineStyle = 1;
    quint32 lineColor = 0;
    int lineThickness = 1;
    quint32 fillColor = kNoColor;
    bool shadow = false;
    bool wrap = false;
    QImage picture;
};

struct Page {
    QList<PageItem> items;
};

// One record as the record formats write it: the details section's field and text objects,
// left to right.
struct DetailRow {
    QList<QVariant> values;  // a field's value, or a text object's text
    QStringList texts;       // as printed
};

// An item of a page that shows the report's page count: its text is filled in once the last
// page is laid out.
struct PageCountMark {
    int item = 0;
    bool pageOfPages = false;  // "Strona N z M"; otherwise the count alone
    int pageNumber = 0;
};

class Document {
public:
    // The spool goes into `spoolFolder` once it holds more than `inMemory` bytes (spool.h).
    explicit Document(const QString &spoolFolder = defaultSpoolFolder(), qint64 inMemory = Spool::kInMemory);
    // A document of the pages given, in memory.
    Document(const QSizeF &pageSize, const QList<Page> &pages);
    ~Document();
    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;

    QSizeF pageSize;       // twips
    QStringList headings;  // the "kol..." texts of the page header, left to right

    int pageCount() const { return int(m_pages.size()); }
    // Page `index` (from 0) as it was laid out, with the page count filled in once it is known;
    // throws ReportError past the last page. Pages may be read in several threads at once while
    // nothing is added.
    Page page(int index) const;
    // The page count the pages' texts show; 0 until it is set.
    int pageTotal() const { return m_total; }
    void setPageTotal(int total) { m_total = total; }

    // The records, kept only when the document is made to keep them (the record formats).
    bool keepsRows() const { return m_keepsRows; }
    void setKeepsRows(bool keep) { m_keepsRows = keep; }
    qint64 rowCount() const { return m_rowCount; }
    // Each record in order.
    void forEachRow(const std::function<void(const DetailRow &)> &row) const;

    void addPage(const Page &page, const QList<PageCountMark> &marks = {});
    void addRow(const DetailRow &row);

private:
    // The look of an item apart from its text and its place down the page, kept once.
    int styleOf(const PageItem &item);

    std::unique_ptr<Spool> m_spool;
    std::vector<Spool::Piece> m_pages;
    // The rows written out, a piece and its row count each, and those not yet.
    std::vector<std::pair<Spool::Piece, int>> m_rowPieces;
    QByteArray m_rowBuffer;
    int m_bufferedRows = 0;
    qint64 m_rowCount = 0;
    bool m_keepsRows = false;
    int m_total = 0;
    std::vector<PageItem> m_styles;
    QHash<QByteArray, int> m_styleIndex;
};

}  // namespace kv::report
