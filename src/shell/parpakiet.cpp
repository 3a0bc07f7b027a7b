/*
 * Moves the program's package settings between core's stored values, the shared
 * core::ProgramSettings and a ParPakietValues made of texts. ParPakietRead fills the values,
 * ParPakietFolderCheck looks for a bad folder, and ParPakietWrite puts the values back both in the
 * store and in the settings object. ParPakietWrite checks nothing itself, so the folder check has
 * to come before it. The folder list ties the three together: an entry's position there is also
 * its index in ParPakietValues::folders. The remaining functions supply the choices for selection
 * lists.
 */
#include "shell/parpakiet.h"

#include <QDir>
#include <QFileInfo>

namespace kv::shell {

namespace {

// The names hold Polish letters ("dokumentów"), so the bytes are read as UTF-8.
QString folderWarning(const char *what)
{
    return QStringLiteral("Błędny folder %1. Wprowadź istniejący folder i spróbuj ponownie.").arg(QString::fromUtf8(what));
}

// Reduces a stored text to "1" or "0": "-1" gives "1", while an empty or non-numeric text converts
// to 0 and gives "0".
QString flag(const QString &text) { return text.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// The order matters: ParPakietFolderCheck returns a position in this list, and reading and writing
// pair entry i with folders[i] through the entry's pointer to a settings field.
QList<ParPakietFolder> parPakietFolders()
{
    using S = core::ProgramSettings;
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

ParPakietValues ParPakietRead(const core::ProgramSettings &settings)
{
    const QString key = core::ProgKey();
    ParPakietValues v;
    v.saveOnExit = flag(core::RegValueRead(key, QString::fromUtf16(core::kSaveOnExit), QStringLiteral("0")));
    v.instancje = flag(core::RegValueRead(key, QStringLiteral("Instancje"), QStringLiteral("1")));
    v.mailRoute = settings.BezMAPI;
    // Zero, negative and non-numeric texts all become "0"; a positive one is rewritten plainly, so
    // "015" gives "15".
    v.autoRefresh = settings.AutoRefresh.toInt() > 0 ? QString::number(settings.AutoRefresh.toInt()) : QStringLiteral("0");
    v.rozmiarMdi = settings.RozmiarMDI;
    v.popraw2Click = flag(settings.Popraw2Click);
    v.nieZamykaj = flag(settings.NieZamykaj);
    // The round trip through a number leaves a plain decimal text; one that is not a number
    // becomes "0".
    v.kolorTla = QString::number(core::RegValueRead(key, QStringLiteral("Kolor tla"), QStringLiteral("-2147483624")).toLongLong());
    v.karFontSize = settings.RozmiarCzcionkiKartoteki;
    v.sloFontSize = settings.RozmiarCzcionkiSlownika;
    const QList<ParPakietFolder> folders = parPakietFolders();
    for (qsizetype i = 0; i < folders.size(); ++i)
        v.folders[i] = settings.*(folders.at(i).field);
    v.uzytkownik = core::RegValueRead(key, QStringLiteral("Uzytkownik"), QString());
    v.oknoStart = core::RegValueRead(key, QStringLiteral("Okno start"), QString());
    return v;
}

// Gives the index of the first folder that is filled in but is not an existing directory, or -1
// when there is none. An empty path passes, and a path to a plain file fails. With a bad second
// and fourth folder the result is 1.
int ParPakietFolderCheck(const ParPakietValues &values)
{
    const QList<ParPakietFolder> folders = parPakietFolders();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString &path = values.folders[i];
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            return int(i);
    }
    return -1;
}

void ParPakietWrite(const ParPakietValues &v, core::ProgramSettings &settings)
{
    const QString key = core::ProgKey();
    core::RegValueSave(key, QStringLiteral("Kolor tla"), v.kolorTla);
    // The settings object gets the colour too, so that it agrees with the stored value without
    // being read again.
    settings.PoleOdczytTlo = v.kolorTla;
    const QList<std::pair<QString, QString>> general = {
        {QString::fromUtf16(core::kSaveOnExit), v.saveOnExit},
        {QStringLiteral("Instancje"), v.instancje},
        {QStringLiteral("Bez MAPI"), v.mailRoute},
        {QStringLiteral("Popraw2Click"), v.popraw2Click},
        {QStringLiteral("Nie zamykaj"), v.nieZamykaj},
        {QStringLiteral("Auto Refresh"), v.autoRefresh},
        {QStringLiteral("Rozmiar czcionki kartoteki"), v.karFontSize},
        {QStringLiteral("Rozmiar czcionki slownika"), v.sloFontSize},
    };
    for (const auto &[name, text] : general)
        core::RegValueSave(key, name, text);

    // The fields must be assigned before RegPakietKeySave, which is handed the settings object and
    // not the edited values.
    const QList<ParPakietFolder> folders = parPakietFolders();
    for (qsizetype i = 0; i < folders.size(); ++i)
        settings.*(folders.at(i).field) = v.folders[i];
    settings.Popraw2Click = v.popraw2Click;
    settings.NieZamykaj = v.nieZamykaj;
    settings.BezMAPI = v.mailRoute;
    settings.AutoRefresh = v.autoRefresh;
    settings.RozmiarCzcionkiKartoteki = v.karFontSize;
    settings.RozmiarCzcionkiSlownika = v.sloFontSize;
    settings.RozmiarMDI = v.rozmiarMdi;
    core::RegPakietKeySave(settings);

    core::RegValueSave(key, QStringLiteral("Uzytkownik"), v.uzytkownik);
    core::RegValueSave(key, QStringLiteral("Okno start"), v.oknoStart);
    core::RegValueSave(key, QStringLiteral("Rozmiar MDI"), v.rozmiarMdi);
}

// Entries are separated by "|", and each holds a value and its label separated by ";": value 8 has
// the label "8 - standardowy".
QString fontSizeList() { return QStringLiteral("LIST 8;8 - standardowy|10;10|12;12|14;14|15;15|17;17"); }

QString mdiSizeList() { return QStringLiteral("LIST 640x480;640x480|800x600;800x600|1024x768;1024x768"); }

QString mailList()
{
    // Values run from 0 to 3, which is why mailRoute is not passed through flag: that would turn 2
    // and 3 into "1".
    return QStringLiteral("LIST 0;Outlook Express|1;Inny program pocztowy|2;Outlook|3;Outlook 2010");
}

QList<std::pair<QString, QString>> oknoStartEntries()
{
    // Each pair is a key and its label, which may differ ("Zakup", "Dokumenty zakupu"). The empty
    // key of the first pair matches the empty text ParPakietRead passes as the default for "Okno
    // start".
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
