#include "admin/import_file.h"
#include "admin/import_text.h"

#include <QIODevice>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>
#include <utility>

namespace kv::admin {

namespace {

using text::beyondAscii;
using text::byteOrderMark;
using text::singleByte;
using text::utf16;

// Reads `bytes` in a single-byte page; a byte the page leaves undefined, or reads as a C1 control
// character, stands in no text written in that page and is read as the replacement character.
// False where there was such a byte.
bool decodePage(QByteArrayView bytes, ImportEncoding page, QString &text)
{
    const text::PageTable &table = text::tableOf(page);
    text.resize(bytes.size());
    QChar *out = text.data();
    bool readable = true;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            *out++ = QChar(b);
            continue;
        }
        const char16_t c = table[b - 0x80];
        readable &= c >= 0xA0;
        *out++ = c < 0xA0 ? QChar(QChar::ReplacementCharacter) : QChar(c);
    }
    return readable;
}

// Reads the UTF-8 characters of `bytes` as UTF-8 and the bytes of none in a single-byte page: a
// line of UTF-8 that lost or gained a byte.
void decodeMixed(QByteArrayView bytes, ImportEncoding page, QString &text)
{
    text.clear();
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = begin + bytes.size();
    const auto *from = begin;
    QString one;
    for (const unsigned char *at = begin; at < end;) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        if (const int length = text::sequenceLength(at, end); length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(reinterpret_cast<const char *>(from), at - from);
        decodePage(QByteArrayView(at, 1), page, one);
        text += one;
        from = ++at;
    }
    text += QString::fromUtf8(reinterpret_cast<const char *>(from), end - from);
}

// Decodes the lines of one encoding.
class LineDecoder {
public:
    LineDecoder(ImportEncoding encoding, ImportEncoding page, bool otherPage)
        : m_encoding(encoding), m_page(page), m_otherPage(otherPage)
    {
        if (encoding == ImportEncoding::Utf16Le)
            m_decoder = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        else if (encoding == ImportEncoding::Utf16Be)
            m_decoder = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    }

    // Reads `bytes` into `text`, and tells the record what the reading met (where one is given).
    void decode(QByteArrayView bytes, QString &text, ImportRecord *record = nullptr)
    {
        ImportRecord ignored;
        ImportRecord &told = record ? *record : ignored;
        if (m_encoding == ImportEncoding::Utf8) {
            if (bytes.isValidUtf8()) {
                // 8-bit letters that form UTF-8 only by chance are read in the page
                if (beyondAscii(bytes)) {
                    const text::Utf8Line utf8 = text::utf8LineOf(bytes, false);
                    if (utf8.genuine == 0 && utf8.chance > 0) {
                        decodePage(bytes, m_page, text);
                        told.notUtf8 = true;
                        return;
                    }
                }
                text = QString::fromUtf8(bytes);
                return;
            }
            told.notUtf8 = true;
            if (text::utf8LineOf(bytes, true).genuine == 0)
                decodePage(bytes, m_page, text);
            else
                decodeMixed(bytes, m_page, text);
            return;
        }
        if (singleByte(m_encoding)) {
            if (!decodePage(bytes, m_encoding, text))
                told.noCharacter = true;
            if (record && beyondAscii(bytes)) {
                if (bytes.isValidUtf8() && text::utf8LineOf(bytes, false).genuine > 0) {
                    told.looksUtf8 = true;
                } else if (m_otherPage) {
                    const int page = text::textPageOf(bytes);
                    told.otherPage |= page >= 0 && page != (m_encoding == ImportEncoding::Windows1250 ? 0 : 1);
                }
            }
            return;
        }
        m_decoder.resetState();
        text = m_decoder.decode(bytes);
        // UTF-16 of whole units, its surrogates paired.
        if (bytes.size() % 2 != 0 || !QStringView(text).isValidUtf16() || text.contains(QChar::ReplacementCharacter))
            told.unreadable = true;
    }

private:
    ImportEncoding m_encoding;
    ImportEncoding m_page;
    bool m_otherPage;  // a line may read as text only in the other page
    QStringDecoder m_decoder;
};

// Follows the quotes of a record line by line, as splitImportFields reads them, to tell whether a
// quoted field runs on past the line's end.
class QuoteScan {
public:
    explicit QuoteScan(QString separator) : m_separator(std::move(separator)) {}

