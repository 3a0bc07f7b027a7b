/*
 * Reads PDF bytes by pattern matching, with zlib for the deflated streams. Both entry points load
 * the whole file, cut it into numbered objects and walk the page tree down to its leaves. The text
 * path then replays each page's content stream, using the current font's character map to turn
 * glyph codes back into characters. The fault path compares the cross-reference table with the
 * objects found, in both directions, and gathers the faults in a list. A lookup that finds nothing
 * yields object number 0 or an empty object, not an error, so later steps must cope with empty
 * dictionaries and streams.
 */
#include "pdf_text.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <zlib.h>

namespace kv::test {

namespace {

// For an object with a stream, dict is what stands before the stream keyword; otherwise it is the
// whole body up to endobj, whether or not that is a dictionary.
struct PdfObject {
    QByteArray dict;
    QByteArray stream;  // decoded
};

// Gives all of the data or nothing: input that is empty, damaged or cut short ends the loop with a
// code other than Z_STREAM_END, and what was unpacked so far is dropped.
QByteArray inflated(const QByteArray &data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // Appended before the loop looks at rc, since the call that returns Z_STREAM_END usually
        // delivers the last bytes too.
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Finds objects by their "N 0 obj" headers and not through the cross-reference table, so it works
// on a file whose table is wrong. Generations other than 0 are not matched, and a number met twice
// keeps its later object.
QHash<int, PdfObject> objects(const QByteArray &pdf)
{
    QHash<int, PdfObject> result;
    static const QRegularExpression header(QStringLiteral("(?:^|\\s)(\\d+) 0 obj\\s"));
    const QString text = QString::fromLatin1(pdf);  // byte for character: offsets stay the same
    auto it = header.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", start);
        const qsizetype streamAt = pdf.indexOf("stream\n", start);
        PdfObject object;
        // The next stream keyword may belong to a later object; it counts here when it comes
        // before this object's endobj.
        if (streamAt >= 0 && streamAt < end) {
            object.dict = pdf.mid(start, streamAt - start);
            const qsizetype dataStart = streamAt + 7;
            // The data ends at the first endstream on a new line; the dictionary's /Length is not
            // consulted.
            const qsizetype dataEnd = pdf.indexOf("\nendstream", dataStart);
            const QByteArray data = pdf.mid(dataStart, dataEnd - dataStart);
            object.stream = object.dict.contains("/FlateDecode") ? inflated(data) : data;
        } else {
            object.dict = pdf.mid(start, end - start);
        }
        result.insert(m.captured(1).toInt(), object);
    }
    return result;
}

// The object an entry of a dictionary refers to ("/Key N 0 R"), or 0.
int reference(const QByteArray &dict, const char *key)
{
    const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(dict));
    // 0 can stand for "none" because a PDF reserves object 0 for the head of the free list.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Four digits make one UTF-16 unit, so a character outside the basic plane comes as two units in a
// row: D83DDE00 gives D83D and DE00. Digits left over at the end are ignored.
QString fromHex(const QString &hex)
{
    QString s;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        s.append(QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16))));
    return s;
}

// Glyph code to characters, from a ToUnicode character map.
QHash<uint, QString> characterMap(const QByteArray &cmap)
{
    QHash<uint, QString> map;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // The piece before the first beginbfrange is no block, hence mid(1); the others are cut at
    // their endbfrange.
    for (const QString &block : text.split(QStringLiteral("beginbfrange")).mid(1)) {
        auto it = range.globalMatch(block.left(block.indexOf(QStringLiteral("endbfrange"))));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const uint first = m.captured(1).toUInt(nullptr, 16);
            const uint last = m.captured(2).toUInt(nullptr, 16);
            const QString target = m.captured(3);
            if (target.startsWith(QLatin1Char('['))) {
                auto values = hexString.globalMatch(target);
                // An array names a target for each code in turn; the loop stops at whichever runs
                // out first, the codes or the values.
                for (uint code = first; code <= last && values.hasNext(); ++code)
                    map.insert(code, fromHex(values.next().captured(1)));
            } else {
                // A single target is that of the first code and rises with the code: <0003> <0005>
                // <0041> maps 3 to A, 4 to B and 5 to C.
                const uint base = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
                for (uint code = first; code <= last; ++code)
                    map.insert(code, QString(QChar(char16_t(base + code - first))));
            }
        }
    }
    // Read after the ranges, so a code listed in both takes its target from here.
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (const QString &block : text.split(QStringLiteral("beginbfchar")).mid(1)) {
        auto it = single.globalMatch(block.left(block.indexOf(QStringLiteral("endbfchar"))));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            map.insert(m.captured(1).toUInt(nullptr, 16), fromHex(m.captured(2)));
        }
    }
    return map;
}

