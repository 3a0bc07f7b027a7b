// The word-processor exports: RTF and the OpenDocument text (.odt), a paragraph a line of a page.
#include "platform/report/exporters.h"

#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"
#include "platform/report/odt_package.h"
#include "platform/richtext/rtf_writer.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImage>

#include <functional>
#include <map>
#include <tuple>

namespace kv::report {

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

}  // namespace kv::report
