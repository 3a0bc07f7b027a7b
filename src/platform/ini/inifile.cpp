#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

namespace kv::ini {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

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
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

}  // namespace

QString decodeText(const QByteArray &bytes, bool *hadBom)
{
    const bool bom = bytes.startsWith(kUtf8Bom);
    if (hadBom)
        *hadBom = bom;
    const QByteArray body = bom ? bytes.mid(kUtf8Bom.size()) : bytes;

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;

    QStringDecoder cp1250("windows-1250", QStringConverter::Flag::Stateless);
    if (cp1250.isValid())
        return cp1250.decode(body);
    qWarning("kv::ini: this Qt build has no Windows-1250 decoder; text read as Latin-1");
    return QString::fromLatin1(body);
}

IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        line.kind = LineKind::Section;
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq > 0) {
        line.name = trimmed.left(eq).trimmed();
        if (!line.name.isEmpty())
            line.kind = LineKind::Entry;
    }
    return line;
}

IniDocument IniDocument::fromText(const QString &text)
{
    IniDocument doc;
    if (text.contains(QStringLiteral("\r\n")))
        doc.m_lineEnd = QStringLiteral("\r\n");
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();  // the break after the last line ends it, it starts no new line
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        doc.m_lines.append(parseLine(l));
    }
    return doc;
}

std::optional<IniDocument> IniDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return IniDocument();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool bom = false;
    IniDocument doc = fromText(decodeText(file.readAll(), &bom));
    doc.m_bom = bom;
    return doc;
}

QString IniDocument::toText() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + m_lineEnd;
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
    if (m_bom)
        file.write(kUtf8Bom);
    file.write(toText().toUtf8());
    return file.commit();
}

qsizetype IniDocument::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section && sameName(m_lines[i].name, wanted))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype IniDocument::findEntry(qsizetype header, const QString &key) const
{
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Entry && sameName(m_lines[i].name, wanted))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype entry = findEntry(header, key);
    if (entry < 0)
        return std::nullopt;
    const QString &text = m_lines[entry].text;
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
    for (const Line &line : m_lines) {
        if (line.kind == LineKind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind == LineKind::Entry && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniDocument::hasSection(const QString &section) const { return findSection(section) >= 0; }

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    qsizetype header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.append(Line{});
        m_lines.append(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        header = m_lines.size() - 1;
    }
    const qsizetype entry = findEntry(header, key);
    if (entry >= 0) {
        m_lines[entry] = parseLine(m_lines[entry].name + QLatin1Char('=') + v);
        return;
    }
    // After the section's last entry, so that trailing comments and blank lines stay between
    // this section and the next one.
    qsizetype at = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Entry)
            at = i + 1;
    }
    m_lines.insert(at, parseLine(key.trimmed() + QLatin1Char('=') + v));
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    const qsizetype entry = findEntry(header, key);
    if (entry < 0)
        return false;
    m_lines.removeAt(entry);
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    bool removed = false;
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        m_lines.remove(header, sectionEnd(header) - header);
        removed = true;
    }
    return removed;
}

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const std::optional<IniDocument> doc = IniDocument::load(path);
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
    for (const IniDocument::Entry &e : entries)
        doc->setValue(section, e.first, e.second);
    return doc->save(path);
}

}  // namespace kv::ini
