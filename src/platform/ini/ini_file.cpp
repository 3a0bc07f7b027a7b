/*
 * Turns an INI file's bytes into lines grouped by section, changes single lines, and writes the
 * text back in its own encoding, or in UTF-8 where that cannot hold it. Loading runs through
 * readText, decodeText and fromText, where parseLine classes each line and appendLine files it in
 * a block; saving goes back through toText and encodeText. The section index holds block
 * positions, so it must be rebuilt whenever blocks move. The free functions load a fresh document
 * per call, except readSections and sectionAddition, which scan the text without building one.
 */
#include "platform/ini/ini_file.h"

#include "platform/db/file_reads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>


namespace kv::ini {

namespace {

// None of these marks contains a zero byte, so building them from C strings keeps their full sizes
// of 3, 2 and 2 bytes, which decodeText slices off.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LEBom("\xFF\xFE");
const QByteArray kUtf16BEBom("\xFE\xFF");

// Takes off one pair of equal quotes at most: "a" in double quotes gives a, while a lone quote
// character or a value with two different quotes at its ends comes back unchanged.
QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QString oneLine(const QString &text)
{
    QString s = text;
    // The pair goes first; replacing CR and LF singly would turn one CR LF into two blanks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The conversion to QString happens in the return statement, while the decoder still exists;
    // decode() itself only hands back a deferred result.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

// A UTF-16 mark decides at once. Otherwise the bytes are tried as UTF-8, and a single decoding
// error makes the whole body be read again as Windows-1250. Pure ASCII text therefore counts as
// UTF-8.
QString decodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    TextEncoding found = TextEncoding::Utf8;
    QString text;
    if (bytes.startsWith(kUtf16LEBom)) {
        found = TextEncoding::Utf16LE;
        text = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(kUtf16LEBom.size()));
    } else if (bytes.startsWith(kUtf16BEBom)) {
        found = TextEncoding::Utf16BE;
        text = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(kUtf16BEBom.size()));
    } else {
        const bool bom = bytes.startsWith(kUtf8Bom);
        const QByteArrayView body = bom ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : QByteArrayView(bytes);
        // Stateless makes a sequence cut off at the end of the input an error too, instead of
        // being held back for a further call.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(body);
        found = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
        // Meaningful only after the assignment to `text`, which is what runs the decoding. For
        // example, byte E1 followed by an ASCII letter is no valid UTF-8, so the body is decoded
        // again and gives "á" there.
        if (utf8.hasError()) {
            found = TextEncoding::Windows1250;
            QStringDecoder cp1250("windows-1250", QStringConverter::Flag::Stateless);
            if (cp1250.isValid()) {
                text = cp1250.decode(body);
            } else {
                qWarning("kv::ini: this Qt build has no Windows-1250 decoder; text read as Latin-1");
                text = QString::fromLatin1(body);
            }
        }
    }
    if (encoding)
        *encoding = found;
    return text;
}

namespace {

// Kept apart from encodeBody because text appended to an existing file must not carry a second
// mark in its middle.
QByteArray byteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return kUtf8Bom;
    case TextEncoding::Utf16LE:
        return kUtf16LEBom;
    case TextEncoding::Utf16BE:
        return kUtf16BEBom;
    case TextEncoding::Utf8:
    case TextEncoding::Windows1250:
        break;
    }
    return QByteArray();
}

