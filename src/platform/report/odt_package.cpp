/*
 * Writes a zip archive front to back into a device, never seeking back to fill anything in. Each
 * file's local header goes out before its bytes, and an Entry kept in State holds the checksum,
 * sizes and offset until finish() writes the directory from them. store() has its data whole, so
 * its header carries the sizes, while begin(), write() and end() stream one deflated file whose
 * sizes follow it. Those two work on the last entry and the single zlib stream, so one streamed
 * file must be ended before another file is started.
 */
#include "platform/report/odt_package.h"

#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"

#include <QIODevice>
#include <QList>

#include <zlib.h>

#include <limits>

namespace kv::report {

namespace {

// put32() writes the low byte first, so this mark stands in the file as 50 4B 03 04, starting with
// the letters PK.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kDataDescriptor = 0x08074b50;
constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kSizesAfterData = 0x0008;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kVersion = 20;
// 1 January 1980, the earliest date the format holds: the package's files carry no date of their own.
constexpr quint16 kDosDate = (1 << 5) | 1;
constexpr int kOutputChunk = 64 * 1024;

// One file of the package as the directory lists it.
struct Entry {
    QByteArray name;
    quint16 flags = kUtf8Names;
    quint16 method = kStored;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
    // Where the local header starts, counted from the first byte this package wrote, not from the
    // start of the device.
    quint64 offset = 0;
};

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

QString tooLarge() { return QStringLiteral("Dokument ODT jest zbyt duży: plik przekroczyłby 4 GB"); }

// Sizes are counted in 64 bits and checked only when written: a size of exactly 4 GB would
// otherwise go into its field as 0.
quint32 narrow(quint64 value)
{
    if (value > std::numeric_limits<quint32>::max())
        throw ReportError(tooLarge());
    return quint32(value);
}

// The fields both headers of an entry hold, from the version needed to the name's length.
void putShared(QByteArray &out, const Entry &e, bool sizes)
{
    put16(out, kVersion);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);  // time
    put16(out, kDosDate);
    put32(out, sizes ? e.crc : 0);
    put32(out, sizes ? narrow(e.compressed) : 0);
    put32(out, sizes ? narrow(e.size) : 0);
    put16(out, quint32(e.name.size()));
}

}  // namespace

struct ZipPackage::State {
    explicit State(QIODevice &device) : out(device) {}
    ~State()
    {
        // Set only between begin() and end(), so zlib's memory is freed here when an exception cut
        // a file short.
        if (deflating)
            deflateEnd(&z);
    }

    void put(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        writeWhole(out, bytes, QStringLiteral("Nie można zapisać dokumentu ODT"));
        // Offsets come from this count and not from the device, so every byte of the package has
        // to go through put().
        written += quint64(bytes.size());
    }
    void localHeader(const Entry &e, bool sizes)
    {
        QByteArray header;
        put32(header, kLocalHeader);
        putShared(header, e, sizes);
        put16(header, 0);  // extra field
        header += e.name;
        put(header);
    }
    // Deflates what the stream holds, with `flush`, writing the output as it comes.
    void pump(int flush)
    {
        // A full buffer may mean that more output is waiting, so the loop goes on until deflate()
        // leaves room or, when finishing, reports the stream's end. Z_BUF_ERROR is no failure
        // here: it comes when the last round filled the buffer exactly and nothing was left to do.
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            const int result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                throw ReportError(QStringLiteral("Nie można utworzyć dokumentu ODT"));
            const qsizetype produced = buffer.size() - qsizetype(z.avail_out);
            put(QByteArrayView(buffer.constData(), produced));
            entries.last().compressed += quint64(produced);
            if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_out != 0)
                return;
        }
    }

    QIODevice &out;
    quint64 written = 0;
    QList<Entry> entries;
    z_stream z{};
    bool deflating = false;
    QByteArray buffer = QByteArray(kOutputChunk, '\0');
};

ZipPackage::ZipPackage(QIODevice &out) : m_state(std::make_unique<State>(out)) {}

ZipPackage::~ZipPackage() = default;

void ZipPackage::store(const QByteArray &name, const QByteArray &data)
{
    State &s = *m_state;
    Entry e;
    e.name = name;
    e.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    e.compressed = e.size = quint64(data.size());
    // Taken before the header is written, because the directory points at the header and not at
    // the data.
    e.offset = s.written;
    s.localHeader(e, true);
    s.put(data);
    s.entries.append(e);
}

void ZipPackage::begin(const QByteArray &name)
{
    State &s = *m_state;
    Entry e;
    e.name = name;
    e.flags |= kSizesAfterData;
    e.method = kDeflated;
    e.crc = quint32(crc32(0, nullptr, 0));
    e.offset = s.written;
    s.localHeader(e, false);
    // Appended before any data comes, as pump() adds the compressed bytes to the last entry.
    s.entries.append(e);
    s.z = z_stream{};
    // Negative window bits give a raw deflate stream, without the zlib header and trailer that a
    // zip entry must not have.
    if (deflateInit2(&s.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ReportError(QStringLiteral("Nie można utworzyć dokumentu ODT"));
    s.deflating = true;
}

void ZipPackage::write(QByteArrayView piece)
{
    State &s = *m_state;
    Entry &e = s.entries.last();
    e.crc = quint32(crc32(e.crc, reinterpret_cast<const Bytef *>(piece.data()), uInt(piece.size())));
    e.size += quint64(piece.size());
    // The cast only suits zlib's field type; deflate() reads the input and does not change it.
    // pump() uses the piece up before it returns, so the caller may drop it afterwards.
    s.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
    s.z.avail_in = uInt(piece.size());
    s.pump(Z_NO_FLUSH);
}

void ZipPackage::end()
{
    State &s = *m_state;
    s.z.next_in = nullptr;
    s.z.avail_in = 0;
    s.pump(Z_FINISH);
    deflateEnd(&s.z);
    // Cleared right after deflateEnd(), or the destructor would free the stream a second time.
    s.deflating = false;
    const Entry &e = s.entries.last();
    QByteArray descriptor;
    put32(descriptor, kDataDescriptor);
    put32(descriptor, e.crc);
    put32(descriptor, narrow(e.compressed));
    put32(descriptor, narrow(e.size));
    s.put(descriptor);
}

// Nothing else writes the directory, so a package destroyed without this call has none.
void ZipPackage::finish()
{
    State &s = *m_state;
    // The end record counts files in 16 bits and the highest value is reserved, so 65534 files are
    // the most that pass.
    if (s.entries.size() >= 0xFFFF)
        throw ReportError(tooLarge());
    const quint32 directoryAt = narrow(s.written);
    QByteArray directory;
    for (const Entry &e : std::as_const(s.entries)) {
        put32(directory, kCentralHeader);
        put16(directory, kVersion);  // made by
        putShared(directory, e, true);
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, narrow(e.offset));
        directory += e.name;
    }
    // Taken before the end record joins the same buffer, since the size must cover the directory
    // alone.
    const quint32 directorySize = quint32(directory.size());
    put32(directory, kEndRecord);
    put16(directory, 0);
    put16(directory, 0);
    // Files on this disk, then files in all: the same number, as the package is never split.
    put16(directory, quint32(s.entries.size()));
    put16(directory, quint32(s.entries.size()));
    put32(directory, directorySize);
    put32(directory, directoryAt);
    put16(directory, 0);
    s.put(directory);
}

}  // namespace kv::report
