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
// in UTF-16 they are the two-byte units of those characters. A DOS end-of-file mark (Ctrl-Z) at a
// line's start, or with only line ends after it, ends the file: what follows it (the rest of an
// older file, as tools of that time left it) is none of the file's lines. Amid a line's text it is
// a character of the line, which old conversions write for one they could not.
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

    // The line a DOS end-of-file mark ended the file at (0 where none did), and the lines holding
    // text after it, which are read to be counted.
    int markLine() const { return m_ended ? m_markLine : 0; }
    int linesAfterMark();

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
    // Only line ends (or more marks) follow the byte at `at` to the file's end.
    bool lastText(qsizetype at) const;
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
    int m_markLine = 0;
    int m_endKind = 0;     // the kind of the first line end in step with its line
    qint64 m_lineStart = 0;
};

// Why a file's encoding is the one found.
enum class EncodingReason {
    Plain,      // ASCII, or UTF-8 throughout
    Utf8Mark,   // the UTF-8 byte-order mark
    Utf16Mark,  // a UTF-16 byte-order mark
    ZeroBytes,  // UTF-16 without a mark, by its zero bytes
    Damaged,    // UTF-8 but for lines that are not, read in the page their bytes tell
    C1Bytes,    // bytes 0x80-0x9F, text in Windows-1250 alone
    Language,   // the page that reads the file's words as text of the languages an office meets
    Default,    // nothing tells the two pages apart: Windows-1250
};

// The encoding found for a file, why, and where the two single-byte pages both fit it, the words
// that read otherwise in each.
struct ImportEncodingFound {
    ImportEncoding encoding = ImportEncoding::Utf8;
    EncodingReason reason = EncodingReason::Plain;
    // The single-byte page of the file, or of the lines of a UTF-8 file that are not UTF-8.
    ImportEncoding page = ImportEncoding::Windows1250;
    // 8-bit text whose bytes form UTF-8 only by chance ("SPÓŁKA" as "SPӣKA").
    bool byChance = false;
    // A zero byte before the UTF-16 mark, passed over.
    bool strayByte = false;
    // Some line of the file reads as text only in the page that was not found; false where every
    // line was weighed and none did.
    bool linesOfOtherPage = true;
    // The words differ between the two pages and nothing tells which for certain, or what tells
    // points both ways: the page is the user's to choose.
    bool doubtful = false;
    // The words that read otherwise in the two pages: where the page is in doubt the first few such
    // words, else those that told the page; as Windows-1250 reads them and as ISO-8859-2 does.
    QStringList windowsWords;
    QStringList isoWords;
    bool moreWords = false;
};

// The encoding a file is read in, decided once for the whole file from all its bytes up to a DOS
// end-of-file mark:
// 1. a byte-order mark names it (UTF-8, UTF-16 in either byte order; a zero byte before a UTF-16
//    mark is passed over), unless 8-bit text follows a UTF-16 mark; without a mark, UTF-16 whose
//    zero bytes stand on one side of each unit and whose line ends are in step with them;
// 2. UTF-8 where at least as many lines are UTF-8 as are not, however rare its letters; a line is
//    not where it holds bytes of no UTF-8 character, or only characters 8-bit text forms by chance
//    (Utf8Line). Those lines are read in the page their bytes tell;
// 3. else the single-byte page: Windows-1250 where a byte 0x80-0x9F stands outside UTF-8
//    (ISO-8859-2 reads those as no text); else the page whose reading the words of the file
//    (those with a byte the two pages read otherwise) tell, by a clear margin (PageJudgement);
//    Windows-1250 where nothing tells; in doubt where what tells points both ways.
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
    // Left out: in UTF-16, a unit the encoding does not read or a line out of step with its line
    // end (a byte lost or added within it).
    bool unreadable = false;
    // Left out: read in the byte order a UTF-16 file was found in, its letters read as CJK and the
    // like, which their bytes swapped read as letters of the file's own scripts: a byte lost or
    // added before it.
    bool otherOrder = false;
    // Left out: a control character: NUL, the other C0 controls but the tab, DEL or a C1 control.
    // A tab is text, also within a quoted cell, and so are the line breaks a quoted cell runs over.
    bool control = false;
    // At least a quarter of its bytes are zero, as where UTF-16 is read as 8-bit text.
    bool zeroBytes = false;
    // Read, and named: read as UTF-8, it is not UTF-8 (bytes of no UTF-8 character, or 8-bit
    // letters that form UTF-8 only by chance), and is read in the file's single-byte page; where it
    // holds UTF-8 letters too, only the bytes that are none are.
    bool notUtf8 = false;
    // Read in a single-byte page: bytes the page has no character for, read as "\uFFFD".
    bool noCharacter = false;
    // Read in a single-byte page, it is UTF-8.
    bool looksUtf8 = false;
    // Read in one single-byte page, it reads as no text does where the other page reads letters
    // (signs between letters, "gę¶l±" for "gęślą" in Windows-1250; a capital after a small letter).
    bool otherPage = false;
    // A DOS end-of-file mark amid it, where old conversions put a character they could not write:
    // read as "\uFFFD".
    bool substitute = false;
    bool unclosed = false;    // a quote in it that no later line closes: the line alone
};

// The records of a file read in `encoding` with fields split at `separator`. A quoted field runs
// over line ends to its closing quote; a quote that finds none within kMaxImportLine bytes, or
// whose closing quote on a later line is followed by anything but a separator or the line end,
// quotes nothing, and the record is its line alone. A byte-order mark is dropped, and so is a
// UTF-16 mark before 8-bit text (strayMark()) and a zero byte before a UTF-16 mark. A line that
// opens a quote costs about as much as reading it: what one look for the closing quote learned of
// the lines after it serves the next. Read as UTF-8, the lines that are not are read in the page
// `found` gives (Windows-1250 where none is given); read in the UTF-16 found (or with none given), a
// line that reads as the other byte order is left out as damaged.
class ImportRecordReader {
public:
    ImportRecordReader(QIODevice &file, ImportEncoding encoding, const QString &separator,
                       const ImportEncodingFound *found = nullptr);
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
    // A zero byte stood before the file's UTF-16 byte-order mark, and was passed over.
    bool strayByte() const;
    // The line of a DOS end-of-file mark that ended the file (0 for none), and the lines of text
    // after it; call at the end of the file.
    int markLine() const;
    int linesAfterMark();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kv::admin