    // The first line of a record; true when a quoted field is still open at its end.
    bool first(QStringView line)
    {
        m_open = false;
        m_spanned = false;
        return scan(line, true);
    }
    // The next line of a record while a field is open; true when it stays open. `malformed` is
    // set when the field closes with anything but a separator or the line end after its quote.
    bool next(QStringView line, bool &malformed)
    {
        m_spanned = true;
        return scan(line, false, &malformed);
    }

private:
    bool scan(QStringView line, bool fieldStart, bool *malformed = nullptr)
    {
        qsizetype at = 0;
        while (at < line.size()) {
            if (m_open) {
                const qsizetype quote = line.indexOf(u'"', at);
                if (quote < 0)
                    return true;
                if (quote + 1 < line.size() && line.at(quote + 1) == u'"') {
                    at = quote + 2;
                    continue;
                }
                m_open = false;
                at = quote + 1;
                if (m_spanned && at < line.size() && !line.sliced(at).startsWith(m_separator)) {
                    if (malformed)
                        *malformed = true;
                    return false;
                }
                m_spanned = false;
            } else if (fieldStart && line.at(at) == u'"') {
                m_open = true;
                ++at;
                fieldStart = false;
                continue;
            }
            const qsizetype next = line.indexOf(m_separator, at);
            if (next < 0)
                return false;
            at = next + m_separator.size();
            fieldStart = true;
        }
        return m_open;
    }

    QString m_separator;
    bool m_open = false;
    bool m_spanned = false;  // the open field began on an earlier line
};

}  // namespace

QList<ImportField> splitImportFields(const QString &line, const QString &separator)
{
    QList<ImportField> fields;
    const bool quotes = line.contains(u'"') && !separator.contains(u'"');
    qsizetype at = 0;
    while (true) {
        if (quotes && at < line.size() && line.at(at) == u'"') {
            QString text;
            qsizetype i = at + 1;
            bool closed = false;
            while (i < line.size()) {
                const qsizetype quote = line.indexOf(u'"', i);
                if (quote < 0)
                    break;
                text += QStringView(line).sliced(i, quote - i);
                if (quote + 1 < line.size() && line.at(quote + 1) == u'"') {
                    text += u'"';
                    i = quote + 2;
                } else {
                    closed = true;
                    i = quote + 1;
                    break;
                }
            }
            if (closed) {
                const qsizetype next = line.indexOf(separator, i);
                text += line.mid(i, next < 0 ? -1 : next - i);
                fields.append({text, true});
                if (next < 0)
                    return fields;
                at = next + separator.size();
                continue;
            }
        }
        const qsizetype next = line.indexOf(separator, at);
        fields.append({line.mid(at, next < 0 ? -1 : next - at), false});
        if (next < 0)
            return fields;
        at = next + separator.size();
    }
}

struct ImportRecordReader::State {
    State(QIODevice &file, ImportEncoding encoding, const QString &separator, const ImportEncodingFound *found)
        : lines(file, encoding),
          decoder(encoding, found ? found->page : ImportEncoding::Windows1250,
                  !found || found->encoding != encoding || found->linesOfOtherPage),
          encoding(encoding), scan(separator),
          quotes(!separator.isEmpty() && !separator.contains(u'"')), checkOrder(!found || found->encoding == encoding),
          wholeUnits(utf16(encoding) && (file.size() - file.pos()) % 2 == 0)
    {}

