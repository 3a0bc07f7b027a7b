#include "platform/report/odt_package.h"

#include <QHash>
#include <QList>

#include <zlib.h>

#include <limits>
#include <optional>

namespace kv::report {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kSizesAfterData = 0x0008;

// One file of the package as it is stored.
struct Entry {
    QByteArray name;
    quint16 versionMadeBy = 20;
    quint16 versionNeeded = 20;
    quint16 flags = 0;
    quint16 method = kStored;
    quint16 time = 0;
    quint16 date = 0;
    quint32 crc = 0;
    quint32 size = 0;
    quint16 internalAttributes = 0;
    quint32 externalAttributes = 0;
    QByteArray data;  // as stored: compressed by `method`
};

class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool has(qsizetype at, qsizetype length) const { return at >= 0 && length >= 0 && at + length <= m_bytes.size(); }
    quint32 number(qsizetype at, int length) const
    {
        quint32 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = (value << 8) | quint8(m_bytes.at(at + i));
        return value;
    }
    quint16 u16(qsizetype at) const { return quint16(number(at, 2)); }
    quint32 u32(qsizetype at) const { return number(at, 4); }

private:
    const QByteArray &m_bytes;
};

std::optional<QList<Entry>> readPackage(const QByteArray &zip)
{
    const Reader r(zip);
    qsizetype end = zip.size() - 22;
    const qsizetype earliest = std::max<qsizetype>(0, end - 0xFFFF);
    while (end >= earliest && !(r.has(end, 22) && r.u32(end) == kEndRecord))
        --end;
    if (end < earliest)
        return std::nullopt;
    const int count = r.u16(end + 10);
    const qsizetype centralSize = r.u32(end + 12);
    qsizetype at = r.u32(end + 16);
    // An archive of the larger format keeps its true figures elsewhere: not read here.
    if (count == 0xFFFF || centralSize == 0xFFFFFFFF || at == 0xFFFFFFFF)
        return std::nullopt;
    const qsizetype centralEnd = at + centralSize;
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        if (!r.has(at, 46) || r.u32(at) != kCentralHeader)
            return std::nullopt;
        Entry e;
        e.versionMadeBy = r.u16(at + 4);
        e.versionNeeded = r.u16(at + 6);
        e.flags = r.u16(at + 8);
        e.method = r.u16(at + 10);
        e.time = r.u16(at + 12);
        e.date = r.u16(at + 14);
        e.crc = r.u32(at + 16);
        const quint32 compressed = r.u32(at + 20);
        e.size = r.u32(at + 24);
        const int nameLength = r.u16(at + 28);
        const int extra = r.u16(at + 30);
        const int comment = r.u16(at + 32);
        e.internalAttributes = r.u16(at + 36);
        e.externalAttributes = r.u32(at + 38);
        const qsizetype local = r.u32(at + 42);
        if (!r.has(at + 46, nameLength) || (e.flags & kEncrypted) || (e.method != kStored && e.method != kDeflated))
            return std::nullopt;
        e.name = zip.mid(at + 46, nameLength);
        if (!r.has(local, 30) || r.u32(local) != kLocalHeader)
            return std::nullopt;
        const qsizetype data = local + 30 + r.u16(local + 26) + r.u16(local + 28);
        if (!r.has(data, compressed))
            return std::nullopt;
        e.data = zip.mid(data, compressed);
        entries.append(e);
        at += 46 + nameLength + extra + comment;
    }
    if (at != centralEnd)
        return std::nullopt;
    return entries;
}

