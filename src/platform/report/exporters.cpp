/*
 * Turns a laid-out Document into delimited, tab-separated, DIF, plain text and HTML output, and
 * holds the value and file helpers this rests on. The record formats walk the records with
 * forEachRow, and the page formats read one page at a time: plain text regroups the items into
 * lines through pageBlocks, HTML places each item by its coordinates. The in-memory variants run
 * the same writers into a QBuffer. Files go through ExportFile in a fixed order: construct, write
 * to device(), then commit(); without the commit the target keeps its old content.
 */
#include "platform/report/exporters.h"

#include "platform/db/money.h"
#include "platform/db/open_files.h"
#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/values.h"
#include "platform/richtext/code_page.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace kv::report {

namespace {

// The row end of the delimited and tab-separated text, kept as bytes so that it is the same on
// every platform.
const QByteArray kCrLf("\r\n");

// Wraps a value in the delimiter and doubles each delimiter inside it, so that a reader can tell
// content from the closing mark: with the delimiter ", the text 5" pipe becomes "5"" pipe". An
// empty delimiter means no quoting at all.
QString quoted(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return text;
    QString inner = text;
    inner.replace(delimiter, delimiter + delimiter);
    return delimiter + inner + delimiter;
}

// Tabs and line ends would split a cell or a record in the line-based formats, so each becomes one
// space. The replacement is one for one: a CR LF pair leaves two spaces and the length does not
// change.
QString flat(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

}  // namespace

// No-break spaces become plain ones, one for one, so the length of the text stays the same.
QString cellText(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// Rebuilds lines of text from items placed freely on the page: items are grouped by their top,
// sorted by their left edge, then joined by tabs or padded with spaces. A picture gets a block of
// its own, ahead of the text of its line. Those blocks point into page.items, so the page must
// outlive them and stay unchanged.
QList<PageBlock> pageBlocks(const Page &page, bool tabs, bool pictures)
{
    struct Row {
        QList<const PageItem *> texts;
        QList<const PageItem *> pictures;
    };
    QMap<int, Row> rows;  // top in whole lines of 120 twips
    for (const PageItem &item : page.items) {
        // Items whose tops fall in the same band of 120 twips share a line: tops of 250 and 350
        // both give row 2, while 360 gives row 3. The map's key order then yields the rows from
        // top to bottom.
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
        // The sort is stable, so items with the same left edge keep their order on the page.
        std::stable_sort(pictured.begin(), pictured.end(), leftToRight);
        for (const PageItem *item : std::as_const(pictured))
            blocks.append(PageBlock{QString(), item});
        QList<const PageItem *> items = it.value().texts;
        // A row of pictures alone ends here without moving lastRow, so the gap below is still
        // measured from the last row of text.
        if (items.isEmpty())
            continue;
        std::stable_sort(items.begin(), items.end(), leftToRight);
        // Empty rows between two lines of text are kept, but at most two of them: from row 3 to
        // row 10 the loop adds blanks for rows 4 and 5 only. Space above the first line adds none,
        // as lastRow is still -1.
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
                // Pads up to the item's column: a left edge of 1440 twips is column 12, so a line
                // of 5 characters gets 7 spaces. Where earlier text already reaches the column, a
                // single space keeps the two texts apart.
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

// The types that count as numbers for the export. numberText and numericValue rely on this set, so
// a type added here must be handled there too; a value of another type goes out as text.
bool isNumeric(const QVariant &v)
{
    const int t = v.typeId();
    return t == qMetaTypeId<Money>() || t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int;
}

// A time of day passes whatever its year, because it is tested before the range; any other date
// must lie in the years 1900 to 9999. Invalid dates and values of other types are refused.
bool isSheetDate(const QVariant &v)
{
    if (v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QDate)
        return false;
    const QDateTime dt = v.toDateTime();
    return dt.isValid() && (isTimeOfDay(dt) || (dt.date().year() >= 1900 && dt.date().year() <= 9999));
}

double numericValue(const QVariant &v)
{
    // QVariant has no built-in conversion for the custom Money type, so it is unpacked by hand.
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

// Writes all the bytes or throws, with `failure` as the start of the message.
void writeWhole(QIODevice &out, QByteArrayView bytes, const QString &failure)
{
    // A device may take only part of the data, so the loop goes on from the first byte not taken.
    // A result of zero counts as a failure just as a negative one does, which keeps the loop from
    // spinning.
    while (!bytes.isEmpty()) {
        const qint64 written = out.write(bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.sliced(written);
            continue;
        }
        // A buffered file keeps what a write cut short left: written out once more, it fails with
        // the system's reason.
        if (auto *file = qobject_cast<QFileDevice *>(&out))
            file->flush();
        throw ReportError(failure + QStringLiteral(": ") + out.errorString());
    }
}

void finishWritten(QFileDevice &file, const QString &failure)
{
    // A flush cut short keeps the rest and gives no reason; the second one gives it.
    if ((!file.flush() && !file.flush()) || file.error() != QFileDevice::NoError)
        throw ReportError(failure + QStringLiteral(": ") + file.errorString());
}

namespace {

// The lines of a page without its pictures. The texts are copied out of the blocks, so the result
// does not depend on the page.
QStringList pageLines(const Page &page, bool tabs)
{
    QStringList lines;
    for (const PageBlock &block : pageBlocks(page, tabs, false))
        lines.append(block.text);
    return lines;
}

// Declared ahead because recordText calls it before its definition.
QString numberText(const QVariant &v);

// A date 'YYYY-MM-DD', with ' HH:MM:SS' only when it has a time; a time of day alone 'HH:MM:SS'.
QString isoText(const QDateTime &value)
{
    // Tested first, since a time of day carries no date worth writing. After it, a value at
    // exactly midnight counts as a date without a time.
    if (isTimeOfDay(value))
        return value.time().toString(QStringLiteral("HH:mm:ss"));
    if (value.time() == QTime(0, 0))
        return value.date().toString(Qt::ISODate);
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value of a record as the record formats write it.
QString recordText(const QVariant &value, const QString &printed, RecordFormat format)
{
    // The stored value is used only where the format asks for the plain form and the type suits
    // it; everything else falls through to the printed text.
    const int t = value.typeId();
    if (!format.reportDates && t == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (!format.reportDates && t == QMetaType::QDateTime)
        return isoText(value.toDateTime());
    if (!format.reportNumbers && isNumeric(value))
        return numberText(value);
    return cellText(printed);
}

// Runs over the printed texts, not the values: past the end of the values, value(i) gives an
// invalid QVariant, for which recordText returns the printed text.
QStringList recordTexts(const DetailRow &row, RecordFormat format)
{
    QStringList texts;
    for (int i = 0; i < row.texts.size(); ++i)
        texts.append(recordText(row.values.value(i), row.texts.at(i), format));
    return texts;
}

// Expects a value that isNumeric accepts. QString::number ignores the locale, so the decimal
// separator is a point.
QString numberText(const QVariant &v)
{
    if (v.typeId() == qMetaTypeId<Money>()) {
        const qint64 raw = v.value<Money>().raw();
        // Four fixed decimals guarantee a point, so stripping zeros stops there and never eats
        // into the whole part: 12.5000 gives 12.5, and 100.0000 gives 100. and then 100.
        QString s = QString::number(double(raw) / Money::kScale, 'f', 4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives 0.3; values from 1e15 up
    // come out with an exponent.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return QString::number(v.toLongLong());
}

// Escaping comes first; done the other way round, the inserted <br> would itself be escaped.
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
    // An inch is 1440 twips or 96 pixels, hence 15 twips to a pixel: 1440 gives 96.0px.
    return QString::number(twips / 15.0, 'f', 1) + QLatin1String("px");
}

// Each item becomes an absolutely positioned element inside the page's div, which relies on the
// style sheet of htmlHead. Elements follow the order of the items, so later items are painted over
// earlier ones.
QString htmlPage(const Page &page, const QSizeF &size)
{
    QString out = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(px(size.width()), px(size.height()));
    for (const PageItem &item : page.items) {
        // A line may run up or to the left, which gives its rectangle a negative size; normalizing
        // makes the width and height usable in CSS. Other items are kept at least 15 twips, one
        // pixel, in each direction.
        const QRectF r = item.rect.normalized();
        QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                            .arg(px(r.left()), px(r.top()), px(std::max(r.width(), 15.0)), px(std::max(r.height(), 15.0)));
        switch (item.kind) {
        case ObjectKind::Line:
            // A line is drawn as a one-pixel border along its longer side; equal sides count as
            // horizontal.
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
            // The picture is embedded as base64 PNG, so the page needs no files beside it. A null
            // picture writes nothing.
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

// Leaves the body open: the caller adds the pages and then the closing tags. The template goes
// through arg(), so a percent sign followed by a digit in the CSS would be taken for a
// placeholder.
QString htmlHead(const QString &title)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
               "<style>\n.page{position:relative;margin:8px auto;background:#fff;border:1px solid #ccc;}\n"
               ".page div,.page img{position:absolute;overflow:hidden;white-space:pre-wrap;}\n"
               ".nav{text-align:center;margin:8px;}\n</style>\n</head>\n<body>\n")
        .arg(title.toHtmlEscaped());
}

// Page 0 keeps the given name and later ones are numbered from 2 before the last suffix: for
// report.v1.html, index 1 gives report.v1_2.html in the same folder.
QString pageFileName(const QString &fileName, int index)
{
    if (index == 0)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('_') + QString::number(index + 1) + suffix);
}

}  // namespace

// Takes `first` and `last` counted from 1 and returns indexes from 0. With `all` set, a document
// without pages gives an empty list and no error.
QList<int> pageRange(const Document &doc, bool all, int first, int last)
{
    const int count = doc.pageCount();
    QList<int> pages;
    if (all) {
        for (int i = 0; i < count; ++i)
            pages.append(i);
        return pages;
    }
    // The range is clamped to the document: with 3 pages, 0 to 99 gives indexes 0, 1 and 2, while
    // 5 to 9 gives none and throws.
    for (int i = std::max(1, first); i <= std::min(last, count); ++i)
        pages.append(i - 1);
    if (pages.isEmpty())
        throw ReportError(QStringLiteral("Zakres stron %1 - %2 nie obejmuje żadnej strony raportu (stron: %3)")
                              .arg(first).arg(last).arg(count));
    return pages;
}

// Writes no byte order mark itself; a caller that wants one writes it to `out` first. Headings are
// quoted like the values.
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

// Nothing is quoted here, so flat() is what keeps a tab or line end inside a value from shifting
// the columns. Values go out as printed.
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
        // One byte comes out for each QChar, so the reserved size is exact.
        QByteArray bytes;
        bytes.reserve(text.size());
        for (const QChar c : text)
            bytes.append(char(richtext::encode1250(c).value_or('?')));
        out.write(bytes);
    };
    // The header states the table's size ahead of the data, so the records are read twice: once
    // here for the widest row, once below to write them. The headings count as one more tuple.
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
    // A form feed stands between pages, not after the last one, and each page ends with a line
    // break of its own.
    for (int index = 0; index < doc.pageCount(); ++index) {
        if (index > 0)
            out.write("\f");
        out.write((pageLines(doc.page(index), false).join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    }
}

namespace {

// QBuffer writes straight into the byte array, so it is complete as soon as the writer returns.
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

// `navigator` matters only with separate pages. Those are committed one by one, so a failure
// partway leaves the earlier pages already replaced. A document without pages gives an empty HTML
// shell as a single file, but no file at all as separate pages.
void writeHtmlFiles(const Document &doc, const QString &fileName, bool separatePages, bool navigator, const QString &title)
{
    const int count = doc.pageCount();
    auto nav = [&](int index) {
        auto link = [&](const QString &caption, int target) {
            // A target outside the document, or the page itself, is a plain caption: on the first
            // page neither "Pierwsza" nor "Poprzednia" is a link.
            if (target < 0 || target >= count || target == index)
                return caption.toHtmlEscaped();
            // The link holds the bare file name, so the pages can be moved together to another
            // folder.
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

ExportFile::ExportFile(const QString &path) : m_path(path)
{
    // Replaced, the file of an open database would leave its users writing into a file nobody
    // else opens any more.
    if (db::isOpenDatabaseFile(path))
        throw ReportError(db::openDatabaseFileMessage(path));
    // QSaveFile writes to a temporary file, so opening it does not touch an existing file at the
    // path.
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, m_file->errorString()));
}

// Defined here because the header only forward-declares QSaveFile, and the unique_ptr needs the
// full type to delete it. Destroying it uncommitted discards what was written.
ExportFile::~ExportFile() = default;

QIODevice &ExportFile::device() { return *m_file; }

void ExportFile::commit()
{
    // What the file still holds is written out first: the commit's own flush failing (a disk
    // full at the last piece) would otherwise give the file its name cut short.
    finishWritten(*m_file, QStringLiteral("Nie można zapisać pliku ") + m_path);
    // Only this step puts the new content under the target name.
    if (!m_file->commit())
        throw ReportError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(m_path, m_file->errorString()));
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    ExportFile file(path);
    // If this throws, `file` is destroyed without a commit and the target stays as it was.
    writeWhole(file.device(), data, QStringLiteral("Nie można zapisać pliku ") + path);
    file.commit();
}

}  // namespace kv::report
