#include "platform/db/file_reads.h"

#include "platform/db/open_files.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::db {

namespace {

// Whether a file of that kind and size may be read.
ReadStatus kindOf(const struct stat &info, qint64 maxSize)
{
    if (!S_ISREG(info.st_mode))
        return ReadStatus::NotAFile;
    if (maxSize >= 0 && info.st_size > maxSize)
        return ReadStatus::TooLarge;
    return ReadStatus::Read;
}

// What the file at `path` is, looked at by its name (no descriptor is opened): a device is never
// opened, as opening one may do something of itself.
ReadStatus kindOf(const QString &path, qint64 maxSize)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return ReadStatus::Failed;
    return kindOf(info, maxSize);
}

// The limits are whole megabytes.
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

ReadStatus openForReading(QFile &file, const QString &path, qint64 maxSize)
{
    if (isOpenDatabaseFile(path))
        return ReadStatus::Refused;
    if (const ReadStatus kind = kindOf(path, maxSize); kind != ReadStatus::Read)
        return kind;
    // The name may have become a pipe since it was looked at: opened without waiting for a
    // writer, and looked at again through the descriptor.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return ReadStatus::Failed;
    struct stat info {};
    ReadStatus status = ::fstat(fd, &info) != 0 ? ReadStatus::Failed : kindOf(info, maxSize);
    const int flags = status == ReadStatus::Read ? ::fcntl(fd, F_GETFL) : -1;
    if (status == ReadStatus::Read && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        status = ReadStatus::Failed;
    file.setFileName(path);
    if (status == ReadStatus::Read && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        status = ReadStatus::Failed;
    if (status != ReadStatus::Read)
        ::close(fd);
    return status;
}

std::optional<QByteArray> readFile(const QString &path, qint64 maxSize, ReadStatus *status)
{
    QFile file;
    ReadStatus outcome = openForReading(file, path, maxSize);
    std::optional<QByteArray> bytes;
    if (outcome == ReadStatus::Read) {
        // A file growing meanwhile stops a byte over the size allowed.
        QByteArray read = maxSize < 0 ? file.readAll() : file.read(maxSize + 1);
        if (file.error() != QFileDevice::NoError)
            outcome = ReadStatus::Failed;
        else if (maxSize >= 0 && read.size() > maxSize)
            outcome = ReadStatus::TooLarge;
        else
            bytes = std::move(read);
    }
    if (status)
        *status = outcome;
    return bytes;
}

QString readFailureMessage(const QString &path, ReadStatus status, qint64 maxSize)
{
    switch (status) {
    case ReadStatus::Read:
        break;
    case ReadStatus::Refused:
        return openDatabaseFileMessage(path);
    case ReadStatus::NotAFile:
        return QStringLiteral("%1 nie jest zwykłym plikiem (to folder, potok lub urządzenie) i nie może być wczytany. "
                              "Wskaż inny plik.")
            .arg(path);
    case ReadStatus::TooLarge:
        return QStringLiteral("Plik %1 jest za duży: wczytać można plik najwyżej %2. Wskaż inny plik.")
            .arg(path, megabytes(maxSize));
    case ReadStatus::Failed:
        return QStringLiteral("Nie można odczytać pliku %1: brak pliku lub brak dostępu do niego.").arg(path);
    }
    return QString();
}

std::optional<QUrl> readableUrl(const QString &path, qint64 maxSize)
{
    if (isOpenDatabaseFile(path) || kindOf(path, maxSize) != ReadStatus::Read)
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

}  // namespace kv::db