std::optional<QByteArray> contentOf(const Entry &e)
{
    if (e.method == kStored)
        return e.data;
    QByteArray out(qsizetype(e.size), '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(e.data.constData()));
    z.avail_in = uInt(e.data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END || z.avail_out != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> deflated(const QByteArray &content)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Gives the entry new content, compressed as it was.
bool replaceContent(Entry &e, const QByteArray &content)
{
    e.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    e.size = quint32(content.size());
    if (e.method == kStored) {
        e.data = content;
        return true;
    }
    const std::optional<QByteArray> packed = deflated(content);
    if (!packed)
        return false;
    e.data = *packed;
    return true;
}

// `xml` with the value of every `attribute="..."` that `names` holds replaced by its new name.
QByteArray renamed(const QByteArray &xml, const QByteArray &attribute, const QHash<QByteArray, QByteArray> &names)
{
    const QByteArray opening = attribute + "=\"";
    QByteArray out;
    out.reserve(xml.size());
    qsizetype from = 0;
    for (qsizetype at = xml.indexOf(opening); at >= 0; at = xml.indexOf(opening, from)) {
        const qsizetype value = at + opening.size();
        const qsizetype close = xml.indexOf('"', value);
        if (close < 0)
            break;
        out += xml.mid(from, value - from);
        const QByteArray name = xml.mid(value, close - value);
        out += names.value(name, name);
        from = close;
    }
    out += xml.mid(from);
    return out;
}

// The manifest without the entries of the files left out.
QByteArray withoutEntries(const QByteArray &manifest, const QHash<QByteArray, QByteArray> &left)
{
    const QByteArray opening = "<manifest:file-entry";
    QByteArray out;
    out.reserve(manifest.size());
    qsizetype from = 0;
    for (qsizetype at = manifest.indexOf(opening); at >= 0; at = manifest.indexOf(opening, from)) {
        const qsizetype close = manifest.indexOf("/>", at);
        if (close < 0)
            break;
        const QByteArray element = manifest.mid(at, close + 2 - at);
        const qsizetype path = element.indexOf("manifest:full-path=\"");
        const qsizetype value = path + qsizetype(sizeof("manifest:full-path=\"") - 1);
        const QByteArray name = path < 0 ? QByteArray() : element.mid(value, element.indexOf('"', value) - value);
        if (left.contains(name)) {
            // The element goes with the blanks that led up to it.
            qsizetype start = at;
            while (start > from && (manifest.at(start - 1) == ' ' || manifest.at(start - 1) == '\n'))
                --start;
            out += manifest.mid(from, start - from);
        } else {
            out += manifest.mid(from, close + 2 - from);
        }
        from = close + 2;
    }
    out += manifest.mid(from);
    return out;
}

void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The fields both headers of an entry hold, from the version needed to the name's length. The
// sizes stand in the headers, none after the data.
void putShared(QByteArray &out, const Entry &e)
{
    put16(out, e.versionNeeded);
    put16(out, e.flags & ~kSizesAfterData);
    put16(out, e.method);
    put16(out, e.time);
    put16(out, e.date);
    put32(out, e.crc);
    put32(out, quint32(e.data.size()));
    put32(out, e.size);
    put16(out, quint32(e.name.size()));
}

std::optional<QByteArray> writePackage(const QList<Entry> &entries)
{
    if (entries.size() >= 0xFFFF)
        return std::nullopt;
    QByteArray out;
    QByteArray central;
    for (const Entry &e : entries) {
        const qsizetype offset = out.size();
        if (offset > std::numeric_limits<quint32>::max())
            return std::nullopt;
        put32(out, kLocalHeader);
        putShared(out, e);
        put16(out, 0);  // extra field
        out += e.name;
        out += e.data;

        put32(central, kCentralHeader);
        put16(central, e.versionMadeBy);
        putShared(central, e);
        put16(central, 0);  // extra field
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, e.internalAttributes);
        put32(central, e.externalAttributes);
        put32(central, quint32(offset));
        central += e.name;
    }
    if (out.size() > std::numeric_limits<quint32>::max())
        return std::nullopt;
    const quint32 centralAt = quint32(out.size());
    out += central;
    put32(out, kEndRecord);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

}  // namespace

std::optional<QByteArray> sharedPictures(const QByteArray &package, const QHash<QByteArray, QByteArray> &standIns)
{
    std::optional<QList<Entry>> entries = readPackage(package);
    if (!entries)
        return std::nullopt;
    QHash<QByteArray, QByteArray> kept;     // a picture file left out -> the earlier one with its bytes
    QHash<quint32, QList<qsizetype>> byCrc;  // the pictures kept, by their checksum
    QList<Entry> remaining;
    for (const Entry &e : std::as_const(*entries)) {
        if (e.name.startsWith("Pictures/")) {
            const Entry *same = nullptr;
            for (qsizetype i : byCrc.value(e.crc)) {
                const Entry &k = remaining.at(i);
                if (k.size == e.size && k.method == e.method && k.data == e.data) {
                    same = &k;
                    break;
                }
            }
            if (same) {
                kept.insert(e.name, same->name);
                continue;
            }
            byCrc[e.crc].append(remaining.size());
        }
        remaining.append(e);
    }
    for (Entry &e : remaining) {
        if (!e.name.startsWith("Pictures/") || standIns.isEmpty())
            continue;
        const std::optional<QByteArray> bytes = contentOf(e);
        if (!bytes)
            return std::nullopt;
        const auto picture = standIns.constFind(*bytes);
        if (picture == standIns.constEnd())
            continue;
        // Stored as it is: the picture's own format is packed already.
        e.method = kStored;
        if (!replaceContent(e, *picture))
            return std::nullopt;
    }
    for (Entry &e : remaining) {
        if (kept.isEmpty() || (e.name != "content.xml" && e.name != "META-INF/manifest.xml"))
            continue;
        const std::optional<QByteArray> xml = contentOf(e);
        if (!xml)
            return std::nullopt;
        const QByteArray changed =
            e.name == "content.xml" ? renamed(*xml, "xlink:href", kept) : withoutEntries(*xml, kept);
        if (!replaceContent(e, changed))
            return std::nullopt;
    }
    return writePackage(remaining);
}

}  // namespace kv::report
