#include "admin/import_file.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kv::admin {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The byte-order marks.
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// What the line reader reads ahead beyond the longest line.
constexpr qsizetype kReadChunk = 64 * 1024;

bool utf16(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Utf16Le || encoding == ImportEncoding::Utf16Be;
}

bool singleByte(ImportEncoding encoding)
{
    return encoding == ImportEncoding::Windows1250 || encoding == ImportEncoding::Iso88592;
}

QByteArrayView byteOrderMark(ImportEncoding encoding)
{
    switch (encoding) {
    case ImportEncoding::Utf8:
        return kUtf8Bom;
    case ImportEncoding::Utf16Le:
        return kUtf16LeBom;
    case ImportEncoding::Utf16Be:
        return kUtf16BeBom;
    case ImportEncoding::Windows1250:
    case ImportEncoding::Iso88592:
        break;
    }
    return {};
}

bool beyondAscii(QByteArrayView line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// How one reading of a line reads as the text a Polish office writes. Such a text holds Latin
// letters, Polish and other European ones, other alphabets in words of their own, and common
// signs; `plausible` is false for a character no such text holds (a control character, a letter
// of phonetics or of the rarer Latin alphabets, a letter of another alphabet within a Latin word).
// `odd` counts the characters beyond ASCII that are not Polish letters nor letters of a word in
// another alphabet: the fewer, the likelier the reading.
struct TextLook {
    bool plausible = true;
    int odd = 0;
};

// True when reading `a` reads better than reading `b`.
bool readsBetter(const TextLook &a, const TextLook &b) { return a.plausible && (!b.plausible || a.odd < b.odd); }

bool polishLetter(char32_t c)
{
    static constexpr std::u16string_view kLetters = u"ĄąĆćĘęŁłŃńÓóŚśŹźŻż";
    return c < 0x180 && kLetters.find(char16_t(c)) != std::u16string_view::npos;
}

// Takes the characters of one reading in order.
class TextLookScan {
public:
    void add(char32_t c)
    {
        if (c < 0x80) {
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
                latinLetter();
            else
                m_word = Word::None;
        } else if (c < 0xA0) {
            m_look.plausible = false;  // a control character
        } else if (c < 0xC0 || c == 0xD7 || c == 0xF7) {
            sign();
        } else if (c < 0x180 || (c >= 0x218 && c <= 0x21B)) {  // Latin-1, Latin Extended-A, Romanian ș ț
            latinLetter();
            if (!polishLetter(c))
                ++m_look.odd;
        } else if (c >= 0x300 && c < 0x370) {  // a diacritic written after its letter
            ++m_look.odd;
        } else if (c < 0x370) {
            m_look.plausible = false;  // phonetics, the rarer Latin letters, spacing modifiers
        } else if (c < 0x800) {
            // Greek, Cyrillic and the alphabets after them: a letter in a word of its own alphabet.
            if (QChar::isLetter(c)) {
                if (m_word == Word::Latin)
                    m_look.plausible = false;
                m_word = Word::Other;
            } else {
                sign();
            }
        } else {
            sign();  // signs of three bytes and more (–, „, €, №), other scripts, pictures
        }
    }
    TextLook look() const { return m_look; }

private:
    enum class Word { None, Latin, Other };
    void latinLetter()
    {
        if (m_word == Word::Other)
            m_look.plausible = false;
        m_word = Word::Latin;
    }
    void sign()
    {
        ++m_look.odd;
        m_word = Word::None;
    }
    TextLook m_look;
    Word m_word = Word::None;
};

// The reading of a valid UTF-8 line.
TextLook utf8Look(QByteArrayView line)
{
    TextLookScan scan;
    const auto *at = reinterpret_cast<const unsigned char *>(line.data());
    const auto *end = at + line.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80) {
            scan.add(lead);
            continue;
        }
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t c = lead & (0x3F >> more);
        for (int i = 0; i < more && at < end; ++i)
            c = (c << 6) | (*at++ & 0x3F);
        scan.add(c);
    }
    return scan.look();
}

// The characters of the upper half of a single-byte page; a byte the page leaves undefined reads
// as a control character.
using PageTable = std::array<char16_t, 128>;

PageTable pageTable(const char *name)
{
    PageTable table{};
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = char(b);
        const QString text = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString(QChar(b));
        const char16_t c = text.size() == 1 ? text.at(0).unicode() : u'\x80';
        table[std::size_t(b - 0x80)] = c == QChar::ReplacementCharacter ? u'\x80' : c;
    }
    return table;
}

