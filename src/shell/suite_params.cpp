/*
 * Carries the program parameters between the registry, ProgramSettings and the texts the dialog
 * edits. The table from suiteFolders ties it together: a row's position is the index into
 * SuiteParams::folders, and its member pointer names the settings field, so reading, checking and
 * writing loop over the same rows. Flags and some numbers are normalised when read, while writing
 * stores the texts as they are. The remaining functions supply the choices of the combos.
 */
#include "shell/suite_params.h"

#include <QDir>
#include <QFileInfo>

namespace kv::shell {

namespace {

// The word is put into the sentence as it stands, so it must already be in the right grammatical
// case; it is read as UTF-8 because of words such as "dokumentów".
QString folderWarning(const char *what)
{
    return QStringLiteral("Błędny folder %1. Wprowadź istniejący folder i spróbuj ponownie.").arg(QString::fromUtf8(what));
}

// Text that is no number counts as 0: "" and "abc" give "0", while "1" and "-1" both give "1".
QString flag(const QString &text) { return text.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

QList<SuiteFolder> suiteFolders()
{
    using S = core::ProgramSettings;
    // The order decides which box a path belongs to and which bad folder is reported first.
    // SuiteParams::folders has room for six, so a further row needs a larger array too.
    return {
        {QStringLiteral("Folder programu"), QStringLiteral("Folder pakiet"), QStringLiteral("Wybierz folder"),
         folderWarning("programu"), &S::FolderPakiet},
        {QStringLiteral("Folder baz"), QStringLiteral("Folder baza"), QStringLiteral("Wybierz folder baz danych"),
         folderWarning("bazy"), &S::FolderBaza},
        {QStringLiteral("Folder archiwum"), QStringLiteral("Folder archiwum"), QStringLiteral("Wybierz folder"),
         folderWarning("archiwum"), &S::FolderArchiwum},
        {QStringLiteral("Folder roboczy"), QStringLiteral("Folder roboczy"), QStringLiteral("Wybierz folder roboczy"),
         folderWarning("roboczy"), &S::FolderRoboczy},
        {QStringLiteral("Folder dokumentów"), QStringLiteral("Folder dokumenty"),
         QStringLiteral("Wybierz folder dokumentów"), folderWarning("dokumentów"), &S::FolderDokumenty},
        {QStringLiteral("Folder pomocy"), QStringLiteral("Folder pomoc"), QStringLiteral("Wybierz folder plików pomocy"),
         folderWarning("plików pomocy"), &S::FolderPomoc},
    };
}

SuiteParams SuiteParamsRead(const core::ProgramSettings &settings)
{
    const QString key = core::ProgKey();
    SuiteParams v;
    v.saveOnExit = flag(core::RegValueRead(key, QString::fromUtf16(core::kSaveOnExit), QStringLiteral("0")));
    v.instances = flag(core::RegValueRead(key, QStringLiteral("Instancje"), QStringLiteral("1")));
    v.mailRoute = settings.BezMAPI;
    // Only a number above 0 survives: "15" stays "15", while "-5" and "abc" become "0", which
    // switches the refresh off.
    v.autoRefresh = settings.AutoRefresh.toInt() > 0 ? QString::number(settings.AutoRefresh.toInt()) : QStringLiteral("0");
    v.mdiSize = settings.RozmiarMDI;
    v.doubleClickEdits = flag(settings.Popraw2Click);
    v.keepEditorOpen = flag(settings.NieZamykaj);
    // Going through a number tidies the text: "007" becomes "7", and text that is no number
    // becomes "0".
    v.backgroundColour = QString::number(core::RegValueRead(key, QStringLiteral("Kolor tla"), QStringLiteral("-2147483624")).toLongLong());
    v.listFontSize = settings.RozmiarCzcionkiKartoteki;
    v.dictionaryFontSize = settings.RozmiarCzcionkiSlownika;
    const QList<SuiteFolder> folders = suiteFolders();
    // The member pointer picks the settings field of the row, so no folder is named here.
    for (qsizetype i = 0; i < folders.size(); ++i)
        v.folders[i] = settings.*(folders.at(i).field);
    v.user = core::RegValueRead(key, QStringLiteral("Uzytkownik"), QString());
    v.startWindow = core::RegValueRead(key, QStringLiteral("Okno start"), QString());
    return v;
}

int SuiteFolderCheck(const SuiteParams &values)
{
    const QList<SuiteFolder> folders = suiteFolders();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString &path = values.folders[i];
        // isDir() is false for a plain file as well as for a missing path, so both are refused.
        // With boxes 2 and 4 wrong, the result is 2.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            return int(i);
    }
    return -1;
}

void SuiteParamsWrite(const SuiteParams &v, core::ProgramSettings &settings)
{
    const QString key = core::ProgKey();
    core::RegValueSave(key, QStringLiteral("Kolor tla"), v.backgroundColour);
    // The settings are updated along with the registry, so the running program and the next start
    // have the same colour.
    settings.PoleOdczytTlo = v.backgroundColour;
    // Registry names paired with their texts; a new plain value needs a row here, a line in
    // SuiteParamsRead and, where the settings hold it, an assignment below.
    const QList<std::pair<QString, QString>> general = {
        {QString::fromUtf16(core::kSaveOnExit), v.saveOnExit},
        {QStringLiteral("Instancje"), v.instances},
        {QStringLiteral("Bez MAPI"), v.mailRoute},
        {QStringLiteral("Popraw2Click"), v.doubleClickEdits},
        {QStringLiteral("Nie zamykaj"), v.keepEditorOpen},
        {QStringLiteral("Auto Refresh"), v.autoRefresh},
        {QStringLiteral("Rozmiar czcionki kartoteki"), v.listFontSize},
        {QStringLiteral("Rozmiar czcionki slownika"), v.dictionaryFontSize},
    };
    for (const auto &[name, text] : general)
        core::RegValueSave(key, name, text);

    const QList<SuiteFolder> folders = suiteFolders();
    // The folders are only put into the settings here; the loop writes nothing to the registry.
    for (qsizetype i = 0; i < folders.size(); ++i)
        settings.*(folders.at(i).field) = v.folders[i];
    settings.Popraw2Click = v.doubleClickEdits;
    settings.NieZamykaj = v.keepEditorOpen;
    settings.BezMAPI = v.mailRoute;
    settings.AutoRefresh = v.autoRefresh;
    settings.RozmiarCzcionkiKartoteki = v.listFontSize;
    settings.RozmiarCzcionkiSlownika = v.dictionaryFontSize;
    settings.RozmiarMDI = v.mdiSize;
    // Receives nothing but `settings`, so the fields above must be filled first. The folders have
    // no other way into the registry from this function.
    core::RegPakietKeySave(settings);

    // The user and the start window have no settings field assigned here, so they are written
    // straight under the program key, as SuiteParamsRead reads them.
    core::RegValueSave(key, QStringLiteral("Uzytkownik"), v.user);
    core::RegValueSave(key, QStringLiteral("Okno start"), v.startWindow);
    core::RegValueSave(key, QStringLiteral("Rozmiar MDI"), v.mdiSize);
}

// Entries are split by "|", with the stored code before ";" and the shown text after it: "8" is
// stored for the line "8 - standardowy".
QString fontSizeList() { return QStringLiteral("LIST 8;8 - standardowy|10;10|12;12|14;14|15;15|17;17"); }

QString mdiSizeList() { return QStringLiteral("LIST 640x480;640x480|800x600;800x600|1024x768;1024x768"); }

// The stored values stay those of the mail programs the setting once named; the texts say what
// each route does here: "1" opens a "mailto:" link, the others hand the message to the desktop's
// mail program through its composer, "2" with the recipient as typed, "3" only with an address.
QString mailList()
{
    return QStringLiteral("LIST 0;Program pocztowy pulpitu|1;Odnośnik \"mailto:\" w programie pocztowym pulpitu|"
                          "2;Program pocztowy pulpitu, adresat jak wpisany|"
                          "3;Program pocztowy pulpitu, adresat tylko z adresem e-mail");
}

QList<std::pair<QString, QString>> startWindowEntries()
{
    // The code is what "Okno start" stores and the text is only shown: "Zakup" appears as
    // "Dokumenty zakupu". A text can be reworded freely, but a changed code would no longer match
    // values already saved.
    return {
        {QString(), QStringLiteral("(brak)")},
        {QStringLiteral("Korespondencja"), QStringLiteral("Korespondencja")},
        {QStringLiteral("Zakup"), QStringLiteral("Dokumenty zakupu")},
        {QStringLiteral("Inne"), QStringLiteral("Dokumenty inne")},
        {QStringLiteral("Kalendarz"), QStringLiteral("Terminarz - kalendarz")},
        {QStringLiteral("Terminarz"), QStringLiteral("Terminarz - kartoteka")},
        {QStringLiteral("Kontrahenci"), QStringLiteral("Kontrahenci")},
        {QStringLiteral("Przedstawiciele"), QStringLiteral("Przedstawiciele kontrahentów")},
    };
}

}  // namespace kv::shell
