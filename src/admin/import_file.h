#pragma once

// Reading an import file: its lines, its encoding, and its records (a line, or the lines a quoted
// field runs over) split into fields. Never more than one record of the file is in memory.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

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
// in UTF-16 they are the two-byte units of those characters. A DOS end-of-file mark (Ctrl-Z) ends
// the file: what follows it (the rest of an older file, as tools of that time left it) is none of
// the file's lines.
class ImportLineReader {
public:
    explicit ImportLineReader(QIODevice &device, ImportEncoding encoding = ImportEncoding::Utf8);
    // The next line; false at the end of the file. A line longer than kMaxImportLine is given
    // empty, with `tooLong` set.
    // The view stays valid until the next call.
    bool next(QByteArrayView &line, bool &tooLong);
    int lineNumber() const { return m_line; }
    qint64 bytesRead() const { return m_offset; }
    // The file's offset of the last line given.
    qint64 lineStart() const { return m_lineStart; }
    // In UTF-16, the last line given ended with a line end out of step with its units (a byte of
    // the file missing or added within the line): what follows it is read in step again, and the
    // line itself is not the text it was.
    bool outOfStep() const { return m_outOfStep; }

    // Where the reader stands, to read on from there again.
    struct Position {
        qint64 offset = 0;
        int line = 0;
        bool afterCr = false;
    };
    Position position() const { return {m_offset, m_line, m_afterCr}; }
    // Reads on from `position` again, without reading the file again where its bytes are still in
    // hand; false when the device cannot go back.
    bool restore(const Position &position);
    // Keeps the bytes from `position` (where the reader stands or before) in hand until release(),
    // so that restore() to them reads nothing again. While they fill the reader's buffer, next()
    // gives false with full() set: the lines read on from `position` are longer than
    // kMaxImportLine.
    void keep(const Position &position);
    void release();
    bool full() const { return m_full; }

private:
    // The first line end or end-of-file mark in the bytes read from `from` on; -1 when none.
    qsizetype findEnd(qsizetype from) const;
    // The same, but in UTF-16 a CR or LF out of step with the line that is not of the kind of the
    // file's line ends: a stray byte within the line.
    qsizetype findLineEnd(qsizetype from) const;
    // The kind of the line end at `end` (CR LF, CR alone, LF alone; 0 where it cannot be told).
    int endKind(qsizetype end) const;
    // Reads more after the bytes in hand, keeping the line begun; false at the end of the file.
    bool fill();
    void consume(qsizetype bytes);
    // Gives the line [m_begin, end) and steps over its line end.
    void take(QByteArrayView &line, qsizetype end);

    QIODevice &m_device;
    int m_unit = 1;  // the bytes of one character of the line ends
    bool m_bigEndian = false;
    QByteArray m_buffer;
    qsizetype m_begin = 0;  // the bytes in hand: [m_begin, m_end)
    qsizetype m_end = 0;
    qint64 m_offset = 0;  // the file's offset of m_begin
    qint64 m_kept = -1;   // the file's offset from which the bytes stay in hand; -1 for none
    int m_line = 0;
    // The last line ended with CR: an LF right after it ends no line of its own.
    bool m_afterCr = false;
    bool m_outOfStep = false;
    bool m_full = false;
    bool m_ended = false;  // a DOS end-of-file mark was met
    int m_endKind = 0;     // the kind of the first line end in step with its line
    qint64 m_lineStart = 0;
};

// The encoding found for a file, and where the two single-byte pages both fit it, the words that
// read otherwise in each.
struct ImportEncodingFound {
    ImportEncoding encoding = ImportEncoding::Utf8;
    // Nothing in the file tells Windows-1250 from ISO-8859-2 for certain, or what it tells points
    // both ways: the page is the user's to choose.
    bool doubtful = false;
    QStringList windowsWords;  // the first few such words as Windows-1250 reads them
    QStringList isoWords;      // and as ISO-8859-2 reads them
    bool moreWords = false;
};

// The encoding a file is read in: the one its byte-order mark names (UTF-8, UTF-16 in either
// byte order), unless the text after a UTF-16 mark has the line ends of 8-bit text and none of
// UTF-16; else UTF-16 without a mark where one byte of each two is zero in its first megabyte
// (text of Latin letters and signs in UTF-16), the file has line ends in step with it, is of
// whole units, and its text reads in that byte order as letters of its own scripts, not as CJK
// and the like (a file that lost a byte near its start reads well in neither order); else UTF-8
// when its lines are valid UTF-8 but for fewer lines than those holding UTF-8 letters beyond
// ASCII (a line that holds UTF-8's byte patterns but for a broken byte or two counts as UTF-8).
// A line counts as UTF-8 only where no single-byte page reads it better: Polish capitals such as
// "ÓŁ" or "ĘŚ" are valid UTF-8 by chance, but read as UTF-8 they give letters of another alphabet
// amid Latin ones or letters of phonetics ("SPӣDZIELNIA", "CZʌCI"), which no text of a Polish
// office holds.
// Else Windows-1250 or ISO-8859-2, judged from the bytes the two pages read otherwise, each in the
// word it stands in (import_text.h): the page of the lines only it reads as text; else the page
// the spelling and the language of the words point to; else Windows-1250. Where they point both
// ways, or nothing but a byte both read as a letter of a Czech, Slovak or foreign word tells, the
// page found is doubtful. Bytes after a DOS end-of-file mark are not judged.
// Reads the device from its start and leaves it there.
ImportEncodingFound findImportEncoding(QIODevice &device);
ImportEncoding detectImportEncoding(QIODevice &device);

// True when the device, read in UTF-16 of that byte order, has line ends of UTF-16 or no line
// ends of 8-bit text in its first megabyte: 8-bit text after a UTF-16 byte-order mark has the
// one and not the other. Reads the device from its start and leaves it there.
bool readsAsUtf16(QIODevice &device, ImportEncoding encoding);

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
    // It holds UTF-8's byte patterns but for a few broken bytes, and reads better so than in either
    // single-byte page: damaged UTF-8, which no encoding reads.
    bool damaged = false;
    // Read in one single-byte page, it reads as no text does where the other page reads letters
    // (signs within words, "gę¶l±" for "gęślą" in Windows-1250; a control character or a capital
    // after a small letter in ISO-8859-2): a line of the other page.
    bool otherPage = false;
    // Read in UTF-16, its letters read as CJK and the like, which their bytes swapped read as
    // letters of the file's own scripts: the other byte order, or a byte lost or added before it.
    bool otherOrder = false;
    // A control character: NUL, the other C0 controls but the tab, DEL or a C1 control. A tab is
    // text, also within a quoted cell, and so are the line breaks a quoted cell runs over.
    bool control = false;
    // At least a quarter of its bytes are zero, as where UTF-16 is read as 8-bit text.
    bool zeroBytes = false;
    bool unclosed = false;    // a quote in it that no later line closes: the line alone
};

// The records of a file read in `encoding` with fields split at `separator`. A quoted field runs
// over line ends to its closing quote; a quote that finds none within kMaxImportLine bytes, or
// whose closing quote on a later line is followed by anything but a separator or the line end,
// quotes nothing, and the record is its line alone. A byte-order mark is dropped, and so is a
// UTF-16 mark before 8-bit text (strayMark()). A line that opens a quote costs about as much as
// reading it: what one look for the closing quote learned of the lines after it serves the next.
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
    // The file is read in an 8-bit encoding after a UTF-16 byte-order mark, which was dropped.
    bool strayMark() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kv::admin
