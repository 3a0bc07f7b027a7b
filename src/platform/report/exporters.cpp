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
#include <QFont>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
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

// A paragraph of the pages in a word processor: a line of a page's text, or one of its pictures on
// the side of the page it stands on, the first of each page but the first on a new page.
struct Paragraph {
    const PageBlock &block;
    bool newPage = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QSizeF pictureTwips;  // a picture's size as the printout draws it: fitted into its box
};

// Each paragraph of the pages in order, a page read at a time.
void forEachParagraph(const Document &doc, const QList<int> &pages, const std::function<void(const Paragraph &)> &paragraph)
{
    bool first = true;
    for (int index : pages) {
        const Page page = doc.page(index);  // the blocks point into it
        bool pageStart = true;
        for (const PageBlock &block : pageBlocks(page, true, true)) {
            Paragraph p{block, pageStart && !first, Qt::AlignLeft, QSizeF()};
            if (block.picture) {
                // Where the page has it: a picture in the right half of the page stays on the right.
                if (block.picture->rect.center().x() > doc.pageSize.width() / 2)
                    p.alignment = Qt::AlignRight;
                p.pictureTwips = QSizeF(block.picture->picture.size()).scaled(block.picture->rect.normalized().size(), Qt::KeepAspectRatio);
            }
            paragraph(p);
            first = false;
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

// The pictures of the pages as PNG, each encoded once however many pages show it.
class PictureSet {
public:
    // The number of the picture, from 0.
    int add(const QImage &picture)
    {
        const auto found = m_numbers.constFind(picture.cacheKey());
        if (found != m_numbers.constEnd())
            return *found;
        const int number = int(m_pngs.size());
        m_numbers.insert(picture.cacheKey(), number);
        m_pngs.append(pngBytes(picture));
        return number;
    }
    const QList<QByteArray> &pngs() const { return m_pngs; }

private:
    QHash<qint64, int> m_numbers;  // by the picture's cache key
    QList<QByteArray> m_pngs;
};

// Text as the content of an ODF paragraph: escaped, a tab as <text:tab/>, a run of spaces (which
// readers collapse) as one and <text:s/> for the rest, a line break within it as <text:line-break/>,
// and what XML cannot hold left out.
QByteArray odfText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    int spaces = 0;  // a run of spaces not written yet
    const auto writeSpaces = [&](bool edge) {
        if (spaces == 0)
            return;
        // Readers keep one space between words; at either end of the paragraph, none.
        if (!edge) {
            out += QLatin1Char(' ');
            --spaces;
        }
        if (spaces == 1)
            out += QStringLiteral("<text:s/>");
        else if (spaces > 1)
            out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(spaces);
        spaces = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ')) {
            ++spaces;
            continue;
        }
        writeSpaces(out.isEmpty());
        if (c == QLatin1Char('\t'))
            out += QStringLiteral("<text:tab/>");
        else if (c == QChar::LineSeparator)
            out += QStringLiteral("<text:line-break/>");
        else if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            out += text.sliced(i++, 2);
        else if (c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
            out += c;
    }
    writeSpaces(true);
    return out.toUtf8();
}

QByteArray xmlAttribute(const QString &value)
{
    return value.toHtmlEscaped().toUtf8();
}

// Points, as ODF measures lengths, from twips.
QByteArray points(double twips)
{
    return QByteArray::number(twips / 20.0, 'g', 6) + "pt";
}

const char kOdfContentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">\n"
    " <office:automatic-styles>\n"
    "  <style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
    "  <style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>\n"
    "  <style:style style:name=\"P3\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\" "
    "fo:break-before=\"page\"/></style:style>\n"
    " </office:automatic-styles>\n"
    " <office:body>\n"
    "  <office:text>\n";

// The automatic style of a paragraph, as the content's start declares them; none for a plain one.
const char *odfParagraphStyle(bool right, bool newPage)
{
    if (right)
        return newPage ? " text:style-name=\"P3\"" : " text:style-name=\"P2\"";
    return newPage ? " text:style-name=\"P1\"" : "";
}

const char kOdfContentEnd[] = "  </office:text>\n </office:body>\n</office:document-content>\n";

// The styles: the paragraphs' font.
QByteArray odfStyles(const QFont &font)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">\n"
           " <office:styles>\n"
           "  <style:default-style style:family=\"paragraph\"><style:text-properties fo:font-family=\"" +
           xmlAttribute(font.family()) +
           "\"/></style:default-style>\n"
           " </office:styles>\n"
           "</office:document-styles>\n";
}

QByteArray odfManifest(int pictures)
{
    QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" manifest:version=\"1.2\" "
        "manifest:full-path=\"/\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>\n";
    for (int number = 1; number <= pictures; ++number)
        manifest += " <manifest:file-entry manifest:media-type=\"image/png\" manifest:full-path=\"Pictures/obraz" +
                    QByteArray::number(number) + ".png\"/>\n";
    manifest += "</manifest:manifest>\n";
    return manifest;
}

// Paragraphs of content.xml gathered to about this many bytes before they are deflated.
constexpr qsizetype kOdfPiece = 256 * 1024;

}  // namespace

