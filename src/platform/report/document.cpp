/*
 * Packs a report's pages and detail rows into bytes, hands them to a spool and decodes them again
 * on request, so that the document keeps handles, shared item styles and the rows not yet spooled.
 * The bytes carry no field names, so a reading method must take values in exactly the order its
 * writing partner put them: page follows addPage, forEachRow follows addRow, readValue follows
 * writeValue. Styles stay in memory and spooled items refer to them by index, so a page's bytes
 * mean nothing without the style list they were written against.
 */
#include "platform/report/document.h"

#include "platform/db/money.h"
#include "platform/report/error.h"

#include <QDateTime>

#include <cstring>

namespace kv::report {

namespace {

// Records of a page or of a run of rows: whole numbers in 7-bit groups, texts in UTF-8 after
// their length, doubles as their bytes.
class Writer {
public:
    // Appends to the caller's array and keeps only a reference, so the array must outlive the
    // writer.
    explicit Writer(QByteArray &out) : m_out(out) {}
    void number(quint64 v)
    {
        // The low group goes first, and the high bit marks that more follow: 300 becomes 0xAC
        // 0x02, while anything below 128 takes one byte.
        while (v >= 0x80) {
            m_out.append(char(v | 0x80));
            v >>= 7;
        }
        m_out.append(char(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void signedNumber(qint64 v) { number((quint64(v) << 1) ^ quint64(v >> 63)); }
    void real(double v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void single(float v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const QString &t)
    {
        const QByteArray utf8 = t.toUtf8();
        number(quint64(utf8.size()));
        m_out.append(utf8);
    }

private:
    QByteArray &m_out;
};

// Walks over bytes it does not own: the array must stay alive and unchanged while the reader is in
// use.
class Reader {
public:
    explicit Reader(const QByteArray &in) : m_at(in.constData()), m_end(in.constData() + in.size()) {}
    quint64 number()
    {
        quint64 v = 0;
        // Ten groups cover 64 bits, so the loop ends even if damaged bytes never clear the high
        // bit.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = quint8(take(1)[0]);
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
        }
        return v;
    }
    qint64 signedNumber()
    {
        const quint64 v = number();
        // Undoes the sign folding: 3 gives 1 ^ -1 = -2.
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    double real()
    {
        double v;
        // Copied rather than cast, because a value may start at any byte and need not be aligned
        // for a double.
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    float single()
    {
        float v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    QString text()
    {
        // The length counts UTF-8 bytes, not characters.
        const qsizetype size = qsizetype(number());
        return QString::fromUtf8(take(size), size);
    }
    bool atEnd() const { return m_at >= m_end; }

private:
    const char *take(qsizetype size)
    {
        // Every read passes through here, so truncated data ends in a ReportError instead of a
        // read past the end. A length too large for qsizetype arrives negative and is caught too.
        if (size < 0 || m_end - m_at < size)
            throw ReportError(QStringLiteral("Uszkodzony plik tymczasowy raportu"));
        const char *at = m_at;
        m_at += size;
        return at;
    }
    const char *m_at;
    const char *m_end;
};

// A place down the page: as a float when that keeps it exactly (nearly always: whole twips and
// text heights of a font's fractions), else as a double.
void place(Writer &w, double v, quint64 &flags, int bit)
{
    // 283.5 survives the trip through float and takes 4 bytes; 0.1 does not, so it takes 8 and
    // sets its bit for placeAt.
    if (double(float(v)) == v) {
        w.single(float(v));
    } else {
        w.real(v);
        flags |= quint64(1) << bit;
    }
}

double placeAt(Reader &r, quint64 flags, int bit) { return flags & (quint64(1) << bit) ? r.real() : double(r.single()); }

// The tag in front of each stored value. It is appended as a plain byte but read with number(),
// which works only while the tags stay below 128.
enum ValueKind : quint8 { NullValue, WholeValue, RealValue, MoneyValue, YesNoValue, DateTimeValue, DateValue, TextValue };

// `w` must write to `out` itself, since the tag goes in directly and the value through the writer.
// Integers of the listed types all come back as 64-bit ones, and a type without a case of its own
// comes back as its text.
void writeValue(Writer &w, QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out.append(char(NullValue));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        out.append(char(WholeValue));
        w.signedNumber(v.toLongLong());
        return;
    case QMetaType::Double:
        out.append(char(RealValue));
        w.real(v.toDouble());
        return;
    case QMetaType::Bool:
        out.append(char(YesNoValue));
        out.append(char(v.toBool() ? 1 : 0));
        return;
    case QMetaType::QDateTime:
        out.append(char(DateTimeValue));
        w.signedNumber(v.toDateTime().toMSecsSinceEpoch());
        return;
    case QMetaType::QDate:
        out.append(char(DateValue));
        w.signedNumber(v.toDate().toJulianDay());
        return;
    default:
        break;
    }
    // Money's type id is obtained at run time, so it cannot be a case label above.
    if (v.typeId() == qMetaTypeId<Money>()) {
        out.append(char(MoneyValue));
        w.signedNumber(v.value<Money>().raw());
        return;
    }
    out.append(char(TextValue));
    w.text(v.toString());
}

QVariant readValue(Reader &r)
{
    switch (r.number()) {
    case NullValue: return QVariant();
    case WholeValue: return QVariant(r.signedNumber());
    case RealValue: return QVariant(r.real());
    case MoneyValue: return QVariant::fromValue(Money::fromRaw(r.signedNumber()));
    case YesNoValue: return QVariant(r.number() != 0);
    case DateTimeValue: return QVariant(QDateTime::fromMSecsSinceEpoch(r.signedNumber()));
    case DateValue: return QVariant(QDate::fromJulianDay(r.signedNumber()));
    default: return QVariant(r.text());
    }
}

// Everything of an item but its text and its place down the page.
QByteArray styleKey(const PageItem &item)
{
    QByteArray key;
    key.reserve(96);
    Writer w(key);
    w.number(quint64(item.kind));
    w.number(quint64(item.alignment));
    w.text(item.name);
    w.real(item.rect.left());
    w.real(item.rect.width());
    w.text(item.font.name);
    w.real(item.font.size);
    w.number((item.font.bold ? 1 : 0) | (item.font.italic ? 2 : 0) | (item.font.underline ? 4 : 0) | (item.shadow ? 8 : 0)
             | (item.wrap ? 16 : 0));
    w.real(item.rotation);
    for (const quint32 c : {item.textColor, item.borderColor, item.lineColor, item.fillColor})
        w.number(c);
    for (const int side : item.sides)
        w.signedNumber(side);
    w.signedNumber(item.lineStyle);
    w.signedNumber(item.lineThickness);
    // The cache key identifies shared image data without hashing pixels; equal pictures loaded
    // separately count as different.
    w.signedNumber(item.picture.isNull() ? 0 : item.picture.cacheKey());
    return key;
}

constexpr int kRowsPerPiece = 256;

}  // namespace

Document::Document(const QString &spoolFolder, qint64 inMemory) : m_spool(std::make_unique<Spool>(spoolFolder, inMemory)) {}

Document::Document(const QSizeF &size, const QList<Page> &pages) : Document()
{
    pageSize = size;
    for (const Page &p : pages)
        addPage(p);
}

Document::~Document() = default;
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;

// Returns the index of the item's style, storing it on first sight. Styles are only appended,
// never removed or reordered, because spooled pages hold these indexes.
int Document::styleOf(const PageItem &item)
{
    QByteArray key = styleKey(item);
    const auto found = m_styleIndex.constFind(key);
    if (found != m_styleIndex.constEnd())
        return *found;
    PageItem style = item;
    // Text, top and height are stored with each item on its page, so the shared copy leaves them
    // blank.
    style.text.clear();
    style.rect = QRectF(item.rect.left(), 0, item.rect.width(), 0);
    const int index = int(m_styles.size());
    m_styles.push_back(std::move(style));
    m_styleIndex.insert(std::move(key), index);
    return index;
}

void Document::addPage(const Page &page, const QList<PageCountMark> &marks)
{
    QByteArray out;
    out.reserve(page.items.size() * 32 + 16);
    Writer w(out);
    w.number(quint64(page.items.size()));
    for (const PageItem &item : page.items) {
        quint64 flags = 0;
        // The places are encoded aside first: their flags belong in the number written ahead of
        // them.
        QByteArray placeBytes;
        Writer places(placeBytes);
        place(places, item.rect.top(), flags, 0);
        place(places, item.rect.height(), flags, 1);
        // The two low bits say which places are doubles: style 5 with only its height as a double
        // gives (5 << 2) | 2 = 22.
        w.number((quint64(styleOf(item)) << 2) | flags);
        out.append(placeBytes);
        w.text(item.text);
    }
    w.number(quint64(marks.size()));
    for (const PageCountMark &m : marks) {
        w.number(quint64(m.item));
        w.number(m.pageOfPages ? 1 : 0);
        w.number(quint64(m.pageNumber));
    }
    m_pages.push_back(m_spool->append(out));
}

// Rebuilds a page from its spooled bytes; `index` counts from 0, while the error message counts
// from 1.
Page Document::page(int index) const
{
    if (index < 0 || index >= pageCount())
        throw ReportError(QStringLiteral("Raport nie ma strony %1").arg(index + 1));
    const QByteArray bytes = m_spool->read(m_pages[size_t(index)]);
    Reader r(bytes);
    Page page;
    const qsizetype count = qsizetype(r.number());
    page.items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 head = r.number();
        const quint64 style = head >> 2;
        if (style >= m_styles.size())
            throw ReportError(QStringLiteral("Uszkodzony plik tymczasowy raportu"));
        PageItem item = m_styles[size_t(style)];
        // `head` can serve as the flags unshifted, since placeAt tests only bits 0 and 1.
        const double top = placeAt(r, head, 0);
        const double height = placeAt(r, head, 1);
        item.rect = QRectF(item.rect.left(), top, item.rect.width(), height);
        item.text = r.text();
        page.items.append(std::move(item));
    }
    const quint64 marks = r.number();
    for (quint64 i = 0; i < marks; ++i) {
        // All three numbers are read even when the mark is not applied, or the next mark would
        // start at the wrong byte.
        const qsizetype item = qsizetype(r.number());
        const bool pageOfPages = r.number() != 0;
        const int number = int(r.number());
        // The total is filled in on reading, so pages can be spooled before it is known; while
        // m_total is 0, the stored text stays.
        if (m_total > 0 && item < page.items.size())
            page.items[item].text = pageOfPages ? QStringLiteral("Strona %1 z %2").arg(number).arg(m_total) : QString::number(m_total);
    }
    return page;
}

void Document::addRow(const DetailRow &row)
{
    Writer w(m_rowBuffer);
    w.number(quint64(row.values.size()));
    for (const QVariant &v : row.values)
        writeValue(w, m_rowBuffer, v);
    w.number(quint64(row.texts.size()));
    for (const QString &t : row.texts)
        w.text(t);
    ++m_rowCount;
    // Rows are spooled 256 at a time. The piece keeps its row count beside the handle because the
    // bytes do not contain it.
    if (++m_bufferedRows >= kRowsPerPiece) {
        m_rowPieces.emplace_back(m_spool->append(m_rowBuffer), m_bufferedRows);
        m_rowBuffer.clear();
        m_bufferedRows = 0;
    }
}

// Visits the rows in the order they were added, decoding one at a time. `each` must not add rows
// to this document, as the reader points into the buffer that addRow changes.
void Document::forEachRow(const std::function<void(const DetailRow &)> &each) const
{
    const auto readRows = [&each](const QByteArray &bytes, int count) {
        Reader r(bytes);
        for (int i = 0; i < count; ++i) {
            DetailRow row;
            const quint64 values = r.number();
            for (quint64 v = 0; v < values; ++v)
                row.values.append(readValue(r));
            const quint64 texts = r.number();
            for (quint64 t = 0; t < texts; ++t)
                row.texts.append(r.text());
            each(row);
        }
    };
    for (const auto &[piece, count] : m_rowPieces)
        readRows(m_spool->read(piece), count);
    // The unspooled rows are the newest, so they come last; with none waiting, the count of 0
    // reads nothing.
    readRows(m_rowBuffer, m_bufferedRows);
}

}  // namespace kv::report
