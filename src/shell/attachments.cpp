#include "shell/attachments.h"

#include "core/errorreport.h"
#include "platform/db/database.h"
#include "platform/mail/desktopmail.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace kv::shell {

namespace {

const QString kDialogTitle = QStringLiteral("Dołącz wskazanie do dokumentu ");
const QString kDialogFilter = QStringLiteral("Wszystkie pliki (*.*)|*.*");

// Free names of a copy are tried up to this number; beyond it the copy gives up.
constexpr int kMaxFreeNameTries = 10000;

// The position of the last folder separator; both "\" (stored locations) and "/" count.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// A folder path as this system compares it: "\" read as "/", no trailing or doubled separators.
QString normalisedFolder(const QString &folder)
{
    QString path = folder;
    path.replace(u'\\', u'/');
    return QDir::cleanPath(path);
}

QString relativeLocation(const QString &fileName)
{
    return kDokumentyMark.toString() + u'\\' + fileName;
}

db::Params keyParams(const AttachmentKey &key)
{
    return {key.tablica, key.rejestr, key.numer, key.pozycja};
}

const QString kDocumentCondition = QStringLiteral("tablica = ? AND rejestr = ? AND Numer = ? AND Pozycja = ?");

// "name (2).ext", "name (3).ext", ...: the first name not taken in the folder, or nothing.
std::optional<QString> freeFileName(const QDir &folder, const QString &fileName)
{
    const QFileInfo info(fileName);
    QString base = info.completeBaseName();
    QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    if (base.isEmpty()) {  // a name such as ".profile" has no base to number
        base = fileName;
        suffix.clear();
    }
    for (int n = 2; n <= kMaxFreeNameTries; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), suffix);
        if (!QFileInfo::exists(folder.filePath(candidate)))
            return candidate;
    }
    return std::nullopt;
}

// Writes a copy of source at target, replacing target only once the whole copy is written.
// On failure the system's description of the error.
std::optional<QString> copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray data = in.read(kChunk);
        if (data.isEmpty() && in.error() != QFileDevice::NoError)
            return in.errorString();
        if (out.write(data) != data.size())
            return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return std::nullopt;
}

void showCopyError(const QString &file, const QString &description)
{
    ui::dialogs().message(QStringLiteral("Błąd kopiowania pliku: ") + file, description, ui::Buttons::Ok,
                          ui::Icon::Warning);
}

// Copies a file into the documents folder under its own name, or under another one when the
// user wants to keep a file of that name; the name given, or nothing when attaching stops.
std::optional<QString> copyIntoDocuments(const QString &file, const QString &folderDokumenty, const QString &fileName)
{
    const QDir folder(normalisedFolder(folderDokumenty));
    const QString source = normalisedFolder(file);
    QString targetName = fileName;
    const QFileInfo target(folder.filePath(targetName));

    if (target.exists()) {
        // The chosen file itself, reached by another path (a link): nothing to copy.
        if (target.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            return targetName;
        const ui::Button answer = ui::dialogs().message(
            QStringLiteral("W folderze dokumentów programu jest już plik o nazwie: ") + fileName
                + QStringLiteral(". Czy zastąpić go kopią załączanego pliku?\n\n"
                                 "Tak - zastąp istniejący plik.\n"
                                 "Nie - zachowaj oba pliki, kopia otrzyma nową nazwę.\n"
                                 "Anuluj - nie dołączaj pliku."),
            QString(), ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Button::No);
        if (answer == ui::Button::Cancel)
            return std::nullopt;
        if (answer == ui::Button::No) {
            const std::optional<QString> free = freeFileName(folder, fileName);
            if (!free) {
                showCopyError(file, QStringLiteral("Brak wolnej nazwy pliku w folderze dokumentów."));
                return std::nullopt;
            }
            targetName = *free;
        }
    }

    ui::BusyCursor busy;
    if (const std::optional<QString> error = copyFile(source, folder.filePath(targetName))) {
        busy.restore();
        showCopyError(file, *error);
        return std::nullopt;
    }
    return targetName;
}

}  // namespace

// ---- locations --------------------------------------------------------------------------------