void writeRtfDocument(QIODevice &out, const Document &doc, const QList<int> &pages)
{
    richtext::RtfParagraphWriter rtf(out, QFont());
    PictureSet set;
    // The group of each picture at each size, made once.
    std::map<std::tuple<int, int, int>, QByteArray> groups;
    forEachParagraph(doc, pages, [&](const Paragraph &p) {
        if (!p.block.picture) {
            rtf.text(p.block.text, p.alignment, p.newPage);
            return;
        }
        const QImage &picture = p.block.picture->picture;
        const int number = set.add(picture);
        const QSize twips(qRound(p.pictureTwips.width()), qRound(p.pictureTwips.height()));
        QByteArray &group = groups[{number, twips.width(), twips.height()}];
        if (group.isEmpty())
            group = richtext::RtfParagraphWriter::pngGroup(set.pngs().at(number), picture.size(), twips);
        rtf.picture(group, p.alignment, p.newPage);
    });
    rtf.finish();
}

void writeOdtDocument(QIODevice &out, const Document &doc)
{
    QList<int> all;
    for (int i = 0; i < doc.pageCount(); ++i)
        all.append(i);
    ZipPackage package(out);
    package.store("mimetype", "application/vnd.oasis.opendocument.text");
    package.begin("content.xml");
    package.write(kOdfContentStart);
    // The pictures of the pages too (the company logo in the page header), where the printout has
    // them; the package keeps one file of each, which every place it stands shows.
    PictureSet set;
    QByteArray piece;
    bool any = false;
    forEachParagraph(doc, all, [&](const Paragraph &p) {
        piece += "   <text:p";
        piece += odfParagraphStyle(p.alignment & Qt::AlignRight, p.newPage);
        piece += '>';
        if (p.block.picture) {
            const int number = set.add(p.block.picture->picture);
            piece += "<draw:frame text:anchor-type=\"as-char\" svg:width=\"" + points(p.pictureTwips.width()) +
                     "\" svg:height=\"" + points(p.pictureTwips.height()) +
                     "\"><draw:image xlink:href=\"Pictures/obraz" + QByteArray::number(number + 1) +
                     ".png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
        } else {
            piece += odfText(p.block.text);
        }
        piece += "</text:p>\n";
        any = true;
        if (piece.size() >= kOdfPiece) {
            package.write(piece);
            piece.truncate(0);
        }
    });
    if (!any)
        piece += "   <text:p/>\n";
    piece += kOdfContentEnd;
    package.write(piece);
    package.end();
    for (int number = 0; number < set.pngs().size(); ++number)
        package.store("Pictures/obraz" + QByteArray::number(number + 1) + ".png", set.pngs().at(number));
    package.begin("styles.xml");
    package.write(odfStyles(QFont()));
    package.end();
    package.begin("META-INF/manifest.xml");
    package.write(odfManifest(int(set.pngs().size())));
    package.end();
    package.finish();
}

void writeXlsx(QIODevice &out, const Document &doc, const ExportOptionSet &options, const QString &spoolFolder)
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
    // Into the export's file a piece at a time: the sheet of a long report is never held whole.
    QFile written;
    if (db::openForReading(written, QFile::decodeName(path), db::kAnySize) != db::ReadStatus::Read)
        throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = written.read(piece.data(), piece.size());
        if (read < 0)
            throw ReportError(QStringLiteral("Nie można odczytać arkusza"));
        if (read == 0)
            break;
        if (out.write(piece.constData(), read) != read)
            throw ReportError(QStringLiteral("Nie można zapisać arkusza: %1").arg(out.errorString()));
    }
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