// Depth first in the order of /Kids, which is the reading order. A node without /Kids counts as a
// page, even one that does not exist: a root of 0 gives a list holding just 0.
void collectPages(const QHash<int, PdfObject> &all, int node, QList<int> &pages)
{
    const QByteArray dict = all.value(node).dict;
    if (!dict.contains("/Kids")) {
        pages.append(node);
        return;
    }
    const qsizetype open = dict.indexOf('[', dict.indexOf("/Kids"));
    const QString kids = QString::fromLatin1(dict.mid(open + 1, dict.indexOf(']', open) - open - 1));
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    auto it = ref.globalMatch(kids);
    while (it.hasNext())
        collectPages(all, it.next().captured(1).toInt(), pages);
}

}  // namespace

QStringList pdfPageTexts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QHash<int, PdfObject> all = objects(file.readAll());
    // Holds the number of the page tree's top node, not that of the catalogue.
    int root = 0;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (it->dict.contains("/Type /Catalog"))
            root = reference(it->dict, "Pages");
    QList<int> pages;
    collectPages(all, root, pages);

    QStringList texts;
    // Kept across pages, so a font used on many of them has its map parsed once.
    QHash<int, QHash<uint, QString>> maps;  // by font object
    for (int page : pages) {
        // The reference keeps the temporary object returned by value() alive for the rest of the
        // loop body.
        const QByteArray &pageDict = all.value(page).dict;
        const int resourcesRef = reference(pageDict, "Resources");
        // Resources may be an object of their own or stand inside the page's dictionary.
        const QByteArray resources = resourcesRef ? all.value(resourcesRef).dict : pageDict;
        QHash<QString, int> fonts;  // resource name to font object
        const qsizetype fontAt = resources.indexOf("/Font");
        if (fontAt >= 0) {
            const qsizetype open = resources.indexOf("<<", fontAt);
            const QString entries = QString::fromLatin1(resources.mid(open + 2, resources.indexOf(">>", open) - open - 2));
            static const QRegularExpression entry(QStringLiteral("/(\\w+)\\s+(\\d+) 0 R"));
            auto it = entry.globalMatch(entries);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                fonts.insert(m.captured(1), m.captured(2).toInt());
            }
        }
        // With runs of white space reduced to one space, operands and operators become one token
        // each. In "/F7 12 Tf <0024> Tj" the name is two tokens before Tf and the string one
        // before Tj.
        const QList<QByteArray> tokens = all.value(reference(pageDict, "Contents")).stream.simplified().split(' ');
        QString text;
        int font = 0;
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            if (tokens.at(i) == "Tf" && i >= 2 && tokens.at(i - 2).startsWith('/')) {
                // An unknown font name gives 0, whose map is empty, so its glyphs add no text.
                font = fonts.value(QString::fromLatin1(tokens.at(i - 2).mid(1)));
                if (!maps.contains(font))
                    maps.insert(font, characterMap(all.value(reference(all.value(font).dict, "ToUnicode")).stream));
            } else if (tokens.at(i) == "Tj" && tokens.at(i - 1).startsWith('<')) {
                const QByteArray hex = tokens.at(i - 1).mid(1, tokens.at(i - 1).size() - 2);
                // A code the map lacks adds nothing, so it shows up as missing text.
                for (qsizetype at = 0; at + 4 <= hex.size(); at += 4)
                    text.append(maps.value(font).value(hex.mid(at, 4).toUInt(nullptr, 16)));
            }
        }
        texts.append(text);
    }
    return texts;
}

