/*
 * Holds an INI file as blocks of lines, one block per section, and answers or changes single keys
 * without rewriting other lines. load() decodes the bytes and lets fromText split them; parseLine
 * classes each line, and appendLine adds it to the current block and notes new section names in
 * the index. save() joins the lines again and encodes them as they were read, or in UTF-8 where
 * Windows-1250 falls short. The index stores block positions and must be rebuilt after blocks are
 * removed. Each free function loads the file again, and the writing ones save it only when there
 * is something to change.
 */
#include "platform/ini/inifile.h"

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

// The sizes of these constants are what decodeText cuts from the front; with no zero byte inside,
// the C strings are taken whole.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LEBom("\xFF\xFE");
const QByteArray kUtf16BEBom("\xFE\xFF");

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Needs two characters at least, so a single quote mark is not taken for both ends of a pair. Only
// the outermost pair goes; quotes further inside stay.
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
    // Done before the single characters, so that "a\r\nb" becomes "a b" with one blank and not
    // two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

// Tries the marks first, then UTF-8, and takes Windows-1250 only when the UTF-8 decoding reports
// an error. `encoding` may be null when the caller does not need the answer.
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
        // With Stateless an incomplete sequence at the very end also counts as an error, which
        // sends the body on to Windows-1250.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(body);
        found = bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
        // Has to follow the assignment above, since decode() is carried out only on conversion to
        // QString. After an error the whole body is decoded anew; the two encodings are never
        // mixed in one text.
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

// Expects a non-null `encoding` naming the wanted form, and changes it only when the text ends up
// in UTF-8 because Windows-1250 could not take it.
QByteArray encodeText(const QString &text, TextEncoding *encoding)
{
    switch (*encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return kUtf8Bom + text.toUtf8();
    // The encoder writes no mark unless asked to, so it is put in front here; decodeText needs it
    // to recognise UTF-16.
    case TextEncoding::Utf16LE:
        return kUtf16LEBom + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
    case TextEncoding::Utf16BE:
        return kUtf16BEBom + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
    case TextEncoding::Windows1250:
        break;
    }
    QStringEncoder cp1250("windows-1250", QStringConverter::Flag::Stateless);
    if (cp1250.isValid()) {
        const QByteArray bytes(cp1250.encode(text));
        // A character the code page lacks would come back as another one.
        if (!cp1250.hasError() && QStringDecoder("windows-1250", QStringConverter::Flag::Stateless).decode(bytes) == text)
            return bytes;
    }
    *encoding = TextEncoding::Utf8;
    return text.toUtf8();
}

// Keeps the full line beside the trimmed name: the text is what gets written back, the name serves
// only for finding. "[ Main ]" is a section named Main, and " Key = 5" an entry named Key.
IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        line.kind = LineKind::Section;
        // Without a "]" the rest of the line is the name; with one, whatever follows it is
        // ignored.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    // Comes before the search for "=", so a commented-out entry such as "; a=1" is not found as a
    // key.
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // At 0 there is no key before the "=", and the line remains Other.
    if (eq > 0) {
        line.name = trimmed.left(eq).trimmed();
        if (!line.name.isEmpty())
            line.kind = LineKind::Entry;
    }
    return line;
}

// Names compare without regard to case: a section is found by its folded name.
QString IniDocument::nameKey(const QString &name) { return name.trimmed().toCaseFolded(); }

// Relies on a block being there already, since lines before the first header go to block 0. Lines
// must come in file order, as each joins the block opened last.
void IniDocument::appendLine(Line line)
{
    if (line.kind == LineKind::Section) {
        const QString key = nameKey(line.name);
        if (!m_sectionIndex.contains(key))  // of two sections of one name the first one counts
            m_sectionIndex.insert(key, m_blocks.size());
        m_blocks.append(Block{});
    }
    m_blocks.back().append(std::move(line));
}

void IniDocument::reindex()
{
    m_sectionIndex.clear();
    // From the last block to the first, so that for a repeated name the earliest block is inserted
    // last and overwrites the others.
    for (qsizetype b = m_blocks.size() - 1; b >= 1; --b)
        m_sectionIndex.insert(nameKey(m_blocks[b].front().name), b);
}

IniDocument IniDocument::fromText(const QString &text)
{
    IniDocument doc;
    // The file's first line break tells its line ends; every kind ends a line when reading.
    const qsizetype size = text.size();
    const auto isBreak = [&](qsizetype at) { return text.at(at) == u'\n' || text.at(at) == u'\r'; };
    qsizetype firstBreak = 0;
    while (firstBreak < size && !isBreak(firstBreak))
        ++firstBreak;
    // Only a CR needs a decision; with LF first, or no break at all, m_lineEnd keeps its default.
    // In "a\r\nb" the first break is at 1 and an LF follows at 2, hence CR LF.
    if (firstBreak < size && text.at(firstBreak) == u'\r')
        doc.m_lineEnd = firstBreak + 1 < size && text.at(firstBreak + 1) == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && !isBreak(end))
            ++end;
        doc.appendLine(parseLine(text.mid(start, end - start)));
        // Steps over the LF of a CR LF pair; otherwise the pair would give an extra empty line.
        if (end < size && text.at(end) == QLatin1Char('\r') && end + 1 < size && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;  // the break after the last line ends it, it starts no new line
    }
    return doc;
}

