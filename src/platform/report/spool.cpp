/*
 * Stores appended bytes as one growing sequence and gives each append back as an offset and a
 * size, which read later takes. The bytes stay in a memory buffer until an append would pass the
 * limit; then the whole buffer moves to the start of an unnamed file, so pieces given out earlier
 * keep their offsets. From then on both directions go through the file.
 */
#include "platform/report/spool.h"

#include "platform/db/own_files.h"
#include "platform/report/error.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <unistd.h>

namespace kv::report {

QString defaultSpoolFolder() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

std::unique_ptr<QFile> unnamedFile(const QString &folder)
{
    db::OwnFolder own = db::OwnFolder::open(folder, db::OwnFolder::Mode::Private);
    const int fd = own.unnamedFile();
    if (fd < 0)
        throw ReportError(own.isOpen() ? QStringLiteral("Nie można utworzyć pliku tymczasowego raportu w folderze %1.").arg(folder)
                                       : own.refusal());
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns the descriptor once opened; after a failed open it is
    // still ours to close.
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ReportError(QStringLiteral("Nie można utworzyć pliku tymczasowego raportu w folderze %1.").arg(folder));
    }
    return file;
}

Spool::Spool(QString folder, qint64 inMemory) : m_folder(std::move(folder)), m_inMemory(inMemory) {}

// Defined here, where QFile is a complete type, as the unique_ptr member needs to delete it.
Spool::~Spool() = default;

namespace {

[[noreturn]] void writeFailed(const QString &folder)
{
    throw ReportError(QStringLiteral("Nie można zapisać pliku tymczasowego raportu w folderze %1: %2")
                          .arg(folder, QString::fromLocal8Bit(strerror(errno))));
}

void writeAt(int fd, const char *data, qint64 size, qint64 at, const QString &folder)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            writeFailed(folder);
        data += written;
        size -= written;
        at += written;
    }
}

}  // namespace

Spool::Piece Spool::append(QByteArrayView bytes)
{
    const Piece piece{m_size, bytes.size()};
    // A total equal to the limit still stays in memory: with a limit of 100 and 90 bytes held, 10
    // more fit, while 11 move everything to the file.
    if (!m_file && m_size + bytes.size() > m_inMemory) {
        m_file = unnamedFile(m_folder);
        writeAt(m_file->handle(), m_memory.constData(), m_memory.size(), 0, m_folder);
        m_memory = QByteArray();
    }
    if (m_file)
        writeAt(m_file->handle(), bytes.data(), bytes.size(), m_size, m_folder);
    else
        m_memory.append(bytes);
    m_size += bytes.size();
    return piece;
}

QByteArray Spool::read(const Piece &piece) const
{
    if (!m_file)
        return m_memory.mid(piece.at, piece.size);
    QByteArray bytes(piece.size, Qt::Uninitialized);
    qint64 done = 0;
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. The
    // explicit offset leaves no shared file position for parallel reads to disturb.
    while (done < piece.size) {
        const ssize_t got = ::pread(m_file->handle(), bytes.data() + done, size_t(piece.size - done), piece.at + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw ReportError(QStringLiteral("Nie można odczytać pliku tymczasowego raportu: %1")
                                  .arg(QString::fromLocal8Bit(strerror(errno))));
        done += got;
    }
    return bytes;
}

}  // namespace kv::report
