#include "platform/db/file_reads.h"

#include "platform/db/open_files.h"

#include <QFile>

namespace kv::db {

ReadStatus openForReading(QFile &file, const QString &path)
{
    if (isOpenDatabaseFile(path))
        return ReadStatus::Refused;
    file.setFileName(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? ReadStatus::Read : ReadStatus::Failed;
}

std::optional<QByteArray> readFile(const QString &path, ReadStatus *status, qint64 maxSize)
{
    QFile file;
    ReadStatus outcome = openForReading(file, path);
    std::optional<QByteArray> bytes;
    if (outcome == ReadStatus::Read) {
        // A file over the size allowed is not read at all; one growing meanwhile stops a byte over.
        const bool tooLarge = maxSize >= 0 && file.size() > maxSize;
        QByteArray read = tooLarge ? QByteArray() : maxSize < 0 ? file.readAll() : file.read(maxSize + 1);
        if (tooLarge || file.error() != QFileDevice::NoError || (maxSize >= 0 && read.size() > maxSize))
            outcome = ReadStatus::Failed;
        else
            bytes = std::move(read);
    }
    if (status)
        *status = outcome;
    return bytes;
}

std::optional<QUrl> readableUrl(const QString &path)
{
    if (path.isEmpty() || isOpenDatabaseFile(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

}  // namespace kv::db
