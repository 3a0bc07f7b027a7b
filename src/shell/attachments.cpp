#include "shell/attachments.h"

#include "core/error_report.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv::shell {

namespace {

const QString kDialogTitle = QStringLiteral("Dołącz wskazanie do dokumentu ");
const QString kDialogFilter = QStringLiteral("Wszystkie pliki (*.*)|*.*");

// Free names of a copy are tried up to this number; beyond it the copy gives up.
constexpr int kMaxFreeNameTries = 10000;

// A path of this system: "/" alone separates folders, any other character ("\\" too) belongs to
// a name. A stored location is read this way when it is an absolute path of this system.
bool isLocalPath(const QString &location) { return location.startsWith(u'/'); }

// The position of the last folder separator of a stored location: "\\" (locations written for
// the documents folder, or on another system) and "/" count, except in an absolute path of
// this system, where only "/" does.
qsizetype lastSeparator(const QString &location)
{
    const qsizetype slash = location.lastIndexOf(u'/');
    return isLocalPath(location) ? slash : std::max(location.lastIndexOf(u'\\'), slash);
}

// A folder path as this system compares it: no trailing or doubled separators.
QString normalisedFolder(const QString &folder) { return QDir::cleanPath(folder); }

QString relativeLocation(const QString &fileName)
{
    return kDocumentsMark.toString() + u'\\' + fileName;
}

// Where a file of the documents folder is stored: "<Dokumenty>\\" + its name; a name holding
// "\\" would read back as a subfolder, so such a file keeps its full path.
QString documentsLocation(const QString &folder, const QString &fileName)
{
    return fileName.contains(u'\\') ? folder + u'/' + fileName : relativeLocation(fileName);
}

db::Params keyParams(const AttachmentKey &key)
{
    return {key.tablica, key.rejestr, key.numer, key.pozycja};
}

const QString kDocumentCondition = QStringLiteral("tablica = ? AND rejestr = ? AND Numer = ? AND Pozycja = ?");
const QString kDeleteDocumentLinks = QStringLiteral("DELETE FROM dblnk WHERE ") + kDocumentCondition;
const QString kDocumentHasLinks = QStringLiteral("SELECT 1 FROM dblnk WHERE ") + kDocumentCondition + QStringLiteral(" LIMIT 1");

QByteArray nativePath(const QString &path) { return QFile::encodeName(path); }

// A name is taken when anything at all has it: a file, a folder, a link, a link to nothing.
bool nameTaken(const QString &path)
{
    struct stat st {};
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// The target is the source file itself (its own name in the folder, reached by another path);
// a link at the target never counts, it is a name taken by something else.
bool sameFile(const QString &source, const QString &target)
{
    struct stat t {};
    struct stat s {};
    return ::lstat(nativePath(target).constData(), &t) == 0 && S_ISREG(t.st_mode)
           && ::stat(nativePath(source).constData(), &s) == 0 && s.st_dev == t.st_dev && s.st_ino == t.st_ino;
}

// "name (2).ext", "name (3).ext", ...: the first name not taken in the folder, or nothing.
std::optional<QString> freeFileName(const QString &folder, const QString &fileName)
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
        if (!nameTaken(folder + u'/' + candidate))
            return candidate;
    }
    return std::nullopt;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A new file in the folder under a name of its own, opened for writing; never a link followed.
int createNewFile(const QString &folder, QString *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + QStringLiteral("/.korvelin-kopia-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(nativePath(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

enum class Placing { Replace, KeepExisting };

// Writes a copy of source at target: the whole copy goes to a new file beside the target, which
// then takes the target's name. Replacing renames over whatever has the name (a link is
// replaced, never written through); otherwise the name must still be free. On failure the
// system's description of the error.
std::optional<QString> copyFile(const QString &source, const QString &target, Placing placing)
{
    QFile in;
    switch (const db::ReadStatus status = db::openForReading(in, source, db::kAnySize)) {
    case db::ReadStatus::Read:
        break;
    case db::ReadStatus::Refused:
    case db::ReadStatus::NotAFile:
    case db::ReadStatus::TooLarge:
    case db::ReadStatus::NoProc:
        return db::readFailureMessage(source, status, db::kAnySize);
    case db::ReadStatus::Failed:
        return in.errorString();
    }
    QString temporary;
    const int fd = createNewFile(QFileInfo(target).absolutePath(), &temporary);
    if (fd < 0)
        return systemError(errno);
    int error = 0;
    constexpr qint64 kChunk = 1 << 20;
    while (!error && !in.atEnd()) {
        const QByteArray data = in.read(kChunk);
        if (data.isEmpty() && in.error() != QFileDevice::NoError) {
            ::close(fd);
            ::unlink(nativePath(temporary).constData());
            return in.errorString();
        }
        for (qsizetype done = 0; done < data.size() && !error;) {
            const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (n >= 0)
                done += n;
            else if (errno != EINTR)
                error = errno;
        }
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        const QByteArray from = nativePath(temporary);
        const QByteArray to = nativePath(target);
        const int rc = placing == Placing::Replace
                           ? ::rename(from.constData(), to.constData())
                           : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0)
            error = errno;
        // A file system without the no-replace rename: a second name for the file is made only
        // where none exists.
        if (rc != 0 && placing == Placing::KeepExisting && (errno == EINVAL || errno == ENOSYS)) {
            error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
            ::unlink(from.constData());
        }
    }
    if (error) {
        ::unlink(nativePath(temporary).constData());
        return systemError(error);
    }
    return std::nullopt;
}

void showCopyError(ui::DialogService &dialogs, const QString &file, const QString &description)
{
    dialogs.message(QStringLiteral("Błąd kopiowania pliku: ") + file, description, ui::Buttons::Ok,
                          ui::Icon::Warning);
}

// Copies a file into the documents folder under its own name, or under another one when the
// user wants to keep a file of that name; the name given, or nothing when attaching stops.
std::optional<QString> copyIntoDocuments(const QString &file, const QString &documentsFolder, const QString &fileName,
                                         ui::DialogService &dialogs)
{
    const QString folder = normalisedFolder(documentsFolder);
    QString targetName = fileName;
    Placing placing = Placing::KeepExisting;

    if (nameTaken(folder + u'/' + targetName)) {
        if (sameFile(file, folder + u'/' + targetName))
            return targetName;  // nothing to copy
        // A file of an open database is never replaced: the copy takes a name of its own.
        const ui::Button answer = db::isOpenDatabaseFile(folder + u'/' + targetName) ? ui::Button::No : dialogs.message(
            QStringLiteral("W folderze dokumentów programu jest już plik o nazwie: ") + fileName
                + QStringLiteral(". Czy zastąpić go kopią załączanego pliku?\n\n"
                                 "Tak - zastąp istniejący plik.\n"
                                 "Nie - zachowaj oba pliki, kopia otrzyma nową nazwę.\n"
                                 "Anuluj - nie dołączaj pliku."),
            QString(), ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Button::No);
        if (answer == ui::Button::Cancel)
            return std::nullopt;
        if (answer == ui::Button::Yes) {
            placing = Placing::Replace;
        } else {
            const std::optional<QString> free = freeFileName(folder, fileName);
            if (!free) {
                showCopyError(dialogs, file, QStringLiteral("Brak wolnej nazwy pliku w folderze dokumentów."));
                return std::nullopt;
            }
            targetName = *free;
        }
    }

    ui::BusyCursor busy;
    if (const std::optional<QString> error = copyFile(file, folder + u'/' + targetName, placing)) {
        busy.restore();
        showCopyError(dialogs, file, *error);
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

QString resolveAttachmentLocation(const QString &location, const QString &documentsFolder)
{
    if (location.isEmpty())
        return location;
    if (isLocalPath(location))
        return QDir::cleanPath(location);  // a path of this system, as it was chosen
    // "\\" separates folders in what was stored, never in the documents folder's own path.
    QStringList parts = location.split(kDocumentsMark.toString());
    for (QString &part : parts)
        part.replace(u'\\', u'/');
    return QDir::cleanPath(parts.join(documentsFolder));
}

std::optional<QString> attachmentLocation(const QString &file, const QString &documentsFolder,
                                          ui::DialogService &dialogs)
{
    // The database's own files are never read, copied or linked as a document's file.
    if (db::isOpenDatabaseFile(file)) {
        dialogs.message(db::openDatabaseFileMessage(file), QString(), ui::Buttons::Ok, ui::Icon::Warning);
        return std::nullopt;
    }
    if (documentsFolder.isEmpty())
        return file;
    // A chosen file is a path of this system: "/" alone separates its folder from its name.
    const qsizetype separator = file.lastIndexOf(u'/');
    const QString folder = file.left(std::max<qsizetype>(separator, 0));
    const QString fileName = file.mid(separator + 1);
    const QString documents = normalisedFolder(documentsFolder);
    if (separator >= 0 && normalisedFolder(folder) == documents)
        return documentsLocation(documents, fileName);

    const ui::Button answer = dialogs.message(
        QStringLiteral("Załączony plik nie znajduje się w folderze dokumentów programu: ") + documentsFolder
            + QStringLiteral(". Chcesz przekopiować plik do wspólnego folderu i ustawić ścieżkę na przekopiowany plik?"),
        QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
    if (answer != ui::Button::Yes)
        return file;
    const std::optional<QString> copied = copyIntoDocuments(file, documentsFolder, fileName, dialogs);
    if (!copied)
        return std::nullopt;
    return documentsLocation(documents, *copied);
}

// ---- the editor's list ------------------------------------------------------------------------

void ZrodloDodajPozycje(AttachmentList &lista, qint64 serial, const QString &nazwa, const QString &plik)
{
    lista.items.append({serial, nazwa, plik});
}

namespace {

void readLinks(db::Database &db, AttachmentList &lista, const AttachmentKey &key)
{
    lista.items.clear();
    lista.current = -1;
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT serial, nazwa, plik FROM dblnk WHERE ")
                                            + kDocumentCondition + QStringLiteral(" ORDER BY nazwa"),
                                        keyParams(key));
    for (; !rs.eof(); rs.moveNext())
        ZrodloDodajPozycje(lista, rs[QStringLiteral("serial")].toLongLong(), rs[QStringLiteral("nazwa")].toString(),
                           rs[QStringLiteral("plik")].toString());
}

}  // namespace

AttachmentList readAttachments(db::Database &db, const AttachmentKey &key)
{
    AttachmentList lista;
    readLinks(db, lista, key);
    return lista;
}

bool ZrodloOdczyt(db::Database &db, AttachmentList &lista, const AttachmentKey &key)
{
    ui::BusyCursor busy;
    try {
        readLinks(db, lista, key);
        return true;
    } catch (const std::exception &) {
        busy.restore();
        core::ErrorShow(QStringLiteral("ZrodloOdczyt:") + key.tablica);
        return false;
    }
}

bool ZrodloDodajPlik(const QString &plik, AttachmentList &lista, const QString &documentsFolder,
                     ui::DialogService &dialogs)
{
    if (plik.isEmpty())
        return false;
    const std::optional<QString> location = attachmentLocation(plik, documentsFolder, dialogs);
    if (!location)
        return false;
    ZrodloDodajPozycje(lista, 0, attachmentDisplayName(*location), *location);
    return true;
}

bool ZrodloWybierz(bool nowy, AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs)
{
    const std::optional<QString> file =
        dialogs.openFileName(kDialogTitle, documentsFolder, QStringLiteral("*.*"), kDialogFilter);
    if (!file || file->isEmpty())
        return false;
    const std::optional<QString> location = attachmentLocation(*file, documentsFolder, dialogs);
    if (!location)
        return false;
    if (nowy)
        ZrodloDodajPozycje(lista, 0, attachmentDisplayName(*location), *location);
    else if (lista.hasSelection())
        lista.items[lista.current].plik = *location;
    return true;
}

bool ZrodloNowy(AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs)
{
    return ZrodloWybierz(true, lista, documentsFolder, dialogs);
}

bool ZrodloPlik(AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs)
{
    return ZrodloWybierz(false, lista, documentsFolder, dialogs);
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

void ZrodloOtworz(const AttachmentList &lista, const QString &documentsFolder, ui::DialogService &dialogs,
                  mail::Desktop &desktop)
{
    if (!lista.hasSelection())
        return;
    const QString location = lista.items[lista.current].plik;
    if (location.isEmpty())
        return;
    const QString path = resolveAttachmentLocation(location, documentsFolder);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        dialogs.message(QStringLiteral("Brak dostępu do pliku: ") + path
                                  + QStringLiteral(" - sprawdź czy plik istnieje w podanej lokalizacji i czy masz "
                                                   "wymagane uprawnienia dostępu."),
                              QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    mail::handOverUrl(desktop, QUrl::fromLocalFile(path), [&dialogs](const mail::LaunchResult &) {
        dialogs.message(
            QStringLiteral("System Windows nie znalazł aplikacji skojarzonej z tym rodzajem pliku. Zainstaluj program "
                           "otwierający pliki tego rodzaju i spróbuj ponownie."),
            QString(), ui::Buttons::Ok, ui::Icon::Information);
    });
}

// ---- storing ----------------------------------------------------------------------------------

bool ZrodloZapisz(db::Database &db, const AttachmentList &lista, const AttachmentKey &key, const QString &kartoteka)
{
    // Inside the caller's transaction a failure goes to the caller, which rolls back the whole
    // save and reports it once the write lock is given back: the report waits for the user.
    const bool nested = db.transactionDepth() > 0;
    const auto write = [&] {
        const db::Params params = keyParams(key);
        // The links held before go first. A new document mostly has none: a lookup finds that
        // for less than a delete does.
        if (!db.scalar(kDocumentHasLinks, params).isNull())
            db.execute(kDeleteDocumentLinks, params);
        for (const Attachment &item : lista.items)
            db.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {kartoteka, key.tablica, key.rejestr, key.numer, key.pozycja, item.nazwa, item.plik});
    };
    try {
        if (nested) {
            write();
            return true;
        }
        db::Transaction transaction(db);
        write();
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        if (nested)
            throw;
        core::ErrorShow(QStringLiteral("ZrodloZapisz"));
        return false;
    }
}

void ZrodloKasuj(db::Database &db, const AttachmentKey &key)
{
    db.execute(kDeleteDocumentLinks, keyParams(key));
}

}  // namespace kv::shell
