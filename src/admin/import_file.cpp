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

// Decodes the lines of one encoding; a line with a byte the encoding does not read is refused.
class LineDecoder {
public:
    explicit LineDecoder(ImportEncoding encoding) : m_encoding(encoding)
    {
        if (encoding == ImportEncoding::Utf16Le)
            m_decoder = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        else if (encoding == ImportEncoding::Utf16Be)
            m_decoder = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    }

    // Fills `text` also when it gives false, with the bytes it cannot read replaced.
    bool decode(QByteArrayView bytes, QString &text)
    {
        if (m_encoding == ImportEncoding::Utf8) {
            text = QString::fromUtf8(bytes);
            return bytes.isValidUtf8();
        }
        if (singleByte(m_encoding)) {
            // A byte the page leaves undefined, or reads as a C1 control character, stands in no
            // text written in that page.
            const text::PageTable &table = text::tableOf(m_encoding);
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
                *out++ = c == 0 ? QChar(QChar::ReplacementCharacter) : QChar(c);
            }
            return readable;
        }
        m_decoder.resetState();
        text = m_decoder.decode(bytes);
        // UTF-16 of whole units, its surrogates paired.
        return bytes.size() % 2 == 0 && QStringView(text).isValidUtf16() && !text.contains(QChar::ReplacementCharacter);
    }

private:
    ImportEncoding m_encoding;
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
    State(QIODevice &file, ImportEncoding encoding, const QString &separator)
        : lines(file, encoding), decoder(encoding), encoding(encoding), scan(separator),
          quotes(!separator.isEmpty() && !separator.contains(u'"')), wholeUnits(utf16(encoding) && file.size() % 2 == 0)
    {}

    void read(QByteArrayView bytes, ImportRecord &record, QString &out)
    {
        const bool readable = decoder.decode(bytes, out) && !lines.outOfStep();
        // In a file of whole units, a line out of step with the file is read in the other order (or
        // a byte lost and another added before it).
        if (wholeUnits && (lines.outOfStep() || lines.lineStart() % 2 != 0))
            record.otherOrder = true;
        else if (!readable)
            record.unreadable = true;
        if (encoding == ImportEncoding::Utf8) {
            if (readable && beyondAscii(bytes) && text::aPageReadsBetter(bytes))
                record.garbled = true;
            else if (!readable && text::brokenUtf8(bytes))
                record.damaged = true;
        } else if (singleByte(encoding)) {
            if (beyondAscii(bytes)) {
                const text::Utf8Reading utf8 = text::utf8ReadingOf(bytes, encoding);
                if (utf8 == text::Utf8Reading::Instead) {
                    record.garbled = true;
                } else if (utf8 == text::Utf8Reading::Damaged) {
                    record.damaged = true;
                } else {
                    const int page = text::textPageOf(bytes);
                    record.otherPage |= page >= 0 && page != (encoding == ImportEncoding::Windows1250 ? 0 : 1);
                }
            }
        } else if (readable && text::readsInOtherByteOrder(bytes, encoding, out)) {
            record.otherOrder = true;
        }
        qsizetype zeros = 0;
        bool control = false;
        for (const QChar ch : std::as_const(out)) {
            const char16_t c = ch.unicode();
            if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F)) {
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
    bool wholeUnits;  // read in UTF-16, the file is of whole units
    bool strayMark = false;
    qint64 start = 0;  // the bytes read before the record in hand
    QString line;
    // What the last look for a closing quote that found none learned: from `openFrom` to `stop`
    // every line leaves a quoted field open (a quote in it opens another field or none).
    qint64 openFrom = -1;
    ImportLineReader::Position stop;
    bool stopEndsAll = false;
};

ImportRecordReader::ImportRecordReader(QIODevice &file, ImportEncoding encoding, const QString &separator)
    : m_state(std::make_unique<State>(file, encoding, separator))
{}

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

}  // namespace kv::admin
