#include "admin/import_file.h"
#include "admin/import_text.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace kv::admin {

namespace {

// What the line reader reads ahead beyond the longest line.
constexpr qsizetype kReadChunk = 64 * 1024;

// The kinds of line end.
enum EndKind : int { kNoKind = 0, kCrLf, kCrAlone, kLfAlone };

using text::kEndMark;
using text::utf16;

}  // namespace

ImportLineReader::ImportLineReader(QIODevice &device, ImportEncoding encoding)
    : m_device(device), m_unit(utf16(encoding) ? 2 : 1), m_bigEndian(encoding == ImportEncoding::Utf16Be),
      m_offset(device.pos())
{
    // The longest line, its line end and a read ahead.
    m_buffer.resize(kMaxImportLine + 2 * m_unit + kReadChunk);
}

qsizetype ImportLineReader::findEnd(qsizetype from) const
{
    const char *data = m_buffer.constData();
    if (m_unit == 1) {
        // One compare for the common bytes: CR, LF and the mark are all below 0x20. The mark ends
        // the file at a line's start or where only line ends follow it; amid a line's text it stands
        // for a character that was lost.
        for (qsizetype i = from; i < m_end; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c < 0x20 && (c == '\n' || c == '\r' || (c == kEndMark && (i == m_begin || lastText(i)))))
                return i;
        }
        return -1;
    }
    // A unit of CR or LF, looked for at every byte: one out of step with the line's start tells a
    // byte missing or added within the line. An end-of-file mark only at the line's start.
    const int low = m_bigEndian ? 1 : 0;
    for (qsizetype i = from; i + 1 < m_end; ++i) {
        if (data[i + 1 - low] != 0)
            continue;
        const char c = data[i + low];
        if (c == '\n' || c == '\r' || (c == kEndMark && (i == m_begin || ((i - m_begin) % 2 == 0 && lastText(i)))))
            return i;
    }
    return -1;
}

bool ImportLineReader::lastText(qsizetype at) const
{
    const char *data = m_buffer.constData();
    for (qsizetype i = at + 1; i < m_end; ++i) {
        if (data[i] != '\r' && data[i] != '\n' && data[i] != 0 && data[i] != kEndMark)
            return false;
    }
    return m_device.atEnd();
}

int ImportLineReader::endKind(qsizetype end) const
{
    const int low = m_bigEndian ? 1 : 0;
    if (m_buffer.at(end + low) == '\n')
        return kLfAlone;
    const qsizetype next = end + m_unit;
    if (next + m_unit > m_end)
        return kNoKind;  // what follows the CR is not in hand
    return m_buffer.at(next + low) == '\n' && (m_unit == 1 || m_buffer.at(next + 1 - low) == 0) ? kCrLf : kCrAlone;
}

qsizetype ImportLineReader::findLineEnd(qsizetype from) const
{
    while (true) {
        const qsizetype end = findEnd(from);
        if (end < 0 || m_unit == 1)
            return end;
        const int low = m_bigEndian ? 1 : 0;
        const int kind = m_buffer.at(end + low) == kEndMark ? kNoKind : endKind(end);
        if (kind == kNoKind || kind == kCrLf)
            return end;
        // A CR or LF alone amid line ends of another kind (CR LF) is a stray byte within the line
        // where it stands out of step with the line, or the text after it is out of step with the
        // next line end: the line runs on to its own end.
        if (m_endKind == kind)
            return end;
        const qsizetype after = end + m_unit;
        const qsizetype next = after < m_end ? findEnd(after) : -1;
        const int fileKind = m_endKind != kNoKind                          ? m_endKind
                             : next >= 0 && m_buffer.at(next + low) != kEndMark ? endKind(next)
                                                                                : kNoKind;
        if (fileKind == kNoKind || fileKind == kind)
            return end;
        if ((end - m_begin) % 2 == 0 && (next < 0 || (next - after) % 2 == 0))
            return end;
        from = end + 1;
    }
}

bool ImportLineReader::fill()
{
    qsizetype from = m_begin;
    if (m_kept >= 0)
        from = std::clamp(qsizetype(m_kept - (m_offset - m_begin)), qsizetype(0), from);
    if (from > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + from, std::size_t(m_end - from));
        m_end -= from;
        m_begin -= from;
    }
    if (m_end == m_buffer.size()) {
        m_full = true;
        return false;
    }
    const qint64 got = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got <= 0)
        return false;
    m_end += got;
    return true;
}

void ImportLineReader::consume(qsizetype bytes)
{
    m_begin += bytes;
    m_offset += bytes;
}