// Returns at once where nothing further could be checked, without a table to read; after that the
// faults add up.
QStringList pdfStructureFaults(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    const QByteArray pdf = file.readAll();
    QStringList faults;
    // The last one counts, as a PDF is read from its end.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return {QStringLiteral("no startxref")};
    const qsizetype xref = QString::fromLatin1(pdf.mid(startxref + 9, 24)).simplified().section(QLatin1Char(' '), 0, 0).toLongLong();
    if (pdf.mid(xref, 4) != "xref")
        return {QStringLiteral("startxref misses the table")};
    const qsizetype trailerAt = pdf.indexOf("trailer", xref);
    const QStringList table = QString::fromLatin1(pdf.mid(xref + 4, trailerAt - xref - 4)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int size = table.value(0).section(QLatin1Char(' '), 1, 1).toInt();
    if (table.size() != size + 1)
        faults.append(QStringLiteral("table of %1 entries for %2").arg(table.size() - 1).arg(size));
    QHash<int, qsizetype> listed;
    for (int i = 1; i < table.size(); ++i) {
        const QStringList entry = table.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Free entries stay out of the list, so a reference to one is reported as missing.
        if (entry.value(2) != QLatin1String("n"))
            continue;
        const qsizetype offset = entry.value(0).toLongLong();
        listed.insert(i - 1, offset);
        if (!pdf.mid(offset).startsWith(QByteArray(QByteArray::number(i - 1) + " 0 obj")))
            faults.append(QStringLiteral("object %1 not at %2").arg(i - 1).arg(offset));
    }
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
    static const QRegularExpression sizeEntry(QStringLiteral("/Size\\s+(\\d+)"));
    if (sizeEntry.match(QString::fromLatin1(trailer)).captured(1).toInt() != size)
        faults.append(QStringLiteral("trailer /Size is not %1").arg(size));

    // Cut at the table, so that neither it nor the trailer is searched for objects.
    const QHash<int, PdfObject> all = objects(pdf.left(xref));
    static const QRegularExpression header(QStringLiteral("(?:^|\\s)(\\d+) 0 obj\\s"));
    auto headers = header.globalMatch(QString::fromLatin1(pdf.left(xref)));
    while (headers.hasNext()) {
        const QRegularExpressionMatch m = headers.next();
        const int object = m.captured(1).toInt();
        // The reverse check: objects in the file that the table omits or places elsewhere. Group 1
        // is compared because the whole match may begin with the white space before the number. Of
        // an object written twice, at least one copy is reported.
        if (listed.value(object, -1) != m.capturedStart(1))
            faults.append(QStringLiteral("object %1 at %2 not in the table").arg(object).arg(m.capturedStart(1)));
    }
    // The lookbehind keeps a number from starting inside a name or after a decimal point, and the
    // word boundary rejects longer words such as RG.
    static const QRegularExpression ref(QStringLiteral("(?<![\\w./])(\\d+) 0 R\\b"));
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        auto refs = ref.globalMatch(QString::fromLatin1(it->dict));
        while (refs.hasNext()) {
            const int target = refs.next().captured(1).toInt();
            if (!listed.contains(target))
                faults.append(QStringLiteral("object %1 refers to missing %2").arg(it.key()).arg(target));
        }
    }
    const int root = reference(trailer, "Root");
    if (!all.value(root).dict.contains("/Type /Catalog"))
        faults.append(QStringLiteral("/Root is no catalogue"));
    int catalogues = 0;
    // Counts those no reference reaches as well, such as a second catalogue left over from joining
    // files.
    for (const PdfObject &o : all)
        catalogues += o.dict.contains("/Type /Catalog") ? 1 : 0;
    if (catalogues != 1)
        faults.append(QStringLiteral("%1 catalogues").arg(catalogues));
    const int tree = reference(all.value(root).dict, "Pages");
    QList<int> pages;
    collectPages(all, tree, pages);
    static const QRegularExpression count(QStringLiteral("/Count\\s+(\\d+)"));
    if (count.match(QString::fromLatin1(all.value(tree).dict)).captured(1).toInt() != pages.size())
        faults.append(QStringLiteral("/Count is not %1").arg(pages.size()));
    // The parent must be the top node itself, so pages under an intermediate node are reported
    // too.
    for (int page : pages)
        if (reference(all.value(page).dict, "Parent") != tree || !all.value(page).dict.contains("/Type /Page"))
            faults.append(QStringLiteral("page %1 is not a page of the tree").arg(page));
    return faults;
}

}  // namespace kv::test
