#include "platform/report/exporters.h"

#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/db/own_files.h"
#include "platform/db/money.h"
#include "platform/report/error.h"
#include "platform/report/odt_package.h"
#include "platform/report/pdf_join.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/values.h"
#include "platform/richtext/code_page.h"
#include "platform/richtext/rtf_writer.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextImageFormat>
#include <QUrl>
#include <QThread>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::report {

namespace {

const QByteArray kCrLf("\r\n");

QString quoted(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return text;
    QString inner = text;
    inner.replace(delimiter, delimiter + delimiter);
    return delimiter + inner + delimiter;
}

QString flat(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

// The text of a cell of a sheet or a record file. A no-break space (the one between the town and
// the street of a register's address, for one) is an ordinary space there, where sheets split,
// search and compare by spaces.
QString cellText(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// A line of a page's text, or one of its pictures, which stands in a paragraph of its own.
struct PageBlock {
    QString text;
    const PageItem *picture = nullptr;
};

// The text lines of a page: items grouped by their top edge, left to right. With `pictures` the
// page's pictures come too, each before the line of the row its top edge lies in.
QList<PageBlock> pageBlocks(const Page &page, bool tabs, bool pictures)
{
    struct Row {
        QList<const PageItem *> texts;
        QList<const PageItem *> pictures;
    };
    QMap<int, Row> rows;  // top in whole lines of 120 twips
    for (const PageItem &item : page.items) {
        const int row = int(item.rect.top() / 120.0);
        if (item.kind == ObjectKind::Picture && pictures && !item.picture.isNull())
            rows[row].pictures.append(&item);
        else if ((item.kind == ObjectKind::Text || item.kind == ObjectKind::Field) && !item.text.isEmpty())
            rows[row].texts.append(&item);
    }
    const auto leftToRight = [](const PageItem *a, const PageItem *b) { return a->rect.left() < b->rect.left(); };
    QList<PageBlock> blocks;
    int lastRow = -1;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QList<const PageItem *> pictured = it.value().pictures;
        std::stable_sort(pictured.begin(), pictured.end(), leftToRight);
        for (const PageItem *item : std::as_const(pictured))
            blocks.append(PageBlock{QString(), item});
        QList<const PageItem *> items = it.value().texts;
        if (items.isEmpty())
            continue;
        std::stable_sort(items.begin(), items.end(), leftToRight);
        if (!tabs && lastRow >= 0)
            for (int gap = lastRow + 1; gap < it.key() && gap < lastRow + 3; ++gap)
                blocks.append(PageBlock{});
        lastRow = it.key();
        QString line;
        for (const PageItem *item : items) {
            const QString text = flat(item->text);
            if (tabs) {
                if (!line.isEmpty())
                    line += QLatin1Char('\t');
                line += text;
            } else {
                // One character per 120 twips (twelve characters to the inch).
                const int column = int(std::lround(item->rect.left() / 120.0));
                if (line.size() < column)
                    line += QString(column - line.size(), QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += text;
            }
        }
        blocks.append(PageBlock{line});
    }
    return blocks;
}

QStringList pageLines(const Page &page, bool tabs)
{
    QStringList lines;
    for (const PageBlock &block : pageBlocks(page, tabs, false))
        lines.append(block.text);
    return lines;
}

bool isNumeric(const QVariant &v)
{
    const int t = v.typeId();
    return t == qMetaTypeId<Money>() || t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
}

// A date the sheet can hold as a date: from 1 January 1900 on, or a time of day alone.
bool isSheetDate(const QVariant &v)
{
    if (v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QDate)
        return false;
    const QDateTime dt = v.toDateTime();
    return dt.isValid() && (isTimeOfDay(dt) || (dt.date().year() >= 1900 && dt.date().year() <= 9999));
}

double numericValue(const QVariant &v)
{
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

QString numberText(const QVariant &v);

// A date 'YYYY-MM-DD', with ' HH:MM:SS' only when it has a time; a time of day alone 'HH:MM:SS'.
QString isoText(const QDateTime &value)
{
    if (isTimeOfDay(value))
        return value.time().toString(QStringLiteral("HH:mm:ss"));
    if (value.time() == QTime(0, 0))
        return value.date().toString(Qt::ISODate);
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value of a record as the record formats write it.
QString recordText(const QVariant &value, const QString &printed, RecordFormat format)
{
    const int t = value.typeId();
    if (!format.reportDates && t == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (!format.reportDates && t == QMetaType::QDateTime)
        return isoText(value.toDateTime());
    if (!format.reportNumbers && isNumeric(value))
        return numberText(value);
    return cellText(printed);
}

QStringList recordTexts(const DetailRow &row, RecordFormat format)
{
    QStringList texts;
    for (int i = 0; i < row.texts.size(); ++i)
        texts.append(recordText(row.values.value(i), row.texts.at(i), format));
    return texts;
}

QString numberText(const QVariant &v)
{
    if (v.typeId() == qMetaTypeId<Money>()) {
        const qint64 raw = v.value<Money>().raw();
        QString s = QString::number(double(raw) / Money::kScale, 'f', 4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return QString::number(v.toLongLong());
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString cssColor(quint32 c)
{
    return reportColor(c).name();
}

// Pixels of 1/96 inch.
QString px(double twips)
{
    return QString::number(twips / 15.0, 'f', 1) + QLatin1String("px");
}

QString htmlPage(const Page &page, const QSizeF &size)
{
    QString out = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(px(size.width()), px(size.height()));
    for (const PageItem &item : page.items) {
        const QRectF r = item.rect.normalized();
        QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                            .arg(px(r.left()), px(r.top()), px(std::max(r.width(), 15.0)), px(std::max(r.height(), 15.0)));
        switch (item.kind) {
        case ObjectKind::Line:
            if (r.height() <= r.width())
                style = QStringLiteral("left:%1;top:%2;width:%3;height:0;border-top:1px solid %4;")
                            .arg(px(r.left()), px(r.top()), px(r.width()), cssColor(item.lineColor));
            else
                style = QStringLiteral("left:%1;top:%2;width:0;height:%3;border-left:1px solid %4;")
                            .arg(px(r.left()), px(r.top()), px(r.height()), cssColor(item.lineColor));
            out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
            break;
        case ObjectKind::Box:
            style += QStringLiteral("border:1px solid %1;").arg(cssColor(item.lineColor));
            if (item.fillColor != kNoColor)
                style += QStringLiteral("background:%1;").arg(cssColor(item.fillColor));
            out += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
            break;
        case ObjectKind::Picture:
            if (!item.picture.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                item.picture.save(&buffer, "PNG");
                out += QStringLiteral("<img style=\"%1\" src=\"data:image/png;base64,%2\" alt=\"\">\n")
                           .arg(style, QString::fromLatin1(png.toBase64()));
            }
            break;
        default:
            if (item.text.isEmpty())
                break;
            style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                         .arg(item.font.name)
                         .arg(item.font.size)
                         .arg(cssColor(item.textColor));
            if (item.font.bold)
                style += QLatin1String("font-weight:bold;");
            if (item.font.italic)
                style += QLatin1String("font-style:italic;");
            if (item.font.underline)
                style += QLatin1String("text-decoration:underline;");
            if (item.alignment == Align::Right)
                style += QLatin1String("text-align:right;");
            else if (item.alignment == Align::Center)
                style += QLatin1String("text-align:center;");
            out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, htmlEscape(item.text));
            break;
        }
    }
    out += QLatin1String("</div>\n");
    return out;
}

QString htmlHead(const QString &title)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
               "<style>\n.page{position:relative;margin:8px auto;background:#fff;border:1px solid #ccc;}\n"
               ".page div,.page img{position:absolute;overflow:hidden;white-space:pre-wrap;}\n"
               ".nav{text-align:center;margin:8px;}\n</style>\n</head>\n<body>\n")
        .arg(title.toHtmlEscaped());
}

QString pageFileName(const QString &fileName, int index)
{
    if (index == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('_') + QString::number(index + 1) + suffix);
}

}  // namespace

QList<int> pageRange(const Document &doc, bool all, int first, int last)
{
    const int count = doc.pageCount();
    QList<int> pages;
    if (all) {
        for (int i = 0; i < count; ++i)
            pages.append(i);
        return pages;
    }
    for (int i = std::max(1, first); i <= std::min(last, count); ++i)
        pages.append(i - 1);
    if (pages.isEmpty())
        throw ReportError(QStringLiteral("Zakres stron %1 - %2 nie obejmuje żadnej strony raportu (stron: %3)")
                              .arg(first).arg(last).arg(count));
    return pages;
}

void writeDelimitedText(QIODevice &out, const Document &doc, const QString &separator, const QString &delimiter,
                        bool headings, RecordFormat format)
{
    auto line = [&](const QStringList &texts) {
        QStringList cells;
        for (const QString &t : texts)
            cells.append(quoted(t, delimiter));
        out.write(cells.join(separator).toUtf8() + kCrLf);
    };
    if (headings)
        line(doc.headings);
    doc.forEachRow([&](const DetailRow &row) { line(recordTexts(row, format)); });
}

void writeTabText(QIODevice &out, const Document &doc, bool headings)
{
    auto line = [&](const QStringList &texts) {
        QStringList cells;
        for (const QString &t : texts)
            cells.append(cellText(flat(t)));
        out.write(cells.join(QLatin1Char('\t')).toUtf8() + kCrLf);
    };
    if (headings)
        line(doc.headings);
    doc.forEachRow([&](const DetailRow &row) { line(row.texts); });
}

void writeDifText(QIODevice &out, const Document &doc, bool headings, RecordFormat format)
{
    // Spreadsheets read a DIF file in the desk's ANSI code page; a character that page lacks
    // becomes "?".
    const auto write = [&out](const QString &text) {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (const QChar c : text)
            bytes.append(char(richtext::encode1250(c).value_or('?')));
        out.write(bytes);
    };
    int columns = headings ? int(doc.headings.size()) : 0;
    doc.forEachRow([&columns](const DetailRow &row) { columns = std::max(columns, int(row.values.size())); });
    const qint64 tuples = doc.rowCount() + (headings ? 1 : 0);
    write(QStringLiteral("TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,%1\r\n\"\"\r\nTUPLES\r\n0,%2\r\n\"\"\r\n"
                         "DATA\r\n0,0\r\n\"\"\r\n")
              .arg(columns)
              .arg(tuples));
    auto text = [](const QString &t) { return QStringLiteral("1,0\r\n\"%1\"\r\n").arg(QString(flat(t)).replace(QLatin1Char('"'), QLatin1String("\"\""))); };
    if (headings) {
        QString line = QStringLiteral("-1,0\r\nBOT\r\n");
        for (const QString &h : doc.headings)
            line += text(h);
        write(line);
    }
    doc.forEachRow([&](const DetailRow &row) {
        QString line = QStringLiteral("-1,0\r\nBOT\r\n");
        for (int i = 0; i < row.values.size(); ++i) {
            const QVariant &v = row.values.at(i);
            if (isNumeric(v))
                line += QStringLiteral("0,%1\r\nV\r\n").arg(numberText(v));
            else
                line += text(recordText(v, row.texts.at(i), format));
        }
        write(line);
    });
    write(QStringLiteral("-1,0\r\nEOD\r\n"));
}

void writePlainText(QIODevice &out, const Document &doc)
{
    for (int index = 0; index < doc.pageCount(); ++index) {
        if (index > 0)
            out.write("\f");
        out.write((pageLines(doc.page(index), false).join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    }
}

namespace {

QByteArray inMemory(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

}  // namespace

QByteArray delimitedText(const Document &doc, const QString &separator, const QString &delimiter, bool headings,
                         RecordFormat format)
{
    return inMemory([&](QIODevice &out) { writeDelimitedText(out, doc, separator, delimiter, headings, format); });
}

QByteArray tabText(const Document &doc, bool headings)
{
    return inMemory([&](QIODevice &out) { writeTabText(out, doc, headings); });
}

QByteArray difText(const Document &doc, bool headings, RecordFormat format)
{
    return inMemory([&](QIODevice &out) { writeDifText(out, doc, headings, format); });
}

namespace {

// The largest block the heap serves while a PDF is written; larger ones are mapped.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;

// The PDF writer compresses every page through buffers of several megabytes, which the C library
// would map afresh and give back for each page (a third of the time of a long report). While a
// PDF is written such blocks come from the heap, and the heap keeps its free top instead of
// returning it after every page: otherwise each page grows the heap again and the system zeroes
// every page of memory the buffers touch (a quarter of the time). After it, blocks above the
// library's starting threshold are mapped again, and so given back as soon as they are freed, and
// the next free at the top returns what the writing left there.
class LargeBlocksFromHeap {
public:
#if defined(__GLIBC__)
    LargeBlocksFromHeap()
    {
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    }
    ~LargeBlocksFromHeap()
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
#endif
    LargeBlocksFromHeap(const LargeBlocksFromHeap &) = delete;
    LargeBlocksFromHeap &operator=(const LargeBlocksFromHeap &) = delete;
};

}  // namespace

namespace {

// Pages written as a PDF file of their own into `out`, with a painter, a writer and fonts of their
// own: each that next gives, until it gives none.
void pdfPart(QIODevice &out, const Document &doc, const QPageLayout &layout, const std::function<std::optional<int>()> &next,
             const QString &title)
{
    {
        QPdfWriter writer(&out);
        writer.setPageLayout(layout);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Korvelin"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Nie można utworzyć dokumentu PDF"));
        FontCache fonts;
        bool first = true;
        while (const std::optional<int> index = next()) {
            if (!first)
                writer.newPage();
            first = false;
            paintPage(painter, doc.page(*index), doc.pageSize, QRectF(0, 0, writer.width(), writer.height()), fonts);
        }
        painter.end();
    }
}

// A run of pages two threads write from its two ends, the one from its first page on, the other
// from its last page back, each taking the next page left until they meet: both write to the end
// of the run however the system shares its cores between them. The one alone in a run takes
// every page from its first on.
class RunOfPages {
public:
    RunOfPages(qsizetype from, qsizetype to, bool twoEnds)
        : m_first(from), m_last(to - 1), m_front(from + 1), m_back(twoEnds ? to - 2 : to - 1)
    {
    }
    qsizetype first() const { return m_first; }
    qsizetype last() const { return m_last; }
    std::optional<qsizetype> fromFront()
    {
        const std::lock_guard lock(m_mutex);
        if (m_front > m_back)
            return std::nullopt;
        return m_front++;
    }
    std::optional<qsizetype> fromBack()
    {
        const std::lock_guard lock(m_mutex);
        if (m_back < m_front)
            return std::nullopt;
        return m_back--;
    }

private:
    const qsizetype m_first;
    const qsizetype m_last;
    std::mutex m_mutex;
    qsizetype m_front;  // the next page from the front
    qsizetype m_back;   // the next page from the back
};

// Pages a part of a long PDF has at least: each part embeds its own fonts and starts a writer.
constexpr qsizetype kPagesPerPart = 24;
constexpr int kMostParts = 4;

}  // namespace

void writePdf(QIODevice &out, const Document &doc, const QPageLayout &layout, const QList<int> &pages, const QString &title,
              const QString &spoolFolder)
{
    const LargeBlocksFromHeap largeBlocks;
    // Writing the pages is most of the time of a long PDF: parts of it are written at once, each
    // by a thread of its own that shares only the laid-out pages (read, never changed), and the
    // parts are joined in order. The threads go in pairs, each pair writing a run of pages from
    // its two ends, so the second of a pair writes its part last page first.
    const int parts = int(std::min<qsizetype>(std::min(QThread::idealThreadCount(), kMostParts),
                                              pages.size() / kPagesPerPart));
    if (parts <= 1) {
        qsizetype at = 0;
        pdfPart(out, doc, layout, [&]() -> std::optional<int> {
            if (at < pages.size())
                return pages.at(at++);
            return std::nullopt;
        }, title);
        return;
    }
    QGuiApplication::palette();  // made before the threads read it, for the system colours
    std::vector<std::unique_ptr<RunOfPages>> runs;
    for (int part = 0; part < parts; part += 2) {
        // Each run as long as its threads' share of the pages.
        const int end = std::min(part + 2, parts);
        runs.push_back(std::make_unique<RunOfPages>(pages.size() * part / parts, pages.size() * end / parts, end - part == 2));
    }
    // Each part into a file of its own, so that a long PDF is never held whole.
    std::vector<std::unique_ptr<QFile>> written;
    for (int part = 0; part < parts; ++part)
        written.push_back(unnamedFile(spoolFolder));
    std::vector<bool> backwards(static_cast<size_t>(parts));
    for (int part = 1; part < parts; part += 2)
        backwards[size_t(part)] = true;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    const auto write = [&](int part) {
        RunOfPages &run = *runs[size_t(part / 2)];
        const bool back = backwards[size_t(part)];
        bool started = false;
        const auto next = [&]() -> std::optional<int> {
            std::optional<qsizetype> at;
            if (!started)
                at = back ? run.last() : run.first();
            else
                at = back ? run.fromBack() : run.fromFront();
            started = true;
            if (at)
                return pages.at(*at);
            return std::nullopt;
        };
        try {
            pdfPart(*written[size_t(part)], doc, layout, next, title);
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(write, part);
    write(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    std::vector<QIODevice *> files;
    for (const std::unique_ptr<QFile> &file : written) {
        if (!file->flush())
            throw ReportError(QStringLiteral("Nie można zapisać dokumentu PDF: %1").arg(file->errorString()));
        files.push_back(file.get());
    }
    joinPdf(files, backwards, out);
}

void writeHtmlFiles(const Document &doc, const QString &fileName, bool separatePages, bool navigator, const QString &title)
{
    const int count = doc.pageCount();
    auto nav = [&](int index) {
        auto link = [&](const QString &caption, int target) {
            if (target < 0 || target >= count || target == index)
                return caption.toHtmlEscaped();
            return QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QFileInfo(pageFileName(fileName, target)).fileName().toHtmlEscaped(), caption.toHtmlEscaped());
        };
        return QStringLiteral("<div class=\"nav\">%1 | %2 | %3 / %4 | %5 | %6</div>\n")
            .arg(link(QStringLiteral("Pierwsza"), 0), link(QStringLiteral("Poprzednia"), index - 1))
            .arg(index + 1)
            .arg(count)
            .arg(link(QStringLiteral("Następna"), index + 1), link(QStringLiteral("Ostatnia"), count - 1));
    };
    if (!separatePages) {
        ExportFile file(fileName);
        file.device().write(htmlHead(title).toUtf8());
        for (int i = 0; i < count; ++i)
            file.device().write(htmlPage(doc.page(i), doc.pageSize).toUtf8());
        file.device().write("</body>\n</html>\n");
        file.commit();
        return;
    }
    for (int i = 0; i < count; ++i) {
        QString html = htmlHead(title) + htmlPage(doc.page(i), doc.pageSize);
        if (navigator)
            html += nav(i);
        html += QLatin1String("</body>\n</html>\n");
        writeFileAtomically(pageFileName(fileName, i), html.toUtf8());
    }
}

namespace {

// Twips as the pixels of 96 to the inch in which a text document measures its pictures.
double documentPixels(double twips)
{
    return twips / 15.0;
}

// Puts a picture of a page in the paragraph at the cursor, at its size on the page in twips.
using PicturePlacer = std::function<void(QTextCursor &cursor, const QImage &picture, const QSizeF &twips)>;

// The pages' texts, a paragraph a line, and with a placer their pictures, each in a paragraph of
// its own on the side of the page it stands on.
void fillDocument(QTextDocument &target, const Document &doc, const QList<int> &pages, const PicturePlacer &place)
{
    target.clear();
    QTextCursor cursor(&target);
    bool firstBlock = true;
    bool pageStart = false;
    for (int index : pages) {
        pageStart = true;
        const Page page = doc.page(index);  // the blocks point into it
        for (const PageBlock &block : pageBlocks(page, true, bool(place))) {
            QTextBlockFormat format;
            if (pageStart && !firstBlock)
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            if (block.picture) {
                // Where the page has it: a picture in the right half of the page stays on the right.
                if (block.picture->rect.center().x() > doc.pageSize.width() / 2)
                    format.setAlignment(Qt::AlignRight);
            }
            if (firstBlock)
                cursor.setBlockFormat(format);
            else
                cursor.insertBlock(format, QTextCharFormat());
            if (block.picture) {
                const QImage &picture = block.picture->picture;
                // As large as the printout draws it: the picture fitted into its box.
                place(cursor, picture, QSizeF(picture.size()).scaled(block.picture->rect.normalized().size(), Qt::KeepAspectRatio));
            } else {
                cursor.insertText(block.text);
            }
            firstBlock = false;
            pageStart = false;
        }
    }
}

QByteArray pngBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw ReportError(QStringLiteral("Nie można zapisać obrazu raportu"));
    return bytes;
}

// The pictures of the pages, each encoded once however many pages show it.
class PictureSet {
public:
    // The number of the picture, from 0, and whether it is new here.
    std::pair<int, bool> add(const QImage &picture)
    {
        const auto found = m_numbers.constFind(picture.cacheKey());
        if (found != m_numbers.constEnd())
            return {*found, false};
        const int number = int(m_pictures.size());
        m_numbers.insert(picture.cacheKey(), number);
        m_pictures.append(picture);
        return {number, true};
    }
    const QList<QImage> &pictures() const { return m_pictures; }

private:
    QHash<qint64, int> m_numbers;  // by the picture's cache key
    QList<QImage> m_pictures;
};

// Whether the control word at `at` in RTF source is one: an escaped backslash before it makes it text.
bool controlWordAt(const QByteArray &rtf, qsizetype at)
{
    qsizetype backslashes = 0;
    while (at - backslashes - 1 >= 0 && rtf.at(at - backslashes - 1) == '\\')
        ++backslashes;
    return backslashes % 2 == 0;
}

}  // namespace

void fillTextDocument(QTextDocument &target, const Document &doc, const QList<int> &pages)
{
    fillDocument(target, doc, pages, {});
}

QByteArray rtfData(const Document &doc, const QList<int> &pages)
{
    // Each picture stands in the document as a character of the private use area that no text of
    // the pages holds, which the rich-text writer writes as "\uN?"; the picture's group then
    // takes its place, the picture encoded once.
    QSet<char16_t> used;
    for (int index : pages)
        for (const PageItem &item : doc.page(index).items)
            for (const QChar c : item.text)
                if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
                    used.insert(c.unicode());
    PictureSet set;
    QList<char16_t> marks;
    QList<QSizeF> sizes;
    QTextDocument text;
    fillDocument(text, doc, pages, [&](QTextCursor &cursor, const QImage &picture, const QSizeF &twips) {
        const auto [number, added] = set.add(picture);
        if (added) {
            char16_t mark = marks.isEmpty() ? char16_t(0xE000) : char16_t(marks.last() + 1);
            while (used.contains(mark))
                ++mark;
            if (mark > 0xF8FF)
                throw ReportError(QStringLiteral("Zbyt wiele obrazów w raporcie"));
            marks.append(mark);
            sizes.append(twips);
        }
        cursor.insertText(QString(QChar(marks.at(number))));
    });
    QByteArray rtf = richtext::writeRtf(text);
    for (int number = 0; number < set.pictures().size(); ++number) {
        const QImage &picture = set.pictures().at(number);
        const QByteArray hex = pngBytes(picture).toHex();
        QByteArray group = "{\\pict\\pngblip\\picw" + QByteArray::number(picture.width()) + "\\pich" +
                           QByteArray::number(picture.height()) + "\\picwgoal" +
                           QByteArray::number(qRound(sizes.at(number).width())) + "\\pichgoal" +
                           QByteArray::number(qRound(sizes.at(number).height()));
        for (qsizetype at = 0; at < hex.size(); at += 128)
            group += "\r\n" + hex.mid(at, 128);
        group += '}';
        const QByteArray mark = "\\u" + QByteArray::number(int(marks.at(number)) - 0x10000) + '?';
        QByteArray out;
        out.reserve(rtf.size());
        qsizetype from = 0;
        for (qsizetype at = rtf.indexOf(mark); at >= 0; at = rtf.indexOf(mark, at + 1)) {
            if (!controlWordAt(rtf, at))
                continue;
            out += QByteArrayView(rtf).sliced(from, at - from);
            out += group;
            from = at + mark.size();
        }
        out += QByteArrayView(rtf).sliced(from);
        rtf = std::move(out);
    }
    return rtf;
}

QByteArray odtData(const Document &doc)
{
    QTextDocument text;
    QList<int> all;
    for (int i = 0; i < doc.pageCount(); ++i)
        all.append(i);
    // The pictures of the pages too (the company logo in the page header), where the printout
    // has them. Each stands in the document as a small picture of its own, which the writer packs
    // as it is wherever it stands; the package then keeps one file of each, which holds the
    // picture encoded once.
    PictureSet set;
    QHash<QByteArray, QByteArray> standIns;  // the stand-in's bytes -> the picture's
    fillDocument(text, doc, all, [&](QTextCursor &cursor, const QImage &picture, const QSizeF &twips) {
        const auto [number, added] = set.add(picture);
        const QUrl name(QStringLiteral("obraz%1.png").arg(number + 1));
        if (added) {
            QImage standIn(number + 1, 1, QImage::Format_Mono);
            standIn.fill(0);
            const QByteArray bytes = pngBytes(standIn);
            standIns.insert(bytes, pngBytes(picture));
            text.addResource(QTextDocument::ImageResource, name, bytes);
        }
        QTextImageFormat image;
        image.setName(name.toString());
        image.setWidth(documentPixels(twips.width()));
        image.setHeight(documentPixels(twips.height()));
        cursor.insertImage(image);
    });
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&text))
        throw ReportError(QStringLiteral("Nie można utworzyć dokumentu ODT"));
    buffer.close();
    if (standIns.isEmpty())
        return data;
    std::optional<QByteArray> package = sharedPictures(data, standIns);
    if (!package)
        throw ReportError(QStringLiteral("Nie można utworzyć dokumentu ODT"));
    return *package;
}

QByteArray xlsxData(const Document &doc, const ExportOptionSet &options, const QString &spoolFolder)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ReportError(QStringLiteral("Nie można utworzyć folderu tymczasowego"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raport.xlsx")));
    // Rows written out as they come, through files of the user's own folder, not held for the
    // whole sheet.
    const db::OwnFolder own = db::OwnFolder::open(spoolFolder, db::OwnFolder::Mode::Private);
    if (!own.isOpen())
        throw ReportError(own.refusal());
    const QByteArray tmpdir = QFile::encodeName(spoolFolder);
    lxw_workbook_options bookOptions{};
    bookOptions.constant_memory = LXW_TRUE;
    bookOptions.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &bookOptions);
    if (!book)
        throw ReportError(QStringLiteral("Nie można utworzyć arkusza"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm");
    lxw_format *time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm");
    // The widths before the rows: a sheet written as it goes takes no setting after them.
    int columns = int(doc.headings.size());
    doc.forEachRow([&columns](const DetailRow &row) { columns = std::max(columns, int(row.values.size())); });
    if (options.ExcelUseConstantColumnWidth && options.ExcelConstantColumnWidth > 0 && columns > 0)
        worksheet_set_column(sheet, 0, lxw_col_t(columns - 1), options.ExcelConstantColumnWidth, nullptr);
    lxw_row_t r = 0;
    if (options.ExcelTabHasColumnHeadings) {
        for (int c = 0; c < doc.headings.size(); ++c)
            worksheet_write_string(sheet, r, lxw_col_t(c), doc.headings.at(c).toUtf8().constData(), bold);
        ++r;
    }
    doc.forEachRow([&](const DetailRow &row) {
        for (int c = 0; c < row.values.size(); ++c) {
            const QVariant &v = row.values.at(c);
            if (isNumeric(v)) {
                worksheet_write_number(sheet, r, lxw_col_t(c), numericValue(v),
                                       v.typeId() == qMetaTypeId<Money>() ? money : nullptr);
            } else if (isSheetDate(v)) {
                // A date cell with a date format, so that the sheet sorts and filters by date.
                const QDateTime dt = v.toDateTime();
                const QDate d = dt.date();
                const QTime t = dt.time();
                const bool timeOnly = isTimeOfDay(dt);
                lxw_datetime cell = {timeOnly ? 0 : d.year(), timeOnly ? 0 : d.month(), timeOnly ? 0 : d.day(),
                                     t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(sheet, r, lxw_col_t(c), &cell,
                                         timeOnly ? time : t == QTime(0, 0) ? date : dateTime);
            } else if (!row.texts.at(c).isEmpty())
                worksheet_write_string(sheet, r, lxw_col_t(c), cellText(row.texts.at(c)).toUtf8().constData(), nullptr);
        }
        ++r;
    });
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Nie można zapisać arkusza"));
    const std::optional<QByteArray> written = db::readFile(QFile::decodeName(path), db::kAnySize);
    if (!written)
        throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
    return *written;
}

ExportFile::ExportFile(const QString &path) : m_path(path)
{
    // Replaced, the file of an open database would leave its users writing into a file nobody
    // else opens any more.
    if (db::isOpenDatabaseFile(path))
        throw ReportError(db::openDatabaseFileMessage(path));
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, m_file->errorString()));
}

ExportFile::~ExportFile() = default;

QIODevice &ExportFile::device() { return *m_file; }

void ExportFile::commit()
{
    if (!m_file->commit())
        throw ReportError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(m_path, m_file->errorString()));
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    ExportFile file(path);
    if (file.device().write(data) != data.size())
        throw ReportError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.device().errorString()));
    file.commit();
}

}  // namespace kv::report
