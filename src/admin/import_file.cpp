#include "admin/import_file.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kv::admin {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The bytes of the letters ą, ś, ź, Ą, Ś and Ź in Windows-1250 and in ISO-8859-2: the letters
// in which the two pages differ, each page reading the other's bytes as other characters.
constexpr std::array<unsigned char, 6> kWindows1250Letters{0xB9, 0x9C, 0x9F, 0xA5, 0x8C, 0x8F};
constexpr std::array<unsigned char, 6> kIso88592Letters{0xB1, 0xB6, 0xBC, 0xA1, 0xA6, 0xAC};

bool among(unsigned char byte, const std::array<unsigned char, 6> &bytes)
{
    return std::find(bytes.begin(), bytes.end(), byte) != bytes.end();
}

// A byte that is a letter in both pages: an ASCII letter, Ł, ł, Ż, ż and the upper half but for
// × and ÷; or one of the letters in which they differ.
bool letterInEitherPage(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == 0xA3 || b == 0xB3 || b == 0xAF || b == 0xBF
           || (b >= 0xC0 && b != 0xD7 && b != 0xF7) || among(b, kWindows1250Letters) || among(b, kIso88592Letters);
}

// Counts the bytes of the letters the two pages differ in that stand in a word of letters,
// where the other page has a sign or a letter no Polish word holds. Each such byte is a sign in
// one of the pages (ISO-8859-2's "ą" is Windows-1250's "±"): one standing alone or in a word
// with digits ("10k±5%") is read as that sign and counts for neither page.
void countPageLetters(QByteArrayView line, int &windows1250, int &iso88592)
{
    qsizetype i = 0;
    while (i < line.size()) {
        // One word: a run of letters and digits.
        int letters = 0;
        int digits = 0;
        int windows = 0;
        int iso = 0;
        for (; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            if (b >= '0' && b <= '9') {
                ++digits;
            } else if (letterInEitherPage(b)) {
                ++letters;
                windows += among(b, kWindows1250Letters) ? 1 : 0;
                iso += among(b, kIso88592Letters) ? 1 : 0;
            } else {
                break;
            }
        }
        if (digits == 0 && letters > 1) {
            windows1250 += windows;
            iso88592 += iso;
        }
        ++i;
    }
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
    }
    return {};
}

ImportLineReader::ImportLineReader(QIODevice &device) : m_device(device) { m_buffer.resize(kMaxImportLine + 2); }

bool ImportLineReader::next(QByteArrayView &line, bool &tooLong)
{
    tooLong = false;
    qint64 length = m_device.readLine(m_buffer.data(), m_buffer.size());
    if (length <= 0)
        return false;
    m_read += length;
    ++m_line;
    const bool ended = m_buffer.at(length - 1) == '\n';
    if (!ended && length >= m_buffer.size() - 1) {
        // The rest of an overlong line is read and dropped.
        tooLong = true;
        char rest[4096];
        qint64 got = 0;
        while ((got = m_device.readLine(rest, sizeof rest)) > 0) {
            m_read += got;
            if (rest[got - 1] == '\n')
                break;
        }
    }
    if (ended)
        --length;
    if (length > 0 && m_buffer.at(length - 1) == '\r')
        --length;
    line = QByteArrayView(m_buffer.constData(), length);
    return true;
}

ImportLineReader::Position ImportLineReader::position() const { return {m_device.pos(), m_line, m_read}; }

bool ImportLineReader::restore(const Position &position)
{
    if (m_device.isSequential() || !m_device.seek(position.offset))
        return false;
    m_line = position.line;
    m_read = position.read;
    return true;
}

ImportEncoding detectImportEncoding(QIODevice &device)
{
    device.reset();
    ImportLineReader reader(device);
    QByteArrayView line;
    bool tooLong = false;
    int valid = 0;
    int invalid = 0;
    int windows1250 = 0;
    int iso88592 = 0;
    while (reader.next(line, tooLong)) {
        if (reader.lineNumber() == 1 && line.startsWith(kUtf8Bom)) {
            device.reset();
            return ImportEncoding::Utf8;
        }
        if (tooLong
            || std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        if (line.isValidUtf8() && !aPageReadsBetter(line)) {
            ++valid;
        } else {
            ++invalid;
            countPageLetters(line, windows1250, iso88592);
        }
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
        : lines(file), decoder(encoding), encoding(encoding), scan(separator),
          quotes(!separator.isEmpty() && !separator.contains(u'"'))
    {}

    void read(QByteArrayView bytes, ImportRecord &record, QString &text)
    {
        const bool readable = decoder.decode(bytes, text);
        if (!readable)
            record.unreadable = true;
        if (encoding == ImportEncoding::Utf8 ? readable && beyondAscii(bytes) && aPageReadsBetter(bytes)
                                             : readsAsUtf8Instead(bytes, encoding))
            record.garbled = true;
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
    if (record.line == 1 && s.encoding == ImportEncoding::Utf8 && bytes.startsWith(kUtf8Bom))
        bytes = bytes.sliced(kUtf8Bom.size());
    s.read(bytes, record, record.text);
    if (s.quotes && record.text.contains(u'"') && s.scan.first(record.text))
        s.joinLines(record);
    return true;
}

int ImportRecordReader::lineNumber() const { return m_state->lines.lineNumber(); }

qint64 ImportRecordReader::bytesRead() const { return m_state->lines.bytesRead(); }

}  // namespace kv::admin