const PageTable &tableOf(ImportEncoding page)
{
    static const PageTable windows1250 = pageTable("windows-1250");
    static const PageTable iso88592 = pageTable("ISO-8859-2");
    return page == ImportEncoding::Iso88592 ? iso88592 : windows1250;
}

TextLook pageLook(QByteArrayView line, ImportEncoding page)
{
    const PageTable &table = tableOf(page);
    TextLookScan scan;
    for (const char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        scan.add(b < 0x80 ? char32_t(b) : char32_t(table[b - 0x80]));
    }
    return scan.look();
}

// What one single-byte page makes of the words of a line (see detectImportEncoding).
struct PageWords {
    bool readable = true;
    int misplaced = 0;  // signs within words, "ą" where no Polish word has it
    int letters = 0;    // Polish letters of the bytes the two pages read otherwise, in words
};

// A letter of a word; not a modifier such as "ˇ", which the pages hold as a sign.
bool wordLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

// A byte that Windows-1250 and ISO-8859-2 read as different characters.
bool pagesDiffer(unsigned char b)
{
    return b >= 0x80 && tableOf(ImportEncoding::Windows1250)[b - 0x80] != tableOf(ImportEncoding::Iso88592)[b - 0x80];
}

bool inText(char32_t c, std::u16string_view chars)
{
    return c < 0x10000 && chars.find(char16_t(c)) != std::u16string_view::npos;
}

// Takes one word: a run of letters, digits and signs beyond ASCII. `bytes` are its bytes.
void addWord(std::u16string_view word, QByteArrayView bytes, PageWords &words)
{
    int letters = 0;
    for (const char16_t c : word) {
        if (c >= u'0' && c <= u'9')
            return;  // a word with digits ("10k±5%") decides nothing
        letters += wordLetter(c) ? 1 : 0;
    }
    if (letters == 0)
        return;
    const std::size_t last = word.size() - 1;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        if (!wordLetter(c)) {
            // Quotation marks around a word and a trade mark after it stand there in any text.
            const bool mark = (i == 0 && inText(c, u"«»„‚‹›“‘")) || (i == last && inText(c, u"«»”’‹›“®©™°"));
            words.misplaced += mark ? 0 : 1;
        } else if ((c == u'ą' || c == u'Ą')
                   && (i == 0 || inText(word[i - 1], u"aeouyąęóáéíúýůěäëöüAEOUYĄĘÓÁÉÍÚÝŮĚÄËÖÜ"))) {
            ++words.misplaced;  // no Polish word has "ą" at its start or after a vowel but "i"
        } else if (letters > 1 && polishLetter(c) && pagesDiffer(static_cast<unsigned char>(bytes[qsizetype(i)]))) {
            ++words.letters;
        }
    }
}

PageWords pageWords(QByteArrayView line, ImportEncoding page)
{
    const PageTable &table = tableOf(page);
    PageWords words;
    std::u16string word;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const auto b = i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
        const char16_t c = b < 0x80 ? char16_t(b) : table[b - 0x80];
        if (c >= 0x80 && c <= 0x9F)
            words.readable = false;
        const bool inWord =
            (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') || (c >= 0x80 && !QChar::isSpace(c));
        if (inWord) {
            if (word.empty())
                start = i;
            word += c;
        } else if (!word.empty()) {
            addWord(word, line.sliced(start, i - start), words);
            word.clear();
        }
    }
    return words;
}

// The single-byte page that reads a line better (see detectImportEncoding), by its signs within
// words alone or also by its Polish letters; nothing when neither does.
std::optional<ImportEncoding> betterSingleBytePage(QByteArrayView line, bool byLetters)
{
    const PageWords windows = pageWords(line, ImportEncoding::Windows1250);
    const PageWords iso = pageWords(line, ImportEncoding::Iso88592);
    if (windows.readable != iso.readable)
        return windows.readable ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592;
    if (windows.misplaced != iso.misplaced)
        return windows.misplaced < iso.misplaced ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592;
    if (byLetters && windows.letters != iso.letters)
        return windows.letters > iso.letters ? ImportEncoding::Windows1250 : ImportEncoding::Iso88592;
    return std::nullopt;
}

// A line valid as UTF-8 with bytes beyond ASCII reads as UTF-8 unless a single-byte page reads it
// better: Polish capitals in either page ("ÓŁ", "ÓŻ", "ĘŚ") are valid UTF-8 by chance, as
// letters of another alphabet amid Latin ones or letters of phonetics ("SPӣDZIELNIA", "CZʌCI").
bool aPageReadsBetter(QByteArrayView line)
{
    const TextLook utf8 = utf8Look(line);
    if (utf8.plausible && utf8.odd == 0)
        return false;
    return readsBetter(pageLook(line, ImportEncoding::Windows1250), utf8)
           || readsBetter(pageLook(line, ImportEncoding::Iso88592), utf8);
}