    void read(QByteArrayView bytes, ImportRecord &record, QString &out)
    {
        decoder.decode(bytes, out, &record);
        if (utf16(encoding)) {
            // In a file of whole units, a line out of step with the file is read in the other order
            // (or a byte lost and another added before it).
            const bool readable = !record.unreadable && !lines.outOfStep();
            record.unreadable = false;
            if (wholeUnits && (lines.outOfStep() || (lines.lineStart() - start0) % 2 != 0))
                record.otherOrder = true;
            else if (!readable)
                record.unreadable = true;
            else if (checkOrder && text::readsInOtherByteOrder(bytes, encoding, out))
                record.otherOrder = true;
        }
        qsizetype zeros = 0;
        bool control = false;
        for (QChar &ch : out) {
            const char16_t c = ch.unicode();
            if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F)) {
                if (c == text::kEndMark) {
                    // a character an old conversion could not write
                    ch = QChar(QChar::ReplacementCharacter);
                    record.substitute = true;
                    continue;
                }
                control = true;
                zeros += c == 0 ? 1 : 0;
            }
        }
        if (control)
            record.control = true;
        if (zeros > 0 && zeros * 4 >= out.size())
            record.zeroBytes = true;
    }

    // Joins the lines the open quoted field runs over; when no line closes it, the record is its
    // first line alone and the reading goes on after it.
    void joinLines(ImportRecord &record)
    {
        const ImportLineReader::Position after = lines.position();
        lines.keep(after);
        // The lines a look before found open from its start to `stop` are open here too: the look
        // goes on from `stop`, or ends there when it ended every look that reached it.
        if (openFrom >= 0 && openFrom <= after.offset && after.offset <= stop.offset) {
            if (stopEndsAll) {
                lines.release();
                record.unclosed = true;
                return;
            }
            if (!lines.restore(stop))
                throw std::runtime_error("import file cannot be read again");
        } else {
            openFrom = after.offset;
        }
        std::optional<ImportLineReader::Position> closing;
        while (true) {
            const ImportLineReader::Position at = lines.position();
            QByteArrayView bytes;
            bool tooLong = false;
            if (!lines.next(bytes, tooLong) || tooLong) {
                stop = at;
                stopEndsAll = !lines.full();  // the file's end or a line too long
                break;
            }
            if (lines.bytesRead() - start > kMaxImportLine) {
                stop = at;
                stopEndsAll = false;
                break;
            }
            decoder.decode(bytes, line);
            bool malformed = false;
            if (!scan.next(line, malformed)) {
                if (malformed) {
                    stop = at;
                    stopEndsAll = true;
                } else {
                    closing = lines.position();
                }
                break;
            }
        }
        if (!lines.restore(after))
            throw std::runtime_error("import file cannot be read again");
        if (!closing) {
            lines.release();
            record.unclosed = true;
            return;
        }
        openFrom = -1;
        while (lines.lineNumber() < closing->line) {
            QByteArrayView bytes;
            bool tooLong = false;
            lines.next(bytes, tooLong);
            read(bytes, record, line);
            record.text += u'\n';
            record.text += line;
        }
        lines.release();
    }

    ImportLineReader lines;
    LineDecoder decoder;
    ImportEncoding encoding;
    QuoteScan scan;
    bool quotes;
    bool checkOrder;
    bool wholeUnits;  // read in UTF-16, the file is of whole units
    qint64 start0 = 0;  // the file's offset of its first line
    bool strayMark = false;
    bool strayByte = false;
    qint64 start = 0;  // the bytes read before the record in hand
    QString line;
    // What the last look for a closing quote that found none learned: from `openFrom` to `stop`
    // every line leaves a quoted field open (a quote in it opens another field or none).
    qint64 openFrom = -1;
    ImportLineReader::Position stop;
    bool stopEndsAll = false;
};

namespace {

// A zero byte before the UTF-16 mark is passed over: the device is put after it.
QIODevice &afterStrayZero(QIODevice &file, ImportEncoding encoding, bool &stray)
{
    stray = text::strayZeroBefore(file, encoding) > 0;
    file.seek(stray ? 1 : 0);
    return file;
}

}  // namespace

ImportRecordReader::ImportRecordReader(QIODevice &file, ImportEncoding encoding, const QString &separator,
                                       const ImportEncodingFound *found)
{
    bool stray = false;
    afterStrayZero(file, encoding, stray);
    m_state = std::make_unique<State>(file, encoding, separator, found);
    m_state->strayByte = stray;
    m_state->start0 = stray ? 1 : 0;
}

ImportRecordReader::~ImportRecordReader() = default;

bool ImportRecordReader::next(ImportRecord &record)
{
    State &s = *m_state;
    record = ImportRecord{};
    QByteArrayView bytes;
    s.start = s.lines.bytesRead();
    if (!s.lines.next(bytes, record.tooLong))
        return false;
    record.line = s.lines.lineNumber();
    if (record.tooLong)
        return true;
    if (record.line == 1) {
        if (!byteOrderMark(s.encoding).isEmpty() && bytes.startsWith(byteOrderMark(s.encoding))) {
            bytes = bytes.sliced(byteOrderMark(s.encoding).size());
        } else if (!utf16(s.encoding) && (bytes.startsWith(text::kUtf16LeBom) || bytes.startsWith(text::kUtf16BeBom))) {
            bytes = bytes.sliced(2);
            s.strayMark = true;
        }
    }
    s.read(bytes, record, record.text);
    if (s.quotes && record.text.contains(u'"') && s.scan.first(record.text))
        s.joinLines(record);
    return true;
}

int ImportRecordReader::lineNumber() const { return m_state->lines.lineNumber(); }

qint64 ImportRecordReader::bytesRead() const { return m_state->lines.bytesRead(); }

bool ImportRecordReader::strayMark() const { return m_state->strayMark; }

bool ImportRecordReader::strayByte() const { return m_state->strayByte; }

int ImportRecordReader::markLine() const { return m_state->lines.markLine(); }

int ImportRecordReader::linesAfterMark() { return m_state->lines.linesAfterMark(); }

}  // namespace kv::admin
