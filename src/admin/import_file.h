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

// The encodings an import file may be read in, in the order the window offers them.
enum class ImportEncoding { Utf8, Windows1250, Iso88592 };
inline constexpr std::array kImportEncodings{ImportEncoding::Utf8, ImportEncoding::Windows1250,
                                             ImportEncoding::Iso88592};
// "UTF-8", "Windows-1250", "ISO-8859-2".
QString importEncodingName(ImportEncoding encoding);

// The longest line read, in bytes; a longer line is refused.
inline constexpr qsizetype kMaxImportLine = 1 << 20;

// The lines of a file one at a time, without their line ends (LF or CR LF), never more than one
// line in memory.
class ImportLineReader {
public:
    explicit ImportLineReader(QIODevice &device);
    // The next line; false at the end of the file. A line longer than kMaxImportLine is given
    // cut, with `tooLong` set.
    // The view stays valid until the next call.
    bool next(QByteArrayView &line, bool &tooLong);
    int lineNumber() const { return m_line; }
    qint64 bytesRead() const { return m_read; }

    // Where the reader stands, to read on from there again.
    struct Position {
        qint64 offset = 0;
        int line = 0;
        qint64 read = 0;
    };
    Position position() const;
    // Reads on from `position` again; false when the device cannot go back.
    bool restore(const Position &position);

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    int m_line = 0;
    qint64 m_read = 0;
};

// The encoding a file is read in: UTF-8 after a byte-order mark, and when its lines are valid
// UTF-8 but for fewer lines than those holding UTF-8 letters beyond ASCII. A line counts as UTF-8
// only where no single-byte page reads it better: Polish capitals such as "ÓŁ" or "ĘŚ" are valid
// UTF-8 by chance, but read as UTF-8 they give letters of another alphabet amid Latin ones or
// letters of phonetics ("SPӣDZIELNIA", "CZʌCI"), which no text of a Polish office holds. Else
// ISO-8859-2 when more of the letters the two pages differ in (ą, ś, ź and their capitals) stand
// in words as ISO-8859-2 writes them than as Windows-1250 does; else Windows-1250. Only a word of
// letters counts: a byte standing alone or in a word with digits ("10k±5%") is taken for a sign,
// which decides nothing.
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
    bool unclosed = false;    // a quote in it that no later line closes: the line alone
};

// The records of a file read in `encoding` with fields split at `separator`. A quoted field runs
// over line ends to its closing quote; a quote that finds none within kMaxImportLine bytes, or
// whose closing quote on a later line is followed by anything but a separator or the line end,
// quotes nothing, and the record is its line alone. A UTF-8 byte-order mark is dropped.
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