// A line of a single-byte page that is valid UTF-8 and reads as UTF-8 text at least as well as in
// that page: a UTF-8 line read in the wrong encoding, its letters garbled ("GÄ™Ĺ›lÄ…").
bool readsAsUtf8Instead(QByteArrayView line, ImportEncoding page)
{
    if (!beyondAscii(line) || !line.isValidUtf8())
        return false;
    const TextLook utf8 = utf8Look(line);
    return utf8.plausible && !readsBetter(pageLook(line, page), utf8);
}

// Decodes the lines of one encoding; a line with a byte the encoding does not read is refused.
class LineDecoder {
public:
    explicit LineDecoder(ImportEncoding encoding) : m_encoding(encoding)
    {
        if (encoding == ImportEncoding::Windows1250)
            m_decoder = QStringDecoder("windows-1250", QStringConverter::Flag::Stateless);
        else if (encoding == ImportEncoding::Iso88592)
            m_decoder = QStringDecoder("ISO-8859-2", QStringConverter::Flag::Stateless);
        else if (encoding == ImportEncoding::Utf16Le)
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
        if (!m_decoder.isValid()) {
            text = QString::fromLatin1(bytes);
            return true;
        }
        m_decoder.resetState();
        text = m_decoder.decode(bytes);
        // UTF-16 of whole units, its surrogates paired.
        if (utf16(m_encoding))
            return bytes.size() % 2 == 0 && QStringView(text).isValidUtf16()
                   && !text.contains(QChar::ReplacementCharacter);
        // A byte the page leaves undefined comes out as a replacement or a C1 control character;
        // neither stands in a text written in that page.
        return std::none_of(text.cbegin(), text.cend(), [](QChar ch) {
            return ch == QChar::ReplacementCharacter || (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F);
        });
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

QString importEncodingName(ImportEncoding encoding)
{
    switch (encoding) {
    case ImportEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case ImportEncoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case ImportEncoding::Iso88592:
        return QStringLiteral("ISO-8859-2");
    case ImportEncoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case ImportEncoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    }
    return {};
}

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
        for (qsizetype i = from; i < m_end; ++i) {
            if (data[i] == '\n' || data[i] == '\r')
                return i;
        }
        return -1;
    }
    const int low = m_bigEndian ? 1 : 0;
    for (qsizetype i = from; i + 1 < m_end; i += 2) {
        if (data[i + 1 - low] == 0 && (data[i + low] == '\n' || data[i + low] == '\r'))
            return i;
    }
    return -1;
}