// The text in that encoding, without a byte-order mark; nothing when Windows-1250 cannot hold it.
std::optional<QByteArray> encodeBody(const QString &text, TextEncoding encoding)
{
    // Only the Windows-1250 case can end without a result; callers rely on this when they fall
    // back to UTF-8.
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
        return QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
    case TextEncoding::Utf16BE:
        return QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
    case TextEncoding::Windows1250:
        break;
    }
    QStringEncoder cp1250("windows-1250", QStringConverter::Flag::Stateless);
    if (!cp1250.isValid())
        return std::nullopt;
    QByteArray bytes(cp1250.encode(text));
    // A character the code page lacks would come back as another one.
    if (cp1250.hasError() || QStringDecoder("windows-1250", QStringConverter::Flag::Stateless).decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

// Calls `line(from, to)` for each line of the text: CR LF, LF and CR alone each end a line, and
// the break after the last line starts no new one.
template <typename Line>
void forEachLine(const QString &text, Line &&line)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        // `to` is exclusive and leaves the break out. For "a\r\nb\n" the calls are (0, 1) and (3,
        // 4): the CR at 1 takes the LF at 2 with it, and after the LF at 4 the start equals the
        // size, so the loop ends.
        line(start, end);
        if (end + 1 < size && text.at(end) == u'\r' && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
}

// The line end of a text: as its first line break; LF for a text without one.
QString lineEndOf(const QString &text)
{
    // An LF standing before the first CR settles it as LF. In "a\r\nb" the CR is at 1 and the LF
    // at 2, so the test below fails and the pair is recognised as CR LF.
    const qsizetype at = text.indexOf(u'\r');
    if (at < 0 || (text.indexOf(u'\n') >= 0 && text.indexOf(u'\n') < at))
        return QStringLiteral("\n");
    return at + 1 < text.size() && text.at(at + 1) == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

// The name of a section header line ("[name]", blanks around allowed), trimmed; nothing for
// any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // A missing "]" is tolerated: "[Main" gives Main, and "[ Main ] x" gives Main as well, since
    // what follows the first "]" is ignored. The view points into the caller's text and must not
    // outlive it.
    const qsizetype close = trimmed.indexOf(u']');
    return (close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).trimmed();
}

// Keeps two cases apart: a missing file is an empty text, with `encoding` left as the caller set
// it, while a file that cannot be read gives nothing. Writers depend on this so as not to replace
// an unreadable file with a nearly empty one.
std::optional<QString> readText(const QString &path, TextEncoding *encoding)
{
    if (!QFileInfo::exists(path))
        return QString();
    const std::optional<QByteArray> bytes = db::readFile(path, db::kTextLimit);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes, encoding);
}

}  // namespace

// `encoding` is read as well as written and must not be null. After a fallback it says UTF-8, and
// the result then has no byte-order mark.
QByteArray encodeText(const QString &text, TextEncoding *encoding)
{
    if (const std::optional<QByteArray> body = encodeBody(text, *encoding))
        return byteOrderMark(*encoding) + *body;
    *encoding = TextEncoding::Utf8;
    return text.toUtf8();
}

// Classes a line without altering its text, so that an untouched line is written back as it was
// read. Lines that are neither header nor entry stay Other, with an empty name.
IniDocument::Line IniDocument::parseLine(QString text)
{
    Line line;
    line.text = std::move(text);
    // The views are taken only after the text has moved into `line`, because the name is stored as
    // an offset into that very string. For "  Key = 5" the offset is 2 and the size 3.
    const QStringView whole(line.text);
    const QStringView trimmed = whole.trimmed();
    const auto setName = [&](QStringView name) {
        name = name.trimmed();
        line.nameFrom = name.isEmpty() ? 0 : name.data() - whole.data();
        line.nameSize = name.size();
    };
    if (const std::optional<QStringView> name = sectionName(trimmed)) {
        line.kind = LineKind::Section;
        setName(*name);
        return line;
    }
    // Tested before looking for "=", otherwise "; a=1" would become an entry named "; a".
    if (trimmed.startsWith(u';'))
        return line;
    const qsizetype eq = trimmed.indexOf(u'=');
    // Zero is excluded as well: a line such as "=5" has no key and stays Other.
    if (eq > 0) {
        setName(trimmed.first(eq));
        if (line.nameSize > 0)
            line.kind = LineKind::Entry;
    }
    return line;
}

