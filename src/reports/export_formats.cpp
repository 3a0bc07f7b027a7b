/*
 * Holds the export format table and the rules that turn a chosen format into a save filter and a
 * file name. Lookups go by the numeric code, and the pattern found there feeds the two extension
 * functions, which work on the last part of a path only. The dialog's choices pass through the
 * registry as text under one section. Apart from that registry, no state is kept between calls.
 */
#include "reports/export_formats.h"

#include "reports/report_params.h"

namespace kv::reports {

namespace {

const QString kSection = QStringLiteral("Eksport");

ExportFormat format(int code, const char *entry, const char *pattern, const char *description, bool parameters)
{
    return {code, QString::fromUtf8(entry), QString::fromUtf8(pattern), QString::fromUtf8(description), parameters};
}

}  // namespace

// PDF must stay first, because exportFormat falls back to the front entry. A pattern does not
// identify a format: three entries share "*.html" and two share "*.txt", so only the code tells
// them apart.
QList<ExportFormat> exportFormats()
{
    return {
        format(31, "Acrobat Portable Document Format (PDF)", "*.pdf", "Acrobat Portable Document (*.pdf)", true),
        format(6, "Dane formatowane znakami tabulacji (TSV)", "*.tsv", "Dane formatowane znakami tabulacji (*.tsv)", true),
        format(5, "Dane rodzielone przecinkami (CSV)", "*.csv", "Dane rozdzielone przecinkami (*.csv)", true),
        format(2, "Data Interchange Format (DIF)", "*.dif", "Data Interchange Format (*.dif)", true),
        format(30, "Excel (XLSX)", "*.xlsx", "Microsoft Excel  (*.xlsx)", true),
        format(24, "HTML 3.2 Standard (HTM)", "*.html", "HTML 3.2 Standard  (*.html)", true),
        format(25, "HTML 3.2 Extend (HTM)", "*.html", "HTML 3.2 Extend  (*.html)", true),
        format(32, "DHTML 4.0 (HTM)", "*.html", "DHTML 4.0  (*.html)", true),
        format(8, "MS-DOS Text (TXT)", "*.txt", "MS DOS Tekst (*.txt)", false),
        format(14, "OpenDocument (ODT)", "*.odt", "OpenDocument  (*.odt)", false),
        format(35, "Rich Text Format (RTF)", "*.rtf", "Rich Text Format (*.rtf)", true),
        format(7, "Tekst formatowany rozdzielony znakiem (TXT)", "*.txt", "Tekst formatowany rozdzielony znakiem (*.txt)",
               true),
        format(9, "Tekst formatowany znakami tabulacji (TTX)", "*.ttx", "Tekst formatowany znakiem tablulacji (*.ttx)", true),
    };
}

ExportFormat exportFormat(int code)
{
    // Done before the search, since neither code is in the table: 28 finds the "*.xlsx" entry
    // instead of falling back to PDF. ExpUstawFiltr makes no such change, so there 22 and 28 count
    // as unknown.
    if (code == 22 || code == 28)
        code = 30;
    const QList<ExportFormat> formats = exportFormats();
    for (const ExportFormat &f : formats) {
        if (f.code == code)
            return f;
    }
    return formats.front();
}

bool ExpUstawFiltr(int code, QString &pattern, QString &filter)
{
    const QList<ExportFormat> formats = exportFormats();
    for (const ExportFormat &f : formats) {
        if (f.code == code) {
            pattern = f.pattern;
            filter = f.description + u'|' + f.pattern;
            return f.parameters;
        }
    }
    return true;
}

PathParts splitPath(const QString &path)
{
    // Only "/" separates; a backslash stays part of the name. Both "a.pdf" and "/a.pdf" give an
    // empty folder, so the folder alone cannot rebuild the path.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash), path.mid(slash + 1)};
}

QString withExtension(const QString &path, const QString &pattern)
{
    const PathParts parts = splitPath(path);
    // Cuts at the first dot: "/x/a.b.txt" with "*.pdf" becomes "/x/a.pdf", where
    // withFormatExtension gives "/x/a.b.pdf".
    const qsizetype dot = parts.name.indexOf(u'.');
    if (parts.name.isEmpty() || dot < 0)
        return path;
    QString extension = pattern;
    if (extension.startsWith(u"*."))
        extension.remove(0, 2);
    const QString name = parts.name.left(dot + 1) + extension;
    // The front part is taken from the path itself by length, which keeps its "/" exactly as it
    // was.
    return path.left(path.size() - parts.name.size()) + name;
}

QString exportReportName(const QString &stored)
{
    QString name = stored;
    name.replace(QStringLiteral("\\\\"), QStringLiteral("-"));
    name.replace(u'/', u'-');
    return name;
}

ExportChoices readExportChoices(const settings::Registry &registry)
{
    ExportChoices c;
    c.format = RegReportKeyRead(registry, kSection, QStringLiteral("Format"));
    c.folder = RegReportKeyRead(registry, kSection, QStringLiteral("Folder"));
    // Just "1" counts as set, so an empty or different value reads as false. The format stays
    // text, which lets the caller tell an empty one from a code.
    c.mail = RegReportKeyRead(registry, kSection, QStringLiteral("Mail")) == u"1";
    c.withoutLogo = RegReportKeyRead(registry, kSection, QStringLiteral("Logo")) == u"1";
    return c;
}

void saveExportChoices(settings::Registry &registry, int format, const QString &folder, bool mail, bool withoutLogo)
{
    RepReportKeySave(registry, kSection, QStringLiteral("Format"), QString::number(format));
    RepReportKeySave(registry, kSection, QStringLiteral("Folder"), folder);
    RepReportKeySave(registry, kSection, QStringLiteral("Mail"), mail ? QStringLiteral("1") : QStringLiteral("0"));
    // The sense is inverted against the key's name: "Logo" holds "1" when the logo is left out.
    // Reading relies on the same convention.
    RepReportKeySave(registry, kSection, QStringLiteral("Logo"), withoutLogo ? QStringLiteral("1") : QStringLiteral("0"));
}

QString withFormatExtension(const QString &path, const QString &pattern)
{
    QString extension = pattern;
    if (extension.startsWith(u"*."))
        extension.remove(0, 2);
    const PathParts parts = splitPath(path);
    // A pattern such as "*.*" leaves "*" here and is refused, as is one with a second dot.
    if (parts.name.isEmpty() || extension.isEmpty() || extension.contains(u'*') || extension.contains(u'.'))
        return path;
    // Letter case is ignored, so "a.PDF" is kept as typed for "*.pdf".
    if (parts.name.endsWith(u'.' + extension, Qt::CaseInsensitive))
        return path;
    // A dot at the very start does not begin an extension: ".notes" becomes ".notes.pdf", not
    // ".pdf".
    const qsizetype dot = parts.name.lastIndexOf(u'.');
    const QString base = dot > 0 ? parts.name.left(dot) : parts.name;
    return path.left(path.size() - parts.name.size()) + base + u'.' + extension;
}

QString proposedExportFolder(const QString &remembered, const QString &reportFolder, const QString &documentsFolder,
                             const QString &userDocuments)
{
    // The order of this list is the order of preference. A folder of blanks only is passed over,
    // but the chosen one is returned untrimmed.
    for (const QString *folder : {&remembered, &reportFolder, &documentsFolder}) {
        if (!folder->trimmed().isEmpty())
            return *folder;
    }
    return userDocuments;
}

}  // namespace kv::reports
