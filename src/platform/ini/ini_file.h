#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace kv::ini {

// How the text of a file is stored.
enum class TextEncoding {
    Utf8,
    Utf8Bom,      // UTF-8 after a byte-order mark
    Utf16LE,      // UTF-16 after its byte-order mark, little-endian
    Utf16BE,      // UTF-16 after its byte-order mark, big-endian
    Windows1250,  // the code page the program's files were written in before
};

// The text of a file of the program's own, older or newer: UTF-16 when it starts with a UTF-16
// byte-order mark, UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark dropped),
// otherwise Windows-1250. `encoding` tells which.
QString decodeText(const QByteArray &bytes, TextEncoding *encoding = nullptr);
// The text in that encoding. A text Windows-1250 cannot hold is written in UTF-8 instead (and
// `encoding` changed to say so), so that no character is lost.
QByteArray encodeText(const QString &text, TextEncoding *encoding);

// An INI file in memory, read and changed by the rules of the Windows private-profile calls:
// - "[name]" starts a section; "key=value" is an entry; a line starting with ";" is a comment;
//   lines before the first section and lines without "=" belong to no entry;
// - section and key names are compared without regard to case and without surrounding blanks;
//   where a section or key occurs twice, the first one counts;
// - a value loses its surrounding blanks, and then a pair of surrounding double or single quotes.
// A change touches only the lines it concerns: comments, blank lines, other sections, the file's
// line ends (CR LF, LF or CR alone, as its first line break) and its encoding stay as they were.
// Finding a section by name takes the same time however many sections the file has.
class IniDocument {
public:
    using Entry = std::pair<QString, QString>;

    IniDocument() = default;
    static IniDocument fromText(const QString &text);
    // The file's contents; an empty document when the file does not exist; nothing when it
    // exists but cannot be read.
    static std::optional<IniDocument> load(const QString &path);
    // Writes the document in the encoding of the file it was read from (UTF-8 for a new one),
    // through a temporary file that replaces the old one; creates the folder when missing.
    bool save(const QString &path) const;
    QString toText() const;

    // The value of a key; nothing when the section or the key is missing. A key written with
    // nothing after "=" gives an empty text.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;
    // Section names, and the key names of a section, in the order of the file, each once.
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;

    // Replaces the key's value in place, or adds the key after the last entry of its section,
    // or adds the section at the end of the document. Line breaks in the value become blanks
    // (an entry is one line).
    void setValue(const QString &section, const QString &key, const QString &value);
    // False when there was nothing to remove.
    bool removeKey(const QString &section, const QString &key);
    // Removes every section of that name with all its lines (comments inside it included).
    bool removeSection(const QString &section);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        QString text;  // the whole line as in the file
        // Where the section or key name, trimmed, lies in the text.
        qsizetype nameFrom = 0;
        qsizetype nameSize = 0;
        QStringView name() const { return QStringView(text).sliced(nameFrom, nameSize); }
    };
    // The lines of one section, its header first; block 0 holds the lines before the first
    // section and has no header.
    using Block = QList<Line>;
    static Line parseLine(QString text);
    static QString nameKey(QStringView name);
    void appendLine(Line line);
    void reindex();
    qsizetype findSection(const QString &section) const;
    qsizetype findEntry(const Block &block, const QString &key) const;

    QList<Block> m_blocks{Block{}};
    QHash<QString, qsizetype> m_sectionIndex;  // name key -> the block of its first section
    QString m_lineEnd = QStringLiteral("\n");
    TextEncoding m_encoding = TextEncoding::Utf8;
};

// The private-profile calls over a file path; each reads the file afresh.

// GetPrivateProfileString of one key: the value, or `defaultValue` when the file, the section or
// the key is missing.
QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
QStringList readSections(const QString &path);
QStringList readKeys(const QString &path, const QString &section);

// WritePrivateProfileString: writes one value, creating the file, the section and the key as
// needed. A null `value` removes the key; a null `key` removes the whole section. False when the
// file cannot be read or written.
bool writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value);
// Writes several keys of one section with one rewrite of the file, in the order given (keys
// already present keep their places). Other sections are never touched.
bool writeSection(const QString &path, const QString &section,
                  const QList<IniDocument::Entry> &entries);

// A section of its own added at the end of a file that holds `held`: under `section`, or when a
// section of that name is there already under the first free of `section` + " (2)", " (3)", ...;
// the entries as given, in that order. Only the new lines are given (in the file's encoding and
// line ends), to be appended, so the time does not grow with what the file holds beyond one
// reading of it; when the file's code page cannot hold them, the whole file anew in UTF-8.
struct SectionAddition {
    QString name;      // the section's name
    QByteArray bytes;  // appended after what the file holds, or, when `whole`, all it holds
    bool whole = false;
};
SectionAddition sectionAddition(const QByteArray &held, const QString &section,
                                const QList<IniDocument::Entry> &entries);

}  // namespace kv::ini
