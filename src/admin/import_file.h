#pragma once

// Reading an import file: its lines, its encoding, and its records (a line, or the lines a quoted
// field runs over) split into fields. Never more than one record of the file is in memory.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <memory>

class QIODevice;

namespace kv::admin {

// The encodings an import file may be read in, in the order the window offers them. UTF-16 is
// what a spreadsheet saves as "Unicode text", after a byte-order mark.
enum class ImportEncoding { Utf8, Windows1250, Iso88592, Utf16Le, Utf16Be };
inline constexpr std::array kImportEncodings{ImportEncoding::Utf8, ImportEncoding::Windows1250,
                                             ImportEncoding::Iso88592, ImportEncoding::Utf16Le,
                                             ImportEncoding::Utf16Be};
// "UTF-8", "Windows-1250", "ISO-8859-2", "UTF-16LE", "UTF-16BE".
QString importEncodingName(ImportEncoding encoding);

// The longest line read, in bytes; a longer line is refused.
inline constexpr qsizetype kMaxImportLine = 1 << 20;

// The lines of a file one at a time, without their line ends, never more than one line in
// memory. CR LF, LF and CR alone each end a line (older spreadsheet programs end a line with CR);
// in UTF-16 they are the two-byte units of those characters.
class ImportLineReader {
public:
    explicit ImportLineReader(QIODevice &device, ImportEncoding encoding = ImportEncoding::Utf8);
    // The next line; false at the end of the file. A line longer than kMaxImportLine is given
    // empty, with `tooLong` set.
    // The view stays valid until the next call.
    bool next(QByteArrayView &line, bool &tooLong);
    int lineNumber() const { return m_line; }
    qint64 bytesRead() const { return m_offset; }

    // Where the reader stands, to read on from there again.
    struct Position {
        qint64 offset = 0;
        int line = 0;
        bool afterCr = false;
    };
    Position position() const { return {m_offset, m_line, m_afterCr}; }
    // Reads on from `position` again; false when the device cannot go back.
    bool restore(const Position &position);

private:
    // The first line end in the bytes read from `from` on; -1 when none.
    qsizetype findEnd(qsizetype from) const;
    // Reads more after the bytes in hand, keeping the line begun; false at the end of the file.
    bool fill();
    void consume(qsizetype bytes);

    QIODevice &m_device;
    int m_unit = 1;  // the bytes of one character of the line ends
    bool m_bigEndian = false;
    QByteArray m_buffer;
    qsizetype m_begin = 0;  // the bytes in hand: [m_begin, m_end)
    qsizetype m_end = 0;
    qint64 m_offset = 0;  // the file's offset of m_begin
    int m_line = 0;
    // The last line ended with CR: an LF right after it ends no line of its own.
    bool m_afterCr = false;
};

// The encoding a file is read in: the one its byte-order mark names (UTF-8, UTF-16 in either
// byte order); else UTF-8 when its lines are valid UTF-8 but for fewer lines than those holding
// UTF-8 letters beyond ASCII. A line counts as UTF-8 only where no single-byte page reads it
// better: Polish capitals such as "ÓŁ" or "ĘŚ" are valid
// UTF-8 by chance, but read as UTF-8 they give letters of another alphabet amid Latin ones or
// letters of phonetics ("SPӣDZIELNIA", "CZʌCI"), which no text of a Polish office holds. Else
// ISO-8859-2 when more lines read better in it than in Windows-1250, else Windows-1250.
// One single-byte page reads a line better than the other when it reads every byte and the other
// does not; else when it puts fewer signs within words, which no text of an office holds ("©koda",
// "CZĘ¦CI", "gę¶l±" where the other reads "Škoda", "CZĘŚCI", "gęślą"), nor "ą" where no Polish word
// has it (at a word's start, after a vowel: "Peąek" for "Pešek"); else when more of the Polish
// letters the two write differently (ą, ś, ź and their capitals) stand in its words. Only words
// of letters count: a byte standing alone or in a word with digits ("± 2 mm", "10k±5%") is taken
// for a sign, which decides nothing, and so are a trade mark after a word ("Firma®") and quotation
// marks around one ("»Firma«").
// Reads the device from its start and leaves it there.
ImportEncoding detectImportEncoding(QIODevice &device);

// A field of a record and whether it stood in double quotes.
struct ImportField {
    QString text;
    bool quoted = false;
};

// The fields of a record. A field that begins with a double quote runs to its closing quote,
// separators within it included, and a doubled quote in it stands for one; what follows the
// closing quote up to the next separator is kept as it stands. A quote never closed quotes
// nothing, and neither does any quote when the separator holds one.
QList<ImportField> splitImportFields(const QString &line, const QString &separator);

// One record of a file: a line, or a line with the lines its quoted field runs over.
struct ImportRecord {
    int line = 0;  // its first line
    QString text;  // its lines joined by "\n"
    bool tooLong = false;
    bool unreadable = false;  // a byte the encoding does not read
    // Its letters come out garbled: read in a single-byte page, it reads as UTF-8 at least as well;
    // read as UTF-8, a single-byte page reads it better.
    bool garbled = false;
    // Read in a single-byte page, it has signs within words where the other page reads fewer (see
    // detectImportEncoding): a line of the other page.
    bool otherPage = false;
    // A control character (NUL, U+0001, a tab that does not separate); a tab separator and the
    // line breaks within a quoted cell are none.
    bool control = false;
    bool unclosed = false;    // a quote in it that no later line closes: the line alone
};

// The records of a file read in `encoding` with fields split at `separator`. A quoted field runs
// over line ends to its closing quote; a quote that finds none within kMaxImportLine bytes, or
// whose closing quote on a later line is followed by anything but a separator or the line end,
// quotes nothing, and the record is its line alone. A byte-order mark is dropped.
class ImportRecordReader {
public:
    ImportRecordReader(QIODevice &file, ImportEncoding encoding, const QString &separator);
    ~ImportRecordReader();
    ImportRecordReader(const ImportRecordReader &) = delete;
    ImportRecordReader &operator=(const ImportRecordReader &) = delete;

    // The next record; false at the end of the file. Errors of the file are thrown.
    bool next(ImportRecord &record);
    // The last line read and the bytes read so far.
    int lineNumber() const;
    qint64 bytesRead() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kv::admin