void ImportLineReader::take(QByteArrayView &line, qsizetype end)
{
    const int low = m_bigEndian ? 1 : 0;
    m_outOfStep = (end - m_begin) % m_unit != 0;
    line = QByteArrayView(m_buffer.constData() + m_begin, end - m_begin);
    m_lineStart = m_offset;
    if (m_buffer.at(end + low) == kEndMark) {
        // The file ends here; what follows the mark is none of it.
        m_ended = true;
        m_markLine = m_line + 1;
        consume(end - m_begin);
        return;
    }
    if (!m_outOfStep && m_endKind == kNoKind)
        m_endKind = endKind(end);
    m_afterCr = m_buffer.at(end + low) == '\r';
    consume(end + m_unit - m_begin);
}

bool ImportLineReader::next(QByteArrayView &line, bool &tooLong)
{
    tooLong = false;
    m_outOfStep = false;
    if (m_ended)
        return false;
    const int low = m_bigEndian ? 1 : 0;  // the byte of a unit that holds CR or LF
    if (m_afterCr) {
        if (m_end - m_begin < m_unit && !fill() && m_full)
            return false;
        m_afterCr = false;
        if (m_end - m_begin >= m_unit && m_buffer.at(m_begin + low) == '\n'
            && (m_unit == 1 || m_buffer.at(m_begin + 1 - low) == 0))
            consume(m_unit);
    }
    qsizetype from = m_begin;
    while (true) {
        qsizetype end = findLineEnd(from);
        if (end < 0 && m_end - m_begin <= kMaxImportLine) {
            // Reads on; what was looked through is not looked through again.
            const qsizetype looked = std::max<qsizetype>(0, m_end - m_begin - (m_unit - 1));
            if (fill()) {
                from = m_begin + looked;
                continue;
            }
            if (m_full)
                return false;
            if (m_end == m_begin)
                return false;
            // The last line, with no line end; in UTF-16 read in the other byte order, the half of the
            // last line end left over is none.
            line = QByteArrayView(m_buffer.constData() + m_begin, m_end - m_begin);
            m_lineStart = m_offset;
            m_outOfStep = line.size() % m_unit != 0;
            consume(m_end - m_begin);
            if (line.size() < m_unit && (line.at(0) == 0 || line.at(0) == '\n' || line.at(0) == '\r'))
                return false;
            ++m_line;
            return true;
        }
        if (end >= 0 && end - m_begin <= kMaxImportLine) {
            take(line, end);
            // A DOS end-of-file mark at a line's start: no line.
            if (m_ended && line.isEmpty())
                return false;
            ++m_line;
            return true;
        }
        // A line too long: read to its end and dropped.
        while (end < 0) {
            consume(std::max<qsizetype>(0, m_end - m_begin - (m_unit - 1)));
            if (!fill()) {
                if (m_full)
                    return false;
                consume(m_end - m_begin);
                ++m_line;
                tooLong = true;
                line = {};
                return true;
            }
            end = findLineEnd(m_begin);
        }
        ++m_line;
        tooLong = true;
        take(line, end);
        line = {};
        return true;
    }
}

bool ImportLineReader::restore(const Position &position)
{
    m_full = false;
    const qint64 start = m_offset - m_begin;  // the file's offset of the buffer's first byte
    if (position.offset >= start && position.offset <= start + m_end) {
        m_begin = qsizetype(position.offset - start);
    } else {
        if (m_device.isSequential() || !m_device.seek(position.offset))
            return false;
        m_begin = 0;
        m_end = 0;
    }
    m_offset = position.offset;
    m_line = position.line;
    m_afterCr = position.afterCr;
    m_ended = false;  // a mark after the position is met again
    return true;
}

int ImportLineReader::linesAfterMark()
{
    if (!m_ended)
        return 0;
    int lines = 0;
    bool text = false;
    const auto count = [&lines, &text](const char *bytes, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (c == '\n' || c == '\r') {
                lines += text ? 1 : 0;
                text = false;
            } else if (c != 0 && c != ' ' && c != '\t' && c != kEndMark) {
                text = true;
            }
        }
    };
    const qsizetype after = m_begin + m_unit;
    if (after < m_end)
        count(m_buffer.constData() + after, m_end - after);
    m_begin = m_end;
    QByteArray chunk;
    while (!(chunk = m_device.read(kReadChunk)).isEmpty())
        count(chunk.constData(), chunk.size());
    return lines + (text ? 1 : 0);
}

void ImportLineReader::keep(const Position &position) { m_kept = position.offset; }

void ImportLineReader::release()
{
    m_kept = -1;
    m_full = false;
}

}  // namespace kv::admin