std::optional<IniDocument> IniDocument::load(const QString &path)
{
    QFile file(path);
    // A missing file is an empty document, which lets the writing functions create it. A file that
    // exists but does not open gives nothing, and they then stop without saving.
    if (!file.exists())
        return IniDocument();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TextEncoding encoding = TextEncoding::Utf8;
    IniDocument doc = fromText(decodeText(file.readAll(), &encoding));
    doc.m_encoding = encoding;
    return doc;
}

QString IniDocument::toText() const
{
    QString text;
    for (const Block &block : m_blocks) {
        // Joins with a single line end for the whole document and puts one after the last line
        // too.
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
    // Writes go to a temporary file, and the old one is replaced only by commit(), so a failure
    // before that leaves it as it was.
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // encodeText may switch this to UTF-8; the copy keeps m_encoding unchanged.
    TextEncoding encoding = m_encoding;
    file.write(encodeText(toText(), &encoding));
    return file.commit();
}

qsizetype IniDocument::findSection(const QString &section) const
{
    return m_sectionIndex.value(nameKey(section), -1);
}

qsizetype IniDocument::findEntry(const Block &block, const QString &key) const
{
    const QString wanted = key.trimmed();
    for (qsizetype i = 0; i < block.size(); ++i) {
        // The header is the block's first line and has a name as well, so the kind must be
        // compared too. The first match is returned, which makes the earlier of two equal keys
        // count.
        if (block[i].kind == LineKind::Entry && sameName(block[i].name, wanted))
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
    // Splits at the first "=", so "a=b=c" has the value "b=c". Trimming before unquoting means
    // that blanks within the quotes are kept.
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
        const QString &name = m_blocks[b].front().name;
        // True only for the block the index points to; a later section with the same name finds
        // the earlier position and is left out.
        if (m_sectionIndex.value(nameKey(name)) == b)
            names.append(name);
    }
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const qsizetype b = findSection(section);
    if (b < 0)
        return names;
    // Holds folded names, so "Key" and "KEY" are listed once, in the spelling that comes first.
    QSet<QString> seen;
    for (const Line &line : m_blocks[b]) {
        if (line.kind != LineKind::Entry)
            continue;
        const QString key = nameKey(line.name);
        if (!seen.contains(key)) {
            seen.insert(key);
            names.append(line.name);
        }
    }
    return names;
}

bool IniDocument::hasSection(const QString &section) const { return findSection(section) >= 0; }

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    qsizetype b = findSection(section);
    if (b < 0) {
        const Block &last = m_blocks.back();
        // Adds a blank line as a divider, but not in an empty document nor after a line that is
        // already blank.
        if (!last.isEmpty() && !last.back().text.trimmed().isEmpty())
            m_blocks.back().append(Line{});
        appendLine(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        b = m_blocks.size() - 1;
    }
    // Taken only now because appending a section may reallocate the list of blocks and leave an
    // earlier reference dangling.
    Block &block = m_blocks[b];
    const qsizetype entry = findEntry(block, key);
    if (entry >= 0) {
        // Replaces the line in place, with the key spelled as in the file and not as in the call.
        block[entry] = parseLine(block[entry].name + QLatin1Char('=') + v);
        return;
    }
    // After the section's last entry, so that trailing comments and blank lines stay between
    // this section and the next one.
    qsizetype at = 1;
    // Begins behind the header. With "a=1" at 1 and a comment at 2, `at` becomes 2, so the new key
    // lands before the comment; without entries it stays 1, right under the header.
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
    // Positions of blocks do not change, so the index needs no update.
    m_blocks[b].removeAt(entry);
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    if (findSection(section) < 0)
        return false;
    // All blocks with this name go, not just the one the index knows. Block 0 has no header and is
    // kept, and the emptiness test guards front() for it.
    const QString key = nameKey(section);
    m_blocks.removeIf([&](const Block &block) {
        return !block.isEmpty() && block.front().kind == LineKind::Section && nameKey(block.front().name) == key;
    });
    // Needed before the next lookup, since the blocks after a removed one have new positions.
    reindex();
    return true;
}

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const std::optional<IniDocument> doc = IniDocument::load(path);
    // The default also covers a file that exists but cannot be opened.
    return doc ? doc->value(section, key, defaultValue) : defaultValue;
}

QStringList readSections(const QString &path)
{
    const std::optional<IniDocument> doc = IniDocument::load(path);
    return doc ? doc->sections() : QStringList();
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
    // A null key decides before the value is looked at. An empty but not null value is a normal
    // write and leaves "key=" in the file.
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
    if (entries.isEmpty())
        return true;
    std::optional<IniDocument> doc = IniDocument::load(path);
    if (!doc)
        return false;
    // Later entries overwrite earlier ones with the same key, and one save() covers them all.
    for (const IniDocument::Entry &e : entries)
        doc->setValue(section, e.first, e.second);
    return doc->save(path);
}

}  // namespace kv::ini
