#include "platform/db/file_reads.h"

#include "platform/db/open_files.h"
#include "platform/db/system_calls.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::db {

namespace {

using detail::retried;

// Where the process finds its open descriptors by number.
QByteArray g_descriptorFolder = QByteArrayLiteral("/proc/self/fd");

// Whether a file of that kind and size may be read.
ReadStatus kindOf(const struct stat &info, qint64 maxSize)
{
    if (!S_ISREG(info.st_mode))
        return ReadStatus::NotAFile;
    if (maxSize >= 0 && info.st_size > maxSize)
        return ReadStatus::TooLarge;
    return ReadStatus::Read;
}

// The limits are whole megabytes.
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

ReadStatus openForReading(QFile &file, const QString &path, qint64 maxSize)
{
    if (path.isEmpty())
        return ReadStatus::Failed;
    if (isOpenDatabaseFile(path))
        return ReadStatus::Refused;
    // The name is resolved once, into a descriptor that reads nothing (O_PATH): it is what is
    // looked at and then read, whatever the name becomes meanwhile, and closing it drops none of
    // the process's locks, even on a file of an open database.
    const int look = retried([&path] { return ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC); });
    if (look < 0)
        return ReadStatus::Failed;
    struct stat seen {};
    ReadStatus status = ::fstat(look, &seen) != 0 ? ReadStatus::Failed
                        : isOpenDatabaseFile(look)  ? ReadStatus::Refused
                                                    : kindOf(seen, maxSize);
    // A regular file, opened through the descriptor that looked at it; never one that waits.
    // Without the descriptor's entry there is no other safe way to it: opening the name again
    // could reach another file, the database's among them.
    int fd = -1;
    if (status == ReadStatus::Read) {
        const QByteArray self = g_descriptorFolder + '/' + QByteArray::number(look);
        fd = retried([&self] { return ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
        struct stat info {};
        if (fd < 0 && errno == ENOENT && ::access(g_descriptorFolder.constData(), F_OK) != 0)
            status = ReadStatus::NoProc;
        else if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino)
            status = ReadStatus::Failed;
    }
    ::close(look);
    const int flags = status == ReadStatus::Read ? ::fcntl(fd, F_GETFL) : -1;
    if (status == ReadStatus::Read && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        status = ReadStatus::Failed;
    file.setFileName(path);
    if (status == ReadStatus::Read && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        status = ReadStatus::Failed;
    if (status != ReadStatus::Read && fd >= 0)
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
    case ReadStatus::NoProc:
        return QStringLiteral("Nie można odczytać pliku %1: system plików /proc nie jest zamontowany, a program "
                              "potrzebuje go do odczytu plików. Poproś administratora o zamontowanie /proc i spróbuj "
                              "ponownie.")
            .arg(path);
    }
    return QString();
}

namespace detail {

DescriptorFolderOverride::DescriptorFolderOverride(const QByteArray &folder)
    : m_previous(std::exchange(g_descriptorFolder, folder))
{
}

DescriptorFolderOverride::~DescriptorFolderOverride() { g_descriptorFolder = m_previous; }

}  // namespace detail

}  // namespace kv::db
