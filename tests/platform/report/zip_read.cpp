/*
 * Reads the whole zip into memory, finds the end record from the back, walks the central directory
 * to the wanted name and returns that entry's bytes, inflated unless its method is 0. A failed
 * open, an absent end record, an unknown name and a failed inflate all give an empty array, just
 * as an empty entry does.
 */
#include "zip_read.h"

#include <QFile>

#include <zlib.h>

namespace kv::test {

namespace {

quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    // Takes the highest byte first, so the bytes 50 4B 05 06 give 0x06054b50.
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QByteArray inflateRaw(const QByteArray &data, quint32 size)
{
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    // Negative window bits make zlib expect raw deflate data without its own header and checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

}  // namespace

QByteArray zipEntry(const QString &zipPath, const QString &entryName)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = file.readAll();
    qsizetype end = zip.size() - 22;
    while (end >= 0 && le(zip, end, 4) != 0x06054b50)
        --end;
    if (end < 0)
        return {};
    const int entries = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int i = 0; i < entries; ++i) {
        const quint32 method = le(zip, at + 10, 2);
        const quint32 compressed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extra = le(zip, at + 30, 2);
        const quint32 comment = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        if (name == entryName) {
            // The local header's name and extra lengths can differ from the central directory's.
            const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
            const QByteArray raw = zip.mid(data, compressed);
            return method == 0 ? raw : inflateRaw(raw, size);
        }
        at += 46 + nameLength + extra + comment;
    }
    return {};
}

}  // namespace kv::test