// Names compare without regard to case: a section is found by its folded name.
QString IniDocument::nameKey(QStringView name) { return name.trimmed().toString().toCaseFolded(); }

// The only way sections enter the document while it is built. A header opens a new block and other
// lines join the last one, so lines have to arrive in file order; block 0 must already exist to
// take those before the first header.
void IniDocument::appendLine(Line line)
{
    // The block count before the append is the position the new block will get.
    if (line.kind == LineKind::Section) {
        const QString key = nameKey(line.name());
        if (!m_sectionIndex.contains(key))  // of two sections of one name the first one counts
            m_sectionIndex.insert(key, m_blocks.size());
        m_blocks.append(Block{});
    }
    m_blocks.back().append(std::move(line));
}

void IniDocument::reindex()
{
    m_sectionIndex.clear();
    // Runs backwards because insert() overwrites: with one name at blocks 1 and 3, 3 is stored
    // first and then replaced by 1, so the first section wins. Block 0 is left out as it has no
    // header.
    for (qsizetype b = m_blocks.size() - 1; b >= 1; --b)
        m_sectionIndex.insert(nameKey(m_blocks[b].front().name()), b);
}

IniDocument IniDocument::fromText(const QString &text)
{
    IniDocument doc;
    doc.m_lineEnd = lineEndOf(text);
    forEachLine(text, [&](qsizetype from, qsizetype to) { doc.appendLine(parseLine(text.sliced(from, to - from))); });
    return doc;
}

std::optional<IniDocument> IniDocument::load(const QString &path)
{
    TextEncoding encoding = TextEncoding::Utf8;
    const std::optional<QString> text = readText(path, &encoding);
    if (!text)
        return std::nullopt;
    // fromText knows only characters, so the encoding has to be set afterwards for save() to use
    // it. For a missing file it is UTF-8.
    IniDocument doc = fromText(*text);
    doc.m_encoding = encoding;
    return doc;
}

QString IniDocument::toText() const
{
    QString text;
    for (const Block &block : m_blocks) {
        // Every line gets the document's one line end, the last line included, so "a=1" without a
        // break comes back with one.
        for (const Line &line : block)
            text += line.text + m_lineEnd;
    }
    return text;
}

bool IniDocument::save(const QString &path) const
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A copy, since encodeText may change it to UTF-8 and a const save must leave the document's
    // own encoding alone.
    TextEncoding encoding = m_encoding;
    file.write(encodeText(toText(), &encoding));
    // Results of single writes need no check: commit() fails if an earlier write failed, and the
    // old file is then kept.
    return file.commit();
}

// Gives the block's position or -1. It is never 0, as the index holds only blocks with a header.
qsizetype IniDocument::findSection(const QString &section) const
{
    return m_sectionIndex.value(nameKey(section), -1);
}