bool ImportLineReader::fill()
{
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, std::size_t(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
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

bool ImportLineReader::next(QByteArrayView &line, bool &tooLong)
{
    tooLong = false;
    const int low = m_bigEndian ? 1 : 0;  // the byte of a unit that holds CR or LF
    if (m_afterCr) {
        m_afterCr = false;
        if (m_end - m_begin < m_unit)
            fill();
        if (m_end - m_begin >= m_unit && m_buffer.at(m_begin + low) == '\n'
            && (m_unit == 1 || m_buffer.at(m_begin + 1 - low) == 0))
            consume(m_unit);
    }
    qsizetype from = m_begin;
    while (true) {
        qsizetype end = findEnd(from);
        if (end < 0 && m_end - m_begin <= kMaxImportLine) {
            // Reads on; what was looked through is not looked through again.
            const qsizetype looked = (m_end - m_begin) / m_unit * m_unit;
            if (fill()) {
                from = m_begin + looked;
                continue;
            }
            if (m_end == m_begin)
                return false;
            // The last line, with no line end.
            line = QByteArrayView(m_buffer.constData() + m_begin, m_end - m_begin);
            consume(m_end - m_begin);
            ++m_line;
            return true;
        }
        ++m_line;
        if (end >= 0 && end - m_begin <= kMaxImportLine) {
            line = QByteArrayView(m_buffer.constData() + m_begin, end - m_begin);
            m_afterCr = m_buffer.at(end + low) == '\r';
            consume(end + m_unit - m_begin);
            return true;
        }
        // A line too long: read to its end and dropped.
        tooLong = true;
        line = {};
        while (end < 0) {
            consume((m_end - m_begin) / m_unit * m_unit);
            if (!fill()) {
                consume(m_end - m_begin);
                return true;
            }
            end = findEnd(m_begin);
        }
        m_afterCr = m_buffer.at(end + low) == '\r';
        consume(end + m_unit - m_begin);
        return true;
    }
}

bool ImportLineReader::restore(const Position &position)
{
    if (m_device.isSequential() || !m_device.seek(position.offset))
        return false;
    m_begin = 0;
    m_end = 0;
    m_offset = position.offset;
    m_line = position.line;
    m_afterCr = position.afterCr;
    return true;
}

ImportEncoding detectImportEncoding(QIODevice &device)
{
    device.reset();
    const QByteArray start = device.peek(3);
    for (const ImportEncoding marked : {ImportEncoding::Utf8, ImportEncoding::Utf16Le, ImportEncoding::Utf16Be}) {
        if (start.startsWith(byteOrderMark(marked)))
            return marked;
    }
    ImportLineReader reader(device);
    QByteArrayView line;
    bool tooLong = false;
    int valid = 0;
    int invalid = 0;
    int windows1250 = 0;
    int iso88592 = 0;
    while (reader.next(line, tooLong)) {
        if (tooLong || !beyondAscii(line))
            continue;
        if (line.isValidUtf8() && !aPageReadsBetter(line)) {
            ++valid;
            continue;
        }
        ++invalid;
        if (const std::optional<ImportEncoding> page = betterSingleBytePage(line, true))
            ++(*page == ImportEncoding::Iso88592 ? iso88592 : windows1250);
    }
    device.reset();
    if (invalid == 0 || valid > invalid)
        return ImportEncoding::Utf8;
    return iso88592 > windows1250 ? ImportEncoding::Iso88592 : ImportEncoding::Windows1250;
}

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
                if (line.at(i) != u'"') {
                    text += line.at(i++);
                } else if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    text += u'"';
                    i += 2;
                } else {
                    closed = true;
                    ++i;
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
          quotes(!separator.isEmpty() && !separator.contains(u'"')), tabSeparates(separator.contains(u'\t'))
    {}

    void read(QByteArrayView bytes, ImportRecord &record, QString &text)
    {
        const bool readable = decoder.decode(bytes, text);
        if (!readable)
            record.unreadable = true;
        if (encoding == ImportEncoding::Utf8) {
            if (readable && beyondAscii(bytes) && aPageReadsBetter(bytes))
                record.garbled = true;
        } else if (singleByte(encoding) && beyondAscii(bytes)) {
            if (readsAsUtf8Instead(bytes, encoding))
                record.garbled = true;
            else if (readable && betterSingleBytePage(bytes, false).value_or(encoding) != encoding)
                record.otherPage = true;
        }
        const bool control = std::any_of(text.cbegin(), text.cend(), [this](QChar ch) {
            const char16_t c = ch.unicode();
            return (c < 0x20 && !(c == u'\t' && tabSeparates)) || (c >= 0x7F && c <= 0x9F);
        });
        if (control)
            record.control = true;
    }

    // Joins the lines the open quoted field runs over; when no line closes it, the record is its
    // first line alone and the reading goes on after it.
    void joinLines(ImportRecord &record)
    {
        const ImportLineReader::Position after = lines.position();
        ImportRecord joined = record;
        QByteArrayView bytes;
        bool tooLong = false;
        bool malformed = false;
        bool open = true;
        while (open && !malformed && lines.next(bytes, tooLong)) {
            if (tooLong || lines.bytesRead() - start > kMaxImportLine)
                break;
            read(bytes, joined, line);
            joined.text += u'\n';
            joined.text += line;
            open = scan.next(line, malformed);
        }
        if (!open && !malformed) {
            record = std::move(joined);
            return;
        }
        if (!lines.restore(after))
            throw std::runtime_error("import file cannot be read again");
        record.unclosed = true;
    }

    ImportLineReader lines;
    LineDecoder decoder;
    ImportEncoding encoding;
    QuoteScan scan;
    bool quotes;
    bool tabSeparates;
    qint64 start = 0;  // the bytes read before the record in hand
    QString line;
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
    if (record.line == 1 && bytes.startsWith(byteOrderMark(s.encoding)))
        bytes = bytes.sliced(byteOrderMark(s.encoding).size());
    s.read(bytes, record, record.text);
    if (s.quotes && record.text.contains(u'"') && s.scan.first(record.text))
        s.joinLines(record);
    return true;
}

int ImportRecordReader::lineNumber() const { return m_state->lines.lineNumber(); }

qint64 ImportRecordReader::bytesRead() const { return m_state->lines.bytesRead(); }

}  // namespace kv::admin
