#include "database_lock.h"

#include "platform/db/error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::db {

namespace {

int openLockFile(const QByteArray &file)
{
    // Close-on-exec: a program started by this one does not keep the lock alive.
    int fd;
    do {
        fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM))
        return fd;
    // A lock file someone else created without giving us write access still takes a lock.
    const int refused = errno;
    do {
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        errno = refused;
    return fd;
}

}  // namespace

QString lockFilePath(const QString &databasePath) { return databasePath + QStringLiteral("-lock"); }

DatabaseLock::~DatabaseLock() { release(); }

DatabaseLock::DatabaseLock(DatabaseLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DatabaseLock &DatabaseLock::operator=(DatabaseLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool DatabaseLock::tryAcquire(const QString &databasePath, LockMode mode)
{
    release();
    const QString path = lockFilePath(databasePath);
    const int fd = openLockFile(QFile::encodeName(path));
    if (fd < 0) {
        const int error = errno;
        if (mode == LockMode::Shared && (error == EACCES || error == EROFS || error == EPERM))
            return true;
        throw Error(ErrorCode::Io,
                    QStringLiteral("Nie można utworzyć pliku blokady bazy %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    int rc;
    do {
        rc = ::flock(fd, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        throw Error(ErrorCode::Io,
                    QStringLiteral("Nie można zablokować pliku %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_fd = fd;
    return true;
}

void DatabaseLock::release()
{
    if (m_fd < 0)
        return;
    // Closing the descriptor releases the lock. The file stays: removing it could let two
    // processes lock two different files of the same name.
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace kv::db