qsizetype IniDocument::findEntry(const Block &block, const QString &key) const
{
    const QString wanted = key.trimmed();
    for (qsizetype i = 0; i < block.size(); ++i) {
        // The kind is checked because a header has a name too: without it, looking for key "x" in
        // section "[x]" would find the header itself.
        if (block[i].kind == LineKind::Entry && block[i].name().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const qsizetype b = findSection(section);
    if (b < 0)
        return std::nullopt;
    const qsizetype entry = findEntry(m_blocks[b], key);
    if (entry < 0)
        return std::nullopt;
    const QString &text = m_blocks[b][entry].text;
    // The first "=" ends the key, so later ones belong to the value: "a=b=c" gives "b=c". Blanks
    // are trimmed before the quotes come off, which keeps blanks inside quotes.
    QString v = unquoted(text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed());
    if (v.isNull())
        v = QLatin1String("");  // present but empty is a value, not a missing key
    return v;
}

QString IniDocument::value(const QString &section, const QString &key,
                           const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

QStringList IniDocument::sections() const
{
    QStringList names;
    names.reserve(m_sectionIndex.size());
    for (qsizetype b = 1; b < m_blocks.size(); ++b) {
        // Listed where the first section of each name stands.
        const QStringView name = m_blocks[b].front().name();
        // The index knows only the first block of a name. With [A], [B], [a] the third block looks
        // up 1, not 3, and is skipped.
        if (m_sectionIndex.value(nameKey(name)) == b)
            names.append(name.toString());
    }
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const qsizetype b = findSection(section);
    if (b < 0)
        return names;
    // A section holds a few keys: a set to tell repeated ones pays only for a long one.
    constexpr qsizetype kShortSection = 32;
    QSet<QString> seen;
    // Counts all lines of the block, header and comments included. Both ways ignore case and keep
    // the first spelling, so the result is the same.
    const bool useSet = m_blocks[b].size() > kShortSection;
    for (const Line &line : m_blocks[b]) {
        if (line.kind != LineKind::Entry)
            continue;
        const QString name = line.name().toString();
        if (useSet) {
            const QString key = nameKey(name);
            if (seen.contains(key))
                continue;
            seen.insert(key);
        } else if (names.contains(name, Qt::CaseInsensitive)) {
            continue;
        }
        names.append(name);
    }
    return names;
}

bool IniDocument::hasSection(const QString &section) const { return findSection(section) >= 0; }

// Works on the first section and the first key of the given names; the document changes only in
// memory until save().
void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    qsizetype b = findSection(section);
    if (b < 0) {
        const Block &last = m_blocks.back();
        // Sets the new section off with one blank line, unless the document is empty or already
        // ends with a blank one.
        if (!last.isEmpty() && !last.back().text.trimmed().isEmpty())
            m_blocks.back().append(Line{});
        appendLine(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        b = m_blocks.size() - 1;
    }
    // Bound only after a possible append, which may move the blocks in memory.
    Block &block = m_blocks[b];
    const qsizetype entry = findEntry(block, key);
    if (entry >= 0) {
        // Parsed again so that the name's offsets fit the new text. The key keeps its spelling
        // from the file, but blanks around it and around "=" are dropped.
        block[entry] = parseLine(block[entry].name().toString() + QLatin1Char('=') + v);
        return;
    }
    // After the section's last entry, so that trailing comments and blank lines stay between
    // this section and the next one.
    qsizetype at = 1;
    // Starts from 1 to stay below the header. For header, "a=1", "; note" and a blank line, `at`
    // ends as 2 and the new key goes above the note.
    for (qsizetype i = 1; i < block.size(); ++i) {
        if (block[i].kind == LineKind::Entry)
            at = i + 1;
    }
    block.insert(at, parseLine(key.trimmed() + QLatin1Char('=') + v));
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const qsizetype b = findSection(section);
    if (b < 0)
        return false;
    const qsizetype entry = findEntry(m_blocks[b], key);
    if (entry < 0)
        return false;
    // No block moves here, so the index stays valid without a rebuild.
    m_blocks[b].removeAt(entry);
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    if (findSection(section) < 0)
        return false;
    const QString key = nameKey(section);
    m_blocks.removeIf([&](const Block &block) {
        // The emptiness test must come first, as block 0 may hold no lines and front() needs one.
        // Block 0 itself is never removed, which appendLine relies on.
        return !block.isEmpty() && block.front().kind == LineKind::Section && nameKey(block.front().name()) == key;
    });
    // Later blocks have moved down, so the stored positions are out of date until this runs.
    reindex();
    return true;
}

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const std::optional<IniDocument> doc = IniDocument::load(path);
    // A file that cannot be read gives the default too, so callers cannot tell it from a missing
    // key.
    return doc ? doc->value(section, key, defaultValue) : defaultValue;
}

QStringList readSections(const QString &path)
{
    // Only the header lines are looked at: no document is built for a list of names.
    const std::optional<QString> text = readText(path, nullptr);
    QStringList names;
    if (!text)
        return names;
    QSet<QString> seen;
    forEachLine(*text, [&](qsizetype from, qsizetype to) {
        const std::optional<QStringView> name = sectionName(QStringView(*text).sliced(from, to - from));
        if (!name)
            return;
        const QString key = name->toString().toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            names.append(name->toString());
        }
    });
    return names;
}

QStringList readKeys(const QString &path, const QString &section)
{
    const std::optional<IniDocument> doc = IniDocument::load(path);
    return doc ? doc->keys(section) : QStringList();
}

bool writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value)
{
    std::optional<IniDocument> doc = IniDocument::load(path);
    if (!doc)
        return false;
    // Null and empty differ here: a null value removes the key, an empty one writes "key=". The
    // key is tested first, so with both null the whole section goes.
    if (key.isNull()) {
        if (!doc->removeSection(section))
            return true;  // nothing to remove; a missing file stays missing
    } else if (value.isNull()) {
        if (!doc->removeKey(section, key))
            return true;
    } else {
        doc->setValue(section, key, value);
    }
    return doc->save(path);
}