QString attachmentDisplayName(const QString &location)
{
    const QString fileName = location.mid(lastSeparator(location) + 1);
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString resolveAttachmentLocation(const QString &location, const QString &folderDokumenty)
{
    QString path = location;
    path.replace(kDokumentyMark.toString(), folderDokumenty);
    path.replace(u'\\', u'/');
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

std::optional<QString> attachmentLocation(const QString &file, const QString &folderDokumenty)
{
    if (folderDokumenty.isEmpty())
        return file;
    const qsizetype separator = lastSeparator(file);
    const QString folder = file.left(std::max<qsizetype>(separator, 0));
    const QString fileName = file.mid(separator + 1);
    if (separator >= 0 && normalisedFolder(folder) == normalisedFolder(folderDokumenty))
        return relativeLocation(fileName);

    const ui::Button answer = ui::dialogs().message(
        QStringLiteral("Załączony plik nie znajduje się w folderze dokumentów programu: ") + folderDokumenty
            + QStringLiteral(". Chcesz przekopiować plik do wspólnego folderu i ustawić ścieżkę na przekopiowany plik?"),
        QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
    if (answer != ui::Button::Yes)
        return file;
    const std::optional<QString> copied = copyIntoDocuments(file, folderDokumenty, fileName);
    if (!copied)
        return std::nullopt;
    return relativeLocation(*copied);
}

// ---- the editor's list ------------------------------------------------------------------------

void ZrodloDodajPozycje(AttachmentList &lista, qint64 serial, const QString &nazwa, const QString &plik)
{
    lista.items.append({serial, nazwa, plik});
}

bool ZrodloOdczyt(db::Database &db, AttachmentList &lista, const AttachmentKey &key)
{
    ui::BusyCursor busy;
    lista.items.clear();
    lista.current = -1;
    try {
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT serial, nazwa, plik FROM dblnk WHERE ") + kDocumentCondition
                + QStringLiteral(" ORDER BY nazwa"),
            keyParams(key));
        for (; !rs.eof(); rs.moveNext())
            ZrodloDodajPozycje(lista, rs[QStringLiteral("serial")].toLongLong(), rs[QStringLiteral("nazwa")].toString(),
                               rs[QStringLiteral("plik")].toString());
        return true;
    } catch (...) {
        busy.restore();
        core::ErrorShow(QStringLiteral("ZrodloOdczyt:") + key.tablica);
        return false;
    }
}

bool ZrodloDodajPlik(const QString &plik, AttachmentList &lista, const QString &folderDokumenty)
{
    if (plik.isEmpty())
        return false;
    const std::optional<QString> location = attachmentLocation(plik, folderDokumenty);
    if (!location)
        return false;
    ZrodloDodajPozycje(lista, 0, attachmentDisplayName(*location), *location);
    return true;
}

bool ZrodloWybierz(bool nowy, AttachmentList &lista, const QString &folderDokumenty)
{
    const std::optional<QString> file =
        ui::dialogs().openFileName(kDialogTitle, folderDokumenty, QStringLiteral("*.*"), kDialogFilter);
    if (!file || file->isEmpty())
        return false;
    const std::optional<QString> location = attachmentLocation(*file, folderDokumenty);
    if (!location)
        return false;
    if (nowy)
        ZrodloDodajPozycje(lista, 0, attachmentDisplayName(*location), *location);
    else if (lista.hasSelection())
        lista.items[lista.current].plik = *location;
    return true;
}

bool ZrodloNowy(AttachmentList &lista, const QString &folderDokumenty)
{
    return ZrodloWybierz(true, lista, folderDokumenty);
}

bool ZrodloPlik(AttachmentList &lista, const QString &folderDokumenty)
{
    return ZrodloWybierz(false, lista, folderDokumenty);
}

bool ZrodloUsun(AttachmentList &lista)
{
    if (lista.hasSelection()) {
        lista.items.removeAt(lista.current);
        if (lista.current >= lista.items.size())
            lista.current = int(lista.items.size()) - 1;
    }
    return true;
}

void ZrodloOtworz(const AttachmentList &lista, const QString &folderDokumenty)
{
    if (!lista.hasSelection())
        return;
    const QString location = lista.items[lista.current].plik;
    if (location.isEmpty())
        return;
    const QString path = resolveAttachmentLocation(location, folderDokumenty);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        ui::dialogs().message(QStringLiteral("Brak dostępu do pliku: ") + path
                                  + QStringLiteral(" - sprawdź czy plik istnieje w podanej lokalizacji i czy masz "
                                                   "wymagane uprawnienia dostępu."),
                              QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    if (!mail::desktop().openUrl(QUrl::fromLocalFile(path)))
        ui::dialogs().message(
            QStringLiteral("System Windows nie znalazł aplikacji skojarzonej z tym rodzajem pliku. Zainstaluj program "
                           "otwierający pliki tego rodzaju i spróbuj ponownie."),
            QString(), ui::Buttons::Ok, ui::Icon::Information);
}

// ---- storing ----------------------------------------------------------------------------------

bool ZrodloZapisz(db::Database &db, const AttachmentList &lista, const AttachmentKey &key, const QString &kartoteka)
{
    try {
        db::Transaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM dblnk WHERE ") + kDocumentCondition, keyParams(key));
        for (const Attachment &item : lista.items)
            db.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {kartoteka, key.tablica, key.rejestr, key.numer, key.pozycja, item.nazwa, item.plik});
        transaction.commit();
        return true;
    } catch (...) {
        core::ErrorShow(QStringLiteral("ZrodloZapisz"));
        return false;
    }
}

void ZrodloKasuj(db::Database &db, const AttachmentKey &key)
{
    db.execute(QStringLiteral("DELETE FROM dblnk WHERE ") + kDocumentCondition, keyParams(key));
}

}  // namespace kv::shell
