#pragma once

// The export dialog's rules: its formats, the proposed file, the extension of a chosen format,
// and the four choices remembered under "Raporty\Eksport".

#include <QList>
#include <QString>

namespace kv::settings {
class Registry;
}

namespace kv::reports {

struct ExportFormat {
    int code = 0;
    QString entry;        // as the format list shows it
    QString pattern;      // "*.pdf"
    QString description;  // the save dialog's description
    bool parameters = false;  // "&Parametry" offered
};

// The formats in the order of the list.
QList<ExportFormat> exportFormats();
// The entry of a code; the PDF entry for a code the list does not hold (the two older Excel
// codes are written as XLSX now).
ExportFormat exportFormat(int code);

// The pattern and the save dialog's filter ("description|pattern") of the code, and whether
// "&Parametry" is offered; a code outside the list leaves pattern and filter as they were and
// offers the parameters.
bool ExpUstawFiltr(int code, QString &pattern, QString &filter);

// A path split at its last "/" into the folder (without the "/") and the name.
struct PathParts {
    QString folder;
    QString name;
};
PathParts splitPath(const QString &path);

// The path with the extension of `pattern`: the name keeps everything up to and including its
// first "."; a name without a "." is left as it is.
QString withExtension(const QString &path, const QString &pattern);

// The base of the proposed file name from the user's parameter: "/" and "\\" become "-".
QString exportReportName(const QString &stored);

// What the export dialog remembers between its openings.
struct ExportChoices {
    QString format;  // the code as text; empty for none
    QString folder;
    bool mail = false;
    bool withoutLogo = false;
};
ExportChoices readExportChoices(const settings::Registry &registry);
void saveExportChoices(settings::Registry &registry, int format, const QString &folder, bool mail, bool withoutLogo);

// The path ending in the extension of `pattern` ("*.pdf"): a name with another extension gets
// it in place of its last one, a name without one gets it added; a pattern that is no plain
// extension leaves the path as it is.
QString withFormatExtension(const QString &path, const QString &pattern);

// The folder the dialog proposes: the remembered one, else `reportFolder` ("Folder raport"),
// else `documentsFolder` ("Folder dokumenty"), else the user's own documents folder.
QString proposedExportFolder(const QString &remembered, const QString &reportFolder, const QString &documentsFolder,
                             const QString &userDocuments);

}  // namespace kv::reports