bool writeSection(const QString &path, const QString &section,
                  const QList<IniDocument::Entry> &entries)
{
    // Nothing to write counts as success: the file is not even opened, and no empty section is
    // created.
    if (entries.isEmpty())
        return true;
    std::optional<IniDocument> doc = IniDocument::load(path);
    if (!doc)
        return false;
    for (const IniDocument::Entry &e : entries)
        doc->setValue(section, e.first, e.second);
    return doc->save(path);
}

// Works on bytes the caller has already read and writes nothing itself; the caller appends or
// replaces according to `whole`.
SectionAddition sectionAddition(const QByteArray &held, const QString &section,
                                const QList<IniDocument::Entry> &entries)
{
    TextEncoding encoding = TextEncoding::Utf8;
    const QString text = decodeText(held, &encoding);

    // Only the names that could clash are kept: those starting as the new one does.
    const QString wanted = section.trimmed();
    QSet<QString> taken;
    QStringView lastLine;
    forEachLine(text, [&](qsizetype from, qsizetype to) {
        lastLine = QStringView(text).sliced(from, to - from);
        const std::optional<QStringView> name = sectionName(lastLine);
        if (name && name->startsWith(wanted, Qt::CaseInsensitive))
            taken.insert(name->toString().toCaseFolded());
    });
    SectionAddition addition;
    addition.name = wanted;
    // Ends because only finitely many names are taken. With [Copy] and [Copy (2)] present, n = 2
    // is refused and the name becomes "Copy (3)".
    for (int n = 2; taken.contains(addition.name.toCaseFolded()); ++n)
        addition.name = wanted + QStringLiteral(" (%1)").arg(n);

    const QString lineEnd = lineEndOf(text);
    QString added;
    // After "a=1" without a break two line ends are added, one closing that line and one making
    // the blank line; after "a=1\n" only the second is. An empty file gets neither.
    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
        added += lineEnd;  // the last line gets its end
    if (!lastLine.trimmed().isEmpty())
        added += lineEnd;  // a blank line before the new section
    added += QLatin1Char('[') + addition.name + QLatin1Char(']') + lineEnd;
    for (const IniDocument::Entry &e : entries)
        added += e.first.trimmed() + QLatin1Char('=') + oneLine(e.second) + lineEnd;

    // No byte-order mark is added, as these bytes go behind what the file already holds.
    if (std::optional<QByteArray> body = encodeBody(added, encoding)) {
        addition.bytes = std::move(*body);
    } else {
        // The file's code page cannot hold the new text: the whole file turns into UTF-8.
        addition.bytes = (text + added).toUtf8();
        // Reached only for Windows-1250 files. The bytes now include the old text, so appending
        // them would double the contents.
        addition.whole = true;
    }
    return addition;
}

}  // namespace kv::ini
